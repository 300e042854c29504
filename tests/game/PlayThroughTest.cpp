// Whole loops of the real program driven by the buttons a player would press, found in the
// widget dump: a first launch through the guide song to its results and on to the next song;
// a pause and resume; a death, a revive by video and a finish; an extra life by video.
#include <algorithm>
#include <string>

#include "GameRun.h"

namespace rb::test {
namespace {

using PlayThroughTest = QuietHomeRunTest;

const SongRow* songNamed(const std::vector<SongRow>& songs, const std::string& name) {
  auto it = std::find_if(songs.begin(), songs.end(), [&](const SongRow& s) { return s.musicName == name; });
  return it == songs.end() ? nullptr : &*it;
}

// A returning player's profile: the first-run guide is behind them.
TEST_F(PlayThroughTest, FirstLaunchPlaysTheGuideSongToItsResultsAndOnToTheNextSong) {
  SeedRoleOffersDone();
  std::vector<std::string> script;
  UiDump results = PlayGuideSongToResults(script);
  ASSERT_FALSE(HasFailure());
  const Widget* title = results.find("SettlementUIPanel/TitleText");
  ASSERT_TRUE(title) << "the results are up " << kGuideResultsAt << " s after start-up\n" << results.describe();
  EXPECT_EQ(title->text, "Song complete!");
  const Widget* name = results.find("SettlementUIPanel/MusicNameText");
  ASSERT_TRUE(name);
  const auto songs = BuiltInSongs();
  const SongRow* guideSong = songNamed(songs, name->text);
  ASSERT_TRUE(guideSong) << "the results name a built-in song: " << name->text;
  const Widget* score = results.find("SettlementUIPanel/ScoreText");
  ASSERT_TRUE(score);
  const int scored = std::stoi(score->text);
  EXPECT_GT(scored, 0);

  // "No thanks" collects the plain payout and brings the next song's home screen up.
  const Widget* collect = results.find("SettlementUIPanel/NoThanksButton");
  ASSERT_TRUE(collect) << results.describe();
  const int gold = TrailingNumber(collect->text);
  ASSERT_GT(gold, 0) << collect->text;
  script.push_back(ClickLine(kGuideResultsAt + 0.1, *collect));
  UiDump next = DumpAt(kGuideResultsAt + 4, script, {"--auto"});
  EXPECT_FALSE(next.has("SettlementUIPanel/TitleText")) << next.describe();
  ASSERT_TRUE(next.has("InternalStartPlayUIPanel/PlayButton")) << next.describe();
  const Widget* nextName = next.find("InternalStartPlayUIPanel/Start/SongCard/MusicName");
  ASSERT_TRUE(nextName) << next.describe();
  EXPECT_NE(nextName->text, guideSong->musicName);
  EXPECT_TRUE(songNamed(songs, nextName->text)) << nextName->text;
  const Widget* coins = next.find("TokensUIPanel/CoinsButton/CoinsText");
  ASSERT_TRUE(coins);
  EXPECT_EQ(coins->text, std::to_string(gold));

  const fs::path profile = dataDir() / "profile.sqlite3";
  EXPECT_EQ(ProfileValue(profile, "PlayerGold"), std::to_string(gold));
  EXPECT_EQ(ProfileValue(profile, "MaxScore_" + guideSong->musicPath), std::to_string(scored));
  EXPECT_EQ(ProfileValue(profile, "GuideInternalStart"), "1");
}

// The results carry the native advert card at their foot, under the buttons and clear of
// them, and the game reports it as shown.
TEST_F(PlayThroughTest, TheResultsShowTheNativeAdvertCardBelowTheirButtons) {
  std::vector<std::string> script;
  UiDump results = PlayGuideSongToResults(script);
  ASSERT_FALSE(HasFailure());
  const Widget* card = results.find("SettlementUIPanel/NativeAdView/NativeAdCard");
  ASSERT_TRUE(card) << results.describe();
  const Widget* headline = results.find("SettlementUIPanel/NativeAdView/NativeAdCard/Headline/Text");
  ASSERT_TRUE(headline);
  EXPECT_FALSE(headline->text.empty());
  const Widget* collect = results.find("SettlementUIPanel/NoThanksButton");
  ASSERT_TRUE(collect);
  EXPECT_LE(card->y + card->h, collect->y) << "the card stays below the last button";
  int shown = 0;
  for (const Json& r : AnalyticsRecords(dataDir())) shown += json::getString(r, "event") == "Ads_Native";
  EXPECT_EQ(shown, 1);
}

bool plainDigits(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

TEST_F(PlayThroughTest, ResultsWriteTheScoreInPlainDigitsAsTheHudDoes) {
  SeedProfile(kGuideDone);
  const auto songs = BuiltInSongs();
  ASSERT_GE(songs.size(), 2u);
  const std::string song = songs[1].musicPath;  // long enough for a score in the thousands
  const std::vector<std::string> args{"--auto", "--song", song};
  std::vector<std::string> script;
  UiDump home = DumpAt(1.5, script, args);
  const Widget* play = home.find("InternalStartPlayUIPanel/PlayButton");
  ASSERT_TRUE(play) << home.describe();
  script.push_back(ClickLine(2.5, home.freeSpot(*play)));

  UiDump running = DumpAt(60, script, args);
  const Widget* hud = running.find("ProgressScoreUIPanel/scoreTextBG/Score");
  ASSERT_TRUE(hud) << running.describe();
  EXPECT_TRUE(plainDigits(hud->text)) << hud->text;

  UiDump results = DumpAt(100, script, args);
  const Widget* score = results.find("SettlementUIPanel/ScoreText");
  ASSERT_TRUE(score) << results.describe();
  ASSERT_TRUE(plainDigits(score->text)) << "the results write " << score->text;
  EXPECT_GE(std::stoi(score->text), 1000) << "a score with thousands shows the format";
  EXPECT_EQ(ProfileValue(dataDir() / "profile.sqlite3", "MaxScore_" + song), score->text);
}

TEST_F(PlayThroughTest, PauseButtonStopsTheRunAndResumeCarriesOn) {
  SeedProfile(kGuideDone);
  const std::vector<std::string> args{"--auto"};
  std::vector<std::string> script;
  UiDump home = DumpAt(1.5, script, args);
  ASSERT_FALSE(home.has("Guide/GuideCard/GuideButton")) << "the guide is done\n" << home.describe();
  const Widget* play = home.find("InternalStartPlayUIPanel/PlayButton");
  ASSERT_TRUE(play) << home.describe();
  // The home screen ignores a play in its first half second: this one comes a second later.
  script.push_back(ClickLine(2.5, home.freeSpot(*play)));
  UiDump running = DumpAt(10, script, args);
  const Widget* pause = running.find("InternalUIController/StopButton");
  ASSERT_TRUE(pause) << running.describe();
  script.push_back(ClickLine(10.1, *pause));

  UiDump paused = DumpAt(11, script, args);
  const Widget* resume = paused.find("StopUIPanel/StopWindow/ResumrButton");
  ASSERT_TRUE(resume) << paused.describe();
  EXPECT_TRUE(paused.has("StopUIPanel/StopWindow/QuitButton")) << "a paused run can be left";
  const Widget* scoreAtPause = paused.find("ProgressScoreUIPanel/scoreTextBG/Score");
  ASSERT_TRUE(scoreAtPause);
  // Paused means paused: a few seconds later the score has not moved.
  UiDump stillPaused = DumpAt(14, script, args);
  ASSERT_TRUE(stillPaused.has("StopUIPanel/StopWindow/ResumrButton"));
  EXPECT_EQ(stillPaused.find("ProgressScoreUIPanel/scoreTextBG/Score")->text, scoreAtPause->text);

  script.push_back(ClickLine(14.1, *resume));
  UiDump resumed = DumpAt(22, script, args);
  EXPECT_FALSE(resumed.has("StopUIPanel/StopWindow/ResumrButton")) << resumed.describe();
  const Widget* scoreLater = resumed.find("ProgressScoreUIPanel/scoreTextBG/Score");
  ASSERT_TRUE(scoreLater) << resumed.describe();
  EXPECT_GT(std::stoi(scoreLater->text), std::stoi(scoreAtPause->text));
}

TEST_F(PlayThroughTest, LosingFocusPausesTheRunWithoutTheLeaveButton) {
  SeedProfile(kGuideDone);
  const std::vector<std::string> args{"--auto"};
  std::vector<std::string> script;
  UiDump home = DumpAt(1.5, script, args);
  const Widget* play = home.find("InternalStartPlayUIPanel/PlayButton");
  ASSERT_TRUE(play) << home.describe();
  script.push_back(ClickLine(2.5, home.freeSpot(*play)));
  script.push_back(At(10, "focus-lost"));
  script.push_back(At(10.5, "focus-gained"));
  UiDump back = DumpAt(12, script, args);
  ASSERT_TRUE(back.has("StopUIPanel/StopWindow/ResumrButton")) << "the run waits for the player\n" << back.describe();
  EXPECT_FALSE(back.has("StopUIPanel/StopWindow/QuitButton")) << back.describe();
}

// The title of the death screen's card; the screen is found by it rather than by its node path.
const Widget* deathCard(const UiDump& d) {
  for (const auto& w : d.widgets)
    if (w.kind == "Text" && w.text == "Keep going?") return &w;
  return nullptr;
}

TEST_F(PlayThroughTest, DeathThenVideoReviveThenFinish) {
  SeedProfile(kGuideDone);
  const auto songs = BuiltInSongs();
  ASSERT_GE(songs.size(), 2u);
  const std::string song = songs[1].musicPath;  // not the guide song, whose first run forgives
  // --debug grants a video at once; --auto plays every note, so one stray press is the death.
  const std::vector<std::string> args{"--auto", "--debug", "--song", song};
  std::vector<std::string> script;
  UiDump home = DumpAt(1.5, script, args);
  if (const Widget* gotIt = home.find("Guide/GuideCard/GuideButton")) script.push_back(ClickLine(1.55, *gotIt));
  const Widget* play = home.find("InternalStartPlayUIPanel/PlayButton");
  ASSERT_TRUE(play) << home.describe();
  script.push_back(ClickLine(2.5, home.freeSpot(*play)));
  UiDump running = DumpAt(10, script, args);
  ASSERT_TRUE(running.has("InternalUIController/StopButton")) << "the run is going\n" << running.describe();
  script.push_back(At(10.5, "click 540 500"));

  // The runner dies on the stray hop; the death screen follows the two-second wait.
  UiDump dying = DumpAt(11.5, script, args);
  const Widget* hp = dying.find("InternalUIController/Hp/HpText");
  ASSERT_TRUE(hp) << dying.describe();
  ASSERT_EQ(hp->text, "0") << "the stray press kills the runner";
  EXPECT_FALSE(deathCard(dying)) << "the death screen waits its two seconds";
  UiDump dead = DumpAt(13.5, script, args);
  ASSERT_TRUE(deathCard(dead)) << "the death screen never appears after the runner died\n" << dead.describe();
  const Widget* revive = dead.find("ContinueButton");
  if (!revive) revive = dead.find("GuideButton");  // the first revives are free
  ASSERT_TRUE(revive) << dead.describe();
  script.push_back(ClickLine(13.6, *revive));

  // The revive brings the home screen's resurrection form: a tap carries the run on.
  UiDump revived = DumpAt(15, script, args);
  EXPECT_FALSE(deathCard(revived)) << revived.describe();
  const Widget* resume = revived.find("InternalStartPlayUIPanel/PlayButton");
  ASSERT_TRUE(resume) << revived.describe();
  script.push_back(ClickLine(16, revived.freeSpot(*resume)));
  UiDump again = DumpAt(20, script, args);
  EXPECT_TRUE(again.has("InternalUIController/StopButton")) << "the run goes on\n" << again.describe();
  // Auto-play takes the revived run to the end of the song and its results.
  UiDump results = DumpAt(150, script, args);
  const Widget* title = results.find("SettlementUIPanel/TitleText");
  ASSERT_TRUE(title) << results.describe();
  EXPECT_EQ(title->text, "Song complete!");
}

TEST_F(PlayThroughTest, TheExtraLifeVideoTakesAMissAndTheLastLifeEndsTheRun) {
  SeedProfile(kGuideDone);
  const auto songs = BuiltInSongs();
  ASSERT_GE(songs.size(), 2u);
  // --debug grants the video at once; --auto plays every note, so a stray press is the miss.
  const std::vector<std::string> args{"--auto", "--debug", "--song", songs[1].musicPath};
  std::vector<std::string> script;
  UiDump home = DumpAt(1.5, script, args);
  const Widget* extra = home.find("InternalStartPlayUIPanel/PlayVideoButton");
  ASSERT_TRUE(extra) << "the home screen offers an extra life\n" << home.describe();
  script.push_back(ClickLine(1.6, *extra));
  const Widget* play = home.find("InternalStartPlayUIPanel/PlayButton");
  ASSERT_TRUE(play);
  script.push_back(ClickLine(2.5, home.freeSpot(*play)));
  UiDump running = DumpAt(10, script, args);
  const Widget* hp = running.find("InternalUIController/Hp/HpText");
  ASSERT_TRUE(hp) << running.describe();
  EXPECT_EQ(hp->text, "2") << "the run starts with the life the video paid for";

  script.push_back(At(10.5, "click 540 500"));
  UiDump hit = DumpAt(11.5, script, args);
  hp = hit.find("InternalUIController/Hp/HpText");
  ASSERT_TRUE(hp) << hit.describe();
  EXPECT_EQ(hp->text, "1") << "the stray press costs a life";
  EXPECT_FALSE(deathCard(hit));
  EXPECT_TRUE(hit.has("InternalUIController/Invincible/InvincibleText")) << "the invincibility counts down\n"
                                                                         << hit.describe();
  UiDump later = DumpAt(14, script, args);
  EXPECT_FALSE(deathCard(later)) << later.describe();
  ASSERT_TRUE(later.has("InternalUIController/StopButton")) << "the run goes on\n" << later.describe();

  // Past the invincibility the next stray press, on the last life, ends the run.
  script.push_back(At(14.5, "click 540 500"));
  UiDump dead = DumpAt(17.5, script, args);
  ASSERT_TRUE(deathCard(dead)) << "the last life lost ends the run\n" << dead.describe();
}

}  // namespace
}  // namespace rb::test
