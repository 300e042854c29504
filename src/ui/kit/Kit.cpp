/*
 * Builds the kit's widgets from scene nodes, each from a descriptor with its place, size and look.
 * Most go through box, which creates a child and has place anchor it; panel adds an image to that,
 * label a text, and the larger widgets are put together from these two. Children are created back
 * to front, so marks and labels lie over what they cover. Each builder returns the node or
 * component that the caller goes on to use, such as the fill image of a progress bar. Tips and
 * toggle rows are kept inactive while they are assembled, so that they wake with their parts in
 * place.
 */
#include "ui/kit/Kit.h"

#include <algorithm>

#include "platform/scene/RectTransform.h"
#include "platform/scene/Scene.h"
#include "ui/UIAnimation.h"
#include "ui/XUIToggle.h"

namespace rb::kit {

namespace {
struct AnchorFrame {
  Vec2 min, max, pivot;
};

// For the single-point anchors the pivot equals the anchor, so a position is measured from the
// matching edge or corner: on the right and top sides negative offsets move inward. The Fill
// anchors span the parent on one or both axes, with the pivot centred along each spanned axis.
AnchorFrame frameOf(Anchor a) {
  switch (a) {
    case Anchor::Center: return {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}};
    case Anchor::Top: return {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}};
    case Anchor::Bottom: return {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}};
    case Anchor::Left: return {{0, 0.5f}, {0, 0.5f}, {0, 0.5f}};
    case Anchor::Right: return {{1, 0.5f}, {1, 0.5f}, {1, 0.5f}};
    case Anchor::TopLeft: return {{0, 1}, {0, 1}, {0, 1}};
    case Anchor::TopRight: return {{1, 1}, {1, 1}, {1, 1}};
    case Anchor::BottomLeft: return {{0, 0}, {0, 0}, {0, 0}};
    case Anchor::BottomRight: return {{1, 0}, {1, 0}, {1, 0}};
    case Anchor::Fill: return {{0, 0}, {1, 1}, {0.5f, 0.5f}};
    case Anchor::FillTop: return {{0, 1}, {1, 1}, {0.5f, 1}};
    case Anchor::FillBottom: return {{0, 0}, {1, 0}, {0.5f, 0}};
  }
  // An anchor without a case above is treated as Center.
  return {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}};
}

Image* fill(Node* n, Color c, float r, bool raycast) {
  auto* img = n->addComponent<Image>();
  img->color = c;
  img->cornerRadius = r;
  img->raycastTarget = raycast;
  return img;
}

// What a style gives a button. A style that names no outline keeps the clear one, and button()
// takes zero alpha to mean an outline width of 0.
struct ButtonColors {
  Color top, bottom, text;
  Color outline = Color::clear();
};

ButtonColors colorsFor(ButtonStyle s, int theme) {
  ThemeAccent a = Palette::accent(theme);
  switch (s) {
    case ButtonStyle::Primary: return {a.light, a.dark, Palette::textPrimary};
    case ButtonStyle::Secondary:
      return {Palette::surfaceRaised, Palette::surface, Palette::textPrimary, Palette::outline};
    case ButtonStyle::Video: return {Palette::video, Palette::videoDark, Palette::textPrimary};
    case ButtonStyle::Gold: return {Palette::gold, Palette::goldDark, Palette::background};
    case ButtonStyle::Danger: return {Palette::danger, Palette::danger * 0.7f, Palette::textPrimary};
    case ButtonStyle::Ghost: return {Color::clear(), Color::clear(), Palette::textSecondary, Palette::outline};
    case ButtonStyle::Round: return {Palette::surfaceRaised, Palette::surface, Palette::textPrimary, Palette::outline};
  }
  // A style without a case above looks like Primary.
  return {a.light, a.dark, Palette::textPrimary};
}
}  // namespace

// Can be used on a node that already has a rect, which is then overwritten. On an axis the anchor
// spans, size is the difference from the parent's size: -8 leaves 4 free on each side. On the
// other axes it is the size itself.
RectTransform* place(Node* n, Anchor anchor, Vec2 pos, Vec2 size) {
  RectTransform* r = n->getOrAddComponent<RectTransform>();
  AnchorFrame s = frameOf(anchor);
  r->anchorMin = s.min;
  r->anchorMax = s.max;
  r->pivot = s.pivot;
  r->anchoredPosition = pos;
  r->sizeDelta = size;
  return r;
}

Node* box(Node* parent, const std::string& name, Anchor anchor, Vec2 pos, Vec2 size) {
  Node* n = parent->createChild(name);
  place(n, anchor, pos, size);
  return n;
}

Canvas* canvas(Scene& scene, const std::string& name, int sortingOrder) {
  Node* n = scene.createNode(name);
  n->addComponent<RectTransform>();
  auto* c = n->addComponent<Canvas>();
  c->sortingOrder = sortingOrder;
  return c;
}

Node* panel(Node* parent, const PanelDesc& d) {
  Node* n = box(parent, d.name, d.anchor, d.pos, d.size);
  Image* img = fill(n, d.color, d.radius, d.blocksClicks);
  img->outlineColor = d.outline;
  img->outlineWidth = d.outlineWidth;
  img->gradientBottom = d.gradientBottom;
  return n;
}

Node* card(Node* parent, const CardDesc& d) {
  Node* n = panel(parent, {.name = d.name,
                           .anchor = d.anchor,
                           .pos = d.pos,
                           .size = d.size,
                           .color = Palette::surface,
                           .radius = radius::Large,
                           .outline = Palette::outline,
                           .outlineWidth = 3,
                           .blocksClicks = d.blocksClicks});
  // The stripe is shorter than the card by one corner radius at each end, so it stays clear of the
  // rounded corners.
  if (d.accentStripe)
    panel(n, {.name = "Accent",
              .anchor = Anchor::FillTop,
              .pos = {0, 0},
              .size = {-2 * radius::Large, 8},
              .color = Palette::accentLight(d.theme),
              .radius = 4,
              .blocksClicks = false});
  // popup() finds this node by the name "Title" to restyle it, so the two must agree; a card
  // without a title has no such node.
  if (!d.title.empty())
    label(n, {.name = "Title",
              .text = d.title,
              .fontSize = type::Heading,
              .style = FontStyle::Bold,
              .align = TextAnchor::MiddleLeft,
              .anchor = Anchor::FillTop,
              .pos = {0, -space::M},
              .size = {-2 * space::L, 80}});
  return n;
}

Node* scrim(Node* parent, float alpha) {
  return panel(parent, {.name = "Scrim", .color = Palette::scrim.withAlpha(alpha), .radius = 0});
}

Text* label(Node* parent, const LabelDesc& d) {
  Node* n = box(parent, d.name, d.anchor, d.pos, d.size);
  auto* t = n->addComponent<Text>();
  t->text = d.text;
  t->fontSize = d.fontSize;
  t->fontStyle = d.style;
  t->color = d.color;
  t->alignment = d.align;
  t->bestFit = d.bestFit;
  if (d.shadow) t->shadowColor = Color{0, 0, 0, 0.35f};
  return t;
}

// The box is 1.2 times the glyph size, so an icon of 50 takes 60 by 60. tips() and stars() count
// on this factor when they lay out around an icon, and must change along with it.
Text* icon(Node* parent, const IconDesc& d) {
  Text* t = label(parent, {.name = d.name,
                           .text = glyph(d.icon),
                           .fontSize = d.size,
                           .style = FontStyle::Icon,
                           .color = d.color,
                           .anchor = d.anchor,
                           .pos = d.pos,
                           .size = {d.size * 1.2f, d.size * 1.2f}});
  t->wrap = false;
  return t;
}

// Builds the background, then the click handling, then the content: an icon alone, a text alone,
// or both centred as one group. The radius is half the height, which makes a capsule. Round uses
// only the height of the given size and ignores the text, so {300, 96} becomes a circle of 96 with
// an icon of 48.
Button* button(Node* parent, const ButtonDesc& d) {
  const bool round = d.style == ButtonStyle::Round;
  Vec2 size = round ? Vec2{d.size.y, d.size.y} : d.size;
  ButtonColors c = colorsFor(d.style, d.theme);
  Node* n = panel(parent, {.name = d.name,
                           .anchor = d.anchor,
                           .pos = d.pos,
                           .size = size,
                           .color = c.top,
                           .radius = size.y * 0.5f,
                           .outline = c.outline,
                           .outlineWidth = c.outline.a > 0 ? 3.f : 0.f,
                           .gradientBottom = c.bottom});
  auto* b = n->addComponent<Button>();
  b->interactable = d.interactable;
  b->pressedColor = Color{0.78f, 0.78f, 0.84f, 1};
  b->disabledColor = Color{0.55f, 0.55f, 0.62f, 0.7f};
  // The screen that describes the button owns it: the click lives as long as the button.
  if (d.onClick) b->keep(b->onClick.add(d.onClick));

  // Gets the button, icon and label as they are made; refresh comes last, when all of them are
  // known.
  auto* look = n->addComponent<ButtonLook>();
  look->button = b;
  const float iconSize = round ? size.y * 0.5f : d.fontSize * 1.25f;
  const bool hasIcon = d.icon != Icon::None;
  const bool hasText = !d.text.empty() && !round;
  if (hasIcon && !hasText) {
    look->icon = icon(n, {.icon = d.icon, .size = iconSize, .color = c.text});
  } else if (hasText) {
    // A loose text, attached to no node, that only measures. Its string, size, style and wrapping
    // must match the label made below, or the group would be centred by a wrong width.
    Text probe;
    probe.text = d.text;
    probe.fontSize = d.fontSize;
    probe.fontStyle = FontStyle::Bold;
    probe.wrap = false;
    // The room left for text after a margin of space::L at both ends and, with an icon, the icon
    // and its gap. Longer text is capped to this width and then shrunk by bestFit, down to 60% of
    // the font size.
    const float maxText = size.x - 2 * space::L - (hasIcon ? iconSize + space::S : 0);
    const float textW = std::min(probe.preferredSize().x, maxText);
    const float total = textW + (hasIcon ? iconSize + space::S : 0);
    // x runs from the left end of the group. With font size 40 the icon is 50; if the gap were 16
    // and the text 134, the total is 200: the icon is centred at -75, x moves on to -34 and the
    // label is centred at 33, ending at 100.
    float x = -total * 0.5f;
    if (hasIcon) {
      look->icon = icon(n, {.icon = d.icon, .size = iconSize, .color = c.text, .pos = {x + iconSize * 0.5f, 0}});
      x += iconSize + space::S;
    }
    // Four wider than the measured text, so that bestFit has a little slack.
    look->label = label(n, {.text = d.text,
                            .fontSize = d.fontSize,
                            .style = FontStyle::Bold,
                            .color = c.text,
                            .pos = {x + textW * 0.5f, 0},
                            .size = {textW + 4, size.y},
                            .bestFit = true});
    look->label->wrap = false;
    look->label->minFontSize = d.fontSize * 0.6f;
  }
  look->refresh();
  return b;
}

// The width follows the count given here: 5 gives 56, 12 gives 68 and 120 gives 84.
Badge* badge(Node* parent, const BadgeDesc& d) {
  Node* n = panel(parent, {.name = "Badge",
                           .anchor = d.anchor,
                           .pos = d.pos,
                           .size = {56, 48},
                           .color = d.color,
                           .radius = 24,
                           .outline = Palette::background,
                           .outlineWidth = 3,
                           .blocksClicks = false});
  auto* b = n->addComponent<Badge>();
  // The "0" only stands in until SetCount writes the real count, which needs the label to be
  // assigned first.
  b->label = label(n, {.text = "0", .fontSize = type::Micro, .style = FontStyle::Bold, .size = {56, 48}});
  b->SetCount(d.count);
  // Wider pills for two and three characters.
  if (d.count > 9) n->rectTransform()->sizeDelta = {d.count > 99 ? 84.f : 68.f, 48};
  return b;
}

Node* redDot(Node* parent, const RedDotDesc& d) {
  return panel(parent, {.name = "RedDot",
                        .anchor = d.anchor,
                        .pos = d.pos,
                        .size = {d.size, d.size},
                        .color = Palette::danger,
                        .radius = d.size * 0.5f,
                        .outline = Palette::background,
                        .outlineWidth = 3,
                        .blocksClicks = false});
}

Tips* tips(Node* parent, const TipsDesc& d) {
  Node* n = box(parent, d.name, d.anchor, d.pos, d.size);
  // Off until the label, entry animation and hide delay are set, so the tip does not become active
  // half built. With startHidden it stays off, and whoever shows it must activate it.
  n->setActive(false);
  Image* bg = fill(n, Palette::surfaceRaised, d.size.y * 0.5f, false);
  bg->outlineColor = Palette::outline;
  bg->outlineWidth = 3;
  float textLeft = space::L;
  if (d.icon != Icon::None) {
    icon(n,
         {.icon = d.icon, .size = 52, .color = Palette::accentLight(0), .anchor = Anchor::Left, .pos = {space::L, 0}});
    // Skips the icon's box, 52 * 1.2 = 62.4 wide, and a gap. Without an icon the text starts at
    // the left margin.
    textLeft += 52 * 1.2f + space::S;
  }
  auto* tip = n->addComponent<Tips>();
  // Left anchored, so the width is what remains between textLeft and a right margin of space::L.
  tip->label = label(n, {.text = d.text,
                         .fontSize = type::Label,
                         .color = Palette::textPrimary,
                         .align = TextAnchor::MiddleLeft,
                         .anchor = Anchor::Left,
                         .pos = {textLeft, 0},
                         .size = {d.size.x - textLeft - space::L, d.size.y},
                         .bestFit = true});
  tip->entry = popIn(n, 0.7f, 0.25f);
  tip->hideAfter = d.hideAfter;
  if (!d.startHidden) n->setActive(true);
  return tip;
}

CountUpNumber* countUp(Node* parent, const CountUpDesc& d) {
  Text* t = label(parent, {.name = d.name,
                           .fontSize = d.fontSize,
                           .style = d.style,
                           .color = d.color,
                           .align = d.align,
                           .anchor = d.anchor,
                           .pos = d.pos,
                           .size = d.size,
                           .bestFit = true});
  t->wrap = false;
  auto* c = t->node()->addComponent<CountUpNumber>();
  c->text = t;
  c->prefix = d.prefix;
  c->suffix = d.suffix;
  c->duration = d.duration;
  // Set last, so that the text, prefix, suffix and duration are in place when the value arrives.
  c->SetValue(d.value);
  return c;
}

// A chip with an icon on the left, a right-aligned number and, when onAdd is given, a plus button
// on the right. The number is returned, so the caller can set a new amount on it.
CountUpNumber* currency(Node* parent, const CurrencyDesc& d) {
  Node* chip = panel(parent, {.name = d.name,
                              .anchor = d.anchor,
                              .pos = d.pos,
                              .size = d.size,
                              .color = Palette::background.withAlpha(0.75f),
                              .radius = d.size.y * 0.5f,
                              .outline = Palette::outline,
                              .outlineWidth = 2,
                              .blocksClicks = false});
  // All inner measures scale with the height. At 100 the icon is 72 in a box of 86.4 that starts
  // at 12, and the number starts at 95.
  const float h = d.size.y;
  Color tint = d.icon == Icon::Diamond ? Palette::diamond : Palette::gold;
  icon(chip, {.icon = d.icon, .size = h * 0.72f, .color = tint, .anchor = Anchor::Left, .pos = {h * 0.12f, 0}});
  // Room kept free at the right end. At height 100 the button is 80 wide and sits 10 from the
  // edge, so keeping 100 leaves a gap of 10 beside the number.
  const float right = d.onAdd ? h : space::M;
  CountUpNumber* n = countUp(chip, {.value = d.value,
                                    .fontSize = h * 0.48f,
                                    .align = TextAnchor::MiddleRight,
                                    .anchor = Anchor::Left,
                                    .pos = {h * 0.95f, 0},
                                    .size = {d.size.x - h * 0.95f - right, h}});
  if (d.onAdd)
    button(chip, {.name = "AddButton",
                  .icon = Icon::Add,
                  .style = ButtonStyle::Gold,
                  .anchor = Anchor::Right,
                  .pos = {-h * 0.1f, 0},
                  .size = {h * 0.8f, h * 0.8f},
                  .onClick = d.onAdd});
  return n;
}

Image* progressBar(Node* parent, const ProgressDesc& d) {
  Node* track = panel(parent, {.name = d.name,
                               .anchor = d.anchor,
                               .pos = d.pos,
                               .size = d.size,
                               .color = Palette::surfaceRaised,
                               .radius = d.size.y * 0.5f,
                               .outline = Palette::outline,
                               .outlineWidth = 2,
                               .blocksClicks = false});
  // The fill is 4 smaller than the track on every side and its radius is reduced to match: a track
  // 40 high has radius 20 and the fill 16, so the rounded ends stay parallel.
  Node* f = panel(track, {.name = "Fill",
                          .size = {-8, -8},
                          .color = Palette::accentLight(d.theme),
                          .radius = (d.size.y - 8) * 0.5f,
                          .gradientBottom = Palette::accentDark(d.theme),
                          .blocksClicks = false});
  Image* img = f->getComponent<Image>();
  // Progress is shown through fillAmount, not by resizing the node. The caller moves the bar by
  // writing fillAmount on the returned image; only the starting value is clamped here.
  img->type = ImageType::Filled;
  img->fillMethod = FillMethod::Horizontal;
  img->fillAmount = clamp01(d.value);
  return img;
}

Node* stars(Node* parent, const StarsDesc& d) {
  // Each star gets a cell a little narrower than its icon box, so neighbouring boxes overlap
  // slightly. At size 100 the cell is 115 and the box 120; the offset of -2.5 centres the box in
  // its cell, and three stars make a row 345 wide.
  const float step = d.size * 1.15f;
  Node* row = box(parent, d.name, d.anchor, d.pos, {step * static_cast<float>(d.count), d.size * 1.2f});
  for (int i = 0; i < d.count; ++i) {
    icon(row, {.name = "Star" + std::to_string(i),
               .icon = d.litIcon,
               .size = d.size,
               .anchor = Anchor::Left,
               .pos = {step * static_cast<float>(i) + (step - d.size * 1.2f) * 0.5f, 0}});
  }
  setStars(row, d.lit);
  return row;
}

// Goes by child order: the first `lit` children turn gold and the rest are muted. Zero or a
// negative number lights none, and a number above the count lights all. A child without a Text
// keeps its colour but still takes up an index, so nothing should be put in front of the stars.
void setStars(Node* row, int lit) {
  if (!row) return;
  for (size_t i = 0; i < row->childCount(); ++i)
    if (Text* t = row->child(i)->getComponent<Text>())
      t->color = static_cast<int>(i) < lit ? Palette::gold : Palette::textMuted.withAlpha(0.5f);
}

// Builds a segmented row in which each label becomes one toggle of equal width. Each toggle
// carries its text twice: muted on the item itself, and bold on the check mark that covers it
// while the toggle is on.
UIToggleRoot* toggleRow(Node* parent, const ToggleRowDesc& d) {
  Node* row = panel(parent, {.name = d.name,
                             .anchor = d.anchor,
                             .pos = d.pos,
                             .size = d.size,
                             .color = Palette::surfaceRaised,
                             .radius = d.size.y * 0.5f,
                             .outline = Palette::outline,
                             .outlineWidth = 2,
                             .blocksClicks = false});
  const bool wasActive = row->activeSelf();
  row->setActive(false);  // the row reads its toggles when it wakes
  // At least 1, so that an empty label list does not divide by zero; no toggles are made then.
  const int n = std::max<int>(1, static_cast<int>(d.labels.size()));
  // Leaves a margin of 6 at each end: a row 612 wide with three labels gives items of 200 at 6,
  // 206 and 406.
  const float w = (d.size.x - 12) / static_cast<float>(n);
  const float h = d.size.y - 12;
  for (int i = 0; i < static_cast<int>(d.labels.size()); ++i) {
    Node* item = box(row, "Toggle" + std::to_string(i), Anchor::Left, {6 + w * static_cast<float>(i), 0}, {w, h});
    // Invisible, but it takes the pointer for the whole item; the row and the check mark let
    // clicks through.
    fill(item, Color::clear(), h * 0.5f, true);
    auto* t = item->addComponent<XUIToggle>();
    label(item, {.text = d.labels[static_cast<size_t>(i)],
                 .fontSize = type::Label,
                 .color = Palette::textSecondary,
                 .size = {w, h}});
    // Made after the plain label so that it lies over it. When the toggle is off its alpha is 0
    // and its "Selected" child is hidden, which uncovers the plain label.
    Node* mark = panel(item, {.name = "Checkmark",
                              .color = Palette::accentLight(d.theme),
                              .radius = h * 0.5f,
                              .gradientBottom = Palette::accentDark(d.theme),
                              .blocksClicks = false});
    label(mark, {.name = "Selected",
                 .text = d.labels[static_cast<size_t>(i)],
                 .fontSize = type::Label,
                 .style = FontStyle::Bold,
                 .size = {w, h}});
    // Must be set before the toggle wakes, as XUIToggle::awake collects the mark's children from
    // it.
    t->graphic = mark->getComponent<Image>();
  }
  auto* root = row->addComponent<UIToggleRoot>();
  root->toggleType = d.type;
  root->maxSelect = static_cast<int>(d.labels.size());
  if (d.onSelect) root->SetToggleSelect(d.onSelect);
  // Wakes the row only now, with its toggles, type and select callback in place. A row that was
  // inactive before stays so.
  row->setActive(wasActive);
  return root;
}

// Adds the ring as a child of the target, so it goes where the target goes. The image is clear and
// ignores the pointer: only the outline shows, and clicks still reach the target. fit comes after
// the image is assigned.
FocusRing* focusRing(Node* target) {
  Node* n = target->createChild("FocusRing");
  n->addComponent<RectTransform>();
  Image* img = fill(n, Color::clear(), radius::Large, false);
  img->outlineWidth = FocusRing::kWidth;
  img->outlineColor = Palette::focus;
  auto* ring = n->addComponent<FocusRing>();
  ring->image = img;
  ring->fit(target);
  return ring;
}

Popup popup(Node* parent, const PopupDesc& d) {
  Popup p;
  p.root = box(parent, d.name);
  // Made before the card, so it lies behind it and dims only what is under the popup.
  scrim(p.root);
  p.card = card(p.root, {.name = "Card", .title = d.title, .size = d.size, .theme = d.theme, .accentStripe = true});
  // Absent when the popup has no title, since card() then makes no such node.
  if (Node* title = p.card->find("Title")) {
    Text* t = title->getComponent<Text>();
    t->alignment = TextAnchor::MiddleCenter;
    t->fontSize = type::Title * 0.8f;
    t->bestFit = true;
    title->rectTransform()->anchoredPosition = {0, -space::L};
    // Keeps the 96 of the close button plus space::XL free on both sides, not just on the right,
    // so that the centred title stays in the middle of the card.
    title->rectTransform()->sizeDelta = {-2 * space::XL - 2 * 96, 100};
  }
  if (d.onClose)
    p.closeButton = button(p.card, {.name = "CloseButton",
                                    .icon = Icon::Close,
                                    .style = ButtonStyle::Round,
                                    .anchor = Anchor::TopRight,
                                    .pos = {-space::M, -space::M},
                                    .size = {96, 96},
                                    .onClick = d.onClose});
  // Only the card grows; the scrim is its sibling and covers its full area from the start.
  p.entry = popIn(p.card);
  return p;
}

// Attaches and sets up a one-time scale animation from `from` to full size; nothing here starts
// it. The curve passes 1.06 at 70% of the time, which is 0.175 s for a time of 0.25, and then
// settles at 1. Each call adds another UIAnimation, so call it once per node.
UIAnimation* popIn(Node* target, float from, float time) {
  auto* a = target->addComponent<UIAnimation>();
  a->animationMode = UIAnimation::AnimatonModeEnum::Scale;
  a->playMode = UIAnimation::PlayMode::Once;
  a->targetRect = target->getOrAddComponent<RectTransform>();
  a->originSize = {from, from};
  a->finalSize = {1, 1};
  a->time = time;
  a->isCurve = true;
  // A small overshoot so it lands with a bounce.
  a->curve = AnimationCurve({{0, 0, 0, 2.6f}, {0.7f, 1.06f, 0.4f, 0.4f}, {1, 1, 0, 0}});
  return a;
}

}  // namespace rb::kit
