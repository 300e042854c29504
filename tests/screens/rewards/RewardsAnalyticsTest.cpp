// What the death and results screens send, and when, through the game's own analytics wiring
// and the real ad service over the scripted advert SDK.
#include <gtest/gtest.h>

#include <functional>

#include "RewardsFixture.h"
#include "ads/ADUtility.h"
#include "ads/AdSettings.h"
#include "ads/InterstitialPacing.h"
#include "boot/GameManager.h"
#include "platform/sdk/AdScriptedSdk.h"

namespace rb::test {
namespace {

using S = std::string;

// Joins the screens to a scripted advert SDK and compares the analytics they send. A test prepares
// the profile and the run, clears the recorded events, drives a screen and then reads what was
// sent. Adverts move only when a test calls display, reward or hide on the SDK.
class RewardsAnalyticsTest : public RewardsFixture {
 protected:
  void SetUp() override {
    RewardsFixture::SetUp();
    // The pacing state is static and outlives a test, so it is cleared on both sides; an
    // interstitial shown in one test could otherwise affect whether the next one gets its own.
    InterstitialPacing::Reset();
  }
  void TearDown() override {
    InterstitialPacing::Reset();
    RewardsFixture::TearDown();
  }
  // The tests that use adverts queue the SDK's outcomes before calling this, so the script is in
  // place when InitAD runs.
  void startAds() {
    AdSettings settings;
    settings.sdkKey = "key";
    settings.rewardedUnitId = "rv";
    settings.interstitialUnitId = "inter";
    settings.bannerUnitId = "banner";
    // The service receives a pointer to the fixture's own SDK, so the object the tests script is
    // the one the service talks to.
    ADUtility* service = entry->createNode("AdService")->addComponent<ADUtility>(&sdk, settings, [] { return 1.7e9; });
    service->InitAD();
    wiring->UseAdService(*service);
  }
  // The guide song has a star: from then on every banner placement is reported.
  void bannersReported() {
    profile->GuideMusicName = "song_1";
    profile->SetMusicStarCrownCount("song_1", 1);
  }
  // The run as the death screen gets it; the running level holds the same record.
  GameData died(int score, float progress, int loops = 0, int revives = 0) {
    // One loop or more makes the run endless: loops = 1 sets the mode and a count of 1, meaning
    // the player is in the second loop.
    GameData g = run(score, progress);
    g.IsIfiniteMode = loops > 0;
    g.IfiniteCount = loops;
    g.ReviveTime = revives;
    // The level gets a copy. Changes a test makes to the returned record afterwards, such as
    // IsSuccess or Coin, reach only the screen it is passed to.
    level->currentGameData = g;
    return g;
  }
  AdScriptedSdk sdk;
};

TEST_F(RewardsAnalyticsTest, TheReviveOfferAndTheRevive) {
  struct Case {
    const char* name;
    int scored;        // songs with a score (3: past the free revives of the first levels)
    const char* type;  // "Ads" or "Free"
  };
  const Case cases[] = {{"by video", 3, "Ads"}, {"free on the first level", 1, "Free"}};
  // One rewarded advert is enough, because only the first case shows a video.
  sdk.rewarded.queued = {true};
  startAds();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The number of scored songs decides between the free and the video offer, so the three songs
    // of the first case must not carry over into the second, which needs just one.
    freshProfile();
    bannersReported();
    scoreSongs(c.scored);
    // Cleared after the setup and before the screen opens, so the count of Ads_Show below covers
    // this offer alone.
    analytics.clear();
    DeathScreen* d = death();
    d->Show(died(640, 0.423f, 0, 1), 1);
    EXPECT_TRUE(Sent(analytics.last("Ads_Banner"), {{"AdsType", S("AdRevive")}, {"Name", S("song_2")}}));
    const bool video = S(c.type) == "Ads";
    ASSERT_EQ(d->offer, video ? DeathScreen::Offer::Video : DeathScreen::Offer::Free);
    EXPECT_EQ(analytics.events("Ads_Show").size(), video ? 1u : 0u) << "only a video revive is an advert offer";
    if (video) {
      EXPECT_TRUE(
          Sent(analytics.last("Ads_Show"), {{"AdsType", S("AdRevive")}, {"Name", S("song_2")}, {"Levelid", 2}}));
      d->continueButton->press();
      EXPECT_TRUE(Sent(analytics.last("Ads_Click"), {{"AdsType", S("AdRevive")}}));
      // The reward is given while the advert is displayed and the advert is then hidden; the
      // revive is checked only after that whole sequence.
      ASSERT_TRUE(sdk.display(AdFormat::Rewarded));
      ASSERT_TRUE(sdk.reward());
      sdk.hide(AdFormat::Rewarded);
    } else {
      // The free offer is accepted through a different button from the video offer and needs no
      // step from the SDK.
      d->goGuideButton->press();
    }
    ASSERT_EQ(level->calls.back(), "Revive");
    // Rate is the progress rounded up to a whole percent: 0.423 gives 42.3 and so 43. Revive
    // counts the one just taken: the run came in with 1, so 2 is sent.
    EXPECT_TRUE(Sent(analytics.last("Level_Revive"), {{"Name", S("song_2")},
                                                      {"Levelid", 2},
                                                      {"Rate", 43},
                                                      {"Score", 640},
                                                      {"Revive", 2},
                                                      {"ReviveType", S(c.type)},
                                                      {"Energy", 1},
                                                      {"IsEnergy", false}}));
    // A revived run goes on, so no failure may be reported for it.
    EXPECT_TRUE(analytics.events("Level_Fail").empty());
  }
}

// Declining the revive fails the run: its death kind (3 and 4 while both bodies run), its
// stars, and the interstitial's name by kind of run.
TEST_F(RewardsAnalyticsTest, DecliningTheReviveFailsTheRun) {
  struct Case {
    const char* name;
    int type;
    bool partner;
    float progress;
    int loops;
    int reported;       // "Type"
    int star;           // the progress's stars + 3 × loops
    const char* inter;  // the interstitial's name
  };
  // The progress that earns the first star. The cases use it just below and exactly at the limit,
  // so they follow the tuning and show that reaching the limit is enough.
  const float first = GameCacheData::GetStarCrownPercentage(0);
  // With both bodies running, types 1 and 2 are sent as 3 and 4, while type 5 stays 5. The endless
  // case has one star for its progress and three for the finished loop, 1 + 3 × 1 = 4.
  const Case cases[] = {
      {"mis-tap", 1, false, first - 0.011f, 0, 1, 0, "AdBack"},
      {"mis-tap with both bodies", 1, true, 0.5f, 0, 3, 1, "AdBack"},
      {"missed dot with both bodies", 2, true, 0.5f, 0, 4, 1, "AdBack"},
      {"used dot", 5, true, 0.5f, 0, 5, 1, "AdBack"},
      {"endless, second loop", 2, false, first, 1, 2, 4, "AdSettle"},
  };
  // One interstitial for each of the five cases, as every declined revive shows one.
  sdk.interstitial.queued = {true, true, true, true, true};
  startAds();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scoreSongs(3);
    profile->playLevelType = "next";
    level->partner = c.partner;
    analytics.clear();
    DeathScreen* d = death();
    const GameData g = died(900, c.progress, c.loops, 1);
    d->Show(g, c.type);
    d->Over();
    EXPECT_TRUE(Sent(analytics.last("Level_Fail"), {{"Name", S("song_2")},
                                                    {"Rate", std::ceil(c.progress * 100.f)},
                                                    {"Type", c.reported},
                                                    {"Scores", 900},
                                                    {"Revive", 1},
                                                    {"InType", S("next")},
                                                    {"Star", c.star},
                                                    {"Levelid", 2}}));
    EXPECT_TRUE(Sent(analytics.last("Ads_Interstitial_Pre"), {{"AdsType", S(c.inter)}}));
    ASSERT_TRUE(sdk.display(AdFormat::Interstitial));
    ASSERT_TRUE(sdk.hide(AdFormat::Interstitial));
    // Clears the pacing after the interstitial just shown, so that it cannot hold back the one the
    // next case expects.
    InterstitialPacing::Reset();
    settlement()->Hide();
  }
}

TEST_F(RewardsAnalyticsTest, TheResultsOfARun) {
  struct Case {
    const char* name;
    float progress;
    int loops;
    bool success;
    int starsBefore;  // the song's stored stars and crowns before this run
    int sum;          // stars and crowns of this result
    bool isFirst;
    bool firstDay;  // the player's first day (IsNew)
  };
  // IsFirst depends on the stars stored before the run: 0 and 2 are below three and give true, 3
  // gives false. The endless run's sum is 3 for its finished loop plus 1 for the progress of 0.4,
  // so 4.
  const Case cases[] = {
      {"first win, three stars", 1.f, 0, true, 0, 3, true, true},
      {"a win below three stars before", GameCacheData::GetStarCrownPercentage(1), 0, true, 2, 2, true, false},
      {"a win after three stars", 1.f, 0, true, 3, 3, false, true},
      {"endless run over in loop 2", 0.4f, 1, false, 3, 4, false, false},
  };
  GameManager* gm = entry->createNode("GameManager")
                        ->addComponent<GameManager>(*store, GameManager::LevelSceneBuilder{});  // no level here
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    freshProfile();
    gm->isDayNew = c.firstDay;
    profile->SetMusicStarCrownCount("song_2", c.starsBefore);
    profile->playLevelType = "login";
    const int starSumBefore = profile->PlayGameStarSum();
    analytics.clear();
    GameData g = died(1234, c.progress, c.loops, 1);
    g.IsSuccess = c.success;
    settlement()->Show(g);
    // The whole list is compared, so an extra event, a missing one or a changed order fails here.
    EXPECT_EQ(analytics.names(), (std::vector<std::string>{"Ads_Show", "Star_Get", "Level_Victory"}));
    EXPECT_TRUE(Sent(analytics.last("Ads_Show"), {{"AdsType", S("AdSettleReward")}, {"Name", S("song_2")}}));
    // CoinAll is compared with the total read after the screen opened, so the event must already
    // include this result's stars.
    EXPECT_TRUE(Sent(analytics.last("Star_Get"), {{"CoinAll", profile->PlayGameStarSum()},
                                                  {"CoinNum", c.sum},
                                                  {"CType", S(c.success ? "Victory" : "Fail")},
                                                  {"IsNew", c.firstDay},
                                                  {"Name", S("song_2")}}));
    // The total has to grow in each case, even for a song that already had three stars: it adds up
    // results and does not keep a best per song.
    EXPECT_GT(profile->PlayGameStarSum(), starSumBefore);
    EXPECT_TRUE(Sent(analytics.last("Level_Victory"), {{"Name", S("song_2")},
                                                       {"Levelid", 2},
                                                       {"Star", c.sum},
                                                       {"Scores", 1234},
                                                       {"Revive", 1},
                                                       {"IsNew", c.firstDay},
                                                       {"InType", S("login")},
                                                       {"IsFirst", c.isFirst}}));
    // The endless run counts here too, although its Star_Get says Fail. Each case has a fresh
    // profile, so the song has not been counted before.
    EXPECT_EQ(analytics.added("LevelsWin"), 1);
    EXPECT_EQ(analytics.added("NewUserLevelsWin"), c.firstDay ? 1 : 0);
    settlement()->Hide();
  }
  // A song's win counts once.
  gm->isDayNew = true;
  // The profile is kept from the last case, which already counted song_2 in LevelsWin, but not on
  // a first day. The first showing therefore checks only LevelsWin, and NewUserLevelsWin is
  // checked on the second, once a first-day result has gone before.
  analytics.clear();
  settlement()->Show(died(10, 1.f));
  EXPECT_EQ(analytics.added("LevelsWin"), 0);
  analytics.clear();
  settlement()->Show(died(10, 1.f));
  EXPECT_EQ(analytics.added("NewUserLevelsWin"), 0);
}

TEST_F(RewardsAnalyticsTest, ThePayOutAndTheNextSong) {
  struct Case {
    const char* name;
    bool video;
    int gold;
    const char* cType;
  };
  // The video with the marker in the middle pays five times the plain amount: 5 × 112 = 560.
  const Case cases[] = {{"no thanks", false, 112, "Victory"},
                        {"video, marker in the middle", true, 560, "VictoryReward"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    freshProfile();
    profile->playLevelType = "login";
    // No advert service is started in this test; the development switch grants the video instead,
    // and is on only for the case that needs it.
    setDebug(c.video);
    GameData g = died(1000, 1.f);
    g.IsSuccess = true;
    g.Coin = 12;
    SettlementUIPanel* s = settlement();
    s->Show(g);
    seconds(1.05f);
    // Drops the events sent while the screen opened, so the exact list below starts with the
    // pay-out.
    analytics.clear();
    if (c.video) {
      // The marker is set right before the press with no frame in between, so the multiplier is
      // the one for the middle.
      s->SetMarker(0);
      s->ad_Button->press();
    } else {
      s->noThanksButton->press();
    }
    // IsDouble tells whether the video was taken, not the factor: it is true for the fivefold
    // pay-out as well.
    EXPECT_TRUE(Sent(analytics.last("Coins_Get"), {{"CoinAll", profile->PlayerGold()},
                                                   {"CoinNum", c.gold},
                                                   {"CType", S(c.cType)},
                                                   {"Name", S("song_2")},
                                                   {"IsDouble", c.video}}));
    EXPECT_EQ(profile->PlayerGold(), c.gold);
    frames(3);
    ASSERT_EQ(level->calls, (std::vector<std::string>{"GoNextLevel"}));
    // The level keeps its list of calls between cases, and the check above compares the whole
    // list, so it is emptied for the next case.
    level->calls.clear();
    EXPECT_EQ(analytics.names(), (std::vector<std::string>{"Coins_Get", "Settle_Quit", "Level_Quit", "Level_In"}));
    EXPECT_TRUE(
        Sent(analytics.last("Settle_Quit"), {{"Name", S("song_2")}, {"SqType", S("next")}, {"InType", S("login")}}));
    EXPECT_TRUE(Sent(analytics.last("Level_Quit"), {{"Name", S("song_2")}, {"Type", 2}, {"InType", S("login")}}));
    // The events on leaving carry how the finished song was entered, "login", while the new song
    // is entered as "next".
    EXPECT_TRUE(Sent(analytics.last("Level_In"), {{"Name", profile->PlayerPlayMusicID()}, {"InType", S("next")}}));
    // Level_In was compared with the profile's current song, which would also match if the song
    // had not changed; this makes sure that it did.
    EXPECT_NE(profile->PlayerPlayMusicID(), "song_2");
  }
}

}  // namespace
}  // namespace rb::test
