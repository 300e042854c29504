// The real game built headless, as the program builds it: every required port is plugged by
// the wiring room, and what the ports carry reaches the real objects (the advert layer's HUD,
// the profile's role change, the settlement's native advert card).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ads/ADUtility.h"
#include "ads/AdPorts.h"
#include "ads/AdvertisingVideoController.h"
#include "ads/NativeAdView.h"
#include "app/GameRuntime.h"
#include "boot/Launch.h"
#include "boot/LeavePage.h"
#include "data/DataCfg.h"
#include "level/Ball.h"
#include "level/GameControllerForRuntime.h"
#include "level/InternalUIController.h"
#include "level/LevelPorts.h"
#include "level/LoadUI.h"
#include "platform/core/Clock.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/Port.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "platform/scene/Ui.h"
#include "platform/sdk/AnalyticsEventLog.h"
#include "platform/sdk/HouseAdView.h"
#include "platform/store/MemorySettingsStore.h"
#include "profile/GameCacheData.h"
#include "screens/menus/InternalStartPlayUIPanel.h"
#include "screens/rewards/SettlementUIPanel.h"
#include "ui/InternalUIRootUIPanel.h"

namespace rb {
namespace {

namespace fs = std::filesystem;

// The optional ports the game leaves empty because their screens are not built yet. A screen
// that gets built plugs its port in the wiring room and leaves this list.
const std::set<std::string> kScreensNotBuiltYet = {
    "level.reportActivityKilled",
};

class WiringTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log::setQuiet(true);
    dir = fs::temp_directory_path() / ("rb_wiring_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    Clock::install(&clock);
    store.setInt("GuideInternalStart", 1);  // a returning player: no first-run guide
    store.setInt("ExternalGuide", 1);
    engine = std::make_unique<Engine>();
    GameRuntimeOptions o;
    o.contentDir = RB_CONTENT_DIR;
    o.stateDir = (dir / "state").string();
    o.cacheDir = (dir / "cache").string();
    o.desktopNotifications = false;
    o.deterministicLoads = true;
    game = std::make_unique<GameRuntime>(*engine, store, o);
    game->Start();
  }
  void TearDown() override {
    // The home screen's icon loads finish first: a catalogue that goes with loads in flight
    // keeps them (and itself) alive to the end of the process.
    frames(30);
    game.reset();
    engine.reset();
    Clock::install(nullptr);
    fs::remove_all(dir);
    log::setQuiet(false);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine->step(1.f / 60);
  }
  // Steps until the first level is laid out behind the home screen, its runner built.
  GameControllerForRuntime* levelUp() {
    for (int i = 0; i < 1200; ++i) {
      GameControllerForRuntime* level = GameControllerForRuntime::Current();
      if (level && level->mainBall && level->internalUI && !level->IsLoadingSong) return level;
      frames(1);
    }
    ADD_FAILURE() << "the first level never came up";
    return nullptr;
  }
  int eventsNamed(const std::string& name) {
    game->eventLog().flush();
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir / "state")) {
      if (e.path().filename().string().rfind("events-", 0) != 0) continue;
      std::ifstream in(e.path());
      for (std::string line; std::getline(in, line);) {
        auto j = parseJson(line);
        n += j.ok() && json::getString(*j, "event") == name;
      }
    }
    return n;
  }

  fs::path dir;
  ManualClock clock{{2026, 12, 23, 9, 30, 0, 0}};
  MemorySettingsStore store;
  std::unique_ptr<Engine> engine;
  std::unique_ptr<GameRuntime> game;
};

TEST_F(WiringTest, TheRealGameLeavesNoRequiredPortEmptyAndOnlyTheUnbuiltScreensOptional) {
  ASSERT_NE(levelUp(), nullptr);
  EXPECT_EQ(PortBase::EmptyRequired(), std::vector<std::string>{}) << "the wiring room forgot these";
  std::set<std::string> emptyOptional;
  for (const PortInfo& p : PortBase::All())
    if (p.need == PortNeed::Optional && !p.plugged) emptyOptional.insert(p.name);
  EXPECT_EQ(emptyOptional, kScreensNotBuiltYet)
      << "an optional port whose implementation exists is left empty, or a new screen is plugged "
         "and still listed here";
}

// The advert layer's view of the HUD is the level's own HUD: the loading overlay covers the
// screens while a rewarded video is fetched, and an interstitial on screen is what a leave
// reports.
TEST_F(WiringTest, TheAdvertLayerReachesTheLevelsHudForItsOverlayAndTheInterstitialFlag) {
  GameControllerForRuntime* level = levelUp();
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(AdPorts::hud(), static_cast<AdHud*>(level->internalUI));

  AdvertisingVideoController* front = AdvertisingVideoController::Instance;
  ADUtility* ads = ADUtility::Instance;
  ASSERT_TRUE(front && ads);
  for (int i = 0; i < 600 && !ads->IsRewardeAdCanShow(); ++i) frames(1);
  ASSERT_TRUE(ads->IsRewardeAdCanShow());
  front->PlayAdvertising(
      RewardADScene::Add_Hp, [] {}, [] {});
  InternalUIRootUIPanel* root = level->uiRootUIPanel;
  ASSERT_TRUE(root->HasPanel(InternalUIRootUIPanel::kLoadUI));
  EXPECT_TRUE(root->GetloadUI()->node()->activeInHierarchy()) << "the overlay is up while the video plays";
  frames(2);
  HouseAdView* view = engine->scenes().entryScene()->root()->getComponentInChildren<HouseAdView>();
  ASSERT_NE(view, nullptr);
  view->close();
  frames(2);
  EXPECT_FALSE(root->GetloadUI()->node()->activeInHierarchy()) << "and goes with it";

  // Two finished songs let the interstitial through; while it is on screen over the run (the
  // home screen gone), a leave says "inter".
  frames(40);
  auto* home = root->GetInternalStartUIPanel<InternalStartPlayUIPanel>();
  home->playButton->press();
  frames(1);
  ASSERT_FALSE(home->node()->activeInHierarchy());
  GameCacheData& profile = game->profile();
  int scored = 0;
  for (const auto& [id, row] : DataCfg::datatable_levels)
    if (scored < 2 && profile.SetMaxScore(row.musicPath, 100)) ++scored;
  ASSERT_EQ(scored, 2);
  for (int i = 0; i < 600 && !ads->IsInterstitialCanShow(); ++i) frames(1);
  ASSERT_TRUE(ads->IsInterstitialCanShow());
  front->PlayInsetScreenAdvertising(InterstitialADScene::Stop_Return_Settle, "AdBack", {});
  frames(2);
  EXPECT_TRUE(level->internalUI->isInsertScreen);
  LeaveSnapshot s;
  s.hasController = true;
  Launch::DescribeScreens(s);
  EXPECT_EQ(LeavePage(s), "inter");
}

TEST_F(WiringTest, ARoleChangeMadeByTheProfileRebuildsTheRunner) {
  GameControllerForRuntime* level = levelUp();
  ASSERT_NE(level, nullptr);
  GameCacheData& profile = game->profile();
  const std::string before = profile.GetSelectedRole();
  const Ball* oldRunner = level->mainBall;
  const RoleAssets* other = nullptr;
  for (const RoleAssets& r : profile.Roles)
    if (r.Name != before) other = &r;
  ASSERT_NE(other, nullptr);
  ASSERT_TRUE(profile.GrantRolePrize(other->Name, "Store", false));
  frames(2);
  EXPECT_EQ(profile.GetSelectedRole(), other->Name);
  ASSERT_NE(level->mainBall, nullptr);
  EXPECT_NE(level->mainBall, oldRunner) << "the runner was rebuilt in the new role";
  std::vector<Ball*> runners;
  level->node()->scene()->root()->getComponentsInChildren<Ball>(runners, true);
  EXPECT_EQ(runners.size(), 1u) << "the old runner went";
}

// The settlement shows the native advert card once an advert has loaded for it, and says so.
TEST_F(WiringTest, TheSettlementShowsTheNativeAdvertCard) {
  GameControllerForRuntime* level = levelUp();
  ASSERT_NE(level, nullptr);
  GameData won;
  won.Score = 500;
  won.Progress = 1;
  won.IsSuccess = true;
  LevelPorts::showSettlement(won);
  auto* settlement = level->uiRootUIPanel->GetSettlementUIPanel<SettlementUIPanel>();
  ASSERT_TRUE(settlement && settlement->node()->activeInHierarchy());
  ASSERT_NE(settlement->nativeAd, nullptr);
  EXPECT_EQ(NativeAdView::Instance, settlement->nativeAd);
  for (int i = 0; i < 600 && !settlement->nativeAd->view()->activeInHierarchy(); ++i) frames(1);
  EXPECT_TRUE(settlement->nativeAd->view()->activeInHierarchy());
  EXPECT_FALSE(settlement->nativeAd->headline()->text.empty());
  EXPECT_EQ(eventsNamed("Ads_Native"), 1);
  settlement->Hide();
  EXPECT_FALSE(settlement->nativeAd->view()->activeSelf()) << "the card goes with the screen";
}

}  // namespace
}  // namespace rb
