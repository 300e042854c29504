/*
 * Builds the runner's node tree and wires its parts to the Ball component that drives them. Build
 * makes the "Role" node and hangs the collider, the rolling model, the shield, the hit flash and
 * the partner under it, using small helpers for meshes, trails and scale animations. Sizes all
 * derive from the tuning's ball radius. Animated nodes carry only a relative scale, while their
 * mesh child holds the real size, so a clip never needs to know the radius. The partner is
 * initialised last, once the links between it and the ball are set.
 */
#include "level/RunnerTemplate.h"

#include <cmath>

#include "level/AnimatorStateBridge.h"
#include "level/Ball.h"
#include "level/LevelSceneTuning.h"
#include "level/StateAnimator.h"
#include "level/SubBall.h"
#include "platform/render/Animator.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Trail.h"
#include "platform/scene/Node.h"
#include "platform/scene/Physics.h"

namespace rb {
namespace {

// A sphere painted in four segments about the x axis, so its roll along the track shows.
MeshPtr stripedSphere(Color a, Color b) {
  MeshPtr m = Mesh::sphere(28);
  for (MeshVertex& v : m->vertices) {
    const float angle = std::atan2(v.position.y, v.position.z);
    // Shifts the angle from -pi..pi to 0..4 and takes the whole part, so even segments get `a` and
    // odd ones `b`. Straight up (y = 1, z = 0) is pi/2, which gives 3 and so `b`. An angle of
    // exactly pi gives 4, which is even and takes `a` as segment 0 does.
    const int quarter = static_cast<int>(std::floor((angle + kPi) / (kPi / 2)));
    // The white band runs around the x axis and looks the same at every angle of the roll; the
    // segments beside it are what make the turning visible.
    const bool band = std::fabs(v.position.x) < 0.12f;
    v.color = band ? Color::white() : (quarter % 2 == 0 ? a : b);
  }
  m->markChanged();
  return m;
}

Node* ballMesh(Node* parent, const char* name, Color a, Color b, float radius) {
  Node* n = parent->createChild(name);
  n->setLocalScale(radius * 2);
  auto mat = Material::make(Color::white());
  mat->emission = a.withAlpha(0.35f);
  n->addComponent<MeshRenderer>(stripedSphere(a, b), mat);
  return n;
}

Node* trail(Node* parent, Color c, float radius, float seconds) {
  Node* n = parent->createChild("Trail");
  // Lowered towards the track: with a radius of 0.5 the trail sits 0.2 below the centre and is
  // 0.45 wide.
  n->setLocalPosition({0, -radius * 0.4f, 0});
  auto* t = n->addComponent<Trail>();
  t->time = seconds;
  t->width = radius * 0.9f;
  t->headColor = c.withAlpha(0.6f);
  t->tailColor = c.withAlpha(0);
  return n;
}

// Key times and `duration` are in the same unit, and the clips below that have several keys put
// the last one at the duration.
AnimationClip scaleClip(std::vector<AnimKey> keys, float duration, bool loop) {
  AnimationClip c;
  c.duration = duration;
  c.loop = loop;
  c.tracks.push_back({.path = "", .property = AnimProperty::LocalScale, .keys = std::move(keys)});
  return c;
}

void addStates(Node* n, std::initializer_list<std::pair<const char*, AnimationClip>> states) {
  // The bridge is added last, when the node already has its StateAnimator and an Animator with all
  // its states. Callers that fetch the StateAnimator must do so after this call.
  n->addComponent<StateAnimator>();
  auto* anim = n->addComponent<Animator>();
  for (const auto& [name, clip] : states) anim->addState(name, clip);
  n->addComponent<AnimatorStateBridge>();
}

}  // namespace

RunnerLook RunnerLook::ForRole(int index) {
  static const RunnerLook kLooks[] = {
      {},
      {Color::hex(0xffe066), Color::hex(0xff6b35), Color::hex(0x9dff7a), Color::hex(0x1f9e4a), Color::hex(0xffb347),
       Color::hex(0x9dff7a), Color::hex(0xffe9a8)},
      {Color::hex(0xb18cff), Color::hex(0x3a1c71), Color::hex(0xffd1f5), Color::hex(0xd72483), Color::hex(0xb18cff),
       Color::hex(0xff8ad8), Color::hex(0xd8c8ff)},
      {Color::hex(0x7df9ff), Color::hex(0x0b4f6c), Color::hex(0xfff07c), Color::hex(0xf26419), Color::hex(0x7df9ff),
       Color::hex(0xfff07c), Color::hex(0xc8fbff)},
  };
  const int n = static_cast<int>(std::size(kLooks));
  // Wraps any index into the table, negative ones too: with four looks, 5 gives 1, and -1 gives -1
  // + 4 = 3. A plain % would leave -1 and read before the array.
  return kLooks[((index % n) + n) % n];
}

Ball* RunnerTemplate::Build(Node* parent, const RunnerLook& look, const LevelSceneTuning& tuning) {
  const float r = tuning.ballRadius;
  Node* role = parent->createChild("Role");
  role->addComponent<TriggerBody>();
  auto* ball = role->addComponent<Ball>();
  ball->ForwardRotateSpeed = tuning.forwardRotateSpeed;

  // Dots and markers meet the runner's own collider.
  Node* hit = role->createChild("Collider");
  // Smaller than the visible ball: a radius of 0.5 gives a collider of 0.4. The model's collider
  // below keeps the full radius and reports through ModelBall instead.
  hit->addComponent<SphereCollider>(r * 0.8f);
  hit->addComponent<BallCollider>(ball);

  // Model (turned by the lane curve, mirrored in two-runner sections) / Node (rolls) / Ball01.
  Node* model = role->createChild("Model");
  model->addComponent<SphereCollider>(r);
  model->addComponent<ModelBall>(ball);
  // Turn, roll and squash each have their own node, so none of them overwrites another's
  // transform.
  Node* body = model->createChild("Node");
  Node* holder = body->createChild("Ball01");
  // "Hold" does not loop and stops slightly flattened at 1.05 wide and 0.95 high; "End" starts
  // from a similar squash and finishes at exactly 1, the scale "Idle" keeps.
  addStates(
      holder,
      {{"Idle", scaleClip({{0, {1, 1, 1}}}, 0.1f, false)},
       {"Hold",
        scaleClip({{0, {1, 1, 1}}, {0.12f, {1.12f, 0.88f, 1.12f}}, {0.3f, {1.05f, 0.95f, 1.05f}}}, 0.3f, false)},
       {"End", scaleClip({{0, {1.1f, 0.9f, 1.1f}}, {0.15f, {0.95f, 1.08f, 0.95f}}, {0.3f, {1, 1, 1}}}, 0.3f, false)}});
  ballMesh(holder, "Ball", look.main, look.mainStripe, r);
  ball->ballModelObj = model;
  ball->ballRoleObj = body;
  ball->_roleAnimator = holder->getComponent<StateAnimator>();
  // Attached to the model and not to the rolling body, or its lowered position would circle the
  // ball with the roll.
  Node* mainTrail = trail(model, look.trail, r, tuning.trailTime);

  // The shield: a clear glowing shell that pops up on a revive and fades when it ends.
  Node* shieldRoot = role->createChild("Invincible");
  Node* shield = shieldRoot->createChild("Animation");
  // Zero scale keeps the shell unseen until a state plays. The clips scale this node, and the
  // shell's own 2.9 radii sit on the child.
  shield->setLocalScale(0.f);
  auto shellMat = Material::unlit(look.shield.withAlpha(0.28f), BlendMode::Additive);
  shield->createChild("Shell")->addComponent<MeshRenderer>(Mesh::sphere(24), shellMat);
  shield->find("Shell")->setLocalScale(r * 2.9f);
  // "Normal" holds the scale at zero, "Out" shrinks from full size in 0.3 s, and "Chibang"
  // overshoots to 1.25 at 0.18 s before it settles at 1.
  addStates(shield, {{"Normal", scaleClip({{0, {0, 0, 0}}}, 0.1f, false)},
                     {"Out", scaleClip({{0, {1, 1, 1}}, {0.3f, {0, 0, 0}}}, 0.3f, false)},
                     {"Chibang", scaleClip({{0, {0, 0, 0}},
                                            {0.18f, {1.25f, 1.25f, 1.25f}},
                                            {0.3f, {1, 1, 1}},
                                            {0.8f, {1.08f, 1.08f, 1.08f}},
                                            {1.3f, {1, 1, 1}}},
                                           1.3f, true)}});

  // The flash of a lost life ("Hit_" + the theme number).
  Node* hitRoot = role->createChild("Hit");
  Node* hitFlash = hitRoot->createChild("Animation");
  hitFlash->setLocalScale(0.f);
  hitFlash->createChild("Ring")->addComponent<MeshRenderer>(
      Mesh::sphere(20), Material::unlit(look.trail.withAlpha(0.4f), BlendMode::Additive));
  hitFlash->find("Ring")->setLocalScale(r * 2.4f);
  // Ends at zero scale, so the flash vanishes without a separate hiding step. With a radius of 0.5
  // the ring's scale of 1.2 peaks at 1.2 × 1.4 = 1.68.
  const AnimationClip flash =
      scaleClip({{0, {0.6f, 0.6f, 0.6f}}, {0.15f, {1.4f, 1.4f, 1.4f}}, {0.4f, {0, 0, 0}}}, 0.4f, false);
  // Both names play the same clip; a new theme number needs a state of its own name here.
  addStates(hitFlash, {{"Hit_1", flash}, {"Hit_2", flash}});

  // The partner: its own ball beside the main one, hidden until a section brings it in.
  Node* sub = role->createChild("Sub");
  sub->addComponent<SphereCollider>(r);
  auto* partner = sub->addComponent<SubBall>();
  Node* subBody = sub->createChild("Node");
  ballMesh(subBody, "Ball", look.partner, look.partnerStripe, r);
  // As with the main ball, the trail hangs beside the body node, not under it.
  Node* subTrail = trail(sub, look.partnerTrail, r, tuning.trailTime);
  partner->goSubNode = subBody;
  ball->goSub = sub;
  ball->allTrailing = {mainTrail, subTrail};
  // Stays after the assignments above, so goSubNode, goSub and both trails are already in place
  // when Init runs.
  partner->Init(ball);
  return ball;
}

}  // namespace rb
