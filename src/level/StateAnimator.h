// A named-state animator for track objects: the rules only say which state to play ("Hold",
// "End", "Win", "Perfect" ...); whatever draws the object listens and animates it.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/core/Signal.h"
#include "platform/scene/Component.h"

namespace rb {

class StateAnimator : public Behaviour {
 public:
  void Play(std::string_view state) {
    this->state = std::string(state);
    ++plays;
    onPlay.invoke(this->state);
  }
  std::string state;
  int plays = 0;
  Signal<const std::string&> onPlay;
};

// What bursts where a track object stands when its effect plays (the track look's emitters):
// one shared object for every object of a kind, so a laid-out track of thousands of dots holds
// no listener of its own per dot, and clearing it frees none.
class EffectBurst {
 public:
  virtual ~EffectBurst() = default;
  virtual void Fire(const Node& at) const = 0;
};

// A one-shot effect (burst, sparkle) of a track object, owned by the object; whatever draws
// it starts the burst from onPlay, or sets `burst` with the object's node.
class ElementEffect {
 public:
  void Play() {
    ++plays;
    if (burst && at) burst->Fire(*at);
    onPlay.invoke();
  }
  int plays = 0;
  Signal<> onPlay;
  std::shared_ptr<const EffectBurst> burst;
  const Node* at = nullptr;  // the node of the object that owns the effect
};

}  // namespace rb
