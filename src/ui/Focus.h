// Keyboard and gamepad focus of the menus.
//
// A screen, or a dialog inside one, carries a FocusScope listing the controls it offers in
// reading order and the control a key press picks before the player moves the focus: the
// choice that costs the player nothing (declining a video, resuming, playing). The scope on
// top holds the keys: the top screen of its panel root (or the last scope drawn, for screens
// on canvases of their own), unless something that is no scope of ours, an advert or a
// loading cover, lies over its middle. There
//   arrows and the d-pad  move the focus to the nearest control that way,
//   Tab, Shift+Tab        walk the list forward and back, round the ends,
//   Enter, Space, south   press the focused control.
// A control with keys of its own (a scroll list, a pager: FocusKeys) takes the arrows, Page
// Up/Down, Home and End while it has the focus; a key it leaves (Up on a list's first row)
// moves the focus on as for any control.
// The first arrow or Tab press only shows where the focus is; a press activates at once. A ring
// in the kit's style (kit::FocusRing) marks the focused control from the first key on, and goes
// when the player touches or clicks. A bar drawn over screens (the currency bar) is a shared
// scope: its controls join the cycle of the screen below it.
//
// While a screen scope is open Input::menuKeys is set, so the input backends do not tap the
// level with Space, Enter or the south button (KeyRouter).
//
// A scope steps once per frame from the first of them to update (keys) and to late-update
// (the focus follows the screen's changes and the ring is placed); a key is taken once a
// frame, by the focus or by a screen's own key (TakeKey), never by both, and a scope opened
// in a frame takes no key of that frame, so the key that opened it does not press in it too.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <type_traits>
#include <vector>

#include "platform/core/Input.h"
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

namespace rb {

class Button;
class Node;
class XUIToggle;

// A control that answers keys itself while it has the focus (a list moves its selection).
class FocusKeys {
 public:
  virtual ~FocusKeys() = default;
  // Whether it can take the focus now (a list with rows to choose from, say).
  virtual bool FocusAvailable() const = 0;
  // An arrow, Page Up, Page Down, Home or End while it has the focus; true when taken, false
  // to let the focus move on.
  virtual bool FocusKey(Key key) = 0;
  // Enter, Space or the gamepad's south button.
  virtual void FocusPress() = 0;
  // What the ring goes round now (the selected row, say); null for the control itself.
  virtual Node* FocusRingTarget() const { return nullptr; }
};

class FocusScope : public Behaviour {
 public:
  enum class Kind {
    Screen,  // a screen or a dialog: holds the keys while it is on top
    Shared,  // a bar drawn over screens: its controls join the cycle of the screen below
  };
  Kind kind = Kind::Screen;
  // Whether a shared bar drawn over this screen lends it its controls.
  bool takesShared = true;

  // Adds a control, in reading order; `ring` is what the ring goes round (the control itself
  // when null). A control counts while it is shown and can be pressed.
  FocusScope& add(Button* b, Node* ring = nullptr);
  FocusScope& add(XUIToggle* t, Node* ring = nullptr);
  // A control with keys of its own; it counts while shown, enabled and FocusAvailable.
  template <typename T>
  requires(std::is_base_of_v<Behaviour, T>&& std::is_base_of_v<FocusKeys, T>) FocusScope& add(T* control,
                                                                                              Node* ring = nullptr) {
    if (control) addKeys(control, control, ring);
    return *this;
  }
  // The controls a key press picks before the player moves the focus; the first one shown
  // wins. None shown: nothing is focused until the player moves.
  FocusScope& defaults(std::initializer_list<Button*> controls);
  // The same for any controls added (a list, say), by their nodes.
  FocusScope& defaults(std::initializer_list<Node*> controls);

  FocusScope();
  ~FocusScope() override;
  void onEnable() override;
  void onDisable() override;
  void update() override;
  void lateUpdate() override;

  struct Item {
    Ref<Node> node;
    Ref<Node> ring;
    Ref<Button> button;
    Ref<XUIToggle> toggle;
    Ref<Behaviour> keysOwner;   // a control with keys of its own
    FocusKeys* keys = nullptr;  // valid while keysOwner lives
    bool available() const;
    void press() const;
    // The control's keys while it lives; null for a button or a toggle.
    FocusKeys* liveKeys() const { return keysOwner.get() ? keys : nullptr; }
    Node* ringTarget() const;
  };
  const std::vector<Item>& items() const { return items_; }

 private:
  friend struct FocusState;
  void addKeys(Behaviour* owner, FocusKeys* keys, Node* ring);
  std::vector<Item> items_;
  std::vector<Ref<Node>> defaults_;
  Ref<Node> remembered_;  // the focus it had when a scope opened over it
  int64_t enabledFrame_ = -1;
};

namespace focus {

// The scope holding the keys now; null while no screen scope is open or one is covered.
FocusScope* Holder();
// The focused control's node; null when nothing is focused.
Node* Focused();
// Whether the ring shows (a key was used since the last touch or click).
bool RingShown();
// Moves the focus to `control` (shown in the holder's cycle) as the player would.
void Focus(Node* control);

// For a key a screen answers itself (Escape): true when the scope holding the keys lies in
// `panel`, was not opened in this frame, and no key was taken in this frame; the key is
// then taken.
bool TakeKey(const Node* panel);
// For a key that acts on no screen (Escape pausing the run), answered by what lies in `ours`
// (the panel root): true unless a key was taken in this frame or something that is none of
// ours, an advert, covers the middle of `ours`; the key is then taken.
bool TakeFrameKey(const Node* ours);

}  // namespace focus

}  // namespace rb
