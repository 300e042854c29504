// The session controller on made-up tracks: taps and where they count, a dot passed unhit,
// the endless loops' speeds, pitches and lead-ins, pause against the music, the cold-start
// loading screen and the next level.
#include <algorithm>
#include <cmath>

#include "../analytics/AnalyticsTestContext.h"
#include "SessionFixture.h"
#include "ads/ADUtility.h"
#include "analytics/AnalyticsPorts.h"
#include "analytics/AnalyticsUtility.h"
#include "data/DataCfg.h"
#include "data/bd_const.h"
#include "level/Railway.h"
#include "level/Tile.h"
#include "platform/core/Input.h"
#include "platform/core/Json.h"
#include "platform/core/Time.h"
#include "platform/sdk/AdScriptedSdk.h"
#include "platform/sdk/AnalyticsRecorder.h"
#include "platform/sdk/SdkPorts.h"
#include "platform/store/MemorySettingsStore.h"
#include "profile/GameCacheData.h"
#include "ui/kit/Kit.h"

namespace rb::test {
namespace {

// Taps a second apart from 1 s, then the end a second after the last.
std::vector<BeatEvent> Taps(int n) {
  // Payload 1 is a dot to tap and 100 the end of the track. `Taps(3)` gives dots at 1000, 2000 and
  // 3000 ms and the end at 4000.
  std::vector<BeatEvent> e;
  for (int i = 0; i < n; ++i) e.push_back({1000 + 1000 * i, 1});
  e.push_back({1000 + 1000 * n, 100});
  return e;
}

class SessionTest : public SessionFixture {
 protected:
  // The press and the release each get a frame of their own, so the game sees both; a tap
  // therefore moves the run on by two frames.
  void Tap(Vec2 at) {
    Input::press(at);
    frames(1);
    Input::release(at);
    frames(1);
  }
  // The runner's place across the track, measured from the railway so that only lane changes show
  // in it.
  float RunnerX() const { return ctrl->GetRunnerPosition().x - ctrl->GetRailwayPosition().x; }
};

TEST_F(SessionTest, TapsInTheTopTenthAreIgnoredElsewhereAMissedTapKills) {
  LoadTrack(Taps(3));
  ctrl->StartRun();
  frames(5);
  ctrl->Invincible = false;  // past the start-of-run grace
  const float x0 = RunnerX();
  const float h = float(Screen::height());
  // Screen y grows upwards, so 0.95 of the height lies in the top tenth. The 30 frames after it
  // leave half a second for a hop to show.
  Tap({270, h * 0.95f});
  frames(30);
  EXPECT_EQ(RunnerX(), x0) << "no hop";
  EXPECT_TRUE(ctrl->deaths.empty());
  EXPECT_TRUE(ctrl->Playing);

  // Same x as before, only lower. About 37 frames, some 0.6 s, have run by now, and the first dot
  // is a full second into the song, so there is nothing to hit.
  Tap({270, h * 0.5f});
  ASSERT_EQ(ctrl->deaths.size(), 1u) << "nothing is in range yet, so the tap is fatal";
  EXPECT_EQ(ctrl->deaths[0].type, 1);
  EXPECT_FALSE(ctrl->Playing);
}

TEST_F(SessionTest, TapsOverTheUiAreIgnored) {
  LoadTrack(Taps(3));
  ctrl->StartRun();
  frames(5);
  ctrl->Invincible = false;
  // A panel over the whole screen catches the tap before the level does. It needs a frame after
  // its creation, and another after `destroy`, before the tap's outcome can be trusted to reflect
  // the change.
  Node* cover = kit::panel(ctrl->uiRootNode, {.name = "Cover", .anchor = kit::Anchor::Fill});
  frames(1);
  const Vec2 middle{float(Screen::width()) / 2, float(Screen::height()) / 2};
  Tap(middle);
  frames(10);
  EXPECT_TRUE(ctrl->deaths.empty());
  EXPECT_TRUE(ctrl->Playing);
  cover->destroy();
  frames(1);
  Tap(middle);
  EXPECT_EQ(ctrl->deaths.size(), 1u) << "the same tap without the panel reaches the lane curve";
}

// Takes the place of the death screen by plain assignment to `deathUIPanel`. It is shown some time
// after the death itself, so a non-empty `types` also tells a test that the wait is over.
class RecordingDeath : public DeathUIPanel {
 public:
  std::vector<int> types;
  void Show(const GameData&, int type) override { types.push_back(type); }
};

TEST_F(SessionTest, AReviveRewindsAndTheMusicComesBackInStepWithTheRailway) {
  struct Case {
    const char* name;
    int firstTapMs;  // the dot let pass
    bool leadInAgain;
  };
  // The rewind is 1.5 s of track: an early death goes back to z = 0 and the whole lead-in
  // plays again; a later one resumes the music at once from the rewound point.
  for (const Case& c : {Case{"early death", 1000, true}, Case{"late death", 6000, false}}) {
    SCOPED_TRACE(c.name);
    RecordingDeath death;
    // The track is laid out relative to its first dot: the late case has dots at 6 s and 9 s and
    // ends at 12 s.
    LoadTrack({{c.firstTapMs, 1}, {c.firstTapMs + 3000, 1}, {c.firstTapMs + 6000, 100}});
    ctrl->deathUIPanel = &death;
    ctrl->StartRun();
    if (c.leadInAgain) {
      // A tap with nothing in range half a second in.
      frames(30);
      ctrl->Invincible = false;
      Tap({float(Screen::width()) / 2, float(Screen::height()) / 2});
    }
    for (int i = 0; i < 60 * 12 && death.types.empty(); ++i) frames(1);
    ASSERT_EQ(death.types, std::vector<int>{c.leadInAgain ? 1 : 2});
    const float deathZ = ctrl->revivePos.z;
    ctrl->Revive();
    // At speed 10 the rewind is 15 units. The early death comes after about 5 units, so the result
    // is held at 0; the late one is more than 60 units in and keeps a point well past the lead-in.
    const float back = std::max(0.f, deathZ - ctrl->tuning.backwardTime * ctrl->Speed);
    EXPECT_NEAR(ctrl->GetRailwayPosition().z, back, 1e-3);
    if (c.leadInAgain) {
      EXPECT_EQ(back, 0.f);
    }
    // From here the run has to hit its dots by itself, so that reaching the end depends only on
    // the revive.
    ctrl->autoPlay = true;
    ctrl->ReviveStart();
    frames(1);
    EXPECT_EQ(ctrl->maudioSource.isPlaying(), !c.leadInAgain);
    double drift = 0;
    int synced = 0;
    for (int i = 0; i < 60 * 12 && ctrl->outcome == "running"; ++i)
      frames(1, [&] {
        if (!ctrl->maudioSource.isPlaying() || !ctrl->Playing) return;
        // The railway's place in song time: its distance at the song's speed, less the lead-in
        // that comes before the first sample. The check runs between game logic and mixer, so both
        // clocks are read for the same moment.
        const double songTime = ctrl->stage.railway->ExactZ() / ctrl->Speed - ctrl->tuning.delayTime;
        drift = std::max(drift, std::abs(songTime - ctrl->maudioSource.time()));
        ++synced;
      });
    // Without this count, music that never played would leave the drift at 0 and pass.
    EXPECT_GT(synced, 60);
    EXPECT_LT(drift, 1e-3);
    EXPECT_EQ(ctrl->outcome, "finished");
    EXPECT_EQ(ctrl->currentGameData.ReviveTime, 1);
    // `death` lives for one pass of the loop, so the controller must let go of it before the next
    // case loads.
    ctrl->deathUIPanel = nullptr;
    ctrl->autoPlay = false;
  }
}

TEST_F(SessionTest, AHealthToSpareTakesAMissWithItsInvincibilityAndTheLastHealthEndsTheRun) {
  // A static setting shared with other tests; `Reset` at the end puts it back. One second keeps
  // the spell short enough to outlast below.
  bd_const::InvincibleTime = 1;
  const Vec2 middle{float(Screen::width()) / 2, float(Screen::height()) / 2};
  struct Case {
    const char* name;
    bool passDot;  // the miss: the first dot let pass, else a tap with nothing in range
    int deathType;
  };
  for (const Case& c : {Case{"a mis-tap", false, 1}, Case{"a dot passed unhit", true, 2}}) {
    SCOPED_TRACE(c.name);
    LoadTrack({{1000, 1}, {4000, 1}, {7000, 1}, {9000, 100}});
    ASSERT_EQ(ctrl->hp, 1) << "a run starts with one health";
    ctrl->hp += 1;  // what the home screen's add-health reward does
    ctrl->StartRun();
    EXPECT_EQ(Hud()->hpText->text, "2") << "the HUD shows the health the run starts with";
    // A passed dot leaves the front of the list, so a changed front means the dot has been dealt
    // with.
    Tile* first = ctrl->allTileCopy.front();
    if (c.passDot) {
      for (int i = 0; i < 60 * 5 && ctrl->allTileCopy.front() == first; ++i) frames(1);
      EXPECT_NE(ctrl->allTileCopy.front(), first) << "the dot paid for is passed";
    } else {
      frames(5);
      ctrl->Invincible = false;  // past the start-of-run grace
      Tap(middle);
    }
    EXPECT_TRUE(ctrl->deaths.empty());
    EXPECT_TRUE(ctrl->Playing);
    EXPECT_EQ(ctrl->hp, 1);
    EXPECT_EQ(Hud()->hpText->text, "1");
    EXPECT_TRUE(Hud()->isInvincible) << "the countdown shows";
    ASSERT_TRUE(ctrl->IsHpInvincible());
    // With the general flag off, only the invincibility bought with the health is left to protect
    // the runner from this tap.
    ctrl->Invincible = false;
    Tap(middle);
    EXPECT_TRUE(ctrl->deaths.empty()) << "a miss while invincible costs nothing";
    EXPECT_EQ(ctrl->hp, 1);

    // The spell ends; the next miss, on the last health, ends the run.
    for (int i = 0; i < 70; ++i) frames(1);
    ASSERT_FALSE(ctrl->IsHpInvincible());
    ctrl->Invincible = false;
    if (c.passDot) {
      for (int i = 0; i < 60 * 5 && ctrl->deaths.empty(); ++i) frames(1);
    } else {
      Tap(middle);
    }
    ASSERT_EQ(ctrl->deaths.size(), 1u);
    EXPECT_EQ(ctrl->deaths[0].type, c.deathType);
    EXPECT_FALSE(ctrl->Playing);
    // The reset brings the health back to one, which the next case expects at its start.
    ctrl->ResetLevel();
    EXPECT_EQ(ctrl->hp, 1);
  }
  bd_const::Reset();
}

TEST_F(SessionTest, TheFailEventAfterTheLastReviveGivesTheProgressInWholePercentRoundedUp) {
  FixedAnalyticsContext context;
  RecordingAnalyticsSdk sdk;
  PortPlug sdkPlug = SdkPorts::analytics.plug(sdk);
  // The analytics state is static, so it is cleared both before the run and after it.
  AnalyticsUtility::Reset();
  UseAnalyticsContext(context);
  LoadTrack(Taps(3));
  ctrl->StartRun();
  // With no revive left the death leads on to the fail event instead of waiting for the player's
  // choice.
  ctrl->FuHuoCiShuAD = 5;  // no revive left
  for (int i = 0; i < 60 * 5 && ctrl->deaths.empty(); ++i) frames(1);
  ASSERT_EQ(ctrl->deaths.size(), 1u);
  const float progress = ctrl->currentGameData.Progress;
  // Only a fractional percent can show the rounding: 23.4 has to be reported as 24, while 24.0
  // would pass with any rounding.
  ASSERT_GT(progress * 100, std::floor(progress * 100)) << "the progress is not a whole percent";
  frames(60 * 2 + 5);  // the death's wait
  const RecordingAnalyticsSdk::Record* fail = nullptr;
  for (const auto& r : sdk.records)
    if (r.event == "Level_Fail") fail = &r;
  // The reset comes before the ASSERTs that follow, since a failed one leaves the test at once.
  AnalyticsUtility::Reset();
  ASSERT_TRUE(fail) << "no fail event";
  const AnalyticsValue* rate = fail->props.find("Rate");
  ASSERT_TRUE(rate);
  EXPECT_EQ(*rate, AnalyticsValue(std::ceil(progress * 100.f)));
}

TEST_F(SessionTest, AReviveInAFasterLoopWaitsOutItsLeadInAtTheLoopsPace) {
  RecordingDeath death;
  // The second loop adds a quarter to the pace: 12.5 units a second in place of 10.
  LoadTrack({{1000, 1}, {4000, 1}, {6000, 100}}, 10, {0, 0.25f, 0.25f});
  ctrl->deathUIPanel = &death;
  const float L = ctrl->gameOverLength;
  ctrl->autoPlay = true;
  ctrl->SetIfiniteMode(true);
  ctrl->StartRun();
  // `IfiniteCount` counts finished loops, so 1 means the second loop has just begun.
  for (int i = 0; i < 60 * 20 && ctrl->currentGameData.IfiniteCount == 0; ++i) frames(1);
  ASSERT_EQ(ctrl->currentGameData.IfiniteCount, 1);
  // The second loop's first dot let pass: the rewind lands inside the loop's lead-in.
  ctrl->autoPlay = false;
  for (int i = 0; i < 60 * 10 && death.types.empty(); ++i) frames(1);
  ASSERT_EQ(death.types, std::vector<int>{2});
  ctrl->Revive();
  // The loop's first dot lies 10 units after its lead-in ends and the rewind takes back 15, so the
  // railway lands roughly 5 units before that end.
  ASSERT_LT(ctrl->GetRailwayPosition().z, L + ctrl->Speed * ctrl->tuning.delayTime) << "rewound into the lead-in";
  ctrl->autoPlay = true;
  ctrl->ReviveStart();
  double drift = 0;
  int synced = 0;
  for (int i = 0; i < 60 * 10 && ctrl->currentGameData.IfiniteCount == 1 && ctrl->outcome == "running"; ++i)
    frames(1, [&] {
      if (!ctrl->maudioSource.isPlaying() || !ctrl->Playing || ctrl->isDelayPlay) return;
      // `Speed` stays at the song's base value in a faster loop. That still gives song time,
      // because the pitch speeds up the clip by the same factor: one second at 12.5 units covers
      // 1.25 s of song, and the clip moves on by 1.25 s too.
      const double songTime = (ctrl->stage.railway->ExactZ() - L) / ctrl->Speed - ctrl->tuning.delayTime;
      drift = std::max(drift, std::abs(songTime - ctrl->maudioSource.time()));
      ++synced;
    });
  EXPECT_GT(synced, 60);
  EXPECT_LT(drift, 1e-3) << "the music came in " << drift * 1000 << " ms off the track";
  EXPECT_EQ(ctrl->deaths.size(), 1u) << "no death after the revive";
  ctrl->deathUIPanel = nullptr;
}

TEST_F(SessionTest, ADotPassedUnhitKillsWithType2AndStaysPending) {
  LoadTrack(Taps(2));
  // Kept to show that the dot that killed is still at the front afterwards; unlike a dot paid for
  // with a health, it isn't taken off the list.
  Tile* first = ctrl->allTileCopy.front();
  ctrl->StartRun();
  for (int i = 0; i < 600 && ctrl->deaths.empty(); ++i) frames(1);
  ASSERT_EQ(ctrl->deaths.size(), 1u);
  EXPECT_EQ(ctrl->deaths[0].type, 2);
  EXPECT_EQ(ctrl->deaths[0].direction, 1) << "the runner was on the left lane";
  EXPECT_EQ(ctrl->allTileCopy.front(), first);
  // The death comes only after the dot's centre has gone by, not on reaching it.
  EXPECT_GT(ctrl->GetRailwayPosition().z, first->CentreZ());
  EXPECT_FALSE(ctrl->maudioSource.isPlaying()) << "a death pauses the music";
}

TEST_F(SessionTest, EndlessLoopsRunFasterWithRaisedPitchAndMeetTheirMusicOnTheFirstBeat) {
  // Long enough that the track recycled 50 units behind the runner is ahead of it again.
  LoadTrack(Taps(10), 10, {0, 0.1f, 0.2f});
  // The length of one loop: loop n starts at n times this distance, counting from 0.
  const float L = ctrl->gameOverLength;
  const float delay = ctrl->tuning.delayTime;
  ctrl->autoPlay = true;
  ctrl->SetIfiniteMode(true);
  ctrl->StartRun();
  struct Loop {
    float speed, pitch, leadIn, startZ;
  };
  std::vector<Loop> loops;
  int seen = 0;
  std::vector<double> musicAtRestart;
  double drift[3] = {0, 0, 0};  // per loop: the railway's place in the song against the music
  bool waiting = false, finishFlagRight = true;
  for (int i = 0; i < 60 * 60 && ctrl->outcome == "running"; ++i) {
    frames(1, [&] {
      const int loop = ctrl->currentGameData.IfiniteCount;
      // Compared on each frame, so a flag that came too early or dropped out again would be
      // caught, not just its value at the end.
      finishFlagRight = finishFlagRight && ctrl->IfiniteFinish() == (loop > 1);
      // A change of the count marks the first frame of a new loop, when its speed, pitch and
      // lead-in have just been set.
      if (loop != seen) {
        seen = loop;
        // The lead-in as set in this frame's loop switch (it has run for this frame since).
        loops.push_back({ctrl->stage.railway->SpeedForward, ctrl->maudioSource.pitch(),
                         ctrl->endlessDelayPlayTimer + kDt, float(ctrl->stage.railway->ExactZ())});
        waiting = true;
      }
      // The first frame after the lead-in. The mixer hasn't run since, so the music's time here
      // shows where it was started from.
      if (waiting && !ctrl->isEndlessDelayPlay) {
        waiting = false;
        musicAtRestart.push_back(ctrl->maudioSource.time());
      }
      if (!waiting && ctrl->maudioSource.isPlaying() && ctrl->Playing) {
        // The start of the current loop is taken off first, so the same formula serves all three
        // loops. Dividing by the base speed matches the clip because the pitch rises with the
        // pace.
        const double songTime = (ctrl->stage.railway->ExactZ() - double(L) * loop) / ctrl->Speed - delay;
        drift[loop] = std::max(drift[loop], std::abs(songTime - ctrl->maudioSource.time()));
      }
    });
  }
  // Three loops have two switches between them; the first loop starts with the run and isn't
  // recorded.
  ASSERT_EQ(loops.size(), 2u);
  const float expectSpeed[] = {11, 12};
  const float expectPitch[] = {1.1f, 1.2f};
  for (size_t n = 0; n < 2; ++n) {
    SCOPED_TRACE(n + 2);
    EXPECT_NEAR(loops[n].speed, expectSpeed[n], 1e-4);
    EXPECT_NEAR(loops[n].pitch, expectPitch[n], 1e-4);
    // The lead-in lasts the profile's divided by the loop's pace, counted from the loop's
    // start, which the railway passed within the switch's frame.
    const float past = (loops[n].startZ - L * float(n + 1)) / expectSpeed[n];
    // Taking `kDt` off again gives the timer as it stood after the switch's frame, and `past` adds
    // the time already run in the loop. A lead-in shortened by 1.1 at a pace raised by 1.1 covers
    // the same stretch of track as in the first loop.
    EXPECT_NEAR(loops[n].leadIn - kDt + past, delay / expectPitch[n], 1e-4);
    EXPECT_NEAR(loops[n].startZ, L * float(n + 1), 0.5f);
  }
  for (int loop = 0; loop < 3; ++loop) EXPECT_LT(drift[loop], 1e-3) << "loop " << loop + 1;
  ASSERT_EQ(musicAtRestart.size(), 2u);
  for (double t : musicAtRestart) EXPECT_LT(t, 0.05) << "each loop's music starts from the beginning";
  EXPECT_EQ(ctrl->outcome, "finished");
  EXPECT_TRUE(ctrl->deaths.empty());
  EXPECT_GE(ctrl->GetRunnerPosition().z, 3 * L - 0.5f) << "the level ends at three times its length";
  EXPECT_TRUE(finishFlagRight) << "IfiniteFinish is set once more than one loop is complete";
  EXPECT_TRUE(ctrl->IfiniteFinish());
  // The flag belongs to one run, so a reset has to clear it.
  ctrl->ResetLevel();
  EXPECT_FALSE(ctrl->IfiniteFinish());
}

TEST_F(SessionTest, PauseResumesTheMusicOnlyWhileItBelongsToTheRun) {
  LoadTrack(Taps(3));
  ctrl->autoPlay = true;
  ctrl->StartRun();
  // Ten frames, a sixth of a second, keep this first pause inside the lead-in, before the music
  // has begun.
  frames(10);
  ctrl->Pause(true);
  frames(5);
  ctrl->Pause(false);
  for (int i = 0; i < 600 && ctrl->CountingIn(); ++i) frames(1);
  EXPECT_FALSE(ctrl->maudioSource.isPlaying()) << "still in the lead-in: the music waits for its beat";

  double drift = 0;
  // Four seconds of frames take the run out of the lead-in and into the music, where a lead-in
  // timer that kept counting during the pause would show up as drift.
  for (int i = 0; i < 240; ++i)
    frames(1, [&] {
      if (!ctrl->maudioSource.isPlaying()) return;
      const double songTime = ctrl->stage.railway->ExactZ() / ctrl->Speed - ctrl->tuning.delayTime;
      drift = std::max(drift, std::abs(songTime - ctrl->maudioSource.time()));
    });
  ASSERT_TRUE(ctrl->maudioSource.isPlaying());
  EXPECT_LT(drift, 1e-3) << "the pause held the railway and the count-down alike";

  ctrl->Pause(true);
  EXPECT_FALSE(ctrl->Playing);
  ctrl->Pause(false);
  // `Pause(false)` starts a count-in; the music is already back during it, while `Playing` is
  // checked only once it is over.
  frames(1);
  EXPECT_TRUE(ctrl->maudioSource.isPlaying()) << "the count-in plays the music";
  for (int i = 0; i < 600 && ctrl->CountingIn(); ++i) frames(1);
  EXPECT_TRUE(ctrl->Playing);
  EXPECT_TRUE(ctrl->maudioSource.isPlaying());

  // Carries the runner past the end of the track, where the music no longer belongs to the run.
  for (int i = 0; i < 600 && ctrl->GetRunnerPosition().z < ctrl->gameOverLength; ++i) frames(1);
  ctrl->Pause(true);
  ctrl->Pause(false);
  for (int i = 0; i < 600 && ctrl->CountingIn(); ++i) {
    frames(1);
    EXPECT_FALSE(ctrl->maudioSource.isPlaying()) << "past the end the music does not start again";
  }
  EXPECT_FALSE(ctrl->maudioSource.isPlaying());
}

TEST_F(SessionTest, TheRailwayFollowsAMusicClockThatRunsAtItsOwnPace) {
  // The mixer is driven 3 % faster than the frames, like a sound card whose clock runs fast.
  LoadTrack(Taps(20));
  ctrl->autoPlay = true;
  ctrl->StartRun();
  double worst = 0;
  int measured = 0;
  for (int i = 0; i < 60 * 30 && ctrl->outcome == "running"; ++i) {
    // Stepped by hand because `frames` gives engine and mixer the same time, and this test needs
    // them to differ.
    engine->runFixed(1, kDt);
    // The first two seconds of music are left out, so the railway has time to settle behind the
    // faster clock.
    if (ctrl->maudioSource.isPlaying() && ctrl->Playing && ctrl->maudioSource.time() > 2) {
      const double railwaySongTime = ctrl->stage.railway->ExactZ() / ctrl->Speed - ctrl->tuning.delayTime;
      worst = std::max(worst, std::abs(railwaySongTime - ctrl->maudioSource.time()));
      ++measured;
    }
    audio->update(kDt * 1.03);
  }
  // More than ten seconds of frames must have been compared, or a small worst gap would say
  // little.
  EXPECT_GT(measured, 600);
  // Unfollowed the gap would reach 0.6 s by the end; followed it settles near 3 % of the
  // follow time.
  EXPECT_LT(worst, 0.03);
  EXPECT_EQ(ctrl->outcome, "finished");
  EXPECT_TRUE(ctrl->deaths.empty());
}

TEST_F(SessionTest, AfterAStallTheRailwayJumpsToTheHeardMusicAndNeverBack) {
  struct Case {
    const char* name;
    // A sound card's clock runs on while a frame is held up, so a frame reads the music where
    // it is by then; a silent or headless run mixes a frame's time after the frame.
    bool soundCard;
  };
  for (const Case& c : {Case{"frame-clock music", false}, Case{"sound card music", true}}) {
    SCOPED_TRACE(c.name);
    // Only the mixer's place in the frame differs between the cases. Run first, it has moved the
    // music by the whole `dt` before the railway reads it; run last, the railway sees the music as
    // the previous frame left it.
    auto step = [&](float dt, const std::function<void()>& check = {}) {
      if (c.soundCard) audio->update(dt);
      engine->runFixed(1, dt);
      if (check) check();
      if (!c.soundCard) audio->update(dt);
    };
    // Dots far apart, so the second of track the stall skips holds none.
    LoadTrack({{1000, 1}, {5000, 1}, {9000, 1}, {12000, 100}});
    ctrl->autoPlay = true;
    ctrl->StartRun();
    // Two seconds into the music the one-second stall falls between the dots at 1 s and 5 s.
    for (int i = 0; i < 60 * 10 && !(ctrl->maudioSource.isPlaying() && ctrl->maudioSource.time() > 2); ++i) step(kDt);
    ASSERT_TRUE(ctrl->maudioSource.isPlaying());
    // One frame of a whole second: its frame time is cut to a third of a second.
    const double before = ctrl->stage.railway->ExactZ();
    step(1.f);
    const double afterStall = ctrl->stage.railway->ExactZ();
    // Only a lower bound, since the railway may jump further to catch up. At speed 10 a third of a
    // second is about 3.3 units, while with the sound card the music has gone on by a whole
    // second, some 10 units.
    EXPECT_GE(afterStall, before + ctrl->Speed * Time::kMaxDeltaTime - 1e-3) << "the stall pulled the railway back";

    double worst = 0, last = afterStall;
    bool backwards = false;
    for (int i = 0; i < 60 * 12 && ctrl->outcome == "running"; ++i)
      step(kDt, [&] {
        const double z = ctrl->stage.railway->ExactZ();
        // Each frame is compared with the one before, so even a small step back counts, not just a
        // railway that ends up behind.
        backwards = backwards || z < last;
        last = z;
        if (!ctrl->maudioSource.isPlaying() || !ctrl->Playing) return;
        worst = std::max(worst, std::abs(z / ctrl->Speed - ctrl->tuning.delayTime - ctrl->maudioSource.time()));
      });
    EXPECT_FALSE(backwards);
    EXPECT_LT(worst, 0.002) << "the railway is " << worst * 1000 << " ms off the music";
    EXPECT_EQ(ctrl->outcome, "finished");
    EXPECT_TRUE(ctrl->deaths.empty());
    ctrl->ResetLevel();
  }
}

TEST_F(SessionTest, ColdStartLoadingScreenAndTheAppOpenAdvert) {
  struct Case {
    const char* name;
    bool initLoading;
    int loginTime;
    bool adReady;
    std::vector<std::string> expect;
  };
  // The second case has an advert ready and still expects none: at a login count of 1 it isn't
  // shown. The last one waits the five seconds out, and the call reports that it timed out and for
  // how long.
  const std::vector<Case> cases = {
      {"later scene switch", false, 3, false, {"Hide+banner"}},
      {"very first launch", true, 1, true, {"Hide"}},
      {"advert ready", true, 2, true, {"AppOpen", "Hide"}},
      {"no advert within 5 s", true, 2, false, {"WaitStart", "Hide", "Waited:5"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The ad service over a scripted SDK, with an app-open advert loaded when the case has one.
    AdScriptedSdk sdk;
    if (c.adReady) sdk.queuedAppOpen = {true};
    Node* adsNode = scene->createNode("Ads");
    // The clock is fixed, so nothing in the ad service depends on the time of day the test runs
    // at.
    adsNode->addComponent<ADUtility>(&sdk, AdSettings{}, [] { return 1.7e9; })->InitAD();
    boot.calls.clear();
    boot.initLoading = c.initLoading;
    boot.loginTime = c.loginTime;
    LoadTrack(Taps(2));
    // Six seconds, so that the five-second wait for an advert can run out within them.
    frames(60 * 6);
    if (sdk.appOpenShows > 0) {
      // The advert is noted by hand, before it is closed. Since the expected order is "AppOpen"
      // then "Hide", the loading screen must have stayed up until the close.
      boot.calls.push_back("AppOpen");
      sdk.closeAppOpen();
      frames(1);
    }
    EXPECT_EQ(boot.calls, c.expect);
    EXPECT_FALSE(boot.initLoading);
    // The ad component was given the address of `sdk`, which ends with this pass of the loop, so
    // its node has to go at once and not at the end of a frame.
    Node::destroyImmediate(adsNode);
  }
}

TEST_F(SessionTest, ResetLevelPutsTheSameSongBackAtItsStart) {
  screens.calls.clear();
  LoadTrack(Taps(3));
  EXPECT_EQ(screens.calls, std::vector<std::string>{"Home"}) << "a loaded level waits behind the home screen";
  const size_t pending = ctrl->allTileCopy.size();
  ctrl->autoPlay = true;
  ctrl->StartRun();
  // 200 frames are about 3.3 s, enough for some dots to be hit. The two ASSERTs make sure there is
  // a score and a shortened list for the reset to undo.
  frames(200);
  ASSERT_GT(ctrl->currentGameData.Score, 0);
  ASSERT_LT(ctrl->allTileCopy.size(), pending);
  ctrl->ResetLevel();
  frames(1);
  EXPECT_EQ(ctrl->GetRailwayPosition(), Vec3{});
  EXPECT_EQ(ctrl->allTileCopy.size(), pending);
  EXPECT_EQ(ctrl->currentGameData.Score, 0);
  EXPECT_EQ(ctrl->currentGameData.MaxLength, ctrl->gameOverLength);
  EXPECT_TRUE(ctrl->Invincible);
  EXPECT_TRUE(ctrl->isDelayPlay);
  EXPECT_FALSE(ctrl->maudioSource.isPlaying());
  EXPECT_LT(RunnerX(), 0) << "left lane";
  EXPECT_EQ(screens.calls, (std::vector<std::string>{"Home", "Home"})) << "and so does a reset one";
  // And it plays through again.
  ctrl->StartRun();
  for (int i = 0; i < 60 * 20 && ctrl->outcome == "running"; ++i) frames(1);
  EXPECT_EQ(ctrl->outcome, "finished");
  EXPECT_TRUE(ctrl->deaths.empty());
}

TEST_F(SessionTest, NextLevelReloadsOnlyTheTrackInTheSameSceneElseSwitchesScenes) {
  MemorySettingsStore store;
  GameCacheData profile(store);
  // The next level is chosen by the song id stored in the profile, so the profile has to be up
  // before `GoNextLevel` is called.
  ASSERT_TRUE(profile.Awake());
  datatable_level a, b, c;
  a.id = 1, a.musicPath = "Made", a.scene = "LevelNeon", a.baseSpeed = 10;
  b.id = 2, b.musicPath = "Next", b.scene = "LevelNeon", b.baseSpeed = 12;
  c.id = 3, c.musicPath = "Far", c.scene = "LevelAurora", c.baseSpeed = 12;
  // The song table is static and is cleared at the end. The first two songs share a scene and the
  // third has its own, which decides between a reload and a scene switch.
  DataCfg::datatable_levels = {{1, a}, {2, b}, {3, c}};
  LoadTrack(Taps(2));
  boot.calls.clear();

  profile.SetPlayerPlayMusicID("Next");
  ctrl->GoNextLevel();
  EXPECT_TRUE(ctrl->IsLoadingSong) << "same scene: the beat track loads again";
  EXPECT_EQ(ctrl->musicInfo.musicPath, "Next");
  EXPECT_EQ(std::count(boot.calls.begin(), boot.calls.end(), "GotoLevel"), 0);
  boot.calls.clear();  // (this test has no catalogue, so the load itself fails)
  profile.SetPlayerPlayMusicID("Far");
  ctrl->GoNextLevel();
  EXPECT_TRUE(boot.calls.empty()) << "ignored while a load runs";

  // Ends the pending load by hand. The same call that was ignored a moment ago now goes through,
  // and "Far" is in another scene, so the whole level is switched.
  ctrl->IsLoadingSong = false;
  ctrl->GoNextLevel();
  EXPECT_EQ(boot.calls, std::vector<std::string>{"GotoLevel"});
  DataCfg::Reset();
}

TEST_F(SessionTest, AReportOfTheRunIsWrittenWhenItEnds) {
  const std::string path = ::testing::TempDir() + "level_report.json";
  // All three settings come before `LoadTrack`, because the automatic start happens while the
  // track is being laid out.
  ctrl->config.reportPath = path;
  ctrl->config.autoStartRun = true;
  ctrl->autoPlay = true;
  LoadTrack(Taps(3));
  EXPECT_TRUE(ctrl->Running) << "the run started by itself once the runner was built";
  EXPECT_FALSE(ctrl->IfiniteMode);
  for (int i = 0; i < 60 * 20 && ctrl->outcome == "running"; ++i) frames(1);
  auto report = readJsonFile(path);
  ASSERT_TRUE(report.ok()) << report.error();
  const Json& j = report.value();
  EXPECT_EQ(j["song"], "Made");
  EXPECT_EQ(j["outcome"], "finished");
  EXPECT_EQ(j["stars"], 3);
  // Each hit in a row is worth one point more than the last, so three hits make 6.
  EXPECT_EQ(j["gameData"]["Score"], 1 + 2 + 3);
  EXPECT_EQ(j["gameData"]["IsSuccess"], true);
  EXPECT_TRUE(j["deaths"].empty());
  EXPECT_GT(j["frames"].get<int>(), 100);
  EXPECT_GE(j["frameTimeMs"]["p99"].get<double>(), j["frameTimeMs"]["p50"].get<double>());
}

}  // namespace
}  // namespace rb::test
