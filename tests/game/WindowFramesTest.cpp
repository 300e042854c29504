// The real program in a window (SDL's offscreen driver presents like a window): a home screen
// nobody touches keeps its frame and draws only on the beat of its idle decorations, while a
// key or a gamepad button through the SDL backend starts a run that draws every frame.
#include <regex>

#include "GameRun.h"

namespace rb::test {
namespace {

// The closing line's count of the last five seconds of the run.
struct Frames {
  int looped = 0, drawn = 0;
};

class WindowFramesTest : public QuietHomeRunTest {
 protected:
  // A run of `seconds` in a small window, straight to a home screen over a song (the first-run
  // guide counted as done), with the script lines given.
  Frames RunFor(double seconds, const std::vector<std::string>& script = {}) {
    const auto songs = BuiltInSongs();
    EXPECT_GE(songs.size(), 2u);
    const RunResult r = Run({"--window", "270x480", "--seconds", std::to_string(seconds), "--auto", "--song",
                             songs.size() > 1 ? songs[1].musicPath : ""},
                            script);
    EXPECT_EQ(r.status, 0) << r.output;
    std::smatch m;
    Frames f;
    if (std::regex_search(r.output, m, std::regex(R"(in the last 5 s (\d+) frames, (\d+) drawn)"))) {
      f.looped = std::stoi(m[1]);
      f.drawn = std::stoi(m[2]);
    } else {
      ADD_FAILURE() << "no frame count in the output\n" << r.output;
    }
    return f;
  }
};

TEST_F(WindowFramesTest, AStillHomeDrawsOnlyItsIdleBeatAndAKeyOrButtonPlaysAtEveryFrame) {
  // The camera settles within the first seconds; from then on the home is still but for its
  // breathing hint and the level's slow loops behind it, at 20 steps a second.
  const Frames idle = RunFor(10);
  EXPECT_LE(idle.drawn, 5 * 25) << idle.looped << " frames";
  EXPECT_GT(idle.looped, idle.drawn) << "the loop goes on reading input between the drawn frames";

  for (const char* press : {"key enter", "pad south"}) {
    SCOPED_TRACE(press);
    const Frames played = RunFor(9, {At(3.5, press)});
    EXPECT_GE(played.drawn, played.looped * 9 / 10) << "a run moves every frame";
    EXPECT_GT(played.drawn, idle.drawn * 3 / 2);
  }
}

}  // namespace
}  // namespace rb::test
