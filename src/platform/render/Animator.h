// Named animation states as short procedural clips. A clip moves its node (or a child found by
// path) along keyframed tracks and may run code of its own each frame; the animator plays one
// state at a time, from its start, and keeps named float parameters that clips read:
//
//   auto* anim = node->addComponent<Animator>();
//   anim->addState("Hold", AnimationClip{.duration = 0.4f, .loop = true,
//       .tracks = {{.property = AnimProperty::LocalScale, .keys = {{0, {1, 1, 1}}, {0.2f, {1.2f, 1.2f, 1.2f}}, {0.4f,
//       {1, 1, 1}}}}}});
//   anim->play("Hold");
//   anim->setFloat("Blend", 1);
//
// Track values are absolute (the keyed position is where the node goes). A state that was never
// added is reported once in the log and changes nothing, as a missing state should not stop a
// level.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Signal.h"
#include "platform/scene/Component.h"

namespace rb {

class Animator;

enum class AnimProperty : uint8_t { LocalPosition, LocalEuler, LocalScale, Active };

struct AnimKey {
  float time = 0;  // seconds from the clip's start
  Vec3 value;      // Active: x > 0.5 means active
};

struct AnimTrack {
  std::string path;  // child of the animator's node ("" = the node itself)
  AnimProperty property = AnimProperty::LocalPosition;
  std::vector<AnimKey> keys;  // sorted by time; linear between keys, held before and after
  Vec3 sample(float t) const;
};

struct AnimationClip {
  float duration = 1;
  bool loop = false;
  std::vector<AnimTrack> tracks;
  // Runs after the tracks each frame with the clip time (seconds) and its 0..1 fraction.
  std::function<void(Animator&, float time, float normalized)> evaluate;
  // A looping decoration of a still screen: posed only on frames of the idle beat
  // (Time::idleStep), so a window keeps its frames in between.
  bool idle = false;
};

class Animator : public Behaviour {
 public:
  Animator();

  void addState(const std::string& name, AnimationClip clip);
  bool hasState(const std::string& name) const { return states_.count(name) != 0; }
  // Starts `name` from its start (also when it is the current state). Its first pose is
  // applied at once.
  void play(const std::string& name);
  // Like play() but starting at a fraction (0..1) of the clip.
  void play(const std::string& name, float normalizedTime);
  void stop();

  const std::string& currentState() const { return current_; }
  bool isInState(const std::string& name) const { return current_ == name; }
  // Playing and not past the end of a non-looping clip.
  bool isPlaying() const { return playing_; }
  float stateTime() const { return time_; }
  float normalizedTime() const;

  float speed = 1;  // multiplier on frame time
  bool unscaledTime = false;

  void setFloat(const std::string& name, float value) { floats_[name] = value; }
  float getFloat(const std::string& name, float fallback = 0.f) const;

  // Fired when a non-looping state reaches its end (with the state's name).
  Signal<const std::string&> onStateEnd;

  // Moves the clip by `seconds` (the frame loop calls it through update()).
  void advance(float seconds);
  void update() override;

 private:
  void apply();
  std::map<std::string, AnimationClip> states_;
  std::map<std::string, float> floats_;
  std::string current_;
  float time_ = 0;
  bool playing_ = false;
};

}  // namespace rb
