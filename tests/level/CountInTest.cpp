// The resume's count-in: the beat found in the dots' times, the count planned on it, and the
// session playing it (the level standing still while the rewound music leads up to the pause
// point, in step with the railway after it, a pause inside it, the lead-in, a later loop).
#include "level/CountIn.h"

#include <cmath>
#include <cstdint>

#include "SessionFixture.h"
#include "level/Railway.h"
#include "platform/scene/Node.h"
#include "platform/scene/Ui.h"

namespace rb::test {
namespace {

std::vector<double> Steady(double from, double gap, int n) {
  std::vector<double> t;
  for (int i = 0; i < n; ++i) t.push_back(from + gap * i);
  return t;
}

TEST(SongBeatTest, FindsTheBeatInTheDotsOrSaysThereIsNone) {
  struct Case {
    const char* name;
    std::vector<double> times;
    double period;  // 0: no clear beat
  };
  // Quarters with an eighth in every other bar, and a few dots played 5 ms off.
  std::vector<double> mixed = Steady(1.0, 0.5, 40);
  for (int bar = 0; bar < 10; bar += 2) mixed.push_back(1.25 + 2.0 * bar);
  std::vector<double> jittered = Steady(1.0, 0.5, 40);
  for (size_t i = 0; i < jittered.size(); i += 3) jittered[i] += (i % 2 ? 0.005 : -0.005);
  // Gaps drawn from 0.2-1.2 s: no grid fits most of them.
  std::vector<double> loose{1.0};
  uint32_t seed = 12345;
  for (int i = 0; i < 60; ++i) {
    seed = seed * 1664525u + 1013904223u;
    loose.push_back(loose.back() + 0.2 + double(seed >> 8) / double(1u << 24));
  }
  // A long press's points and a partner's coin land within a few ms of their dot.
  std::vector<double> doubled = Steady(2.0, 0.6, 30);
  for (int i = 0; i < 30; i += 2) doubled.push_back(2.0 + 0.6 * i + 0.01);
  const Case cases[] = {
      {"steady 120 BPM", Steady(1.0, 0.5, 30), 0.5},
      {"quarters and eighths", mixed, 0.5},
      {"played a little off", jittered, 0.5},
      {"300 BPM folds to 150", Steady(0.0, 0.2, 40), 0.4},
      {"a dot every 2.4 s folds to 100 BPM", Steady(3.0, 2.4, 20), 0.6},
      {"onsets within 60 ms are one", doubled, 0.6},
      {"no grid", loose, 0},
      {"too few dots", Steady(1.0, 0.5, 4), 0},
      {"none", {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SongBeat beat = SongBeat::FromDotTimes(c.times);
    EXPECT_EQ(beat.clear(), c.period > 0);
    EXPECT_NEAR(beat.period(), c.period, 2e-3);
  }
}

TEST(CountInTest, NumbersFallOnTheBeatNearestThePauseAnchoredAtTheNearestDot) {
  // 120 BPM from 1 s, then after a break the dots come back half a beat later.
  std::vector<double> times = Steady(1.0, 0.5, 10);
  for (double t : Steady(10.25, 0.5, 10)) times.push_back(t);
  const SongBeat beat = SongBeat::FromDotTimes(times);
  ASSERT_NEAR(beat.period(), 0.5, 1e-9);
  struct Case {
    double pause;
    double start;  // the "3"
  };
  const Case cases[] = {
      {3.3, 2.0},     // nearest beat 3.5: the "1" runs 3.0-3.3
      {3.1, 1.5},     // nearest beat 3.0: the "1" runs 2.5-3.1, a beat and a fifth
      {12.1, 10.75},  // the second stretch's phase: nearest dot 12.25
      {0.2, -1.5},    // before the first dot the grid reaches back from it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pause);
    const CountIn count = CountIn::Before(beat, c.pause);
    EXPECT_NEAR(count.start, c.start, 1e-9);
    EXPECT_EQ(count.end, c.pause);
    EXPECT_GE(count.length(), 2.5 * 0.5 - 1e-9);
    EXPECT_LE(count.length(), 3.5 * 0.5 + 1e-9);
    EXPECT_EQ(count.NumberAt(c.start), 3);
    EXPECT_EQ(count.NumberAt(c.start + 0.49), 3);
    EXPECT_EQ(count.NumberAt(c.start + 0.51), 2);
    EXPECT_EQ(count.NumberAt(c.start + 1.01), 1);
    EXPECT_EQ(count.NumberAt(c.pause - 1e-6), 1);
    EXPECT_EQ(count.NumberAt(c.pause), 0);
  }
  // Without a beat: half a second a number, ending at the pause.
  const CountIn fixed = CountIn::Before(SongBeat{}, 7.3);
  EXPECT_NEAR(fixed.start, 5.8, 1e-9);
  EXPECT_EQ(fixed.NumberAt(5.8), 3);
  EXPECT_EQ(fixed.NumberAt(6.4), 2);
  EXPECT_EQ(fixed.NumberAt(6.9), 1);
  EXPECT_EQ(fixed.NumberAt(7.3), 0);
}

// A tap every half second from 1 s (120 BPM), the end half a second after the last.
std::vector<BeatEvent> Beats(int n) {
  std::vector<BeatEvent> e;
  for (int i = 0; i < n; ++i) e.push_back({1000 + 500 * i, 1});
  e.push_back({1000 + 500 * n, 100});
  return e;
}

class CountInSessionTest : public SessionFixture {
 protected:
  std::string Shown() const {
    Node* n = Hud()->goCountIn;
    return n && n->activeInHierarchy() ? Hud()->countInText->text : "";
  }
  // Runs auto-played frames until the railway is `songTime` seconds into the current loop.
  void RunTo(double songTime) {
    for (int i = 0; i < 60 * 60 && ctrl->RailwaySongTime() < songTime; ++i) frames(1);
    ASSERT_GE(ctrl->RailwaySongTime(), songTime);
  }
  // The largest gap between the railway's place in the song and the music over `n` frames.
  double DriftOver(int n) {
    double drift = 0;
    for (int i = 0; i < n; ++i)
      frames(1, [&] { drift = std::max(drift, std::abs(ctrl->RailwaySongTime() - ctrl->maudioSource.time())); });
    return drift;
  }
  struct Counted {
    std::vector<std::string> numbers;  // as they came up
    std::vector<double> musicAt;       // the music's clock when each came up
    int frames = 0;
    double firstMusic = -1;  // the music's clock in the count's first frame
    bool railwayStill = true;
  };
  // Frames until the count is over (or `limit`).
  Counted PlayCount(int limit = 600) {
    Counted c;
    const double z = ctrl->stage.railway->ExactZ();
    for (int i = 0; i < limit && ctrl->CountingIn(); ++i) {
      frames(1, [&] {
        if (!ctrl->CountingIn()) return;
        ++c.frames;
        if (c.firstMusic < 0 && ctrl->maudioSource.isPlaying()) c.firstMusic = ctrl->maudioSource.time();
        if (ctrl->stage.railway->ExactZ() != z) c.railwayStill = false;
        const std::string s = Shown();
        if (c.numbers.empty() || c.numbers.back() != s) {
          c.numbers.push_back(s);
          c.musicAt.push_back(ctrl->maudioSource.time());
        }
      });
    }
    return c;
  }
};

TEST_F(CountInSessionTest, AResumeCountsInOnTheBeatWithTheMusicRewoundAndGoesOnInStep) {
  LoadTrack(Beats(30));
  ctrl->autoPlay = true;
  ctrl->StartRun();
  RunTo(5.3);
  ASSERT_TRUE(ctrl->maudioSource.isPlaying());
  const double pausedSong = ctrl->RailwaySongTime();
  const double pausedMusic = ctrl->maudioSource.time();
  ctrl->Pause(true);
  frames(30);
  EXPECT_FALSE(ctrl->maudioSource.isPlaying());

  ctrl->Pause(false);
  EXPECT_FALSE(ctrl->Playing) << "the level waits for the count";
  EXPECT_EQ(Shown(), "3");
  const CountIn plan = *ctrl->CurrentCountIn();
  EXPECT_NEAR(plan.beat, 0.5, 1e-6);
  EXPECT_NEAR(plan.end, pausedSong, 1e-9);
  const Counted c = PlayCount();
  ASSERT_FALSE(ctrl->CountingIn());
  EXPECT_TRUE(c.railwayStill);
  // The music is rewound by the count's length (its clock stood a frame's mix ahead of the
  // railway at the pause) to the beat the count starts on.
  EXPECT_NEAR(c.firstMusic, pausedMusic - plan.length(), kDt + 1e-6);
  EXPECT_NEAR(c.firstMusic, plan.start, 1e-6);
  ASSERT_EQ(c.numbers, (std::vector<std::string>{"3", "2", "1"}));
  for (size_t i = 0; i < 3; ++i) {
    // Each number comes up in the first frame on or after its beat of the song (1 s + k/2).
    const double beats = (c.musicAt[i] - 1.0) / 0.5;
    EXPECT_LT(beats - std::floor(beats + 1e-6), kDt / 0.5 + 1e-6) << "number " << c.numbers[i];
  }
  EXPECT_NEAR(c.frames * kDt, plan.length(), kDt);
  EXPECT_TRUE(ctrl->Playing);
  EXPECT_EQ(Shown(), "");
  EXPECT_LT(DriftOver(60), 1e-3) << "the railway goes on with the music it left";
  for (int i = 0; i < 60 * 20 && ctrl->outcome == "running"; ++i) frames(1);
  EXPECT_EQ(ctrl->outcome, "finished");
  EXPECT_TRUE(ctrl->deaths.empty());
}

TEST_F(CountInSessionTest, APauseInsideTheCountHoldsAndTheNextResumeCountsFromTheSamePoint) {
  LoadTrack(Beats(30));
  ctrl->autoPlay = true;
  ctrl->StartRun();
  RunTo(6.1);
  const double pausedMusic = ctrl->maudioSource.time();
  const double z = ctrl->stage.railway->ExactZ();
  ctrl->Pause(true);
  ctrl->Pause(false);
  const CountIn first = *ctrl->CurrentCountIn();
  frames(40);
  ASSERT_TRUE(ctrl->CountingIn());
  ctrl->Pause(true);
  EXPECT_FALSE(ctrl->CountingIn());
  EXPECT_FALSE(ctrl->Playing);
  EXPECT_EQ(Shown(), "");
  frames(120);
  EXPECT_FALSE(ctrl->maudioSource.isPlaying());
  EXPECT_EQ(ctrl->stage.railway->ExactZ(), z);

  ctrl->Pause(false);
  const CountIn again = *ctrl->CurrentCountIn();
  EXPECT_EQ(again.start, first.start);
  EXPECT_EQ(again.end, first.end);
  const Counted c = PlayCount();
  EXPECT_NEAR(c.firstMusic, again.start, 1e-6);
  EXPECT_NEAR(c.firstMusic, pausedMusic - again.length(), kDt + 1e-6);
  EXPECT_TRUE(c.railwayStill);
  EXPECT_LT(DriftOver(60), 1e-3);
}

TEST_F(CountInSessionTest, InTheLeadInTheCountIsSilentAndTheMusicStillComesInOnItsBeat) {
  LoadTrack(Beats(30));
  ctrl->autoPlay = true;
  ctrl->StartRun();
  frames(10);
  ctrl->Pause(true);
  ctrl->Pause(false);
  const Counted c = PlayCount();
  EXPECT_EQ(c.numbers, (std::vector<std::string>{"3", "2", "1"}));
  EXPECT_LT(c.firstMusic, 0) << "no music in the count";
  EXPECT_TRUE(c.railwayStill);
  for (int i = 0; i < 600 && !ctrl->maudioSource.isPlaying(); ++i) frames(1);
  ASSERT_TRUE(ctrl->maudioSource.isPlaying());
  EXPECT_LT(DriftOver(120), 1e-3);
}

TEST_F(CountInSessionTest, InAFasterEndlessLoopTheCountRunsAtTheLoopsPace) {
  // Long enough a loop for the track to be recycled into the next one.
  std::vector<BeatEvent> e;
  for (int i = 0; i < 16; ++i) e.push_back({1000 + 500 * i, 1});
  e.push_back({14000, 100});
  LoadTrack(e, 10, {0, 0.25f, 0.5f});
  ctrl->autoPlay = true;
  ctrl->SetIfiniteMode(true);
  ctrl->StartRun();
  for (int i = 0; i < 60 * 60 && ctrl->IfiniteCount() < 1; ++i) frames(1);
  ASSERT_EQ(ctrl->IfiniteCount(), 1);
  RunTo(4.2);
  ASSERT_TRUE(ctrl->maudioSource.isPlaying());
  ctrl->Pause(true);
  ctrl->Pause(false);
  const CountIn plan = *ctrl->CurrentCountIn();
  EXPECT_NEAR(plan.beat, 0.5, 1e-6) << "the song's beat, in seconds of song";
  const Counted c = PlayCount();
  EXPECT_EQ(c.numbers, (std::vector<std::string>{"3", "2", "1"}));
  EXPECT_TRUE(c.railwayStill);
  EXPECT_NEAR(c.firstMusic, plan.start, 1e-6);
  EXPECT_NEAR(c.frames * kDt, plan.length() / 1.25, kDt) << "a loop a quarter faster counts a quarter faster";
  EXPECT_LT(DriftOver(60), 1e-3);
  for (int i = 0; i < 60 * 60 && ctrl->outcome == "running"; ++i) frames(1);
  EXPECT_EQ(ctrl->outcome, "finished");
  EXPECT_TRUE(ctrl->deaths.empty());
}

TEST_F(CountInSessionTest, ATrackWithoutABeatCountsHalfSeconds) {
  std::vector<BeatEvent> e;
  for (int ms : {1000, 1700, 3100, 3500, 5200, 5400, 7600}) e.push_back({ms, 1});
  e.push_back({9000, 100});
  LoadTrack(e);
  ASSERT_FALSE(ctrl->Beat().clear());
  ctrl->autoPlay = true;
  ctrl->StartRun();
  RunTo(4.0);
  ctrl->Pause(true);
  ctrl->Pause(false);
  EXPECT_NEAR(ctrl->CurrentCountIn()->length(), 1.5, 1e-9);
  const Counted c = PlayCount();
  EXPECT_EQ(c.numbers, (std::vector<std::string>{"3", "2", "1"}));
  EXPECT_NEAR(c.frames * kDt, 1.5, kDt);
  EXPECT_LT(DriftOver(60), 1e-3);
}

}  // namespace
}  // namespace rb::test
