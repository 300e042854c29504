// The resume's count-in in the real program: whichever way the pause screen is left (the mouse
// on Resume, Escape, Enter on the focused Resume, the gamepad's south button), the run stands
// still under a 3-2-1 before it goes on; a pause inside the count holds the run again.
#include <string>

#include "GameRun.h"

namespace rb::test {
namespace {

using CountInRunTest = QuietHomeRunTest;

// Passed to every DumpAt below, so the paused, counting and resumed dumps being compared all come
// from the same options.
const std::vector<std::string> kAuto{"--auto"};

// A missing widget gives an empty string rather than a failure. std::stoi throws on that, so the
// first test asserts the paused score is there before comparing.
std::string Score(const UiDump& d) {
  const Widget* w = d.find("ProgressScoreUIPanel/scoreTextBG/Score");
  return w ? w->text : "";
}

TEST_F(CountInRunTest, EveryWayOutOfThePauseCountsInBeforeTheRunGoesOn) {
  SeedProfile(kGuideDone);
  const std::vector<std::string> start{At(2.5, "pad south"), At(10, "key escape")};
  // Taken 0.4 s after Escape and before any way out at 10.5. It gives both the score to hold
  // against and the button for the mouse to click, and `resume` points into it, so it must outlive
  // `ways`.
  UiDump paused = DumpAt(10.4, start, kAuto);
  const Widget* resume = paused.find("StopUIPanel/StopWindow/ResumrButton");
  ASSERT_TRUE(resume) << paused.describe();
  const std::string scoreAtPause = Score(paused);
  ASSERT_FALSE(scoreAtPause.empty()) << paused.describe();

  struct Way {
    const char* name;
    std::string line;
  };
  const Way ways[] = {{"mouse", ClickLine(10.5, *resume)},
                      {"escape", At(10.5, "key escape")},
                      {"enter", At(10.5, "key enter")},
                      {"gamepad", At(10.5, "pad south")}};
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    // A fresh copy for each way, so that one script holds one way out.
    std::vector<std::string> script = start;
    script.push_back(way.line);
    // 0.2 s after the resume, while the count still shows its first number.
    UiDump counting = DumpAt(10.7, script, kAuto);
    EXPECT_FALSE(counting.has("StopUIPanel/StopWindow")) << counting.describe();
    const Widget* number = counting.find("InternalUIController/CountIn/CountInText");
    ASSERT_TRUE(number) << counting.describe();
    EXPECT_EQ(number->text, "3");
    EXPECT_EQ(Score(counting), scoreAtPause) << "the run stands still in the count";

    UiDump onAgain = DumpAt(22, script, kAuto);
    EXPECT_FALSE(onAgain.has("InternalUIController/CountIn")) << onAgain.describe();
    // Compared as numbers, since as text "1000" sorts before "900".
    EXPECT_GT(std::stoi(Score(onAgain)), std::stoi(scoreAtPause)) << "and goes on after it";
  }
}

TEST_F(CountInRunTest, APauseInsideTheCountHoldsTheRunAndTheNextResumeCountsAgain) {
  SeedProfile(kGuideDone);
  std::vector<std::string> script{At(2.5, "pad south"), At(10, "key escape"), At(10.5, "key enter")};
  // Enter at 10.5 is already in the script, but a dump at 10.4 comes before it.
  const std::string scoreAtPause = Score(DumpAt(10.4, script, kAuto));
  // Half a second after Enter, so inside the count.
  script.push_back(At(11.0, "key escape"));
  UiDump again = DumpAt(12.5, script, kAuto);
  EXPECT_TRUE(again.has("StopUIPanel/StopWindow/ResumrButton")) << again.describe();
  EXPECT_FALSE(again.has("InternalUIController/CountIn")) << again.describe();
  EXPECT_EQ(Score(again), scoreAtPause);

  script.push_back(At(12.6, "key enter"));
  UiDump counting = DumpAt(12.8, script, kAuto);
  const Widget* number = counting.find("InternalUIController/CountIn/CountInText");
  ASSERT_TRUE(number) << counting.describe();
  // "3" again: the count starts over instead of going on from where the second pause cut it.
  EXPECT_EQ(number->text, "3");
  UiDump onAgain = DumpAt(24, script, kAuto);
  EXPECT_FALSE(onAgain.has("InternalUIController/CountIn")) << onAgain.describe();
  EXPECT_GT(std::stoi(Score(onAgain)), std::stoi(scoreAtPause));
}

}  // namespace
}  // namespace rb::test
