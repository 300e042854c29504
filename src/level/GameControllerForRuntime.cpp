#include "level/GameControllerForRuntime.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>

#include "ads/ADUtility.h"
#include "ads/AdvertisingVideoController.h"
#include "analytics/AnalyticsUtility.h"
#include "data/AssetUtility.h"
#include "data/ResourceUpdateReporter.h"
#include "data/bd_const.h"
#include "level/AudioUtility.h"
#include "level/Ball.h"
#include "level/CameraUtility.h"
#include "level/DotEndItem.h"
#include "level/InternalUIController.h"
#include "level/LevelProfile.h"
#include "level/MoveCurve.h"
#include "level/Railway.h"
#include "level/SubBall.h"
#include "level/TemplateTypeController.h"
#include "level/ThemeController.h"
#include "level/Tile.h"
#include "level/TrackLook.h"
#include "platform/assets/BeatTrackPlayer.h"
#include "platform/audio/AudioEngine.h"
#include "platform/core/Input.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/render/DrawShift.h"
#include "platform/scene/Engine.h"
#include "platform/scene/EventSystem.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "ui/InternalUIRootUIPanel.h"
#include "ui/kit/Kit.h"

namespace rb {

namespace {

namespace lp = level_profile;

// The song's speed increase of endless loop `n` (0 when the table gives none).
float SpeedAdd(const datatable_level& song, int n) {
  return n >= 0 && size_t(n) < song.speedAdd.size() ? song.speedAdd[size_t(n)] : 0.f;
}

// The song's music sits beside its beat track in the catalogue.
std::string MusicAudioKey(const std::string& musicPath) {
  return "Assets/_Resources/Level/Music/" + musicPath + ".ogg";
}

double WallSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The app-open advert of a cold start (no ad service: none to show).
bool IsAppOpenAvailable() { return ADUtility::Instance && ADUtility::Instance->IsOpenAdAvailable(); }

// Shows it ("AdSplashLogin" sent, banner hidden); one of the two handlers runs when it ends.
void ShowAppOpen(std::function<void()> closed, std::function<void()> failed) {
  ADUtility* ads = ADUtility::Instance;
  if (!ads) {
    if (failed) failed();
    return;
  }
  ads->HideBanner();
  AnalyticsUtility::Track_Ads_Splash("AdSplashLogin");
  ads->ShowAdIfAvailable(std::move(closed), std::move(failed));
}

}  // namespace

GameControllerForRuntime* GameControllerForRuntime::BuildLevelScene(Scene& scene, LevelRunConfig config) {
  InternalUIController::RegisterTemplate();
  Canvas* canvas = kit::canvas(scene, "UIRoot", 10);
  Node* level = scene.createNode("GameController");
  auto* templates = level->addComponent<TemplateTypeController>();
  templates->UseBuiltIn();
  auto* ctrl = level->addComponent<GameControllerForRuntime>(std::move(config));
  ctrl->templateType = templates;
  ctrl->goAllDotParent = scene.createNode("Dots");
  ctrl->trackDrawShift = ctrl->goAllDotParent->addComponent<DrawShift>();
  ctrl->uiRootNode = canvas->node();
  return ctrl;
}

GameControllerForRuntime::GameControllerForRuntime(LevelRunConfig c)
    : config(std::move(c)), mplayer(std::make_unique<BeatTrackPlayer>()) {
  if (!config.run) config.run = &ownRun_;  // nobody waits: the level keeps its own
  wantUpdate();
}

GameControllerForRuntime* GameControllerForRuntime::Current() {
  return dynamic_cast<GameControllerForRuntime*>(BaseGameController::theCtrl);
}

GameControllerForRuntime::~GameControllerForRuntime() = default;

void GameControllerForRuntime::awake() {
  BaseGameController::awake();
  if (config.audio) maudioSource = config.audio->createSource("LevelMusic");
}

void GameControllerForRuntime::onDestroy() {
  loadTask_.cancel();
  openAdTween_.cancel();
  finishTask_.cancel();
  ReleseCurrentLevel();
  BaseDotController::onDestroy();
}

bool GameControllerForRuntime::IsAutoPlay() const { return autoPlay || LevelPorts::boot->IsAuto(); }

void GameControllerForRuntime::ApplyProfileTuning() { lp::ReadTuning(tuning); }

// ---- loading

void GameControllerForRuntime::Initialize() {
  BaseGameController::Initialize();
  if (lp::Exists()) {
    MuteVibration = lp::VibrationOff();
    audioOffset = lp::AudioOffset();
    visualOffset = lp::VisualOffset();
  }
  if (config.replay) audioOffset = float(config.replay->audioOffsetMs) / 1000.f;
  TryLoadMusic();
}

void GameControllerForRuntime::TryLoadMusic() {
  using Cause = SongLoadFailure::Cause;
  using Reports = ResourceUpdateReporter;
  IsLoadingSong = true;
  lp::CurrentSong(musicInfo);
  // The command line asked for a song the table does not offer: the profile's check put the
  // guide song in its place, which is not the run that was asked for.
  if (!config.requestedSong.empty()) {
    if (musicInfo.musicPath != config.requestedSong) {
      config.run->requestedSongUnknown = true;
      const std::string why = "no song \"" + config.requestedSong + "\" that can be played in the song table";
      if (!config.reportPath.empty()) {
        LoadFailed(Cause::Missing, why);
      } else {
        log::error("level: ", why);
        IsLoadingSong = false;
      }
      return;
    }
    config.requestedSong.clear();  // later songs are the game's own choice
    config.run->requestedSongFound = true;
  }
  if (!AssetUtility::IsSafeName(musicInfo.musicPath) || musicInfo.musicPath.empty()) {
    LoadFailed(Cause::Missing, "the current song has no usable name");
    return;
  }
  AssetCatalogue* cat = AssetCatalogue::Instance;
  if (!cat) {
    LoadFailed(Cause::Missing, "no content catalogue");
    return;
  }
  const std::string key = AssetUtility::GetLevelMusicPath(musicInfo.musicPath);
  const std::string name = musicInfo.musicPath;
  cat->release(opHandle);
  cat->release(audioHandle);
  // Starts the load once the download size is known; reports a download when one is needed.
  auto sizeHandle = std::make_shared<AssetHandle<int64_t>>(cat->getDownloadSize(key));
  // The routine's own state lives beside it (the scheduler may hold copies of the function).
  struct LoadState {
    int64_t needed = 0;
    bool listed = true;  // the catalogue knows the song's key
    float shown = 0.5f;
    bool requested = false;
    bool shownFull = false;
  };
  auto st = std::make_shared<LoadState>();
  // A failed load: a download that broke may mend, a file on the device does not.
  auto causeOf = [st](const AssetFailure& f) {
    if (f.fromWeb) return Cause::Connection;
    return st->listed ? Cause::Damaged : Cause::Missing;
  };
  loadTask_.cancel();
  loadTask_ = Engine::current().scheduler().everyFrame(this, [this, cat, key, name, sizeHandle, st, causeOf] {
    int64_t& needed = st->needed;
    float& shown = st->shown;
    bool& requested = st->requested;
    if (!requested) {
      if (!sizeHandle->isDone()) return true;
      st->listed = sizeHandle->status() == AssetStatus::Succeeded;
      if (const int64_t* n = sizeHandle->result(); n && *n > 0) {
        needed = *n;
        Reports::Report(Reports::Start, Reports::BeatTrack, name, *n);
      }
      cat->release(*sizeHandle);
      opHandle = cat->loadBeatTrack(key);
      // The music loads beside its beat track rather than after it: nearly every track names
      // the music beside it, and one that names another is given that one when it is read.
      audioHandle = cat->loadAudio(MusicAudioKey(name));
      requested = true;
      return true;
    }
    if (!opHandle.isDone()) {
      shown = std::max(shown, 0.5f + 0.5f * opHandle.percentComplete());
      LevelPorts::boot->LoadingProgress(shown);
      return true;
    }
    if (opHandle.status() != AssetStatus::Succeeded) {
      const AssetFailure failure = opHandle.failure();
      if (needed > 0) Reports::Report(Reports::Failed, Reports::BeatTrack, name, needed, &failure);
      LoadFailed(causeOf(failure), failure.describe());
      return false;
    }
    {
      // The beat track names its music; a track without one plays the music beside it.
      const std::string& named = (*opHandle.result())->audioKey;
      const std::string wanted = named.empty() ? MusicAudioKey(name) : named;
      if (audioHandle.key() != wanted) {
        cat->release(audioHandle);
        audioHandle = cat->loadAudio(wanted);
        return true;
      }
    }
    if (!audioHandle.isDone()) return true;
    if (audioHandle.status() != AssetStatus::Succeeded) {
      // A rhythm level without its music cannot be played.
      const AssetFailure failure = audioHandle.failure();
      LoadFailed(causeOf(failure), "its music: " + failure.describe());
      return false;
    }
    if (!st->shownFull) {
      // One frame with the bar full, then the level starts: a longer hold only keeps the
      // player waiting on a song that is ready.
      if (needed > 0) Reports::Report(Reports::Loaded, Reports::BeatTrack, name, needed);
      LevelPorts::boot->LoadingProgress(1);
      st->shownFull = true;
      return true;
    }
    LoadFinish(*opHandle.result(), *audioHandle.result());
    return false;
  });
}

void GameControllerForRuntime::LoadFailed(SongLoadFailure::Cause cause, const std::string& why) {
  const std::string song = musicInfo.musicPath.empty() ? config.requestedSong : musicInfo.musicPath;
  log::error("level: the song ", song, " cannot be loaded: ", why);
  if (!config.reportPath.empty()) {
    // An automated run has nobody to press a button: it ends here, saying why.
    outcome = "refused";
    refusal_ = why;
    config.run->reportRefused = true;
    EndReport();
    IsLoadingSong = false;
    return;
  }
  // A song whose files on this device are bad would fail again at once: it is kept out of
  // the way for the rest of the session, and the way out never leads back to it.
  if (cause != SongLoadFailure::Cause::Connection) lp::SetSongAside(song);
  const std::string fallback = lp::SongAfterLoadFailure(song);
  SongLoadFailure failure{.cause = cause,
                          .song = lp::SongTitle(song),
                          .fallback = fallback.empty() ? std::string() : lp::SongTitle(fallback)};
  // The loading screen outlives the level: its actions must find the level still there.
  Ref<GameControllerForRuntime> self(this);
  std::function<void()> retry, leave;
  if (cause == SongLoadFailure::Cause::Connection) {
    retry = [self] {
      GameControllerForRuntime* c = self.get();
      if (!c) return;
      c->IsLoadingSong = false;
      c->GoNextLevel();
    };
  }
  if (!fallback.empty()) {
    leave = [self, fallback] {
      GameControllerForRuntime* c = self.get();
      if (!c) return;
      c->IsLoadingSong = false;
      lp::GoOnAfterLoadFailure(fallback);
      c->GoNextLevel();
    };
  }
  LevelPorts::boot->LoadingShowFailed(failure, std::move(retry), std::move(leave));
}

void GameControllerForRuntime::LoadFinish(std::shared_ptr<const BeatTrack> track, AudioClipPtr clip) {
  if (!track) {
    LoadFailed(SongLoadFailure::Cause::Damaged, "empty beat track");
    return;
  }
  if (!uiRootUIPanel && uiRootNode) {
    uiRootUIPanel = InternalUIRootUIPanel::Create(uiRootNode);
    uiRootUIPanel->Init(this);
  }
  if (uiRootUIPanel) {
    internalUI = uiRootUIPanel->GetInternalUIController();
    hud = internalUI;
    deathUIPanel = uiRootUIPanel->GetDeathUIPanel();
  }
  mplayer->Load(std::move(track));
  trackFingerprint_ = TrackFingerprint();
  if (config.replay && config.run && !config.run->replayRefused && trackFingerprint_ != config.replay->track) {
    // Played on other dots, the recorded taps would judge nothing they were made for.
    log::error("replay: it was recorded on another version of the song ", musicInfo.musicPath, " (",
               config.replay->track, ", this one is ", trackFingerprint_, "); nothing is played");
    config.run->replayRefused = true;
    IsLoadingSong = false;
    return;
  }
  if (maudioSource.valid()) {
    maudioSource.setClip(std::move(clip));
    // An imported song plays at the gain that brings it to the built-in songs' loudness.
    maudioSource.setVolume(musicInfo.playbackGain);
  }
  IsLoadingSong = false;
  InitGame();
  InitRole();
  IfiniteMode = false;
}

void GameControllerForRuntime::InitData() {
  const BeatTrack* t = mplayer->track();
  playingTrack = t;
  SampleRate = t ? t->sampleRate : 0;
  AudioUtility::SetPitch(1);
  endStartSample = t ? t->endSample() : 0;
  Speed = musicInfo.baseSpeed;
  ApplyProfileTuning();
  delayTime = tuning.delayTime;
  if (!stageBuilt_) {
    // The scene parts are built with the first song of the scene; later songs of the same
    // scene reuse them.
    const float length = Speed * (tuning.delayTime * float(std::max(SampleRate, 1)) + float(endStartSample)) /
                         float(std::max(SampleRate, 1));
    const LevelLook& look = LevelLook::ForScene(musicInfo.scene);
    if (config.sceneValues.is_object()) {
      stage.tuning = LevelSceneTuning::fromJson(config.sceneValues);
      if (templateType)
        if (const Json* dots = json::member(config.sceneValues, "dots"))
          templateType->timing = DotTiming::FromObject(*dots);
    }
    stage.Build(node()->scene()->root(), stage.tuning, look, 3 * length,
                maudioSource.valid() ? &maudioSource : nullptr);
    if (templateType) TrackLook::Apply(*templateType, look, node()->scene()->root());
    stageBuilt_ = true;
    railway = stage.railway;
    moveCurve = stage.moveCurve;
  }
  stage.InitRailway(Speed);
  if (t) InitEventItem(t->events(), -stage.tuning.distanceX);
  gameOverLength = EventZ(endStartSample);
  std::vector<double> dotTimes;
  if (t && t->sampleRate > 0)
    for (const BeatEvent& e : t->events())
      if (e.payload != BeatTrack::kEndPayload && !BeatTrack::isPickable(e.payload))
        dotTimes.push_back(double(e.startSample) / t->sampleRate);
  songBeat_ = SongBeat::FromDotTimes(std::move(dotTimes));
  StopCountIn();
  pausedAt_.reset();
}

void GameControllerForRuntime::InitGame() {
  InitData();
  audio_.InitializeAudio(maudioSource.valid() ? &maudioSource : nullptr, mplayer.get());
  AudioUtility::SetPitch(1);
  stage.AttachCamera();
  currentGameData = {};
  currentGameData.MaxLength = gameOverLength;
  ifiniteFinish_ = false;
  lp::StampLevelIn();
  FuHuoCiShuAD = 0;
  doubleHitNumber = 0;
  hitTimings.clear();
  runInputs.clear();
  replayNext_ = 0;
  ResetHealth();
  ShowLoadingAfterInit();
  if (internalUI) {
    internalUI->Hide();
    internalUI->Init(this);
    internalUI->SkillUiUpdate(0);
  }
  isDelayPlay = true;
  isEndlessDelayPlay = false;
  musicStarted = false;
  if (musicInfo.id < 900 && musicInfo.gold == 0) lp::SetNextOrdinaryMusic(musicInfo.musicPath);
  lp::ClearFreeResurrections();
  Invincible = true;
  outcome = "running";
  deaths.clear();
  frameTimes.clear();
  frameCount = 0;
  musicDrift.clear();
  // The HUD's Init brings the home screen up over the level; without a HUD it is done here.
  if (!internalUI) LevelPorts::showHome(musicInfo);
}

void GameControllerForRuntime::ShowLoadingAfterInit() {
  LevelBoot* boot = &*LevelPorts::boot;
  if (!boot->IsInitLoading()) {
    boot->LoadingHide(true);
    return;
  }
  if (boot->LoginTime() == 1) {
    boot->LoadingHide(false);
    boot->SetInitLoading(false);
    return;
  }
  auto showAd = [this, boot] {
    openAD = false;
    Ref<GameControllerForRuntime> self(this);
    auto done = [self] {
      if (GameControllerForRuntime* c = self.get()) c->openAD = true;
    };
    ShowAppOpen(done, done);
  };
  if (IsAppOpenAvailable()) {
    showAd();
    return;
  }
  boot->LoadingWaitingStart();
  const double started = Time::unscaledTime();
  openAdTween_.cancel();
  openAdTween_ = Engine::current().scheduler().everyFrame(this, [this, boot, started, showAd] {
    const float waited = float(Time::unscaledTime() - started);
    if (IsAppOpenAvailable()) {
      showAd();
      boot->LoadingWaiting(false, waited);
      return false;
    }
    if (waited >= 5.f) {
      boot->LoadingHide(false);
      boot->SetInitLoading(false);
      boot->LoadingWaiting(true, 5.f);
      return false;
    }
    return true;
  });
}

void GameControllerForRuntime::InitRole() {
  if (!stageBuilt_) return;
  // The old runner goes at the end of the frame, so nothing that still holds it this frame
  // finds it gone.
  // The selection is read when the frame ends, so a change made later in this frame is the one
  // that shows.
  Engine::current().scheduler().endOfFrame(this, [this] {
    const std::string main = lp::SelectedRoleTemplate();
    const RunnerLook& look = main.empty() ? RunnerLook::All().front() : RunnerLook::ForTemplate(main);
    log::info("level: the runner is '", look.name, "'");
    mainBall = stage.BuildRunner(look, this);
    subBall = stage.subBall;
    ballModelObj = mainBall ? mainBall->ballModelObj : nullptr;
    stage.moveCurve->onDeath = [this](int type, int dir) {
      if (!IsDeathWaiting()) RecordDeath(type, dir);
      OnDeath(type, dir);
    };
    if (internalUI) internalUI->HPInit(hp, false);
    if (config.autoStartRun && !Running && !IsLoadingSong && outcome == "running") {
      SetIfiniteMode(config.autoEndless);
      // The run starts without the home screen's play control: take the home screen away.
      if (uiRootUIPanel && uiRootUIPanel->HasPanel(InternalUIRootUIPanel::kInternalStartUIPanel))
        uiRootUIPanel
            ->GetPanelNode(InternalUIRootUIPanel::kInternalStartUIPanel, InternalUIRootUIPanel::UIPanelType::Normal)
            ->setActive(false);
      // What the home screen's play control does for the HUD.
      if (internalUI) {
        internalUI->InternalUIStartAnimatorStart();
        internalUI->InternalUIStartAnimator();
        internalUI->isStop = false;
      }
      StartRun();
    }
  });
}

void GameControllerForRuntime::ShowHideRole(bool isShow) {
  if (mainBall && ballModelObj) ballModelObj->setActive(isShow);
}

// ---- running

void GameControllerForRuntime::StartRun() {
  if (lp::Exists()) MuteAudio = lp::SoundOff();
  // The health marker shows what the run starts with (the add-health reward may have raised it).
  if (internalUI) internalUI->HPInit(hp, false);
  stage.StartRun();
  if (!MuteVibration) SoftShock();
  Playing = Running = true;
  lastFrameClock_ = -1;
  musicDrift.assign(IfiniteMode ? 3 : 1, 0.0);
}

void GameControllerForRuntime::ButtonDownMethod() {
  if (!mainBall) return;
  direction = mainBall->node()->localPosition().x < 0 ? 1 : -1;
  stage.ButtonDown();
}

void GameControllerForRuntime::ButtonUpMethod() { stage.CurveLongPressUp(); }

float GameControllerForRuntime::TapLead(double at) const {
  // The railway has not yet stepped in this frame: it stands where the previous frame left it,
  // at the frame's start, and covers the frame's time at its speed.
  const float pace = Speed * LoopPace();
  double lead = 0;
  const double dt = Time::unscaledDeltaTime();
  if (!std::isnan(at) && dt > 0 && stage.railway && stage.railway->CurrentState == Railway::RailwayState::Move) {
    const double frameStart = Time::unscaledTime() - dt;
    lead = std::clamp((at - frameStart) / dt, 0.0, 1.0) * double(Time::deltaTime()) * double(pace);
  }
  return float(lead - double(audioOffset) * double(pace));
}

void GameControllerForRuntime::TapAt(double at) {
  const float lead = TapLead(at);
  const double z = GetRailwayPosition().z;
  if (Running) runInputs.push_back({true, z + lead + double(audioOffset) * Speed * LoopPace(), z + lead});
  ApplyTap(lead);
}

void GameControllerForRuntime::ReleaseAt(double at) {
  const double z = GetRailwayPosition().z;
  const double raw = z + TapLead(at) + double(audioOffset) * Speed * LoopPace();
  if (Running) runInputs.push_back({false, raw, raw});
  stage.CurveLongPressUp();
}

void GameControllerForRuntime::ApplyTap(float lead) {
  tapLead = lead;
  // A dot already hit whose stretch the tap has left behind is no longer the one to hit.
  const float z = GetRailwayPosition().z + tapLead;
  while (!allTileCopy.empty() && allTileCopy.front()->isDisable && allTileCopy.front()->IsRemoveAt(z)) TileRemoveAt();
  ButtonDownMethod();
  tapLead = 0;
}

void GameControllerForRuntime::ReplayInputs() {
  if (!config.replay || !Running || !stage.railway || stage.railway->CurrentState != Railway::RailwayState::Move)
    return;
  // The railway covers this stretch in the frame; an input whose moment lies in it happens now.
  const double z = GetRailwayPosition().z;
  const double reach = z + double(Time::deltaTime()) * Speed * LoopPace();
  const auto& in = config.replay->inputs;
  while (replayNext_ < in.size() && in[replayNext_].at <= reach) {
    const RunInput& i = in[replayNext_++];
    runInputs.push_back(i);
    if (i.press)
      ApplyTap(float(i.judged - z));
    else
      stage.CurveLongPressUp();
    if (!Running) break;
  }
}

std::string GameControllerForRuntime::TrackFingerprint() const {
  const BeatTrack* t = mplayer ? mplayer->track() : nullptr;
  if (!t) return {};
  // FNV-1a over the rate and every event of every track, in the tracks' order.
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](int64_t v) {
    for (int i = 0; i < 8; ++i) {
      h ^= uint64_t(v >> (8 * i)) & 0xff;
      h *= 1099511628211ull;
    }
  };
  mix(t->sampleRate);
  for (const auto& [name, events] : t->tracks) {
    for (char ch : name) mix(ch);
    for (const BeatEvent& e : events) {
      mix(e.startSample);
      mix(e.payload);
    }
  }
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
  return buf;
}

RunRecording GameControllerForRuntime::Recording() const {
  RunRecording r;
  r.version = config.version;
  r.song = musicInfo.musicPath;
  r.track = trackFingerprint_;
  r.endless = IfiniteMode;
  r.audioOffsetMs = int(std::lround(audioOffset * 1000.f));
  r.inputs = runInputs;
  return r;
}

void GameControllerForRuntime::update() {
  if (openAD && *openAD) {
    LevelPorts::boot->LoadingHide(false);
    LevelPorts::boot->SetInitLoading(false);
    openAD.reset();
  }
  if (countIn_) StepCountIn();
  if (Playing) {
    ++frameCount;
    const double now = WallSeconds();
    if (lastFrameClock_ >= 0) frameTimes.add(float(now - lastFrameClock_));
    lastFrameClock_ = now;

    // Space, Enter and a game controller's south button are a finger at the tap point: they
    // arrive as that pointer's press and release, and count once, like a touch.
    // A replay plays its own inputs: nobody else's count.
    ReplayInputs();
    const bool press = !config.replay && Input::pointerPressedThisFrame();
    const bool release = !config.replay && Input::pointerReleasedThisFrame();
    if (press || release) {
      const float h = float(Screen::height());
      const bool top = h - Input::pointerPosition().y < 0.1f * h;
      const bool overUi = Engine::current().events().isPointerOverUI();
      if (!top && !overUi) {
        if (press) TapAt(Input::pointerPressTime());
        if (release) ReleaseAt(Input::pointerReleaseTime());
      }
    }
  }
  if (Playing) {
    stage.railway->UpdateRailway();
    if (mainBall) mainBall->UpdateRole();
    if (pendingMusicFrom_) {
      // The railway has just moved on by this frame; the music starts where it now stands.
      const float pitch = maudioSource.valid() ? maudioSource.pitch() : 1.f;
      AudioUtility::SetTimeAndPlay(*pendingMusicFrom_ + Time::deltaTime() * pitch);
      pendingMusicFrom_.reset();
    }
    FollowMusicClock();
    UpdateElement(GetRunnerPosition().z);
    UpdateProgress();
    CheckEndless();
  }
  if (Playing) {
    const bool waitingBefore = IsDeathWaiting();
    CheckPendingDot();
    if (!waitingBefore && IsDeathWaiting()) RecordDeath(typeNumber, GetRunnerPosition().x > 0 ? -1 : 1);
    if (isEndlessDelayPlay) {
      endlessDelayPlayTimer -= Time::deltaTime();
      if (endlessDelayPlayTimer <= 0) {
        isEndlessDelayPlay = false;
        // The music starts where the railway's count-down says it should stand: the frame
        // that ends the lead-in overshoots it by a fraction of the frame.
        AudioUtility::SetTimeAndPlay(-endlessDelayPlayTimer * (1 + SpeedAdd(musicInfo, currentGameData.IfiniteCount)));
        musicStarted = true;
      }
    }
    delayTime -= Time::deltaTime();
    if (delayTime <= 0 && isDelayPlay) {
      isDelayPlay = false;
      AudioUtility::SetTimeAndPlay(-delayTime * LoopPace());
      musicStarted = true;
    }
    if (IsAutoPlay() && !config.replay && !allTileCopy.empty()) {
      Tile* t = allTileCopy.front();
      if (!t->isDisable && GetRailwayPosition().z >= t->CentreZ()) {
        const double z = GetRailwayPosition().z;
        if (Running) runInputs.push_back({true, z, z});
        ApplyTap(0);
      }
    }
  }
  if (stage.camera) stage.camera->UpdateCamera();
  // A picture shown late is met by drawing the track nearer by the way the railway covers in
  // the visual offset (at the loop's pace): as it will stand against the runner by the time it
  // is seen. The railway, the runner, the camera and every rule stay on the judged position.
  if (trackDrawShift) trackDrawShift->offset = {0, 0, -visualOffset * Speed * LoopPace()};
}

float GameControllerForRuntime::LoopPace() const {
  return IfiniteMode ? 1 + SpeedAdd(musicInfo, currentGameData.IfiniteCount) : 1.f;
}

void GameControllerForRuntime::FollowMusicClock() {
  // A frame held up long has its frame time cut short, but the music played on: the railway
  // catches up with it in this frame or (a music mixed from frame time after the frame) the
  // next one.
  if (Time::unscaledDeltaTime() > kStallFrame) resyncFrames_ = 2;
  const int resync = resyncFrames_;
  if (resyncFrames_ > 0) --resyncFrames_;
  // Each loop's music starts on a lead-in of its own; until then there is nothing to follow.
  if (!musicStarted || isDelayPlay || isEndlessDelayPlay || pendingMusicFrom_ || !maudioSource.isPlaying()) return;
  if (Speed <= 0 || !stage.railway || kMusicFollowTime <= 0) return;
  // The track lays a second of song on Speed units in every loop; a sound card plays what it
  // mixed a latency ago, which at a raised pitch is more of the song.
  const double latency = config.audio ? config.audio->outputLatency() : 0.0;
  const double heard = maudioSource.time() - latency * double(maudioSource.pitch());
  const int loop = currentGameData.IfiniteCount;
  const double loopStart = double(gameOverLength) * loop;
  const double railwaySongTime = (stage.railway->ExactZ() - loopStart) / Speed - tuning.delayTime;
  const double gap = heard - railwaySongTime;
  if (size_t(loop) < musicDrift.size()) musicDrift[size_t(loop)] = std::max(musicDrift[size_t(loop)], std::abs(gap));

  double nudge = 0;
  if (gap > kMaxFollowGap || (resync > 0 && gap > 0)) {
    nudge = double(Speed) * gap;  // a jump to the music
  } else if (resync == 0 && gap >= -kMaxFollowGap) {
    nudge = double(Speed) * gap * std::min(1.0, double(Time::deltaTime()) / kMusicFollowTime);
  }
  // The railway's position is set in single precision: a nudge below its resolution would
  // only round the exact position, so the railway keeps its own course then.
  if (std::abs(nudge) < 1e-4) return;
  Vec3 p = GetRailwayPosition();
  p.z = float(stage.railway->ExactZ() + nudge);
  stage.SetRailwayPosition(p);
}

void GameControllerForRuntime::SaveRecording() {
  // A replay ends where a reported run does, at the first death: what a revive plays on from
  // is not recorded.
  if (config.recordPath.empty() || recordingSaved_) return;
  recordingSaved_ = true;
  if (Status s = Recording().Save(config.recordPath); !s) log::error("level: the run's recording: ", s.error());
}

void GameControllerForRuntime::RecordDeath(int type, int dir) {
  deaths.push_back({type, dir, GetRailwayPosition().z});
  SaveRecording();
  if (!config.reportPath.empty() || config.replay) {
    // Automation does not wait for a death screen: the run is over.
    Engine::current().scheduler().nextFrame(this, [this] { FinishRun(false); });
  }
}

void GameControllerForRuntime::UpdateProgress() {
  const float z = GetRunnerPosition().z;
  const float len = currentGameData.MaxLength > 0 ? currentGameData.MaxLength : 1.f;
  float progress = z / len;
  if (IfiniteMode) progress = currentGameData.IfiniteCount < 3 ? progress - float(currentGameData.IfiniteCount) : 1.f;
  currentGameData.Progress = progress;
  if (internalUI) internalUI->SetStarUI(IfiniteMode && currentGameData.IfiniteCount >= 3 ? 0.f : progress);
}

void GameControllerForRuntime::CheckEndless() {
  auto& d = currentGameData;
  if (!IfiniteMode || d.IfiniteCount > 1) return;
  if (GetRunnerPosition().z < gameOverLength * float(d.IfiniteCount + 1)) return;
  d.IfiniteCount += 1;
  ifiniteFinish_ = d.IfiniteCount > 1;
  if (d.IfiniteCount <= 2 && internalUI) internalUI->InitEndlessMode(d.IfiniteCount + 1);
  const float s = SpeedAdd(musicInfo, d.IfiniteCount);
  stage.BeginEndlessLoop(Speed * (1 + s));
  AudioUtility::SetPitch(1 + s);
  // The loop's music comes in when the railway, at its raised speed, reaches the loop's lead-in
  // point (the lead-in divided by 1 + s, less the way the railway is already past the loop's
  // start). The count-down below runs in this frame too, after the railway moved.
  const double leadInZ = double(gameOverLength) * d.IfiniteCount + double(Speed) * tuning.delayTime;
  endlessDelayPlayTimer = float((leadInZ - stage.railway->ExactZ()) / (double(Speed) * (1 + s))) + Time::deltaTime();
  isEndlessDelayPlay = true;
  musicStarted = false;
  TileCopy();
  isImplement = true;
  leftrightNumber = 0;
  Invincible = true;
}

double GameControllerForRuntime::RailwaySongTime() const {
  if (!stage.railway || Speed <= 0) return 0;
  const double loopStart = double(gameOverLength) * currentGameData.IfiniteCount;
  return (stage.railway->ExactZ() - loopStart) / Speed - tuning.delayTime;
}

void GameControllerForRuntime::Pause(bool pause) {
  if (pause) {
    // A pause inside the count keeps the first pause's point: the railway has not moved since.
    if (!countIn_) pausedAt_ = RailwaySongTime();
    StopCountIn();
    Playing = false;
    AudioUtility::PauseAudio();
    return;
  }
  lastFrameClock_ = -1;
  if (!pausedAt_) {
    Playing = true;
    return;
  }
  // The level stands still while the count plays the song up to the pause point again. Inside a
  // lead-in the music is not the run's yet (it would start before the railway reaches its first
  // beat), and past the end it is over: the count plays in silence there.
  CountInRun c;
  c.plan = CountIn::Before(songBeat_, *pausedAt_);
  c.clock = c.plan.start;
  c.withMusic = mainBall && musicStarted && !isDelayPlay && !isEndlessDelayPlay &&
                GetRunnerPosition().z < gameOverLength * float(currentGameData.IfiniteCount + 1);
  // The music's clock runs ahead of what is heard by the output latency (more song at a raised
  // pitch): the count's start is heard when the railway's song time says so.
  const double latency = config.audio ? config.audio->outputLatency() : 0.0;
  c.musicFrom = c.plan.start + latency * (maudioSource.valid() ? maudioSource.pitch() : 1.0);
  countIn_ = c;
  if (internalUI) internalUI->ShowCountIn(c.plan.NumberAt(c.clock));
}

void GameControllerForRuntime::StepCountIn() {
  CountInRun& c = *countIn_;
  // The count's clock starts with the music, in the first frame after the resume (whether the
  // resume came before or after this update in its own frame), and runs at the loop's pace.
  if (c.fresh)
    c.fresh = false;
  else
    c.clock += double(Time::deltaTime()) * LoopPace();
  if (c.withMusic && !c.musicOn) {
    const double at = c.musicFrom + (c.clock - c.plan.start);
    if (at >= 0) {
      AudioUtility::SetTimeAndPlay(float(at));
      c.musicOn = true;
    }
  }
  if (c.clock < c.plan.end) {
    if (internalUI) internalUI->ShowCountIn(c.plan.NumberAt(c.clock));
    return;
  }
  // The frame that ends the count overshoots the pause point by a fraction of a frame, which
  // the music has played: the railway's step in this frame covers only that fraction, so that
  // it stands with the music again as it did before the pause.
  if (c.withMusic && stage.railway) {
    const double over = c.clock - c.plan.end;
    const double step = double(Time::deltaTime()) * LoopPace();
    Vec3 p = GetRailwayPosition();
    p.z = float(stage.railway->ExactZ() - (step - over) * Speed);
    stage.SetRailwayPosition(p);
  }
  StopCountIn();
  pausedAt_.reset();
  Playing = true;
}

void GameControllerForRuntime::StopCountIn() {
  countIn_.reset();
  if (internalUI) internalUI->ShowCountIn(0);
}

void GameControllerForRuntime::SetIfiniteMode(bool on) {
  IfiniteMode = on;
  currentGameData.IsIfiniteMode = on;
  ResetIfiniteMode(on);
}

void GameControllerForRuntime::ResetLevel() {
  lp::ClearGamePattern();
  finishTask_.cancel();
  stage.ResetLevel(Speed);
  ballModelObj = mainBall ? mainBall->ballModelObj : nullptr;
  currentGameData = {};
  currentGameData.MaxLength = gameOverLength;
  ifiniteFinish_ = false;
  AudioUtility::StopAudio();
  AudioUtility::SetPitch(1);
  ResetElement();
  if (internalUI) {
    internalUI->Hide();
    internalUI->Init(this);
    internalUI->SkillUiUpdate(0);
  }
  SetIfiniteMode(false);
  FuHuoCiShuAD = 0;
  Invincible = true;
  isEndlessDelayPlay = false;
  SetRunnerInvincibleLook(false);
  ShowRunnerTrail(false);
  isDelayPlay = true;
  musicStarted = false;
  pendingMusicFrom_.reset();
  StopCountIn();
  pausedAt_.reset();
  doubleHitNumber = 0;
  hitTimings.clear();
  runInputs.clear();
  replayNext_ = 0;
  delayTime = tuning.delayTime;
  isImplement = true;
  leftrightNumber = 0;
  Playing = Running = false;
  ResetHealth();
  if (internalUI) internalUI->HPInit(hp, false);
  lp::ClearFreeResurrections();
  if (!internalUI) LevelPorts::showHome(musicInfo);
  if (mainBall) mainBall->node()->setActive(true);
  // A new run of the same song begins.
  outcome = "running";
  deaths.clear();
  frameTimes.clear();
  frameCount = 0;
  musicDrift.clear();
}

void GameControllerForRuntime::GoNextLevel() {
  if (IsLoadingSong) return;
  const datatable_level before = musicInfo;
  datatable_level next;
  const bool known = lp::CurrentSong(next);
  ReleseCurrentLevel();
  if (!known || next.scene == before.scene) {
    TryLoadMusic();
  } else {
    LevelPorts::boot->GotoLevel();
  }
}

void GameControllerForRuntime::ReleseCurrentLevel() {
  Playing = Running = false;
  finishTask_.cancel();
  mplayer->Clear();
  playingTrack = nullptr;
  if (AssetCatalogue* cat = AssetCatalogue::Instance) {
    cat->release(opHandle);
    cat->release(audioHandle);
  }
}

// ---- the finish

void GameControllerForRuntime::WinFinish() {
  if (!Running && !Playing) return;
  Playing = Running = false;
  stage.DetachCamera();
  if (internalUI) internalUI->StopButtonHide(false);
  const float camTime = tuning.endCameraMoveTime;
  const float camSpeed = tuning.endMoveSpeed;
  const float walkTime = tuning.endAnimatorTime;
  const Vec3 walkFrom = mainBall ? mainBall->node()->position() : Vec3{};
  const Vec3 walkTo = endItem ? endItem->GetEndVec() : walkFrom;
  if (mainBall) mainBall->ChangeToWin(walkTo);
  auto clock = std::make_shared<float>(0.f);
  finishTask_ = Engine::current().scheduler().everyFrame(this, [=, this] {
    const float dt = Time::deltaTime();
    const float elapsed = (*clock += dt);
    if (elapsed <= camTime && stage.camera) {
      Node* cam = stage.camera->node();
      cam->setPosition(cam->position() + node()->forward() * (camSpeed * dt));
      UpdateProgress();
    }
    if (mainBall) {
      const float f = walkTime > 0 ? std::clamp(elapsed / walkTime, 0.f, 1.f) : 1.f;
      if (elapsed <= walkTime + dt) mainBall->node()->setPosition(Vec3::lerp(walkFrom, walkTo, f));
      if (elapsed > walkTime) mainBall->node()->setActive(false);
    }
    if (elapsed < walkTime + 1.f) return true;
    mplayer->Clear();
    AudioUtility::StopAudio();
    currentGameData.IsSuccess = true;
    FinishRun(true);
    LevelPorts::showSettlement(currentGameData);
    // The interstitial placement after a win: the settlement's way on continues, shown or not.
    if (AdvertisingVideoController* ads = AdvertisingVideoController::Instance)
      ads->PlayInsetScreenAdvertising(InterstitialADScene::Game_Success_Return_Settle, "AdSettle", {});
    if (stage.camera) stage.camera->ResetCamera();
    return false;
  });
}

void GameControllerForRuntime::FinishRun(bool finished) {
  if (outcome != "running") return;
  outcome = finished ? "finished" : "died";
  if (config.run) config.run->runOver = true;
  SaveRecording();
  if (!config.reportPath.empty()) EndReport();
}

// ---- pickups

void GameControllerForRuntime::OnPick(BaseBall* /*runner*/, bool /*isConvr*/) {
  currentGameData.Coin += 1;
  if (internalUI) internalUI->SetCoinsNumber(currentGameData.Coin);
  if (!MuteVibration) SoftShock();
}

void GameControllerForRuntime::OnPickCoin(BaseBall* /*runner*/) {
  currentGameData.Coin += 1;
  if (!MuteVibration) SoftShock();
}

void GameControllerForRuntime::ConverCoins() {
  if (stage.camera) stage.camera->PlayHappy();
  if (internalUI) internalUI->SkillUiUpdate(0);
}

// ---- the scene around the rules

Vec3 GameControllerForRuntime::GetRailwayPosition() const {
  return stage.railway ? stage.GetRailwayPosition() : Vec3{};
}
void GameControllerForRuntime::SetRailwayPosition(Vec3 p) { stage.SetRailwayPosition(p); }
Vec3 GameControllerForRuntime::GetRunnerPosition() const { return stage.railway ? stage.GetRunnerPosition() : Vec3{}; }
Vec3 GameControllerForRuntime::GetMissPos(bool right) const {
  return stage.railway ? stage.GetMissPos(right) : BaseGameController::GetMissPos(right);
}
ThemeController* GameControllerForRuntime::GetThemeController() const { return stage.themes; }
bool GameControllerForRuntime::IsCurveLeft() const { return stage.moveCurve ? stage.IsCurveLeft() : true; }
void GameControllerForRuntime::CurveSetTile(Tile* tile) {
  if (stage.moveCurve) stage.CurveSetTile(tile);
}
void GameControllerForRuntime::CurveLongPressUp() {
  if (stage.moveCurve) stage.CurveLongPressUp();
}
void GameControllerForRuntime::PartnerChange(BaseBall* runner, bool isPartaking) {
  if (stage.ball) stage.PartnerChange(runner, isPartaking);
}
bool GameControllerForRuntime::IsShowingPartner() const { return stage.IsShowingPartner(); }
void GameControllerForRuntime::ShowRunnerTrail(bool isShow) { stage.ShowRunnerTrail(isShow); }
void GameControllerForRuntime::PlayRunnerHit(std::string_view state) { stage.PlayRunnerHit(state); }
void GameControllerForRuntime::SetRunnerInvincibleLook(bool on) { stage.SetRunnerInvincibleLook(on); }
void GameControllerForRuntime::ResetStageForRevive() {
  if (stage.railway) stage.ResetStageForRevive();
}
void GameControllerForRuntime::PlaceRunnerForRevive(Vec3 local) { stage.PlaceRunnerForRevive(local); }
void GameControllerForRuntime::ReadyStageAfterRevive() {
  if (stage.camera) stage.ReadyStageAfterRevive();
}
void GameControllerForRuntime::StartStageAfterRevive() {
  if (stage.railway) stage.StartStageAfterRevive();
  lastFrameClock_ = -1;
}
void GameControllerForRuntime::PauseMusic() {
  pendingMusicFrom_.reset();
  AudioUtility::PauseAudio();
}
void GameControllerForRuntime::PlayMusicFrom(float seconds) {
  pendingMusicFrom_ = seconds;
  musicStarted = true;
}

void GameControllerForRuntime::Level_Fail() {
  // The progress in whole percent, rounded up, as the pause and death screens report it.
  AnalyticsUtility::Track_Level_Fail(
      musicInfo.musicPath, std::ceil(currentGameData.Progress * 100.f), FailDeathType(), currentGameData.Score,
      currentGameData.Coin, {}, currentGameData.ReviveTime, LevelPorts::boot->IsDayNew(), lp::PlayLevelType(),
      lp::StarsForProgress(currentGameData.Progress), hud ? hud->Energy() : 0,
      internalUI ? internalUI->isEnergy : false, hud ? hud->Duration() : 0, internalUI ? internalUI->missTimes : 0, 0);
}

int GameControllerForRuntime::GetThreeStarNumber() const { return lp::ThreeStarSongs(); }

bool GameControllerForRuntime::IsGuideTapShow() const { return lp::IsGuideTapShow(musicInfo.musicPath); }

bool GameControllerForRuntime::IsGuideSongUnfinished() const {
  return lp::Exists() && musicInfo.musicPath == lp::GuideMusicName() && lp::MaxScore(musicInfo.musicPath) <= 0;
}

// ---- the report

Json GameControllerForRuntime::RunReport() const {
  const GameData& d = currentGameData;
  Json j;
  j["song"] = outcome == "refused" && !config.requestedSong.empty() ? config.requestedSong : musicInfo.musicPath;
  j["outcome"] = outcome;
  if (!refusal_.empty()) j["reason"] = refusal_;
  j["endless"] = IfiniteMode;
  j["stars"] = lp::StarsForProgress(IfiniteMode ? 1.f : d.Progress) + 3 * std::min(d.IfiniteCount, 2);
  j["gameData"] = {{"MaxScoreNoConver", d.MaxScoreNoConver},
                   {"Score", d.Score},
                   {"ScoreNoConver", d.ScoreNoConver},
                   {"Coin", d.Coin},
                   {"Progress", d.Progress},
                   {"MaxLength", d.MaxLength},
                   {"ReviveTime", d.ReviveTime},
                   {"IsSuccess", d.IsSuccess},
                   {"IsIfiniteMode", d.IsIfiniteMode},
                   {"IfiniteCount", d.IfiniteCount}};
  Json ds = Json::array();
  for (const auto& death : deaths) ds.push_back({{"type", death.type}, {"direction", death.direction}, {"z", death.z}});
  j["deaths"] = ds;
  j["frames"] = frameCount;
  auto pct = [&](double q) { return frameTimes.percentile(q) * 1000.0; };
  j["frameTimeMs"] = {{"p50", pct(0.5)}, {"p90", pct(0.9)}, {"p99", pct(0.99)}, {"max", pct(1.0)}};
  Json drift = Json::array();
  for (double d : musicDrift) drift.push_back(d * 1000.0);
  j["musicDriftMs"] = drift;
  // Each judged hit: its grade and how far from its dot's centre it came (ms, negative early).
  Json hits = Json::array();
  for (const HitTiming& h : hitTimings) hits.push_back({{"grade", h.grade}, {"errorMs", double(h.error) * 1000.0}});
  j["hits"] = hits;
  const TimingSummary t = SummariseTiming();
  j["timing"] = {{"meanMs", t.meanMs},
                 {"spreadMs", t.spreadMs},
                 {"perfect", t.perfect},
                 {"great", t.great},
                 {"longestStreak", t.longestStreak},
                 {"histogram", t.histogram},
                 {"binMs", TimingSummary::kBinMs}};
  return j;
}

void GameControllerForRuntime::EndReport() const {
  // The run is over for the app either way: a report that cannot be written fails the run
  // rather than leaving it to play on with nobody waiting for it.
  config.run->reportEnded = true;
  if (Status s = WriteRunReport(config.reportPath); !s) {
    log::error("level report: ", s.error());
    config.run->reportFailed = true;
  }
}

Status GameControllerForRuntime::WriteRunReport(const std::string& path) const {
  std::ofstream out(path, std::ios::trunc);
  if (!out) return Status::failure("cannot write " + path);
  out << RunReport().dump(2) << '\n';
  out.close();  // the bytes reach the file here: a full disk shows only now
  if (out.fail()) return Status::failure("cannot write " + path + ": " + std::strerror(errno));
  return Status::success();
}

}  // namespace rb
