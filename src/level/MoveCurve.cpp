/*
 * Turns each tap into a sideways move of the runner and a verdict on the dot last given to
 * SetTile. Apply has to come before Init, which derives the hop time and the waypoints from the
 * tuning. CurveMove then handles taps, and LongPressCurveUp ends a held dot. Hops tween the runner
 * node and its model's yaw, while the long-press sway tweens the role body and lateUpdate mirrors
 * it onto the partner. Taps and releases kill the running hop before they start their own, so two
 * hops do not pull at one node.
 */
#include "level/MoveCurve.h"

#include "level/Ball.h"
#include "level/BaseDotController.h"
#include "level/BaseGameController.h"
#include "level/DotLongPress.h"
#include "level/DotThrough.h"
#include "level/LevelSceneTuning.h"
#include "level/SubBall.h"
#include "platform/core/Log.h"
#include "platform/scene/Node.h"

namespace rb {
namespace {

constexpr float kSlideTime = 0.05f;
// Hop time when the session's speed is unusable (it should never be).
constexpr float kFallbackHopTime = 0.15f;

void setYaw(Node* n, float yaw) {
  if (n) n->setLocalRotation(Quat::euler(0, yaw, 0));
}

}  // namespace

void MoveCurve::Apply(const LevelSceneTuning& t) {
  distanceX = t.distanceX;
  distanceZ = t.distanceZ;
  curveZ = t.curveZ;
  ballY = t.ballY;
  segmentNum = t.segmentNum;
  hopEase = t.hopEase;
  // A curve left from before would override hopEase, so it goes and the tuning's ease takes
  // effect.
  hopCurve.reset();
  longDistanceX = t.longDistanceX;
  longMoveTime = t.longMoveTime;
}

BaseGameController* MoveCurve::Session() const {
  return gameControllerForRuntime ? gameControllerForRuntime : BaseGameController::theCtrl;
}

void MoveCurve::Init(Ball* mainBall, SubBall* partner, BaseGameController* session) {
  ball = mainBall;
  subBall = partner;
  gameControllerForRuntime = session;
  const float speed = session ? session->Speed : 0.f;
  if (speed > 0.f) {
    // An eighth of the time that distanceZ takes at the session's speed: 16 units at speed 10 last
    // 1.6 s, so a hop lasts 0.2 s. It is fixed here; a later change of speed needs another Init.
    time = distanceZ / speed * 0.125f;
  } else {
    log::warn("lane curve: level speed ", speed, " is not positive; hops take ", kFallbackHopTime, " s");
    time = kFallbackHopTime;
  }
  BezierVector();
  isLeft = true;
}

void MoveCurve::BezierVector() {
  const int n = segmentNum > 0 ? segmentNum : 1;
  const float d = distanceX;
  // Two points at the centre, then n samples out to the lane. With n = 2 and d = 0.9 the x values
  // of pathLeft are 0, 0, 0.675, 0.9.
  pathLeft.assign(static_cast<size_t>(n) + 2, Vec3{});
  pathRight.assign(static_cast<size_t>(n) + 2, Vec3{});
  // Only the x of B(t) = (1−t)²P0 + 2(1−t)t P1 + t² P2 with P0 = 0, P1 = (d, ballY, curveZ),
  // P2 = (d, ballY, distanceZ) reaches the runner: b(t) = d (2t − t²).
  for (int i = 1; i <= n; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(n);
    const float b = 2.f * (1.f - t) * t * d + t * t * d;
    pathLeft[static_cast<size_t>(i) + 1] = {b, 0, 0};
    pathRight[static_cast<size_t>(i) + 1] = {-b, 0, 0};
  }
}

void MoveCurve::SetTile(Tile* t) {
  // The same live tile needs no work. If the stored one has been destroyed, an equal pointer can
  // be a new dot at the old address, so it is taken again with a fresh reference.
  if (t == tile_ && (!t || GetTile())) return;
  tile_ = t;
  tileAlive_ = Ref<Object>(t);
  if (t && ball) ball->isSingular = dynamic_cast<DotPartaking*>(t) == nullptr;
}

Tile* MoveCurve::GetTile() const {
  if (!tile_) return nullptr;
  // A dot destroyed with its layout is gone, whatever the pointer says.
  if (tileAlive_.wasSet() && !tileAlive_.get()) return nullptr;
  return tile_;
}

Node* MoveCurve::RunnerNode() const { return ball ? ball->node() : nullptr; }

TweenOptions MoveCurve::HopOptions() const {
  TweenOptions o;
  o.duration = time;
  o.ease = hopEase;
  o.curve = hopCurve;
  return o;
}

void MoveCurve::StopHopTween() {
  hopTween_.kill();
  yawTween_.kill();
}

void MoveCurve::StopSwayTween() {
  // Cleared along with the tween because the sway's completion starts the next swing while this is
  // set. The body's yaw tween is not stopped here; ResetToLeft and LongPressCurveUp do that
  // themselves.
  isLongAnimator = false;
  swayTween_.kill();
}

void MoveCurve::ResetToLeft() {
  StopHopTween();
  StopSwayTween();
  swayYawTween_.kill();
  isLeft = true;
  if (Node* r = RunnerNode()) r->setLocalPosition({-distanceX, 0, 0});
}

void MoveCurve::SetDoPath(bool isThrough) {
  // pathLeft holds the positive x values, so it serves the hops that end on the right lane: a
  // crossing with direction +1 or a bounce with direction −1.
  const bool left = (isThrough && direction > 0) || (!isThrough && direction < 0);
  newPath = left ? pathLeft : pathRight;
}

float MoveCurve::StartYaw(bool release) const {
  if (release) return static_cast<float>(direction) * -90.f;
  const bool secondBody = ball && ball->roleShowType == RoleShowType::MainSub && !ball->isShowMain;
  return static_cast<float>(direction) * (secondBody ? -90.f : 90.f);
}

void MoveCurve::DoHop(HopKind kind) {
  Node* runner = RunnerNode();
  if (!runner) return;
  // Flipped as the hop starts, so IsLeft already names the lane the runner is heading for. Bounce
  // and Release return to the lane they came from and leave it alone.
  if (kind == HopKind::Cross) isLeft = !isLeft;
  SetDoPath(kind == HopKind::Cross);
  const float finalX =
      kind == HopKind::Cross ? distanceX * static_cast<float>(direction) : -distanceX * static_cast<float>(direction);
  TweenOptions o = HopOptions();
  // Ends the hop exactly on the lane: with distanceX 0.9 and direction +1, a crossing ends at 0.9
  // and a bounce or release at −0.9. The height is kept.
  o.onComplete = [runner, finalX] { runner->setLocalPosition({finalX, runner->localPosition().y, 0}); };
  hopTween_ = tween::localPath(runner, newPath, PathType::Linear, 10, std::move(o));
  if (Node* model = ball->ballModelObj) {
    // The model is turned aside at once and eases back to straight over the same time and curve as
    // the hop.
    setYaw(model, StartYaw(kind == HopKind::Release));
    yawTween_ = tween::localRotate(model, Vec3{0, 0, 0}, HopOptions());
  }
}

void MoveCurve::SlideToCentre() {
  Node* runner = RunnerNode();
  if (!runner) return;
  const float y = runner->localPosition().y;
  runner->setLocalPosition({runner->localPosition().x, y, 0});
  // Kept in hopTween_, so StopHopTween also ends a slide that is still under way.
  hopTween_ = tween::localMove(runner, Vec3{0, y, 0}, {.duration = kSlideTime, .ease = Ease::Linear});
}

void MoveCurve::DeathCurve() {
  SlideToCentre();
  if (ball && ball->ballModelObj) setYaw(ball->ballModelObj, StartYaw(false));
}

// The kind's own click, looked up in this order; a tile of none of these kinds is left alone.
void MoveCurve::Click() {
  Tile* t = GetTile();
  if (!t) return;
  if (auto* d = dynamic_cast<DotThrough*>(t)) {
    d->Click();
  } else if (auto* n = dynamic_cast<DotNotThrough*>(t)) {
    n->Click();
  } else if (auto* p = dynamic_cast<DotPartaking*>(t)) {
    p->Click();
  } else if (auto* l = dynamic_cast<DotLongPress*>(t)) {
    l->Click(ball);
  } else if (auto* r = dynamic_cast<DotRoleSwitch*>(t)) {
    r->Click();
  }
}

void MoveCurve::CurveMove(int dir, float startX) {
  StopHopTween();
  direction = dir >= 0 ? 1 : -1;
  start = startX;
  StopSwayTween();

  Tile* t = GetTile();
  Node* runner = RunnerNode();
  const float z = runner ? runner->position().z : 0.f;
  // A used dot fails this test even when in range, and goes on to the miss handling below.
  const bool hit = t && !t->isDisable && t->IsRange(z);
  if (hit) {
    switch (t->dotType) {
      case DotType::Through: DoHop(HopKind::Cross); break;
      case DotType::NotThrough: DoHop(HopKind::Bounce); break;
      case DotType::Partaking:
        DoHop(HopKind::Cross);
        // isChange lets a dot switch the partner only once.
        if (auto* p = dynamic_cast<DotPartaking*>(t); p && !t->isDisable && !p->isChange) {
          if (subBall) subBall->Change(true);
          p->isChange = true;
        }
        break;
      case DotType::LongPress:
        // LongPressCurveUp ignores a dot whose flag is set, so it is cleared for this press.
        t->isLongPressUp = false;
        SlideToCentre();
        // A sway distance of 0 turns the sway off; the slide to the centre still happens.
        if (longDistanceX != 0.f) {
          isLongAnimator = true;
          LongAnimator(true);
        }
        break;
      case DotType::RoleSwitch:
        if (auto* r = dynamic_cast<DotRoleSwitch*>(t); r && !r->isChange) {
          // Change runs before the hop here, and DoHop picks the start yaw from the ball's role
          // state as it then stands.
          if (subBall) subBall->Change(false);
          r->isChange = true;
        }
        DoHop(HopKind::Cross);
        break;
      default: break;
    }
    Click();
    // The first hit ends the grace; a bounced miss leaves it on.
    if (BaseGameController* s = Session(); s && s->Invincible) s->Invincible = false;
    return;
  }

  BaseGameController* s = Session();
  auto* dots = dynamic_cast<BaseDotController*>(s);
  // The start-of-run grace, or a health to spare, turns the miss into a bounce.
  if (!t || (s && s->Invincible) || (dots && dots->AbsorbMiss())) {
    // The tests above run in order, so AbsorbMiss is asked only when there is a dot and the grace
    // is off.
    DoHop(HopKind::Bounce);
    return;
  }
  // A used dot gives 5 whether or not it is also out of range.
  const int type = t->isDisable ? 5 : 1;
  DeathCurve();
  if (onDeath)
    onDeath(type, direction);
  else if (dots)
    dots->OnDeath(type, direction);
}

void MoveCurve::LongAnimator(bool isStart) {
  swayYawTween_.kill();
  Node* body = ball ? ball->ballRoleObj : nullptr;
  if (!body) return;
  // The side flips once the body has reached its limit. With longDistanceX 0.22 and longMoveTime
  // 0.15, a body at 0 heading right takes 0.075 s to 0.22, then each full swing to the other side
  // takes 0.15 s.
  const float x = body->localPosition().x;
  if (x <= -longDistanceX && moveToLeft)
    moveToLeft = false;
  else if (x >= longDistanceX && !moveToLeft)
    moveToLeft = true;
  const float t = isStart ? longMoveTime * 0.5f : longMoveTime;
  swayTween_ = tween::localMoveX(body, longDistanceX * (moveToLeft ? -1.f : 1.f),
                                 {.duration = t, .ease = Ease::Linear, .onComplete = [this] {
                                    if (isLongAnimator) LongAnimator(false);
                                  }});
  setYaw(body, moveToLeft ? -90.f : 90.f);
  if (subBall) setYaw(subBall->goSubNode, moveToLeft ? 90.f : -90.f);
  swayYawTween_ = tween::localRotate(body, Vec3{0, 0, 0}, {.duration = t, .ease = Ease::Linear});
}

void MoveCurve::lateUpdate() {
  if (!isLongAnimator || !ball || !ball->ballRoleObj || !subBall || !subBall->goSubNode) return;
  Node* body = ball->ballRoleObj;
  Node* partner = subBall->goSubNode;
  // Done in the late update so that the partner copies the sway as it stands after this frame's
  // updates.
  partner->setLocalPosition({-body->localPosition().x, 0, 0});
  setYaw(partner, -body->localEulerAngles().y);
}

void MoveCurve::LongPressCurveUp() {
  Tile* t = GetTile();
  auto* press = dynamic_cast<DotLongPress*>(t);
  // Letting go and reaching the dot's end can both call this for one press; isLongPressUp lets
  // only the first through.
  if (!press || t->dotType != DotType::LongPress || t->isLongPressUp || !t->isDisable) return;
  StopSwayTween();
  swayYawTween_.kill();
  // The release hop moves only the runner node, so a sway offset left on either body would stay
  // with it.
  for (Node* n : {ball ? ball->ballRoleObj : nullptr, subBall ? subBall->goSubNode : nullptr}) {
    if (!n) continue;
    n->setLocalPosition({});
    n->setLocalRotation(Quat::identity());
  }
  t->isLongPressUp = true;
  press->ClickEnd();
  // The slide to the centre may still be running if the press was very short.
  StopHopTween();
  DoHop(HopKind::Release);
}

}  // namespace rb
