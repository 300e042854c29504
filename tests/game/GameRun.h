// Runs the railbeat program as a child process, headless, over a data folder of the test's own,
// and reads back what a run leaves: the widget dump, the run report, the profile and the
// analytics day file. Headless runs step a fixed frame time and load content on the next frame,
// so replaying the same script reaches the same state at the same second; a scenario grows its
// script step by step, replaying from the start each time, and finds what to press in the dump.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Json.h"

namespace rb::test {

namespace fs = std::filesystem;

struct Widget {
  std::string path, kind, text;
  float x = 0, y = 0, w = 0, h = 0;  // canvas pixels, origin bottom-left
  bool interactable = false;
  float cx() const { return x + w / 2; }
  float cy() const { return y + h / 2; }
};

struct UiDump {
  std::vector<Widget> widgets;
  // The first visible widget whose node path ends with `suffix` (a whole path segment or more).
  const Widget* find(const std::string& suffix) const;
  bool has(const std::string& suffix) const { return find(suffix) != nullptr; }
  std::string describe() const;
  // A point of `w` that no other widget covers (its own children aside), for pressing a
  // full-screen button between the things drawn over it; the middle of `w` when there is none.
  Widget freeSpot(const Widget& w) const;  // every path with its text, for failure messages
};

struct RunResult {
  int status = -1;  // exit status, or -1 when it had to be killed or did not start
  bool timedOut = false;
  std::string output;  // stdout and stderr together
};

// One built-in song of the song table.
struct SongRow {
  int id = 0;
  std::string musicPath, musicName;
};
std::vector<SongRow> BuiltInSongs();

class GameRunTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  fs::path dataDir() const { return dir_ / "data"; }
  fs::path file(const std::string& name) const { return dir_ / name; }
  // What every run's data folder starts from (empty unless the test puts something there).
  fs::path seedDir() const { return dir_ / "seed"; }

  // Runs the program with `args` (the data folder is added) and the script lines, if any.
  // Each run starts over a data folder as it was before the first launch (empty, or seeded),
  // unless it is to go on over what the previous run left (`keepData`).
  RunResult Run(const std::vector<std::string>& args, const std::vector<std::string>& script = {},
                bool keepData = false, int wallSeconds = 120);
  // Starts the program with `args` in the background (the data folder prepared as Run does)
  // and returns its process id; its output goes to file(outputName). The caller reaps it.
  pid_t Spawn(const std::vector<std::string>& args, const std::string& outputName, bool keepData = false);
  // Replays `script` headless to `seconds` of game time and returns the widgets then on screen
  // (over what the previous run left with `keepData`); a run that takes more than `wallSeconds`
  // is killed and fails the test.
  UiDump DumpAt(double seconds, const std::vector<std::string>& script, const std::vector<std::string>& extra = {},
                bool keepData = false, int wallSeconds = 120);

  // Script line pressing the middle of `w` at time `t`.
  static std::string ClickLine(double t, const Widget& w);
  static std::string At(double t, const std::string& action);

  std::string LogText() const;

  // A first launch (with --auto for the taps and `extra`) pressed through the guide card and
  // the home screen's play to the guide song's results, by the buttons the dumps show. Appends
  // the presses to `script` and returns the results screen's widgets.
  UiDump PlayGuideSongToResults(std::vector<std::string>& script, const std::vector<std::string>& extra = {});
  // Writes profile values before the first launch, as a returning player's profile would hold
  // them: (key, type, value) with type "int" or "string".
  void SeedProfile(const std::vector<std::array<std::string, 3>>& values);
  // A profile whose play-unlocked roles are owned and whose role trial is over, so that no role
  // offer (the skin-progress screen after a result, the trial offer after the first song)
  // comes between a result and the next song: for runs about that way on.
  void SeedRoleOffersDone() {
    SeedProfile({{"RoleUnlock_4", "int", "1"}, {"RoleUnlock_11", "int", "1"}, {"NewRoleOnTrialData_", "int", "2"}});
  }
  // A login reward stamped as collected on a day still to come (as a clock set back leaves it):
  // the home screen's chain of what opens by itself stops at its first step, so a run about
  // something else meets no login reward, push offer or challenge on the home screen.
  void SeedNothingOpensByItself() { SeedProfile({{"LoginReward_", "string", "2099_12_31"}}); }
  // When the guide song's results are up, in seconds of game time from start-up.
  static constexpr double kGuideResultsAt = 80;

 private:
  std::vector<std::string> ProgramArgs(const std::vector<std::string>& args) const;
  void PrepareData(bool keepData);
  fs::path dir_;
};

// Profile rows of a player past the first-run guide of the home screen and of the level.
inline const std::vector<std::array<std::string, 3>> kGuideDone{{"GuideInternalStart", "int", "1"},
                                                                {"ExternalGuide", "int", "1"}};
// The home screen's song name in a widget dump.
inline constexpr const char* kHomeSongName = "InternalStartPlayUIPanel/Start/SongCard/MusicName";
// The last run of digits in `s` as a number ("Level 12" -> 12), -1 when it has none.
int TrailingNumber(const std::string& s);

// Runs about other screens than those the home screen opens by itself.
class QuietHomeRunTest : public GameRunTest {
 protected:
  void SetUp() override {
    GameRunTest::SetUp();
    SeedNothingOpensByItself();
  }
};

// The profile's value for `key`, as text, read straight from the SQLite file.
std::optional<std::string> ProfileValue(const fs::path& profile, const std::string& key);
// Every record of the analytics day files in `folder`, in order.
std::vector<Json> AnalyticsRecords(const fs::path& folder);

}  // namespace rb::test
