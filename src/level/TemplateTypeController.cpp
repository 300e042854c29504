/*
 * Small factory functions build bare nodes with their rule components, colliders and empty Model
 * and None children, and UseBuiltIn wraps them into the template lists. Calling a template runs
 * its factory first and then `decorate`, so visuals are added to a node whose components and child
 * pointers are already set. The lists are looked up by index, which makes the order of entries
 * part of the contract with the callers.
 */
#include "level/TemplateTypeController.h"

#include "level/ComboController.h"
#include "level/DotEndItem.h"
#include "level/DotLine.h"
#include "level/DotLongPress.h"
#include "level/DotTap.h"
#include "level/DotThrough.h"
#include "level/Pickable.h"
#include "level/StateAnimator.h"
#include "platform/scene/Node.h"
#include "platform/scene/Physics.h"

namespace rb {
namespace {

// Built-in objects keep to a root, its model and its remnant: anchors are offsets and the
// effects sit on the root, so a long song stays cheap to lay out.
void AddModel(Node& n, Tile& t) {
  t.goModel = n.createChild("Model");
  t.goNone = n.createChild("None");
  // The remnant starts hidden; Tile::ShowHide(false) later swaps it in for the model.
  t.goNone->setActive(false);
}

template <typename T>
std::unique_ptr<Node> TapDotNode(const char* name, float depth) {
  auto n = std::make_unique<Node>(name);
  auto* t = n->addComponent<T>();
  // Both pointers name the same collider, which is the state Tile::Initialize checks for before it
  // uses the box.
  t->collider = t->box = n->addComponent<BoxCollider>(Vec3{0.8f, 0.4f, depth});
  // The end offsets lie on the box's near and far faces: a depth of 0.6 gives -0.3 and 0.3.
  // Tile::ApplyTiming subtracts half the box depth from its tolerances, so the two need to stay in
  // step.
  t->lineStartOffset = {0, 0, -depth * 0.5f};
  t->lineEndOffset = {0, 0, depth * 0.5f};
  AddModel(*n, *t);
  return n;
}

std::unique_ptr<Node> LongPointNode() {
  auto n = std::make_unique<Node>("DotLongPoint");
  auto* p = n->addComponent<DotLongPoint>();
  p->collider = p->box = n->addComponent<BoxCollider>(Vec3{0.4f, 0.4f, 0.2f});
  p->goModel = n->createChild("Model");
  return n;
}

std::unique_ptr<Node> LongPressNode() {
  auto n = std::make_unique<Node>("DotLongPress");
  auto* t = n->addComponent<DotLongPress>();
  t->collider = t->box = n->addComponent<BoxCollider>(Vec3{0.2f, 0.2f, 0.2f});
  t->goFollow = n->createChild("Follow");
  t->goAnimator = n->createChild("Animator")->addComponent<StateAnimator>();
  AddModel(*n, *t);
  return n;
}

std::unique_ptr<Node> PickableNode() {
  auto n = std::make_unique<Node>("Pickable");
  auto* p = n->addComponent<Pickable>();
  p->collider = n->addComponent<SphereCollider>(0.4f);
  p->goModel = n->createChild("Model");
  return n;
}

std::unique_ptr<Node> LineNode(DotLine::LineType type) {
  auto n = std::make_unique<Node>(type == DotLine::LineType::Start ? "StartLine" : "DotLine");
  n->addComponent<DotLine>()->lineType = type;
  return n;
}

std::unique_ptr<Node> EndNode() {
  auto n = std::make_unique<Node>("DotEndItem");
  auto* e = n->addComponent<DotEndItem>();
  // Wide enough for either lane: whichever side the runner is on, it crosses the finish.
  e->collider = e->box = n->addComponent<BoxCollider>(Vec3{6.f, 4.f, 0.5f});
  AddModel(*n, *e);
  e->goEndAnimator = n->createChild("EndAnimator");
  e->goFinalAnimator = n->createChild("FinalAnimator")->addComponent<StateAnimator>();
  return n;
}

std::unique_ptr<Node> PopupNode(const char* name) {
  auto n = std::make_unique<Node>(name);
  auto* c = n->addComponent<ComboController>();
  // The animator shares the popup's root node, so a listener tied to another component on that
  // node ends together with it.
  c->comboAnimator = n->addComponent<StateAnimator>();
  return n;
}

std::unique_ptr<Node> GuideNode(DotType type) {
  // The three hints share this node name; dotType is what tells them apart.
  auto n = std::make_unique<Node>("DotTap");
  auto* g = n->addComponent<DotTap>();
  g->dotType = type;
  g->goMod = n->createChild("Mod");
  g->goTap = n->createChild("Tap");
  return n;
}

}  // namespace

void TemplateTypeController::UseBuiltIn() {
  // The template reads `decorate` when it is called, so a decorator set after UseBuiltIn still
  // applies to later objects. It holds `this`, so it must not be called once the controller is
  // gone. `kind` is kept as a bare pointer and therefore has to be a string literal or something
  // that lives as long.
  auto wrap = [this](const char* kind, std::function<std::unique_ptr<Node>()> make) -> Template {
    return [this, kind, make = std::move(make)] {
      auto n = make();
      if (decorate) decorate(*n, kind);
      return n;
    };
  };
  // The depth is copied into the templates here. Set `timing` before this call; a later change to
  // dotDepth needs another UseBuiltIn.
  const float depth = timing.dotDepth;
  allDotThrough = {wrap("DotThrough", [depth] { return TapDotNode<DotThrough>("DotThrough", depth); })};
  allDotNotThrough = {wrap("DotNotThrough", [depth] { return TapDotNode<DotNotThrough>("DotNotThrough", depth); })};
  allPartaking = {wrap("DotPartaking", [depth] { return TapDotNode<DotPartaking>("DotPartaking", depth); })};
  allDotRoleSwitch = {wrap("DotRoleSwitch", [depth] { return TapDotNode<DotRoleSwitch>("DotRoleSwitch", depth); })};
  allDotAutoRoleSwitch = {
      wrap("DotAutoRoleSwitch", [depth] { return TapDotNode<DotAutoRoleSwitch>("DotAutoRoleSwitch", depth); })};
  // The point template is wrapped on its own and copied into the long press as goPoint, so points
  // built through it are decorated too. It is assigned before the outer wrap decorates the long
  // press.
  auto point = wrap("DotLongPoint", [] { return LongPointNode(); });
  allLongPress = {wrap("DotLongPress", [point] {
    auto n = LongPressNode();
    n->getComponent<DotLongPress>()->goPoint = point;
    return n;
  })};
  allPickable = {wrap("Pickable", [] { return PickableNode(); })};
  // The order fixes the indexes, 0 for the ordinary line and 1 for the start line. An index past
  // the end yields an empty Template, which the caller must test before calling.
  allDotLine = {wrap("Line", [] { return LineNode(DotLine::LineType::None); }),
                wrap("StartLine", [] { return LineNode(DotLine::LineType::Start); })};
  allDotStartEnd = {wrap("Start", [] { return std::make_unique<Node>("StartItem"); }),
                    wrap("End", [] { return EndNode(); })};
  perfect = {wrap("Perfect", [] { return PopupNode("Perfect"); })};
  great = {wrap("Great", [] { return PopupNode("Great"); })};
  miss = {wrap("Miss", [] { return PopupNode("Miss"); })};
  noviceGuide = {wrap("GuideTap", [] { return GuideNode(DotType::Through); }),
                 wrap("GuideLongPress", [] { return GuideNode(DotType::LongPress); }),
                 wrap("GuideNotThrough", [] { return GuideNode(DotType::NotThrough); })};
}

}  // namespace rb
