// The level session of a level scene: loads the current song's beat track and music through
// the catalogue, lays the track out, builds the runner of the selected role, waits for the
// player to start, then drives each frame in a fixed order (tap input, the railway, the
// runner, endless recycling, progress, the endless-loop switch, the pending dot, the lead-in
// timers, auto-play, the camera) and plays the finish. The scene parts come from a LevelStage;
// the rules of the track, judgement, death and revive from BaseDotController.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "level/AudioUtility.h"
#include "level/BaseDotController.h"
#include "level/CountIn.h"
#include "level/FrameTimeRecord.h"
#include "level/LevelPorts.h"
#include "level/LevelStage.h"
#include "level/RunRecording.h"
#include "platform/assets/AssetCatalogue.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Json.h"
#include "platform/core/Result.h"

namespace rb {

class AudioEngine;
class DrawShift;
class BeatTrackPlayer;
class InternalUIController;
class InternalUIRootUIPanel;
class Scene;

// What the program gives every level scene it builds: the sound, the automation of a reported
// run and the content's scene values.
struct LevelRunConfig {
  // The app's audio service; the level's music source is made from it (none: a silent level).
  AudioEngine* audio = nullptr;
  // Automation (the app's --auto --song --report --endless): the report is written to
  // reportPath as JSON when the run ends; with autoStartRun the run starts by itself as soon
  // as the song is laid out and its runner built, in endless mode with autoEndless.
  std::string reportPath;
  bool autoStartRun = false;
  bool autoEndless = false;
  // The song the command line asked for (--song): the first load checks that the profile plays
  // it. Another song in its place (the table has no playable song of that name) is not the run
  // that was asked for: a reported run is refused, any run is marked in `run`.
  std::string requestedSong;
  // Where the level leaves what the program that runs it waits for (none: nobody waits).
  LevelRunStatus* run = nullptr;
  // --record: the run's inputs are written there when it ends (with `version`, the
  // program's). --replay: the run plays `replay`'s inputs instead of anyone's taps, and starts by
  // itself; a loaded song whose beat track is not the recorded one is refused.
  std::string recordPath;
  std::optional<RunRecording> replay;
  std::string version;
  // The content's scene values (the "level" object of the tuning: lanes, hop, runner, camera
  // framings, music pulse, and "dots" for the hit windows); code defaults where it is empty or
  // silent. The lead-in, the rewind and the finish are the profile's (LevelTuning).
  Json sceneValues;
};

// One death of a run as the automation report lists it.
struct LevelDeathRecord {
  int type = 0;
  int direction = 0;
  float z = 0;
};

class GameControllerForRuntime : public BaseDotController {
 public:
  // Seconds in which the railway closes most of a gap to the heard music (a sound card's clock
  // runs at its own pace, never quite the frame clock's). The music ahead by more than
  // kMaxFollowGap, or ahead at all after a frame longer than kStallFrame (whose frame time is
  // cut short while the music plays on), is caught up at once; the railway is never pulled
  // back by more than the glide.
  static constexpr float kMusicFollowTime = 0.5f;
  static constexpr float kMaxFollowGap = 0.5f;
  static constexpr float kStallFrame = 0.1f;

  // Builds a level scene: the controller with its track templates and dot parent, the UI
  // canvas tagged "UIRoot" and the scene parts, which come with the first song loaded.
  static GameControllerForRuntime* BuildLevelScene(Scene& scene, LevelRunConfig config = {});

  // The level session of the scene on screen, or nullptr.
  static GameControllerForRuntime* Current();

  explicit GameControllerForRuntime(LevelRunConfig config = {});
  ~GameControllerForRuntime() override;
  void awake() override;
  void onDestroy() override;
  void update() override;

  // ---- loading
  void Initialize() override;
  // Loads the profile's current song (or musicInfo when there is no profile).
  void TryLoadMusic();
  // The beat track (and music) have arrived: UI root, player, InitGame, InitRole.
  void LoadFinish(std::shared_ptr<const BeatTrack> track, AudioClipPtr clip);
  void InitGame();
  void InitRole();
  void RefreshRole() { InitRole(); }
  void ShowHideRole(bool isShow);
  void ReleseCurrentLevel();

  // ---- the session's operations
  void StartRun() override;
  void Pause(bool pause) override;
  void ResetLevel() override;
  void GoNextLevel() override;
  void WinFinish() override;
  void OnPick(BaseBall* runner, bool isConvr) override;
  void OnPickCoin(BaseBall* runner) override;
  void ConverCoins() override;
  void SetIfiniteMode(bool on) override;
  void ThemeChange(int index) { Theme = index; }
  void ButtonDownMethod();
  void ButtonUpMethod();
  // A tap that happened at `at` (unscaled game time, NaN: unknown, taken as the frame's), judged
  // where the railway stood then, shifted by the audio offset; a release likewise.
  void TapAt(double at);
  void ReleaseAt(double at);
  // The run's presses and releases so far (what --record writes).
  std::vector<RunInput> runInputs;
  // The loaded beat track's events, hashed.
  std::string TrackFingerprint() const;
  RunRecording Recording() const;
  // How far the railway stood at `at` from where it stands now, less the audio offset.
  float TapLead(double at) const;
  void UpdateProgress();
  const GameData& CurrentData() const { return currentGameData; }
  int IfiniteCount() const { return currentGameData.IfiniteCount; }
  // Auto-play taps for the player (the boot's development switch, or set directly).
  bool IsAutoPlay() const;
  // The beat of the loaded song, as the resume's count-in reads it.
  const SongBeat& Beat() const { return songBeat_; }
  // The count-in of a resume is on: the level stands still while the music leads up to where it
  // was paused.
  bool CountingIn() const override { return countIn_.has_value(); }
  const CountIn* CurrentCountIn() const { return countIn_ ? &countIn_->plan : nullptr; }
  // Where the railway stands in the current loop, in seconds of song (negative in the lead-in).
  double RailwaySongTime() const;

  // ---- the scene around the rules
  Vec3 GetRailwayPosition() const override;
  void SetRailwayPosition(Vec3 position) override;
  Vec3 GetRunnerPosition() const override;
  Vec3 GetMissPos(bool right) const override;
  ThemeController* GetThemeController() const override;
  bool IsCurveLeft() const override;
  void CurveSetTile(Tile* tile) override;
  void CurveLongPressUp() override;
  void PartnerChange(BaseBall* runner, bool isPartaking) override;
  bool IsShowingPartner() const override;
  void ShowRunnerTrail(bool isShow) override;
  void PlayRunnerHit(std::string_view state) override;
  void SetRunnerInvincibleLook(bool on) override;
  void ResetStageForRevive() override;
  void PlaceRunnerForRevive(Vec3 local) override;
  void ReadyStageAfterRevive() override;
  void StartStageAfterRevive() override;
  void PauseMusic() override;
  void PlayMusicFrom(float seconds) override;
  void Level_Fail() override;
  float LoopPace() const override;
  int GetThreeStarNumber() const override;
  bool IsGuideTapShow() const override;
  bool IsGuideSongUnfinished() const override;

  // ---- the automation report
  // The song, how the run ended, the run record, each death, the frames and frame times.
  Json RunReport() const;
  Status WriteRunReport(const std::string& path) const;
  // Writes the report to reportPath, and marks the run over (failed when it cannot be written).
  void EndReport() const;

  // ---- scene parts and state
  LevelRunConfig config;
  LevelRunStatus ownRun_;
  LevelStage stage;
  std::unique_ptr<BeatTrackPlayer> mplayer;
  AudioSource maudioSource;
  AssetHandle<std::shared_ptr<const BeatTrack>> opHandle;
  AssetHandle<AudioClipPtr> audioHandle;
  InternalUIRootUIPanel* uiRootUIPanel = nullptr;
  InternalUIController* internalUI = nullptr;
  // Where the track (dots, lines, pickups, popups) is drawn, against where it lies.
  DrawShift* trackDrawShift = nullptr;
  Node* uiRootNode = nullptr;  // the scene object tagged "UIRoot"
  Node* ballModelObj = nullptr;
  std::optional<bool> openAD;
  int endStartSample = 0;
  int direction = 1;
  float endlessDelayPlayTimer = 0;
  bool isEndlessDelayPlay = false;
  int starCrownCount = 0;
  bool autoPlay = false;
  // The song's music started in this loop (a resume before then would start it early).
  bool musicStarted = false;
  // How the run ended: "running", "finished", "died", or "refused" when its song cannot be
  // loaded.
  std::string outcome = "running";
  std::vector<LevelDeathRecord> deaths;
  FrameTimeRecord frameTimes;  // seconds of each running frame
  int frameCount = 0;
  // Per loop (one in normal mode, three in endless mode): the largest gap seen between the heard
  // music and the railway's place in the song, in seconds, before the railway follows it.
  std::vector<double> musicDrift;

 private:
  std::string refusal_;  // why the song of a refused run cannot be loaded
  void LoadFailed(SongLoadFailure::Cause cause, const std::string& why);
  void InitData();
  void ApplyProfileTuning();
  void CheckEndless();
  void FollowMusicClock();
  // Moves the resume's count on by this frame; at its end the run plays again.
  void StepCountIn();
  void StopCountIn();
  void ShowLoadingAfterInit();
  void StopOpenAdWait();
  void RecordDeath(int type, int dir);
  void FinishRun(bool finished);
  // A press judged `judged` units ahead of the railway (the tap's own place plus the offset).
  void ApplyTap(float lead);
  // Plays the recorded inputs that happen within this frame's stretch of railway.
  void ReplayInputs();
  size_t replayNext_ = 0;
  std::string trackFingerprint_;  // of the song loaded last
  bool recordingSaved_ = false;   // --record writes one run, the first to end or die
  void SaveRecording();

  // The music front this level plays through (AudioUtility's live one once the song is in).
  AudioUtility audio_;
  // A music start asked for outside the frame's railway step (a revive), made in the next one.
  std::optional<float> pendingMusicFrom_;
  TaskHandle loadTask_;
  TaskHandle openAdTween_;
  TaskHandle finishTask_;
  bool stageBuilt_ = false;
  double lastFrameClock_ = -1;

  SongBeat songBeat_;
  // The railway's song time where a pause stopped the run.
  std::optional<double> pausedAt_;
  struct CountInRun {
    CountIn plan;
    double clock = 0;  // song time the count stands at
    // The music belongs to the run here (not in a lead-in, not past the end): it is rewound to
    // `musicFrom` of its own clock (negative: it comes in that much later) and plays along.
    bool withMusic = false;
    double musicFrom = 0;
    bool musicOn = false;
    bool fresh = true;  // the count's first frame has not run yet
  };
  std::optional<CountInRun> countIn_;
  int resyncFrames_ = 0;  // frames left in which a stall's gap is caught up
};

}  // namespace rb
