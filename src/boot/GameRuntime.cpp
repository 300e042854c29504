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
#include "data/AAManager.h"
#include "data/DataCfg.h"
#include "data/bd_const.h"
#include "notifications/AndroidNotificationSender.h"
#include "platform/assets/LocalAssetCatalogue.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/sdk/AnalyticsEventLog.h"
#include "platform/sdk/AnalyticsLocalSdk.h"
#include "platform/sdk/AttributionSdk.h"
#include "platform/sdk/CrashReportingSdk.h"
#include "platform/sdk/NotificationDesktop.h"
#include "platform/store/SettingsStore.h"
#include "profile/GameCacheData.h"
#include "ui/Utilitys.h"

namespace rb {

namespace {

// A presenter for runs that must not reach the desktop (tests): it shows nothing.
class SilentPresenter final : public NotificationPresenter {
 public:
  bool show(int, const LocalNotification&) override { return true; }
  void close(int) override {}
};

}  // namespace

struct GameRuntime::Services {
  std::unique_ptr<AnalyticsEventLog> eventLog;
  std::unique_ptr<LocalAnalyticsSdk> analytics;
  std::unique_ptr<LocalAttributionSdk> attribution;
  std::unique_ptr<LocalCrashReportingSdk> crash;
  std::unique_ptr<DesktopNotificationService> notifications;
  std::unique_ptr<LocalAssetCatalogue> catalogue;
  std::unique_ptr<GameCacheData> profile;
  std::unique_ptr<GameWiring> wiring;
  AdServices ads;
};

GameRuntime::GameRuntime(Engine& engine, SettingsStore& store, GameRuntimeOptions options)
    : engine_(engine), store_(store), options_(std::move(options)), services_(std::make_unique<Services>()) {
  Services& s = *services_;
  std::error_code ec;
  std::filesystem::create_directories(options_.stateDir, ec);

  s.eventLog = std::make_unique<AnalyticsEventLog>(AnalyticsEventLogConfig{.folder = options_.stateDir});
  s.analytics = std::make_unique<LocalAnalyticsSdk>(*s.eventLog);
  s.attribution = std::make_unique<LocalAttributionSdk>(*s.eventLog);
  s.crash = std::make_unique<LocalCrashReportingSdk>(*s.eventLog);
  AnalyticsSdk::install(s.analytics.get());
  AttributionSdk::install(s.attribution.get());
  CrashReportingSdk::install(s.crash.get());

  std::unique_ptr<NotificationPresenter> presenter;
  if (options_.desktopNotifications) presenter = makeLibnotifyPresenter("Railbeat");
  else presenter = std::make_unique<SilentPresenter>();
  s.notifications = std::make_unique<DesktopNotificationService>(
      (std::filesystem::path(options_.stateDir) / "notifications").string(), std::move(presenter));
  NotificationService::install(s.notifications.get());
  AndroidNotificationSender::SetStore(&store_);

  s.catalogue = std::make_unique<LocalAssetCatalogue>(
      CatalogueConfig::fromStore(store_, options_.contentDir, options_.cacheDir));
  s.catalogue->attachTo(engine_);

  s.profile = std::make_unique<GameCacheData>(store_);
  s.profile->Awake();
  s.profile->isDebug = options_.isDebug;
  AnalyticsUtility::SetStore(&store_);

  s.wiring = std::make_unique<GameWiring>(options_.version);
  Utilitys::initNotificationSender = [] { AndroidNotificationSender::Init(); };
  GameManager::buildLevelScene = options_.buildLevelScene;
  AdHooks::isDebug = options_.isDebug;
}

GameRuntime::~GameRuntime() {
  // Scenes hold behaviours that reach these services: they go first.
  engine_.scenes().clear();
  Services& s = *services_;
  GameManager::buildLevelScene = nullptr;
  Utilitys::initNotificationSender = nullptr;
  AndroidNotificationSender::Reset();
  AndroidNotificationSender::SetStore(nullptr);
  s.wiring.reset();
  AnalyticsUtility::SetStore(nullptr);
  s.profile.reset();
  NotificationService::install(nullptr);
  CrashReportingSdk::install(nullptr);
  AttributionSdk::install(nullptr);
  AnalyticsSdk::install(nullptr);
  s.eventLog->flush();
  DataCfg::Reset();
  bd_const::Reset();
}

GameCacheData& GameRuntime::profile() { return *services_->profile; }
AnalyticsEventLog& GameRuntime::eventLog() { return *services_->eventLog; }

void GameRuntime::Start() {
  engine_.scenes().registerScene("Entry", 0, [this](Scene& scene) { BuildEntryScene(scene); });
  engine_.scenes().loadEntryScene("Entry");
}

void GameRuntime::BuildEntryScene(Scene& scene) {
  Services& s = *services_;
  // Order matters only for who claims a slot first; all of these live for the whole run.
  LoadingUIPanel::Create(scene);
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
  if (auto* l = Launch::Instance) l->OnApplicationPause(!focused);
  if (auto* n = NotificationSender::Instance) n->OnApplicationFocus(focused);
  if (auto* sdk = services_->ads.sdk.get()) sdk->notifyAppState(focused ? AppState::Foreground : AppState::Background);
}

void GameRuntime::OnQuit() {
  if (auto* l = Launch::Instance) l->OnApplicationQuit();
  services_->eventLog->flush();
}

}  // namespace rb
