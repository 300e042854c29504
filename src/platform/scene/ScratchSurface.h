// A scratch card's cover on a UI rectangle. The node's Image is the cover (a foil drawn in
// code, or a picture the screen gives); an AlphaMask on it is rubbed off along the pointer's
// path with a soft round brush, uncovering whatever is drawn beneath (the prize).
//
// The pointer is the UI's: a press on the card starts a stroke, every frame the pointer moves
// while held erases the segment from where it was (so a fast drag leaves no gaps), the release
// ends it; mouse and the first finger alike, in the card's own space whatever the screen size.
// A player without a pointer scratches along an automatic sweep instead: the screen calls
// sweepStep() every frame its key is held on the focused card, and holding for about
// `sweepSeconds` reaches `revealAt`.
//
// The erased fraction is the mask's own (weighted by alpha, see AlphaMask). onProgress reports
// it whenever a scratch changed it; onRevealed fires once when it first reaches `revealAt`, and
// again only after reset(). Both fire inside the call that scratched (the pointer's handler,
// sweepStep or scratch), after the mask has changed.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Signal.h"
#include "platform/scene/AlphaMask.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ui.h"

namespace rb {

// The cover's foil: a brushed metal gradient with a glint, a pressed-in lattice of diamonds
// and sparkles, and a bevelled rim.
struct FoilLook {
  Color light = Color::hex(0xE6E3F7);   // top of the gradient
  Color dark = Color::hex(0x9C97C9);    // bottom of the gradient
  Color glint = Color{1, 1, 1, 0.5f};   // the diagonal sheen; alpha is its strength
  Color emboss = Color::hex(0x6F68A6);  // the pressed-in motif's shadow side
  float motifSpacing = 64;              // pixels of the texture between motifs
  float rim = 10;                       // width of the bevelled rim, pixels
  uint32_t seed = 7;                    // the brushing's grain
  bool operator==(const FoilLook&) const = default;
};

// The foil drawn into a new texture (opaque).
std::shared_ptr<Texture> makeFoilTexture(int width, int height, const FoilLook& look = {});

struct ScratchSurfaceDesc {
  float maskScale = 0.5f;          // mask texels per canvas pixel of the card
  float brushRadius = 42;          // canvas pixels
  float brushHardness = 0.55f;     // the part of the radius rubbed fully clear; beyond, it fades
  float brushGrain = 0.12f;        // roughness of the fade (AlphaMask::erase)
  float revealAt = 0.6f;           // erased fraction at which the card counts as revealed
  float coverAlphaCutOff = 0.33f;  // a cover picture with alpha: fainter texels are no part of it
  float sweepSeconds = 1.75f;      // holding the sweep reaches revealAt in about this time
  FoilLook foil;
};

class ScratchSurface : public Behaviour, public PointerHandler {
 public:
  explicit ScratchSurface(ScratchSurfaceDesc d = {});
  // The brush and the sweep's timing act at once; the mask's scale and the foil at reset()
  // (which then draws a new foil and mask only if they changed, or the card's size did).
  ScratchSurfaceDesc desc;

  // The erased fraction, 0 to 1, after each scratch that changed it.
  Signal<float> onProgress;
  // Once, when the erased fraction first reaches desc.revealAt.
  Signal<> onRevealed;

  float erasedFraction();
  bool revealed() const { return revealed_; }
  // Uncovers the whole card (when it pays, say). Fires nothing; the card counts as revealed.
  void clear();
  // A fresh cover: all covered, the fraction 0, onRevealed armed again, the sweep back at its
  // start, a stroke in progress dropped. The input's switch is left as it is.
  void reset();
  // Off: the pointer and the sweep scratch nothing (a stroke in progress ends).
  void setInputEnabled(bool on);
  bool inputEnabled() const { return inputEnabled_; }
  // A press on the card is held: a stroke is in progress.
  bool scratching() const { return stroke_; }

  // A picture as the cover instead of the foil; with `hasAlpha`, its texels fainter than
  // desc.coverAlphaCutOff are no part of the card (neither drawn nor counted). Covers again.
  void setCover(std::shared_ptr<Sprite> sprite, bool hasAlpha);

  // Erases along a segment in the card's own space (its RectTransform's, pivot at the origin),
  // whatever the input's switch says: the pointer and the sweep go through here.
  void scratch(Vec2 fromLocal, Vec2 toLocal);

  // Moves the automatic sweep on by `dt` seconds, erasing along its zig-zag over the card.
  void sweepStep(float dt);
  // The brush's place on the sweep, in the card's space (for a coin drawn over it).
  Vec2 sweepPosition();
  // The sweep has run to its end (the whole card is rubbed).
  bool sweepFinished();

  const AlphaMask& mask();
  std::shared_ptr<const AlphaMask> sharedMask();
  Image* cover();
  // A point of the card's space in mask texels (x right, y down from the top row).
  Vec2 toMask(Vec2 local) const;

  void awake() override;
  void start() override;
  void onDisable() override;
  void onPointerDown(const PointerEvent& e) override;
  void onPointerMove(const PointerEvent& e) override;
  void onPointerUp(const PointerEvent& e) override;
  bool acceptsPointer() const override { return inputEnabled_; }

 private:
  void build();
  void ensureBuilt();
  std::pair<int, int> maskSizeFor(Vec2 size) const;
  void buildSweep();
  Vec2 toLocal(const PointerEvent& e) const;
  Vec2 sweepPointAt(float distance) const;
  void eraseLocal(Vec2 a, Vec2 b);
  void report();
  bool accepting() const;

  Image* image_ = nullptr;
  std::shared_ptr<AlphaMask> mask_;
  std::shared_ptr<Sprite> foil_;  // the cover drawn for this card, when it has no picture
  FoilLook foilLook_;
  bool coverHasAlpha_ = false;
  Vec2 builtSize_{};
  bool inputEnabled_ = true;
  bool revealed_ = false;
  float reported_ = 0;
  uint64_t resets_ = 0;
  bool stroke_ = false;
  Vec2 last_{};
  // The sweep: a polyline in the card's space with its running lengths, and how far along it
  // the brush is.
  std::vector<Vec2> sweep_;
  std::vector<float> sweepAt_;
  float sweepDistance_ = 0, sweepSpeed_ = 0, sweepReach_ = 0;
  // What the mask's shape and the sweep were made from, so a new cover of the same card
  // reuses them.
  struct ShapeKey {
    const AlphaMask* mask = nullptr;
    Rect rect;
    float cornerRadius = 0;
    const Texture* picture = nullptr;
    Rect uv;
    int cutOff = 0;
    bool operator==(const ShapeKey&) const = default;
  };
  struct SweepKey {
    ShapeKey shape;
    float radius = 0, hardness = 0, grain = 0, revealAt = 0;
    bool operator==(const SweepKey&) const = default;
  };
  ShapeKey shapeKey_;
  SweepKey sweepKey_;
};

}  // namespace rb
