// The skin-progress screen: the role's showcase filled in by fifths through the materials'
// "_Lerp", a video for one more fifth, the final unlock, "No thanks", and the way on to the
// settlement's next song.
#include "CollectionFixture.h"

namespace rb::test {
namespace {

class SkinScreenTest : public CollectionFixture {
 protected:
  void SetUp() override {
    CollectionFixture::SetUp();
    wiring->Unplug(CollectionPorts::settlementNext);
    next = CollectionPorts::settlementNext.plug([this] { ++wentOn; });
  }
  const RoleAssets& played() { return *profile->GetRoleInfo("4"); }
  void progressTo(int p) {
    while (profile->GetRoleProgress("4") < p) profile->SetRoleProgress("4");
  }
  // Every material of the shown showcase carries the screen's fill.
  void expectFill(float lerp) {
    ASSERT_FALSE(skin()->roleMaterial.empty());
    for (const MaterialPtr& m : skin()->roleMaterial) EXPECT_FLOAT_EQ(m->getFloat(Material::kLerp, -1), lerp);
  }
  int wentOn = 0;
  PortPlug next;
};

TEST_F(SkinScreenTest, TheShowcaseFillsByFifthsAndFiveOffersTheUnlock) {
  for (int p = 1; p <= 5; ++p) {
    progressTo(p);
    skin()->Show(played());
    SCOPED_TRACE("progress " + std::to_string(p));
    expectFill(p < 5 ? 0.2f * static_cast<float>(p) : 1.f);
    EXPECT_EQ(shown(skin()->adButton), p < 5);
    EXPECT_EQ(shown(skin()->nextLevelButton), p < 5);
    EXPECT_EQ(shown(skin()->unLock), p == 5);
    EXPECT_EQ(shown(skin()->noThanks), p == 5);
    if (p < 5) {
      EXPECT_EQ(skin()->roleProgressText->text, std::to_string(p * 20) + "%");
    }
  }
  // The role's showcase (SettlementId 2) is the only one shown, with the role's bonus line.
  for (size_t i = 0; i < skin()->settlementLsit.size(); ++i) EXPECT_EQ(shown(skin()->settlementLsit[i]), i == 1);
  EXPECT_EQ(skin()->cotentText->text, "Crystal Bonus +25%");
  EXPECT_TRUE(shown(skin()->goSkill));
}

TEST_F(SkinScreenTest, AVideoAddsAFifthAndTheFifthSwapsToTheUnlock) {
  adSdk.rewarded.queued = {true};
  startAds();
  progressTo(4);
  skin()->Show(played());
  EXPECT_EQ(skin()->roleProgressText->text, "80%");
  skin()->adButton->onClick();
  ASSERT_TRUE(adSdk.display(AdFormat::Rewarded));
  ASSERT_TRUE(adSdk.reward());
  adSdk.hide(AdFormat::Rewarded);
  EXPECT_EQ(profile->GetRoleProgress("4"), 5);
  EXPECT_FALSE(shown(skin()->adButton));
  seconds(0.25f);
  EXPECT_GT(skin()->Lerp(), 0.8f) << "filling in";
  EXPECT_LT(skin()->Lerp(), 1.f);
  EXPECT_FALSE(shown(skin()->unLock)) << "the offer waits for the fill";
  seconds(0.4f);
  expectFill(1.f);
  EXPECT_TRUE(shown(skin()->unLock));
  EXPECT_TRUE(shown(skin()->noThanks));

  // A video that does not play grants nothing and replays its tip.
  adSdk.rewarded.ready = false;
  const int tips = skin()->goTapUnLock->timesShown();
  skin()->unLock->onClick();
  EXPECT_EQ(skin()->goTapUnLock->timesShown(), tips + 1);
  EXPECT_EQ(profile->GetRoleUnlock("4"), 0);
  EXPECT_EQ(wentOn, 0);
}

TEST_F(SkinScreenTest, TheUnlockSelectsTheRoleUnlessTheTrialRoleIsInUse) {
  adSdk.rewarded.queued = {true, true};
  startAds();
  auto watch = [&] {
    skin()->unLock->onClick();
    ASSERT_TRUE(adSdk.display(AdFormat::Rewarded));
    ASSERT_TRUE(adSdk.reward());
    adSdk.hide(AdFormat::Rewarded);
    frames(2);
  };
  progressTo(5);
  profile->SetSelectedRole("1");
  skin()->Show(played());
  watch();
  EXPECT_EQ(profile->GetRoleUnlock("4"), 1);
  EXPECT_EQ(profile->GetSelectedRole(), "4");
  EXPECT_EQ(wentOn, 1) << "on to the next song";
  EXPECT_FALSE(skin()->IsOpen());

  // The same during a trial with the trial role in use: owned, and the trial role stays.
  RoleAssets other = played();
  other.Name = "9";
  scoreSongs(1);
  profile->StartRoleTrial();
  ASSERT_EQ(profile->GetSelectedRole(), "12");
  skin()->Show(other);
  watch();
  EXPECT_EQ(profile->GetRoleUnlock("9"), 1);
  EXPECT_EQ(profile->GetSelectedRole(), "12");
}

TEST_F(SkinScreenTest, NoThanksLeavesTheRoleWaitingWithTheRolesBadge) {
  progressTo(5);
  skin()->Show(played());
  pressKey(Key::Escape);
  frames(1);
  EXPECT_EQ(profile->RoleUnlockRedPoint(), 1);
  EXPECT_EQ(profile->GetRoleUnlock("4"), 0);
  EXPECT_EQ(wentOn, 1);
  EXPECT_FALSE(skin()->IsOpen());

  // Below five steps the way on is the plain one, and no badge is set.
  profile->SetRoleUnlockRedPoint(0);
  RoleAssets fresh = played();
  fresh.Name = "9";
  profile->SetRoleProgress("9");
  skin()->Show(fresh);
  skin()->nextLevelButton->onClick();
  frames(2);
  EXPECT_EQ(wentOn, 2);
  EXPECT_EQ(profile->RoleUnlockRedPoint(), 0);
}

}  // namespace
}  // namespace rb::test
