#include "app/GameRuntime.h"

#include <filesystem>

#include "ads/AdServices.h"
#include "analytics/AttributionUtility.h"
#include "app/GameWiring.h"
#include "boot/GameManager.h"
#include "boot/ImportCardUIPanel.h"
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
#include "platform/audio/AudioEngine.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/input/AppLifecycle.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/sdk/AnalyticsDesktopServices.h"
#include "platform/store/SettingsStore.h"
#include "profile/GameCacheData.h"
#include "screens/collection/RoleTemplates.h"
#include "screens/collection/SongListTemplates.h"
#include "screens/events/BoardUIPanel.h"
#include "screens/events/EventsPanels.h"
#include "screens/menus/InternalStartPlayUIPanel.h"
#include "screens/menus/MenuPorts.h"
#include "screens/menus/MenuTemplates.h"
#include "screens/offers/OffersPanels.h"
#include "screens/offers/PushUIPanel.h"
#include "screens/offers/RateUsUIPanel.h"
#include "screens/rewards/ChallengeLevelUIPanel.h"
#include "screens/rewards/DailyRewardUIPanel.h"
#include "screens/rewards/LevelProgressRewardUIPanel.h"
#include "screens/rewards/LoginRewardUIPanel.h"
#include "screens/rewards/RewardSounds.h"
#include "screens/rewards/RewardsPanels.h"
#include "ui/InternalUIRootUIPanel.h"

namespace rb {

// In the order they are made; they go in the reverse order.
struct GameRuntime::Services {
  std::unique_ptr<AnalyticsDesktopServices> reporting;
  std::unique_ptr<LocalAssetCatalogue> catalogue;
  std::unique_ptr<library::SongLibrary> library;
  std::unique_ptr<library::LibraryImporter> importer;
  Connection imported, removed;
  std::unique_ptr<GameCacheData> profile;
  std::unique_ptr<AudioEngine> ownAudio;  // when the program gave none
  std::unique_ptr<RewardSoundPlayer> sounds;
  std::unique_ptr<GameWiring> wiring;
  AdServices ads;
};

GameRuntime::GameRuntime(Engine& engine, SettingsStore& store, GameRuntimeOptions options)
    : engine_(engine), store_(store), options_(std::move(options)), services_(std::make_unique<Services>()) {
  Services& s = *services_;
  std::error_code ec;
  std::filesystem::create_directories(options_.stateDir, ec);

  // 1. The doors to the outside services, which everything after reports through.
  s.reporting = std::make_unique<AnalyticsDesktopServices>(
      AnalyticsDesktopConfig{.stateDir = options_.stateDir,
                             .endpointUrl = store_.getString(kAnalyticsEndpointKey),
                             .iconFolder = (std::filesystem::path(options_.contentDir) / "icons").string(),
                             .desktopNotifications = options_.desktopNotifications});
  s.reporting->attachTo(engine_);

  // 2. The content catalogue.
  s.catalogue =
      std::make_unique<LocalAssetCatalogue>(CatalogueConfig::fromStore(store_, options_.contentDir, options_.cacheDir));
  if (options_.deterministicLoads) {
    // Each frame waits for the loads requested before it, so a headless run stepping faster
    // than real time sees every load complete on the same frame, run after run. The update
    // check is not waited for: it changes nothing of this run.
    LocalAssetCatalogue* catalogue = s.catalogue.get();
    drainSystem_ = engine_.addSystem(FramePhase::Input, "catalogue", [catalogue] { catalogue->drainForeground(60); });
  } else {
    s.catalogue->attachTo(engine_);
  }

  // 3. The profile.
  s.profile = std::make_unique<GameCacheData>(store_);
  s.profile->Awake();

  // The player's songs join the song table and the catalogue before either is read; a song
  // imported later joins both at once, and the profile's song index is built again.
  if (!options_.libraryDir.empty()) {
    s.library = std::make_unique<library::SongLibrary>(options_.libraryDir);
    s.library->claim();
    s.library->scan();
    s.library->publish(s.catalogue.get());
    s.importer = std::make_unique<library::LibraryImporter>(*s.library, s.catalogue.get());
    s.importer->attachTo(engine_);
    GameCacheData* profile = s.profile.get();
    s.imported = s.importer->onImported.add([profile](const library::ImportOutcome& o) {
      if (o.ok && !o.alreadyThere) profile->InitData();
    });
    s.removed = s.library->onRemoved.add([profile](const library::LibrarySong&) { profile->InitData(); });
  }
  s.profile->isDebug = options_.isDebug;

  // 4. The sounds of the screens.
  if (!options_.audio) s.ownAudio = std::make_unique<AudioEngine>();
  s.sounds = std::make_unique<RewardSoundPlayer>(options_.audio ? *options_.audio : *s.ownAudio);

  // 5. The screens' templates (the level registers its own panels when it builds its scene).
  RegisterMenuTemplates();
  RegisterSongListTemplates();
  RegisterRewardsPanels();
  RegisterOffersPanels();
  RegisterEventsPanels();
  RegisterRoleTemplates();

  // 6. The wiring room: every port plugged.
  s.wiring =
      std::make_unique<GameWiring>(GameWiring::Services{.store = store_,
                                                        .reporting = s.reporting.get(),
                                                        .sounds = s.sounds.get(),
                                                        .audio = options_.audio ? options_.audio : s.ownAudio.get(),
                                                        .version = options_.version});
  // The volumes the player set last time, before anything sounds.
  MenuPorts::applyVolumes.callIfPlugged(s.profile->MusicVolume(), s.profile->EffectsVolume());
  log::info("music volume ", s.profile->MusicVolume(), " %, effects volume ", s.profile->EffectsVolume(), " %");
}

GameRuntime::~GameRuntime() {
  lifecycle_.clear();
  Services& s = *services_;
  // The entry scene's port plugs go first, then the scenes, whose behaviours reach the services.
  s.wiring->UnplugEntryScene();
  engine_.scenes().clear();
  if (drainSystem_) engine_.removeSystem(drainSystem_);
  if (advertSystem_) engine_.removeSystem(advertSystem_);
  if (openSystem_) engine_.removeSystem(openSystem_);
  AndroidNotificationSender::Reset();
  s.wiring.reset();
  // The worker stops before the catalogue and the profile it reports to go.
  s.importer.reset();
  InternalUIRootUIPanel::ClearPanelTemplates();
  s.sounds.reset();
  s.ownAudio.reset();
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

bool GameRuntime::interactive() {
  if (HouseAdSdk* sdk = services_->ads.sdk.get(); sdk && sdk->currentView()) return true;
  const LoadingUIPanel* loading = LoadingUIPanel::Instance;
  if (!loading) return false;
  // Before the start-up chain shows it the screen is simply not up yet.
  if (loading->IsInitLoading) startupLoadingSeen_ = true;
  return startupLoadingSeen_ && !loading->IsInitLoading && !loading->isShown();
}

void GameRuntime::Start() {
  engine_.scenes().registerScene("Entry", 0, [this](Scene& scene) { BuildEntryScene(scene); });
  engine_.scenes().loadEntryScene("Entry");
  lifecycle_ += AppLifecycle::onFocusChanged().add([this](bool focused) { OnFocusChanged(focused); });
  lifecycle_ += AppLifecycle::onBackgroundChanged().add([this](bool background) { OnBackgroundChanged(background); });
  // House adverts are drawn inside the window, so the application never goes to the background
  // for one and never comes back from one: "an advert is in front" ends when its view closes.
  advertSystem_ = engine_.addSystem(FramePhase::Input, "advert-in-front", [this] {
    Launch* launch = Launch::Instance;
    HouseAdSdk* sdk = services_->ads.sdk.get();
    if (launch && launch->InAD && sdk && !sdk->currentView()) launch->InAD = false;
  });
  if (!options_.openScreen.empty())
    // The system stays registered (it may not remove itself while it runs); once the screen is
    // open it does nothing.
    openSystem_ = engine_.addSystem(FramePhase::Input, "open-screen", [this] {
      if (!screenOpened_) screenOpened_ = OpenRequestedScreen();
    });
}

bool GameRuntime::OpenRequestedScreen() {
  using Root = InternalUIRootUIPanel;
  Root* root = Root::Instance;
  if (!root || !root->HasPanel(Root::kInternalStartUIPanel)) return false;
  Node* home = root->GetInternalStartUIPanel()->node();
  const bool loading = LoadingUIPanel::Instance && LoadingUIPanel::Instance->node()->activeInHierarchy();
  const bool advert = Launch::Instance && Launch::Instance->InAD;
  if (!home->activeInHierarchy() || loading || advert) return false;
  if (options_.openScreen == "login-reward") {
    root->GetLoginRewardUIPanel<LoginRewardUIPanel>()->Show(false);
  } else if (options_.openScreen == "challenge") {
    root->GetChallengeLevelUIPanel<ChallengeLevelUIPanel>()->Show(false, 0, 0, 0, false);
  } else if (options_.openScreen == "daily-reward") {
    root->GetDailyRewardUIPanel<DailyRewardUIPanel>()->Show();
  } else if (options_.openScreen == "lucky-draw") {
    root->GetLevelProgressRewardUIPanel<LevelProgressRewardUIPanel>()->Show();
  } else if (options_.openScreen == "push") {
    root->GetPushUIPanel<PushUIPanel>()->Init();
  } else if (options_.openScreen == "rate-us") {
    root->GetRateUsUIPanel<RateUsUIPanel>()->Show();
  } else if (options_.openScreen == "monopoly") {
    root->GetMonopolyUIPanel<MonopolyUIPanel>()->Show();
  } else if (options_.openScreen == "play-dice") {
    root->GetPlayDiceUIPanel<PlayDiceUIPanel>()->Show();
  } else {
    log::error("--open: no screen is called '", options_.openScreen, "'");
  }
  return true;
}

void GameRuntime::BuildEntryScene(Scene& scene) {
  Services& s = *services_;
  // Order matters only for who claims a slot first; all of these live for the whole run.
  LoadingUIPanel::Create(scene);
  // A profile that could not be used is the player's to know about, not only the log's.
  if (std::string problem = store_.openProblem(); !problem.empty())
    ProfileNoticeUIPanel::Create(scene, std::move(problem));
  if (s.importer) {
    // Dropped files: the card follows each while it is added and says what came of it.
    ImportCardUIPanel* card = ImportCardUIPanel::Create(scene);
    lifecycle_ += s.importer->onProgress.add([card](const library::ImportProgress& p) {
      card->ShowProgress(std::filesystem::path(p.path).filename().string(), p.fraction, p.queued);
    });
    lifecycle_ += s.importer->onImported.add([card](const library::ImportOutcome& o) {
      const std::string file = std::filesystem::path(o.path).filename().string();
      card->ShowOutcome(
          o.ok, o.ok ? o.song.summary() + (o.alreadyThere ? " (already in your music)" : "") : file + ": " + o.error);
    });
  }
  scene.createNode("AAManager")->addComponent<AAManager>(&store_, s.catalogue.get());
  scene.createNode("Attribution")->addComponent<AttributionUtility>();
  scene.createNode("CrashReporting")->addComponent<CrashReportingUtility>();
  s.ads = CreateDesktopAdServices(scene, store_);
  s.wiring->PlugEntryScene(*s.ads.service);

  Node* entry = scene.createNode("Launch");
  auto* launch = entry->addComponent<Launch>();
  launch->isDebug = options_.isDebug;
  launch->isAuto = options_.isAuto;
  launch->ShowFPS = options_.showFps;
  entry->addComponent<GameManager>(store_,
                                   [this](Scene& level, const Json& values) { BuildLevelScene(level, values); });
}

void GameRuntime::BuildLevelScene(Scene& scene, const Json& sceneValues) {
  if (options_.buildLevelScene) {
    options_.buildLevelScene(scene, sceneValues);
    return;
  }
  LevelRunConfig config;
  config.audio = options_.audio ? options_.audio : services_->ownAudio.get();
  config.reportPath = options_.reportPath;
  // A reported run is automation: it starts as soon as the song is laid out, unless a script
  // plays it by hand.
  config.autoStartRun = (!options_.reportPath.empty() && !options_.reportByHand) || options_.replay.has_value();
  config.recordPath = options_.recordPath;
  config.replay = options_.replay;
  config.version = options_.version;
  config.autoEndless = options_.autoEndless;
  if (!levelRun_.requestedSongFound) config.requestedSong = options_.requestedSong;
  config.run = &levelRun_;
  config.sceneValues = sceneValues;
  GameControllerForRuntime::BuildLevelScene(scene, std::move(config));
}

void GameRuntime::OnFocusChanged(bool focused) {
  // The HUD exists only while a level scene is up.
  InternalUIRootUIPanel* root = InternalUIRootUIPanel::Instance;
  if (root && root->HasPanel(InternalUIRootUIPanel::kInternalUIController))
    if (InternalUIController* hud = root->GetInternalUIController()) hud->OnApplicationFocus(focused);
}

void GameRuntime::OnBackgroundChanged(bool background) {
  if (auto* l = Launch::Instance) l->OnApplicationPause(background);
  if (auto* sdk = services_->ads.sdk.get())
    sdk->notifyAppState(background ? AppState::Background : AppState::Foreground);
}

void GameRuntime::OnQuit() {
  if (auto* l = Launch::Instance) l->OnApplicationQuit();
  services_->reporting->log().flush();
}

}  // namespace rb
