// The lucky draw: the pace of its big prizes, its price taken once per draw, the cards paying
// at 60 % once, free draws, the big gold pop-up, and a draw interrupted by quitting.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "RewardsFixture.h"
#include "platform/scene/ScratchSurface.h"
#include "profile/LuckyDrawRules.h"
#include "screens/rewards/LevelProgressRewardUIPanel.h"
#include "ui/kit/Widgets.h"

namespace rb::test {
namespace {

GuagualeReward Prize(LandRweardType type, int probability, int gold = 0) {
  GuagualeReward p;
  p.landRweardType = type;
  p.probability = probability;
  p.diamondNumber = gold;
  return p;
}

class LuckyDrawTest : public RewardsFixture {
 protected:
  void SetUp() override {
    RewardsFixture::SetUp();
    datatable_level special;
    special.id = 950;
    special.group = 2;
    special.musicPath = "special_song";
    special.musicName = "Special Song";
    DataCfg::datatable_levels[950] = special;
    ProfileTuning t = *profile;
    RoleAssets plain, lottery;
    plain.Name = "1";
    lottery.Name = "6";
    lottery.UnlockType = RoleUnlockType::Lottery;
    t.Roles = {plain, lottery};
    t.guagualeRewards = {Prize(LandRweardType::Diamond, 1, 50)};
    profile->ApplyTuning(t);
    profile->InitData();
    profile->SetSelectedRole("1");
    panel = root->GetLevelProgressRewardUIPanel<LevelProgressRewardUIPanel>();
  }
  void pool(std::vector<GuagualeReward> entries) {
    ProfileTuning t = *profile;
    t.guagualeRewards = std::move(entries);
    profile->ApplyTuning(t);
  }
  bool shown(Button* b) const { return b && b->node()->activeInHierarchy(); }
  // Both cards rubbed past the mark.
  void scratchBoth() {
    panel->RewardOneClick(0.7f);
    panel->RewardTwoClick(0.7f);
  }
  LevelProgressRewardUIPanel* panel = nullptr;
};

// With the role and the song at no tickets, a plain draw always gives the gold (index 0), so
// every big prize below is the pace rules' doing.
TEST_F(LuckyDrawTest, ThePaceRulesForceARoleOrSongAfterTheirCountOfDraws) {
  const std::vector<GuagualeReward> p = {Prize(LandRweardType::Diamond, 10, 50), Prize(LandRweardType::Role, 0),
                                         Prize(LandRweardType::Music, 0)};
  struct Case {
    int G, L;
    bool paced;
    int expect;  // the index, or -2 for "a role or the song"
  };
  const Case cases[] = {
      {0, 0, true, 2},                                       // the very first draw: the song
      {0, 0, false, 0},                                      // on the other card: plain
      {0, 1, true, 0},   {1, 2, true, 0},                    // not yet
      {1, 3, true, -2},                                      // the third draw after the first big prize
      {1, 3, false, 0},  {2, 3, true, 0}, {2, 4, true, -2},  // the fourth after the second
      {3, 9, true, 0},                                       // later every 10 to 15 draws
      {7, 15, true, -2},
  };
  for (const Case& c : cases)
    for (int round = 0; round < 20; ++round) {
      const int i = luckydraw::DrawIndex(p, c.paced, c.G, c.L, Random::global());
      if (c.expect == -2)
        ASSERT_TRUE(i == 1 || i == 2) << "G " << c.G << " L " << c.L;
      else
        ASSERT_EQ(i, c.expect) << "G " << c.G << " L " << c.L << (c.paced ? " paced" : "");
    }
  // From the third big prize on the threshold is 10 to 15: 10 draws sometimes force, 15 always.
  int forced = 0;
  for (int round = 0; round < 200; ++round) forced += luckydraw::DrawIndex(p, true, 3, 12, Random::global()) != 0;
  EXPECT_GT(forced, 0);
  EXPECT_LT(forced, 200);
  // A pool without a role or song falls back to plain draws.
  EXPECT_EQ(luckydraw::DrawIndex({p[0]}, true, 1, 3, Random::global()), 0);
  EXPECT_EQ(luckydraw::DrawIndex({Prize(LandRweardType::Diamond, 0, 50)}, false, 0, 0, Random::global()), -1);
}

TEST_F(LuckyDrawTest, ADrawCostsItsPriceOnceAndACardPaysAtSixtyPercentOnce) {
  pool({Prize(LandRweardType::Diamond, 1, 300)});
  profile->PlayerGoldUpdate(IncreaseOrDecrease::Increase, 2499);
  panel->Show();
  panel->GoldButtonClick();
  EXPECT_FALSE(panel->IsDrawing()) << "2499 gold does not pay";
  EXPECT_TRUE(panel->goGoldTips->node()->activeSelf());
  EXPECT_EQ(profile->PlayerGold(), 2499);

  profile->PlayerGoldUpdate(IncreaseOrDecrease::Increase, 1);
  panel->GoldButtonClick();
  panel->GoldButtonClick();
  ASSERT_TRUE(panel->IsDrawing());
  EXPECT_EQ(profile->PlayerGold(), 0) << "taken once";
  EXPECT_EQ(profile->LuckDrawNumber(), 1);
  EXPECT_FALSE(shown(panel->goldButton));
  EXPECT_FALSE(shown(panel->closeButton));

  panel->RewardOneClick(0.59f);
  EXPECT_EQ(profile->PlayerGold(), 0) << "59 % pays nothing";
  panel->RewardOneClick(0.6f);
  panel->RewardOneClick(0.95f);
  EXPECT_EQ(profile->PlayerGold(), 300) << "60 % pays, once";
  panel->RewardTwoClick(0.61f);
  EXPECT_EQ(profile->PlayerGold(), 600);
  EXPECT_FALSE(panel->IsDrawing());
  EXPECT_EQ(profile->CumulativeNumber(), 1);
  EXPECT_FALSE(luckydraw::HasPendingDraw(*profile));
  seconds(2.1f);
  EXPECT_TRUE(shown(panel->closeButton)) << "2 s after the draw";
}

// The real surface: holding Space rubs the first card along its sweep until it pays, then the
// second; the cover's own erased fraction decides.
TEST_F(LuckyDrawTest, HoldingSpaceSweepsTheCardsOpenOneAfterTheOther) {
  pool({Prize(LandRweardType::Diamond, 1, 100)});
  setDebug(true);
  panel->Show();
  panel->AdButtonClick();
  ASSERT_TRUE(panel->IsDrawing()) << "the video (granted at once) starts a draw";
  frames(2);
  Input::key(Key::Space, true);
  for (int i = 0; i < 64 * 6 && panel->IsDrawing(); ++i) ticks64(1);
  Input::key(Key::Space, false);
  ticks64(1);
  EXPECT_FALSE(panel->IsDrawing());
  EXPECT_EQ(profile->PlayerGold(), 200);
  for (ScratchCardManager* c : panel->cards) {
    EXPECT_TRUE(c->isEndShow);
    EXPECT_TRUE(c->cotentText->node()->activeSelf()) << "the caption shows";
    EXPECT_EQ(c->cotentText->text, "+100CRYSTAL");
  }
}

TEST_F(LuckyDrawTest, TwoFreeDrawPrizesGiveTwoFreeDrawsAndTheFreeButton) {
  pool({Prize(LandRweardType::Free, 1)});
  setDebug(true);
  panel->Show();
  panel->AdButtonClick();
  scratchBoth();
  EXPECT_EQ(luckydraw::FreeDraws(*profile), 2);
  EXPECT_TRUE(shown(panel->freeButton));
  EXPECT_FALSE(shown(panel->adButton));
  EXPECT_FALSE(shown(panel->goldButton));
  panel->FreeButtonClick();
  EXPECT_TRUE(panel->IsDrawing());
  EXPECT_EQ(luckydraw::FreeDraws(*profile), 1) << "one used";
  // Free draws are the player's: closing and opening again keeps them.
  scratchBoth();
  seconds(2.1f);
  panel->CloseButtonClick();
  panel->Show();
  EXPECT_EQ(luckydraw::FreeDraws(*profile), 3);
  EXPECT_TRUE(shown(panel->freeButton));
}

TEST_F(LuckyDrawTest, BigGoldOpensThePopUpAndOnlyTenThousandResetsThePace) {
  struct Case {
    int gold;
    int G, L;  // after the card paid
  };
  for (const Case& c : {Case{3000, 0, 1}, Case{5000, 0, 1}, Case{10000, 1, 0}}) {
    SCOPED_TRACE(c.gold);
    freshProfile();
    pool({Prize(LandRweardType::Diamond, 1, c.gold)});
    setDebug(true);
    panel->Show();
    panel->AdButtonClick();
    panel->RewardOneClick(0.6f);
    EXPECT_EQ(profile->GetRewardNumber(), c.G);
    EXPECT_EQ(profile->LuckDrawNumber(), c.L);
    EXPECT_TRUE(panel->isShow);
    EXPECT_TRUE(panel->goBigPrize->activeSelf());
    EXPECT_FALSE(panel->cards[1]->Card->inputEnabled()) << "no scratching under the pop-up";
    panel->DoubleRewardButtonClick();
    EXPECT_EQ(profile->PlayerGold(), 2 * c.gold) << "doubled by the video";
    EXPECT_FALSE(panel->goBigPrize->activeSelf());
    EXPECT_TRUE(panel->cards[1]->Card->inputEnabled());
    panel->RewardTwoClick(0.6f);
    panel->GetRewardButtonClick();
    EXPECT_EQ(profile->PlayerGold(), 3 * c.gold);
    seconds(2.1f);
    panel->CloseButtonClick();
  }
}

TEST_F(LuckyDrawTest, ARoleWonIsOwnedAtOnceAndSelectedOnClosingAndLeavesThePool) {
  pool({Prize(LandRweardType::Role, 100), Prize(LandRweardType::Diamond, 1, 50)});
  profile->SetGetRewardNumber(5);  // no first-draw song rule
  setDebug(true);
  panel->Show();
  panel->AdButtonClick();
  const int roles = (panel->guagualeRewardOne.landRweardType == LandRweardType::Role) +
                    (panel->guagualeRewardTwo.landRweardType == LandRweardType::Role);
  EXPECT_EQ(roles, 1) << "the only role is dealt once";
  scratchBoth();
  EXPECT_EQ(profile->GetRoleUnlock("6"), 1);
  EXPECT_EQ(profile->GetSelectedRole(), "1") << "selected only on closing";
  EXPECT_EQ(profile->GetRewardNumber(), 6);
  EXPECT_EQ(profile->LuckDrawNumber(), 0);
  // The next draw has no role left to give.
  panel->AdButtonClick();
  EXPECT_NE(panel->guagualeRewardOne.landRweardType, LandRweardType::Role);
  EXPECT_NE(panel->guagualeRewardTwo.landRweardType, LandRweardType::Role);
  scratchBoth();
  seconds(2.1f);
  panel->CloseButtonClick();
  EXPECT_EQ(profile->GetSelectedRole(), "6");
}

TEST_F(LuckyDrawTest, ANewPlayersFirstDrawGivesTheSongOnThePacedCard) {
  for (int round = 0; round < 10; ++round) {
    freshProfile();
    pool({Prize(LandRweardType::Diamond, 100, 50), Prize(LandRweardType::Music, 1)});
    profile->InitData();
    auto p = luckydraw::BuildPool(*profile, Random::global());
    const auto prizes = luckydraw::Deal(p, *profile, Random::global());
    const bool song =
        prizes[0].landRweardType == LandRweardType::Music || prizes[1].landRweardType == LandRweardType::Music;
    ASSERT_TRUE(song) << "round " << round;
    EXPECT_TRUE(prizes[0].musicName == "special_song" || prizes[1].musicName == "special_song");
  }
}

// Quitting in the middle of a paid draw: the next start pays what was behind the cards not yet
// paid; a record that no longer reads gives the price back. The player never pays for nothing.
TEST_F(LuckyDrawTest, AnInterruptedDrawPaysOnTheNextStartOrRefunds) {
  pool({Prize(LandRweardType::Diamond, 1, 300)});
  profile->PlayerGoldUpdate(IncreaseOrDecrease::Increase, 2500);
  panel->Show();
  panel->GoldButtonClick();
  panel->RewardOneClick(0.8f);
  ASSERT_EQ(profile->PlayerGold(), 300);
  ASSERT_TRUE(luckydraw::HasPendingDraw(*profile));

  // The program quits here; the next start builds a profile over the same store.
  GameCacheData next(*store);
  ProfileTuning t = *profile;
  profile.reset();
  next.Awake();
  next.ApplyTuning(t);
  next.InitData();
  EXPECT_EQ(next.PlayerGold(), 600) << "the second card paid at the start";
  EXPECT_FALSE(luckydraw::HasPendingDraw(next));
  EXPECT_EQ(next.CumulativeNumber(), 1);
  next.InitData();
  EXPECT_EQ(next.PlayerGold(), 600) << "and only once";

  struct Broken {
    const char* record;
    int gold, free;
  };
  for (const Broken& b : {Broken{"0|{not json", 2500, 0}, Broken{"1|[]", 0, 1}, Broken{"garbage", 0, 1}}) {
    SCOPED_TRACE(b.record);
    MemorySettingsStore s;
    s.setString("LuckDrawPending_", b.record);
    GameCacheData p(s);
    p.ApplyTuning(t);
    p.InitData();
    EXPECT_EQ(p.PlayerGold(), b.gold);
    EXPECT_EQ(luckydraw::FreeDraws(p), b.free);
    EXPECT_FALSE(luckydraw::HasPendingDraw(p));
  }
}

TEST_F(LuckyDrawTest, ADealtRoleOrSongTheContentNoLongerHasPaysTheFallbackGold) {
  GuagualeReward gone = Prize(LandRweardType::Role, 0);
  gone.roleIdName = "99";
  GuagualeReward goneSong = Prize(LandRweardType::Music, 0);
  goneSong.musicName = "gone_song";
  ASSERT_TRUE(luckydraw::StartDraw(*profile, luckydraw::Price::Video, {gone, goneSong}));
  const auto logPath = std::filesystem::temp_directory_path() / "rb_lucky_fallback.log";
  std::filesystem::remove(logPath);
  log::setFile(logPath.string());
  luckydraw::Paid a, b;
  EXPECT_TRUE(luckydraw::PayCard(*profile, 0, a));
  EXPECT_TRUE(luckydraw::PayCard(*profile, 1, b));
  EXPECT_FALSE(luckydraw::PayCard(*profile, 1, b)) << "a card pays once";
  log::setFile("");
  EXPECT_TRUE(a.fallback && b.fallback);
  EXPECT_EQ(profile->PlayerGold(), 2 * luckydraw::kFallbackGold);
  EXPECT_EQ(profile->GetRoleUnlock("99"), 0);
  std::ifstream in(logPath);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("role '99'"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("song 'gone_song'"), std::string::npos) << text.str();
}

// What the draw reports: the screen, each card's kind, the completed draw with its number.
TEST_F(LuckyDrawTest, EachCardAndDrawIsReportedWithItsKind) {
  pool({Prize(LandRweardType::Free, 1)});
  setDebug(true);
  panel->Show();
  EXPECT_EQ(analytics.events("Scratch_UI").size(), 1u);
  for (int draw = 1; draw <= 2; ++draw) {
    draw == 1 ? panel->AdButtonClick() : panel->FreeButtonClick();
    scratchBoth();
    EXPECT_TRUE(Sent(analytics.last("Scratch_Open"), {{"Num", draw}})) << "draw " << draw;
  }
  const auto rewards = analytics.events("Scratch_Reward");
  ASSERT_EQ(rewards.size(), 4u);
  for (const Record* r : rewards) EXPECT_TRUE(Sent(r, {{"CType", std::string("Again")}}));
}

}  // namespace
}  // namespace rb::test
