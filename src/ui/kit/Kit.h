// Builders for the game's widgets, so a screen's layout code stays short:
//
//   Node* card = kit::card(root, {.title = "Daily reward", .anchor = kit::Anchor::Center, .size = {920, 1100}});
//   kit::button(card, {.text = "Claim", .icon = kit::Icon::Video, .style = kit::ButtonStyle::Video,
//                      .anchor = kit::Anchor::Bottom, .pos = {0, 60}, .onClick = [this] { ClaimButtonClick(); }});
//
// Placement: `anchor` picks the point of the parent the widget hangs from and the widget's
// own pivot (Top hangs it from the top edge by its top edge, so pos {0, -40} is 40 px below
// the edge); `pos` offsets it in canvas pixels, y up; `size` is its size. The Fill anchors
// stretch along their axes, and there `size` is the size beyond the parent (0 = the parent's
// size, −80 = 40 px of margin on each side).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/Node.h"
#include "platform/scene/Ui.h"
#include "ui/UIToggleRoot.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Palette.h"
#include "ui/kit/Typography.h"
#include "ui/kit/Widgets.h"

namespace rb {
class Scene;
class Canvas;
class UIAnimation;
}  // namespace rb

namespace rb::kit {

enum class Anchor {
  Center,
  Top,
  Bottom,
  Left,
  Right,
  TopLeft,
  TopRight,
  BottomLeft,
  BottomRight,
  Fill,
  FillTop,
  FillBottom
};

// Adds a RectTransform placed as described above.
RectTransform* place(Node* n, Anchor anchor, Vec2 pos, Vec2 size);
// A bare rectangle (a layout group for children).
Node* box(Node* parent, const std::string& name, Anchor anchor = Anchor::Fill, Vec2 pos = {}, Vec2 size = {});

// A canvas at the reference resolution on a new top-level node of `scene`.
Canvas* canvas(Scene& scene, const std::string& name = "Canvas", int sortingOrder = 0);

struct PanelDesc {
  std::string name = "Panel";
  Anchor anchor = Anchor::Fill;
  Vec2 pos{};
  Vec2 size{};
  Color color = Palette::surface;
  float radius = radius::Large;
  Color outline = Color::clear();
  float outlineWidth = 0;
  Color gradientBottom = Color::clear();
  bool blocksClicks = true;
};
// A rounded, filled rectangle.
Node* panel(Node* parent, const PanelDesc& d);

struct CardDesc {
  std::string name = "Card";
  std::string title;
  Anchor anchor = Anchor::Center;
  Vec2 pos{};
  Vec2 size{900, 600};
  int theme = 0;
  bool accentStripe = false;
  // False for a card that only shows things, so a press on it reaches whatever lies behind.
  bool blocksClicks = true;
};
// A raised panel with a thin outline and an optional title row ("Title").
Node* card(Node* parent, const CardDesc& d);

// A full-screen dimmer that swallows clicks behind a pop-up.
Node* scrim(Node* parent, float alpha = Palette::scrim.a);

struct LabelDesc {
  std::string name = "Label";
  std::string text;
  float fontSize = type::Body;
  FontStyle style = FontStyle::Regular;
  Color color = Palette::textPrimary;
  TextAnchor align = TextAnchor::MiddleCenter;
  Anchor anchor = Anchor::Center;
  Vec2 pos{};
  Vec2 size{600, 80};
  bool bestFit = false;
  bool shadow = false;
};
Text* label(Node* parent, const LabelDesc& d);

struct IconDesc {
  std::string name = "Icon";
  Icon icon = Icon::Star;
  float size = 64;
  Color color = Palette::textPrimary;
  Anchor anchor = Anchor::Center;
  Vec2 pos{};
};
Text* icon(Node* parent, const IconDesc& d);

enum class ButtonStyle { Primary, Secondary, Video, Gold, Danger, Ghost, Round };

struct ButtonDesc {
  std::string name = "Button";
  std::string text;
  Icon icon = Icon::None;
  ButtonStyle style = ButtonStyle::Primary;
  int theme = 0;
  Anchor anchor = Anchor::Center;
  Vec2 pos{};
  Vec2 size{520, 140};  // Round buttons use size.y for both sides
  float fontSize = type::Body;
  std::function<void()> onClick;
  bool interactable = true;
};
// A pill button: its own image is the tinted background, with "Icon" and "Label" children. Pressed: darker and a little
// smaller; disabled: grey, label and icon dimmed.
Button* button(Node* parent, const ButtonDesc& d);

struct BadgeDesc {
  int count = 0;
  Anchor anchor = Anchor::TopRight;
  Vec2 pos{12, 12};
  Color color = Palette::danger;
};
// A count pill hung on a corner of its parent; hidden while the count is 0.
Badge* badge(Node* parent, const BadgeDesc& d);

struct RedDotDesc {
  Anchor anchor = Anchor::TopRight;
  Vec2 pos{6, 6};
  float size = 30;
};
// The "something new here" dot; show and hide it with setActive.
Node* redDot(Node* parent, const RedDotDesc& d = {});

struct TipsDesc {
  std::string name = "Tips";
  std::string text;
  Icon icon = Icon::Info;
  Anchor anchor = Anchor::Center;
  Vec2 pos{};
  Vec2 size{760, 120};
  float hideAfter = 2.f;
  bool startHidden = true;
};
// A toast: pops in (scale and fade) each time it is activated.
Tips* tips(Node* parent, const TipsDesc& d);

struct CountUpDesc {
  std::string name = "Number";
  long long value = 0;
  std::string prefix, suffix;
  float fontSize = type::Heading;
  FontStyle style = FontStyle::Bold;
  Color color = Palette::textPrimary;
  TextAnchor align = TextAnchor::MiddleCenter;
  Anchor anchor = Anchor::Center;
  Vec2 pos{};
  Vec2 size{400, 80};
  float duration = 0.8f;
};
CountUpNumber* countUp(Node* parent, const CountUpDesc& d);

struct CurrencyDesc {
  std::string name = "Currency";
  Icon icon = Icon::Coin;
  long long value = 0;
  Anchor anchor = Anchor::TopLeft;
  Vec2 pos{};
  Vec2 size{300, 88};
  std::function<void()> onAdd;  // shows a "+" button when set
};
// A currency chip: icon, count-up number, optional "+" button.
CountUpNumber* currency(Node* parent, const CurrencyDesc& d);

struct ProgressDesc {
  std::string name = "Progress";
  float value = 0;
  int theme = 0;
  Anchor anchor = Anchor::Center;
  Vec2 pos{};
  Vec2 size{700, 36};
};
// A rounded track with a horizontal fill ("Fill"); returns the fill image (set fillAmount).
Image* progressBar(Node* parent, const ProgressDesc& d);

struct StarsDesc {
  std::string name = "Stars";
  int count = 3;
  int lit = 0;
  float size = 72;
  Anchor anchor = Anchor::Center;
  Vec2 pos{};
  Icon litIcon = Icon::Star;
};
// A row of stars (or crowns); the first `lit` ones shine gold.
Node* stars(Node* parent, const StarsDesc& d);
// Relights a row made by stars().
void setStars(Node* row, int lit);

struct ToggleRowDesc {
  std::string name = "Toggles";
  std::vector<std::string> labels;
  ToggleType type = ToggleType::Radio;
  int theme = 0;
  Anchor anchor = Anchor::Center;
  Vec2 pos{};
  Vec2 size{640, 110};
  std::function<void(int)> onSelect;
};
// A segmented switch of XUIToggle items under a UIToggleRoot.
UIToggleRoot* toggleRow(Node* parent, const ToggleRowDesc& d);

struct PopupDesc {
  std::string name = "Popup";
  std::string title;
  Vec2 size{920, 1200};
  int theme = 0;
  std::function<void()> onClose;  // a close button in the top-right corner when set
};
struct Popup {
  Node* root = nullptr;  // full-screen: the scrim and the card
  Node* card = nullptr;  // lay the pop-up's content out in here
  Button* closeButton = nullptr;
  UIAnimation* entry = nullptr;  // plays when the pop-up is shown: entry->Play({}, 0)
};
// The frame every reward pop-up shares: a dimmed screen, a centred card with a title and an
// accent stripe, an optional close button, and a pop-in entry.
Popup popup(Node* parent, const PopupDesc& d);

// The keyboard focus ring, hung on `target` (see FocusRing).
FocusRing* focusRing(Node* target);

// Entry animations for a pop-up's panel: grows from `from` to full size (Scale, forward) over
// `time` seconds; play with Play(action, 0).
UIAnimation* popIn(Node* target, float from = 0.85f, float time = 0.22f);

// Shows or hides a part that a screen's template may leave out (null: nothing to do).
inline void setActive(Node* n, bool on) {
  if (n) n->setActive(on);
}
template <typename T>
void setActive(T* c, bool on) {
  if (c) c->node()->setActive(on);
}

}  // namespace rb::kit
