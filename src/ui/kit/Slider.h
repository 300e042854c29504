// A horizontal slider over a whole-number range (a volume, 0 to 100): a rounded track, its
// filled part and a round handle. The player drags anywhere along it with the mouse or a
// finger (the value follows the pointer from the press on, no threshold), or, with the keyboard
// or gamepad focus on it, steps it with Left and Right (the d-pad) and jumps to its ends with
// Home and End; Up and Down move the focus on as for any control.
#pragma once

#include <string>

#include "platform/core/Signal.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ui.h"
#include "ui/Focus.h"
#include "ui/kit/Kit.h"

namespace rb::kit {

class Slider : public Behaviour, public PointerHandler, public FocusKeys {
 public:
  int minValue = 0;
  int maxValue = 100;
  int keyStep = 5;  // one press of Left or Right
  bool interactable = true;
  // Fired with the new value each time the player changes it (never by SetValue).
  Signal<int> onValueChanged;

  Image* fill = nullptr;   // the track's filled part (fillAmount follows the value)
  Node* handle = nullptr;  // hangs from the slider's left edge
  float handleSize = 0;    // its diameter, canvas pixels

  int value() const { return value_; }
  // Shows `v` (held to the range) without telling anyone.
  void SetValue(int v);
  // The value a pointer at canvas x would give.
  int ValueAt(float canvasX) const;

  // PointerHandler
  void onPointerDown(const PointerEvent& e) override;
  void onPointerMove(const PointerEvent& e) override;
  bool acceptsPointer() const override;
  // FocusKeys
  bool FocusAvailable() const override { return acceptsPointer(); }
  bool FocusKey(Key key) override;
  void FocusPress() override {}

 private:
  // Sets the value as the player did: redrawn, and told when it changed.
  void change(int v);
  void redraw();
  int value_ = 0;
};

struct SliderDesc {
  std::string name = "Slider";
  int min = 0, max = 100, value = 0;
  int keyStep = 5;
  int theme = 0;
  Anchor anchor = Anchor::Center;
  Vec2 pos{};
  Vec2 size{480, 96};  // the whole grab area; the track runs along its middle
  std::function<void(int)> onChange;
};
Slider* slider(Node* parent, const SliderDesc& d);

}  // namespace rb::kit
