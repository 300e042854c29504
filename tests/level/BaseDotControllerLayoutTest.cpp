/*
 * Feeds short lists of beat events to the track's layout and checks what the controller then
 * holds: dots, pickables, joining lines, hints and the end marker. An event pairs a time with a
 * payload; the payload decides what is placed, and the events before it decide lane, pair section
 * and hint side. Times go to Layout in milliseconds and are compared through Z, save in one test
 * that passes raw samples to InitEventItem. Tests that lay out several tracks run frames() between
 * them, since replaced nodes go away at the end of a frame, not at once.
 */
#include <algorithm>
#include <cmath>
#include <functional>

#include "TrackFixture.h"
#include "level/ComboController.h"
#include "level/DotEndItem.h"
#include "level/DotLine.h"
#include "level/DotLongPress.h"
#include "level/DotTap.h"
#include "level/DotThrough.h"
#include "level/Pickable.h"

namespace rb::test {
namespace {

class LayoutTest : public TrackFixture {};

// Pickables are counted apart from the dot kind: payload 8 has kind None, yet places one pickable.
struct PayloadCase {
  int payload;
  DotType kind;  // None: no dot
  int pickables;
};

// The cases sit on both sides of each range's edges: 7 places nothing and 8 a pickable, 32 a
// no-cross dot and 33 nothing, 64 a long press and 65 nothing.
TEST_F(LayoutTest, EachPayloadPlacesItsKindOrNothing) {
  const PayloadCase cases[] = {
      {7, DotType::None, 0},        {17, DotType::None, 0},       {23, DotType::None, 0},
      {33, DotType::None, 0},       {48, DotType::None, 0},       {65, DotType::None, 0},
      {99, DotType::None, 0},       {0, DotType::None, 0},        {101, DotType::None, 0},
      {1, DotType::Through, 0},     {8, DotType::None, 1},        {16, DotType::None, 1},
      {24, DotType::NotThrough, 0}, {32, DotType::NotThrough, 0}, {49, DotType::LongPress, 0},
      {64, DotType::LongPress, 0},  {80, DotType::RoleSwitch, 0}, {88, DotType::Partaking, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("payload " + std::to_string(c.payload));
    // A long press needs two points; every other kind gets one event.
    std::vector<BeatEvent> ev{{500, c.payload}};
    if (c.payload >= 49 && c.payload <= 64) ev.push_back({900, c.payload});
    Layout(ev);
    const size_t dots = c.kind == DotType::None ? 0 : 1;
    ASSERT_EQ(ctrl->allTile.size(), dots + 1);  // the end marker always closes the list
    EXPECT_NE(dynamic_cast<DotEndItem*>(ctrl->allTile.back()), nullptr);
    // The working copy leaves out the end marker, so it is one shorter than allTile.
    EXPECT_EQ(ctrl->allTileCopy.size(), dots);
    if (dots) {
      EXPECT_EQ(ctrl->allTile[0]->dotType, c.kind);
      EXPECT_FLOAT_EQ(ctrl->allTile[0]->CentreZ(), Z(500));
    }
    EXPECT_EQ(ctrl->allPickable.size(), size_t(c.pickables));
    frames();  // the replaced layout is destroyed at the end of the frame
  }
}

TEST_F(LayoutTest, PositionsFollowSpeedLeadInAndSampleRateInSinglePrecision) {
  ctrl->SampleRate = 44100;
  ctrl->Speed = 13.5f;
  ctrl->tuning.delayTime = 1.7f;
  const int samples[] = {0, 12345, 2205000, 9999999};
  std::vector<BeatEvent> ev;
  for (int s : samples) ev.push_back({s, 1});
  // These are samples, not milliseconds, and the closing event, payload 100, is in the list
  // itself; its position becomes gameOverLength.
  ev.push_back({10000000, 100});
  ctrl->InitEventItem(ev, -kLane);
  for (size_t i = 0; i < 4; ++i) {
    // Sample 12345 gives 13.5 * (74970 + 12345) / 44100, about 26.73. The comparison is exact, so
    // the layout must keep this order of float operations; adding lead-in and event distances
    // worked out separately could round differently.
    const float expect = 13.5f * (1.7f * 44100.f + float(samples[i])) / 44100.f;
    EXPECT_EQ(ctrl->allTile[i]->CentreZ(), expect) << samples[i];
  }
  EXPECT_EQ(ctrl->gameOverLength, 13.5f * (1.7f * 44100.f + 10000000.f) / 44100.f);
  EXPECT_EQ(ctrl->endItem->CentreZ(), ctrl->gameOverLength);
  // The finish walk target lies past the marker by endMoveSpeed * endMoveTime.
  EXPECT_FLOAT_EQ(ctrl->endItem->GetEndVec().z,
                  ctrl->gameOverLength + ctrl->tuning.endMoveSpeed * ctrl->tuning.endMoveTime);
}

struct LongCase {
  const char* name;
  std::vector<int> payloads;                 // one event every 100 ms
  std::vector<std::pair<int, int>> presses;  // (first, last) event index of each press
};

TEST_F(LayoutTest, LongPressRunsSplitOnPayloadChangeAndInterruption) {
  const LongCase cases[] = {
      {"one run of three", {49, 49, 49}, {{0, 2}}},
      {"two payloads back to back", {49, 49, 50, 50}, {{0, 1}, {2, 3}}},
      {"same payload interrupted", {49, 49, 1, 49, 49}, {{0, 1}, {3, 4}}},
      {"interrupted by a pickable", {60, 60, 8, 60, 60}, {{0, 1}, {3, 4}}},
      {"a lone point places nothing", {49, 1, 50, 50}, {{2, 3}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<BeatEvent> ev;
    for (size_t i = 0; i < c.payloads.size(); ++i) ev.push_back({int(i) * 100, c.payloads[i]});
    Layout(ev);
    auto presses = TilesOf<DotLongPress>();
    ASSERT_EQ(presses.size(), c.presses.size());
    for (size_t k = 0; k < presses.size(); ++k) {
      EXPECT_FLOAT_EQ(presses[k]->CentreZ(), Z(c.presses[k].first * 100));
      EXPECT_FLOAT_EQ(presses[k]->endDistence, Z(c.presses[k].second * 100));
      // The list holds the points strictly between the two ends: a press over events 0 to 2 has
      // one, a press over events 0 to 1 none.
      EXPECT_EQ(presses[k]->rhythmPointList.size(), size_t(c.presses[k].second - c.presses[k].first - 1));
    }
    // Points gathered during the layout must not stay behind, not even the lone 49 of the last
    // case, or they could leak into a later press.
    EXPECT_TRUE(ctrl->rhythmPointList.empty());
    frames();
  }
}

struct LaneCase {
  const char* name;
  std::vector<int> before;   // payloads ahead of the pickable
  std::vector<float> pickX;  // x of the pickables it places, in lanes
};

// The runner starts on the left, and payloads 1, 80 and 88 each switch the lane, so {1, 80, 1}
// ends on the right. An open pair section overrides this with one pickable in each lane.
TEST_F(LayoutTest, PickablesFollowTheRunnersLaneAndTheDoubleFlag) {
  const LaneCase cases[] = {
      {"start on the left", {}, {-1}},
      {"one crossing", {1}, {1}},
      {"two crossings", {1, 1}, {-1}},
      {"three crossings, one a role switch", {1, 80, 1}, {1}},
      {"no-cross dots do not count", {24, 1, 24}, {1}},
      {"a long press does not count", {49, 49}, {-1}},
      {"pair section places one per lane", {88}, {-1, 1}},
      {"role switch ends the pair section", {88, 80}, {-1}},
      {"second pair dot ends it", {88, 88}, {-1}},
      {"pair dots count as crossings", {88, 88, 1}, {1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<BeatEvent> ev;
    int ms = 0;
    for (int p : c.before) ev.push_back({ms += 100, p});
    // Payload 12 is the pickable under test. After three payloads it stands at 400 ms, and ms
    // keeps that value for the z check below.
    ev.push_back({ms += 100, 12});
    Layout(ev);
    ASSERT_EQ(ctrl->allPickable.size(), c.pickX.size());
    for (size_t k = 0; k < c.pickX.size(); ++k) {
      const Vec3 p = ctrl->allPickable[k]->node()->position();
      EXPECT_FLOAT_EQ(p.x, c.pickX[k] * kLane);
      EXPECT_FLOAT_EQ(p.z, Z(ms));
    }
    frames();
  }
}

TEST_F(LayoutTest, BeginnersGetTenAlternatingTapHintsAndNoMore) {
  std::vector<BeatEvent> ev;
  for (int i = 0; i < 12; ++i) ev.push_back({i * 300, 1});
  const float h = ctrl->tuning.guideTapHoldX;
  // Two is the last count that still gets hints and three the first that gets none. The second
  // layout must show ten hints again, so the count starts afresh with each layout.
  for (int stars : {0, 2, 3}) {
    SCOPED_TRACE("three-star songs " + std::to_string(stars));
    ctrl->threeStars = stars;
    Layout(ev);
    auto dots = TilesOf<DotThrough>();
    ASSERT_EQ(dots.size(), 12u);
    for (size_t i = 0; i < dots.size(); ++i) {
      const bool hinted = stars <= 2 && i < 10;
      ASSERT_EQ(dots[i]->goGuide != nullptr, hinted) << "dot " << i;
      if (!hinted) continue;
      // The hint counter is raised before placing: the first dot has an odd count.
      const float x = dots[i]->goGuide->position().x;
      EXPECT_FLOAT_EQ(x, i % 2 == 0 ? -h : h) << "dot " << i;
      // The hint's model is mirrored when it stands on the right.
      EXPECT_FLOAT_EQ(dots[i]->goGuide->find("Mod")->localScale().x, x <= 0 ? 1.f : -1.f);
    }
    frames();
  }
}

TEST_F(LayoutTest, LongPressAndNoCrossHintsFollowTheirOwnRules) {
  ctrl->threeStars = 5;  // no beginner: tap and long-press hints are off
  ctrl->guideTapShow = true;
  Layout({{100, 24}, {200, 1}, {300, 24}, {400, 88}, {500, 24}, {600, 49}, {700, 49}});
  auto noCross = TilesOf<DotNotThrough>();
  ASSERT_EQ(noCross.size(), 3u);
  const float h = ctrl->tuning.guideTapHoldX;
  const float expectX[] = {-h, h, -h};  // even count, odd count, inside a pair section
  for (size_t i = 0; i < 3; ++i) {
    ASSERT_NE(noCross[i]->goGuide, nullptr);
    EXPECT_FLOAT_EQ(noCross[i]->goGuide->position().x, expectX[i]) << i;
    EXPECT_FLOAT_EQ(noCross[i]->goGuide->find("Tap")->localPosition().x, expectX[i] <= 0 ? -0.4f : 0.4f);
  }
  EXPECT_EQ(TilesOf<DotLongPress>()[0]->goGuide, nullptr);
  frames();

  ctrl->threeStars = 0;
  // Both switches are now reversed: the no-cross hint goes with guideTapShow, while the long-press
  // hint appears for a beginner even with that flag off.
  ctrl->guideTapShow = false;
  Layout({{100, 24}, {600, 49}, {700, 49}});
  EXPECT_EQ(TilesOf<DotNotThrough>()[0]->goGuide, nullptr);
  Node* hold = TilesOf<DotLongPress>()[0]->goGuide;
  ASSERT_NE(hold, nullptr);
  EXPECT_FLOAT_EQ(hold->position().x, -h);
  EXPECT_FLOAT_EQ(hold->position().z, Z(600) + 0.13f);
}

TEST_F(LayoutTest, LinesJoinTheDotsFromTheStartMarkerToTheFinishPoint) {
  // With the railway at the origin, the start line's length is simply the z where it ends, which
  // the tiling check relies on.
  ctrl->railwayPos = {0, 0, 0};
  Layout({{0, 1}, {400, 24}, {800, 49}, {1200, 49}, {1600, 88}});
  const auto& tiles = ctrl->allTile;
  ASSERT_EQ(tiles.size(), 5u);          // four dots and the end marker
  ASSERT_EQ(ctrl->allLine.size(), 5u);  // start line, three joints, last line
  EXPECT_EQ(ctrl->allLine[0]->lineType, DotLine::LineType::Start);
  EXPECT_FLOAT_EQ(ctrl->allLine[0]->UpPosition().z, tiles[0]->LineStartPosition().z);
  EXPECT_FLOAT_EQ(ctrl->allLine[0]->tilling, tiles[0]->LineStartPosition().z);  // length * lineMultiple 1
  // Four dots leave three gaps; line j + 1 runs from the end of dot j to the start of dot j + 1.
  for (size_t j = 0; j < 3; ++j) {
    EXPECT_FLOAT_EQ(ctrl->allLine[j + 1]->GetPosition().z, tiles[j]->LineEndPosition().z);
    EXPECT_FLOAT_EQ(ctrl->allLine[j + 1]->UpPosition().z, tiles[j + 1]->LineStartPosition().z);
  }
  EXPECT_FLOAT_EQ(ctrl->allLine[4]->GetPosition().z, tiles[3]->LineEndPosition().z);
  // The last line runs on past the end marker to the finish walk's target.
  EXPECT_FLOAT_EQ(ctrl->allLine[4]->UpPosition().z, ctrl->endItem->GetEndVec().z);
  // Recycled: dots and all lines but the last, by z; the end marker never.
  EXPECT_EQ(ctrl->allPlaced.size(), 4u + 4u);
  EXPECT_TRUE(std::is_sorted(ctrl->allPlaced.begin(), ctrl->allPlaced.end(),
                             [](auto* a, auto* b) { return a->node()->position().z < b->node()->position().z; }));
  EXPECT_EQ(std::count(ctrl->allPlaced.begin(), ctrl->allPlaced.end(), static_cast<BaseElement*>(ctrl->allLine[4])), 0);
}

TEST_F(LayoutTest, ABrokenTemplateLosesItsDotsButNotTheRestOfTheTrack) {
  struct Case {
    const char* name;
    std::function<void()> breakIt;
  };
  const Case cases[] = {
      {"a template without its dot",
       [this] { templates->allDotThrough = {[] { return std::make_unique<Node>("Bare"); }}; }},
      {"a template that makes nothing",
       [this] { templates->allDotThrough = {[] { return std::unique_ptr<Node>(); }}; }},
      {"no template at all", [this] { templates->allDotThrough.clear(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Undoes the previous case's damage, so that each case breaks the built-in set in one way.
    templates->UseBuiltIn();
    c.breakIt();
    Layout({{0, 1}, {500, 24}, {1000, 1}});
    // Both payload 1 dots are lost. With a single dot left there is no gap to join, so the lines
    // are just the start line and the last one.
    ASSERT_EQ(ctrl->allTile.size(), 2u);  // the no-cross dot and the end marker
    EXPECT_EQ(ctrl->allTile[0]->dotType, DotType::NotThrough);
    EXPECT_EQ(ctrl->allLine.size(), 2u);
    frames();
  }
}

TEST_F(LayoutTest, ALayoutReplacesThePreviousOneWhole) {
  Layout({{0, 1}, {100, 8}, {200, 49}, {300, 49}});
  // Fills the effect pool, and the death below creates goMiss, so the next layout has run-time
  // leftovers to clear as well as the track.
  ctrl->GetComboGoPoolPerfect();
  ctrl->OnDeath(1, 1);
  // These are Refs, not plain pointers, because they are tested after their nodes are destroyed: a
  // Ref then reads as false.
  std::vector<Ref<Node>> old{ctrl->allTile[0]->node(), ctrl->allPickable[0]->node(), ctrl->allLine[0]->node(),
                             ctrl->startItem,          ctrl->endItem->node(),        ctrl->goMiss->node(),
                             ctrl->allGoPool[0],       ctrl->allGoGuide[0]};
  frames(130);  // past the death wait
  Layout({{0, 1}, {100, 8}, {200, 49}, {300, 49}});
  frames();
  for (size_t i = 0; i < old.size(); ++i) EXPECT_FALSE(old[i]) << i;
  EXPECT_EQ(ctrl->goMiss, nullptr);
  EXPECT_TRUE(ctrl->allGoPool.empty());
  // One child under the parent means the old layout was not left beside the new one.
  EXPECT_EQ(ctrl->goAllDotParent->childCount(), 1u);
  // The dot, the long press and the end marker; the pickable is not a tile.
  EXPECT_EQ(ctrl->allTile.size(), 3u);
}

}  // namespace
}  // namespace rb::test
