// What the home screen opens by itself, its level strip and its event buttons, over the real
// screens of the game's wiring; what it asks of the board, challenge and push screens (whose
// templates this fixture does not build) is recorded through their ports.
#include "MenusFixture.h"
#include "boot/Launch.h"
#include "boot/LoadingUIPanel.h"
#include "profile/CardRewardRules.h"
#include "profile/DateStamp.h"
#include "screens/rewards/DailyRewardUIPanel.h"
#include "screens/rewards/LevelProgressRewardUIPanel.h"
#include "screens/rewards/LoginRewardUIPanel.h"
#include "screens/rewards/RewardsPorts.h"
#include "ui/kit/Widgets.h"

namespace rb::test {
namespace {

using Root = InternalUIRootUIPanel;

class HomePopUpTest : public MenusFixture {
 protected:
  void SetUp() override {
    MenusFixture::SetUp();
    auto record = [this](const char* what) { return [this, what] { opened.push_back(what); }; };
    for (const PortBase* port : std::initializer_list<const PortBase*>{
             &MenuPorts::autoShowChallengeLevel, &MenuPorts::initPush, &MenuPorts::openMonopoly,
             &MenuPorts::openPlayDice, &RewardsPorts::openMonopoly, &RewardsPorts::openPlayDice})
      wiring->Unplug(*port);
    plugs.push_back(MenuPorts::autoShowChallengeLevel.plug(record("challenge")));
    plugs.push_back(MenuPorts::initPush.plug(record("push")));
    plugs.push_back(MenuPorts::openMonopoly.plug(record("monopoly button")));
    plugs.push_back(MenuPorts::openPlayDice.plug(record("dice button")));
    plugs.push_back(RewardsPorts::openMonopoly.plug(record("monopoly")));
    plugs.push_back(RewardsPorts::openPlayDice.plug(record("dice")));
    // A week of gold days, a board of ten cells and a dice board of eight.
    ProfileTuning t = *profile;
    LoginBonus week;
    for (int i = 0; i < 7; ++i) {
      week.Day(i).id = i + 1;
      week.Day(i).landRweardType = LandRweardType::Diamond;
      week.Day(i).diamondNumber = 100 * (i + 1);
    }
    t.landRewards = {week};
    t.monopolyDatas.assign(10, MonopolyDatas{});
    t.playDiceDatas.assign(8, PlayDiceDatas{});
    profile->ApplyTuning(t);
    // The fixture's player collected today's login reward; these tests decide it themselves.
    profile->SetLoginReward("-1");
    profile->SetLoginRewardShowTimer("-1");
  }

  bool isOpen(int index) {
    return root->HasPanel(index) && root->GetPanelNode(index, Root::UIPanelType::Normal)->activeSelf();
  }
  bool loginOpen() { return isOpen(Root::kLoginRewardUIPanel); }
  bool cardsOpen() { return isOpen(Root::kDailyRewardUIPanel); }
  LoginRewardUIPanel* login() { return root->GetLoginRewardUIPanel<LoginRewardUIPanel>(); }
  DailyRewardUIPanel* cards() { return root->GetDailyRewardUIPanel<DailyRewardUIPanel>(); }
  // A showing of the home screen in its normal form and a few frames for what it opens.
  void showHome() {
    home()->Init(songA(), false);
    frames(3);
  }
  // Claims the login reward on screen and waits for it to close into what follows.
  void claimLogin() {
    ASSERT_TRUE(loginOpen());
    login()->rewardButton->press();
    seconds(3.f);
    ASSERT_FALSE(loginOpen());
  }
  std::vector<std::string> strip() {
    std::vector<std::string> out;
    for (Text* t : home()->levelText) out.push_back(t->text);
    return out;
  }

  std::vector<std::string> opened;
  std::vector<PortPlug> plugs;
};

// ---- the level strip and the card reward

TEST_F(HomePopUpTest, LevelStripShowsTheGroupOfFiveAndItsFill) {
  struct Case {
    int level;
    std::vector<std::string> slots;
    float fill;
  };
  const Case cases[] = {
      {0, {"1", "2", "3", "4", "5"}, 0.f},        {1, {"1", "2", "3", "4", "5"}, 0.2f},
      {7, {"6", "7", "8", "9", "10"}, 0.4f},      {10, {"6", "7", "8", "9", "10"}, 1.f},
      {11, {"11", "12", "13", "14", "15"}, 0.2f}, {24, {"21", "22", "23", "24", "25"}, 0.8f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    profile->SetPlayLevelNumber(c.level);
    profile->SetDailyRewardSumNumber(c.level);  // rewarded: nothing covers the strip
    showHome();
    EXPECT_EQ(strip(), c.slots);
    EXPECT_NEAR(home()->progressImage->fillAmount, c.fill, 1e-5);
    EXPECT_TRUE(home()->goLevelProgress->activeInHierarchy());
    home()->Hide();
  }
}

TEST_F(HomePopUpTest, CardRewardOpensOnceAtEachFifthLevelAndTheChainWaitsForTheNextShowing) {
  profile->SetPlayLevelNumber(10);
  profile->SetDailyRewardSumNumber(5);
  showHome();
  EXPECT_TRUE(cardsOpen());
  EXPECT_FALSE(loginOpen()) << "no login reward on the card reward's showing";
  EXPECT_TRUE(opened.empty());

  // The game quit before a card was turned: the next start offers the cards again.
  cards()->node()->setActive(false);
  home()->Hide();
  showHome();
  EXPECT_TRUE(cardsOpen()) << "the reward of level 10 is still owed";

  // The free card takes the level's reward; the next showing runs the chain.
  cards()->goList[0]->RewardButtonClick();
  EXPECT_EQ(profile->DailyRewardSumNumber(), 10);
  cards()->node()->setActive(false);
  home()->Hide();
  showHome();
  EXPECT_FALSE(cardsOpen());
  EXPECT_TRUE(loginOpen());
}

// ---- the automatic chain

TEST_F(HomePopUpTest, LoginRewardOpensByItselfOnceADayThenPushAndChallengeTakeTurns) {
  Launch* launch = entry->createNode("Launch")->addComponent<Launch>();
  launch->isShowMonopoly = true;  // the content offers the board game first
  showHome();
  ASSERT_TRUE(loginOpen());
  EXPECT_TRUE(login()->isAuto);
  EXPECT_EQ(profile->LoginRewardShowTimer(), "2026_3_5");
  // Claimed: the board game of the day follows (the home screen offered it on this showing).
  claimLogin();
  EXPECT_EQ(opened, (std::vector<std::string>{"monopoly"}));

  // Later showings of the day: push offer or challenge, by turns, once per loading.
  opened.clear();
  home()->Hide();
  showHome();
  EXPECT_EQ(opened, (std::vector<std::string>{"challenge"})) << "an even count: the challenge first";
  EXPECT_FALSE(loginOpen());
  profile->pushChallengeLevelNumber = 1;  // as the challenge does when it really opens
  home()->Hide();
  showHome();
  EXPECT_EQ(opened, (std::vector<std::string>{"challenge", "push"}));

  // The next day the login reward comes first again.
  opened.clear();
  clock.set({2026, 3, 6, 9, 0, 0, 0});
  home()->Hide();
  showHome();
  EXPECT_TRUE(loginOpen());
  EXPECT_TRUE(opened.empty());
}

TEST_F(HomePopUpTest, LoginCollectedByHandTodayStopsEveryShowingOfTheDay) {
  profile->SetLoginRewardShowTimer("2026_3_1");
  profile->SetLoginReward("2026_3_5");
  for (int i = 0; i < 3; ++i) {
    showHome();
    home()->Hide();
  }
  EXPECT_FALSE(loginOpen());
  EXPECT_TRUE(opened.empty()) << "no push offer or challenge that day";
}

TEST_F(HomePopUpTest, AChainQuitOverTheLoginRewardOpensItAgainAndGrantsOnce) {
  showHome();
  ASSERT_TRUE(loginOpen());
  // The game quits with the login reward open: stamped as shown today, not claimed.
  login()->node()->setActive(false);
  home()->Hide();
  const int gold = profile->PlayerGold();
  showHome();
  ASSERT_TRUE(loginOpen()) << "the day's reward is still owed";
  claimLogin();
  const int paid = profile->PlayerGold() - gold;
  EXPECT_GT(paid, 0);
  EXPECT_EQ(profile->LoginRewardUnlockNumber(), 1);
  home()->Hide();
  showHome();
  EXPECT_FALSE(loginOpen()) << "claimed: not again today";
  EXPECT_EQ(profile->PlayerGold() - gold, paid);
}

TEST_F(HomePopUpTest, PushOrChallengeByParityAndDailyLimits) {
  profile->SetLoginReward("2026_3_5");
  profile->SetLoginRewardShowTimer("2026_3_5");
  struct Case {
    const char* name;
    int turn, challengeNumber, pushNumber, stars, pattern;
    bool firstLoading;
    const char* opens;  // "" for nothing
  };
  const Case cases[] = {
      {"even: the challenge", 0, 0, 0, 0, 0, true, "challenge"},
      {"odd: the push", 1, 0, 0, 0, 0, true, "push"},
      {"even, five challenges: the push", 2, 5, 2, 0, 0, true, "push"},
      {"a challenge run under way", 0, 0, 0, 0, 1, true, ""},
      {"one has opened since the loading", 0, 0, 0, 0, 0, false, ""},
      // The day's best stars only rise: the cases go up.
      {"odd, five pushes: the challenge", 3, 4, 5, 8, 0, true, "challenge"},
      {"even, nine stars, five pushes: nothing", 0, 0, 5, 9, 0, true, ""},
      {"odd, five pushes, nine stars: nothing", 1, 0, 5, 9, 0, true, ""},
      {"even, nine stars: the push", 0, 0, 4, 9, 0, true, "push"},
  };
  LoadingUIPanel* loading = LoadingUIPanel::Create(*entry);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    opened.clear();
    profile->pushChallengeLevelNumber = c.turn;
    profile->SetChallengeLevelNumber(c.challengeNumber);
    profile->SetPushNumber(c.pushNumber);
    profile->SetPushNumberTime("2026_3_5");
    profile->SetChallengeLevelMusicStar(c.stars);
    profile->SetChallengeLevelPattern(c.pattern);
    loading->isFirstLoading = c.firstLoading;
    showHome();
    home()->Hide();
    EXPECT_EQ(opened, std::string(c.opens).empty() ? std::vector<std::string>{} : std::vector<std::string>{c.opens});
  }
  // Five pushes yesterday count as none today.
  opened.clear();
  profile->pushChallengeLevelNumber = 1;
  profile->SetPushNumber(5);
  profile->SetPushNumberTime("2026_3_4");
  profile->SetChallengeLevelPattern(0);
  loading->isFirstLoading = true;
  showHome();
  EXPECT_EQ(opened, (std::vector<std::string>{"push"}));
  EXPECT_EQ(profile->PushNumber(), 0);
}

TEST_F(HomePopUpTest, NothingOpensOverAnotherScreenARunningLevelTheGuideOrTheLoadingScreen) {
  // Another screen over the home screen: the login reward waits until it closes.
  home()->Init(songA(), false);
  settings()->Show();
  frames(5);
  EXPECT_FALSE(loginOpen());
  settings()->node()->setActive(false);
  frames(2);
  EXPECT_TRUE(loginOpen());
  EXPECT_FALSE(home()->IsAutomaticPending()) << "once per showing";
  login()->node()->setActive(false);

  // Play pressed before the chain had its turn: nothing comes over the run.
  profile->SetLoginRewardShowTimer("-1");
  home()->Init(songA(), false);
  settings()->Show();
  frames(1);
  seconds(0.6f);
  settings()->node()->setActive(false);
  home()->PlayButtonClick();
  frames(3);
  EXPECT_FALSE(loginOpen());

  // The loading screen up: the chain waits for it.
  LoadingUIPanel* loading = LoadingUIPanel::Create(*entry);
  loading->Show(true);
  home()->Init(songA(), false);
  frames(3);
  EXPECT_FALSE(loginOpen());
  loading->Hide(false, false);
  frames(3);
  EXPECT_TRUE(loginOpen());
  login()->node()->setActive(false);

  // The first-run guide: nothing at all, and the revive form never runs the chain.
  profile->SetLoginRewardShowTimer("-1");
  profile->SetGuideInternalStart(0);
  profile->isGuideUI = false;
  showHome();
  EXPECT_TRUE(home()->isGuide);
  home()->guideButton->press();
  frames(3);
  EXPECT_FALSE(loginOpen());
  profile->SetGuideInternalStart(1);
  home()->InitDeath(songA(), GameData{}, true);
  frames(3);
  EXPECT_FALSE(loginOpen());
  EXPECT_TRUE(opened.empty());
}

TEST_F(HomePopUpTest, ClosingTheLuckyDrawGivesTheChainAnotherTurn) {
  profile->SetLoginReward("2026_3_5");  // collected: the showing's chain opens nothing
  showHome();
  ASSERT_FALSE(home()->IsAutomaticPending());
  LevelProgressRewardUIPanel* draw = root->GetLevelProgressRewardUIPanel<LevelProgressRewardUIPanel>();
  draw->Show();
  profile->SetLoginReward("2026_3_4");  // as if the day had turned meanwhile
  seconds(2.5f);                        // the close button's delay
  draw->CloseButtonClick();
  ASSERT_FALSE(draw->node()->activeSelf());
  frames(2);
  EXPECT_TRUE(loginOpen());
}

// ---- the login reward's closing chain

TEST_F(HomePopUpTest, LoginClaimLeadsToTheActiveBoardOrThePushOrChallengeChoice) {
  using After = LoginRewardUIPanel::AfterClaimScreen;
  struct Case {
    const char* name;
    bool isAuto;
    int boardSteps, diceSteps;
    std::string boardStart, diceStart;
    int decided;
    After leads;
    int decidedAfter;
  };
  const Case cases[] = {
      {"opened by itself, board running", true, 3, 0, "2026_3_1", "-1", 0, After::Monopoly, 0},
      {"opened by its button", false, 3, 0, "2026_3_1", "-1", 0, After::PushOrChallenge, 0},
      {"board finished: the dice game, never started", true, 10, 0, "2026_3_1", "-1", 0, After::PlayDice, 1},
      {"board over after 13 days", true, 3, 0, "2026_2_19", "-1", 0, After::PlayDice, 1},
      {"dice game over", true, 10, 2, "2026_1_1", "2026_2_19", 1, After::PushOrChallenge, 1},
      {"dice game finished", true, 10, 8, "2026_1_1", "2026_3_1", 1, After::PushOrChallenge, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    profile->SetSieveNumber(c.boardSteps);
    profile->SetSievePlayDiceNumber(c.diceSteps);
    profile->SetSieveNumberTime(c.boardStart);
    profile->SetSievePlayDiceNumberTime(c.diceStart);
    profile->SetMonopolyPlayDiceNumber(c.decided);
    EXPECT_EQ(LoginRewardUIPanel::MonopolyPlayDiceInit(*profile, c.isAuto, true), c.leads);
    EXPECT_EQ(profile->MonopolyPlayDiceNumber(), c.decidedAfter);
  }

  // On screen: the button's claim goes to the choice, which opens the challenge.
  profile->SetSieveNumber(0);
  profile->SetSieveNumberTime("2026_3_5");
  profile->SetMonopolyPlayDiceNumber(0);
  profile->SetLoginReward("2026_3_5");
  profile->SetDailyRewardSumNumber(0);
  home()->Init(songA(), false);
  frames(2);
  ASSERT_FALSE(loginOpen());
  profile->SetLoginReward("2026_3_4");  // claimable again, but the showing's chain is done
  home()->loginRewardButton->press();
  ASSERT_FALSE(login()->isAuto);
  claimLogin();
  EXPECT_EQ(opened, (std::vector<std::string>{"challenge"}));
}

// ---- the board or dice button and its countdown

TEST_F(HomePopUpTest, CountdownTextsCountToTheEndOfTheEventWeek) {
  struct Case {
    const char* name;
    int minutes;
    const char* text;
  };
  const Case cases[] = {
      {"started today, 10:00", 19560, "6Day 14:00"}, {"7 days ago, 00:10", 10070, "6Day 23:50"},
      {"13 days ago, 23:30", 30, "00:30"},           {"first week's last minutes", 10082, "00:02"},
      {"the full two weeks", 20160, "7Day 00:00"},   {"over", 0, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(InternalStartPlayUIPanel::CountdownText(c.minutes), c.text) << c.name;

  // On the button, from the stored start and the clock.
  struct OnScreen {
    LocalDateTime now;
    const char* start;
    const char* text;
  };
  const OnScreen shown[] = {
      {{2026, 3, 5, 10, 0, 0, 0}, "2026_3_5", "6Day 14:00"},
      {{2026, 3, 12, 0, 10, 0, 0}, "2026_3_5", "6Day 23:50"},
      {{2026, 3, 18, 23, 30, 0, 0}, "2026_3_5", "00:30"},
  };
  profile->SetLoginReward("2026_12_31");  // nothing opens over the button
  for (const OnScreen& s : shown) {
    SCOPED_TRACE(s.text);
    clock.set(s.now);
    profile->SetSieveNumberTime(s.start);
    showHome();
    EXPECT_TRUE(home()->monopolyButton->node()->activeInHierarchy());
    EXPECT_FALSE(home()->playDiceButton->node()->activeInHierarchy());
    EXPECT_EQ(home()->monopolyText->text, s.text);
    home()->Hide();
  }
}

TEST_F(HomePopUpTest, CountdownRefreshesEveryFiveSecondsAcrossMidnightAndHidesAtTheEnd) {
  profile->SetLoginReward("2026_12_31");
  // The first week's last two minutes: the count turns to the second week at midnight.
  clock.set({2026, 3, 11, 23, 58, 0, 0});
  profile->SetSieveNumberTime("2026_3_5");
  showHome();
  EXPECT_EQ(home()->monopolyText->text, "00:02");
  clock.set({2026, 3, 12, 0, 1, 0, 0});
  seconds(4.f);
  EXPECT_EQ(home()->monopolyText->text, "00:02") << "not before five seconds of frames";
  seconds(1.2f);
  EXPECT_EQ(home()->monopolyText->text, "6Day 23:59");
  home()->Hide();

  // The event's last minute, over midnight: the button goes.
  clock.set({2026, 3, 18, 23, 59, 0, 0});
  showHome();
  EXPECT_EQ(home()->monopolyText->text, "00:01");
  clock.set({2026, 3, 19, 0, 0, 5, 0});
  seconds(5.2f);
  EXPECT_FALSE(home()->monopolyButton->node()->activeSelf());
  EXPECT_FALSE(home()->isMonopoly);
}

TEST_F(HomePopUpTest, BoardStartsWhenFirstOfferedAndTheDiceGameReplacesItForGood) {
  profile->SetLoginReward("2026_12_31");
  // Never started, switched on (the content's choice): the board starts today.
  Launch* launch = entry->createNode("Launch")->addComponent<Launch>();
  launch->isShowMonopoly = true;
  showHome();
  EXPECT_EQ(profile->SieveNumberTime(), "2026_3_5");
  EXPECT_TRUE(home()->monopolyButton->node()->activeSelf());
  EXPECT_TRUE(home()->isMonopoly);
  EXPECT_EQ(home()->monopolyText->text, "") << "the first refresh comes five seconds later";
  EXPECT_FALSE(home()->monopolyText->node()->activeInHierarchy()) << "no empty pill meanwhile";
  seconds(5.2f);
  EXPECT_EQ(home()->monopolyText->text, "6Day 12:00");
  EXPECT_TRUE(home()->monopolyText->node()->activeInHierarchy());
  home()->monopolyButton->press();
  EXPECT_EQ(opened, (std::vector<std::string>{"monopoly button"}));
  home()->Hide();

  // Fourteen days on the board is over: the dice game starts that day, and stays.
  clock.set({2026, 3, 19, 9, 0, 0, 0});
  showHome();
  EXPECT_EQ(profile->MonopolyPlayDiceNumber(), 1);
  EXPECT_FALSE(home()->monopolyButton->node()->activeSelf());
  EXPECT_TRUE(home()->playDiceButton->node()->activeSelf());
  EXPECT_EQ(profile->SievePlayDiceNumberTime(), "2026_3_19");
  home()->Hide();

  // Never started with the switch off: the dice game at once and for good.
  profile->SetMonopolyPlayDiceNumber(0);
  profile->SetSieveNumberTime("-1");
  profile->SetSievePlayDiceNumberTime("-1");
  launch->isShowMonopoly = false;
  showHome();
  EXPECT_EQ(profile->MonopolyPlayDiceNumber(), 1);
  EXPECT_TRUE(home()->playDiceButton->node()->activeSelf());
  EXPECT_EQ(profile->SieveNumberTime(), "-1") << "the board never started";
  launch->isShowMonopoly = true;
  home()->Hide();
  showHome();
  EXPECT_TRUE(home()->playDiceButton->node()->activeSelf());
  EXPECT_FALSE(home()->monopolyButton->node()->activeSelf());
}

TEST_F(HomePopUpTest, ClosingTheRolesPanelShowsTheEventButtonByItsOwnRule) {
  profile->SetLoginReward("2026_12_31");
  auto rolesClosed = [this] {
    home()->HideUI();
    EXPECT_FALSE(home()->monopolyButton->node()->activeSelf());
    home()->ShowUI();
  };
  // The board's 13th day: shown, and shown again when the roles panel closes.
  clock.set({2026, 3, 18, 23, 50, 0, 0});
  profile->SetSieveNumberTime("2026_3_5");
  home()->Init(songA(), false);
  rolesClosed();
  EXPECT_TRUE(home()->monopolyButton->node()->activeSelf());
  // Midnight passed while the roles panel was open: the board's 14th day hides it, and the
  // dice game waits for the next showing to be chosen.
  clock.set({2026, 3, 19, 0, 5, 0, 0});
  rolesClosed();
  EXPECT_FALSE(home()->monopolyButton->node()->activeSelf());
  EXPECT_FALSE(home()->playDiceButton->node()->activeSelf());
  // A board finished meanwhile hides it too; the dice game shows by its own list and start.
  clock.set({2026, 3, 10, 9, 0, 0, 0});
  home()->Init(songA(), false);
  profile->SetSieveNumber(10);
  rolesClosed();
  EXPECT_FALSE(home()->monopolyButton->node()->activeSelf());
  profile->SetMonopolyPlayDiceNumber(1);
  rolesClosed();
  EXPECT_TRUE(home()->playDiceButton->node()->activeSelf()) << "the dice game, never started";
  profile->SetSievePlayDiceNumber(8);
  rolesClosed();
  EXPECT_FALSE(home()->playDiceButton->node()->activeSelf());
}

TEST_F(HomePopUpTest, ABoardFinishedWhileOpenTakesItsButtonAwayWhenItCloses) {
  profile->SetLoginReward("2026_12_31");
  profile->SetSieveNumberTime("2026_3_1");
  home()->Init(songA(), false);
  ASSERT_TRUE(home()->monopolyButton->node()->activeSelf());
  profile->SetSieveNumber(10);  // the last cell reached on the board's screen
  home()->BoardClosed();
  EXPECT_FALSE(home()->monopolyButton->node()->activeSelf());
  EXPECT_TRUE(home()->playDiceButton->node()->activeSelf()) << "the dice game takes the board's place";
  // Over the revive form the closing draws nothing.
  home()->InitDeath(songA(), GameData{}, true);
  home()->BoardClosed();
  EXPECT_FALSE(home()->playDiceButton->node()->activeSelf());
}

TEST_F(HomePopUpTest, AStampThatDoesNotReadAsADateCountsAsNever) {
  profile->SetLoginRewardShowTimer("yesterday");
  profile->SetLoginReward("2026_13_40");
  profile->SetSieveNumberTime("soon");
  profile->SetMonopolyPlayDiceNumber(0);
  Launch* launch = entry->createNode("Launch")->addComponent<Launch>();
  launch->isShowMonopoly = true;
  showHome();
  EXPECT_TRUE(loginOpen()) << "never opened, never collected";
  EXPECT_EQ(profile->LoginRewardShowTimer(), "2026_3_5");
  EXPECT_TRUE(home()->monopolyButton->node()->activeSelf());
  EXPECT_EQ(profile->SieveNumberTime(), "2026_3_5") << "the board starts afresh";
}

}  // namespace
}  // namespace rb::test
