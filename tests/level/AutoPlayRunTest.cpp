// Every built-in song played start to finish by auto-play on the whole level scene, normal and
// endless, against the music clock of the headless audio device.
#include <cmath>
#include <string>

#include "SessionFixture.h"
#include "level/Railway.h"
#include "platform/assets/BeatTrackPlayer.h"
#include "profile/GameCacheData.h"

namespace rb::test {
namespace {

class AutoPlayRunTest : public SessionFixture {
 protected:
  struct RunResult {
    double maxDriftMs[3] = {0, 0, 0};  // per loop (normal mode: the first only)
    int syncedFrames[3] = {0, 0, 0};
  };
  // Auto-plays until the run ends; measures the railway's song time in its loop against the
  // music's, while the music of that loop plays.
  RunResult Play(bool endless) {
    RunResult r;
    ctrl->autoPlay = true;
    ctrl->SetIfiniteMode(endless);
    ctrl->StartRun();
    const double limit = ctrl->mplayer->endSeconds() * (endless ? 3 : 1) + 30;
    for (int i = 0; i < int(limit * 60) && ctrl->outcome == "running"; ++i) {
      frames(1, [&] {
        if (!ctrl->maudioSource.isPlaying() || !ctrl->Playing || !ctrl->musicStarted || ctrl->isEndlessDelayPlay)
          return;
        const int loop = ctrl->currentGameData.IfiniteCount;
        const double loopStart = double(ctrl->gameOverLength) * loop;
        const double railwaySongTime =
            (ctrl->stage.railway->ExactZ() - loopStart) / ctrl->Speed - ctrl->tuning.delayTime;
        r.maxDriftMs[loop] = std::max(r.maxDriftMs[loop], std::abs(railwaySongTime - ctrl->maudioSource.time()) * 1000);
        ++r.syncedFrames[loop];
      });
    }
    return r;
  }
};

TEST_F(AutoPlayRunTest, EverySongFinishesWithThreeStarsAndNoDeathInSyncWithTheMusic) {
  UseContent();
  const auto songs = BuiltInSongs();
  ASSERT_GE(songs.size(), 3u);
  for (const auto& song : songs) {
    SCOPED_TRACE(song.musicPath);
    ASSERT_TRUE(LoadThroughCatalogue(song));
    ASSERT_TRUE(ctrl->maudioSource.clip()) << "the music came with the beat track";
    RunResult r = Play(false);
    EXPECT_EQ(ctrl->outcome, "finished");
    EXPECT_TRUE(ctrl->deaths.empty()) << "first death type " << (ctrl->deaths.empty() ? 0 : ctrl->deaths[0].type)
                                      << " at z " << (ctrl->deaths.empty() ? 0 : ctrl->deaths[0].z);
    EXPECT_TRUE(ctrl->currentGameData.IsSuccess);
    EXPECT_EQ(GameCacheData::StarsForProgress(ctrl->currentGameData.Progress), 3);
    EXPECT_GT(r.syncedFrames[0], 600);
    EXPECT_LT(r.maxDriftMs[0], 1.0);
    RecordProperty("driftMs_" + song.musicPath, std::to_string(r.maxDriftMs[0]));
    EXPECT_FALSE(ctrl->maudioSource.isPlaying()) << "the finish stops the music";
    ctrl->ResetLevel();
    ctrl->ReleseCurrentLevel();
  }
}

// Each faster loop meets its music on the loop's first beat and stays with it.
TEST_F(AutoPlayRunTest, EverySongFinishesItsThreeEndlessLoopsInSyncWithTheMusicOfEach) {
  UseContent();
  for (const auto& song : BuiltInSongs()) {
    SCOPED_TRACE(song.musicPath);
    ASSERT_TRUE(LoadThroughCatalogue(song));
    RunResult r = Play(true);
    for (int loop = 0; loop < 3; ++loop) {
      SCOPED_TRACE(loop + 1);
      EXPECT_GT(r.syncedFrames[loop], 600);
      EXPECT_LT(r.maxDriftMs[loop], 1.0);
    }
    EXPECT_EQ(ctrl->outcome, "finished");
    EXPECT_TRUE(ctrl->deaths.empty());
    EXPECT_EQ(ctrl->currentGameData.IfiniteCount, 2);
    EXPECT_GE(ctrl->GetRunnerPosition().z, 3 * ctrl->gameOverLength - 1);
    ctrl->ResetLevel();
    ctrl->ReleseCurrentLevel();
  }
}

}  // namespace
}  // namespace rb::test
