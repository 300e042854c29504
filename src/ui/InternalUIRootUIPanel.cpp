/*
 * Turns template indices into live panel nodes for a level scene. Templates collect in a
 * process-wide list; Create copies that list into the new root, and GetPanelNode answers from the
 * panels_ cache or has instantiate build the panel, then stretches it over its layer. Init belongs
 * after Create, since it finds the canvas and camera that GetPosition reads. TopScreen reads the
 * layer containers back, by sibling order, to tell which screen is in front.
 */
#include "ui/InternalUIRootUIPanel.h"

#include <cmath>

#include "platform/core/Assert.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/scene/RectTransform.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Ui.h"

namespace rb {

namespace {
// Built on the first call, so code that registers during static initialisation finds it ready. It
// has its full length from the start and is never resized.
std::vector<InternalUIRootUIPanel::PanelTemplate>& registry() {
  static std::vector<InternalUIRootUIPanel::PanelTemplate> r(InternalUIRootUIPanel::kTemplateCount);
  return r;
}

Node* stretchedChild(Node* parent, const char* name) {
  Node* n = parent->createChild(name);
  n->addComponent<RectTransform>()->stretch();
  return n;
}
}  // namespace

// A second registration at an index replaces the first. Roots already created keep the copy they
// took.
void InternalUIRootUIPanel::RegisterPanelTemplate(int index, PanelTemplate t) {
  if (index < 0 || index >= kTemplateCount) {
    log::error("panel template index ", index, " is outside 0..", kTemplateCount - 1);
    return;
  }
  registry()[static_cast<size_t>(index)] = std::move(t);
}

const InternalUIRootUIPanel::PanelTemplate* InternalUIRootUIPanel::RegisteredTemplate(int index) {
  if (index < 0 || index >= kTemplateCount) return nullptr;
  const PanelTemplate& t = registry()[static_cast<size_t>(index)];
  return t ? &t : nullptr;
}

void InternalUIRootUIPanel::ClearPanelTemplates() {
  for (auto& t : registry()) t = PanelTemplate{};
}

InternalUIRootUIPanel::InternalUIRootUIPanel() = default;

InternalUIRootUIPanel* InternalUIRootUIPanel::Create(Node* parent) {
  if (!parent) return nullptr;
  Node* root = parent->createChild("Internal_UIRoot");
  root->addComponent<RectTransform>()->stretch();
  // Sibling order is draw order: ordinary screens, then the currency bar, then notifications.
  Node* normal = stretchedChild(root, "Normal");
  Node* permanent = stretchedChild(root, "Permanent");
  Node* notification = stretchedChild(root, "Notification");
  auto* self = root->addComponent<InternalUIRootUIPanel>();
  self->normalUIPanelParent = normal;
  self->permanentUIPanelParent = permanent;
  self->notificationUIPanelParent = notification;
  self->templates = registry();
  // The newest root is the live one, even while the previous scene's root is still going.
  if (Instance && Instance != self) Instance->releaseInstance();
  self->claimInstance();
  return self;
}

// Takes the slot only when it is free, so a root added without Create does not push out the live
// one.
void InternalUIRootUIPanel::awake() {
  if (!Instance) claimInstance();
}

void InternalUIRootUIPanel::onDestroy() {
  // The audio visualiser lives outside the root's subtree; it goes with the root all the same.
  if (Node* wave = panels_[kSoundWaveUI].get()) wave->destroy();
  releaseInstance();
}

void InternalUIRootUIPanel::Init(GameControllerForRuntime* controller) {
  gameControllerForRuntime = controller;
  ResetRectTransform(node(), UIPanelType::Null);
  UICanvas = node()->parent() ? node()->parent()->getComponentInParent<Canvas>() : nullptr;
  if (!UICanvas) log::warn("the panel root is not under a canvas");
  UICamera = UICanvas ? UICanvas->node()->getComponentInChildren<Camera>(true) : nullptr;
  // A cached bar gets the hook too, so calling Init again repeats onRootInit on the same node.
  if (Node* tokens = GetPanelNode(kTokensUIPanel, UIPanelType::Permanent)) {
    const PanelTemplate& t = templates[kTokensUIPanel];
    if (t.onRootInit) t.onRootInit(*tokens);
  }
}

namespace {

const Node* lastActivePanel(const Node* container) {
  if (!container) return nullptr;
  // Later siblings draw on top, so the walk goes from the last child back: with A and B active and
  // C asleep, B is the answer.
  for (size_t i = container->childCount(); i-- > 0;) {
    const Node* c = container->child(i);
    if (c && c->activeSelf() && !c->isDestroyed()) return c;
  }
  return nullptr;
}

}  // namespace

// The Notification layer is asked first, so its active panel wins even over a Normal panel opened
// later.
const Node* InternalUIRootUIPanel::TopScreen() const {
  if (!node()->activeInHierarchy()) return nullptr;
  const Node* top = lastActivePanel(notificationUIPanelParent);
  return top ? top : lastActivePanel(normalUIPanelParent);
}

Node* InternalUIRootUIPanel::container(UIPanelType type) const {
  switch (type) {
    case UIPanelType::Normal: return normalUIPanelParent;
    case UIPanelType::Permanent: return permanentUIPanelParent;
    case UIPanelType::Notification: return notificationUIPanelParent;
    case UIPanelType::Null: break;
  }
  return nullptr;
}

bool InternalUIRootUIPanel::HasPanel(int index) const {
  return index >= 0 && index < kTemplateCount && static_cast<bool>(panels_[static_cast<size_t>(index)]);
}

Node* InternalUIRootUIPanel::instantiate(int index, Node* parent) {
  if (index < 0 || index >= static_cast<int>(templates.size()) || !templates[static_cast<size_t>(index)]) {
    // A screen asked for without its template is a wiring mistake: the wiring room and the
    // level register every template before a root is made. Released builds report it once per
    // index (getters may be asked every frame) and answer nullptr.
    if (assertion::kChecked)
      assertion::fail("templates[index]", __FILE__, __LINE__,
                      log::detail::concat("no panel template at index ", index, " of the panel root"));
    if (index >= 0 && index < kTemplateCount && !reported_[static_cast<size_t>(index)]) {
      reported_[static_cast<size_t>(index)] = true;
      log::error("no panel template at index ", index, " of the panel root");
    }
    return nullptr;
  }
  const PanelTemplate& t = templates[static_cast<size_t>(index)];
  auto built = std::make_unique<Node>(t.name.empty() ? "Panel" + std::to_string(index) : t.name);
  built->addComponent<RectTransform>();
  // Built and attached asleep: a panel shows itself when it is told to.
  built->setActive(false);
  t.build(*built);
  // The build function may have switched the node on, so it is put back to sleep before it joins
  // the tree.
  built->setActive(false);
  Node* n = parent->addChild(std::move(built));
  // The parent owns the node and the slot holds only a Ref. The slot is filled after build
  // returns, so a build function must not ask the root for its own index: that would start another
  // build.
  panels_[static_cast<size_t>(index)] = n;
  return n;
}

Node* InternalUIRootUIPanel::GetPanelNode(int index, UIPanelType layer) {
  if (!RB_VERIFY_MSG(index >= 0 && index < kTemplateCount, "panel index ", index, " is outside the panel registry"))
    return nullptr;
  // A cached panel comes back as it is: `layer` counts only when the panel is made, and a
  // different one later does not move it.
  if (Node* cached = panels_[static_cast<size_t>(index)].get()) return cached;
  Node* target = container(layer);
  Node* n = instantiate(index, target ? target : node());
  if (n) ResetRectTransform(n, layer);
  return n;
}

// Shares the panels_ slot with GetPanelNode but does not go through it, because that would put the
// node in a layer container and stretch it.
Node* InternalUIRootUIPanel::soundWaveNode() {
  if (Node* cached = panels_[kSoundWaveUI].get()) return cached;
  // Beside everything else at the scene's top level, far from what the cameras show.
  Node* top = node()->scene() ? node()->scene()->root() : node();
  Node* n = instantiate(kSoundWaveUI, top);
  if (!n) return nullptr;
  n->setLocalScale(1.f);
  n->setPosition({1000, 0, 0});
  return n;
}

bool InternalUIRootUIPanel::GetAllInternalUIPanelIsShow() {
  for (int index : {kDeathUIPanel, kStopUIPanel, kInternalStartUIPanel, kSettlementUIPanel}) {
    Node* n = GetPanelNode(index, UIPanelType::Normal);
    // Stops at the first open panel, so this call does not create the ones after it in the list.
    if (n && n->activeInHierarchy()) return false;
  }
  return true;
}

void InternalUIRootUIPanel::ResetRectTransform(Node* go, UIPanelType type) {
  if (!go) return;
  // A node already in its container is not parented again, which leaves its place among its
  // siblings, and so its draw order, alone.
  if (Node* c = container(type); c && go->parent() != c) go->setParent(c);
  RectTransform* r = go->getOrAddComponent<RectTransform>();
  // Anchors at opposite corners with zero sizeDelta give exactly the parent's size, 1920 by 1080
  // inside a 1920 by 1080 parent.
  r->anchoredPosition = {0, 0};
  r->sizeDelta = {0, 0};
  r->anchorMin = {0, 0};
  r->anchorMax = {1, 1};
  go->setLocalScale(1.f);
}

Vec2 InternalUIRootUIPanel::GetPosition(Vec3 vec) const {
  const Camera* cam = UICamera ? UICamera : Camera::main();
  if (!cam || !UICanvas) return {0, 0};
  Vec3 screen = cam->worldToScreenPoint(vec);
  // A point level with the camera can project to infinity or NaN. The (0, 0) returned here looks
  // the same as a real result at the corner.
  if (!std::isfinite(screen.x) || !std::isfinite(screen.y)) return {0, 0};
  return UICanvas->screenToCanvas({screen.x, screen.y});
}

}  // namespace rb
