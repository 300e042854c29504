// The level against a real profile: the profile's tuning values and its song records decide the
// lead-in, the revive's rewind, the finish, the hints and the line tiling, read through the
// session controller the game runs.
#include "SessionFixture.h"
#include "data/DataCfg.h"
#include "level/DotEndItem.h"
#include "level/DotLine.h"
#include "level/DotThrough.h"
#include "level/Railway.h"
#include "platform/store/MemorySettingsStore.h"
#include "profile/GameCacheData.h"

namespace rb::test {
namespace {

class RecordingDeath : public DeathUIPanel {
 public:
  std::vector<int> types;
  void Show(const GameData&, int type) override { types.push_back(type); }
};

class ProfileInLevelTest : public SessionFixture {
 protected:
  void SetUp() override {
    SessionFixture::SetUp();
    ASSERT_TRUE(profile.Awake());
    ProfileTuning t = profile;
    RoleAssets role;
    role.Name = "1";
    role.Main = "Runner1";
    t.Roles = {role};
    profile.ApplyTuning(t);
    DataCfg::datatable_levels.clear();
    for (int id = 1; id <= 4; ++id) {
      datatable_level s;
      s.id = id;
      s.musicPath = id == 1 ? "Made" : "Song" + std::to_string(id);
      s.scene = "LevelNeon";
      s.baseSpeed = 10;
      DataCfg::datatable_levels[id] = s;
    }
    profile.InitData();
  }
  void TearDown() override {
    DataCfg::datatable_levels.clear();
    SessionFixture::TearDown();
  }
  template <typename T>
  std::vector<T*> Dots() const {
    std::vector<T*> out;
    for (Tile* t : ctrl->allTile)
      if (auto* d = dynamic_cast<T*>(t)) out.push_back(d);
    return out;
  }
  MemorySettingsStore store;
  GameCacheData profile{store};
};

TEST_F(ProfileInLevelTest, TheProfilesTuningShapesTheTrackTheReviveAndTheFinish) {
  ProfileTuning t = profile;
  t.delayTime = 1.25f;
  t.backwardTime = 2.5f;
  t.endMoveTime = 2.f;
  t.endMoveSpeed = 7.f;
  t.endAnimatorTime = 0.6f;
  t.guideTapHoldX = 0.7f;
  t.lineMultiple = 3.f;
  profile.ApplyTuning(t);
  // A beginner (no song with three stars) gets tap hints.
  LoadTrack({{3000, 1}, {6000, 1}, {8000, 100}});
  const float L = ctrl->gameOverLength;
  const auto dots = Dots<DotThrough>();
  ASSERT_EQ(dots.size(), 2u);
  EXPECT_FLOAT_EQ(dots[0]->node()->position().z, 10 * (1.25f + 3)) << "the lead-in";
  ASSERT_NE(dots[0]->goGuide, nullptr);
  EXPECT_FLOAT_EQ(std::abs(dots[0]->goGuide->position().x), 0.7f) << "the hints stand guideTapHoldX aside";
  const DotLine* start = ctrl->allLine.front();
  EXPECT_FLOAT_EQ(start->tilling, 3 * (dots[0]->LineStartPosition().z - start->GetPosition().z)) << "lineMultiple";
  ASSERT_TRUE(ctrl->endItem);
  EXPECT_FLOAT_EQ(ctrl->endItem->GetEndVec().z, L + 7 * 2) << "the run-out is endMoveSpeed × endMoveTime long";

  // The first dot passes unhit; the revive rewinds backwardTime of track.
  RecordingDeath death;
  ctrl->deathUIPanel = &death;
  ctrl->StartRun();
  for (int i = 0; i < 60 * 8 && death.types.empty(); ++i) frames(1);
  ASSERT_EQ(death.types, std::vector<int>{2});
  const float deathZ = ctrl->revivePos.z;
  ctrl->Revive();
  EXPECT_NEAR(ctrl->GetRailwayPosition().z, deathZ - 2.5f * ctrl->Speed, 1e-3);

  // The finish: the walk takes endAnimatorTime, then a second before the results.
  ctrl->autoPlay = true;
  ctrl->ReviveStart();
  int walkFrames = -1;
  for (int i = 0; i < 60 * 10 && screens.settled.empty(); ++i) {
    frames(1);
    if (walkFrames >= 0) ++walkFrames;
    if (walkFrames < 0 && !ctrl->Running && ctrl->outcome == "running") walkFrames = 0;
  }
  ASSERT_EQ(screens.settled.size(), 1u);
  EXPECT_NEAR(walkFrames * kDt, 0.6 + 1, 2 * kDt);
  ctrl->deathUIPanel = nullptr;
}

TEST_F(ProfileInLevelTest, HintsFollowTheProfilesHintListAndItsCountOfThreeStarSongs) {
  struct Case {
    const char* name;
    std::vector<std::string> hintList;
    std::string guideSong;
    int madeBest;      // the song's best score
    int crownedSongs;  // other songs with three stars and crowns, all earned in endless mode
    bool noCrossHint, tapHint;
  };
  // In the order a profile could go through them: records only rise.
  const std::vector<Case> cases = {
      {"two crowned songs", {}, "Song2", 0, 2, false, true},
      {"on the hint list, never finished", {"Made"}, "Song2", 0, 2, true, true},
      {"the guide song, not on the list", {}, "Made", 0, 2, false, true},
      {"three songs crowned in endless mode", {"Made"}, "Song2", 0, 3, true, false},
      {"on the hint list, finished once", {"Made"}, "Song2", 120, 3, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProfileTuning t = profile;
    t.guideTapMusicList = c.hintList;
    t.GuideMusicName = c.guideSong;
    profile.ApplyTuning(t);
    if (c.madeBest > 0) profile.SetMaxScore("Made", c.madeBest);
    for (int id = 2; id <= 4; ++id) {
      const std::string song = "Song" + std::to_string(id);
      profile.SetMusicStarCrownCount(song, id - 2 < c.crownedSongs ? 6 : 0);
      profile.SetNormalPatternStar(song, 2);
    }
    LoadTrack({{1000, 1}, {2000, 24}, {3000, 100}});
    const auto tap = Dots<DotThrough>();
    const auto noCross = Dots<DotNotThrough>();
    ASSERT_EQ(tap.size(), 1u);
    ASSERT_EQ(noCross.size(), 1u);
    EXPECT_EQ(noCross[0]->goGuide != nullptr, c.noCrossHint);
    EXPECT_EQ(tap[0]->goGuide != nullptr, c.tapHint);
  }
}

}  // namespace
}  // namespace rb::test
