/*
 * Lays out short tracks from pairs of milliseconds and payload, then checks how tap dots, long
 * presses, pickups and the end marker react. A test places the railway at a z, taps a dot or fires
 * TriggerEnter by hand, and reads score, counters, models and animator states from the controller
 * and the elements. Speed and timing values have to be set before Layout, since the dots are built
 * from them. The last test checks on its own how those timing values are read from JSON.
 */
#include "TrackFixture.h"
#include "level/DotEndItem.h"
#include "level/DotLongPress.h"
#include "level/DotThrough.h"
#include "level/Pickable.h"
#include "level/StateAnimator.h"
#include "platform/scene/Physics.h"

namespace rb::test {
namespace {

class DotsTest : public TrackFixture {
 protected:
  // Taps the pending dot with the railway at z, as the lane curve does on a hit.
  void TapAt(Tile* t, float z) {
    // The position goes in before the click because the hit is graded by the railway's distance
    // from the dot.
    ctrl->railwayPos.z = z;
    if (auto* l = dynamic_cast<DotLongPress*>(t)) {
      l->Click(nullptr);
      // Marks the finger as still down; points score only while their press is held, and ClickEnd
      // or a reset sets the flag again.
      l->isLongPressUp = false;
    } else {
      t->Click();
    }
  }
};

TEST_F(DotsTest, HitWindowsAreSecondsTurnedIntoUnitsAtTheSongsSpeed) {
  const DotTiming& tm = templates->timing;
  // The same window in seconds covers 1.8 times the distance at speed 18 as at speed 10, so a
  // window fixed in units would fail one of the two rounds.
  for (float speed : {10.f, 18.f}) {
    SCOPED_TRACE(speed);
    ctrl->Speed = speed;
    Layout({{1000, 1}});
    Tile* dot = ctrl->allTile[0];
    const float c = dot->CentreZ();
    const float early = tm.earlySeconds * speed, late = tm.lateSeconds * speed;
    EXPECT_TRUE(dot->IsRange(c - early + 1e-3f));
    EXPECT_FALSE(dot->IsRange(c - early - 1e-2f));
    // The last z in range is also the first one that counts as passed.
    const float edge = dot->LineEndPosition().z + dot->faultTolerantUpNumber;
    EXPECT_NEAR(edge, c + late, 1e-4f);
    EXPECT_TRUE(dot->IsRange(edge));
    EXPECT_TRUE(dot->IsRemoveAt(edge));
    EXPECT_FALSE(dot->IsRemoveAt(edge - 1e-3f));
    EXPECT_FALSE(dot->IsRange(edge + 1e-3f));
    EXPECT_FLOAT_EQ(dot->perfectSection, tm.perfectSeconds * speed);
    frames();
  }
}

TEST_F(DotsTest, TheHitEffectPlaysOnPerfectOnlyExceptOnPairAndRoleDots) {
  struct Case {
    int payload;
    bool perfect;
    bool effect;
  };
  // Payloads 1 and 24 play the effect on a perfect hit only; 88 and 80 play it on a great one too.
  const Case cases[] = {{1, true, true},  {1, false, false}, {24, true, true}, {24, false, false},
                        {88, true, true}, {88, false, true}, {80, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.payload) + (c.perfect ? " perfect" : " great"));
    Layout({{1000, c.payload}});
    auto* dot = dynamic_cast<TapDot*>(ctrl->allTile[0]);
    ASSERT_NE(dot, nullptr);
    // A great tap lands 0.2 units beyond the perfect section, which is still inside the late
    // window, so the dot is hit with comboType 2.
    const float z = dot->CentreZ() + (c.perfect ? 0.f : dot->perfectSection + 0.2f);
    TapAt(dot, z);
    EXPECT_EQ(dot->comboType, c.perfect ? 1 : 2);
    EXPECT_TRUE(dot->isDisable);
    EXPECT_FALSE(dot->goModel->activeSelf());
    EXPECT_TRUE(dot->goNone->activeSelf());
    EXPECT_EQ(dot->goEffect->plays, c.effect ? 1 : 0);
    frames();
  }
}

TEST_F(DotsTest, ResetBringsEveryKindBackToItsLaidOutState) {
  // The first dot must carry a tutorial hint for the checks below, and that depends on the
  // player's progress.
  ctrl->threeStars = 0;
  Layout({{500, 1}, {1000, 88}, {1500, 80}, {2000, 49}, {2600, 49}, {3000, 8}});
  // The last entry of allTile is not a dot to tap, so it is left out. Writing i + 1 < size() also
  // avoids the wrap-around that size() - 1 would give on an empty list.
  for (size_t i = 0; i + 1 < ctrl->allTile.size(); ++i) TapAt(ctrl->allTile[i], ctrl->allTile[i]->CentreZ());
  auto* partner = TilesOf<DotPartaking>()[0];
  auto* role = TilesOf<DotRoleSwitch>()[0];
  partner->isChange = role->isChange = true;
  EXPECT_FALSE(role->collider->enabled());
  Node* hint = ctrl->allTile[0]->goGuide;
  ASSERT_NE(hint, nullptr);
  EXPECT_FALSE(hint->activeSelf());
  Pickable* pick = ctrl->allPickable[0];
  // From here the pickup is collected and both it and the first dot are moved away, so the reset
  // has positions to restore as well as flags.
  pick->TriggerEnter(nullptr);
  pick->node()->setLocalPosition({5, 5, 5});
  ctrl->allTile[0]->node()->setLocalPosition({3, 0, 0});

  ctrl->ResetElement();
  for (size_t i = 0; i + 1 < ctrl->allTile.size(); ++i) {
    Tile* t = ctrl->allTile[i];
    EXPECT_FALSE(t->isDisable) << i;
    EXPECT_TRUE(t->isLongPressUp) << i;
    EXPECT_TRUE(t->goModel->activeSelf()) << i;
    EXPECT_EQ(t->node()->localPosition(), t->startPosition) << i;
  }
  EXPECT_TRUE(hint->activeSelf());
  EXPECT_FALSE(partner->isChange);
  EXPECT_FALSE(role->isChange);
  EXPECT_TRUE(role->collider->enabled());
  EXPECT_TRUE(pick->collider->enabled());
  EXPECT_TRUE(pick->goModel->activeSelf());
  EXPECT_EQ(pick->node()->localPosition(), pick->startPosition);
  EXPECT_EQ(ctrl->allTileCopy.size(), ctrl->allTile.size() - 1);
}

TEST_F(DotsTest, LongPressPointsLieEverySpacingStrictlyBeforeItsEnd) {
  struct Case {
    float spacing;
    float start, end;
    std::vector<float> points;
  };
  // From 10 to 13 the points are 11 and 12, as 13 is the end itself; with the end at 13.5 the 13
  // counts too. A spacing of 2 would first land at 12, past the end at 11, and a spacing of 0
  // gives no points instead of a loop without end.
  const Case cases[] = {{1, 10, 13, {11, 12}}, {1, 10, 13.5f, {11, 12, 13}}, {2, 10, 11, {}}, {0, 10, 13, {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + ".." + std::to_string(c.end) + " every " + std::to_string(c.spacing));
    Node* n = ctrl->goAllDotParent->addChild(templates->GetLongPress(0)());
    n->setLocalPosition({0, 0, c.start});
    auto* press = n->getComponent<DotLongPress>();
    press->spacingNumber = c.spacing;
    // Init builds the points, so the spacing has to be set first. The 11.5 passed here never shows
    // up among the expected points.
    press->Init({11.5f}, c.end, nullptr);
    std::vector<float> zs;
    for (auto* p : press->allLongPoint) zs.push_back(p->CentreZ());
    EXPECT_EQ(zs, c.points);
    EXPECT_FLOAT_EQ(press->box->size().z, c.end - c.start);
    EXPECT_FLOAT_EQ(press->LineEndPosition().z, c.end);
    n->destroy();
  }
}

// Far down a long song's track a float no longer grows by a small spacing, which held the old
// point loop for ever; an absurdly fine spacing is spaced out instead of building millions.
TEST_F(DotsTest, LongPressPointsFarDownTheTrackOrFinelySpacedStayBounded) {
  struct Case {
    float start, end, spacing;
    size_t points;
  };
  // Near 2e7 neighbouring floats are 2 apart, so adding 0.5 changes nothing; 8 units at 0.5 still
  // make 16 steps and 15 inner points. The second case would ask for 3.6 billion points and stops
  // at kMaxPoints.
  const Case cases[] = {{2e7f, 2e7f + 8, 0.5f, 15}, {0, 3600, 1e-6f, size_t(DotLongPress::kMaxPoints)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + " every " + std::to_string(c.spacing));
    Node* n = ctrl->goAllDotParent->addChild(templates->GetLongPress(0)());
    n->setLocalPosition({0, 0, c.start});
    auto* press = n->getComponent<DotLongPress>();
    press->spacingNumber = c.spacing;
    press->Init({}, c.end, nullptr);
    ASSERT_EQ(press->allLongPoint.size(), c.points);
    float last = c.start;
    for (auto* p : press->allLongPoint) {
      // Equal neighbours are allowed, because several points can round to the same float this far
      // out.
      EXPECT_GE(p->CentreZ(), last);
      last = p->CentreZ();
    }
    // The end itself is allowed here: 2e7 + 7.5 rounds to 2e7 + 8.
    EXPECT_LE(last, c.end);
    n->destroy();
  }
}

TEST_F(DotsTest, ReleasingAHeldPressStopsItsLaterPointsFromScoring) {
  templates->timing.pointSpacingSeconds = 0.1f;  // one unit at speed 10
  // The press lasts 350 ms, 3.5 units at speed 10, so its points lie 1, 2 and 3 units after the
  // start.
  Layout({{1000, 49}, {1350, 49}});
  auto* press = TilesOf<DotLongPress>()[0];
  ASSERT_EQ(press->allLongPoint.size(), 3u);
  TapAt(press, press->CentreZ());
  EXPECT_EQ(press->goAnimator->state, "Hold");
  for (auto* p : press->allLongPoint) EXPECT_EQ(p->combo, 1);
  press->allLongPoint[0]->TriggerEnter(nullptr);
  EXPECT_EQ(ctrl->leftrightNumber, 1);
  const int scored = ctrl->currentGameData.Score;
  press->ClickEnd();
  EXPECT_TRUE(press->isLongPressUp);
  EXPECT_EQ(press->goAnimator->state, "End");
  press->allLongPoint[1]->TriggerEnter(nullptr);
  press->allLongPoint[2]->TriggerEnter(nullptr);
  EXPECT_EQ(ctrl->currentGameData.Score, scored);
  EXPECT_EQ(ctrl->leftrightNumber, 1);
  // A point passed after the release is hidden all the same, though it scored nothing.
  EXPECT_FALSE(press->allLongPoint[1]->goModel->activeSelf());
}

TEST_F(DotsTest, PointsOfAnUnhitPressScoreNothingEvenAfterAnEarlierHitPass) {
  templates->timing.pointSpacingSeconds = 0.1f;
  Layout({{1000, 49}, {1250, 49}});
  auto* press = TilesOf<DotLongPress>()[0];
  TapAt(press, press->CentreZ());
  press->ResetElement();  // a restart: the press is unhit this time
  // Read after the reset, so whatever the first tap scored does not count against the points.
  const int before = ctrl->currentGameData.Score;
  for (auto* p : press->allLongPoint) p->TriggerEnter(nullptr);
  EXPECT_EQ(ctrl->currentGameData.Score, before);
  EXPECT_EQ(press->goAnimator->state, "Normal");
}

TEST_F(DotsTest, HeldPressFollowsTheRunner) {
  Layout({{1000, 49}, {2000, 49}});
  auto* press = TilesOf<DotLongPress>()[0];
  TapAt(press, press->CentreZ());
  // Only the railway moves, without another tap; one step of frames has to bring goFollow along.
  ctrl->railwayPos.z = press->CentreZ() + 3;
  frames();
  EXPECT_FLOAT_EQ(press->goFollow->position().z, press->CentreZ() + 3);
}

TEST_F(DotsTest, PickupsCountOnceAndTheEndMarkerFinishesOnce) {
  Layout({{1000, 8}});
  Pickable* pick = ctrl->allPickable[0];
  pick->TriggerEnter(nullptr);
  pick->TriggerEnter(nullptr);  // the partner or the model touching it in the same frame
  EXPECT_EQ(ctrl->currentGameData.Coin, 1);
  EXPECT_EQ(hud.skillFlights, 1);
  EXPECT_FALSE(pick->goModel->activeSelf());
  ctrl->endItem->TriggerEnter(nullptr);
  ctrl->endItem->TriggerEnter(nullptr);
  // The controller's call log shows that the second touch of the end marker did not finish the run
  // again.
  EXPECT_EQ(std::count(ctrl->calls.begin(), ctrl->calls.end(), "WinFinish"), 1);
  EXPECT_EQ(ctrl->endItem->goFinalAnimator->state, "Win");
}

TEST_F(DotsTest, ARunnerOnThePickupsLaneCollectsItThroughItsTrigger) {
  // After one crossing the pickup lies on the right lane.
  Layout({{1000, 1}, {1000, 8}});
  Node* runner = entry->createNode("Ball");
  runner->addComponent<TriggerBody>();
  runner->addComponent<SphereCollider>(0.3f);
  struct Relay : Behaviour {
    void onTriggerEnter(Collider& other) override {
      // Passes the touch on to the element that owns the collider; a node without a BaseElement is
      // ignored.
      if (auto* e = other.node()->getComponent<BaseElement>()) e->TriggerEnter(nullptr);
    }
  };
  runner->addComponent<Relay>();
  // Same z as the pickup but the other lane, so the coin count staying at 0 shows that the lane
  // matters.
  runner->setPosition({-kLane, 0, Z(1000)});
  frames();
  EXPECT_EQ(ctrl->currentGameData.Coin, 0);
  runner->setPosition({kLane, 0, Z(1000)});
  frames();
  EXPECT_EQ(ctrl->currentGameData.Coin, 1);
}

}  // namespace
}  // namespace rb::test

namespace rb::test {
namespace {

TEST(DotTimingTest, ContentOverridesOnlyTheFieldsItNamesWithSaneValues) {
  const DotTiming d;
  // One good value, one negative and one of the wrong type: only the first is taken, and the
  // others keep their defaults without spoiling it.
  const DotTiming t = DotTiming::FromJson(R"({"perfectSeconds": 0.04, "lateSeconds": -1, "earlySeconds": "x"})");
  EXPECT_FLOAT_EQ(t.perfectSeconds, 0.04f);
  EXPECT_FLOAT_EQ(t.lateSeconds, d.lateSeconds);
  EXPECT_FLOAT_EQ(t.earlySeconds, d.earlySeconds);
  EXPECT_FLOAT_EQ(t.pointSpacingSeconds, d.pointSpacingSeconds);
  // A root that is not an object, or text that does not parse, leaves the default in place.
  EXPECT_FLOAT_EQ(DotTiming::FromJson("[1, 2]").perfectSeconds, d.perfectSeconds);
  EXPECT_FLOAT_EQ(DotTiming::FromJson("{broken").perfectSeconds, d.perfectSeconds);
}

}  // namespace
}  // namespace rb::test
