// The real program played from the keyboard and the gamepad (scripted "key" and "pad" lines,
// which go the way the window's keys do): on a menu a bare Enter or the south button takes the
// choice that costs nothing, the arrows and the d-pad move the focus, and during play Space
// taps the runner.
#include <string>

#include "GameRun.h"

namespace rb::test {
namespace {

using MenuKeysTest = QuietHomeRunTest;

bool showsText(const UiDump& d, const std::string& text) {
  for (const auto& w : d.widgets)
    if (w.kind == "Text" && w.text == text) return true;
  return false;
}

bool advertUp(const UiDump& d) {
  for (const auto& w : d.widgets)
    if (w.path.find("HouseAds/") != std::string::npos && w.path.find("/Banner") == std::string::npos &&
        w.path.find("/Native") == std::string::npos)
      return true;
  return false;
}

TEST_F(MenuKeysTest, EnterOnTheResultsCollectsWithoutTheVideo) {
  SeedRoleOffersDone();
  std::vector<std::string> script;
  UiDump results = PlayGuideSongToResults(script);
  ASSERT_FALSE(HasFailure());
  const Widget* collect = results.find("SettlementUIPanel/NoThanksButton");
  ASSERT_TRUE(collect) << results.describe();
  const int gold = TrailingNumber(collect->text);
  ASSERT_GT(gold, 0) << collect->text;

  script.push_back(At(kGuideResultsAt + 0.1, "key enter"));
  UiDump after = DumpAt(kGuideResultsAt + 0.5, script, {"--auto"});
  EXPECT_FALSE(advertUp(after)) << "Enter started a video\n" << after.describe();
  UiDump next = DumpAt(kGuideResultsAt + 4, script, {"--auto"});
  EXPECT_FALSE(next.has("SettlementUIPanel/TitleText")) << next.describe();
  EXPECT_TRUE(next.has("InternalStartPlayUIPanel/Start/SongCard/MusicName")) << "on to the next song\n"
                                                                             << next.describe();
  EXPECT_EQ(ProfileValue(dataDir() / "profile.sqlite3", "PlayerGold"), std::to_string(gold)) << "the plain payout";
}

// The window comes back to the results and the welcome-back advert greets it: while the advert
// is up no key reaches the results under it (Escape and Enter would collect without the video),
// and once it has closed by itself Escape collects.
TEST_F(MenuKeysTest, NoKeyReachesTheResultsUnderTheWelcomeBackAdvert) {
  SeedRoleOffersDone();
  std::vector<std::string> script;
  UiDump results = PlayGuideSongToResults(script);
  ASSERT_FALSE(HasFailure());
  const Widget* collect = results.find("SettlementUIPanel/NoThanksButton");
  ASSERT_TRUE(collect) << results.describe();
  const int gold = TrailingNumber(collect->text);

  const double t = kGuideResultsAt;
  for (const auto& [at, line] : {std::pair{t + 1.5, "minimise"},
                                 {t + 3.5, "restore"},
                                 {t + 3.6, "focus-gained"},
                                 {t + 4.0, "key escape"},
                                 {t + 4.2, "key enter"}})
    script.push_back(At(at, line));
  UiDump greeted = DumpAt(t + 4.5, script, {"--auto"});
  ASSERT_TRUE(greeted.has("HouseAds/Advert_APP_OPEN")) << greeted.describe();
  EXPECT_TRUE(greeted.has("SettlementUIPanel/NoThanksButton")) << "a key reached the results\n" << greeted.describe();
  EXPECT_EQ(ProfileValue(dataDir() / "profile.sqlite3", "PlayerGold"), std::nullopt) << "nothing was paid";

  script.push_back(At(t + 10, "key escape"));  // the advert has closed by itself
  UiDump after = DumpAt(t + 14, script, {"--auto"});
  EXPECT_FALSE(advertUp(after)) << after.describe();
  EXPECT_FALSE(after.has("SettlementUIPanel/TitleText")) << after.describe();
  EXPECT_EQ(ProfileValue(dataDir() / "profile.sqlite3", "PlayerGold"), std::to_string(gold)) << "the plain payout";
}

// Enter plays from the home screen; a stray Space during the run is a tap that kills the
// runner; on the death screen Enter hurries the countdown and then declines: no video, and the
// song starts over from its home screen.
TEST_F(MenuKeysTest, EnterPlaysSpaceTapsInTheRunAndEnterDeclinesTheRevive) {
  SeedProfile(kGuideDone);
  const auto songs = BuiltInSongs();
  ASSERT_GE(songs.size(), 2u);
  // Auto-play hits every note, so the one stray tap is the death (not on the guide song,
  // whose first run forgives).
  const std::vector<std::string> args{"--auto", "--song", songs[1].musicPath};
  std::vector<std::string> script{At(2.5, "key enter")};
  UiDump running = DumpAt(10, script, args);
  ASSERT_FALSE(running.has("InternalStartPlayUIPanel/PlayButton")) << "Enter plays\n" << running.describe();
  ASSERT_TRUE(running.has("InternalUIController/StopButton")) << running.describe();

  script.push_back(At(10.5, "key space"));
  UiDump dying = DumpAt(11.5, script, args);
  const Widget* hp = dying.find("InternalUIController/Hp/HpText");
  ASSERT_TRUE(hp) << dying.describe();
  ASSERT_EQ(hp->text, "0") << "Space taps the runner off the track";

  UiDump dead = DumpAt(13.5, script, args);
  ASSERT_TRUE(showsText(dead, "Keep going?")) << dead.describe();
  ASSERT_TRUE(dead.has("ContinueButton")) << "a revive by video is offered\n" << dead.describe();
  for (double t : {13.6, 13.8, 14.0}) script.push_back(At(t, "key enter"));  // the countdown, hurried
  UiDump counted = DumpAt(14.5, script, args);
  EXPECT_FALSE(advertUp(counted)) << "Enter started the video\n" << counted.describe();
  const Widget* decline = counted.find("NoThanks/NoThanksButton");
  ASSERT_TRUE(decline) << "three presses end the countdown\n" << counted.describe();

  script.push_back(At(14.6, "key enter"));
  UiDump home = DumpAt(16, script, args);
  EXPECT_FALSE(showsText(home, "Keep going?")) << home.describe();
  EXPECT_FALSE(advertUp(home)) << home.describe();
  EXPECT_TRUE(home.has("InternalStartPlayUIPanel/Start/SongCard/MusicName")) << "back to the start of the song\n"
                                                                             << home.describe();
  EXPECT_FALSE(showsText(home, "Get ready…")) << "not the revived form\n" << home.describe();
}

// The gamepad alone: south plays, Escape pauses, the d-pad moves to "Leave level", south asks,
// and south again keeps playing (the prompt's default) rather than leaving.
TEST_F(MenuKeysTest, TheGamepadPlaysAndAnswersThePauseWithoutLeaving) {
  SeedProfile(kGuideDone);
  const std::vector<std::string> args{"--auto"};
  std::vector<std::string> script{At(2.5, "pad south"), At(10, "key escape")};
  UiDump paused = DumpAt(10.5, script, args);
  ASSERT_TRUE(paused.has("StopUIPanel/StopWindow/ResumrButton")) << paused.describe();
  EXPECT_TRUE(paused.has("StopUIPanel/StopWindow/ResumrButton/FocusRing")) << "the ring shows the default\n"
                                                                           << paused.describe();

  script.push_back(At(10.6, "pad down"));
  script.push_back(At(10.8, "pad south"));
  UiDump asked = DumpAt(11.5, script, args);
  ASSERT_TRUE(asked.has("StopUIPanel/PromptWindow/NoButton")) << asked.describe();
  EXPECT_TRUE(asked.has("StopUIPanel/PromptWindow/NoButton/FocusRing")) << asked.describe();

  script.push_back(At(11.6, "pad south"));
  UiDump kept = DumpAt(12.5, script, args);
  EXPECT_TRUE(kept.has("StopUIPanel/StopWindow/ResumrButton")) << "back to the pause view\n" << kept.describe();
  EXPECT_FALSE(kept.has("InternalStartPlayUIPanel/Start/SongCard/MusicName")) << "the level was not left\n"
                                                                              << kept.describe();
}

}  // namespace
}  // namespace rb::test
