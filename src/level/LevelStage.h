// The scene parts of a level put together: the railway with its lane curve, theme controller
// and miss anchors, the camera rig riding on it, the runner with its partner, and the themed
// world. The session controller owns one and answers its scene questions from it (where the
// railway is, the revive steps, the partner changes …); the rules of each part stay in the
// part's own class.
#pragma once

#include <string_view>

#include "level/LevelLook.h"
#include "level/LevelSceneTuning.h"
#include "level/LevelScenery.h"
#include "level/RunnerTemplate.h"
#include "platform/core/Math.h"

namespace rb {

class AudioSource;
class Ball;
class BaseBall;
class BaseGameController;
class CameraUtility;
class MoveCurve;
class PlanarReflection;
class Node;
class Railway;
class SubBall;
class ThemeController;
class Tile;

class LevelStage {
 public:
  // Builds the railway (at the origin, static), the camera rig and the world of `look` under
  // `sceneRoot`. The runner comes with BuildRunner.
  void Build(Node* sceneRoot, const LevelSceneTuning& tuning, const LevelLook& look, float trackLength,
             AudioSource* music);
  // Replaces the runner with one of `look` on the left lane, the lane curve and the camera
  // aimed at it (role creation and role changes).
  Ball* BuildRunner(const RunnerLook& look, BaseGameController* session);

  // ---- the session's level steps
  // Speed and Initialize of the railway at the origin; theme sets back to 0.
  void InitRailway(float speed);
  void StartRun();
  // Level reset: railway back at its start, runner and partner reset on the left lane, camera
  // re-aimed, theme 0, trail hidden, the invincible look off.
  void ResetLevel(float speed);
  // An endless loop begins at `speed` (the base speed × (1 + speedAdd)).
  void BeginEndlessLoop(float speed);
  // The finish: the rig leaves the railway (keeping its place) and the runner's win pose.
  void DetachCamera();
  void AttachCamera();

  // ---- the scene around the rules
  Vec3 GetRailwayPosition() const;
  void SetRailwayPosition(Vec3 p);
  Vec3 GetRunnerPosition() const;
  Vec3 GetMissPos(bool right) const;
  ThemeController* GetThemeController() const { return themes; }
  bool IsCurveLeft() const;
  void CurveSetTile(Tile* tile);
  void CurveLongPressUp();
  void PartnerChange(BaseBall* runner, bool isPartaking);
  bool IsShowingPartner() const;
  void ShowRunnerTrail(bool isShow);
  void PlayRunnerHit(std::string_view state);
  void SetRunnerInvincibleLook(bool on);
  void ResetStageForRevive();
  void PlaceRunnerForRevive(Vec3 local);
  void ReadyStageAfterRevive();
  void StartStageAfterRevive();
  // The tap: direction +1 when the runner is left of the centre line.
  void ButtonDown();
  void SetRunnerCollidersOn(bool on);

  LevelSceneTuning tuning;
  Node* root = nullptr;
  Node* railwayNode = nullptr;
  Railway* railway = nullptr;
  MoveCurve* moveCurve = nullptr;
  ThemeController* themes = nullptr;
  CameraUtility* camera = nullptr;
  Ball* ball = nullptr;
  SubBall* subBall = nullptr;
  PlanarReflection* reflection = nullptr;  // none when the tuning turns it off
  LevelSceneryParts scenery;
};

}  // namespace rb
