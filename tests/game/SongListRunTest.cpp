// The song list in the real program: opened from the home screen's button, tabs switched by
// pointer, rows found by their song names in the widget dump; a gold unlock that a restart
// still knows, a song started from the list and played to its results, two quick previews of
// which only the second plays, and the list driven by keys through the SDL input backend.
#include <algorithm>
#include <string>
#include <vector>

#include "GameRun.h"
#include "support/SyntheticSong.h"

namespace rb::test {
namespace {

class SongListRunTest : public QuietHomeRunTest {
 protected:
  void SetUp() override {
    QuietHomeRunTest::SetUp();
    SeedProfile({{"GuideInternalStart", "int", "1"}, {"ExternalGuide", "int", "1"}, {"PlayerGold", "int", "600"}});
    // No role offer comes between the home screen and the list, or between a result and home.
    SeedRoleOffersDone();
  }

  // The home screen is up at 1.5 s; its song-list button opens the list at 1.6 s.
  std::vector<std::string> OpenList() {
    UiDump home = DumpAt(1.5, {}, args);
    const Widget* button = home.find("InternalStartPlayUIPanel/MusicButton");
    EXPECT_TRUE(button) << home.describe();
    EXPECT_TRUE(home.has("InternalStartPlayUIPanel/MusicButton/RedDot")) << "an activity song is on offer";
    if (!button) return {};
    return {ClickLine(1.6, *button)};
  }

  // The card of the row showing `song`, and a widget of that row by its path's end.
  static const Widget* RowCard(const UiDump& d, const std::string& song) {
    const Widget* name = nullptr;
    for (const Widget& w : d.widgets)
      if (w.path.ends_with("[Row] /Card/MusicNameText") && w.text == song) name = &w;
    if (!name) return nullptr;
    for (const Widget& w : d.widgets)
      if (w.path.find("[Row] /Card/Go") != std::string::npos && w.path.ends_with("BG") && w.x <= name->cx() &&
          name->cx() <= w.x + w.w && w.y <= name->cy() && name->cy() <= w.y + w.h)
        return &w;
    for (const Widget& w : d.widgets)
      if (w.path.ends_with("[Row] /Card/GoActivitesBg") && w.y <= name->cy() && name->cy() <= w.y + w.h) return &w;
    return nullptr;
  }
  static const Widget* InRow(const UiDump& d, const std::string& song, const std::string& suffix) {
    const Widget* card = RowCard(d, song);
    if (!card) return nullptr;
    for (const Widget& w : d.widgets)
      if (w.path.ends_with(suffix) && w.path.find("[Row] ") != std::string::npos && card->y <= w.cy() &&
          w.cy() <= card->y + card->h)
        return &w;
    return nullptr;
  }
  static std::vector<std::string> RowNames(const UiDump& d) {
    std::vector<std::pair<float, std::string>> rows;
    for (const Widget& w : d.widgets)
      if (w.path.ends_with("[Row] /Card/MusicNameText")) rows.emplace_back(-w.y, w.text);
    std::sort(rows.begin(), rows.end());
    std::vector<std::string> out;
    for (auto& [y, name] : rows) out.push_back(name);
    return out;
  }

  // When a relaunch's home screen is up, past its welcome-back advert.
  static constexpr double t0() { return 10; }

  std::vector<std::string> args{"--auto"};
};

TEST_F(SongListRunTest, TabsSwitchAndAGoldUnlockSurvivesARestart) {
  std::vector<std::string> script = OpenList();
  ASSERT_FALSE(script.empty());
  UiDump list = DumpAt(2.5, script, args);
  ASSERT_TRUE(list.has("NewMusicListUIPanel/UIToggleRootMusicList/Toggle1/GoRedPoint")) << list.describe();
  std::vector<std::string> picks = RowNames(list);
  ASSERT_GE(picks.size(), 4u) << list.describe();
  EXPECT_EQ(picks.front(), "Morning Lanterns");

  const Widget* events = list.find("NewMusicListUIPanel/UIToggleRootMusicList/Toggle1");
  ASSERT_TRUE(events);
  script.push_back(ClickLine(2.6, *events));
  UiDump activity = DumpAt(3.2, script, args);
  std::vector<std::string> rows = RowNames(activity);
  ASSERT_GE(rows.size(), 4u) << activity.describe();
  EXPECT_EQ(rows.front(), "Midnight Ferry");
  EXPECT_NE(rows, picks);
  const Widget* buy = InRow(activity, "Midnight Ferry", "GoLcok/TokenUnlockButton");
  ASSERT_TRUE(buy) << activity.describe();
  EXPECT_EQ(buy->text, "500");

  script.push_back(ClickLine(3.3, *buy));
  UiDump next = DumpAt(6, script, args);
  EXPECT_FALSE(next.has("NewMusicListUIPanel/HideButton")) << "the list closed\n" << next.describe();
  const Widget* playing = next.find("InternalStartPlayUIPanel/Start/SongCard/MusicName");
  ASSERT_TRUE(playing) << next.describe();
  EXPECT_EQ(playing->text, "Midnight Ferry");
  const fs::path profile = dataDir() / "profile.sqlite3";
  EXPECT_EQ(ProfileValue(profile, "PlayerGold"), "100");
  EXPECT_EQ(ProfileValue(profile, "MusicUnlock_MidnightFerry"), "1");

  // The next launch, once its welcome-back advert has closed by itself: the row offers Play,
  // no price.
  const double t = 10;
  UiDump home = DumpAt(t, {}, args, /*keepData=*/true);
  ASSERT_FALSE(home.has("HouseAds/Advert_APP_OPEN")) << home.describe();
  const Widget* button = home.find("InternalStartPlayUIPanel/MusicButton");
  ASSERT_TRUE(button) << home.describe();
  UiDump again = DumpAt(t + 1, {ClickLine(t + 0.1, *button)}, args, true);
  const Widget* tab = again.find("NewMusicListUIPanel/UIToggleRootMusicList/Toggle1");
  ASSERT_TRUE(tab) << again.describe();
  UiDump owned = DumpAt(t + 1.6, {ClickLine(t + 0.1, *button), ClickLine(t + 1.1, *tab)}, args, true);
  EXPECT_TRUE(InRow(owned, "Midnight Ferry", "GoUnlock/PlayButton")) << owned.describe();
  EXPECT_FALSE(InRow(owned, "Midnight Ferry", "GoLcok/TokenUnlockButton"));
  EXPECT_EQ(ProfileValue(profile, "PlayerGold"), "100");
}

TEST_F(SongListRunTest, ASongStartedFromTheListPlaysToItsResults) {
  std::vector<std::string> script = OpenList();
  ASSERT_FALSE(script.empty());
  UiDump list = DumpAt(2.5, script, args);
  const Widget* play = InRow(list, "Neon Causeway", "GoUnlock/PlayButton");
  ASSERT_TRUE(play) << list.describe();
  script.push_back(ClickLine(2.6, *play));
  UiDump home = DumpAt(5, script, args);
  const Widget* name = home.find("InternalStartPlayUIPanel/Start/SongCard/MusicName");
  ASSERT_TRUE(name) << home.describe();
  EXPECT_EQ(name->text, "Neon Causeway");
  const Widget* start = home.find("InternalStartPlayUIPanel/PlayButton");
  ASSERT_TRUE(start) << home.describe();
  script.push_back(ClickLine(5.1, home.freeSpot(*start)));
  UiDump results = DumpAt(110, script, args, false, 240);
  EXPECT_TRUE(results.has("SettlementUIPanel/NoThanksButton")) << results.describe();
  EXPECT_EQ(ProfileValue(dataDir() / "profile.sqlite3", "PlayerPlayMusicID_"), "NeonCauseway");
}

// Two previews tapped a frame apart: only the second is the one on show, with the spectrum
// over its row. Then the keys: Down twice and Enter start the second song; Escape closes.
TEST_F(SongListRunTest, QuickPreviewsLeaveTheSecondPlayingAndKeysDriveTheList) {
  std::vector<std::string> script = OpenList();
  ASSERT_FALSE(script.empty());
  UiDump list = DumpAt(2.5, script, args);
  const Widget* first = InRow(list, "Morning Lanterns", "MusicPlayButton");
  const Widget* second = InRow(list, "Neon Causeway", "MusicPlayButton");
  ASSERT_TRUE(first && second) << list.describe();
  std::vector<std::string> previews = script;
  previews.push_back(ClickLine(2.6, *first));
  previews.push_back(ClickLine(2.62, *second));
  UiDump playing = DumpAt(3.5, previews, args);
  EXPECT_TRUE(InRow(playing, "Neon Causeway", "GoSelect")) << playing.describe();
  EXPECT_FALSE(InRow(playing, "Morning Lanterns", "GoSelect"));
  EXPECT_TRUE(InRow(playing, "Neon Causeway", "PlayImage/SoundWaveUI/Bars/0")) << "the spectrum over the row";
  EXPECT_TRUE(InRow(playing, "Morning Lanterns", "MusicPlayButton"));

  std::vector<std::string> keys = script;
  for (const auto& [t, k] : {std::pair{2.6, "key down"}, {2.8, "key down"}, {3.0, "key enter"}})
    keys.push_back(At(t, k));
  UiDump started = DumpAt(5, keys, args);
  const Widget* name = started.find("InternalStartPlayUIPanel/Start/SongCard/MusicName");
  ASSERT_TRUE(name) << started.describe();
  EXPECT_EQ(name->text, "Neon Causeway");

  std::vector<std::string> escape = script;
  escape.push_back(At(2.6, "key escape"));
  UiDump closed = DumpAt(3.2, escape, args);
  EXPECT_FALSE(closed.has("NewMusicListUIPanel/HideButton")) << closed.describe();
  EXPECT_TRUE(closed.has("InternalStartPlayUIPanel/MusicButton"));

  // The game controller's d-pad and south button do what Down and Enter do.
  std::vector<std::string> pad = script;
  for (const auto& [t, k] : {std::pair{2.6, "pad down"}, {2.8, "pad down"}, {3.0, "pad south"}})
    pad.push_back(At(t, k));
  UiDump padStarted = DumpAt(5, pad, args);
  const Widget* padName = padStarted.find("InternalStartPlayUIPanel/Start/SongCard/MusicName");
  ASSERT_TRUE(padName) << padStarted.describe();
  EXPECT_EQ(padName->text, "Neon Causeway");
}

// A picture of every tab (each lists at least four songs) and of a preview with its spectrum,
// kept with the test's artefacts.
TEST_F(SongListRunTest, EveryTabShowsItsRowsInAPicture) {
  // A player who owns a special song, likes one song and has stars and a score on another, so
  // the pictures show rows in each of their states.
  SeedProfile({{"MusicUnlock_StarlitArcade", "int", "1"},
               {"MusicCollectionItem_NeonCauseway", "int", "1"},
               {"MusicStarCrownCount_MorningLanterns", "int", "5"},
               {"MaxScore_MorningLanterns", "int", "4210"}});
  std::vector<std::string> script = OpenList();
  ASSERT_FALSE(script.empty());
  UiDump list = DumpAt(2.5, script, args);
  fs::create_directories(RB_GAME_ARTEFACTS_DIR);
  const char* tabs[] = {"picks", "events", "piano", "pop", "hot", "new"};
  std::vector<std::string> previous;
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(tabs[i]);
    const Widget* tab = list.find("NewMusicListUIPanel/UIToggleRootMusicList/Toggle" + std::to_string(i));
    ASSERT_TRUE(tab) << list.describe();
    const fs::path png = fs::path(RB_GAME_ARTEFACTS_DIR) / (std::string("song_list_") + tabs[i] + ".png");
    fs::remove(png);
    std::vector<std::string> lines = script;
    lines.push_back(ClickLine(2.6, *tab));
    UiDump shown = DumpAt(3.2, lines, {"--auto", "--screenshot", png.string()});
    const std::vector<std::string> rows = RowNames(shown);
    EXPECT_GE(rows.size(), 4u) << shown.describe();
    EXPECT_NE(rows, previous);
    // The owned special song leads the tabs it belongs to (picks, pop and new).
    if (i == 0 || i == 3 || i == 5) {
      EXPECT_EQ(rows.front(), "Starlit Arcade");
    }
    previous = rows;
    EXPECT_TRUE(fs::exists(png));
  }
  const Widget* preview = InRow(list, "Neon Causeway", "MusicPlayButton");
  ASSERT_TRUE(preview);
  const fs::path png = fs::path(RB_GAME_ARTEFACTS_DIR) / "song_list_preview.png";
  script.push_back(ClickLine(2.6, *preview));
  UiDump playing = DumpAt(4, script, {"--auto", "--screenshot", png.string()});
  // The bars stand at different heights: they follow the clip that plays.
  std::vector<float> heights;
  for (const Widget& w : playing.widgets)
    if (w.path.find("PlayImage/SoundWaveUI/Bars/") != std::string::npos) heights.push_back(w.h);
  ASSERT_EQ(heights.size(), 32u) << playing.describe();
  EXPECT_GT(*std::max_element(heights.begin(), heights.end()),
            1.5f * *std::min_element(heights.begin(), heights.end()));
  EXPECT_TRUE(fs::exists(png));
}

// The player's own song through the list: imported from the command line (the library then
// seeds every run), the Mine tab lists it (and has its picture), a song started there plays to
// its results, and the keys reach its remove button and the confirmation, whose default keeps
// the song; confirmed, it is gone from the library and the bar after a restart.
TEST_F(SongListRunTest, TheMineTabPlaysAndRemovesAnImportedSong) {
  const fs::path wav = file("My Groove.wav");
  ASSERT_TRUE(WriteWav(wav.string(), MakeGroove(120, 45)));
  RunResult imported = Run({"import", wav.string()});
  ASSERT_EQ(imported.status, 0) << imported.output;
  fs::copy(dataDir() / "library", seedDir() / "library", fs::copy_options::recursive);

  std::vector<std::string> script = OpenList();
  ASSERT_FALSE(script.empty());
  UiDump list = DumpAt(2.5, script, args);
  for (const std::string& name : RowNames(list)) EXPECT_NE(name, "My Groove") << "not in the picks";
  const Widget* mine = list.find("NewMusicListUIPanel/UIToggleRootMusicList/Toggle6");
  ASSERT_TRUE(mine) << list.describe();
  const Widget* label = list.find("UIToggleRootMusicList/Toggle6/Label");
  ASSERT_TRUE(label) << list.describe();
  EXPECT_EQ(label->text, "Mine");
  script.push_back(ClickLine(2.6, *mine));
  fs::create_directories(RB_GAME_ARTEFACTS_DIR);
  const fs::path png = fs::path(RB_GAME_ARTEFACTS_DIR) / "song_list_mine.png";
  fs::remove(png);
  UiDump tab = DumpAt(3.2, script, {"--auto", "--screenshot", png.string()});
  EXPECT_EQ(RowNames(tab), std::vector<std::string>{"My Groove"}) << tab.describe();
  EXPECT_TRUE(fs::exists(png));
  const Widget* play = InRow(tab, "My Groove", "GoUnlock/PlayButton");
  const Widget* remove = InRow(tab, "My Groove", "Card/RemoveButton");
  ASSERT_TRUE(play && remove) << tab.describe();

  std::vector<std::string> played = script;
  played.push_back(ClickLine(3.3, *play));
  UiDump home = DumpAt(5.5, played, args);
  const Widget* name = home.find("InternalStartPlayUIPanel/Start/SongCard/MusicName");
  ASSERT_TRUE(name) << home.describe();
  EXPECT_EQ(name->text, "My Groove");
  const Widget* start = home.find("InternalStartPlayUIPanel/PlayButton");
  ASSERT_TRUE(start) << home.describe();
  played.push_back(ClickLine(5.6, home.freeSpot(*start)));
  UiDump results = DumpAt(75, played, args, false, 240);
  EXPECT_TRUE(results.has("SettlementUIPanel/NoThanksButton")) << results.describe();

  // Down selects the row, Right reaches its remove button, Enter opens the confirmation; a
  // bare Enter there keeps the song.
  std::vector<std::string> keys = script;
  for (const auto& [t, k] : {std::pair{3.3, "key down"}, {3.5, "key right"}, {3.7, "key enter"}})
    keys.push_back(At(t, k));
  UiDump asked = DumpAt(4.2, keys, args);
  const Widget* text = asked.find("GoRemovePrompt/RemoveWindow/RemovePromptText");
  ASSERT_TRUE(text) << asked.describe();
  EXPECT_NE(text->text.find("My Groove"), std::string::npos);
  std::vector<std::string> kept = keys;
  kept.push_back(At(4.3, "key enter"));
  UiDump still = DumpAt(4.8, kept, args);
  EXPECT_FALSE(still.has("GoRemovePrompt/RemoveWindow")) << still.describe();
  EXPECT_EQ(RowNames(still), std::vector<std::string>{"My Groove"});

  // Up to Remove and Enter: the song goes, and with it the tab, back to the picks.
  keys.push_back(At(4.3, "key up"));
  keys.push_back(At(4.5, "key enter"));
  UiDump gone = DumpAt(5, keys, args);
  EXPECT_FALSE(gone.has("GoRemovePrompt/RemoveWindow")) << gone.describe();
  EXPECT_FALSE(gone.has("NewMusicListUIPanel/UIToggleRootMusicList/Toggle6")) << gone.describe();
  for (const std::string& row : RowNames(gone)) EXPECT_NE(row, "My Groove");
  EXPECT_TRUE(fs::is_empty(dataDir() / "library")) << LogText();

  // The next launch over what that run left has no library song and no Mine tab.
  UiDump next = DumpAt(t0(), {}, args, /*keepData=*/true);
  const Widget* button = next.find("InternalStartPlayUIPanel/MusicButton");
  ASSERT_TRUE(button) << next.describe();
  UiDump reopened = DumpAt(t0() + 1, {ClickLine(t0() + 0.1, *button)}, args, true);
  EXPECT_TRUE(reopened.has("NewMusicListUIPanel/UIToggleRootMusicList/Toggle5")) << reopened.describe();
  EXPECT_FALSE(reopened.has("NewMusicListUIPanel/UIToggleRootMusicList/Toggle6"));
  EXPECT_NE(LogText().find("library: 0 songs"), std::string::npos) << LogText();
}

// The interface gallery's third page shows the three spectrum layouts moving with its loop.
TEST_F(SongListRunTest, TheGalleryShowsEverySpectrumLayout) {
  UiDump kit = DumpAt(0.5, {}, {"--ui-gallery"});
  const Widget* page = kit.find("GalleryPages/Toggle2");
  ASSERT_TRUE(page) << kit.describe();
  UiDump spectrum = DumpAt(2, {ClickLine(0.6, *page)}, {"--ui-gallery"});
  int inner = 0, outer = 0;
  std::vector<float> row;
  for (const Widget& w : spectrum.widgets) {
    if (w.path.find("InnerRing/Display/SoundWaveUI/Parent") != std::string::npos) ++inner;
    if (w.path.find("OuterRing/Display/SoundWaveUI/Parent") != std::string::npos) ++outer;
    if (w.path.find("BarRow/Display/SoundWaveUI/Bars/") != std::string::npos) row.push_back(w.h);
  }
  EXPECT_EQ(inner, 4 * 32) << spectrum.describe();
  EXPECT_EQ(outer, 2 * 64);
  ASSERT_EQ(row.size(), 32u);
  EXPECT_GT(*std::max_element(row.begin(), row.end()), 1.5f * *std::min_element(row.begin(), row.end()));
}

}  // namespace
}  // namespace rb::test
