// The daily challenge in the real program (--now sets the day): the day's first start through
// the house advert, the run in challenge mode (endless, up to nine stars) and the challenge
// screen after it whether the run died, was left from the pause screen or was played to its
// results; the gold of each new star step paid once a day, also when the program is quit with
// the result view still open; the plain start once the video was watched; and a new song on the
// next calendar day. Keys and the controller go through the SDL input backend.
#include <fstream>
#include <string>

#include "GameRun.h"

namespace rb::test {
namespace {

using namespace std::string_literals;

// The last day of a month, and the first of the next.
const std::string kDay = "2026-03-31 10:00:00";
const std::string kNextDay = "2026-04-01 09:00:00";
constexpr double kOpen = 8;     // --open challenge: the start view is up after the welcome-back advert
constexpr double kVideo = 9.2;  // the video start pressed (Enter: the start view's default)
constexpr double kAdDone = 16;  // the house advert has paid and offers its close button
constexpr double kPlay = 17;    // the challenge level is up behind its home screen: a tap plays
// With --auto Corner Store Tapes ends its third endless loop (nine stars) by then.
constexpr double kNineStars = 318;

const std::string kPanel = "ChallengeLevelUIPanel/Window/Card/";

std::vector<std::string> Args(const std::string& now) { return {"--now", now}; }
// The last frame kept in the test's artefacts as `name`.
std::vector<std::string> Picture(const std::string& name) {
  fs::create_directories(RB_GAME_ARTEFACTS_DIR);
  return {"--screenshot", (fs::path(RB_GAME_ARTEFACTS_DIR) / name).string()};
}
std::vector<std::string> Plus(std::vector<std::string> a, const std::vector<std::string>& more) {
  a.insert(a.end(), more.begin(), more.end());
  return a;
}

std::string Text(const UiDump& d, const std::string& path) {
  const Widget* w = d.find(path);
  return w ? w->text : "<none>";
}

class ChallengeRunTest : public QuietHomeRunTest {
 protected:
  void SetUp() override {
    QuietHomeRunTest::SetUp();
    SeedProfile({{"GuideInternalStart", "int", "1"}, {"ExternalGuide", "int", "1"}});
    SeedRoleOffersDone();
  }
  // The runs timed by the song's loops play a known song: today's challenge chosen already.
  void FixTodaysSong() {
    SeedProfile({{"CurrentChallengeLevel_", "string", "CornerStoreTapes"},
                 {"ChallengeLevelTimeUpdate_", "string", "2026_3_31"}});
  }
  fs::path profile() const { return dataDir() / "profile.sqlite3"; }
  std::string Value(const std::string& key) const { return ProfileValue(profile(), key).value_or("<none>"); }
  int Gold() const { return std::stoi(ProfileValue(profile(), "PlayerGold").value_or("0")); }

  // The start view opened with --open, the video start pressed by Enter, the advert watched
  // and closed, and the challenge level played from its home screen.
  std::vector<std::string> StartByVideo(std::vector<std::string>& args) {
    args = Plus(args, {"--open", "challenge"});
    UiDump ad = DumpAt(kAdDone - 0.1, {At(kVideo, "key enter")}, args);
    const Widget* close = ad.find("HouseAdOverlay/HouseAds/Advert_REWARDED/CloseButton");
    EXPECT_TRUE(close && close->text == "Close") << "the advert has paid\n" << ad.describe();
    if (!close) return {};
    return {At(kVideo, "key enter"), ClickLine(kAdDone, *close), At(kPlay, "tap")};
  }
  // Escape pauses, the pause view's leave and the prompt's yes are pressed.
  static void LeaveAt(std::vector<std::string>& script, double t) {
    script.push_back(At(t, "key escape"));
    script.push_back(At(t + 0.5, "click 540 690"));  // StopWindow/QuitButton
    script.push_back(At(t + 0.8, "click 540 900"));  // PromptWindow/YesButton
  }
  // A copy of the built content whose `damaged` file is cut short (the rest linked).
  fs::path DamagedContent(const std::string& damaged) {
    const fs::path dir = file("content");
    fs::remove_all(dir);
    for (const auto& e : fs::recursive_directory_iterator(RB_CONTENT_DIR)) {
      const fs::path to = dir / fs::relative(e.path(), RB_CONTENT_DIR);
      if (e.is_directory())
        fs::create_directories(to);
      else
        fs::create_symlink(e.path(), to);
    }
    std::ifstream in(fs::path(RB_CONTENT_DIR) / damaged, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    fs::remove(dir / damaged);
    std::ofstream(dir / damaged, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    return dir;
  }
  std::vector<int> ChallengeGold() const {
    std::vector<int> out;
    for (const Json& r : AnalyticsRecords(dataDir()))
      if (json::getString(r, "event") == "Coins_Get") {
        const Json* p = json::member(r, "properties");
        if (p && json::getString(*p, "CType") == "Challenge") out.push_back(json::getInt(*p, "CoinNum", -1));
      }
    return out;
  }
};

TEST_F(ChallengeRunTest, ADeadChallengeRunLandsOnTheChallengeScreenWhichLeadsBackToTheSongBefore) {
  // Opened by the home screen's button, pressed with the mouse.
  UiDump home = DumpAt(7.5, {}, Args(kDay));
  const Widget* button = home.find("InternalStartPlayUIPanel/ChallengeLevelButton");
  ASSERT_TRUE(button) << home.describe();
  const Widget buttonAt = *button;
  UiDump start = DumpAt(8.5, {ClickLine(7.7, buttonAt)}, Plus(Args(kDay), Picture("challenge-start-view.png")));
  ASSERT_TRUE(start.has(kPanel + "Start/AdButton")) << "the day's first start is a video\n" << start.describe();
  EXPECT_FALSE(start.has(kPanel + "Start/LevelInButton"));
  const std::string song = Text(start, kPanel + "MusicNameText");
  EXPECT_EQ(Text(start, kPanel + "StarText"), "Best today: 0 stars");
  EXPECT_EQ(Text(start, kPanel + "Bar/Step3/Reward/GoldText"), "400");

  // The video start by Enter; the level is the challenge's behind its home screen: play only.
  std::vector<std::string> args = Args(kDay);
  std::vector<std::string> script = StartByVideo(args);
  ASSERT_FALSE(script.empty());
  UiDump level = DumpAt(kPlay - 0.2, script, args);
  EXPECT_EQ(Value("ChallengeLevelPattern_"), "1");
  EXPECT_EQ(Value("ChallengeLevelAdPlayNumber_"), "1");
  const std::string before = Value("_LastNameID_");  // the song the player was on
  EXPECT_NE(before, "<none>");
  EXPECT_NE(Value("PlayerPlayMusicID_"), before);
  EXPECT_EQ(Value("MusicUnlock_" + Value("PlayerPlayMusicID_")), "1") << "the challenge song is the player's now";
  EXPECT_FALSE(level.has("InternalStartPlayUIPanel/ChallengeLevelButton")) << level.describe();
  EXPECT_FALSE(level.has("InternalStartPlayUIPanel/LoginRewardButton"));

  // Nobody taps: the run dies, the revive offer runs out, and the challenge screen shows the run.
  UiDump dead = DumpAt(40, script, Plus(args, Picture("challenge-after-death.png")));
  ASSERT_TRUE(dead.has(kPanel + "Over/OverCloseButton")) << dead.describe();
  EXPECT_EQ(Text(dead, kPanel + "StarText"), "0 stars");
  EXPECT_EQ(Text(dead, kPanel + "Over/Reward/RewardText"), "X0");
  EXPECT_EQ(Text(dead, kPanel + "MusicNameText"), song);
  EXPECT_FALSE(dead.has("DeathUIPanel/Window")) << "the death screen handed over";

  // Escape closes it: the song before the challenge is loaded behind its normal home screen.
  script.push_back(At(40.5, "key escape"));
  UiDump back = DumpAt(46, script, args);
  EXPECT_FALSE(back.has(kPanel + "Title")) << back.describe();
  EXPECT_TRUE(back.has("InternalStartPlayUIPanel/LoginRewardButton")) << "a normal home screen\n" << back.describe();
  EXPECT_EQ(Value("PlayerPlayMusicID_"), before);
  EXPECT_EQ(Value("ChallengeLevelPattern_"), "0");
  EXPECT_EQ(Gold(), 0) << "nothing paid";
}

TEST_F(ChallengeRunTest, AProgramQuitAfterTheVideoStartOffersThePlainStartOnTheNextLaunch) {
  std::vector<std::string> args = Args(kDay);
  std::vector<std::string> script = StartByVideo(args);
  ASSERT_FALSE(script.empty());
  script.resize(1);  // quit with the advert still up (it has paid)
  DumpAt(kAdDone - 0.1, script, args);
  EXPECT_EQ(Value("ChallengeLevelAdPlayNumber_"), "1");

  // The next launch clears the challenge mode and opens the start view with the plain start,
  // pressed with the controller's south button.
  UiDump again = DumpAt(kOpen + 1, {}, Plus(Args(kDay), {"--open", "challenge"}), true);
  EXPECT_EQ(Value("ChallengeLevelPattern_"), "0");
  EXPECT_TRUE(again.has(kPanel + "Start/LevelInButton")) << again.describe();
  EXPECT_FALSE(again.has(kPanel + "Start/AdButton"));
  UiDump started = DumpAt(kOpen + 3, {At(kOpen + 1, "pad south")}, Plus(Args(kDay), {"--open", "challenge"}), true);
  EXPECT_EQ(Value("ChallengeLevelPattern_"), "1");
  EXPECT_FALSE(started.has(kPanel + "Title")) << started.describe();
}

TEST_F(ChallengeRunTest, GivingUpAtSeventyPercentShowsTwoStarsAndPaysNothing) {
  FixTodaysSong();
  std::vector<std::string> args = Plus(Args(kDay), {"--auto"});
  std::vector<std::string> script = StartByVideo(args);
  ASSERT_FALSE(script.empty());
  LeaveAt(script, 90);  // 70 % into the first loop
  UiDump left = DumpAt(92, script, args);
  ASSERT_TRUE(left.has(kPanel + "Over/OverCloseButton")) << left.describe();
  EXPECT_EQ(Text(left, kPanel + "StarText"), "2 stars");
  EXPECT_EQ(Text(left, kPanel + "Over/Reward/RewardText"), "X0");
  EXPECT_FALSE(left.has(kPanel + "Over/GetNormalButton"));
  EXPECT_TRUE(left.has(kPanel + "Bar/Step1/Reward/GoldText")) << "no step paid";
  EXPECT_EQ(Value("ChallengeLevelRewardNumber_"), "<none>");
}

TEST_F(ChallengeRunTest, FourStarsThenSevenTheSameDayPayStepOneThenStepTwo) {
  FixTodaysSong();
  std::vector<std::string> args = Plus(Args(kDay), {"--auto"});
  std::vector<std::string> script = StartByVideo(args);
  ASSERT_FALSE(script.empty());
  LeaveAt(script, 160);  // in the second loop: the results, then the challenge
  UiDump four = DumpAt(162, script, args);
  ASSERT_EQ(Text(four, kPanel + "StarText"), "4 stars") << four.describe();
  EXPECT_EQ(Text(four, kPanel + "Over/Reward/RewardText"), "X100");
  script.push_back(At(162, "pad south"));  // collect, without the video
  UiDump results = DumpAt(168, script, args);
  EXPECT_EQ(Value("ChallengeLevelRewardNumber_"), "1");
  EXPECT_EQ(Value("ChallengeLevelPattern_"), "0");
  const Widget* next = results.find("SettlementUIPanel/NoThanksButton");
  ASSERT_TRUE(next) << "the results under it lead on\n" << results.describe();
  script.push_back(ClickLine(168, *next));

  // Back home on the song before: the challenge again, started plainly.
  UiDump home = DumpAt(176, script, args);
  const Widget* button = home.find("InternalStartPlayUIPanel/ChallengeLevelButton");
  ASSERT_TRUE(button) << home.describe();
  script.push_back(ClickLine(176, *button));
  UiDump plain = DumpAt(177, script, args);
  ASSERT_TRUE(plain.has(kPanel + "Start/LevelInButton")) << plain.describe();
  EXPECT_EQ(Text(plain, kPanel + "StarText"), "Best today: 4 stars");
  EXPECT_TRUE(plain.has(kPanel + "Bar/Step1/Reward/Check")) << "step 1 paid today";
  constexpr double kSecondPlay = 180;
  script.push_back(At(177, "key enter"));
  script.push_back(At(kSecondPlay, "tap"));
  LeaveAt(script, kSecondPlay + 240);  // in the third loop
  UiDump seven = DumpAt(kSecondPlay + 242, script, args);
  ASSERT_EQ(Text(seven, kPanel + "StarText"), "7 stars") << seven.describe();
  EXPECT_EQ(Text(seven, kPanel + "Over/Reward/RewardText"), "X200") << "step 2 only";
  script.push_back(At(kSecondPlay + 242, "key enter"));
  DumpAt(kSecondPlay + 246, script, args);
  EXPECT_EQ(ChallengeGold(), (std::vector<int>{100, 200}));
  EXPECT_EQ(Value("ChallengeLevelRewardNumber_"), "2");
  EXPECT_EQ(Value("ChallengeLevelMusicStar_"), "7");
}

TEST_F(ChallengeRunTest, ANineStarRunPaysItsGoldAndHidesTheButtonUntilTheNextDaysSong) {
  FixTodaysSong();
  std::vector<std::string> args = Plus(Args(kDay), {"--auto"});
  std::vector<std::string> script = StartByVideo(args);
  ASSERT_FALSE(script.empty());
  UiDump nine = DumpAt(kNineStars, script, Plus(args, Picture("challenge-nine-stars.png")));
  ASSERT_EQ(Text(nine, kPanel + "StarText"), "9 stars") << nine.describe();
  EXPECT_EQ(Text(nine, kPanel + "Over/Reward/RewardText"), "X700");
  const std::string song = Text(nine, kPanel + "MusicNameText");
  // Collected by the controller, then from the nine-star panel by Enter: the coins fly to the bar.
  script.push_back(At(kNineStars, "pad south"));
  UiDump panel = DumpAt(kNineStars + 0.5, script, args);
  EXPECT_EQ(Text(panel, kPanel + "Collect/CollectText"), "X700") << panel.describe();
  script.push_back(At(kNineStars + 0.5, "key enter"));
  UiDump paid = DumpAt(kNineStars + 4, script, args);
  EXPECT_FALSE(paid.has(kPanel + "Title")) << paid.describe();
  EXPECT_TRUE(paid.has("SettlementUIPanel/NoThanksButton")) << "the results lead on";
  EXPECT_EQ(Gold(), 700);
  EXPECT_EQ(Text(paid, "CoinsText"), "700");
  EXPECT_EQ(ChallengeGold(), std::vector<int>{700});

  // The same day: no challenge button.
  UiDump later = DumpAt(7.5, {}, Args(kDay), true);
  EXPECT_FALSE(later.has("InternalStartPlayUIPanel/ChallengeLevelButton")) << later.describe();
  // The next day (a new month): the button, a new song and the video start again.
  UiDump next = DumpAt(7.5, {}, Args(kNextDay), true);
  const Widget* button = next.find("InternalStartPlayUIPanel/ChallengeLevelButton");
  ASSERT_TRUE(button) << next.describe();
  UiDump fresh = DumpAt(8.5, {ClickLine(7.7, *button)}, Args(kNextDay), true);
  EXPECT_NE(Text(fresh, kPanel + "MusicNameText"), song);
  EXPECT_TRUE(fresh.has(kPanel + "Start/AdButton")) << fresh.describe();
  EXPECT_EQ(Text(fresh, kPanel + "StarText"), "Best today: 0 stars");
  EXPECT_EQ(Gold(), 700);
}

TEST_F(ChallengeRunTest, AResultQuitBeforeItsCollectIsPaidOnceOnTheNextStart) {
  FixTodaysSong();
  std::vector<std::string> args = Plus(Args(kDay), {"--auto"});
  std::vector<std::string> script = StartByVideo(args);
  ASSERT_FALSE(script.empty());
  UiDump nine = DumpAt(kNineStars, script, args);  // quit with the result view up
  ASSERT_EQ(Text(nine, kPanel + "Over/Reward/RewardText"), "X700") << nine.describe();
  EXPECT_EQ(Gold(), 0);

  DumpAt(7.5, {}, Args(kDay), true);
  EXPECT_EQ(Gold(), 700);
  EXPECT_EQ(Value("ChallengeLevelPending_"), "<none>");
  DumpAt(7.5, {}, Args(kDay), true);
  EXPECT_EQ(Gold(), 700) << "paid once";
  EXPECT_EQ(ChallengeGold(), std::vector<int>{700});
}

TEST_F(ChallengeRunTest, TheDoubleWatchedBeforeAQuitIsPaidDoubledAndOnlyOnce) {
  FixTodaysSong();
  std::vector<std::string> args = Plus(Args(kDay), {"--auto"});
  std::vector<std::string> script = StartByVideo(args);
  ASSERT_FALSE(script.empty());
  UiDump nine = DumpAt(kNineStars, script, args);
  const Widget* twice = nine.find(kPanel + "Over/GetDounleButton");
  ASSERT_TRUE(twice) << nine.describe();
  script.push_back(ClickLine(kNineStars, *twice));
  // Quit with the advert up once it has paid.
  UiDump ad = DumpAt(kNineStars + (kAdDone - kVideo), script, args);
  const Widget* close = ad.find("HouseAdOverlay/HouseAds/Advert_REWARDED/CloseButton");
  ASSERT_TRUE(close && close->text == "Close") << ad.describe();
  EXPECT_EQ(Gold(), 1400);

  DumpAt(7.5, {}, Args(kDay), true);
  EXPECT_EQ(Gold(), 1400) << "paid once";
  EXPECT_EQ(Value("ChallengeLevelPending_"), "<none>");
  EXPECT_EQ(ChallengeGold(), std::vector<int>{1400});
}

TEST_F(ChallengeRunTest, AChallengeSongThatCannotLoadEndsTheChallengeMode) {
  // Today's challenge is a song whose beat track is damaged.
  FixTodaysSong();
  std::vector<std::string> args = Plus(Args(kDay), {"--content-dir", DamagedContent("beats/CornerStoreTapes.json")});
  std::vector<std::string> script = StartByVideo(args);
  ASSERT_FALSE(script.empty());
  script.resize(2);  // the advert closed: the loading screen has failed under it
  UiDump failed = DumpAt(kPlay, script, args);
  const Widget* home = failed.find("LoadingUIPanel/failNode/FailCard/HomeButton");
  ASSERT_TRUE(home) << failed.describe();
  script.push_back(ClickLine(kPlay + 0.2, *home));
  UiDump after = DumpAt(kPlay + 4, script, args);
  EXPECT_EQ(Value("ChallengeLevelPattern_"), "0");
  EXPECT_TRUE(after.has("InternalStartPlayUIPanel/LoginRewardButton")) << "a normal home screen\n" << after.describe();
  EXPECT_NE(Value("PlayerPlayMusicID_"), "CornerStoreTapes");
}

}  // namespace
}  // namespace rb::test
