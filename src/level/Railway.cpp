/*
 * Carries the node forward according to the current state. Initialize or ResetRailway places the
 * node, rebuilds the state table and installs a fresh segment; from then on UpdateRailway runs the
 * current state's action, and of the table's actions only Move changes the position. UpdateMove
 * steps a double-precision position through the mover and writes the rounded result to the node.
 * The exact position, the node and the last written value have to stay in step, so SetPosition
 * updates all three and SyncFromNode repairs them after an outside move.
 */
#include "level/Railway.h"

#include <charconv>
#include <cmath>
#include <string>

#include "data/bd_const.h"
#include "platform/core/Input.h"
#include "platform/core/Time.h"
#include "platform/scene/Node.h"
#include "platform/scene/Ui.h"

namespace rb {
namespace {

// Leaves `out` untouched unless the whole text is one finite number. Blanks are trimmed first
// because from_chars skips none; "1.5x" fails as it stops before the end, and "inf" parses but is
// refused as not finite.
bool parseNumber(std::string_view s, float& out) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  if (s.empty()) return false;
  float v = 0;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc{} || ptr != s.data() + s.size() || !std::isfinite(v)) return false;
  out = v;
  return true;
}

std::string numberText(float v) {
  // to_string writes six decimals: 1.5 gives "1.500000" and ends as "1.5". For 10 the zeros go
  // only as far as the point, which is dropped next, leaving "10".
  std::string s = std::to_string(v);
  while (s.size() > 1 && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

}  // namespace

Railway::~Railway() = default;

void Railway::awake() {
  claimInstance();
  if (ip1) ip1->text = numberText(bd_const::SlideSpeed);
  if (ip2) ip2->text = numberText(bd_const::CameraDamp);
}

void Railway::onDestroy() { releaseInstance(); }

void Railway::BuildStateTable() {
  // CutScene gets no entry, so entering it leaves currentUpdate empty and UpdateRailway does
  // nothing.
  moveForwardList.clear();
  moveForwardList[static_cast<int>(RailwayState::Static)] = [this] { UpdateStatic(); };
  moveForwardList[static_cast<int>(RailwayState::Move)] = [this] { UpdateMove(); };
  // Force the table's action in even when the state is unchanged.
  CurrentState = RailwayState::CutScene;
  currentUpdate = nullptr;
  ChangeStateTo(RailwayState::Static);
}

void Railway::InstallSegment() {
  // Position and heading are read from the node, so callers set both before this. SpeedForward is
  // copied here; a later change reaches the segment only through Refresh or a new segment.
  const Vec3 pos = node()->position();
  MoveData data(SpeedForward, SpeedForward, pos, pos, node()->forward());
  if (!MoveController)
    MoveController = std::make_unique<RailwayMover>(data, RailwayMover::MoveDir::Forward);
  else
    MoveController->ResetMoveData(data, RailwayMover::MoveDir::Forward);
}

void Railway::Initialize(Vec3 vec) {
  SetPosition(vec);
  BuildStateTable();
  WorldOrigin = StartWorldOrigin;
  WorldRight = StartWorldRight;
  ChangeMoveDirTo(RailwayMoveDir::Forward);
  node()->setRotation(Quat::identity());
  StartRailwayPos = vec;
  InstallSegment();
}

void Railway::ResetRailway() {
  SetPosition(StartRailwayPos);
  BuildStateTable();
  WorldOrigin = StartWorldOrigin;
  WorldRight = StartWorldRight;
  ChangeMoveDirTo(RailwayMoveDir::Forward);
  node()->setRotation(Quat::identity());
  InstallSegment();
}

void Railway::ChangeStateTo(RailwayState state) {
  if (state == CurrentState) return;
  CurrentState = state;
  auto it = moveForwardList.find(static_cast<int>(state));
  currentUpdate = it != moveForwardList.end() ? it->second : nullptr;
}

void Railway::UpdateRailway() {
  if (currentUpdate) currentUpdate();
}

void Railway::Refresh() {
  if (!MoveController) return;
  MoveController->currentMoveInfo.Vbegin = SpeedForward;
  MoveController->currentMoveInfo.Vtarget = SpeedForward;
  MoveController->currentMoveInfo.InitializeData();
}

bool Railway::ChangeMoveDirTo(RailwayMoveDir /*dir*/) {
  // The railway only ever runs forward; a request while forward is refused.
  if (moveDir == RailwayMoveDir::Forward) return false;
  moveDir = RailwayMoveDir::Forward;
  if (MoveController) MoveController->ReverseData();
  return true;
}

void Railway::ResetMoveData(const MoveData& data, RailwayMover::MoveDir dir) {
  moveDir = RailwayMoveDir::Forward;
  if (!MoveController)
    MoveController = std::make_unique<RailwayMover>(data, dir);
  else
    MoveController->ResetMoveData(data, dir);
}

void Railway::ResetMoveData(const MoveData& data, RailwayMoveDir dir) {
  ResetMoveData(data,
                dir == RailwayMoveDir::Forward ? RailwayMover::MoveDir::Forward : RailwayMover::MoveDir::Backward);
}

void Railway::SetPosition(Vec3 p) {
  node()->setPosition(p);
  // Taken from `p`, while the line below reads the node back, so the next SyncFromNode sees no
  // outside move.
  exactPos_ = RailPos(p);
  lastWritten_ = node()->position();
}

void Railway::SyncFromNode() {
  const Vec3 p = node()->position();
  // The double is replaced only when the node really moved. Taking the float every frame would add
  // its rounding each time, about 0.00006 per step near z = 1000.
  if (p != lastWritten_) {
    exactPos_ = RailPos(p);
    lastWritten_ = p;
  }
}

void Railway::UpdateMove() {
  if (!MoveController) return;
  if (devKeys && Input::keyPressed(Key::A)) MoveController->ReverseData();
  // Must come before the step, or a position set from outside would be overwritten by one computed
  // from the old place.
  SyncFromNode();
  RailPos next;
  MoveController->MoveForward(exactPos_, Time::deltaTime(), next);
  exactPos_ = next;
  node()->setPosition(next.toVec3());
  lastWritten_ = node()->position();
}

void Railway::set1(std::string_view s) {
  float v = 0;
  if (parseNumber(s, v)) bd_const::SlideSpeed = v;
}

void Railway::set2(std::string_view s) {
  float v = 0;
  if (parseNumber(s, v)) bd_const::CameraDamp = v;
}

}  // namespace rb
