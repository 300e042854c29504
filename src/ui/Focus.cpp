#include "ui/Focus.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include "platform/core/Input.h"
#include "platform/core/Time.h"
#include "platform/scene/Engine.h"
#include "platform/scene/EventSystem.h"
#include "platform/scene/Node.h"
#include "platform/scene/RectTransform.h"
#include "platform/scene/Ui.h"
#include "ui/InternalUIRootUIPanel.h"
#include "ui/XUIToggle.h"
#include "ui/kit/Kit.h"

namespace rb {

// The one focus of the program: scopes come and go with their screens.
struct FocusState {
  std::vector<FocusScope*> enabled;  // scopes whose nodes are active, in enabling order
  int live = 0;                      // scopes in existence; at 0 everything starts afresh
  Ref<FocusScope> holder;
  Ref<Node> focused;
  bool moved = false;  // the player chose the focus (else it follows the holder's default)
  bool ringShown = false;
  Ref<kit::FocusRing> ring;
  int64_t stepFrame = -1, presentFrame = -1, takenFrame = -1;

  static FocusState& get() {
    static FocusState s;
    return s;
  }

  // ---- which scope is on top

  // Where a node is drawn: its canvas's place in the drawing order, then the sibling indices
  // from the canvas down (a child draws after its parent, a later sibling after an earlier).
  struct DrawKey {
    // Deeper than any screen is built; a deeper node is ordered by its first kMaxDepth steps.
    static constexpr int kMaxDepth = 48;
    int canvas = -1;
    int depth = 0;
    std::array<int, kMaxDepth> path{};  // no heap: the keys are made every frame
    bool operator<(const DrawKey& o) const {
      if (canvas != o.canvas) return canvas < o.canvas;
      return std::lexicographical_compare(path.begin(), path.begin() + depth, o.path.begin(), o.path.begin() + o.depth);
    }
  };
  static DrawKey drawKey(const Node* n) {
    DrawKey k;
    const Canvas* c = n->getComponentInParent<Canvas>();
    if (!c || !Engine::exists()) return k;
    const auto& order = Engine::current().events().canvases();
    auto it = std::find(order.begin(), order.end(), c);
    if (it == order.end()) return k;
    k.canvas = static_cast<int>(it - order.begin());
    int levels = 0;
    for (const Node* p = n; p && p != c->node(); p = p->parent()) ++levels;
    // Walked from the node up; the key runs from the canvas down.
    const int skip = std::max(0, levels - DrawKey::kMaxDepth);
    k.depth = levels - skip;
    int i = levels;
    for (const Node* p = n; p && p != c->node(); p = p->parent()) {
      --i;
      if (i < k.depth) k.path[i] = p->siblingIndex();
    }
    return k;
  }

  static bool within(const Node* n, const Node* ancestor) { return n == ancestor || n->isChildOf(ancestor); }

  FocusScope* topScreen() const {
    FocusScope* best = nullptr;
    DrawKey bestKey;
    for (FocusScope* s : enabled) {
      if (s->kind != FocusScope::Kind::Screen || !s->isActiveAndEnabled()) continue;
      // Under a panel root only the root's top screen counts: a screen below it waits.
      if (const auto* root = s->node()->getComponentInParent<InternalUIRootUIPanel>()) {
        const Node* top = root->TopScreen();
        if (!top || !within(s->node(), top)) continue;
      }
      DrawKey k = drawKey(s->node());
      if (k.canvas < 0) continue;
      if (!best || bestKey < k) {
        best = s;
        bestKey = std::move(k);
      }
    }
    return best;
  }

  // The shared bars drawn over `screen` whose controls join its cycle. The list is reused from
  // call to call (it is asked for every frame): read it before asking again.
  const std::vector<FocusScope*>& sharedOver(const FocusScope* screen) const {
    sharedScratch_.clear();
    if (!screen || !screen->takesShared) return sharedScratch_;
    const DrawKey below = drawKey(screen->node());
    for (FocusScope* s : enabled)
      if (s->kind == FocusScope::Kind::Shared && s->isActiveAndEnabled() && below < drawKey(s->node()))
        sharedScratch_.push_back(s);
    return sharedScratch_;
  }
  mutable std::vector<FocusScope*> sharedScratch_;

  // Something that is none of ours lies over the middle of the screen: an advert, a loading
  // cover. The screen keeps its focus but takes no keys.
  bool covered(const FocusScope* screen) const { return coveredOver(screen->node(), sharedOver(screen)); }

  // Whether what the raycast meets at the middle of `n` lies outside `n` and outside the
  // shared bars that count as part of it.
  static bool coveredOver(const Node* n, const std::vector<FocusScope*>& shared) {
    const RectTransform* r = n->rectTransform();
    const Canvas* c = n->getComponentInParent<Canvas>();
    if (!r || !c || !Engine::exists()) return false;
    const Node* hit = Engine::current().events().raycast(c->canvasToScreen(r->canvasRect().center()));
    if (!hit || within(hit, n)) return false;
    for (const FocusScope* s : shared)
      if (within(hit, s->node())) return false;
    return true;
  }

  FocusScope* holderNow() const {
    FocusScope* top = topScreen();
    return top && !covered(top) ? top : nullptr;
  }

  // ---- the cycle of controls

  // Reused from call to call like sharedOver's list: read it before asking again.
  const std::vector<const FocusScope::Item*>& cycle(const FocusScope* h) const {
    std::vector<const FocusScope::Item*>& out = cycleScratch_;
    out.clear();
    if (!h) return out;
    auto take = [&out](const FocusScope* s) {
      for (const FocusScope::Item& i : s->items())
        if (i.available()) out.push_back(&i);
    };
    take(h);
    for (const FocusScope* s : sharedOver(h)) take(s);
    return out;
  }
  mutable std::vector<const FocusScope::Item*> cycleScratch_;
  static const FocusScope::Item* find(const std::vector<const FocusScope::Item*>& c, const Node* n) {
    if (!n) return nullptr;
    for (const FocusScope::Item* i : c)
      if (i->node.get() == n) return i;
    return nullptr;
  }
  static Node* firstDefault(const FocusScope* h, const std::vector<const FocusScope::Item*>& c) {
    for (const Ref<Node>& d : h->defaults_)
      if (find(c, d.get())) return d.get();
    return nullptr;
  }

  // A new holder comes back to the focus it had when another scope opened over it, or starts
  // at its default.
  void sync(FocusScope* h) {
    if (h == holder.get()) return;
    if (FocusScope* old = holder.get()) old->remembered_ = focused;
    holder = h;
    focused.reset();
    moved = false;
    if (!h) return;
    const auto& c = cycle(h);
    if (find(c, h->remembered_.get())) {
      focused = h->remembered_;
      moved = true;
    }
    h->remembered_.reset();
  }

  // The focus follows the default until the player moves it, and falls back to it when the
  // control the player chose goes away.
  void resolve(FocusScope* h) {
    const auto& c = cycle(h);
    if (moved && find(c, focused.get())) return;
    moved = false;
    focused = firstDefault(h, c);
  }

  void move(FocusScope* h, Vec2 dir, int step) {
    const auto& c = cycle(h);
    if (c.empty()) return;
    const FocusScope::Item* at = find(c, focused.get());
    if (!at) {
      focused = c.front()->node;
      moved = true;
      return;
    }
    const FocusScope::Item* next = nullptr;
    if (step != 0) {
      const int i = static_cast<int>(std::find(c.begin(), c.end(), at) - c.begin());
      const int n = static_cast<int>(c.size());
      next = c[static_cast<size_t>((i + step + n) % n)];
    } else {
      // The nearest control that way: distance along the direction, with a sideways step
      // counting double, so a control straight ahead wins over a closer one off to the side.
      const Vec2 from = centre(at);
      float best = std::numeric_limits<float>::max();
      for (const FocusScope::Item* i : c) {
        if (i == at) continue;
        const Vec2 d = centre(i) - from;
        const float along = d.x * dir.x + d.y * dir.y;
        if (along <= 1) continue;
        const float side = std::fabs(d.x * dir.y - d.y * dir.x);
        const float score = along + 2 * side;
        if (score < best) {
          best = score;
          next = i;
        }
      }
    }
    if (next) {
      focused = next->node;
      moved = true;
    }
  }
  static Vec2 centre(const FocusScope::Item* i) {
    const Node* n = i->ringTarget();
    const RectTransform* r = n ? n->rectTransform() : nullptr;
    return r ? r->canvasRect().center() : Vec2{};
  }

  // ---- per frame

  void step() {
    const int64_t frame = Time::frameCount();
    if (stepFrame == frame) return;
    stepFrame = frame;
    if (Input::pointerPressedThisFrame()) ringShown = false;
    const bool press = Input::keyPressed(Key::Enter) || Input::keyPressed(Key::Space);
    const bool tab = Input::keyPressed(Key::Tab);
    // The arrow or paging key pressed, if any, and the way an arrow moves the focus.
    static constexpr std::pair<Key, Vec2> kNavKeys[] = {
        {Key::Up, {0, 1}},     {Key::Down, {0, -1}},    {Key::Left, {-1, 0}}, {Key::Right, {1, 0}},
        {Key::PageUp, {0, 0}}, {Key::PageDown, {0, 0}}, {Key::Home, {0, 0}},  {Key::End, {0, 0}}};
    Key nav = Key::Count;
    Vec2 dir{};
    for (const auto& [k, d] : kNavKeys)
      if (Input::keyPressed(k)) {
        nav = k;
        dir = d;
        break;
      }
    if (!press && !tab && nav == Key::Count) return;
    FocusScope* h = holderNow();
    sync(h);
    if (!h || h->enabledFrame_ == frame || takenFrame == frame) return;
    takenFrame = frame;
    resolve(h);
    const bool wasShown = ringShown;
    ringShown = true;
    if (press) {
      if (const FocusScope::Item* i = find(cycle(h), focused.get())) i->press();
      return;
    }
    if (!wasShown) return;  // the first move only shows where the focus is
    if (!tab) {
      // A control with keys of its own takes them first; the paging keys move no focus.
      const FocusScope::Item* at = find(cycle(h), focused.get());
      if (FocusKeys* k = at ? at->liveKeys() : nullptr; k && k->FocusKey(nav)) return;
      if (dir == Vec2{}) return;
    }
    move(h, dir, tab ? (Input::keyHeld(Key::Shift) ? -1 : 1) : 0);
  }

  void present() {
    const int64_t frame = Time::frameCount();
    if (presentFrame == frame) return;
    presentFrame = frame;
    Input::setMenuKeys(anyScreen());
    FocusScope* h = holderNow();
    sync(h);
    if (h) resolve(h);
    const FocusScope::Item* item = h ? find(cycle(h), focused.get()) : nullptr;
    if (item && ringShown) {
      kit::FocusRing* r = ring.get();
      if (!r)
        ring = r = kit::focusRing(item->ringTarget());
      else
        r->fit(item->ringTarget());
      r->node()->setActive(true);
    } else if (kit::FocusRing* r = ring.get()) {
      r->node()->setActive(false);
    }
  }

  bool anyScreen() const {
    return std::any_of(enabled.begin(), enabled.end(),
                       [](const FocusScope* s) { return s->kind == FocusScope::Kind::Screen; });
  }

  void changed() { Input::setMenuKeys(anyScreen()); }

  bool takeKey(const Node* panel) {
    const int64_t frame = Time::frameCount();
    if (!panel || takenFrame == frame) return false;
    FocusScope* h = holderNow();
    if (!h || h->enabledFrame_ == frame || !within(h->node(), panel)) return false;
    takenFrame = frame;
    return true;
  }
};

// ---- FocusScope ---------------------------------------------------------------------------

bool FocusScope::Item::available() const {
  const Node* n = node.get();
  if (!n || !n->activeInHierarchy()) return false;
  if (const Button* b = button.get()) return b->isInteractable() && b->isActiveAndEnabled();
  if (const XUIToggle* t = toggle.get()) return t->isInteractable() && t->isActiveAndEnabled();
  if (const FocusKeys* k = liveKeys()) return keysOwner.get()->isActiveAndEnabled() && k->FocusAvailable();
  return false;
}

void FocusScope::Item::press() const {
  if (Button* b = button.get())
    b->press();
  else if (XUIToggle* t = toggle.get())
    t->press();
  else if (FocusKeys* k = liveKeys())
    k->FocusPress();
}

Node* FocusScope::Item::ringTarget() const {
  if (const FocusKeys* k = liveKeys())
    if (Node* t = k->FocusRingTarget()) return t;
  return ring.get() ? ring.get() : node.get();
}

void FocusScope::addKeys(Behaviour* owner, FocusKeys* keys, Node* ring) {
  items_.push_back({.node = owner->node(), .ring = ring, .keysOwner = owner, .keys = keys});
}

FocusScope::FocusScope() {
  wantUpdate();
  wantLateUpdate();
  ++FocusState::get().live;
}

FocusScope::~FocusScope() {
  FocusState& s = FocusState::get();
  s.enabled.erase(std::remove(s.enabled.begin(), s.enabled.end(), this), s.enabled.end());
  if (--s.live == 0) {
    s = FocusState{};
    Input::setMenuKeys(false);
  } else {
    s.changed();
  }
}

FocusScope& FocusScope::add(Button* b, Node* ring) {
  if (b) items_.push_back({.node = b->node(), .ring = ring, .button = b});
  return *this;
}

FocusScope& FocusScope::add(XUIToggle* t, Node* ring) {
  if (t) items_.push_back({.node = t->node(), .ring = ring, .toggle = t});
  return *this;
}

FocusScope& FocusScope::defaults(std::initializer_list<Button*> controls) {
  defaults_.clear();
  for (Button* b : controls)
    if (b) defaults_.emplace_back(b->node());
  return *this;
}

FocusScope& FocusScope::defaults(std::initializer_list<Node*> controls) {
  defaults_.clear();
  for (Node* n : controls)
    if (n) defaults_.emplace_back(n);
  return *this;
}

void FocusScope::onEnable() {
  FocusState& s = FocusState::get();
  if (std::find(s.enabled.begin(), s.enabled.end(), this) == s.enabled.end()) s.enabled.push_back(this);
  enabledFrame_ = Time::frameCount();
  remembered_.reset();
  s.changed();
}

void FocusScope::onDisable() {
  FocusState& s = FocusState::get();
  s.enabled.erase(std::remove(s.enabled.begin(), s.enabled.end(), this), s.enabled.end());
  remembered_.reset();
  // The ring goes with the screen it was on.
  if (kit::FocusRing* r = s.ring.get(); r && !r->node()->isDestroyed() && FocusState::within(r->node(), node()))
    r->node()->setActive(false);
  if (s.holder.get() == this) {
    s.holder.reset();
    s.focused.reset();
  }
  s.changed();
}

void FocusScope::update() { FocusState::get().step(); }
void FocusScope::lateUpdate() { FocusState::get().present(); }

// ---- focus ----------------------------------------------------------------------------------

namespace focus {

FocusScope* Holder() { return FocusState::get().holderNow(); }

Node* Focused() {
  FocusState& s = FocusState::get();
  FocusScope* h = s.holderNow();
  s.sync(h);
  if (!h) return nullptr;
  s.resolve(h);
  return s.focused.get();
}

bool RingShown() { return FocusState::get().ringShown; }

void Focus(Node* control) {
  FocusState& s = FocusState::get();
  FocusScope* h = s.holderNow();
  s.sync(h);
  if (h && FocusState::find(s.cycle(h), control)) {
    s.focused = control;
    s.moved = true;
  }
}

bool TakeKey(const Node* panel) { return FocusState::get().takeKey(panel); }

bool TakeFrameKey(const Node* ours) {
  FocusState& s = FocusState::get();
  const int64_t frame = Time::frameCount();
  if (!ours || s.takenFrame == frame || FocusState::coveredOver(ours, {})) return false;
  s.takenFrame = frame;
  return true;
}

}  // namespace focus

}  // namespace rb
