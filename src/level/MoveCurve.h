// The lane curve: moves the runner sideways between the left lane (local x = −distanceX) and
// the right lane (+distanceX) and decides what each tap does to the next dot. Every dot lies
// on the centre line, so a crossing hop passes x = 0 on its way to the other lane and a bounce
// touches it and comes back. A tap that meets no dot in range kills, except before the run's
// first hit (the session's Invincible grace), when no dot is left, or when the runner's health
// pays for the miss (BaseDotController::AbsorbMiss); those bounce.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/tween/Tween.h"

namespace rb {

class Ball;
class SubBall;
class Tile;
class BaseGameController;
struct LevelSceneTuning;

class MoveCurve : public Behaviour {
 public:
  MoveCurve() { wantLateUpdate(); }

  // Copies the lane and hop values of the scene tuning.
  void Apply(const LevelSceneTuning& t);
  // Once the runner exists: hop time from the session's speed, waypoints, left lane.
  void Init(Ball* mainBall, SubBall* partner, BaseGameController* session);
  void SetTile(Tile* t);
  Tile* GetTile() const;
  // A tap; direction +1 when the runner is left of the centre line, else −1.
  void CurveMove(int dir, float startX);
  // The finger let go (or the held dot's end was reached).
  void LongPressCurveUp();
  void StopHopTween();
  void StopSwayTween();
  // Level start, reset and endless loop: tweens stopped, runner on the left lane.
  void ResetToLeft();
  bool IsLeft() const { return isLeft; }

  void lateUpdate() override;

  // ---- scene values
  float distanceX = 0.9f;
  float distanceZ = 16.f;
  float curveZ = 8.f;
  float ballY = 0.f;
  int segmentNum = 20;
  Ease hopEase = Ease::OutQuad;
  std::shared_ptr<const AnimationCurve> hopCurve;  // replaces hopEase when set
  float longDistanceX = 0.22f;
  float longMoveTime = 0.15f;

  // ---- computed
  float time = 0;
  std::vector<Vec3> pathLeft, pathRight, newPath;
  int direction = 1;
  float start = 0;
  bool isLeft = true;
  Ball* ball = nullptr;
  SubBall* subBall = nullptr;
  BaseGameController* gameControllerForRuntime = nullptr;
  // Where a fatal tap is reported (type 1 out of range, 5 on a used dot; direction of the
  // tap). Unset, it goes to the session's death handling (BaseDotController::OnDeath).
  std::function<void(int type, int direction)> onDeath;
  bool isLongAnimator = false;
  bool moveToLeft = false;

  // Builds pathLeft and pathRight from distanceX, curveZ, ballY, distanceZ and segmentNum.
  void BezierVector();

 private:
  enum class HopKind { Cross, Bounce, Release };
  void SetDoPath(bool isThrough);
  void DoHop(HopKind kind);
  void DeathCurve();
  void SlideToCentre();
  void LongAnimator(bool isStart);
  void Click();
  float StartYaw(bool release) const;
  Node* RunnerNode() const;
  TweenOptions HopOptions() const;
  BaseGameController* Session() const;

  Tile* tile_ = nullptr;
  Ref<Object> tileAlive_;
  Tween hopTween_, yawTween_, swayTween_, swayYawTween_;
};

}  // namespace rb
