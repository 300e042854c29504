// How the track's objects look: each dot kind its own shape and colour with a dim remnant
// after a hit, lines as thin lit bands whose stripes follow their tiling, long presses as lit
// bars with bright scoring points, pickups as tilted gems, gates for the start and the finish,
// tutorial hints as a pointing hand that taps over a ring, and the judgement popups as their
// word (and a perfect's streak) that pops up over the hit. Hit effects share a few burst
// emitters under one node instead of one per dot, so a long song costs nothing per frame until
// something is hit.
#pragma once

#include <memory>
#include <string>

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace rb {

struct LevelLook;
class Canvas;
class CanvasGroup;
class ComboController;
class Node;
class ParticleBurst;
class RectTransform;
class TemplateTypeController;
class Text;
struct Texture;

// A judgement popup as the player sees it: on a canvas of its own (drawn under the HUD), the
// word in the grade's colour and, for a perfect, the streak on a badge below it. It appears
// over the popup's world position as its world camera sees it when the grade plays, springs
// up from small, rises a little and fades before the popup goes back to its pool. It stays
// where it appeared on the screen rather than riding away with the track, so the word can be
// read.
class PopupLook : public Behaviour {
 public:
  PopupLook() {
    wantUpdate();
    wantLateUpdate();
  }
  ComboController* combo = nullptr;
  Canvas* canvas = nullptr;
  RectTransform* badge = nullptr;  // the word and the streak, placed and scaled together
  CanvasGroup* group = nullptr;
  Text* word = nullptr;
  float life = 0.8f;   // seconds from the pop to the end of the fade
  bool shake = false;  // a miss shudders as it lands
  Vec2 anchor{};       // canvas point the popup appeared at

  // The grade played: the popup appears over its world position on the next late update.
  void Pop();
  // Seconds since the last pop (negative before the first).
  float age() const { return age_; }

  // The animation at `t` seconds of a popup living `life` seconds: scale, rise (canvas
  // pixels) and opacity.
  static float ScaleAt(float t);
  static float RiseAt(float t, float life);
  static float AlphaAt(float t, float life);

  void update() override;
  void lateUpdate() override;

 private:
  void Place();
  void Apply();
  float age_ = -1;
  bool placePending_ = false;
  bool visible_ = false;
};

// The tutorial hand's tap: the hand dips towards the dot and the ring under it swells, about
// once a second.
class GuideHandTap : public Behaviour {
 public:
  GuideHandTap() { wantUpdate(); }
  Node* hand = nullptr;
  Node* ring = nullptr;
  Vec3 handRest{};
  void update() override;
};

class TrackLook : public Behaviour {
 public:
  // Dresses the built-in templates (through their decorate hook) in the colours of `look`;
  // the emitters live on a new node under `parent`.
  static TrackLook* Apply(TemplateTypeController& templates, const LevelLook& look, Node* parent);

  ParticleBurst* hitBurst = nullptr;    // tap dots
  ParticleBurst* pointBurst = nullptr;  // long-press points
  ParticleBurst* pickBurst = nullptr;   // pickups

  // The tutorial hand's picture: a white hand pointing up with its index finger, outlined
  // dark, on a transparent square `size` pixels wide.
  static std::shared_ptr<Texture> HandTexture(int size = 128);
};

}  // namespace rb
