// The nine-card reward: the first card free (a role for a new player, later a smaller gold
// prize), each further card for a video, the fallback gold of a role or song card with nothing
// left to give, and the level-five rule that opens it once per level.
#include <gtest/gtest.h>

#include <set>

#include "RewardsFixture.h"
#include "profile/CardRewardRules.h"
#include "screens/rewards/DailyRewardUIPanel.h"
#include "ui/kit/Widgets.h"

namespace rb::test {
namespace {

RewardData Card(RweardType type, int gold = 0, std::string role = {}) {
  RewardData d;
  d.rweardType = type;
  d.goldNumber = gold;
  d.roleId = std::move(role);
  return d;
}

class CardRewardTest : public RewardsFixture {
 protected:
  void SetUp() override {
    RewardsFixture::SetUp();
    for (int id : {950, 951}) {
      datatable_level s;
      s.id = id;
      s.group = 2;
      s.musicPath = "special_" + std::to_string(id);
      s.musicName = "Special " + std::to_string(id);
      DataCfg::datatable_levels[id] = s;
    }
    tune();
    panel = root->GetDailyRewardUIPanel<DailyRewardUIPanel>();
  }
  // The content's shape: gold 100 to 3000, songs, two reward roles; the entry third from the
  // end (the fallback) is 150 gold.
  void tune() {
    ProfileTuning t = *profile;
    RoleAssets plain, five, ten;
    plain.Name = "1";
    five.Name = "5";
    five.UnlockType = RoleUnlockType::Reward;
    ten.Name = "10";
    ten.UnlockType = RoleUnlockType::Reward;
    t.Roles = {plain, five, ten};
    t.dailyRewards = {Card(RweardType::Gold, 100), Card(RweardType::Gold, 200),    Card(RweardType::Gold, 300),
                      Card(RweardType::Gold, 500), Card(RweardType::Gold, 3000),   Card(RweardType::MusicItem),
                      Card(RweardType::MusicItem), Card(RweardType::Role, 0, "5"), Card(RweardType::Role, 0, "10"),
                      Card(RweardType::Gold, 150), Card(RweardType::MusicItem),    Card(RweardType::Gold, 1000)};
    profile->ApplyTuning(t);
    profile->InitData();
    profile->SetSelectedRole("1");
  }
  bool shown(Button* b) const { return b && b->node()->activeInHierarchy(); }
  // Turns card `i` and lets the flip and the offer run out.
  void turn(int i) {
    panel->goList[static_cast<size_t>(i)]->RewardButtonClick();
    seconds(0.7f);
  }
  DailyRewardUIPanel* panel = nullptr;
};

TEST_F(CardRewardTest, TheFirstCardIsARoleForANewPlayerThenASmallerGold) {
  panel->Show();
  turn(4);
  NewRewardItem* first = panel->goList[4];
  ASSERT_EQ(first->prize.type, RweardType::Role);
  EXPECT_EQ(profile->GetRoleUnlock(first->prize.name), 1);
  EXPECT_EQ(profile->GetSelectedRole(), first->prize.name) << "a role won is selected";
  EXPECT_EQ(profile->FirstDailyReward(), 1);
  EXPECT_EQ(first->goldNumberText->text, "New Role");
  // From now on the first card of an opening is gold below the top amount (3000).
  for (int round = 0; round < 12; ++round) {
    panel->Show();
    turn(round % 9);
    const NewRewardItem* c = panel->goList[static_cast<size_t>(round % 9)];
    ASSERT_EQ(c->prize.type, RweardType::Gold);
    EXPECT_LT(c->prize.gold, 3000);
    EXPECT_GT(c->prize.gold, 0);
  }
}

TEST_F(CardRewardTest, ARoleOrSongCardWithNothingLeftShowsAndPaysTheFallbackGold) {
  profile->SetRoleUnlock("5", 1);
  profile->SetRoleUnlock("10", 1);
  profile->SetMusicUnlock("special_950", 1);
  profile->SetMusicUnlock("special_951", 1);
  std::set<std::string> taken;
  for (RweardType type : {RweardType::Role, RweardType::MusicItem}) {
    const cardreward::Resolved r = cardreward::Resolve(Card(type, 0, "5"), *profile, taken);
    EXPECT_TRUE(r.fallback);
    EXPECT_EQ(r.type, RweardType::Gold);
    EXPECT_EQ(r.gold, 150) << "the entry third from the end";
  }
  // A new player's first card with every reward role owned: the fallback too.
  panel->Show();
  turn(0);
  EXPECT_EQ(panel->goList[0]->prize.type, RweardType::Gold);
  EXPECT_EQ(profile->PlayerGold(), 150);
  EXPECT_EQ(panel->goList[0]->goldNumberText->text, "X150");
}

TEST_F(CardRewardTest, NoTwoCardsOfADealShowTheSameRoleOrSong) {
  profile->SetFirstDailyReward(1);  // roles join the prize pool
  for (int round = 0; round < 8; ++round) {
    panel->Show();
    turn(0);
    std::set<std::string> seen;
    for (const NewRewardItem* c : panel->goList)
      if (c->prize.type != RweardType::Gold) {
        EXPECT_TRUE(seen.insert(c->prize.name).second) << c->prize.name;
      }
  }
}

TEST_F(CardRewardTest, EachFurtherCardCostsAVideoUntilAllNineAreTurned) {
  panel->Show();
  EXPECT_FALSE(shown(panel->adButton));
  EXPECT_FALSE(shown(panel->closeButton));
  turn(0);
  EXPECT_TRUE(shown(panel->adButton));
  EXPECT_TRUE(shown(panel->closeButton));
  EXPECT_EQ(panel->numberText->text, "X8");
  const int goldBefore = profile->PlayerGold();
  turn(1);
  EXPECT_FALSE(panel->goList[1]->IsReward()) << "locked until a video";
  EXPECT_EQ(profile->PlayerGold(), goldBefore);

  // No advert service: the video fails, the tip flashes, the cards stay locked.
  panel->AdButtonClick();
  EXPECT_TRUE(panel->goTips->node()->activeSelf());
  EXPECT_FALSE(panel->goList[1]->IsUnlock());

  setDebug(true);
  for (int i = 1; i < 9; ++i) {
    panel->AdButtonClick();
    EXPECT_FALSE(shown(panel->adButton));
    EXPECT_TRUE(panel->goWaiting->activeSelf());
    turn(i);
    turn((i + 1) % 9);  // the others lock again after one
    EXPECT_EQ(panel->rewardNumber, i + 1);
  }
  EXPECT_FALSE(shown(panel->adButton)) << "nine turned";
  EXPECT_TRUE(panel->goAllDone->activeSelf());
  EXPECT_TRUE(shown(panel->closeButton));
  for (const NewRewardItem* c : panel->goList) EXPECT_TRUE(c->IsReward());
  panel->CloseButtonClick();
  EXPECT_FALSE(panel->node()->activeSelf());
  EXPECT_EQ(analytics.events("Flop_Click").size(), 9u);
}

TEST_F(CardRewardTest, ThreeThousandGoldMarksTheFirstBigPrizeAndLevelFiveOpensOnce) {
  for (auto [gold, marked] : {std::pair{2999, 0}, {3000, 1}}) {
    profile->SetFirstDailyReward(0);
    cardreward::Resolved r;
    r.gold = gold;
    EXPECT_EQ(cardreward::Grant(r, *profile), gold);
    EXPECT_EQ(profile->FirstDailyReward(), marked) << gold;
  }
  struct Step {
    int level;
    bool opens;
  };
  for (const Step& s : {Step{0, false}, Step{4, false}, Step{5, true}, Step{5, false}, Step{6, false}, Step{10, true},
                        Step{10, false}}) {
    profile->SetPlayLevelNumber(s.level);
    EXPECT_EQ(cardreward::TakeDue(*profile), s.opens) << "level " << s.level;
  }
}

}  // namespace
}  // namespace rb::test
