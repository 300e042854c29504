#include <algorithm>
#include <map>

#include "TrackFixture.h"
#include "level/DotEndItem.h"
#include "level/DotLine.h"
#include "level/DotThrough.h"
#include "level/Pickable.h"
#include "platform/scene/Physics.h"

namespace rb::test {
namespace {

class EndlessTest : public TrackFixture {
 protected:
  void SetUp() override {
    TrackFixture::SetUp();
    // Dots 10 units apart and a pickup; the end marker at z = 100.
    ctrl->InitEventItem({{0, 1}, {1000, 1}, {1500, 12}, {2000, 24}, {3000, 49}, {3500, 49}, {5000, 1}, {8000, 100}},
                        -kLane);
    L = ctrl->gameOverLength;
    for (auto* e : ctrl->allPlaced) laidOut[e] = e->node()->position().z;
  }
  float L = 0;
  std::map<BaseElement*, float> laidOut;
};

TEST_F(EndlessTest, ATutorialHintTravelsWithItsRecycledDotAndReturnsOnRestart) {
  Tile* dot = ctrl->allTile[0];
  ASSERT_NE(dot->goGuide, nullptr);  // a beginner's first tap dot
  const Vec3 hint = dot->goGuide->position();
  ctrl->ResetIfiniteMode(true);
  // The start line ahead of it in the recycling order goes first.
  for (int i = 0; i < 4 && dot->CentreZ() == laidOut[dot]; ++i) ctrl->UpdateElement(laidOut[dot] + 50);
  ASSERT_FLOAT_EQ(dot->CentreZ(), laidOut[dot] + L);
  EXPECT_FLOAT_EQ(dot->goGuide->position().z, hint.z + L);
  EXPECT_FLOAT_EQ(dot->goGuide->position().x, hint.x);
  ctrl->ResetIfiniteMode(false);
  ctrl->ResetElement();
  EXPECT_EQ(dot->goGuide->position(), hint);
}

TEST_F(EndlessTest, EndlessGeometryMovesTheEndMarkerAndTheLastLineForThreeLoops) {
  ASSERT_FLOAT_EQ(L, 100);
  DotLine* last = ctrl->allLine.back();
  const float lastZ = last->GetPosition().z;
  ctrl->ResetIfiniteMode(true);
  EXPECT_FLOAT_EQ(ctrl->endItem->CentreZ(), 3 * L);
  EXPECT_FLOAT_EQ(last->GetPosition().z, lastZ + 2 * L);
  ctrl->ResetIfiniteMode(false);
  EXPECT_FLOAT_EQ(ctrl->endItem->CentreZ(), L);
  EXPECT_FLOAT_EQ(last->GetPosition().z, lastZ);
}

TEST_F(EndlessTest, AnObjectMovesOnlyOnceFiftyUnitsBehindTheRunnerAndOnePerFrame) {
  ctrl->ResetIfiniteMode(true);
  BaseElement* first = ctrl->allPlaced[0];
  const float z0 = laidOut[first];
  struct Case {
    float behind;
    bool moved;
  };
  for (const Case c : {Case{0, false}, Case{49.99f, false}, Case{50, true}}) {
    ctrl->UpdateElement(z0 + c.behind);
    EXPECT_FLOAT_EQ(first->node()->position().z, c.moved ? z0 + L : z0) << c.behind;
  }
  // Far ahead, still only the next object moves this frame.
  ctrl->UpdateElement(10 * L);
  EXPECT_EQ(ctrl->ResetIndex, 2);
  EXPECT_FLOAT_EQ(ctrl->allPlaced[2]->node()->position().z, laidOut[ctrl->allPlaced[2]]);
  // Off, or in normal mode, nothing moves.
  ctrl->ResetIfiniteMode(false);
  ctrl->UpdateElement(10 * L);
  EXPECT_FLOAT_EQ(ctrl->allPlaced[2]->node()->position().z, laidOut[ctrl->allPlaced[2]]);
}

TEST_F(EndlessTest, TwoPassesReplayTheTrackTwiceMoreAndARestartPutsItBack) {
  ctrl->ResetIfiniteMode(true);
  for (auto* t : ctrl->allTile) t->isDisable = true;  // hit on the first pass
  ctrl->allPickable[0]->TriggerEnter(nullptr);
  for (float z = 0; z < 3 * L; z += 0.5f) ctrl->UpdateElement(z);
  EXPECT_EQ(ctrl->ifiniteCount, 2);
  for (auto* e : ctrl->allPlaced) {
    // Each object went forward twice, not back to its first pass and forward again.
    EXPECT_FLOAT_EQ(e->node()->position().z, laidOut[e] + 2 * L) << e->node()->name();
    if (auto* t = dynamic_cast<Tile*>(e)) {
      EXPECT_FALSE(t->isDisable);
    }
    if (auto* l = dynamic_cast<DotLine*>(e)) {
      EXPECT_TRUE(l->node()->activeSelf());
    }
  }
  EXPECT_TRUE(ctrl->allPickable[0]->collider->enabled());
  // The start line of the third loop comes from the last dot of the second.
  DotLine* start = ctrl->allLine[0];
  Tile* lastDot = ctrl->allTile[ctrl->allTile.size() - 2];
  EXPECT_FLOAT_EQ(start->GetPosition().z, 2 * L);
  EXPECT_FLOAT_EQ(start->DownPosition().z, lastDot->LineEndPosition().z - L);
  EXPECT_FLOAT_EQ(start->tilling, start->startValue + (2 * L - start->DownPosition().z));

  ctrl->ResetIfiniteMode(false);
  ctrl->ResetElement();
  for (auto* e : ctrl->allPlaced) EXPECT_FLOAT_EQ(e->node()->position().z, laidOut[e]) << e->node()->name();
  EXPECT_FLOAT_EQ(start->DownPosition().z, start->GetPosition().z);
}

}  // namespace
}  // namespace rb::test
