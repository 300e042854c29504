// A song played on the keyboard by the real program: the script presses Space through the SDL
// input backend on every note of the song's beat track, from the first to the last, and the
// run reaches its results.
#include <cmath>
#include <string>

#include "GameRun.h"

namespace rb::test {
namespace {

// The built-in song's beat track as the program reads it: (seconds, payload) per event.
std::vector<std::pair<double, int>> BeatEvents(const std::string& musicPath) {
  std::vector<std::pair<double, int>> out;
  auto beats = readJsonFile(std::string(RB_CONTENT_DIR) + "/beats/" + musicPath + ".json");
  if (!beats) return out;
  const double rate = json::getFloat(*beats, "sampleRate");
  const Json* tracks = json::member(*beats, "tracks");
  const Json* events = tracks ? json::member(*tracks, musicPath) : nullptr;
  if (!events || !events->is_array() || !(rate > 0)) return out;
  for (const auto& e : *events) out.emplace_back(e[0].get<double>() / rate, e[1].get<int>());
  return out;
}

// A number as the screens write it ("3,570").
int Number(const std::string& text) {
  std::string digits;
  for (char c : text)
    if (isdigit(static_cast<unsigned char>(c))) digits += c;
  return digits.empty() ? -1 : std::stoi(digits);
}

class KeyboardPlayTest : public QuietHomeRunTest {
 protected:
  // Script lines that play every note `leadIn` seconds after `runStart` on the key `key`: a
  // tap for each dot to hop onto, the key held down over each long press.
  static std::vector<std::string> NoteKeys(const std::vector<std::pair<double, int>>& events, double runStart,
                                           double leadIn, const std::string& key);
};

std::vector<std::string> KeyboardPlayTest::NoteKeys(const std::vector<std::pair<double, int>>& events, double runStart,
                                                    double leadIn, const std::string& key) {
  std::vector<std::string> lines;
  for (size_t i = 0; i < events.size(); ++i) {
    const auto [t, payload] = events[i];
    const double at = runStart + leadIn + t;
    const bool dot = payload == 1 || (payload >= 24 && payload <= 32) || payload == 80 || payload == 88;
    if (dot) lines.push_back(At(at, "key " + key));
    if (payload >= 49 && payload <= 64) {
      size_t last = i;
      while (last + 1 < events.size() && events[last + 1].second == payload) ++last;
      lines.push_back(At(at, "keydown " + key));
      lines.push_back(At(runStart + leadIn + events[last].first, "keyup " + key));
      i = last;
    }
  }
  return lines;
}

TEST_F(KeyboardPlayTest, SpaceOnEveryNotePlaysASongToItsResults) {
  const auto songs = BuiltInSongs();
  ASSERT_GE(songs.size(), 2u);
  const std::string song = songs[1].musicPath;  // not the guide song, whose first run forgives
  const auto events = BeatEvents(song);
  ASSERT_FALSE(events.empty()) << "no beat track for " << song;
  auto tuning = readJsonFile(std::string(RB_CONTENT_DIR) + "/data/tuning.json");
  ASSERT_TRUE(tuning);
  const double leadIn = json::getFloat(*tuning, "delayTime");
  ASSERT_GT(leadIn, 0);

  const std::vector<std::string> args{"--song", song};
  std::vector<std::string> script;
  UiDump home = DumpAt(1.5, script, args);
  const Widget* play = home.find("InternalStartPlayUIPanel/PlayButton");
  ASSERT_TRUE(play) << home.describe();
  // The click's release, a frame after its press, starts the run.
  constexpr double kPlayAt = 2.5;
  script.push_back(ClickLine(kPlayAt, home.freeSpot(*play)));
  const auto keys = NoteKeys(events, kPlayAt + 1.0 / 60, leadIn, "space");
  script.insert(script.end(), keys.begin(), keys.end());

  // A third of the way in the run is alive and scoring.
  const double end = kPlayAt + leadIn + events.back().first;
  UiDump playing = DumpAt(kPlayAt + (end - kPlayAt) / 3, script, args);
  const Widget* hp = playing.find("InternalUIController/Hp/HpText");
  ASSERT_TRUE(hp) << "the run is still going a third of the way in\n" << playing.describe();
  EXPECT_NE(hp->text, "0") << "the runner died on a key press";
  const Widget* score = playing.find("ProgressScoreUIPanel/scoreTextBG/Score");
  ASSERT_TRUE(score) << playing.describe();
  EXPECT_GT(Number(score->text), 10);

  // The finish walk and its second, then the results.
  UiDump results = DumpAt(end + 4, script, args);
  const Widget* title = results.find("SettlementUIPanel/TitleText");
  ASSERT_TRUE(title) << "no results after the last note\n" << results.describe();
  EXPECT_EQ(title->text, "Song complete!");
  const Widget* finalScore = results.find("SettlementUIPanel/ScoreText");
  ASSERT_TRUE(finalScore);
  EXPECT_GT(Number(finalScore->text), Number(score->text));
}

}  // namespace
}  // namespace rb::test
