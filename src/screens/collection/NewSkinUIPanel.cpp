/*
 * Runs the screen that reveals a role. Show picks one of three stages kept far below the track,
 * stands the role's model on it and gathers the materials of both; SetLerp then drives those
 * materials and the progress bar from one number. The buttons lead either to a rewarded video,
 * whose reward comes back through AdRewards or UnlockRewards, or to Leave, which hides everything
 * a frame later and hands over to CollectionPorts::settlementNext. BuildTemplate has to run before
 * Show, because it fills in the widget pointers. The stages are built on demand and then reused.
 */
#include "screens/collection/NewSkinUIPanel.h"

#include <algorithm>
#include <cmath>

#include "ads/AdvertisingVideoController.h"
#include "analytics/AnalyticsUtility.h"
#include "boot/LoadingUIPanel.h"
#include "level/GameControllerForRuntime.h"
#include "level/RunnerTemplate.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Ui.h"
#include "profile/GameCacheData.h"
#include "screens/collection/CollectionPorts.h"
#include "screens/collection/NewRoleUIPanel.h"
#include "screens/common/RewardedVideo.h"
#include "screens/common/ScreenServices.h"
#include "ui/Focus.h"
#include "ui/kit/Kit.h"

namespace rb {
namespace {

using kit::setActive;

using kit::Anchor;
using kit::Icon;
using kit::Palette;
namespace type = kit::type;

// Side in pixels of the square texture the stage camera draws into.
constexpr int kPictureSize = 720;
// Far below the track and out of the level camera's reach.
constexpr Vec3 kShowcasePlace{0, -3000, 0};

// Every piece gets a material of its own, so a value set on one piece leaves the others alone. The
// node is returned so that the caller can still turn it, as the crystals need.
Node* mesh(Node* parent, const std::string& name, MeshPtr m, Color c, Color glow, Vec3 pos, Vec3 scale) {
  Node* n = parent->createChild(name);
  n->setLocalPosition(pos);
  n->setLocalScale(scale);
  auto mat = Material::make(c);
  mat->emission = glow;
  mat->fog = false;
  n->addComponent<MeshRenderer>(std::move(m), mat);
  return n;
}

struct ShowcaseStyle {
  Color backdrop, floor, pedestal, accent;
};

// Three stages: a warm round dais, a cool crystal hall, a violet ring of columns.
const ShowcaseStyle kStyles[NewSkinUIPanel::kShowcases] = {
    {Color::hex(0x3a1c4a), Color::hex(0x55306a), Color::hex(0xffd6a5), Color::hex(0xff8fab)},
    {Color::hex(0x0b2545), Color::hex(0x13315c), Color::hex(0xbde0fe), Color::hex(0x4cc9f0)},
    {Color::hex(0x240046), Color::hex(0x3c096c), Color::hex(0xe0aaff), Color::hex(0xffd60a)},
};

// Places everything in the stage's own space, with the role's spot above the origin. The index
// reads kStyles unchecked and must lie in 0 to kShowcases - 1; the loop in BuildShowcases keeps to
// that.
Node* buildShowcase(Node* parent, int index) {
  const ShowcaseStyle& s = kStyles[index];
  Node* root = parent->createChild("Settlement" + std::to_string(index + 1));
  mesh(root, "Floor", Mesh::cylinder(48), s.floor, Color::clear(), {0, -0.05f, 0}, {9, 0.1f, 9});
  // The back wall closes the picture behind the role.
  mesh(root, "Backdrop", Mesh::cube(), s.backdrop, s.backdrop.withAlpha(0.4f), {0, 2.5f, 3.5f}, {12, 8, 0.2f});
  // Only the crystal hall gets a six-sided pedestal; 40 sides pass for round. The glow disc uses
  // the same count so that its edge follows the pedestal's.
  const int sides = index == 1 ? 6 : 40;
  mesh(root, "Pedestal", Mesh::cylinder(sides), s.pedestal, s.pedestal.withAlpha(0.15f), {0, 0.25f, 0},
       {2.4f, 0.5f, 2.4f});
  // Wider than the pedestal (2.6 against 2.4) and centred just above its top at 0.5, so it shows
  // as a bright rim under the role's feet.
  mesh(root, "Glow", Mesh::cylinder(sides), s.accent, s.accent.withAlpha(0.9f), {0, 0.52f, 0}, {2.6f, 0.06f, 2.6f});
  if (index == 0) {
    // Lamps in an arc behind the dais.
    for (int i = 0; i < 5; ++i) {
      // The angles run from 0.15 pi (27 degrees) to 0.85 pi (153 degrees), so the lamps go from x
      // 2.85 on one side to -2.85 on the other. The middle one, at 90 degrees, stands furthest
      // back at z 2.6, still in front of the wall at 3.5.
      const float a = kPi * (0.15f + 0.175f * static_cast<float>(i));
      mesh(root, "Lamp" + std::to_string(i), Mesh::sphere(16), s.accent, s.accent.withAlpha(0.8f),
           {3.2f * std::cos(a), 2.6f + 0.3f * std::sin(a * 2), 1.8f * std::sin(a) + 0.8f}, {0.35f, 0.35f, 0.35f});
    }
  } else if (index == 1) {
    // Crystals standing round the back of the hall.
    for (int i = 0; i < 6; ++i) {
      // Six crystals, 1.2 apart, spread evenly from x -3 to 3.
      const float x = -3.f + 1.2f * static_cast<float>(i);
      // The sine gives uneven heights that are the same on every run, between 1.2 and 2.0; the
      // first crystal, with sine 0, is 1.2 high. Half the height serves as the y position, so the
      // foot stays at floor level whatever the height.
      const float h = 1.2f + 0.8f * std::fabs(std::sin(static_cast<float>(i) * 1.7f));
      Node* c = mesh(root, "Crystal" + std::to_string(i), Mesh::cube(), s.accent, s.accent.withAlpha(0.5f),
                     {x, h * 0.5f, 2.2f - 0.3f * std::fabs(x)}, {0.35f, h, 0.35f});
      // The tilt grows with the distance from the middle: 8 degrees per unit of x, so the
      // outermost crystals at x -3 and 3 lean 24 degrees in opposite directions.
      c->setLocalEulerAngles({0, 45, 8.f * x});
    }
  } else {
    // Columns round the dais with gold caps.
    for (int i = 0; i < 4; ++i) {
      // The four columns stand at x -2.7, -0.9, 0.9 and 2.7, which leaves the middle free behind
      // the role.
      const float x = -2.7f + 1.8f * static_cast<float>(i);
      mesh(root, "Column" + std::to_string(i), Mesh::cylinder(20), s.pedestal, Color::clear(), {x, 1.4f, 2.0f},
           {0.4f, 2.8f, 0.4f});
      mesh(root, "Cap" + std::to_string(i), Mesh::sphere(16), s.accent, s.accent.withAlpha(0.7f), {x, 2.95f, 2.0f},
           {0.5f, 0.5f, 0.5f});
    }
  }
  return root;
}

// Walks the whole subtree, the given node first, and appends to the list without clearing it. Show
// relies on that to add the model's materials after the stage's own.
void collectMaterials(Node* n, std::vector<MaterialPtr>& out) {
  if (auto* r = n->getComponent<MeshRenderer>())
    if (r->material) out.push_back(r->material);
  for (const auto& c : n->children()) collectMaterials(c.get(), out);
}

}  // namespace

// Three steps give "60%". Nothing is clamped here, so a progress above 5 would read above 100%.
std::string NewSkinUIPanel::ProgressText(int progress) { return std::to_string(progress * 20) + "%"; }

void NewSkinUIPanel::BuildTemplate(Node& panel) {
  auto* p = panel.addComponent<NewSkinUIPanel>();
  kit::scrim(&panel, 1.f);  // the settlement stays below, out of sight
  p->titleText = kit::label(&panel, {.name = "Title",
                                     .text = "New role",
                                     .fontSize = type::Title,
                                     .style = FontStyle::Bold,
                                     .anchor = Anchor::Top,
                                     .pos = {0, -260},
                                     .size = {900, 110},
                                     .shadow = true});
  Node* frame = kit::panel(&panel, {.name = "Showcase",
                                    .anchor = Anchor::Center,
                                    .pos = {0, 200},
                                    .size = {760, 760},
                                    .color = Palette::surfaceRaised,
                                    .radius = 48,
                                    .outline = Palette::outline,
                                    .outlineWidth = 4,
                                    .blocksClicks = false});
  Node* picture = kit::box(frame, "RoleImage", Anchor::Fill, {}, {-24, -24});
  p->roleImage = picture->addComponent<Image>();
  p->roleImage->raycastTarget = false;

  p->roleProgressText = kit::label(&panel, {.name = "RoleProgressText",
                                            .text = "0%",
                                            .fontSize = type::Display,
                                            .style = FontStyle::Bold,
                                            .color = Palette::gold,
                                            .anchor = Anchor::Center,
                                            .pos = {0, -250},
                                            .size = {500, 150},
                                            .shadow = true});
  // The image kept here is the part that fills. Its parent is the whole bar, which is why the code
  // that shows or hides the bar switches the parent node instead of this one.
  p->roleProgressImage = kit::progressBar(&panel, {.name = "RoleProgress", .theme = 2, .pos = {0, -345}});
  p->goSkill = kit::panel(&panel, {.name = "GoSkill",
                                   .anchor = Anchor::Center,
                                   .pos = {0, -425},
                                   .size = {640, 80},
                                   .color = Palette::surfaceRaised,
                                   .radius = 40,
                                   .blocksClicks = false});
  p->cotentText = kit::label(p->goSkill, {.name = "CotentText",
                                          .fontSize = type::Label,
                                          .style = FontStyle::Bold,
                                          .color = Palette::gold,
                                          .size = {600, 70}});

  // Clear of the banner along the bottom edge.
  const Vec2 main{0, 330}, second{0, 180};
  // adButton and unLock share one place, and nextLevelButton and noThanks share the other. Only
  // one pair may be active at a time, or the buttons would overlap; Show and SwapToUnlock see to
  // that.
  p->adButton = kit::button(&panel, {.name = "AdButton",
                                     .text = "+20%",
                                     .icon = Icon::Video,
                                     .style = kit::ButtonStyle::Video,
                                     .anchor = Anchor::Bottom,
                                     .pos = main,
                                     .size = {600, 150},
                                     .onClick = [p] { p->AdButtonClick(); }});
  p->nextLevelButton = kit::button(&panel, {.name = "NextLevelButton",
                                            .text = "Next",
                                            .style = kit::ButtonStyle::Ghost,
                                            .anchor = Anchor::Bottom,
                                            .pos = second,
                                            .size = {480, 120},
                                            .onClick = [p] { p->NextLevelButtonClick(); }});
  p->unLock = kit::button(&panel, {.name = "UnLock",
                                   .text = "Unlock",
                                   .icon = Icon::Video,
                                   .style = kit::ButtonStyle::Video,
                                   .anchor = Anchor::Bottom,
                                   .pos = main,
                                   .size = {600, 150},
                                   .onClick = [p] { p->UnLockClick(); }});
  p->noThanks = kit::button(&panel, {.name = "NoThanks",
                                     .text = "No thanks",
                                     .style = kit::ButtonStyle::Ghost,
                                     .anchor = Anchor::Bottom,
                                     .pos = second,
                                     .size = {480, 120},
                                     .onClick = [p] { p->NoThanksClick(); }});
  p->goTapAd = kit::tips(&panel, {.name = "GoTapAd",
                                  .text = "No video right now. Try again in a moment.",
                                  .anchor = Anchor::Bottom,
                                  .pos = {0, 480}});
  p->goTapUnLock = kit::tips(&panel, {.name = "GoTapUnLock",
                                      .text = "No video right now. Try again in a moment.",
                                      .anchor = Anchor::Bottom,
                                      .pos = {0, 480}});
  // The video is the player's choice: a bare Enter goes on without it.
  panel.addComponent<FocusScope>()
      ->add(p->adButton)
      .add(p->nextLevelButton)
      .add(p->unLock)
      .add(p->noThanks)
      .defaults({p->nextLevelButton, p->noThanks});
  // The template starts hidden, and IsOpen reads this same flag, so the screen counts as closed
  // until Show.
  panel.setActive(false);
}

bool NewSkinUIPanel::IsOpen() const { return node()->activeSelf(); }

// Runs its body once: showcaseRoot_ marks the work as done. Without a scene it returns with
// nothing built, leaving the list of stages empty and camera_ null, so Show checks both before
// using them.
void NewSkinUIPanel::BuildShowcases() {
  if (showcaseRoot_) return;
  settlementLsit.clear();
  Scene* scene = node()->scene();
  if (!scene) return;
  Node* root = scene->createNode("SkinShowcase");
  showcaseRoot_ = root;
  root->setPosition(kShowcasePlace);
  settlementLsit.clear();
  settlementMaterial.clear();
  for (int i = 0; i < kShowcases; ++i) {
    Node* s = buildShowcase(root, i);
    NewSkinMaterial m;
    // Gathered while the stage holds no role, so the list has the stage's own materials only and
    // can be reused for the next role.
    collectMaterials(s, m.allMaterial);
    settlementLsit.push_back(s);
    settlementMaterial.push_back(std::move(m));
    s->setActive(false);
  }
  // The showcase's own camera, drawing into the picture; on only while the screen is up.
  Node* eye = root->createChild("Camera");
  // The camera looks slightly down, from height 3 to a point 1.25 above the stage floor. Its far
  // clip of 40 takes in the stage but cannot reach the level some 3000 units above.
  const Vec3 from{0, 3.0f, -8.8f}, to{0, 1.25f, 0};
  eye->setLocalPosition(from);
  eye->setLocalRotation(Quat::lookRotation(to - from));
  camera_ = eye->addComponent<Camera>();
  camera_->fieldOfView = 36;
  camera_->nearClip = 0.1f;
  camera_->farClip = 40;
  camera_->depth = -10;
  picture_ = std::make_shared<Texture>();
  picture_->width = kPictureSize;
  picture_->height = kPictureSize;
  picture_->name = "SkinShowcase";
  // The camera writes into the same texture that the sprite below shows in roleImage; this shared
  // texture is the only link between the stage and the screen.
  camera_->targetTexture = picture_;
  eye->setActive(false);
  auto sprite = std::make_shared<Sprite>();
  sprite->texture = picture_;
  sprite->name = "SkinShowcase";
  roleImage->sprite = sprite;
}

// May be called again for another role. It first puts every changing widget into its hidden state
// and stops a fill still running, then chooses the stage and finally the pair of buttons that
// suits the progress.
void NewSkinUIPanel::Show(const RoleAssets& role) {
  setActive(goTapAd, false);
  setActive(goTapUnLock, false);
  roleAssets = role;
  leaving_ = false;
  step_.cancel();
  setActive(unLock, false);
  setActive(noThanks, false);
  setActive(adButton, false);
  setActive(nextLevelButton, false);
  setActive(roleProgressText, false);
  setActive(roleProgressImage ? roleProgressImage->node()->parent() : nullptr, false);

  // The role's showcase, and the role in it.
  BuildShowcases();
  // SettlementId counts from 1 and the list from 0. An id outside the range falls back to the
  // nearest stage: 0 gives index 0, and 7 gives index 2.
  const int index = std::clamp(role.SettlementId, 1, kShowcases) - 1;
  if (role.SettlementId < 1 || role.SettlementId > kShowcases)
    log::warn("skin screen: role '", role.Name, "' names showcase ", role.SettlementId, "; showing ", index + 1);
  for (Node* s : settlementLsit) s->setActive(false);
  roleMaterial.clear();
  if (index < static_cast<int>(settlementLsit.size())) {
    Node* shown = settlementLsit[static_cast<size_t>(index)];
    shown->setActive(true);
    // The model from the previous showing has to go first, as the stages are kept between showings
    // and the old role would still stand there.
    if (Node* old = roleModel_.get()) old->destroy();
    Node* model = RunnerTemplate::BuildModel(shown, RunnerLook::ForTemplate(role.Main).body, 0.85f, "Role");
    model->setLocalPosition({0, 1.4f, 0});
    roleModel_ = model;
    // Copies the stage's list and then adds the model's materials, so one SetLerp call colours
    // both. This must come before the SetLerp calls below, which only reach materials already in
    // roleMaterial.
    roleMaterial = settlementMaterial[static_cast<size_t>(index)].allMaterial;
    collectMaterials(model, roleMaterial);
  }
  if (camera_) camera_->node()->setActive(true);
  if (camera_) camera_->backgroundColor = kStyles[index].backdrop;

  node()->setActive(true);
  GameCacheData* profile = screens::Profile();
  // Kept for the whole visit, so that the banner, the tracking event below and both videos are
  // reported under the same song.
  musicID = screens::CurrentSongId();
  if (profile) profile->ShowBanner("AdSettle", musicID);
  node()->setAsLastSibling();

  // Without a profile the role is shown at 0 steps. Five or more goes straight to the unlock offer
  // with the role in full colour; 3, for example, fills it to 0.6 and reads "60%".
  const int p = profile ? profile->GetRoleProgress(role.Name) : 0;
  std::string adsType;
  if (p > 4) {
    SwapToUnlock();
    SetLerp(1);
    adsType = "AdSkinReward";
  } else {
    setActive(nextLevelButton, true);
    setActive(adButton, true);
    setActive(roleProgressText, true);
    setActive(roleProgressImage ? roleProgressImage->node()->parent() : nullptr, true);
    SetLerp(static_cast<float>(p) * 0.2f);
    if (roleProgressText) roleProgressText->text = ProgressText(p);
    adsType = "AdSkinRate";
  }
  if (titleText) titleText->text = p > 4 ? "Role " + role.Name + " is ready" : "Unlocking role " + role.Name;
  AnalyticsUtility::Track_Ads_Show(adsType, musicID);

  const std::string attribute = NewRoleUIPanel::AttributeText(role);
  setActive(goSkill, !attribute.empty());
  if (cotentText) cotentText->text = attribute;
}

// The one place that changes the fill, which keeps lerp_, the materials and the bar in step.
// Values outside 0 to 1 are clamped.
void NewSkinUIPanel::SetLerp(float v) {
  lerp_ = clamp01(v);
  for (const MaterialPtr& m : roleMaterial) m->setFloat(Material::kLerp, lerp_);
  if (roleProgressImage) roleProgressImage->fillAmount = lerp_;
}

// Turns the progress layout into the unlock offer. Show uses it when the role is already complete,
// and AdRewards when its fill reaches the fifth step.
void NewSkinUIPanel::SwapToUnlock() {
  setActive(unLock, true);
  setActive(noThanks, true);
  setActive(adButton, false);
  setActive(nextLevelButton, false);
  setActive(roleProgressText, false);
  setActive(roleProgressImage ? roleProgressImage->node()->parent() : nullptr, false);
  if (titleText) titleText->text = "Role " + roleAssets.Name + " is ready";
}

// ---- buttons

void NewSkinUIPanel::AdButtonClick() {
  if (leaving_) return;
  // The name is copied into the callback because the video ends later, when the panel may be
  // showing another role; AdRewards compares the two.
  const std::string role = roleAssets.Name;
  screens::PlayRewardedVideo<NewSkinUIPanel>(
      this, {.placement = RewardADScene::Settle_Skin, .track = "AdSkinRate", .song = musicID},
      [role](NewSkinUIPanel& p) { p.AdRewards(role); },
      [](NewSkinUIPanel& p) {
        if (p.goTapAd) p.goTapAd->Replay();
      });
}

// Does nothing when the screen has closed or moved on to another role in the meantime. The step is
// recorded before the fill starts, so leaving halfway cuts short only the animation.
void NewSkinUIPanel::AdRewards(const std::string& role) {
  GameCacheData* profile = screens::Profile();
  if (!profile || role != roleAssets.Name || !IsOpen()) return;
  // Nothing but Show brings this button back, so a showing gives at most one extra step.
  setActive(adButton, false);
  profile->SetRoleProgress(role);
  const int p = profile->GetRoleProgress(role);
  // Going to step 3 runs the fill from 0.4 to 0.6; halfway through, the text reads "50%".
  const float from = static_cast<float>(p - 1) * 0.2f, to = static_cast<float>(p) * 0.2f;
  const double start = Time::unscaledTime();
  step_.cancel();
  // Fills the next fifth in, the percentage counting with it.
  step_ = Engine::current().scheduler().everyFrame(this, [this, from, to, start, p] {
    // Unscaled time keeps the fill moving at its normal pace even when game time is slowed or
    // stopped. The cap at 1 makes a late frame land exactly on the target.
    const float t = std::min(1.f, static_cast<float>(Time::unscaledTime() - start) / kStepTime);
    SetLerp(lerp(from, to, t));
    if (roleProgressText) roleProgressText->text = std::to_string(static_cast<int>(std::lround(lerp_ * 100))) + "%";
    // Returning true asks for another frame; the false at the end finishes the task, after the
    // offer has been swapped in if the fifth step was reached.
    if (t < 1.f) return true;
    if (roleProgressText) roleProgressText->text = ProgressText(p);
    if (p > 4) SwapToUnlock();
    return false;
  });
}

void NewSkinUIPanel::UnLockClick() {
  if (leaving_) return;
  const std::string role = roleAssets.Name;
  screens::PlayRewardedVideo<NewSkinUIPanel>(
      this, {.placement = RewardADScene::Settle_Skin, .track = "AdSkinReward", .song = musicID},
      [role](NewSkinUIPanel& p) { p.UnlockRewards(role); },
      [](NewSkinUIPanel& p) {
        if (p.goTapUnLock) p.goTapUnLock->Replay();
      });
}

// Has the same guards as AdRewards. When one of them fails the screen stays as it is, since Leave
// is reached only after the role has been granted.
void NewSkinUIPanel::UnlockRewards(const std::string& role) {
  GameCacheData* profile = screens::Profile();
  if (!profile || role != roleAssets.Name || !IsOpen()) return;
  profile->HideBanner();
  // Owned now; selected unless the trial role is in use, and the runner follows.
  profile->GrantRolePrize(role, "Level", true);
  Leave();
}

// Grants nothing and leaves the progress alone. Unlike NextLevelButtonClick, it also sets the red
// point for the role left waiting.
void NewSkinUIPanel::NoThanksClick() {
  if (leaving_) return;
  if (GameCacheData* profile = screens::Profile()) {
    profile->HideBanner();
    profile->SetRoleUnlockRedPoint(1);
  }
  Leave();
}

void NewSkinUIPanel::NextLevelButtonClick() {
  if (leaving_) return;
  if (GameCacheData* profile = screens::Profile()) profile->HideBanner();
  Leave();
}

// The shared way out. leaving_ makes the four button handlers ignore further presses until the
// next frame, so settlementNext is not asked for twice.
void NewSkinUIPanel::Leave() {
  leaving_ = true;
  step_.cancel();
  // The loading panel goes up before this screen is hidden, so the switch happens behind it.
  if (LoadingUIPanel::Instance) LoadingUIPanel::Instance->Show(false);
  leave_ = Engine::current().scheduler().nextFrame(this, [this] {
    node()->setActive(false);
    // The camera and the stages live outside the panel's node, so hiding the panel does not stop
    // them; they have to be switched off separately.
    if (camera_) camera_->node()->setActive(false);
    for (Node* s : settlementLsit) s->setActive(false);
    leaving_ = false;
    CollectionPorts::settlementNext();
  });
}

// Escape acts as whichever way out is on show: "No thanks" during the unlock offer, "Next"
// otherwise. The key is claimed through focus only once it has been pressed.
void NewSkinUIPanel::update() {
  if (Input::keyPressed(Key::Escape) && focus::TakeKey(node())) {
    if (noThanks && noThanks->node()->activeSelf())
      NoThanksClick();
    else
      NextLevelButtonClick();
  }
}

void NewSkinUIPanel::onDestroy() {
  step_.cancel();
  leave_.cancel();
  // The stage root belongs to the scene and not to this panel, so it would outlive the panel if it
  // were not destroyed here. The stages, the camera and the role's model hang under it and go with
  // it.
  if (Node* root = showcaseRoot_.get()) root->destroy();
  showcaseRoot_.reset();
}

}  // namespace rb
