// The roles screen over a real level: the highlighted role's body stands on the track while the
// runner steps aside, each highlight builds its own, and using a role rebuilds the runner in it.
#include <gtest/gtest.h>

#include <memory>

#include "data/DataCfg.h"
#include "level/Ball.h"
#include "level/GameControllerForRuntime.h"
#include "level/RunnerTemplate.h"
#include "platform/audio/AudioEngine.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/store/MemorySettingsStore.h"
#include "profile/GameCacheData.h"
#include "profile/ProfileTuning.h"
#include "screens/ScreenWiring.h"
#include "screens/collection/NewRoleUIPanel.h"
#include "screens/collection/RoleTemplates.h"
#include "screens/menus/MenuTemplates.h"
#include "screens/rewards/RewardsPanels.h"
#include "ui/InternalUIRootUIPanel.h"
#include "ui/UIViewPager.h"

namespace rb::test {
namespace {

// Drives the roles screen against a real level scene, with the profile kept in memory. LoadSong
// gives the level its runner, frames moves the scene and the sound on together, and bodyOf with
// wears tells which role a body belongs to by the colours of its vertices.
class RolePreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log::setQuiet(true);
    // The clock is a member of the fixture and only its address is installed, so TearDown takes it
    // out again before the fixture dies.
    Clock::install(&clock);
    profile = std::make_unique<GameCacheData>(store);
    profile->Awake();
    profile->ApplyTuning(LoadProfileTuning(BuiltinProfileTuningJson()).tuning);  // the content's roles
    profile->SetGuideInternalStart(1);
    profile->PlayerGoldUpdate(IncreaseOrDecrease::Increase, 5000);
    audio = std::make_unique<AudioEngine>();
    // The wiring has an audio engine of its own for the screens' sounds; the level plays into
    // `audio`, the one that frames() updates.
    wiring = std::make_unique<ScreenWiring>(store);
    engine = std::make_unique<Engine>();
    // The panel templates are static and outlast a test, so they are cleared here and in TearDown,
    // and registered anew before the level scene is built.
    InternalUIRootUIPanel::ClearPanelTemplates();
    RegisterMenuTemplates();
    RegisterRewardsPanels();
    RegisterRoleTemplates();
    scene = engine->scenes().loadEntryScene("Level");
    ctrl = GameControllerForRuntime::BuildLevelScene(*scene, {.audio = audio.get()});
    frames(3);
  }
  void TearDown() override {
    // The engine goes first, because the level in it was handed a plain pointer to `audio`. Left
    // to the members' reverse order, the wiring would be destroyed before the engine.
    engine.reset();
    InternalUIRootUIPanel::ClearPanelTemplates();
    wiring.reset();
    audio.reset();
    profile.reset();
    DataCfg::Reset();
    Clock::install(nullptr);
    log::setQuiet(false);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      engine->runFixed(1, 1.f / 60);
      audio->update(1.f / 60);
    }
  }
  // A made-up song laid out directly, so the level has its track and its runner.
  void LoadSong() {
    auto t = std::make_shared<BeatTrack>();
    t->name = "Made";
    t->sampleRate = 1000;
    for (int i = 0; i < 5; ++i) t->tracks["Made"].push_back({1000 + 1000 * i, 1});
    t->tracks["Made"].push_back({6000, 100});
    datatable_level song;
    song.id = 1;
    song.musicPath = "Made";
    song.musicName = "Made Song";
    song.scene = "LevelNeon";
    song.baseSpeed = 10;
    song.speedAdd = {0, 0, 0};
    ctrl->musicInfo = song;
    // Four seconds of stereo silence: 48000 * 2 * 4 = 384000 floats, which fromSamples takes as
    // 192000 frames of two channels.
    std::vector<float> pcm(size_t(48000 * 2 * 4), 0.f);
    auto clip = AudioClip::fromSamples("Made", pcm.data(), 48000 * 4, 2, 48000);
    ctrl->LoadFinish(t, clip.ok() ? clip.value() : AudioClipPtr{});
    frames(2);
  }
  NewRoleUIPanel* roles() const { return InternalUIRootUIPanel::Instance->GetNewRoleUIPanel(); }
  // The body mesh drawn under `n` (its first one).
  static const Mesh* bodyOf(const Node* n) {
    // Depth first, a node before its children. A node that has a renderer ends the search in its
    // own branch, even if that renderer has no mesh.
    if (!n) return nullptr;
    if (const auto* r = n->getComponent<MeshRenderer>()) return r->mesh.get();
    for (const auto& c : n->children())
      if (const Mesh* m = bodyOf(c.get())) return m;
    return nullptr;
  }
  // One matching vertex is enough. Each channel may differ by less than 0.01, so 0.500 matches
  // 0.505 but not 0.520; alpha is not compared, and no mesh wears nothing.
  static bool wears(const Mesh* m, Color c) {
    if (!m) return false;
    for (const MeshVertex& v : m->vertices)
      if (std::fabs(v.color.r - c.r) < 0.01f && std::fabs(v.color.g - c.g) < 0.01f &&
          std::fabs(v.color.b - c.b) < 0.01f)
        return true;
    return false;
  }

  ManualClock clock{LocalDateTime{2026, 3, 5, 12, 0, 0, 0}};
  MemorySettingsStore store;
  std::unique_ptr<GameCacheData> profile;
  std::unique_ptr<AudioEngine> audio;
  std::unique_ptr<Engine> engine;
  std::unique_ptr<ScreenWiring> wiring;
  // Neither `scene` nor `ctrl` is owned here: both are void once TearDown has reset the engine.
  Scene* scene = nullptr;
  GameControllerForRuntime* ctrl = nullptr;
};

TEST_F(RolePreviewTest, TheHighlightedRoleStandsOnTheTrackAndUsingItRebuildsTheRunner) {
  LoadSong();
  ASSERT_NE(ctrl->mainBall, nullptr);
  const RunnerLook& one = *RunnerLook::Find("Runner1");
  const RunnerLook& two = *RunnerLook::Find("Runner2");
  EXPECT_TRUE(wears(bodyOf(ctrl->mainBall->node()->find(BaseBall::kBallMeshPath)), one.body.stripe));

  roles()->Show();
  frames(1);
  Node* preview = roles()->goRole.get();
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->parent(), ctrl->mainBall->node()->parent()) << "on the track, carried like the runner";
  EXPECT_FALSE(ctrl->mainBall->ballModelObj->activeSelf()) << "the runner steps aside";
  EXPECT_TRUE(wears(bodyOf(preview), one.body.stripe));

  // The weak reference is taken before the jump, because `preview` itself may no longer be read
  // once its node is destroyed.
  Ref<Node> first(preview);
  roles()->scrollView->Jump(1);  // role 2
  frames(1);
  ASSERT_EQ(roles()->roleAssets.Name, "2");
  EXPECT_TRUE(first.expired()) << "the last highlight's body is gone";
  EXPECT_TRUE(wears(bodyOf(roles()->goRole.get()), two.body.stripe)) << "the gold cube";

  // Kept only to compare addresses: using a role replaces the Ball, so the old one must not be
  // read after the click.
  Ball* before = ctrl->mainBall;
  roles()->GoldUnlockButtonClick();
  frames(2);
  EXPECT_EQ(profile->GetSelectedRole(), "2");
  EXPECT_EQ(roles()->goRole.get(), nullptr) << "the preview gives way to the runner";
  ASSERT_NE(ctrl->mainBall, before);
  EXPECT_TRUE(wears(bodyOf(ctrl->mainBall->node()->find(BaseBall::kBallMeshPath)), two.body.stripe));
  EXPECT_TRUE(ctrl->mainBall->ballModelObj->activeSelf());

  // Role 1 is highlighted while role 2 is in use, so the rebuilt runner must step aside too, and
  // closing has to bring it back without a role being used.
  roles()->scrollView->Jump(0);
  frames(1);
  EXPECT_FALSE(ctrl->mainBall->ballModelObj->activeSelf());
  roles()->CloseButton();
  frames(1);
  EXPECT_EQ(roles()->goRole.get(), nullptr);
  EXPECT_TRUE(ctrl->mainBall->ballModelObj->activeSelf()) << "back after closing";
  // An empty goRole shows only that the screen let go of the body; this checks that no preview
  // node stays behind in the scene.
  EXPECT_EQ(scene->root()->find("Railway/RolePreview"), nullptr);
}

}  // namespace
}  // namespace rb::test
