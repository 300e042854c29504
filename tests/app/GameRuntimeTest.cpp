// The start-up chain on the real content, the real profile store and the real event log:
// two launches over one data folder.
#include "app/GameRuntime.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "ads/ADUtility.h"
#include "boot/GameManager.h"
#include "boot/Launch.h"
#include "boot/LoadingUIPanel.h"
#include "boot/LoginDays.h"
#include "data/DataCfg.h"
#include "platform/core/Clock.h"
#include "platform/core/Json.h"
#include "platform/input/AppLifecycle.h"
#include "platform/scene/Engine.h"
#include "platform/sdk/HouseAdView.h"
#include "platform/store/SqliteSettingsStore.h"
#include "profile/GameCacheData.h"

namespace rb {
namespace {

namespace fs = std::filesystem;

// Plain copies of what a launch left behind, taken while the game is alive because its objects are
// gone by the time the test compares them.
struct Launched {
  int loginTime = 0;
  bool isDayNew = false, isDayFirst = false, isStart = false;
  std::string playLevelType, lastNameID, activeScene;
  bool loadingShown = false;
  bool isShowMonopoly = false;
  bool sceneValues = false;
  int frames = 0;
};

class GameRuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's folders.
    dir = fs::temp_directory_path() / ("rb_boot_" + std::to_string(::getpid()));
    // A folder left over from an earlier process with the same id would otherwise look like a
    // previous launch and change the login counts.
    fs::remove_all(dir);
    fs::create_directories(dir);
    Clock::install(&clock);
  }
  void TearDown() override {
    // The installed clock is a member of the fixture, so it is taken out before the fixture is
    // destroyed.
    Clock::install(nullptr);
    fs::remove_all(dir);
  }

  // One launch of the game until the first level scene is up (or 20 s of frames).
  Launched launch() {
    // Opened outside the inner block so that it outlives the game and engine using it. The same
    // file is opened again by the next launch, which is how the profile carries over.
    auto store = SqliteSettingsStore::open((dir / "profile.sqlite3").string(), nullptr);
    Launched out;
    {
      auto engine = std::make_unique<Engine>();
      GameRuntimeOptions o;
      o.contentDir = RB_CONTENT_DIR;
      o.stateDir = (dir / "state").string();
      o.cacheDir = (dir / "cache").string();
      o.desktopNotifications = false;
      o.deterministicLoads = true;
      // A bare scene in place of the level: this test is about the start-up chain.
      o.buildLevelScene = [&out](Scene& s, const Json& sceneValues) {
        s.createNode("Track");
        // The callback runs during the stepping below and notes whether the content's values
        // contained "dots".
        out.sceneValues = sceneValues.contains("dots");
      };
      auto game = std::make_unique<GameRuntime>(*engine, *store, o);
      game->Start();
      for (; out.frames < 1200; ++out.frames) {
        engine->step(1.f / 60);
        Scene* active = engine->scenes().activeScene();
        // The entry scene has build index 0, so any other active scene means the start-up chain
        // has handed over. On a timeout the loop ends with frames at 1200, which the caller can
        // test for.
        if (active && active->buildIndex() != 0) break;
      }
      GameManager* gm = GameManager::Instance;
      EXPECT_NE(gm, nullptr);
      if (gm) {
        out.loginTime = gm->loginTime;
        out.isDayNew = gm->isDayNew;
        out.isDayFirst = gm->isDayFirst;
        out.isStart = gm->isStart;
      }
      out.playLevelType = game->profile().playLevelType;
      out.lastNameID = game->profile().LastNameID();
      out.activeScene = engine->scenes().activeScene()->name();
      out.loadingShown = LoadingUIPanel::Instance && LoadingUIPanel::Instance->isShown();
      out.isShowMonopoly = Launch::Instance && Launch::Instance->isShowMonopoly;
      // The game was built on references to the engine and the store, so it quits and goes first,
      // then the engine, and the store closes on return.
      game->OnQuit();
      game.reset();
      engine.reset();
    }
    return out;
  }

  // Reads the log of the day the clock shows now, for example events-2026-12-23.jsonl. Once the
  // clock is moved to another date, earlier days are no longer read. A missing file gives an empty
  // list.
  std::vector<nlohmann::json> events() const {
    std::vector<nlohmann::json> out;
    char name[64];
    auto now = clock.now();
    std::snprintf(name, sizeof name, "events-%04d-%02d-%02d.jsonl", now.year, now.month, now.day);
    std::ifstream in(dir / "state" / name);
    for (std::string line; std::getline(in, line);)
      if (!line.empty()) out.push_back(nlohmann::json::parse(line));
    return out;
  }

  fs::path dir;
  // Fixed at 09:30, so the hour added in one test stays within the same day and the dates can be
  // compared literally.
  ManualClock clock{{2026, 12, 23, 9, 30, 0, 0}};
};

TEST_F(GameRuntimeTest, FirstLaunchEntersTheGuideSongAndLogsTheLoginFirst) {
  Launched first = launch();
  EXPECT_LT(first.frames, 1200) << "the first level scene never opened";
  EXPECT_EQ(first.loginTime, 1);
  EXPECT_TRUE(first.isDayNew);
  EXPECT_TRUE(first.isDayFirst);
  EXPECT_TRUE(first.isStart);
  EXPECT_EQ(first.playLevelType, "guide");
  EXPECT_EQ(first.lastNameID, "New");
  EXPECT_NE(first.activeScene, "Entry");
  // The level's own song load takes the loading screen from here.
  EXPECT_TRUE(first.loadingShown);
  EXPECT_TRUE(first.isShowMonopoly) << "the content's board choice";
  EXPECT_TRUE(first.sceneValues) << "the content's scene values reach the level";

  std::vector<nlohmann::json> log = events();
  // Points into the list above, which must stay unchanged while the pointer is in use.
  const nlohmann::json* login = nullptr;
  for (const auto& e : log)
    // The SDK's automatic events ("app_install", "app_start" …) are not the game's own.
    if (e.value("channel", "") == "analytics" && e.value("type", "") == "track" &&
        e.value("event", "").rfind("app_", 0) != 0) {
      login = &e;
      break;
    }
  ASSERT_NE(login, nullptr) << "no analytics event logged";
  EXPECT_EQ(login->value("event", ""), "Login");
  const auto& p = (*login)["properties"];
  EXPECT_EQ(p["IsNew"], true);
  EXPECT_EQ(p["LogType"], "App");
  EXPECT_EQ(p["PushID"], 0);
  bool levelIn = false;
  // One matching event anywhere in the log is enough; its position is not checked.
  for (const auto& e : log) levelIn |= e.value("event", "") == "Level_In";
  EXPECT_TRUE(levelIn);
}

TEST_F(GameRuntimeTest, SecondLaunchSameDayThenTheNextDayKeepTheProfile) {
  launch();
  // Moves to 10:30 on the same date, so only the login count and the first-of-day flag may change.
  clock.advanceSeconds(3600);
  Launched second = launch();
  EXPECT_EQ(second.loginTime, 2);
  // The two flags differ: isDayNew holds for every launch on the profile's first login date,
  // isDayFirst for the first launch of any date. Over the three launches they read true/true,
  // true/false and false/true.
  EXPECT_TRUE(second.isDayNew);
  EXPECT_FALSE(second.isDayFirst);

  clock.set({2026, 12, 24, 8, 0, 0, 0});
  Launched third = launch();
  EXPECT_EQ(third.loginTime, 3);
  EXPECT_FALSE(third.isDayNew);
  EXPECT_TRUE(third.isDayFirst);
  // Opened afresh after the last launch has closed it, so the values come from the saved file. The
  // first-login date stays put while the other date moves on to the 24th.
  auto store = SqliteSettingsStore::open((dir / "profile.sqlite3").string(), nullptr);
  EXPECT_EQ(store->getString(KEY_LOGIN_FIRST_DAY), "2026-12-23");
  EXPECT_EQ(store->getString(KEY_LOGIN_DAY_FIRST_TIME), "2026-12-24");
}

// House adverts play inside the window: no focus round trip ends them, their closing does.
TEST_F(GameRuntimeTest, AnAdvertInFrontEndsWhenItsViewCloses) {
  auto store = SqliteSettingsStore::open((dir / "profile.sqlite3").string(), nullptr);
  Engine engine;
  GameRuntimeOptions o;
  o.contentDir = RB_CONTENT_DIR;
  o.stateDir = (dir / "state").string();
  o.cacheDir = (dir / "cache").string();
  o.desktopNotifications = false;
  o.deterministicLoads = true;
  GameRuntime game(engine, *store, o);
  game.Start();
  ADUtility* ads = nullptr;
  // Allows ten seconds of frames for a rewarded advert to load. The instance is read again after
  // each step because it may not exist at first.
  for (int i = 0; i < 600 && !(ads && ads->IsRewardeAdCanShow()); ++i) {
    engine.step(1.f / 60);
    ads = ADUtility::Instance;
  }
  ASSERT_TRUE(ads && ads->IsRewardeAdCanShow());
  ads->ShowRewardedAd(RewardADScene::Unlock_Main_Level, {}, {}, {}, {});
  engine.step(1.f / 60);
  ASSERT_TRUE(Launch::Instance->InAD);
  // A further frame with the view still open must not end the advert by itself.
  engine.step(1.f / 60);
  EXPECT_TRUE(Launch::Instance->InAD) << "still on screen";
  // The advert's view is found in the entry scene's tree, and closing it stands in for the player
  // doing so.
  HouseAdView* view = engine.scenes().entryScene()->root()->getComponentInChildren<HouseAdView>();
  ASSERT_NE(view, nullptr);
  view->close();
  engine.step(1.f / 60);
  engine.step(1.f / 60);
  EXPECT_FALSE(Launch::Instance->InAD);
}

// The usage period a leave reports runs from the last return to the foreground. An Alt-Tab
// (focus only) is no leave and no return; neither is an advert in front going away and back.
TEST_F(GameRuntimeTest, LeavesReportTheSecondsSinceTheLastReturn) {
  // The lifecycle state is static and shared between tests, so it is reset before the game starts
  // and again after it is gone.
  AppLifecycle::reset();
  {
    auto store = SqliteSettingsStore::open((dir / "profile.sqlite3").string(), nullptr);
    Engine engine;
    GameRuntimeOptions o;
    o.contentDir = RB_CONTENT_DIR;
    o.stateDir = (dir / "state").string();
    o.cacheDir = (dir / "cache").string();
    o.desktopNotifications = false;
    o.deterministicLoads = true;
    GameRuntime game(engine, *store, o);
    game.Start();
    ADUtility* ads = nullptr;
    // Also waits for isStart, so the advert is not shown in the middle of the start-up chain.
    for (int i = 0; i < 600 && !(ads && ads->IsRewardeAdCanShow() && GameManager::Instance->isStart); ++i) {
      engine.step(1.f / 60);
      ads = ADUtility::Instance;
    }
    ASSERT_TRUE(ads && ads->IsRewardeAdCanShow());

    // The first period is 30 + 20 + 10 = 60 s, since neither focus report cuts it.
    clock.advanceSeconds(30);
    AppLifecycle::reportFocus(false);  // another window in front ...
    clock.advanceSeconds(20);
    AppLifecycle::reportFocus(true);  // ... and back: the period goes on
    clock.advanceSeconds(10);
    AppLifecycle::reportBackground(true);  // leave: 60 s
    // Time spent in the background belongs to no period; the next one starts at the return, so
    // these 300 s appear in no duration.
    clock.advanceSeconds(300);
    AppLifecycle::reportBackground(false);
    clock.advanceSeconds(7);
    AppLifecycle::reportBackground(true);  // leave: 7 s
    // An immediate return starts the third period, which lasts until the final leave.
    AppLifecycle::reportBackground(false);
    clock.advanceSeconds(5);
    ads->ShowRewardedAd(RewardADScene::Unlock_Main_Level, {}, {}, {}, {});
    ASSERT_TRUE(Launch::Instance->InAD);
    AppLifecycle::reportBackground(true);  // the advert in front: no leave
    clock.advanceSeconds(50);
    AppLifecycle::reportBackground(false);  // nor a new period
    // The return also clears InAD, so the next background report counts as a real leave again.
    EXPECT_FALSE(Launch::Instance->InAD);
    clock.advanceSeconds(3);
    AppLifecycle::reportBackground(true);  // leave: 5 + 50 + 3 s
  }
  AppLifecycle::reset();
  std::vector<int> durations;
  // A leave without a duration shows up as -1 and fails the comparison instead of being dropped.
  for (const auto& e : events())
    if (e.value("event", "") == "Leave_Game") durations.push_back(e["properties"].value("Duration", -1));
  // Exactly three entries, in order: the background report made behind the advert must not have
  // logged a fourth.
  EXPECT_EQ(durations, (std::vector<int>{60, 7, 58}));
}

}  // namespace
}  // namespace rb
