// The kit's small behaviours: the look of a button's label and icon in its states, the count
// badge, tips that replay their entry animation each time they are shown, and count-up
// numbers. The builders in Kit.h put them together; screens keep the returned pointers.
#pragma once

#include <functional>
#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/Scheduler.h"
#include "platform/scene/Ui.h"
#include "platform/tween/Tween.h"

namespace rb {
class UIAnimation;
}

namespace rb::kit {

// Dims a button's label and icon while the button cannot be pressed (the background is
// tinted by the Button itself), so every disabled button reads the same.
class ButtonLook : public Behaviour {
 public:
  ButtonLook() { wantLateUpdate(); }
  Button* button = nullptr;
  Text* label = nullptr;
  Text* icon = nullptr;
  float disabledAlpha = 0.45f;
  void lateUpdate() override;
  // Applies the current state now (also done once per frame).
  void refresh();

 private:
  int last_ = -1;
};

// A count on a pill: hidden at 0, "99+" above 99.
class Badge : public Behaviour {
 public:
  Text* label = nullptr;
  int maxShown = 99;
  void SetCount(int count);
  int count() const { return count_; }

 private:
  int count_ = 0;
};

// A tip: each time it becomes active its entry animation plays again from the start (a
// screen re-shows a tip by deactivating and activating it), and with hideAfter > 0 it hides
// itself that many seconds later. Runs on unscaled time.
class Tips : public Behaviour {
 public:
  UIAnimation* entry = nullptr;
  Text* label = nullptr;
  float hideAfter = 0;
  int timesShown() const { return shown_; }
  // Deactivates and activates the tip, replaying its entry.
  void Replay();
  void onEnable() override;
  void onDisable() override;

 private:
  int shown_ = 0;
  TaskHandle hide_;
};

// The ring round the control that has the keyboard focus: an outline a little outside the
// control's own rounded shape, breathing gently on unscaled time. One ring serves every menu;
// the focus moves it from control to control (fit).
class FocusRing : public Behaviour {
 public:
  static constexpr float kMargin = 14;
  static constexpr float kWidth = 6;
  Image* image = nullptr;
  // Hangs the ring on `target` (it becomes the target's last child) and rounds it like the
  // target's own image.
  void fit(Node* target);
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  Tween pulse_;
};

// How every screen writes a number: plain decimal digits, the way the HUD writes its score and
// the currency bar reads its count back, so a number never changes its look between screens.
std::string numberText(long long v);

// A number that counts up (or down) to a target over a time, on unscaled time, written with
// numberText between an optional prefix and suffix.
class CountUpNumber : public Behaviour {
 public:
  Text* text = nullptr;
  std::string prefix, suffix;
  float duration = 0.8f;

  void SetValue(long long v);
  void CountTo(long long target, float seconds = -1, std::function<void()> onDone = {});
  long long value() const { return target_; }
  long long shown() const { return shown_; }
  bool counting() const { return tween_.isActive(); }
  void onDestroy() override;

 private:
  void show(long long v);
  long long shown_ = 0, target_ = 0;
  Tween tween_;
};

}  // namespace rb::kit
