// A named-state animator for track objects: the rules only say which state to play ("Hold",
// "End", "Win", "Perfect" ...); whatever draws the object listens and animates it.
#pragma once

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

// A one-shot effect (burst, sparkle) of a track object, owned by the object; whatever draws
// it starts the burst from onPlay.
class ElementEffect {
 public:
  void Play() {
    ++plays;
    onPlay.invoke();
  }
  int plays = 0;
  Signal<> onPlay;
};

}  // namespace rb
