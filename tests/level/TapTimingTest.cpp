// Taps are judged at the moment SDL stamped on them, not at the frame that reads them: the
// same key presses, sent through the SDL input backend, give the same grades and the same
// timing errors at any frame rate.
#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <numeric>

#include "SessionFixture.h"
#include "level/Ball.h"
#include "level/ComboController.h"
#include "level/Railway.h"
#include "level/Tile.h"
#include "platform/core/Input.h"
#include "platform/core/Time.h"
#include "platform/input/SdlInput.h"
#include "platform/render/DrawShift.h"
#include "platform/render/FrameBuilder.h"
#include "platform/render/MeshRenderer.h"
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
  void PlayAt(double fps, const std::vector<double>& taps, const std::function<void()>& afterFrame = {}) {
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
      if (afterFrame) afterFrame();
      audio->update(dt);
    }
  }
  // How far from where they lie the meshes under `root` are drawn (z; NaN when none is drawn).
  static float DrawnShift(const FrameData& f, const Node* root) {
    for (const CameraPass& pass : f.cameras)
      for (const auto* list : {&pass.opaque, &pass.transparent})
        for (const MeshDraw& d : *list) {
          const Node* n = d.renderer->node();
          for (const Node* p = n; p; p = p->parent())
            if (p == root) return d.model.transformPoint({}).z - n->position().z;
        }
    return std::nanf("");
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

TEST_F(TapTimingTest, AVisualOffsetMovesWhereTheTrackIsDrawnAndNotASingleJudgement) {
  std::vector<BeatEvent> events;
  for (int i = 0; i < 6; ++i) events.push_back({1000 * (i + 1), 1});
  events.push_back({7500, 100});
  struct Run {
    std::vector<std::pair<int, float>> hits;
    std::vector<double> railway;  // z after every frame
    int score = 0;
    float trackShift = 0, runnerShift = 0;
  };
  auto play = [&](float visualOffset) {
    Run run;
    LoadTrack(events);
    ctrl->visualOffset = visualOffset;
    const double leadIn = ctrl->tuning.delayTime;
    std::vector<double> at;
    const double offsets[] = {0.030, -0.070, 0.0, -0.045, 0.060, 0.010};
    for (int i = 0; i < 6; ++i) at.push_back(leadIn + (i + 1) + offsets[i]);
    int frame = 0;
    PlayAt(60, at, [&] {
      run.railway.push_back(ctrl->stage.railway->ExactZ());
      if (++frame != 60 * 3) return;
      FrameData f;
      FrameBuilder::build(*engine, f);
      run.trackShift = DrawnShift(f, ctrl->goAllDotParent);
      run.runnerShift = DrawnShift(f, ctrl->mainBall->node());
    });
    for (int i = 0; i < 60 * 5 && ctrl->outcome == "running"; ++i) frames(1);
    for (const auto& h : ctrl->hitTimings) run.hits.push_back({h.grade, h.error});
    run.score = ctrl->currentGameData.Score;
    EXPECT_TRUE(ctrl->deaths.empty());
    EXPECT_EQ(ctrl->outcome, "finished");
    ctrl->ResetLevel();
    frames(1);
    return run;
  };
  const Run plain = play(0);
  const Run offset = play(0.120f);
  ASSERT_EQ(plain.hits.size(), 6u);
  EXPECT_EQ(offset.hits, plain.hits) << "the same grades and errors";
  EXPECT_EQ(offset.score, plain.score);
  EXPECT_EQ(offset.railway, plain.railway) << "the railway runs the same course";
  EXPECT_FLOAT_EQ(plain.trackShift, 0);
  EXPECT_NEAR(offset.trackShift, -0.120f * ctrl->Speed, 1e-4) << "the track drawn 120 ms of railway nearer";
  EXPECT_FLOAT_EQ(plain.runnerShift, 0);
  EXPECT_FLOAT_EQ(offset.runnerShift, 0) << "the runner drawn where it is";
}

// Tapped as a player hears and sees it into every loop of an endless run (each faster, with a
// raised pitch): the audio offset's lateness is taken off at each loop's pace, so every tap on
// the heard beat is perfect, and the track is drawn nearer by the visual offset at that pace.
TEST_F(TapTimingTest, TapsIntoTheLaterEndlessLoopsHoldTheOffsetsAtEachLoopsPace) {
  std::vector<BeatEvent> events;
  // The loop runs on well past its dots: the track recycles what lies 50 units behind the
  // runner, in time for the next loop.
  for (int i = 0; i < 4; ++i) events.push_back({700 + 600 * i, 1});
  events.push_back({9000, 100});
  LoadTrack(events, 10, {0, 0.1f, 0.2f});
  ctrl->audioOffset = 0.100f;
  ctrl->visualOffset = 0.050f;
  ctrl->SetIfiniteMode(true);
  std::vector<double> dots;  // z of every dot of the three loops
  for (int loop = 0; loop < 3; ++loop)
    for (const Tile* t : ctrl->allTileCopy) dots.push_back(ctrl->gameOverLength * float(loop) + t->CentreZ());
  ASSERT_EQ(dots.size(), 12u);

  const double dt = 1.0 / 60;
  const auto space = ScriptControl::keyboard(Key::Space);
  ctrl->StartRun();
  size_t next = 0;
  bool release = false;
  std::vector<float> shiftPerLoop(3, 0);
  for (int i = 0; i < 60 * 45 && ctrl->outcome == "running"; ++i) {
    const double now = Time::unscaledTime(), end = now + dt;
    if (release) {
      ASSERT_TRUE(SdlInput::push(space, false, now, end));
      release = false;
    } else if (next < dots.size() && ctrl->Playing) {
      // When the railway, at this loop's speed, reaches the dot, heard the audio offset later.
      const double speed = double(ctrl->Speed) * ctrl->LoopPace();
      const double at = now + (dots[next] - ctrl->stage.railway->ExactZ()) / speed + ctrl->audioOffset;
      if (at <= end) {
        ASSERT_TRUE(SdlInput::push(space, true, std::max(at, now), end));
        release = true;
        ++next;
      }
    }
    input->pump(end);
    engine->runFixed(1, float(dt));
    shiftPerLoop[size_t(std::min(ctrl->IfiniteCount(), 2))] = ctrl->trackDrawShift->offset.z;
    audio->update(dt);
  }
  EXPECT_EQ(ctrl->outcome, "finished");
  EXPECT_TRUE(ctrl->deaths.empty());
  ASSERT_EQ(ctrl->hitTimings.size(), 12u);
  for (size_t i = 0; i < 12; ++i) {
    SCOPED_TRACE("loop " + std::to_string(i / 4 + 1) + " dot " + std::to_string(i % 4));
    // SDL stamps milliseconds; a loop's pace wrongly left out of the offset would be 9 or 17 ms.
    EXPECT_NEAR(ctrl->hitTimings[i].error, 0.0, 0.0025);
    EXPECT_EQ(ctrl->hitTimings[i].grade, 1);
  }
  const float pace[] = {1.f, 1.1f, 1.2f};
  for (int loop = 0; loop < 3; ++loop)
    EXPECT_NEAR(shiftPerLoop[size_t(loop)], -0.050f * ctrl->Speed * pace[loop], 1e-4) << "loop " << loop + 1;
}

}  // namespace
}  // namespace rb::test
