/*
 * Checks how taps on a laid-out track are judged, scored and punished, and how a run is restored
 * after a death. A test lays out timed dots, moves the railway position by hand and then hits a
 * dot, asks the controller to check the pending one, or calls the death or revive step directly.
 * Results are read back from the controller's score, streak and health and from the recorded
 * popups, HUD calls and death-screen calls. Delayed effects such as the death screen need frames
 * to run first. Because one controller serves a whole test, table-driven cases reset what they
 * read before they start.
 */
#include "TrackFixture.h"
#include "data/bd_const.h"
#include "level/ComboController.h"
#include "level/DotEndItem.h"
#include "level/DotLine.h"
#include "level/DotLongPress.h"
#include "level/DotThrough.h"
#include "level/StateAnimator.h"

namespace rb::test {
namespace {

class JudgementTest : public TrackFixture {
 protected:
  // The base SetUp must run first, because it provides the controller whose popup signal is joined
  // here.
  void SetUp() override {
    TrackFixture::SetUp();
    // Only a "Perfect" popup gets its streak number appended, so a second perfect in a row is
    // recorded as "Perfect X2" while other popups keep their plain state name.
    popupHeard = ctrl->onPopup.add([this](ComboController& c, const std::string& state) {
      popups.push_back(state == "Perfect" ? state + " X" + std::to_string(c.comboNumber) : state);
    });
  }
  Connection popupHeard;
  // Hits the pending dot perfectly (offset 0) or just inside its range but outside the window.
  void Hit(Tile* t, bool perfect) {
    // A great is placed 0.1 units beyond the perfect window after the centre. That spot must still
    // lie inside the dot's range, which the next line asserts; a failed assert leaves this helper
    // only, not the calling test.
    ctrl->railwayPos.z = t->CentreZ() + (perfect ? 0.f : t->perfectSection + 0.1f);
    ASSERT_TRUE(t->IsRange(ctrl->railwayPos.z));
    if (auto* l = dynamic_cast<DotLongPress*>(t)) {
      l->Click(nullptr);
      // The press is clicked directly here, not through the lane curve, so the held state has to
      // be set by hand.
      l->isLongPressUp = false;
    } else {
      t->Click();
    }
  }
  std::vector<std::string> popups;
};

// Perfects in a row are worth 1, 2, 3 and so on. A great is worth 1 and ends the streak, so the
// perfect after it starts again at 1: the first case gives 1 + 2 + 3 + 1 + 1 = 8.
TEST_F(JudgementTest, StreakScoreSumsTheRunOfPerfectsAndOneForEachGreat) {
  struct Case {
    const char* name;
    std::vector<bool> perfect;
    int score;
  };
  const Case cases[] = {
      {"three perfects, a great, a perfect", {true, true, true, false, true}, 1 + 2 + 3 + 1 + 1},
      {"all great", {false, false, false}, 3},
      {"a great first", {false, true, true}, 1 + 1 + 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<BeatEvent> ev;
    for (size_t i = 0; i < c.perfect.size(); ++i) ev.push_back({int(i) * 500, 1});
    Layout(ev);
    // Score, streak and recorded scores carry over between cases, so they are cleared before the
    // first hit; otherwise the second case would start on a streak from the first.
    ctrl->currentGameData = {};
    ctrl->doubleHitNumber = 0;
    hud.scores.clear();
    for (size_t i = 0; i < c.perfect.size(); ++i) Hit(ctrl->allTile[i], c.perfect[i]);
    EXPECT_EQ(ctrl->currentGameData.Score, c.score);
    EXPECT_EQ(hud.scores.back(), c.score);
    frames();
  }
  // The last case ends on a great and two perfects, so its final popup carries a streak of 2.
  EXPECT_EQ(popups.back(), "Perfect X2");
}

// The press itself continues the streak, and so does each of its points. After two perfect taps
// worth 1 + 2, the press adds 3 and its points add 4, 5 and 6.
TEST_F(JudgementTest, HeldPressScoresTheStreakOnItsPointsWithoutATapPopup) {
  templates->timing.pointSpacingSeconds = 0.1f;  // one unit at speed 10
  Layout({{0, 1}, {500, 1}, {1000, 49}, {1350, 49}});
  Hit(ctrl->allTile[0], true);
  Hit(ctrl->allTile[1], true);
  auto* press = TilesOf<DotLongPress>()[0];
  ASSERT_EQ(press->allLongPoint.size(), 3u);
  // The two taps have already raised popups; dropping them lets the list show that the press
  // raises none of its own.
  popups.clear();
  const int before = ctrl->currentGameData.Score;  // 1 + 2
  Hit(press, true);
  EXPECT_EQ(ctrl->currentGameData.Score - before, 3);
  EXPECT_TRUE(popups.empty());
  std::vector<int> added;
  for (auto* p : press->allLongPoint) {
    // The score is sampled just before each point, so the list holds what that point alone added.
    const int s = ctrl->currentGameData.Score;
    p->TriggerEnter(nullptr);
    added.push_back(ctrl->currentGameData.Score - s);
  }
  EXPECT_EQ(added, (std::vector<int>{4, 5, 6}));
  EXPECT_EQ(popups, (std::vector<std::string>{"Perfect X4", "Perfect X5", "Perfect X6"}));
}

// The score is read after the press is hit, so the difference covers only the points. Each adds 1,
// and the streak is still 0 after the last of them.
TEST_F(JudgementTest, AGreatPressScoresOneOnEachPointAndBreaksTheStreak) {
  templates->timing.pointSpacingSeconds = 0.1f;
  Layout({{0, 1}, {1000, 49}, {1250, 49}});
  Hit(ctrl->allTile[0], true);
  auto* press = TilesOf<DotLongPress>()[0];
  Hit(press, false);
  const int s = ctrl->currentGameData.Score;
  for (auto* p : press->allLongPoint) p->TriggerEnter(nullptr);
  EXPECT_EQ(ctrl->currentGameData.Score - s, int(press->allLongPoint.size()));
  EXPECT_EQ(ctrl->doubleHitNumber, 0);
}

// The runner's side picks the anchor: index 0 when it is right of the centre line, index 1 when it
// is left.
TEST_F(JudgementTest, PopupsSitOnTheRunnersSideAndReturnToThePoolAfterASecond) {
  Layout({{0, 1}, {500, 1}, {1000, 1}});
  ctrl->runnerX = 1;  // right of the centre line
  Hit(ctrl->allTile[0], true);
  ASSERT_EQ(ctrl->allGoPool.size(), 1u);
  Node* first = ctrl->allGoPool[0];
  EXPECT_FLOAT_EQ(first->position().x, ctrl->allTile[0]->GetComboPos(0).x);
  // Half a second passes, which is less than a popup's life, so the first one cannot be reused
  // yet.
  frames(30);
  ctrl->runnerX = -1;
  Hit(ctrl->allTile[1], true);  // the first popup is still up: a second one is made
  EXPECT_EQ(ctrl->allGoPool.size(), 2u);
  EXPECT_FLOAT_EQ(ctrl->allGoPool[1]->position().x, ctrl->allTile[1]->GetComboPos(1).x);
  // By now the first popup is 100 frames old and the second 70. Both have passed their second and
  // wait in the pool for the third hit.
  frames(70);
  EXPECT_FALSE(first->activeSelf());
  EXPECT_EQ(ctrl->allGoPoolPerfect.size(), 2u);
  Hit(ctrl->allTile[2], true);
  EXPECT_EQ(ctrl->allGoPool.size(), 2u);  // reused
}

// A death opens the death screen while fewer than five revives are used; the sixth death resets
// the level instead. An unfinished tutorial song overrides that limit, as the case with nine
// revives shows.
TEST_F(JudgementTest, DeathWaitsTwoSecondsThenOpensTheDeathScreenOrResets) {
  struct Case {
    const char* name;
    int revivesUsed;
    bool tutorialUnfinished;
    bool deathScreen;
  };
  const Case cases[] = {
      {"first death", 0, false, true},
      {"fifth death", 4, false, true},
      {"sixth death", 5, false, false},
      {"tutorial song before its first finish", 9, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Layout({{1000, 1}});
    // The call list is cleared so that the counts of ResetLevel and Level_Fail below belong to
    // this case alone.
    ctrl->calls.clear();
    deathPanel.types.clear();
    ctrl->FuHuoCiShuAD = c.revivesUsed;
    ctrl->guideSongUnfinished = c.tutorialUnfinished;
    ctrl->Playing = ctrl->Running = true;
    ctrl->hp = 0;
    ctrl->railwayPos = {0, 0, 12.5f};
    ctrl->OnDeath(1, -1);
    EXPECT_FALSE(ctrl->Playing);
    EXPECT_FALSE(ctrl->Running);
    EXPECT_EQ(hud.hpCalls.back(), (std::vector<int>{0, 0, 1}));
    ASSERT_NE(ctrl->goMiss, nullptr);
    EXPECT_EQ(ctrl->goMiss->comboAnimator->state, "Miss");
    EXPECT_FLOAT_EQ(ctrl->goMiss->node()->position().x, 2.f);  // the tap went left: right anchor
    frames(100);                                               // 1.67 s
    EXPECT_TRUE(deathPanel.types.empty());
    EXPECT_EQ(std::count(ctrl->calls.begin(), ctrl->calls.end(), "ResetLevel"), 0);
    // Together with the 100 frames above this makes 130, about 2.17 s, just past the two-second
    // wait.
    frames(30);
    EXPECT_EQ(deathPanel.types.size(), c.deathScreen ? 1u : 0u);
    EXPECT_EQ(std::count(ctrl->calls.begin(), ctrl->calls.end(), "ResetLevel"), c.deathScreen ? 0 : 1);
    EXPECT_EQ(std::count(ctrl->calls.begin(), ctrl->calls.end(), "Level_Fail:1"), c.deathScreen ? 0 : 1);
    if (c.deathScreen) {
      // The place of death is kept for the revive, which rewinds from it.
      EXPECT_EQ(ctrl->revivePos.z, 12.5f);
      EXPECT_FALSE(deathPanel.last.IsSuccess);
    }
  }
}

// The grace that forgives a mistap does not cover a dot that was passed without a hit: the run
// ends with type 2. The dot stays at the front of the pending list, so the next round of the loop
// can fail on the same one.
TEST_F(JudgementTest, APassedDotKillsEvenDuringTheStartGraceAndStaysPending) {
  Layout({{1000, 1}, {2000, 1}});
  ctrl->Invincible = true;
  ctrl->Playing = ctrl->Running = true;
  for (float runnerX : {-1.f, 1.f}) {
    SCOPED_TRACE(runnerX);
    ctrl->runnerX = runnerX;
    Tile* first = ctrl->allTileCopy.front();
    // This is the exact point where a dot counts as passed: the end of its line plus the late
    // tolerance.
    ctrl->railwayPos.z = first->LineEndPosition().z + first->faultTolerantUpNumber;
    ctrl->CheckPendingDot();
    EXPECT_EQ(ctrl->typeNumber, 2);
    // Direction of a pass: -1 when the runner is right of the centre line, which puts the
    // miss on the right anchor.
    EXPECT_FLOAT_EQ(ctrl->goMiss->node()->position().x, runnerX > 0 ? 2.f : -2.f);
    EXPECT_EQ(ctrl->allTileCopy.front(), first);
    EXPECT_FALSE(ctrl->Playing);
    // The two-second wait has to run out before the death screen has received its type.
    frames(130);
    EXPECT_EQ(deathPanel.types.back(), 2);
  }
  // A hit dot leaves the list when passed; the lane curve hears of the next one.
  Tile* first = ctrl->allTileCopy.front();
  Hit(first, true);
  ctrl->railwayPos.z = first->LineEndPosition().z + first->faultTolerantUpNumber;
  // Any value other than 0 would do; it shows that moving on to the next dot clears the counter.
  ctrl->leftrightNumber = 3;
  ctrl->CheckPendingDot();
  EXPECT_EQ(ctrl->allTileCopy.size(), 1u);
  EXPECT_EQ(ctrl->curveTiles.back(), ctrl->allTileCopy.front());
  EXPECT_EQ(ctrl->leftrightNumber, 0);
}

// The partner joins once the railway reaches the pair dot's centre, not half a unit before it, and
// a second check at the same place does not repeat the call.
TEST_F(JudgementTest, PassingAHeldPressReleasesItAndAPairDotTogglesOnceAtItsCentre) {
  Layout({{1000, 88}, {2000, 49}, {2500, 49}});
  Tile* pair = ctrl->allTileCopy[0];
  ctrl->railwayPos.z = pair->CentreZ() - 0.5f;
  ctrl->CheckPendingDot();
  EXPECT_TRUE(ctrl->calls.empty());
  ctrl->railwayPos.z = pair->CentreZ();
  ctrl->CheckPendingDot();
  ctrl->CheckPendingDot();
  EXPECT_EQ(std::count(ctrl->calls.begin(), ctrl->calls.end(), "PartnerJoin"), 1);
  pair->isDisable = true;  // as if hit late
  // This is far beyond the pair dot, yet the press must still be at the front afterwards: one
  // check takes at most one dot off the list.
  ctrl->railwayPos.z = 1000;
  ctrl->CheckPendingDot();
  Tile* press = ctrl->allTileCopy[0];
  Hit(press, true);
  ctrl->railwayPos.z = press->LineEndPosition().z + press->faultTolerantUpNumber;
  ctrl->CheckPendingDot();
  EXPECT_EQ(ctrl->calls.back(), "CurveLongPressUp");
  EXPECT_TRUE(ctrl->allTileCopy.empty());
}

// While the partner shows, types 1 and 2 are reported as 3 and 4; type 5 is reported unchanged.
TEST_F(JudgementTest, FailReportsMapDeathTypesWhileThePartnerShows) {
  struct Case {
    int type;
    bool partner;
    int reported;
  };
  const Case cases[] = {{1, false, 1}, {2, false, 2}, {5, false, 5}, {1, true, 3}, {2, true, 4}, {5, true, 5}};
  for (const auto& c : cases) {
    ctrl->typeNumber = c.type;
    ctrl->showingPartner = c.partner;
    EXPECT_EQ(ctrl->FailDeathType(), c.reported) << c.type << " partner " << c.partner;
  }
}

// Adds the revive settings: a rewind of 1.5 s and one health point after a revive.
class ReviveTest : public JudgementTest {
 protected:
  void SetUp() override {
    JudgementTest::SetUp();
    ctrl->tuning.backwardTime = 1.5f;
    bd_const::ReviveHP = 1;
  }
  // The bd_const values are global, so they are put back here or they would leak into later tests.
  void TearDown() override {
    bd_const::Reset();
    JudgementTest::TearDown();
  }
};

// Revive parks the railway 15 units back, and ReviveStart then works out the music. From 100 it
// parks at 85, which is 8.5 s of travel; less the 2 s lead-in, the song resumes at 6.5 s. A place
// inside the lead-in starts no music but leaves the rest as a delay: 25 parks at 10, one second
// in, with one second left.
TEST_F(ReviveTest, TheRailwayRewindsAndTheMusicResumesAtTheMatchingSongTime) {
  struct Case {
    const char* name;
    float deathZ;
    int loop;
    bool endless;
    float railwayZ;    // where the railway is parked
    float leadInLeft;  // < 0: the music plays at once
    float musicAt;
  };
  // One endless loop spans this distance, so the loop with count 2 begins at 2 * L.
  const float L = Z(30000);
  const Case cases[] = {
      // Speed 10, lead-in 2 s, rewind 1.5 s = 15 units.
      {"mid-song", 100, 0, false, 85, -1, 6.5f},
      {"one second in: back to the start, full lead-in", 10, 0, false, 0, 2, 0},
      {"inside the lead-in", 25, 0, false, 10, 1, 0},
      {"third endless loop counts from the loop's start", 2 * L + 100, 2, true, 2 * L + 85, -1, 6.5f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ctrl->InitEventItem({{1000, 1}, {29000, 1}, {30000, 100}}, -kLane);
    ctrl->IfiniteMode = c.endless;
    ctrl->currentGameData.IfiniteCount = c.loop;
    ctrl->revivePos = {0, 0, c.deathZ};
    ctrl->musicFrom.clear();
    ctrl->FuHuoCiShuAD = 0;
    ctrl->Revive();
    EXPECT_NEAR(ctrl->railwayPos.z, c.railwayZ, 1e-3f);
    EXPECT_EQ(ctrl->FuHuoCiShuAD, 1);
    EXPECT_EQ(ctrl->hp, 1);
    // Both are cleared so that a delay seen after ReviveStart was set by it and not by an earlier
    // case.
    ctrl->delayTime = 0;
    ctrl->isDelayPlay = false;
    ctrl->ReviveStart();
    EXPECT_TRUE(ctrl->Playing && ctrl->Running && ctrl->Invincible);
    if (c.leadInLeft < 0) {
      ASSERT_EQ(ctrl->musicFrom.size(), 1u);
      EXPECT_NEAR(ctrl->musicFrom[0], c.musicAt, 1e-3f);
      EXPECT_FALSE(ctrl->isDelayPlay);
    } else {
      EXPECT_TRUE(ctrl->musicFrom.empty());
      EXPECT_TRUE(ctrl->isDelayPlay);
      EXPECT_NEAR(ctrl->delayTime, c.leadInLeft, 1e-4f);
    }
    frames();
  }
}

TEST_F(ReviveTest, RepairHidesHitDotsAndDrawsTheDeathLineToTheNextDotToHit) {
  Layout({{1000, 1}, {2000, 1}, {3000, 1}, {4000, 1}});
  for (int i = 0; i < 2; ++i) {
    Hit(ctrl->allTileCopy.front(), true);
    // Five units past the centre is far enough for the check to drop a hit dot from the pending
    // list.
    ctrl->railwayPos.z = ctrl->allTileCopy.front()->CentreZ() + 5;
    ctrl->CheckPendingDot();
  }
  Hit(ctrl->allTileCopy.front(), true);  // the third dot is hit but not yet passed
  ctrl->curveLeft = false;
  ctrl->Revive();
  Tile* target = ctrl->allTile[3];
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(ctrl->allTile[i]->goModel->activeSelf()) << i;
    EXPECT_FALSE(ctrl->allTile[i]->goNone->activeSelf()) << i;
  }
  ASSERT_NE(ctrl->deathLine, nullptr);
  // The line starts at the start item and its tiling equals its length, so both its end and its
  // tiling follow from the target's start. Ordinary lines show only beyond the target's centre.
  EXPECT_FLOAT_EQ(ctrl->deathLine->UpPosition().z, target->LineStartPosition().z);
  EXPECT_FLOAT_EQ(ctrl->deathLine->tilling, target->LineStartPosition().z - ctrl->startItem->position().z);
  for (auto* l : ctrl->allLine) EXPECT_EQ(l->node()->activeSelf(), l->GetPosition().z > target->CentreZ());
  EXPECT_FLOAT_EQ(ctrl->placedRunner.x, kLane);  // back on the lane it was on

  // With nothing left to hit the line runs to the finish point; a second revive replaces it.
  DotLine* firstLine = ctrl->deathLine;
  // The third dot is taken off by hand. The fourth is then hit but stays pending, so the revive
  // must skip it and find nothing left to hit.
  ctrl->allTileCopy.front()->isDisable = true;
  ctrl->allTileCopy.erase(ctrl->allTileCopy.begin());
  Hit(ctrl->allTileCopy.front(), true);
  ctrl->Revive();
  EXPECT_NE(ctrl->deathLine, firstLine);
  EXPECT_FLOAT_EQ(ctrl->deathLine->UpPosition().z, ctrl->endItem->GetEndVec().z);
  EXPECT_EQ(ctrl->currentGameData.ReviveTime, 2);
}

// Points of a press that was held at death no longer score after the revive, including those the
// runner had not reached.
TEST_F(ReviveTest, APressHeldAtDeathIsHiddenWithItsPoints) {
  templates->timing.pointSpacingSeconds = 0.1f;
  Layout({{1000, 49}, {1400, 49}, {3000, 1}});
  auto* press = TilesOf<DotLongPress>()[0];
  Hit(press, true);
  press->allLongPoint[0]->TriggerEnter(nullptr);
  ctrl->Revive();
  const int score = ctrl->currentGameData.Score;
  for (auto* p : press->allLongPoint) {
    EXPECT_FALSE(p->goModel->activeSelf());
    p->TriggerEnter(nullptr);
  }
  EXPECT_EQ(ctrl->currentGameData.Score, score);
  EXPECT_FALSE(press->goModel->activeSelf());
  EXPECT_FALSE(press->goAnimator->node()->activeSelf());
}

// A health loss starts a one-second spell in which a further loss is ignored. After 70 frames the
// next loss counts again; it takes health to 0, and no new spell begins.
TEST_F(ReviveTest, HealthLossGivesAnInvincibleSpellThatEndsOnTime) {
  bd_const::InvincibleTime = 1;
  ctrl->hp = 2;
  ctrl->ReduceHP();
  EXPECT_EQ(ctrl->hp, 1);
  EXPECT_TRUE(ctrl->IsHpInvincible());
  ctrl->ReduceHP();
  EXPECT_EQ(ctrl->hp, 1);
  frames(70);
  EXPECT_FALSE(ctrl->IsHpInvincible());
  ctrl->ReduceHP();
  EXPECT_EQ(ctrl->hp, 0);
  EXPECT_FALSE(ctrl->IsHpInvincible());
  EXPECT_EQ(hud.hpCalls.back(), (std::vector<int>{-1, 0, -1}));
}

}  // namespace
}  // namespace rb::test
