// Taps are judged at the moment SDL stamped on them, not at the frame that reads them: the
// same key presses, sent through the SDL input backend, give the same grades and the same
// timing errors at any frame rate.
#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <numeric>

#include "SessionFixture.h"
#include "level/ComboController.h"
#include "level/Tile.h"
#include "platform/core/Input.h"
#include "platform/core/Time.h"
#include "platform/input/SdlInput.h"
#include "platform/scene/Ui.h"

namespace rb::test {
namespace {

class TapTimingTest : public SessionFixture {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    SessionFixture::SetUp();
    Input::reset();
    Screen::set(540, 960);
    input = std::make_unique<SdlInput>();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  void TearDown() override {
    input.reset();
    Input::reset();
    SessionFixture::TearDown();
  }
  // Plays the loaded track at `fps`, pressing Space at each of `taps` (seconds after the run
  // starts) as the app does: the key's events queued with their moment, the queue pumped with
  // the time the frame will reach, then the engine and the mixer step.
  void PlayAt(double fps, const std::vector<double>& taps) {
    const double dt = 1.0 / fps;
    const double origin = Time::unscaledTime();
    ctrl->StartRun();
    size_t next = 0;
    bool release = false;
    const auto space = ScriptControl::keyboard(Key::Space);
    for (int i = 0; i < int(fps * (taps.back() + 1)) && ctrl->outcome == "running"; ++i) {
      const double end = Time::unscaledTime() + dt;
      if (release) {
        ASSERT_TRUE(SdlInput::push(space, false, Time::unscaledTime(), end));
        release = false;
      } else if (next < taps.size() && origin + taps[next] <= end) {
        ASSERT_TRUE(SdlInput::push(space, true, origin + taps[next++], end));
        release = true;
      }
      input->pump(end);
      engine->runFixed(1, float(dt));
      audio->update(dt);
    }
  }
  std::unique_ptr<SdlInput> input;
};

TEST_F(TapTimingTest, TheSameTapsGiveTheSameJudgementAtEveryFrameRate) {
  // Dots a second apart after the lead-in; the perfect window is 50 ms either side.
  struct Tap {
    double offset;  // seconds from the dot's centre
    int grade;
  };
  const Tap taps[] = {{0.030, 1}, {-0.070, 2}, {0.0, 1}, {-0.045, 1}, {0.060, 2}};
  std::vector<BeatEvent> events;
  for (int i = 0; i < 5; ++i) events.push_back({1000 * (i + 1), 1});
  events.push_back({6500, 100});
  for (double fps : {30.0, 60.0, 144.0, 240.0}) {
    SCOPED_TRACE(fps);
    LoadTrack(events);
    const double leadIn = ctrl->tuning.delayTime;
    std::vector<double> at;
    for (int i = 0; i < 5; ++i) at.push_back(leadIn + (i + 1) + taps[i].offset);
    PlayAt(fps, at);
    EXPECT_TRUE(ctrl->deaths.empty());
    ASSERT_EQ(ctrl->hitTimings.size(), 5u);
    // The run's summary: errors +30, -70, 0, -45, +60 ms; perfect, great, perfect, perfect, great.
    const auto sum = ctrl->SummariseTiming();
    EXPECT_NEAR(sum.meanMs, -5, 1);
    EXPECT_NEAR(sum.spreadMs, 75, 1.5);  // from -45 to +30
    EXPECT_EQ(sum.perfect, 3);
    EXPECT_EQ(sum.great, 2);
    EXPECT_EQ(sum.longestStreak, 2);
    // 20 ms bins from -120 ms: -70 falls in the third, -45 in the fourth, +30 in the eighth (0
    // and +60 lie on bin edges, either side by a hair).
    EXPECT_EQ(sum.histogram[2], 1);
    EXPECT_EQ(sum.histogram[3], 1);
    EXPECT_EQ(sum.histogram[7], 1);
    EXPECT_EQ(std::accumulate(sum.histogram.begin(), sum.histogram.end(), 0), 5);
    for (int i = 0; i < 5; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(ctrl->hitTimings[size_t(i)].grade, taps[i].grade);
      // SDL stamps milliseconds.
      EXPECT_NEAR(ctrl->hitTimings[size_t(i)].error, taps[i].offset, 0.0015);
    }
    ctrl->ResetLevel();
    frames(1);
  }
}

TEST_F(TapTimingTest, TheAudioOffsetMovesTheJudgementWithTheSound) {
  // Sound heard 40 ms late: a tap 40 ms after the dot is on the beat as the player hears it.
  LoadTrack({{1000, 1}, {2000, 1}, {3000, 100}});
  ctrl->audioOffset = 0.040f;
  const double leadIn = ctrl->tuning.delayTime;
  PlayAt(60, {leadIn + 1.040, leadIn + 2.0 - 0.040});
  ASSERT_EQ(ctrl->hitTimings.size(), 2u);
  EXPECT_NEAR(ctrl->hitTimings[0].error, 0.0, 0.0015);
  EXPECT_EQ(ctrl->hitTimings[0].grade, 1);
  EXPECT_NEAR(ctrl->hitTimings[1].error, -0.080, 0.0015);
  EXPECT_EQ(ctrl->hitTimings[1].grade, 2);
}

TEST_F(TapTimingTest, EachHitsPopupSaysWhetherItWasEarlyOrLate) {
  LoadTrack({{1000, 1}, {2000, 1}, {3000, 1}, {4000, 100}});
  std::vector<std::string> marks;  // the popup's grade and its timing mark, "" when hidden
  Connection seen = ctrl->onPopup.add([&](ComboController& c, const std::string& state) {
    ASSERT_TRUE(c.timingText) << state;
    const bool shown = c.timingText->node()->activeSelf();
    marks.push_back(state + ":" + (shown ? c.timingText->text : ""));
    if (shown) {
      EXPECT_EQ(c.timingText->color,
                c.timingText->text == "Early" ? ComboController::kEarlyColor : ComboController::kLateColor);
    }
  });
  const double leadIn = ctrl->tuning.delayTime;
  PlayAt(60, {leadIn + 1.030, leadIn + 2 - 0.070, leadIn + 3});
  EXPECT_EQ(marks, (std::vector<std::string>{"Perfect:Late", "Great:Early", "Perfect:"}));
}

}  // namespace
}  // namespace rb::test
