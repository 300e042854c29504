/*
 * Takes the game from launch to its first level. Init() works out the login day, starts the ads
 * and opens the content catalogue; when that reports, the tables and the tuning begin loading, and
 * update() polls until they are in. OnDataTablesInitCompleted() then feeds the profile, reports
 * the login and enters a level. dataTableFlag carries the state between these steps: empty before
 * loading starts, false while it runs, true once done.
 */
#include "boot/GameManager.h"

#include "ads/ADUtility.h"
#include "analytics/AnalyticsUtility.h"
#include "analytics/AttributionUtility.h"
#include "boot/Launch.h"
#include "boot/LoadingUIPanel.h"
#include "boot/LoginDays.h"
#include "boot/SwitchSceneUtility.h"
#include "data/AAManager.h"
#include "data/ConfigLoader.h"
#include "data/DataCfg.h"
#include "data/bd_const.h"
#include "level/BaseGameController.h"
#include "platform/core/Assert.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "platform/sdk/AnalyticsSdk.h"
#include "platform/sdk/NotificationService.h"
#include "platform/sdk/SdkPorts.h"
#include "profile/GameCacheData.h"

namespace rb {

void GameManager::awake() {
  claimInstance();
  wantUpdate();
}

void GameManager::onDestroy() { releaseInstance(); }

void GameManager::update() {
  // Polled, not chained: the two tables may complete in either order, before or after the
  // catalogue callback returns.
  if (dataTableFlag.has_value() && !*dataTableFlag && bd_const::hasInit && DataCfg::hasInit()) {
    // Set before the call, so later updates cannot run the completion again.
    dataTableFlag = true;
    OnDataTablesInitCompleted();
  }
}

void GameManager::Init() {
  if (auto* loading = LoadingUIPanel::Instance) loading->ShowInit();
  // Has to come before InitAA(), whose chain ends in InitSDK() reading loginTime, isDayNew and
  // isDayFirst.
  RefreshDay();
  if (auto* ads = ADUtility::Instance) ads->InitAD();
  InitAA();
}

void GameManager::RefreshDay() {
  LoginDays days = RefreshLoginDays(*store_, Clock::now());
  loginTime = days.loginTime;
  isDayNew = days.isDayNew;
  isDayFirst = days.isDayFirst;
  AnalyticsUtility::SetDynamicIsNew(isDayNew);
  log::info("launch ", loginTime, isDayNew ? " (new player)" : "", isDayFirst ? ", first of the day" : "");
}

void GameManager::InitAA() {
  AAManager* aa = AAManager::Instance;
  if (!aa) {
    log::error("no content catalogue manager in the entry scene; using the built-in tables");
    OnAAInitCompleted();
    return;
  }
  // Listening starts before AAInit(), so a catalogue that completes inside that call is still
  // heard.
  aaListener_ = aa->onAAInitCompleted.add([this] { OnAAInitCompleted(); });
  aa->AAInit();
}

void GameManager::OnAAInitCompleted() {
  if (dataTableFlag.has_value()) return;  // the catalogue may report more than once
  InitDataTables();
}

void GameManager::InitDataTables() {
  bd_const::Init();
  DataCfg::Init();
  // The profile's tuning comes with the tables; it is registered as one, so the poll below
  // waits for it as well. A missing or broken file falls back to the built-in copy.
  DataCfg::flags[kTuningTable] = false;
  // The flag goes false before the load, so the true from a callback that runs at once is not
  // overwritten. A null asset leaves the text empty but still sets the flag, or the launch would
  // wait for ever.
  ConfigLoader::Load(kTuningTable, [this](const TextAsset* asset) {
    tuningText_ = asset ? asset->text : std::string();
    DataCfg::flags[kTuningTable] = true;
  });
  // Arms the poll in update(); even when every load finished at once, completion waits for an
  // update.
  dataTableFlag = false;
}

void GameManager::OnDataTablesInitCompleted() {
  // Two content values travel beside the tuning: which board activity the home screen offers
  // first, and the level's scene values.
  {
    // Text that does not parse to an object leaves isShowMonopoly as it is and makes
    // levelSceneValues empty.
    auto doc = parseJson(tuningText_);
    const bool usable = doc && doc->is_object();
    if (auto* launch = Launch::Instance; launch && usable)
      launch->isShowMonopoly = json::getBool(*doc, "isShowMonopoly", launch->isShowMonopoly);
    const Json* level = usable ? json::member(*doc, "level") : nullptr;
    levelSceneValues = level ? *level : Json();
  }
  GameCacheData* profile = GameCacheData::Instance;
  if (profile) {
    for (const std::string& problem : profile->LoadTuning(tuningText_)) log::error("tuning: ", problem);
    profile->InitData();
  }
  InitSDK();
  if (auto* loading = LoadingUIPanel::Instance) loading->HideInit();
  // With no profile the launch ends here, after the login was reported and the init display
  // hidden.
  if (!RB_VERIFY_MSG(profile, "no player profile; the game cannot enter a level")) return;
  // A nonzero ExternalGuide() takes the login route, tracked with PlayerPlayMusicID(); zero takes
  // the guide route, where the name id is "None" if ExternalResurrectionGuide() is nonzero and
  // "New" otherwise.
  if (profile->ExternalGuide() != 0) {
    profile->playLevelType = "login";
    AnalyticsUtility::Track_Level_In(profile->PlayerPlayMusicID(), isDayNew, "login", "Normal");
  } else {
    profile->playLevelType = "guide";
    profile->SetLastNameID(profile->ExternalResurrectionGuide() != 0 ? "None" : "New");
    AnalyticsUtility::Track_Level_In(profile->GuideMusicName, isDayNew, "guide", "Normal");
  }
  GotoLevel();
}

void GameManager::InitSDK() {
  AnalyticsSdk* sdk = SdkPorts::analytics.get();
  if (sdk) AttributionUtility::SetCustomerUserId(sdk->distinctId());
  if (sdk) sdk->enableAutoTrack(AnalyticsAutoTrack::All);
  if (loginTime == 1) {
    AnalyticsUtility::UserSetOnce_First_LoginTime();
    AnalyticsUtility::UserSetOnce_FirstVersion();
  }
  if (isDayFirst) AnalyticsUtility::UserAdd_PlayDays();
  AnalyticsUtility::UserSet_PhoneModel();
  AnalyticsUtility::UserSet_OSVersion();
  AnalyticsUtility::UserSet_NowVersion();
  AnalyticsUtility::UserSet_last_game_start_time();
  AnalyticsUtility::UserAdd_OpenNum();

  std::optional<int> push;
  if (auto* notes = SdkPorts::notifications.get()) push = notes->getLastNotificationIntent();
  // Asked only when the notification service gave no id. An id of 7 from either is tracked as
  // "Push" with 7; with neither it is "App" with 0.
  if (!push) push = openedFromNotification();
  const std::string logType = push ? "Push" : "App";
  const int loginDay = GameCacheData::Instance ? GameCacheData::Instance->LoginDayNumber() : 0;
  AnalyticsUtility::Track_Login(isDayNew, isDayFirst, logType, push.value_or(0), loginDay);
  isStart = true;
  // There is no social-network service on this platform; nothing else to start.
}

// The first row that matches the song and names a scene wins; a song without one is played in
// "Level".
std::string GameManager::SceneOfSong(const std::string& musicPath) {
  for (const auto& [id, row] : DataCfg::datatable_levels)
    if (row.musicPath == musicPath && !row.scene.empty()) return row.scene;
  return "Level";
}

void GameManager::DestroyPlaceholderCamera() {
  if (!cameraWeDontUse) return;
  cameraWeDontUse->destroy();
  // Cleared so that a later scene switch finds nothing to destroy.
  cameraWeDontUse = nullptr;
}

void GameManager::GotoLevel() {
  auto* sw = SwitchSceneUtility::Instance;
  if (!RB_VERIFY_MSG(sw, "no scene switcher; the level cannot be opened")) return;
  const std::string song = GameCacheData::Instance ? GameCacheData::Instance->PlayerPlayMusicID() : std::string();
  const std::string scene = SceneOfSong(song);
  // Level scenes are built by code from their name; the first visit registers the name.
  auto& scenes = Engine::current().scenes();
  if (!scenes.hasScene(scene)) {
    RB_ASSERT_MSG(buildLevelScene_, "GameManager was made without a level scene builder");
    // The builder stays registered and may run after this manager is gone, so it holds a Ref and
    // checks it. levelSceneValues is read when the scene is built, not when it is registered.
    Ref<GameManager> self(this);
    scenes.registerScene(scene, 1, [self](Scene& s) {
      if (GameManager* gm = self.get(); gm && gm->buildLevelScene_) gm->buildLevelScene_(s, gm->levelSceneValues);
    });
  }
  sw->SwitchTo(
      scene,
      [](const std::string&) {
        if (auto* l = LoadingUIPanel::Instance) l->Show(false);
      },
      [](const std::string&, float) {
        // A level's own song load drives the bar from 50 % on.
        if (auto* l = LoadingUIPanel::Instance) l->Progress(0);
      },
      [this](const std::string&) {
        DestroyPlaceholderCamera();
        if (auto* ctrl = BaseGameController::theCtrl) ctrl->Initialize();
      });
}

void GameManager::GotoMenu() {
  auto* sw = SwitchSceneUtility::Instance;
  if (!sw) return;
  sw->SwitchTo(
      menuSceneName,
      [](const std::string&) {
        if (auto* l = LoadingUIPanel::Instance) l->Show(false);
      },
      [](const std::string&, float p) {
        if (auto* l = LoadingUIPanel::Instance) l->Progress(p);
      },
      [this](const std::string&) {
        // Unlike in GotoLevel(), no song load follows to finish the bar, so progress is passed on
        // as it comes and the panel is hidden here.
        if (auto* l = LoadingUIPanel::Instance) l->Hide(false, true);
        DestroyPlaceholderCamera();
      });
}

}  // namespace rb
