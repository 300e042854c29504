/*
 * Describes the visible UI as JSON: the canvases, and one flat list of the widgets on them. dump
 * collects the topmost enabled canvases of the given scenes, sorts them by sorting order and sends
 * a Walker down each. walk narrows the clip rectangle and carries the list row as it descends, and
 * visit adds at most one entry per node to the array the walkers share. DumpUi writes the same
 * JSON through a temporary file that is moved into place once written.
 */
#include "ui/UiDump.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>

#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Ui.h"
#include "ui/ScrollList.h"
#include "ui/UIViewPager.h"
#include "ui/XUIToggle.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Slider.h"

namespace rb {

namespace {

// First code point of a UTF-8 string.
uint32_t firstCodepoint(const std::string& s) {
  if (s.empty()) return 0;
  // Goes through unsigned char because a plain char may be signed, and a byte such as 0xE2 would
  // then widen to a huge value and fail the tests below.
  auto b = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(s[i])); };
  uint32_t c = b(0);
  if (c < 0x80) return c;
  // The lead byte tells the length and gives the top bits, and each following byte adds six more:
  // E2 82 AC gives 0x2000, 0x80 and 0x2C, together 0x20AC.
  if ((c & 0xE0) == 0xC0 && s.size() >= 2) return ((c & 0x1F) << 6) | (b(1) & 0x3F);
  if ((c & 0xF0) == 0xE0 && s.size() >= 3) return ((c & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
  if ((c & 0xF8) == 0xF0 && s.size() >= 4)
    return ((c & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
  // Reached by a sequence cut short or a byte that cannot start one; 0 is also the answer for an
  // empty string.
  return 0;
}

std::string textOf(const Text& t) {
  if (t.fontStyle != FontStyle::Icon) return t.text;
  const char* name = kit::iconName(static_cast<kit::Icon>(firstCodepoint(t.text)));
  // An icon is dumped under its readable name; when that name is empty, the raw text is kept.
  return *name ? name : t.text;
}

// The label of a button or toggle: the first visible non-icon text below it.
std::string labelBelow(const Node* n) {
  // Searches depth first in child order, so text deep inside the first child comes before text
  // directly in the second. An inactive child hides its whole branch.
  for (auto& c : n->children()) {
    if (!c->activeSelf()) continue;
    if (const Text* t = c->getComponent<Text>(); t && t->fontStyle != FontStyle::Icon && !t->text.empty())
      return t->text;
    std::string s = labelBelow(c.get());
    if (!s.empty()) return s;
  }
  return {};
}

Json rectJson(const Rect& r) { return Json{{"x", r.x}, {"y", r.y}, {"w", r.w}, {"h", r.h}}; }

// One walker serves one canvas, but widgets refers to the caller's array, so the entries of
// successive canvases follow one another. The clip and the row are passed by value, so what one
// branch changes does not leak into its siblings.
struct Walker {
  Json& widgets;
  std::string sceneName;
  std::string canvasPath;

  // `row`: the scroll list cell the node lies in, −1 outside any.
  void walk(const Node* n, std::optional<Rect> clip, int row) {
    if (!n->activeInHierarchy()) return;
    // Returning here leaves out the whole branch, not just this node.
    if (groupAlpha(n) <= 0.001f) return;
    // The row passes down to what lies inside the cell, and a cell nested deeper replaces it with
    // its own.
    if (const ScrollListCell* cell = n->getComponent<ScrollListCell>(); cell && cell->index() >= 0) row = cell->index();
    const RectTransform* rt = n->rectTransform();
    Rect bounds = rt ? rt->canvasRect() : Rect{};
    // A mask cuts its own node as well as what lies below it. Under a mask from x 0 to 100, a
    // child at x 80 and 60 wide is listed as 20 wide. Nested masks leave only their common part.
    if (rt && n->getComponent<RectMask>()) clip = clip ? clip->intersect(bounds) : bounds;
    if (rt) visit(n, clip ? clip->intersect(bounds) : bounds, row);
    // Children are walked even when this node has no rectangle or an empty one, since they are
    // placed by their own rectangles and may still be in view.
    for (auto& c : n->children()) walk(c.get(), clip, row);
  }

  // A scroll list: its count, its selection, and its live rows by index.
  static Json listJson(const ScrollList& l, const Rect& shown) {
    Json rows = Json::array();
    for (const ScrollList::LiveCell& c : l.liveCells()) {
      const Rect r = c.node->rectTransform()->canvasRect().intersect(shown);
      // A live row can lie outside the visible part of the list; only rows with some area in view
      // are listed, cut to that area.
      if (r.w <= 0 || r.h <= 0) continue;
      rows.push_back({{"index", c.index}, {"path", c.node->path()}, {"rect", rectJson(r)}});
    }
    return {{"kind", "List"},
            {"text", ""},
            {"interactable", l.isActiveAndEnabled()},
            {"count", l.NumberOfCells()},
            {"selected", l.selectedIndex()},
            {"rows", rows}};
  }

  void visit(const Node* n, const Rect& shown, int row) {
    if (shown.w <= 0 || shown.h <= 0) return;
    Json w;
    // The first match names the node, so the order matters: a button that also has an image is
    // listed once, as a Button. Lists and pagers are listed even when disabled, marked as not
    // interactable, while a disabled slider, button or toggle falls through to the text or image
    // on its node.
    if (const ScrollList* l = n->getComponent<ScrollList>()) {
      w = listJson(*l, shown);
    } else if (const UIViewPager* p = n->getComponent<UIViewPager>()) {
      w = {{"kind", "Pager"},
           {"text", ""},
           {"interactable", p->isActiveAndEnabled()},
           {"page", p->targetPage()},
           {"pages", p->pageCount()}};
    } else if (const kit::Slider* sl = n->getComponent<kit::Slider>(); sl && sl->isActiveAndEnabled()) {
      w = {{"kind", "Slider"},
           {"text", std::to_string(sl->value())},
           {"interactable", sl->acceptsPointer()},
           {"value", sl->value()},
           {"min", sl->minValue},
           {"max", sl->maxValue}};
    } else if (const Button* b = n->getComponent<Button>(); b && b->isActiveAndEnabled()) {
      w = {{"kind", "Button"}, {"text", labelBelow(n)}, {"interactable", b->isInteractable()}};
    } else if (const XUIToggle* t = n->getComponent<XUIToggle>(); t && t->isActiveAndEnabled()) {
      w = {{"kind", "Toggle"}, {"text", labelBelow(n)}, {"interactable", t->isInteractable()}, {"on", t->isOn()}};
    } else if (const Text* t = n->getComponent<Text>()) {
      // Text that is empty or fully transparent leaves no entry at all.
      if (t->text.empty() || t->displayColor().a <= 0.001f) return;
      w = {{"kind", t->fontStyle == FontStyle::Icon ? "Icon" : "Text"}, {"text", textOf(*t)}, {"interactable", false}};
    } else if (const Image* img = n->getComponent<Image>()) {
      // A transparent image still counts when it has an outline to show.
      if (img->displayColor().a <= 0.001f && img->outlineWidth <= 0) return;
      if (img->type == ImageType::Filled && img->fillAmount <= 0) return;
      w = {{"kind", "Image"}, {"text", ""}, {"interactable", false}};
    } else {
      return;
    }
    w["scene"] = sceneName;
    w["canvas"] = canvasPath;
    w["path"] = n->path();
    w["rect"] = rectJson(shown);
    // The key is left out for widgets outside a list cell, so its absence means no row.
    if (row >= 0) w["row"] = row;
    widgets.push_back(std::move(w));
  }
};

void collectCanvases(const Node* n, std::vector<const Canvas*>& out) {
  if (!n->activeInHierarchy()) return;
  // A disabled canvas does not end the search: enabled canvases below it are collected in their
  // own right.
  if (const Canvas* c = n->getComponent<Canvas>(); c && c->enabled()) {
    out.push_back(c);
    return;  // a canvas below a canvas draws as part of it
  }
  for (auto& ch : n->children()) collectCanvases(ch.get(), out);
}

struct Found {
  const Scene* scene;
  const Canvas* canvas;
};

Json dump(const std::vector<const Scene*>& scenes) {
  std::vector<Found> found;
  for (const Scene* s : scenes) {
    std::vector<const Canvas*> cs;
    collectCanvases(s->root(), cs);
    for (const Canvas* c : cs) found.push_back({s, c});
  }
  // A stable sort keeps canvases of equal sorting order in scene and tree order, so the same UI
  // gives the same dump.
  std::stable_sort(found.begin(), found.end(),
                   [](const Found& a, const Found& b) { return a.canvas->sortingOrder < b.canvas->sortingOrder; });
  Json canvases = Json::array(), widgets = Json::array();
  for (const Found& f : found) {
    Vec2 size = f.canvas->canvasSize();
    std::string path = f.canvas->node()->path();
    canvases.push_back({{"scene", f.scene->name()},
                        {"path", path},
                        {"width", size.x},
                        {"height", size.y},
                        {"scale", f.canvas->scaleFactor()},
                        {"sortingOrder", f.canvas->sortingOrder}});
    Walker w{widgets, f.scene->name(), path};
    w.walk(f.canvas->node(), std::nullopt, -1);
  }
  return Json{{"canvases", canvases}, {"widgets", widgets}};
}

bool writeFile(const Json& j, const std::string& path) {
  // Lies beside the target so that the rename stays within one directory.
  const std::string tmp = path + ".tmp";
  {
    // The enclosing block closes the stream, flushing what it still buffers, before the file is
    // renamed.
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) {
      log::error("cannot write the UI dump to ", path);
      return false;
    }
    out << j.dump(2) << '\n';
    if (!out.good()) {
      log::error("writing the UI dump to ", path, " failed");
      return false;
    }
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    log::error("cannot move the UI dump into place at ", path);
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

}  // namespace

// Takes the scene as given; the overload for a manager picks only the loaded ones.
Json DumpUiJson(const Scene& scene) { return dump({&scene}); }

Json DumpUiJson(const SceneManager& scenes) {
  std::vector<const Scene*> list;
  for (auto& s : scenes.scenes())
    if (s->isLoaded()) list.push_back(s.get());
  return dump(list);
}

bool DumpUi(const SceneManager& scenes, const std::string& path) { return writeFile(DumpUiJson(scenes), path); }
bool DumpUi(const Scene& scene, const std::string& path) { return writeFile(DumpUiJson(scene), path); }

}  // namespace rb
