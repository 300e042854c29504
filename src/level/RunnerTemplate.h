// Builds a runner from a role's runner template (centred at y = 0: the track's surface lies one
// radius below): the rolling body in the template's shape and finish with its trails and
// shield, the partner that mirrors it, the colliders for dots and pickups, and the animation
// states the rules play ("Idle", "Hold", "End"; the shield's "Normal", "Out", "Chibang").
//
// The templates are the game's own: each role's `Main` names one ("Runner1" … "Runner12"), and
// a name the game has no template for is built as the default runner.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/core/Math.h"

namespace rb {

class Ball;
class Node;
struct LevelSceneTuning;

// The body's form. All roll about their x axis, so a pattern across it shows the roll.
enum class RunnerShape {
  Orb,     // a striped ball
  Cube,    // a rounded cube
  Gem,     // a faceted octahedron
  Ringed,  // a ball girdled by a tilted ring
  Spiky,   // a ball with twelve spikes
  Egg,     // a tall banded egg
};

// How the surface takes the light.
enum class RunnerFinish {
  Gloss,  // lit, with a soft glow of its main colour
  Glow,   // lit, and glowing strongly
  Glass,  // see-through, lit, with a rim glow
  Matte,  // lit only
};

struct RunnerBody {
  RunnerShape shape = RunnerShape::Orb;
  RunnerFinish finish = RunnerFinish::Gloss;
  Color main = Color::hex(0xffffff);
  Color stripe = Color::hex(0xff4fa3);
  Color ornament = Color::hex(0xffffff);  // the ring of a ringed body, the spikes' tips
  Color trail = Color::hex(0xff7ad9);
};

struct RunnerLook {
  std::string name = "Runner1";  // the template's name
  RunnerBody body;
  RunnerBody partner{RunnerShape::Orb,     RunnerFinish::Gloss,  Color::hex(0x7df9ff),
                     Color::hex(0x2b59ff), Color::hex(0xffffff), Color::hex(0x7df9ff)};
  Color shield = Color::hex(0x9be7ff);
  float trailWidth = 0.9f;  // × the runner's radius
  float trailTime = 1.f;    // × the level's trail time
  bool sparkle = false;     // a thin white core inside the trail

  // The templates the game has, in order ("Runner1" first).
  static std::span<const RunnerLook> All();
  // The template named `name`; nullptr when there is none.
  static const RunnerLook* Find(std::string_view name);
  // The template named `name`, or the default runner ("Runner1") with a logged reason when
  // there is none.
  static const RunnerLook& ForTemplate(std::string_view name);
};

class RunnerTemplate {
 public:
  // A runner node named "Role" under `parent` (not yet initialised: the session does that).
  static Ball* Build(Node* parent, const RunnerLook& look, const LevelSceneTuning& tuning);
  // The runner's body alone, as a preview stands on the track: a node named `name` under
  // `parent`, its body node "Node" turning slowly about the vertical. `radius` is the body's.
  static Node* BuildModel(Node* parent, const RunnerBody& body, float radius, const std::string& name = "Model");
  // The body of template `main` standing on the track in front of the live runner (under the
  // same parent, larger than life): the role screen's preview, "RolePreview". nullptr without a
  // runner.
  static Node* BuildPreview(std::string_view main);
  // Sets the "_Lerp" shader parameter (0 grey … 1 the role's colours) on every mesh material
  // under `root`.
  static void SetLerp(Node* root, float lerp);
};

}  // namespace rb
