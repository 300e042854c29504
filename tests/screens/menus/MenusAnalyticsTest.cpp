// What the home, pause and gold-offer screens send, and when, through the game's own analytics
// wiring: each row is one thing the player does and the event it must send (or not).
#include <functional>

#include "MenusFixture.h"
#include "boot/GameManager.h"
#include "screens/common/ScreenPorts.h"
#include "screens/menus/MenuPorts.h"

namespace rb::test {
namespace {

using S = std::string;

class MenusAnalyticsTest : public MenusFixture {
 protected:
  GameData run(float progress, int loops = 0) {
    GameData d;
    d.Progress = progress;
    d.Score = 777;
    d.ReviveTime = 2;
    d.IfiniteCount = loops;
    d.IsIfiniteMode = loops > 0;
    return d;
  }
  // The guide song has a star: from then on every banner placement is reported.
  void bannersReported() {
    profile->GuideMusicName = "song_a";
    profile->SetMusicStarCrownCount("song_a", 1);
  }
};

TEST_F(MenusAnalyticsTest, HomeButtonsReportTheirClick) {
  // The board screens are not among this fixture's templates: their buttons open nothing here.
  wiring->Unplug(MenuPorts::openMonopoly);
  wiring->Unplug(MenuPorts::openPlayDice);
  std::vector<PortPlug> plugged;
  plugged.push_back(MenuPorts::openMonopoly.plug([] {}));
  plugged.push_back(MenuPorts::openPlayDice.plug([] {}));
  struct Case {
    const char* button;
    std::function<void()> press;
    const char* alsoSent;  // the board's entry event, or none
  };
  const Case cases[] = {
      {"Song", [this] { home()->musicButton->press(); }, nullptr},
      // The roles screen opens over the home screen's buttons: closed again for the next case.
      {"Skin",
       [this] {
         home()->shopButton->press();
         MenuPorts::closeRoles();
       },
       nullptr},
      {"Setting", [this] { home()->setButton->press(); }, nullptr},
      {"Challenge", [this] { home()->challengeLevelButton->press(); }, nullptr},
      // The pop-up scheduler shows one of the two board buttons.
      {"ChrisDice",
       [this] {
         home()->monopolyButton->node()->setActive(true);
         home()->monopolyButton->press();
       },
       "ChrisActivity_In"},
      {"ChrisDice",
       [this] {
         home()->playDiceButton->node()->setActive(true);
         home()->playDiceButton->press();
       },
       "EventsActivity_In"},
      {"Endless", [this] { home()->PatternSelect(1); }, nullptr},
      {"Normal", [this] { home()->PatternSelect(0); }, nullptr},
  };
  home()->Init(songA(), false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    analytics.clear();
    c.press();
    EXPECT_TRUE(Sent(analytics.last("Home_Click"), {{"Button", S(c.button)}, {"Name", S("song_a")}, {"Levelid", 1}}));
    if (c.alsoSent) {
      EXPECT_TRUE(Sent(analytics.last(c.alsoSent), {{"CType", S("click")}}));
    }
  }
  // The mode switch also sets the mode every later event carries.
  home()->PatternSelect(1);
  home()->setButton->press();
  EXPECT_TRUE(Sent(analytics.last("Home_Click"), {{"Button", S("Setting")}, {"Mode", S("Endless")}}));
}

TEST_F(MenusAnalyticsTest, HomeShowAndPlay) {
  // A player on the first day (IsNew) and one on a later day.
  GameManager* gm = entry->createNode("GameManager")
                        ->addComponent<GameManager>(store, GameManager::LevelSceneBuilder{});  // no level here
  for (bool firstDay : {true, false}) {
    SCOPED_TRACE(firstDay ? "first day" : "later day");
    gm->isDayNew = firstDay;
    const datatable_level& song = DataCfg::datatable_levels.at(firstDay ? 2 : 3);
    bannersReported();
    analytics.clear();
    home()->Init(song, false);
    EXPECT_TRUE(
        Sent(analytics.last("Ads_Banner"), {{"AdsType", S("AdStart")}, {"Name", song.musicPath}, {"IsNew", firstDay}}));
    EXPECT_EQ(analytics.added("LevelsIn"), 1) << "a song shown for the first time";
    EXPECT_EQ(analytics.added("NewUserLevels"), firstDay ? 1 : 0) << "only on the first day";
    analytics.clear();
    home()->Init(song, false);
    EXPECT_EQ(analytics.added("LevelsIn"), 0) << "once per song";
    EXPECT_EQ(analytics.added("NewUserLevels"), 0) << "once per song";

    seconds(0.6f);
    home()->playButton->press();
    EXPECT_TRUE(Sent(
        analytics.last("Level_Start"),
        {{"Name", song.musicPath}, {"Levelid", song.id}, {"Times", 1}, {"IsNew", firstDay}, {"Mode", S("Normal")}}));
  }
  EXPECT_EQ(session->count("StartRun"), 2);

  // A locked song row drawn under the home screen reports the unlock offer once per showing.
  analytics.clear();
  home()->Init(songA(), false);
  home()->Ads_Show();
  home()->Ads_Show();
  EXPECT_EQ(analytics.events("Ads_Show").size(), 1u);
  EXPECT_TRUE(Sent(analytics.last("Ads_Show"), {{"AdsType", S("AdUnlockLevel1")}, {"Name", S("song_a")}}));
  home()->Init(songA(), false);
  home()->Ads_Show();
  EXPECT_EQ(analytics.events("Ads_Show").size(), 2u);

  // The revive form keeps the mode of the run it carries on; the normal form is "Normal".
  // (The revive form has no button that reports: the next event of the run shows the mode.)
  home()->PatternSelect(1);
  home()->InitDeath(songA(), GameData{}, true);
  AnalyticsUtility::Track_Level_MIss("song_a", 0, 0, 0, false, 0, 0.f, 1, false, 0, "login");
  EXPECT_TRUE(Sent(analytics.last("Level_MIss"), {{"Mode", S("Endless")}}));
  home()->Init(songA(), false);
  home()->setButton->press();
  EXPECT_TRUE(Sent(analytics.last("Home_Click"), {{"Mode", S("Normal")}}));
}

TEST_F(MenusAnalyticsTest, RewardedOffersOfTheHomeScreenAndTheGoldOffer) {
  datatable_level party = songRow(10001, "party");
  DataCfg::datatable_levels[party.id] = party;
  profile->InitData();
  adSdk.rewarded.queued = {true, true, true};
  startAds();
  home()->Init(songA(), false);
  EXPECT_TRUE(Sent(analytics.last("Ads_Show"), {{"AdsType", S("AdUnlockChris")}, {"Name", S("song_a")}}));

  struct Case {
    const char* adsType;
    std::function<void()> ask;
    std::function<void()> paid;  // what the reward sends
  };
  const Case cases[] = {
      {"AdEnergy", [this] { home()->PlayVideoButtonClick(); }, [] {}},
      {"AdGold",
       [this] {
         gold()->Init(false);
         gold()->getButton->press();
       },
       [this] {
         EXPECT_TRUE(Sent(analytics.last("Coins_Get"), {{"CoinAll", profile->PlayerGold()},
                                                        {"CoinNum", profile->goldUINumber},
                                                        {"CType", S("Gold")},
                                                        {"Name", S("song_a")},
                                                        {"IsDouble", false}}));
       }},
      {"AdUnlockChris", [this] { home()->activitesButton->press(); },
       [this] {
         // The song being left, then the unlock, then the entry of the unlocked song.
         EXPECT_TRUE(Sent(analytics.last("Home_Click"), {{"Button", S("ChrisSong")}}));
         EXPECT_EQ(analytics.names(), (std::vector<std::string>{"Home_Click", "Ads_Click", "Ads_Suc", "Ads_Return",
                                                                "Level_Quit", "Unclock_Suc", "Level_In"}));
         EXPECT_TRUE(Sent(analytics.last("Level_Quit"), {{"Name", S("song_a")}, {"Type", 3}}));
         EXPECT_TRUE(Sent(analytics.last("Unclock_Suc"), {{"Name", S("party")}, {"CType", S("Ad")}, {"Scene", 1}}));
         EXPECT_TRUE(Sent(analytics.last("Level_In"), {{"Name", S("party")}, {"InType", S("home_select")}}));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.adsType);
    analytics.clear();
    c.ask();
    EXPECT_TRUE(Sent(analytics.last("Ads_Click"), {{"AdsType", S(c.adsType)}, {"Name", S("song_a")}, {"Levelid", 1}}));
    EXPECT_TRUE(Sent(analytics.last("Ads_Suc"), {{"AdsType", S(c.adsType)}}));
    ASSERT_TRUE(adSdk.display(AdFormat::Rewarded));
    ASSERT_TRUE(adSdk.reward());
    EXPECT_TRUE(Sent(analytics.last("Ads_Return"), {{"AdsType", S(c.adsType)}}));
    c.paid();
    adSdk.hide(AdFormat::Rewarded);
  }
}

TEST_F(MenusAnalyticsTest, GoldOfferShowsItsVideoOnlyWhileVideosAreLeftToday) {
  for (int watched : {0, 4, 5}) {
    SCOPED_TRACE(watched);
    profile->SetGoldAdNumber(watched);
    profile->SetGoldAdUpDataTime(profile->TodayStamp());
    analytics.clear();
    gold()->Init(false);
    EXPECT_EQ(analytics.events("Ads_Show").size(), watched < 5 ? 1u : 0u);
    if (watched < 5) {
      EXPECT_TRUE(Sent(analytics.last("Ads_Show"), {{"AdsType", S("AdGold")}, {"Name", S("song_a")}}));
    }
    gold()->Hide();
  }
}

// Leaving from the pause screen is a failed run of type 0, then a quit of type 1; the banner
// and the interstitial carry their placement names.
TEST_F(MenusAnalyticsTest, LeavingFromThePauseScreen) {
  struct Case {
    const char* name;
    float progress;
    int loops;
    int scored;         // songs with a best score
    float rate;         // progress × 100, rounded up
    int star;           // stars of the progress + 3 × loops
    const char* inter;  // the interstitial's name, or none offered
  };
  const float first = GameCacheData::GetStarCrownPercentage(0);
  const float second = GameCacheData::GetStarCrownPercentage(1);
  const Case cases[] = {
      {"below the first star, one song scored", first - 0.011f, 0, 1, std::ceil((first - 0.011f) * 100.f), 0, nullptr},
      {"two stars, two songs scored", second, 0, 2, std::ceil(second * 100.f), 2, "AdBack"},
      {"endless, second loop", 0.2f, 1, 2, 20.f, 3, "AdSettle"},
  };
  bannersReported();
  adSdk.interstitial.queued = {true, true, true};
  startAds();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scoreSongs(c.scored);
    session->currentGameData = run(c.progress, c.loops);
    profile->playLevelType = "login";
    analytics.clear();
    stop()->Show(run(c.progress, c.loops), false);
    EXPECT_TRUE(Sent(analytics.last("Ads_Banner"), {{"AdsType", S("AdPause")}}));
    stop()->quitButton->press();
    stop()->yesButton->press();
    if (c.inter) {
      EXPECT_TRUE(Sent(analytics.last("Ads_Interstitial_Pre"), {{"AdsType", S(c.inter)}}));
      ASSERT_TRUE(adSdk.display(AdFormat::Interstitial));
      EXPECT_TRUE(Sent(analytics.last("Ads_Interstitial"), {{"AdsType", S(c.inter)}, {"Name", S("song_a")}}));
      ASSERT_TRUE(adSdk.hide(AdFormat::Interstitial));
      InterstitialPacing::Reset();
    } else {
      EXPECT_TRUE(analytics.events("Ads_Interstitial_Pre").empty());
    }
    EXPECT_TRUE(Sent(analytics.last("Level_Fail"), {{"Name", S("song_a")},
                                                    {"Rate", c.rate},
                                                    {"Type", 0},
                                                    {"Scores", 777},
                                                    {"Revive", 2},
                                                    {"InType", S("login")},
                                                    {"Star", c.star},
                                                    {"Levelid", 1}}));
    EXPECT_TRUE(Sent(analytics.last("Level_Quit"), {{"Type", 1}, {"InType", S("login")}}));
  }
}

}  // namespace
}  // namespace rb::test
