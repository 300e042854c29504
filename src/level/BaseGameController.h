// The abstract level session. One live instance, theCtrl, through which every screen and every
// track element reaches the running level. The session controller derives from BaseDotController
// (the track) which derives from this; the operations here are empty unless stated.
//
// The second half of the class is what the track rules need from the scene around them (the
// railway, the runner and its partner, the lane curve, the camera, the music and haptics). The
// session controller answers these from its scene parts; left alone they describe a railway
// parked at the origin with nothing attached, so the rules run on their own in a test.
#pragma once

#include <string_view>

#include "level/GameData.h"
#include "platform/core/Instance.h"
#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace rb {

class Ball;
class BaseBall;
class SubBall;
class Railway;
class MoveCurve;
class ThemeController;
class Tile;
class LevelHud;

class BaseGameController : public Behaviour, public InstanceSlot<BaseGameController> {
 public:
  using GameData = ::rb::GameData;

  // The live level session: the newest to wake or initialise holds it (the next scene's
  // session may wake before the last scene is gone); it lets go when destroyed.
  static inline BaseGameController* const& theCtrl = Instance;

  ~BaseGameController() override;
  void awake() override { takeInstance(); }
  void onDestroy() override;
  // The level only waits behind a menu (the home screen, a pause, the results): no session, or
  // one not playing. Its decorations then move on the idle beat (Time::idleStep).
  static bool WaitsBehindMenu() { return !theCtrl || !theCtrl->Playing; }

  int ThemeIdx = 1;        // never changed; names the hit animation "Hit_" + ThemeIdx
  int Theme = 0;           // current scene theme, written by the theme controller
  float ConverSpeed = 60;  // not read
  float Speed = 0;         // forward speed (units per second) = the song's baseSpeed
  bool IsLoadingSong = false;
  bool Playing = false;  // input, motion and the per-frame steps run
  bool Running = false;  // started and not died, finished or released
  bool Finish = false;   // not set by any path
  bool MuteAudio = false;
  bool MuteVibration = false;
  bool IfiniteMode = false;
  bool Invincible = false;  // start-of-run grace: a mis-tap bounces instead of killing
  // How far along the track (world units) the tap being judged lies from where the railway
  // stands in this frame: a tap counts where the railway was at the moment of the finger, not
  // at the frame's; 0 outside a tap.
  float tapLead = 0;
  // The player's audio offset in seconds (the profile's): a sound heard later than the game
  // plays it makes taps late by that much, so the judgement moves with it.
  float audioOffset = 0;
  // The player's visual offset in seconds (the profile's): a picture shown later than the game
  // draws it makes the notes look late, so they are drawn that much earlier along the track;
  // nothing is judged differently.
  float visualOffset = 0;

  GameData currentGameData;
  Ball* mainBall = nullptr;
  SubBall* subBall = nullptr;
  Railway* railway = nullptr;
  MoveCurve* moveCurve = nullptr;
  LevelHud* hud = nullptr;               // the in-level HUD, or none
  DeathUIPanel* deathUIPanel = nullptr;  // the death screen, or none

  // ---- the session's operations (slot order of the game)
  virtual bool HasMoreHp() const { return hasMoreHp_; }
  // The session's health (the track controller's `hp`; none here).
  virtual int GetHp() const { return 0; }
  virtual void SetHp(int /*hp*/) {}
  virtual bool IfiniteFinish() const { return ifiniteFinish_; }
  virtual void Initialize() { takeInstance(); }
  virtual void StartRun() {}
  virtual void Pause(bool /*pause*/) {}
  // The timing of the run so far (of the last run until the next one starts).
  virtual RunTiming SummariseTiming() const { return {}; }
  // A resume is counting the player in: the run is on but stands still until the count ends.
  virtual bool CountingIn() const { return false; }
  virtual void ResetLevel() {}
  virtual void GoNextLevel() {}
  virtual void BallSwitch() {}
  virtual void WinFinish() {}
  virtual void OnCrash() {}
  virtual void OnPick(BaseBall* /*runner*/, bool /*isConvr*/) {}
  virtual void OnPickCoin(BaseBall* /*runner*/) {}
  virtual void ConverCoins() {}
  virtual void Revive() {}
  virtual void ReviveStart() {}
  virtual void SetIfiniteMode(bool /*on*/) {}
  virtual void ReduceHP() {}

  // ---- the scene around the rules
  virtual Vec3 GetRailwayPosition() const { return {}; }
  virtual void SetRailwayPosition(Vec3 /*position*/) {}
  // World position of the main runner.
  virtual Vec3 GetRunnerPosition() const { return GetRailwayPosition(); }
  // The railway's miss anchors (right: the fatal tap went towards the left).
  virtual Vec3 GetMissPos(bool right) const { return GetRailwayPosition() + Vec3{right ? 1.f : -1.f, 1.f, 0.f}; }
  virtual ThemeController* GetThemeController() const { return nullptr; }
  // The lane curve.
  virtual bool IsCurveLeft() const { return true; }
  virtual void CurveSetTile(Tile* /*tile*/) {}
  virtual void CurveLongPressUp() {}
  // The partner of `runner` (the main runner when none) joins (true) or swaps roles (false).
  virtual void PartnerChange(BaseBall* /*runner*/, bool /*isPartaking*/) {}
  // The runner shows with its partner beside it.
  virtual bool IsShowingPartner() const { return false; }
  virtual void ShowRunnerTrail(bool /*isShow*/) {}
  // Health loss: the runner's "Hit/Animation" plays `state`; the invincible look on or off.
  virtual void PlayRunnerHit(std::string_view /*state*/) {}
  virtual void SetRunnerInvincibleLook(bool /*on*/) {}
  // Revive steps: railway and runner reset with the runner's collider off; the runner placed at
  // `local` with its model node on and the camera re-aimed; the invincible look on, the
  // camera's revive step and the collider back on; camera, railway and runner started.
  virtual void ResetStageForRevive() {}
  virtual void PlaceRunnerForRevive(Vec3 /*local*/) {}
  virtual void ReadyStageAfterRevive() {}
  virtual void StartStageAfterRevive() {}
  // Music and haptics (the music calls do nothing while MuteAudio).
  virtual void PauseMusic() {}
  virtual void PlayMusicFrom(float /*seconds*/) {}
  virtual void SoftShock() {}
  // Analytics game mode after a failed run is reset.
  virtual void SetGameModeNormal() {}

 protected:
  bool hasMoreHp_ = false;
  bool ifiniteFinish_ = false;
};

}  // namespace rb
