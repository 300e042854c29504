/*
 * Plays named clips on a node: a clock runs through the current clip, and its tracks are sampled
 * at that time and written to the node or its descendants. play() picks the state and poses it at
 * once; after that update() moves the clock on each frame through advance(), which ends or wraps
 * the clip and calls apply().
 */
#include "platform/render/Animator.h"

#include <cmath>
#include <set>

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/scene/Node.h"

namespace rb {

Vec3 AnimTrack::sample(float t) const {
  if (keys.empty()) return {};
  if (t <= keys.front().time) return keys.front().value;
  if (t >= keys.back().time) return keys.back().value;
  for (size_t i = 1; i < keys.size(); ++i) {
    if (t <= keys[i].time) {
      const AnimKey& a = keys[i - 1];
      const AnimKey& b = keys[i];
      float span = b.time - a.time;
      float f = span > 0 ? (t - a.time) / span : 1.f;
      return Vec3::lerp(a.value, b.value, f);
    }
  }
  return keys.back().value;
}

Animator::Animator() { wantUpdate(); }

void Animator::addState(const std::string& name, AnimationClip clip) { states_[name] = std::move(clip); }

void Animator::play(const std::string& name) { play(name, 0.f); }

void Animator::play(const std::string& name, float normalizedTime) {
  auto it = states_.find(name);
  if (it == states_.end()) {
    // Reported once per name: a level plays the same missing state every frame otherwise.
    static std::set<std::string> reported;
    if (reported.insert(name).second)
      log::warn("animator on '", node() ? node()->name() : std::string("?"), "' has no state '", name, "'");
    return;
  }
  current_ = name;
  // Half way into a 2 s clip starts the clock at 1 s.
  time_ = clamp01(normalizedTime) * it->second.duration;
  playing_ = true;
  apply();
}

void Animator::stop() { playing_ = false; }

float Animator::normalizedTime() const {
  auto it = states_.find(current_);
  if (it == states_.end() || it->second.duration <= 0) return 0;
  return time_ / it->second.duration;
}

float Animator::getFloat(const std::string& name, float fallback) const {
  auto it = floats_.find(name);
  return it == floats_.end() ? fallback : it->second;
}

void Animator::advance(float seconds) {
  if (!playing_) return;
  auto it = states_.find(current_);
  if (it == states_.end()) return;
  const AnimationClip& clip = it->second;
  time_ += seconds * speed;
  bool ended = false;
  if (clip.duration <= 0) {
    time_ = 0;
    ended = !clip.loop;
  } else if (time_ >= clip.duration) {
    if (clip.loop) {
      // Keeps what ran past the end, so loops do not drift: 2.1 s in a 2 s clip goes on at 0.1 s.
      time_ = std::fmod(time_, clip.duration);
    } else {
      time_ = clip.duration;
      ended = true;
    }
  }
  // An endless decoration poses its node on the idle beat only; its clock runs on meanwhile.
  if (!(clip.loop && clip.idle) || Time::idleStep()) apply();
  // The final pose is already applied. Playing is switched off and the name copied before the
  // signal, so a listener can call play() to start the next state.
  if (ended) {
    playing_ = false;
    std::string name = current_;
    onStateEnd.invoke(name);
  }
}

void Animator::apply() {
  auto it = states_.find(current_);
  if (it == states_.end() || !node()) return;
  const AnimationClip& clip = it->second;
  for (const AnimTrack& track : clip.tracks) {
    Node* target = track.path.empty() ? node() : node()->find(track.path);
    if (!target) continue;
    Vec3 v = track.sample(time_);
    switch (track.property) {
      case AnimProperty::LocalPosition: target->setLocalPosition(v); break;
      case AnimProperty::LocalEuler: target->setLocalEulerAngles(v); break;
      case AnimProperty::LocalScale: target->setLocalScale(v); break;
      case AnimProperty::Active: target->setActive(v.x > 0.5f); break;
    }
  }
  // Runs after the tracks, so it can override them. A clip without length counts as complete (1).
  if (clip.evaluate) clip.evaluate(*this, time_, clip.duration > 0 ? time_ / clip.duration : 1.f);
}

void Animator::update() { advance(unscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime()); }

}  // namespace rb
