#include "boot/Launch.h"

#include "analytics/AnalyticsUtility.h"
#include "boot/GameManager.h"
#include "boot/LoadingUIPanel.h"
#include "boot/SwitchSceneUtility.h"
#include "level/BaseGameController.h"
#include "level/InternalUIController.h"
#include "notifications/AndroidNotificationSender.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "profile/GameCacheData.h"
#include "ui/InternalUIRootUIPanel.h"
#include "ui/Utilitys.h"

namespace rb {

void Launch::awake() {
  claimInstance();
  dtIn = Clock::now();
  // The chain starts once the whole entry scene has woken.
  Engine::current().scheduler().endOfFrame(this, [this] { Init(); });
}

void Launch::Init() {
  if (initialized_) return;
  initialized_ = true;
  // Only the first finger is the pointer and the frame rate follows the display: both are
  // properties of the platform's input and window layers, set when they open.
  Utilitys::Init(
      node()->scene(), [](Node& load) { load.addComponent<SwitchSceneUtility>(); },
      [] { AndroidNotificationSender::Init(); });
  if (GameManager::Instance) GameManager::Instance->Init();
}

void Launch::OnApplicationPause(bool paused) {
  if (paused) {
    if (!InAD) LeaveEvent();
    return;
  }
  if (InAD) {
    // Back from an advert: the usage period goes on.
    InAD = false;
    return;
  }
  dtIn = Clock::now();
}

void Launch::OnApplicationQuit() { LeaveEvent(); }

void Launch::DescribeScreens(LeaveSnapshot& s) {
  using Root = InternalUIRootUIPanel;
  Root* root = Root::Instance;
  if (!root) return;
  auto shown = [root](int index) {
    return root->HasPanel(index) && root->GetPanelNode(index, Root::UIPanelType::Normal)->activeInHierarchy();
  };
  s.homeVisible = shown(Root::kInternalStartUIPanel);
  s.settlementVisible = shown(Root::kSettlementUIPanel);
  s.deathVisible = shown(Root::kDeathUIPanel);
  if (root->HasPanel(Root::kInternalUIController)) {
    if (InternalUIController* hud = root->GetInternalUIController()) {
      s.hudIsStay = hud->isStay;
      s.hudIsInsertScreen = hud->isInsertScreen;
    }
  }
}

void Launch::LeaveEvent() {
  GameManager* gm = GameManager::Instance;
  GameCacheData* profile = GameCacheData::Instance;
  const bool isStart = gm && gm->isStart;
  const bool isDayNew = gm && gm->isDayNew;
  const int duration = static_cast<int>(wholeSecondsBetween(dtIn, Clock::now()));

  LeaveSnapshot s;
  s.isStart = isStart;
  s.loadingVisible = LoadingUIPanel::Instance && LoadingUIPanel::Instance->isShown();
  if (auto* ctrl = BaseGameController::theCtrl) {
    s.hasController = true;
    s.loadingSong = ctrl->IsLoadingSong;
  }
  DescribeScreens(s);
  const std::string page = LeavePage(s);

  AnalyticsUtility::UserSet_NewLastPage(page);

  std::string name = "none";
  int type = 4;
  bool isLevel = false;
  // During start-up the profile may not know its song yet: then it is "none", not a default.
  const std::string song = profile ? profile->KnownPlayMusicID() : std::string();
  if (!song.empty()) {
    name = song;
    type = profile->levelQuitvalue;
    if (isStart && page == "level") {
      AnalyticsUtility::Track_Level_Quit(song, 4, profile->playLevelType);
      isLevel = true;
    }
  }
  const bool isFirstLeave = profile && profile->IsFirstLeave() != 1;
  AnalyticsUtility::Track_Leave_Game(isLevel, duration, name, type, page, isDayNew, isFirstLeave);
  AnalyticsUtility::UserAdd_NewUserPlayTime(duration);
  if (profile) profile->SetIsFirstLeave();
  log::info("left the game from ", page, " after ", duration, " s");
}

}  // namespace rb
