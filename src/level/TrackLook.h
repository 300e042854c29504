// How the track's objects look: each dot kind its own shape and colour with a dim remnant
// after a hit, lines as thin lit bands whose stripes follow their tiling, long presses as lit
// bars with bright scoring points, pickups as tilted gems, gates for the start and the finish,
// tutorial hands, and small glowing popups. Hit effects share a few burst emitters under one
// node instead of one per dot, so a long song costs nothing per frame until something is hit.
#pragma once

#include "platform/scene/Component.h"

namespace rb {

struct LevelLook;
class Node;
class ParticleBurst;
class TemplateTypeController;

class TrackLook : public Behaviour {
 public:
  // Dresses the built-in templates (through their decorate hook) in the colours of `look`;
  // the emitters live on a new node under `parent`.
  static TrackLook* Apply(TemplateTypeController& templates, const LevelLook& look, Node* parent);

  ParticleBurst* hitBurst = nullptr;    // tap dots
  ParticleBurst* pointBurst = nullptr;  // long-press points
  ParticleBurst* pickBurst = nullptr;   // pickups
};

}  // namespace rb
