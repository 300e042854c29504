// Builds a runner from a role's look (centred at y = 0: the track's surface lies one radius
// below): a rolling striped ball with its trail and shield, the
// partner ball that mirrors it, the colliders for dots and pickups, and the animation states
// the rules play ("Idle", "Hold", "End"; the shield's "Normal", "Out", "Chibang").
#pragma once

#include "platform/core/Math.h"

namespace rb {

class Ball;
class Node;
struct LevelSceneTuning;

struct RunnerLook {
  Color main = Color::hex(0xffffff);
  Color mainStripe = Color::hex(0xff4fa3);
  Color partner = Color::hex(0x7df9ff);
  Color partnerStripe = Color::hex(0x2b59ff);
  Color trail = Color::hex(0xff7ad9);
  Color partnerTrail = Color::hex(0x7df9ff);
  Color shield = Color::hex(0x9be7ff);

  // A few distinct looks for role numbers (wrapping around).
  static RunnerLook ForRole(int index);
};

class RunnerTemplate {
 public:
  // A runner node named "Role" under `parent` (not yet initialised: the session does that).
  static Ball* Build(Node* parent, const RunnerLook& look, const LevelSceneTuning& tuning);
};

}  // namespace rb
