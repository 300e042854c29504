#include "boot/GameRuntime.h"

#include <filesystem>

#include "ads/AdServices.h"
#include "ads/AdHooks.h"
#include "analytics/AnalyticsUtility.h"
#include "analytics/AttributionUtility.h"
#include "boot/GameManager.h"
#include "boot/GameWiring.h"
#include "boot/Launch.h"
#include "boot/LoadingUIPanel.h"
#include "boot/ProfileNoticeUIPanel.h"
#include "data/AAManager.h"
#include "data/DataCfg.h"
#include "data/bd_const.h"
#include "level/GameControllerForRuntime.h"
#include "level/InternalUIController.h"
#include "library/LibraryImporter.h"
#include "library/SongLibrary.h"
#include "notifications/AndroidNotificationSender.h"
#include "platform/assets/LocalAssetCatalogue.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/input/AppLifecycle.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/sdk/AnalyticsDesktopServices.h"
#include "platform/store/SettingsStore.h"
#include "profile/GameCacheData.h"
#include "ui/InternalUIRootUIPanel.h"
#include "ui/Utilitys.h"

namespace rb {

struct GameRuntime::Services {
  std::unique_ptr<AnalyticsDesktopServices> reporting;
  std::unique_ptr<LocalAssetCatalogue> catalogue;
  std::unique_ptr<library::SongLibrary> library;
  std::unique_ptr<library::LibraryImporter> importer;
  std::unique_ptr<GameCacheData> profile;
  std::unique_ptr<GameWiring> wiring;
  AdServices ads;
};

GameRuntime::GameRuntime(Engine& engine, SettingsStore& store, GameRuntimeOptions options)
    : engine_(engine), store_(store), options_(std::move(options)), services_(std::make_unique<Services>()) {
  Services& s = *services_;
  std::error_code ec;
  std::filesystem::create_directories(options_.stateDir, ec);

  s.reporting = std::make_unique<AnalyticsDesktopServices>(AnalyticsDesktopConfig{
      .stateDir = options_.stateDir,
      .endpointUrl = store_.getString(kAnalyticsEndpointKey),
      .iconFolder = (std::filesystem::path(options_.contentDir) / "icons").string(),
      .desktopNotifications = options_.desktopNotifications});
  s.reporting->attachTo(engine_);
  AndroidNotificationSender::SetStore(&store_);

  s.catalogue = std::make_unique<LocalAssetCatalogue>(
      CatalogueConfig::fromStore(store_, options_.contentDir, options_.cacheDir));
  if (options_.deterministicLoads) {
    // Each frame waits for the loads requested before it, so a headless run stepping faster
    // than real time sees every load complete on the same frame, run after run. The update
    // check is not waited for: it changes nothing of this run.
    LocalAssetCatalogue* catalogue = s.catalogue.get();
    drainSystem_ = engine_.addSystem(FramePhase::Input, "catalogue", [catalogue] { catalogue->drainForeground(60); });
  } else {
    s.catalogue->attachTo(engine_);
  }

  s.profile = std::make_unique<GameCacheData>(store_);
  s.profile->Awake();

  // The player's songs join the song table and the catalogue before either is read; a song
  // imported later joins both at once, and the profile's song index is built again.
  if (!options_.libraryDir.empty()) {
    s.library = std::make_unique<library::SongLibrary>(options_.libraryDir);
    s.library->scan();
    s.library->publish(s.catalogue.get());
    s.importer = std::make_unique<library::LibraryImporter>(*s.library, s.catalogue.get());
    s.importer->attachTo(engine_);
    GameCacheData* profile = s.profile.get();
    s.importer->onImported.add([profile](const library::ImportOutcome& o) {
      if (o.ok && !o.alreadyThere) profile->InitData();
    });
  }
  s.profile->isDebug = options_.isDebug;
  AnalyticsUtility::SetStore(&store_);

  s.wiring = std::make_unique<GameWiring>(options_.version);
  Utilitys::initNotificationSender = [] { AndroidNotificationSender::Init(); };
  GameManager::buildLevelScene = options_.buildLevelScene;
  AdHooks::isDebug = options_.isDebug;
}

GameRuntime::~GameRuntime() {
  AppLifecycle::onFocusChanged().remove(focusListener_);
  AppLifecycle::onBackgroundChanged().remove(backgroundListener_);
  // Scenes hold behaviours that reach these services: they go first.
  engine_.scenes().clear();
  if (drainSystem_) engine_.removeSystem(drainSystem_);
  if (advertSystem_) engine_.removeSystem(advertSystem_);
  Services& s = *services_;
  GameManager::buildLevelScene = nullptr;
  GameControllerForRuntime::sceneValues = Json();
  Utilitys::initNotificationSender = nullptr;
  AndroidNotificationSender::Reset();
  AndroidNotificationSender::SetStore(nullptr);
  s.wiring.reset();
  s.importer.reset();
  AnalyticsUtility::SetStore(nullptr);
  s.profile.reset();
  s.reporting->log().flush();
  s.reporting.reset();
  DataCfg::Reset();
  bd_const::Reset();
}

GameCacheData& GameRuntime::profile() { return *services_->profile; }
library::SongLibrary* GameRuntime::library() { return services_->library.get(); }
library::LibraryImporter* GameRuntime::importer() { return services_->importer.get(); }
AnalyticsEventLog& GameRuntime::eventLog() { return services_->reporting->log(); }

void GameRuntime::Start() {
  engine_.scenes().registerScene("Entry", 0, [this](Scene& scene) { BuildEntryScene(scene); });
  engine_.scenes().loadEntryScene("Entry");
  focusListener_ = AppLifecycle::onFocusChanged().add([this](bool focused) { OnFocusChanged(focused); });
  backgroundListener_ = AppLifecycle::onBackgroundChanged().add([this](bool background) { OnBackgroundChanged(background); });
  // House adverts are drawn inside the window, so the application never goes to the background
  // for one and never comes back from one: "an advert is in front" ends when its view closes.
  advertSystem_ = engine_.addSystem(FramePhase::Input, "advert-in-front", [this] {
    Launch* launch = Launch::Instance;
    HouseAdSdk* sdk = services_->ads.sdk.get();
    if (launch && launch->InAD && sdk && !sdk->currentView()) launch->InAD = false;
  });
}

void GameRuntime::BuildEntryScene(Scene& scene) {
  Services& s = *services_;
  // Order matters only for who claims a slot first; all of these live for the whole run.
  LoadingUIPanel::Create(scene);
  // A profile that could not be used is the player's to know about, not only the log's.
  if (std::string problem = store_.openProblem(); !problem.empty()) ProfileNoticeUIPanel::Create(scene, std::move(problem));
  scene.createNode("AAManager")->addComponent<AAManager>(&store_, s.catalogue.get());
  scene.createNode("Attribution")->addComponent<AttributionUtility>();
  scene.createNode("CrashReporting")->addComponent<CrashReportingUtility>();
  s.ads = CreateDesktopAdServices(scene, store_);

  Node* entry = scene.createNode("Launch");
  auto* launch = entry->addComponent<Launch>();
  launch->isDebug = options_.isDebug;
  launch->isAuto = options_.isAuto;
  launch->ShowFPS = options_.showFps;
  entry->addComponent<GameManager>(store_);
}

void GameRuntime::OnFocusChanged(bool focused) {
  // The HUD exists only while a level scene is up.
  InternalUIRootUIPanel* root = InternalUIRootUIPanel::Instance;
  if (root && root->HasPanel(InternalUIRootUIPanel::kInternalUIController))
    if (InternalUIController* hud = root->GetInternalUIController()) hud->OnApplicationFocus(focused);
}

void GameRuntime::OnBackgroundChanged(bool background) {
  if (auto* l = Launch::Instance) l->OnApplicationPause(background);
  if (auto* sdk = services_->ads.sdk.get()) sdk->notifyAppState(background ? AppState::Background : AppState::Foreground);
}

void GameRuntime::OnQuit() {
  if (auto* l = Launch::Instance) l->OnApplicationQuit();
  services_->reporting->log().flush();
}

}  // namespace rb
