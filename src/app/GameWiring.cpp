#include "app/GameWiring.h"

#include "ads/ADUtility.h"
#include "ads/AdPorts.h"
#include "analytics/AnalyticsPorts.h"
#include "analytics/AnalyticsResourceReporter.h"
#include "app/GameAnalyticsContext.h"
#include "boot/GameManager.h"
#include "boot/Launch.h"
#include "boot/LoadingUIPanel.h"
#include "data/DataPorts.h"
#include "level/GameControllerForRuntime.h"
#include "level/InternalUIController.h"
#include "level/LevelPorts.h"
#include "notifications/NotificationPorts.h"
#include "platform/audio/AudioEngine.h"
#include "platform/core/Assert.h"
#include "platform/core/Log.h"
#include "platform/sdk/AnalyticsDesktopServices.h"
#include "platform/sdk/SdkPorts.h"
#include "profile/GameCacheData.h"
#include "profile/ProfilePorts.h"
#include "screens/collection/CollectionPorts.h"
#include "screens/collection/NewRoleOnTrialUIPanel.h"
#include "screens/collection/NewRoleUIPanel.h"
#include "screens/collection/NewSkinUIPanel.h"
#include "screens/collection/SongListPorts.h"
#include "screens/collection/SongListUIPanel.h"
#include "screens/collection/SongWave.h"
#include "screens/common/ScreenPorts.h"
#include "screens/events/BoardUIPanel.h"
#include "screens/events/EventsPorts.h"
#include "screens/menus/InternalStartPlayUIPanel.h"
#include "screens/menus/MenuPorts.h"
#include "screens/menus/StopUIPanel.h"
#include "screens/offers/OffersPorts.h"
#include "screens/offers/PushUIPanel.h"
#include "screens/offers/RateUsUIPanel.h"
#include "screens/offers/ReviewCardUIPanel.h"
#include "screens/rewards/ChallengeLevelUIPanel.h"
#include "screens/rewards/DailyRewardUIPanel.h"
#include "screens/rewards/LoginRewardUIPanel.h"
#include "screens/rewards/RewardSounds.h"
#include "screens/rewards/RewardsPorts.h"
#include "screens/rewards/SettlementUIPanel.h"
#include "ui/InternalUIRootUIPanel.h"

namespace rb {

namespace {

using Root = InternalUIRootUIPanel;

bool dayNew() { return GameManager::Instance && GameManager::Instance->isDayNew; }

// The panel root of the level on screen. The screens below are asked for by the level, which
// always has one; being asked without one is a mistake of the caller.
Root* LevelRoot() {
  Root* root = Root::Instance;
  RB_ASSERT_MSG(root, "a screen was asked for while no level scene has a panel root");
  return root;
}

// The home screen, when the level made it: a reward screen may stand over a level whose home
// screen was never made (--open, and the reward screens' own fixtures), with no home to tell.
InternalStartPlayUIPanel* HomeIfMade() {
  Root* root = LevelRoot();
  return root && root->HasPanel(Root::kInternalStartUIPanel) ? root->GetInternalStartUIPanel() : nullptr;
}

// The level HUD on screen, without building one; none while no level scene is up.
InternalUIController* LiveHud() {
  Root* root = Root::Instance;
  return root && root->HasPanel(Root::kInternalUIController) ? root->GetInternalUIController() : nullptr;
}

// The start-up layer as the level sees it: Launch, GameManager and the loading screen, all of
// the entry scene (which outlives every level).
struct LevelBootFront final : LevelBoot {
  static LoadingUIPanel* loading() { return LoadingUIPanel::Instance; }
  bool IsAuto() const override { return Launch::Auto(); }
  int LoginTime() const override { return GameManager::Instance ? GameManager::Instance->loginTime : 0; }
  bool IsDayNew() const override { return dayNew(); }
  bool InAD() const override { return Launch::Instance && Launch::Instance->InAD; }
  void GotoLevel() override {
    if (RB_VERIFY_MSG(GameManager::Instance, "a level asked for the next scene before the start-up chain exists"))
      GameManager::Instance->GotoLevel();
  }
  bool IsInitLoading() const override { return loading() && loading()->IsInitLoading; }
  void SetInitLoading(bool on) override {
    if (loading()) loading()->IsInitLoading = on;
  }
  void LoadingShow() override {
    if (loading()) loading()->Show(false);
  }
  void LoadingProgress(float fraction) override {
    if (loading()) loading()->Progress(fraction);
  }
  void LoadingHide(bool hideBanner) override {
    if (loading()) loading()->Hide(false, hideBanner);
  }
  void LoadingShowFailed(const SongLoadFailure& failure, std::function<void()> retry,
                         std::function<void()> leave) override {
    if (loading()) loading()->ShowFailed(failure, std::move(retry), std::move(leave));
  }
  void LoadingWaitingStart() override {
    if (loading()) loading()->StartWaiting();
  }
  void LoadingWaiting(bool timedOut, float /*seconds*/) override {
    if (loading()) loading()->Waiting(timedOut);
  }
};

// The desktop review service's card: the one of the rate-us screen of the level on screen. A
// flow launched with no level up has no card to show and ends at once.
struct ReviewCardFront final : ReviewCard {
  void Open(std::function<void(const ReviewCardResult&)> done) override {
    Root* root = Root::Instance;
    RateUsUIPanel* rate = root ? root->GetRateUsUIPanel<RateUsUIPanel>() : nullptr;
    if (rate && rate->reviewCard)
      rate->reviewCard->Open(std::move(done));
    else if (done)
      done({});
  }
};

}  // namespace

struct GameWiring::Adapters {
  explicit Adapters(std::string version) : context(std::move(version)) {}
  GameAnalyticsContext context;
  AnalyticsResourceReporter resourceReports;
  LevelBootFront levelBoot;
  ReviewCardFront reviewCard;
};

GameWiring::GameWiring(Services s) : adapters_(std::make_unique<Adapters>(s.version)) {
  Adapters& a = *adapters_;
  auto& p = plugs_;

  // ---- platform: the doors to the outside services
  if (AnalyticsDesktopServices* r = s.reporting) {
    p.push_back(SdkPorts::analytics.plug(r->analytics()));
    p.push_back(SdkPorts::attribution.plug(r->attribution()));
    p.push_back(SdkPorts::crashReporting.plug(r->crashReporting()));
    p.push_back(SdkPorts::notifications.plug(r->notifications()));
    p.push_back(SdkPorts::review.plug(r->review()));
    p.push_back(SdkPorts::reviewCard.plug(a.reviewCard));
  }

  // ---- data
  p.push_back(DataPorts::resourceUpdate.plug(a.resourceReports));

  // ---- analytics, notifications, profile, ads
  p.push_back(AnalyticsPorts::context.plug(a.context));
  p.push_back(AnalyticsPorts::store.plug(s.store));
  p.push_back(NotificationPorts::store.plug(s.store));
  p.push_back(ProfilePorts::isDayNew.plug(&dayNew));
  p.push_back(ProfilePorts::roleChanged.plug([] {
    // The runner of the open level is rebuilt in the new role; with no level open there is none.
    if (GameControllerForRuntime* level = GameControllerForRuntime::Current()) level->RefreshRole();
  }));
  p.push_back(AdPorts::hud.plug([]() -> AdHud* { return LiveHud(); }));
  p.push_back(AdPorts::setInAD.plug([](bool inAD) {
    if (Launch* launch = Launch::Instance) launch->InAD = inAD;
  }));
  p.push_back(AdPorts::isDayNew.plug(&dayNew));
  p.push_back(
      AdPorts::isInitLoading.plug([] { return LoadingUIPanel::Instance && LoadingUIPanel::Instance->IsInitLoading; }));
  p.push_back(AdPorts::isDebug.plug(&Launch::IsDebug));

  // ---- level: the start-up layer and the screens it opens
  p.push_back(LevelPorts::boot.plug(a.levelBoot));
  p.push_back(LevelPorts::showHome.plug([](const datatable_level& song) {
    if (Root* root = LevelRoot())
      if (InternalStartPlayUIPanel* home = root->GetInternalStartUIPanel()) home->Init(song, false);
  }));
  p.push_back(LevelPorts::shutHomeBackground.plug([] {
    // Only a home screen that was made has a background to shut.
    if (Root* root = LevelRoot(); root && root->HasPanel(Root::kInternalStartUIPanel))
      if (InternalStartPlayUIPanel* home = root->GetInternalStartUIPanel()) home->ShutBG();
  }));
  p.push_back(LevelPorts::showPause.plug([](const GameData& data, bool isFocus) {
    if (Root* root = LevelRoot())
      if (StopUIPanel* stop = root->GetStopUIPanel()) stop->Show(data, isFocus);
  }));
  auto showSettlement = [](const GameData& data) {
    if (Root* root = LevelRoot())
      if (SettlementUIPanel* settlement = root->GetSettlementUIPanel()) settlement->Show(data);
  };
  p.push_back(LevelPorts::showSettlement.plug(showSettlement));

  // ---- screens: the calls between screen modules
  p.push_back(MenuPorts::showSettlement.plug(showSettlement));
  p.push_back(RewardsPorts::initDeath.plug([](const datatable_level& song, const GameData& data, bool isResurrection) {
    if (Root* root = LevelRoot())
      if (InternalStartPlayUIPanel* home = root->GetInternalStartUIPanel()) home->InitDeath(song, data, isResurrection);
  }));
  // The challenge screen: from the home screen's button and after every challenge run. A
  // result with no level root to show it on goes back to the level's start rather than staying
  // on the dead run.
  p.push_back(ScreenPorts::showChallengeLevel.plug([](bool isOver, int star, int type, int count, bool isPop) {
    if (Root* root = LevelRoot())
      if (auto* challenge = root->GetChallengeLevelUIPanel<ChallengeLevelUIPanel>()) {
        challenge->Show(isOver, star, type, count, isPop);
        return;
      }
    log::error("the challenge screen has no level to open on");
    if (isOver && type == 0 && BaseGameController::theCtrl) BaseGameController::theCtrl->ResetLevel();
  }));
  // The home screen's rewards, by their buttons or by themselves, and where the login reward's
  // claim leads back to.
  p.push_back(MenuPorts::showLoginReward.plug([](bool isAuto) {
    if (Root* root = LevelRoot())
      if (LoginRewardUIPanel* login = root->GetLoginRewardUIPanel<LoginRewardUIPanel>()) login->Show(isAuto);
  }));
  p.push_back(MenuPorts::showDailyReward.plug([] {
    if (Root* root = LevelRoot())
      if (DailyRewardUIPanel* cards = root->GetDailyRewardUIPanel<DailyRewardUIPanel>()) cards->Show();
  }));
  p.push_back(RewardsPorts::pushOrChallengeLevelShow.plug([] {
    if (InternalStartPlayUIPanel* home = HomeIfMade()) home->PushOrChallengeLevelShow();
  }));
  p.push_back(RewardsPorts::resumeHomeChain.plug([] {
    if (InternalStartPlayUIPanel* home = HomeIfMade()) home->ResumeAutomaticShow();
  }));
  if (RewardSoundPlayer* sounds = s.sounds) {
    p.push_back(
        RewardsPorts::playSound.plug([sounds](std::string_view cue, float volume) { sounds->Play(cue, volume); }));
    // The calibration's metronome: the countdown's tick, heard a device latency later.
    AudioEngine* audio = s.audio;
    p.push_back(MenuPorts::playClick.plug([sounds, audio] {
      sounds->Play("Tick", 1.f);
      return audio ? audio->outputLatency() : 0.0;
    }));
  }
  // The volume sliders of the settings: the mixer's buses follow them at once.
  if (AudioEngine* audio = s.audio)
    p.push_back(MenuPorts::applyVolumes.plug([audio](int music, int effects) {
      audio->mixer().setBusGains(AudioMixer::gainOfPercent(music), AudioMixer::gainOfPercent(effects));
    }));
  // The song list and the home screen.
  auto openSongList = [] {
    if (Root* root = LevelRoot())
      if (NewMusicListUIPanel* list = root->GetNewMusicListUIPanel()) list->Show();
  };
  p.push_back(MenuPorts::openSongList.plug(openSongList));
  // A song won in the lucky draw: the list shows it unlocked.
  p.push_back(RewardsPorts::openSongList.plug(openSongList));
  // The two below may come while no level is up (the settlement between scenes): nothing to do.
  p.push_back(MenuPorts::redrawSongRows.plug([] {
    if (Root* root = Root::Instance; root && root->HasPanel(Root::kNewMusicListUIPanel))
      if (NewMusicListUIPanel* list = root->GetNewMusicListUIPanel()) list->RedrawRows();
  }));
  p.push_back(ScreenPorts::hideSoundWave.plug([] {
    if (Root* root = Root::Instance; root && root->HasPanel(Root::kNewMusicListUIPanel))
      if (NewMusicListUIPanel* list = root->GetNewMusicListUIPanel(); list && list->soundWaveUI)
        list->soundWaveUI->Hide();
  }));
  p.push_back(SongListPorts::hideHomeRedPoint.plug([] {
    if (Root* root = LevelRoot())
      if (InternalStartPlayUIPanel* home = root->GetInternalStartUIPanel()) home->HideRedPoint(1);
  }));
  p.push_back(SongListPorts::reportUnlockOffer.plug([] {
    if (Root* root = LevelRoot())
      if (InternalStartPlayUIPanel* home = root->GetInternalStartUIPanel()) home->Ads_Show();
  }));
  // Without a sound system (a screen test that asks for none) the preview player is silent.
  AudioEngine* audio = s.audio;
  p.push_back(SongListPorts::createAudioSource.plug(
      [audio](const std::string& name) { return audio ? audio->createSource(name) : AudioSource{}; }));

  // The roles screen and the role trial: opened from the home screen, which they reach back.
  auto home = [] { return HomeIfMade(); };
  // The roles screen answers only once it was made; a countdown tick with it never opened has
  // nothing to show.
  auto roles = []() -> NewRoleUIPanel* {
    Root* root = Root::Instance;
    return root && root->HasPanel(Root::kNewRoleUIPanel) ? root->GetNewRoleUIPanel() : nullptr;
  };
  p.push_back(MenuPorts::openRoles.plug([] {
    if (Root* root = LevelRoot())
      if (NewRoleUIPanel* panel = root->GetNewRoleUIPanel()) panel->Show();
  }));
  p.push_back(MenuPorts::closeRoles.plug([roles] {
    if (NewRoleUIPanel* panel = roles()) panel->CloseButton();
  }));
  p.push_back(MenuPorts::setRoleTrialText.plug([roles](const std::string& text) {
    if (NewRoleUIPanel* panel = roles()) panel->SetTrialText(text);
  }));
  p.push_back(MenuPorts::hideRoleTrialText.plug([roles] {
    if (NewRoleUIPanel* panel = roles()) panel->SetTrialTextHide();
  }));
  auto offerRoleTrial = [] {
    if (Root* root = LevelRoot())
      if (NewRoleOnTrialUIPanel* panel = root->GetNewRoleOnTrialUIPanel()) panel->Init();
  };
  // The board game's closing, for a player who completed the first song (and the push offer's
  // decision, below).
  p.push_back(EventsPorts::offerRoleTrial.plug(offerRoleTrial));
  // The two board events, opened from the home screen's board buttons and by the login reward's
  // claim; their closing redraws the home screen's button.
  auto openMonopoly = [] {
    if (Root* root = LevelRoot())
      if (MonopolyUIPanel* board = root->GetMonopolyUIPanel<MonopolyUIPanel>()) board->Show();
  };
  auto openPlayDice = [] {
    if (Root* root = LevelRoot())
      if (PlayDiceUIPanel* board = root->GetPlayDiceUIPanel<PlayDiceUIPanel>()) board->Show();
  };
  p.push_back(MenuPorts::openMonopoly.plug(openMonopoly));
  p.push_back(MenuPorts::openPlayDice.plug(openPlayDice));
  p.push_back(RewardsPorts::openMonopoly.plug(openMonopoly));
  p.push_back(RewardsPorts::openPlayDice.plug(openPlayDice));
  p.push_back(EventsPorts::boardClosed.plug([home] {
    if (InternalStartPlayUIPanel* h = home()) h->BoardClosed();
  }));
  // What the home screen opens by itself by turns: the challenge and the push offer, each by
  // its own rules (the push offer's may open the role trial or the rate-us request instead).
  p.push_back(MenuPorts::autoShowChallengeLevel.plug([] {
    if (Root* root = LevelRoot())
      if (auto* challenge = root->GetChallengeLevelUIPanel<ChallengeLevelUIPanel>()) challenge->AutoShow();
  }));
  p.push_back(MenuPorts::initPush.plug([] {
    if (Root* root = LevelRoot())
      if (PushUIPanel* push = root->GetPushUIPanel<PushUIPanel>()) push->Init();
  }));
  p.push_back(CollectionPorts::showHomeControls.plug([home](bool show) {
    if (InternalStartPlayUIPanel* h = home()) show ? h->ShowUI() : h->HideUI();
  }));
  p.push_back(CollectionPorts::hideRolesBadge.plug([home] {
    if (InternalStartPlayUIPanel* h = home()) h->HideRedPoint(2);
  }));
  p.push_back(CollectionPorts::startTrialCountdown.plug([home](int seconds) {
    if (InternalStartPlayUIPanel* h = home()) h->SetUpdateRoleTrialTime(seconds);
  }));
  // The skin-progress screen after a settlement, and back to the settlement's way on.
  p.push_back(RewardsPorts::showSkinProgress.plug([](const RoleAssets& role) {
    if (Root* root = LevelRoot())
      if (NewSkinUIPanel* panel = root->GetNewSkinUIPanel()) panel->Show(role);
  }));
  p.push_back(CollectionPorts::settlementNext.plug([] {
    if (Root* root = LevelRoot())
      if (SettlementUIPanel* settlement = root->GetSettlementUIPanel()) settlement->NextButtonCilck();
  }));
  // The push offer and the rate-us request: the role trial in place of an offer, and the home
  // screen's buttons and song icons.
  p.push_back(OffersPorts::offerRoleTrial.plug(offerRoleTrial));
  p.push_back(OffersPorts::playSongButtonAnimation.plug([home] {
    if (InternalStartPlayUIPanel* h = home()) h->MusicAnimator();
  }));
  p.push_back(OffersPorts::playRoleButtonAnimation.plug([home] {
    if (InternalStartPlayUIPanel* h = home()) h->RoleAnimator();
  }));
  p.push_back(OffersPorts::loadSongIcon.plug([home](const std::string& name, Image* image) {
    if (InternalStartPlayUIPanel* h = home()) h->IconImage(name, image);
  }));
  p.push_back(OffersPorts::releaseSongIcon.plug([home](const std::string& name) {
    if (InternalStartPlayUIPanel* h = home()) h->ReleaseLoadIcon(name);
  }));
  // The rate-us request the challenge screen opens at player level 3.
  p.push_back(RewardsPorts::showRateUs.plug([] {
    if (Root* root = LevelRoot())
      if (RateUsUIPanel* rate = root->GetRateUsUIPanel<RateUsUIPanel>()) rate->Show();
  }));
  // Not plugged, because its screen is not built yet: LevelPorts::reportActivityKilled. The
  // wiring test lists it; a new screen plugs its port here and leaves that list.
}

GameWiring::~GameWiring() {
  UnplugEntryScene();
  plugs_.clear();
}

void GameWiring::PlugEntryScene(ADUtility& ads) {
  entryScenePlugs_.push_back(ProfilePorts::banner.plug(ads));
  // Both groups are in: a required port still empty is a port this room forgot.
  for (const std::string& name : PortBase::EmptyRequired())
    RB_ASSERT_MSG(false, "the wiring room leaves required port '", name, "' empty");
}

void GameWiring::UnplugEntryScene() { entryScenePlugs_.clear(); }

void GameWiring::Unplug(const PortBase& port) {
  for (PortPlug& plug : plugs_)
    if (plug.holds(port)) plug.unplug();
}

}  // namespace rb
