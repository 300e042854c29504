// The roles screen over the home screen: which roles the carousel offers and in what order, the
// button each highlighted role shows, buying with gold, unlocking by videos, and closing.
#include "CollectionFixture.h"
#include "screens/common/GoldUIPanel.h"
#include "ui/UIViewPager.h"
#include "ui/kit/Widgets.h"

namespace rb::test {
namespace {

using RolesScreenTest = CollectionFixture;

std::vector<std::string> names(const std::vector<RoleAssets>& roles) {
  std::vector<std::string> out;
  for (const RoleAssets& r : roles) out.push_back(r.Name);
  return out;
}

TEST_F(RolesScreenTest, TheHomeButtonOpensTheCarouselByNumberOnTheRoleInUse) {
  profile->SetSelectedRole("2");
  home()->Init(songA(), false);
  frames(2);
  ASSERT_TRUE(shown(home()->shopButton)) << "the roles screen is plugged: its button shows";
  home()->shopButton->onClick();
  frames(1);
  ASSERT_TRUE(roles()->IsOpen());
  // Owned, gold and video roles; the play-unlocked role (progress 0) and the prize role are not
  // offered yet; the free role became owned by being listed; "9" comes before "10".
  EXPECT_EQ(names(roles()->allRoleList), (std::vector<std::string>{"1", "2", "3", "9", "10", "12"}));
  EXPECT_EQ(profile->GetRoleUnlock("1"), 1);
  EXPECT_EQ(roles()->roleAssets.Name, "2") << "the carousel starts on the role in use";
  EXPECT_EQ(roles()->scrollView->currentIndex, 1);
  EXPECT_FALSE(shown(home()->setButton)) << "the home screen's controls step aside";

  // The carousel moves by its pager (drag, wheel and keys are the pager's own): each stop
  // highlights its role.
  roles()->scrollView->Move(3);
  seconds(1.5f);
  EXPECT_EQ(roles()->roleAssets.Name, "9");
  EXPECT_EQ(roles()->attributeText->text, "");
  roles()->scrollView->Move(2);
  seconds(1.5f);
  EXPECT_EQ(roles()->attributeText->text, "HP : 2");
}

TEST_F(RolesScreenTest, EachHighlightedRoleShowsItsOwnButton) {
  profile->SetSelectedRole("1");
  profile->SetRoleUnlock("10", 1);
  profile->SetAdUnlockRoleNumber("3");
  profile->SetAdUnlockRoleNumber("3");
  openRolesAt("1");
  struct Case {
    std::string role;
    const char* button;
    std::string text;
  };
  const Case cases[] = {
      {"1", "InUseButton", ""},           // the role in use
      {"10", "UseButton", ""},            // owned
      {"2", "GoldUnlockButton", "X800"},  // gold, its price
      {"3", "AdUnlockButton", "2/3"},     // videos watched of needed
      {"9", "AdUnlockButton", "USE"},     // a single video
  };
  for (const Case& c : cases) {
    openRolesAt(c.role);
    NewRoleUIPanel* p = roles();
    const std::pair<const char*, Node*> buttons[] = {{"InUseButton", p->goInUseButton},
                                                     {"UseButton", p->useButton->node()},
                                                     {"GoldUnlockButton", p->goldUnlockButton->node()},
                                                     {"AdUnlockButton", p->adUnlockButton->node()},
                                                     {"GoTrial", p->goTrial->node()}};
    for (const auto& [name, node] : buttons)
      EXPECT_EQ(shown(node), std::string(name) == c.button) << "role " << c.role << ": " << name;
    if (std::string(c.button) == "GoldUnlockButton") {
      EXPECT_EQ(p->goldText->text, c.text);
    }
    if (std::string(c.button) == "AdUnlockButton") {
      EXPECT_EQ(p->adNumber->text, c.text) << "role " << c.role;
    }
  }
}

TEST_F(RolesScreenTest, GoldUnlockPaysAndUsesTheRoleOrOpensTheGoldOfferWhenShort) {
  profile->PlayerGoldUpdate(IncreaseOrDecrease::Increase, 799);
  openRolesAt("2");
  const int tips = roles()->goGoldTips->timesShown();
  roles()->goldUnlockButton->onClick();
  frames(1);
  EXPECT_EQ(profile->PlayerGold(), 799) << "short of the price: nothing taken";
  EXPECT_EQ(profile->GetRoleUnlock("2"), 0);
  EXPECT_EQ(roles()->goGoldTips->timesShown(), tips + 1);
  EXPECT_TRUE(gold()->node()->activeSelf()) << "the gold offer opens";
  gold()->Hide();

  profile->PlayerGoldUpdate(IncreaseOrDecrease::Increase, 1);
  roles()->goldUnlockButton->onClick();
  frames(1);
  EXPECT_EQ(profile->PlayerGold(), 0);
  EXPECT_EQ(profile->GetRoleUnlock("2"), 1);
  EXPECT_EQ(profile->GetSelectedRole(), "2") << "bought and in use";
  EXPECT_TRUE(shown(roles()->goInUseButton));
  EXPECT_TRUE(shown(roles()->goParent->find("Role2/Card/Check"))) << "the cell carries the check mark";
  EXPECT_FALSE(shown(roles()->goParent->find("Role2/Card/Lock")));
  EXPECT_NE(analytics.last("Coins_Use"), nullptr);
}

TEST_F(RolesScreenTest, VideosCountToTheUnlockAndAFailedVideoGrantsNothing) {
  adSdk.rewarded.queued = {true, true, true};
  startAds();
  openRolesAt("3");
  for (int watched = 1; watched <= 3; ++watched) {
    roles()->adUnlockButton->onClick();
    ASSERT_TRUE(adSdk.display(AdFormat::Rewarded)) << "video " << watched;
    ASSERT_TRUE(adSdk.reward());
    adSdk.hide(AdFormat::Rewarded);
    frames(1);
    EXPECT_EQ(profile->GetAdUnlockRoleNumber("3"), watched);
    if (watched < 3) {
      EXPECT_EQ(roles()->adNumber->text, std::to_string(watched) + "/3");
      EXPECT_EQ(profile->GetRoleUnlock("3"), 0);
    }
  }
  EXPECT_EQ(profile->GetRoleUnlock("3"), 1) << "the third of three unlocks";
  EXPECT_EQ(profile->GetSelectedRole(), "3") << "and the role is in use";

  openRolesAt("9");
  adSdk.rewarded.ready = false;
  const int tips = roles()->goAdTap->timesShown();
  roles()->adUnlockButton->onClick();
  frames(1);
  EXPECT_EQ(profile->GetAdUnlockRoleNumber("9"), 0);
  EXPECT_EQ(profile->GetRoleUnlock("9"), 0);
  EXPECT_EQ(roles()->goAdTap->timesShown(), tips + 1);
}

TEST_F(RolesScreenTest, ClosingGivesTheHomeBackAndClearsTheRolesBadge) {
  profile->SetRoleUnlockRedPoint(1);
  profile->SetSelectedRole("1");
  openRolesAt("10");
  ASSERT_FALSE(shown(home()->setButton));
  pressKey(Key::Escape);
  EXPECT_FALSE(roles()->IsOpen());
  EXPECT_TRUE(shown(home()->setButton));
  EXPECT_EQ(profile->RoleUnlockRedPoint(), 0);
  EXPECT_FALSE(shown(home()->goShopRedPoint));
  EXPECT_EQ(profile->GetSelectedRole(), "1") << "only looking changes nothing";

  // Play pressed while the screen is open closes it first.
  openRolesAt("10");
  seconds(0.6f);  // past the moment in which the home screen ignores play
  home()->PlayButtonClick();
  EXPECT_FALSE(roles()->IsOpen());
}

}  // namespace
}  // namespace rb::test
