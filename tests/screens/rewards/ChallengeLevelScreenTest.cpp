// Draws the challenge screen through the real OpenGL renderer before and after a run of six
// stars (rewards_challenge_*.png beside the test) and checks by region what the player must
// see: the step amounts and the video start before; after, the bar run to its middle with
// two steps lit, the third dark, and the gold of both steps.
#include "RewardsFixture.h"
#include "screens/rewards/ChallengeLevelUIPanel.h"
#include "support/OffscreenScreen.h"

namespace rb::test {
namespace {

class ChallengeLevelScreenTest : public OffscreenScreen<RewardsFixture> {
 protected:
  void SetUp() override {
    OffscreenScreen<RewardsFixture>::SetUp();
    datatable_level r;
    r.id = 7;
    r.group = 1;
    r.musicPath = "hard_song";
    r.musicName = "Hard Song";
    r.difficultyType = 2;
    DataCfg::datatable_levels[7] = r;
    ProfileTuning t = *profile;
    t.challengeLevelDatas = {
        {1, LandRweardType::Diamond, 100}, {2, LandRweardType::Diamond, 200}, {3, LandRweardType::Diamond, 400}};
    profile->ApplyTuning(t);
    profile->InitData();
    challengeRecorder.unplug();
    plugs.push_back(ScreenPorts::showChallengeLevel.plug(
        [this](bool over, int s, int type, int best, bool pop) { panel()->Show(over, s, type, best, pop); }));
  }
  ChallengeLevelUIPanel* panel() { return root->GetChallengeLevelUIPanel<ChallengeLevelUIPanel>(); }
};

TEST_F(ChallengeLevelScreenTest, BeforeAndAfterARunOfSixStars) {
  panel()->Show(false, 0, 0, 0, false);
  frames(30);
  shoot("rewards_challenge_before.png");
  EXPECT_GT(count(rectOf("MusicNameText"), IsWhite), 300);
  for (const char* step : {"Step1", "Step2", "Step3"}) {
    SCOPED_TRACE(step);
    EXPECT_GT(count(rectOf(std::string(step) + "/Reward/GoldText"), IsGolden), 80);
    // Only the disc's thin outline is gold while its step is not reached.
    EXPECT_LT(count(rectOf(std::string(step) + "/Disc"), IsGolden), 400) << "no step reached yet";
  }
  EXPECT_GT(count(rectOf("Start/AdButton/Label"), IsWhite), 100);

  // The run: started by its video, one endless loop and the second played through (three stars
  // and three crowns), handed over by the results.
  setDebug(true);
  panel()->AdButtonClick();
  GameData g = run(31000, 1.f);
  g.IsSuccess = true;
  g.IsIfiniteMode = true;
  g.IfiniteCount = 1;
  settlement()->Show(g);
  frames(100);  // the bar's 1.5 s run
  shoot("rewards_challenge_after_six.png");
  EXPECT_EQ(panel()->star, 6);
  EXPECT_FLOAT_EQ(panel()->BarValue(), 0.5f);
  const int dark = count(rectOf("Step3/Disc"), IsGolden);
  EXPECT_LT(dark, 400) << "nine stars not reached";
  EXPECT_GT(count(rectOf("Step1/Disc"), IsGolden), dark + 300);
  EXPECT_GT(count(rectOf("Step2/Disc"), IsGolden), dark + 300);
  EXPECT_EQ(panel()->rewardText->text, "X300");
  EXPECT_GT(count(rectOf("Over/Reward/RewardText"), IsGolden), 150);
  EXPECT_GT(count(rectOf("Over/GetNormalButton/Label"), IsWhite), 100);
}

}  // namespace
}  // namespace rb::test
