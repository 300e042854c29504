/*
 * Builds the in-level HUD and keeps it in step with the run: score, coins, health, skill bar, the
 * Miss label, the invincibility countdown and the resume's count-in. The registered template
 * creates the widgets and leaves their pointers in the component; Init then binds a level
 * controller and clears the state of the last run. Some calls write a widget directly, while
 * others only set a target or a flag that update animates over the next frames. Pickup flights
 * come back through a callback, which raises the skill fill and plays a pop. The stop button and a
 * loss of focus both end in the pause screen, which gets the controller's run record.
 */
#include "level/InternalUIController.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "analytics/AnalyticsUtility.h"
#include "data/bd_const.h"
#include "level/AudioUtility.h"
#include "level/GameControllerForRuntime.h"
#include "level/ImageShineMaterialAnimation.h"
#include "level/LevelPorts.h"
#include "level/LoadUI.h"
#include "level/ProgressScoreUIPanel.h"
#include "level/SkillEffectAnimator.h"
#include "level/StateAnimator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Assert.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "platform/scene/RectTransform.h"
#include "platform/scene/Ui.h"
#include "profile/GameCacheData.h"
#include "ui/InternalUIRootUIPanel.h"
#include "ui/UIAnimation.h"
#include "ui/kit/Kit.h"

namespace rb {

namespace {

// Seconds the coin counter takes to run to a new number, whatever the distance.
constexpr float kCoinCountTime = 0.5f;
// Seconds a pop item stays active before it goes back to the pool; its animation has to fit in
// this time.
constexpr float kSkillPopTime = 1.f;
// A full skill bar glints once every kShinePeriod seconds, the band crossing it in kShineSweep.
constexpr float kShinePeriod = 1.6f;
constexpr float kShineSweep = 0.7f;

GameCacheData* Profile() { return GameCacheData::Instance; }

// A positive profile value wins, then a positive built-in constant, then 3. The first text and the
// countdown both read this, so they agree on the length.
float InvincibleSeconds() {
  const GameCacheData* p = Profile();
  return p && p->InvincibleTime > 0 ? float(p->InvincibleTime)
                                    : float(bd_const::InvincibleTime > 0 ? bd_const::InvincibleTime : 3);
}

}  // namespace

// The skill effect is registered only when no template holds its place, so one registered earlier
// stays. The HUD and load templates are registered without that check.
void InternalUIController::RegisterTemplate() {
  using Root = InternalUIRootUIPanel;
  Root::RegisterPanelTemplate(Root::kInternalUIController,
                              {"InternalUIController", [](Node& n) { BuildTemplate(n); }, {}});
  Root::RegisterPanelTemplate(Root::kLoadUI, {"LoadUI", [](Node& n) { LoadUI::Build(n); }, {}});
  if (!Root::RegisteredTemplate(Root::kSkillEffectAnimator)) {
    Root::RegisterPanelTemplate(Root::kSkillEffectAnimator, {"SkillEffectAnimator",
                                                             [](Node& n) {
                                                               n.addComponent<RectTransform>()->stretch();
                                                               n.addComponent<SkillEffectAnimator>();
                                                             },
                                                             {}});
  }
}

// Builds the widget tree under the panel. The full-bar star, the Miss label, the invincibility
// countdown and the count-in are made here and switched off at once, so later calls only toggle
// them and create nothing during play.
void InternalUIController::BuildTemplate(Node& panel) {
  if (!panel.getComponent<RectTransform>()) panel.addComponent<RectTransform>();
  panel.getComponent<RectTransform>()->stretch();
  auto* hud = panel.addComponent<InternalUIController>();
  Node* root = &panel;

  hud->progressScoreUIPanel = ProgressScoreUIPanel::Build(root);

  // The click handler holds a plain pointer to the component, which sits on the panel that is the
  // button's parent.
  hud->stopButton = kit::button(root, {.name = "StopButton",
                                       .icon = kit::Icon::Pause,
                                       .style = kit::ButtonStyle::Round,
                                       .anchor = kit::Anchor::TopLeft,
                                       .pos = {36, -60},
                                       .size = {110, 110},
                                       .onClick = [hud] { hud->StopButtonClick(); }});

  hud->goCoins = kit::panel(root, {.name = "Coins",
                                   .anchor = kit::Anchor::TopRight,
                                   .pos = {-30, -250},
                                   .size = {210, 76},
                                   .color = Color{0, 0, 0, 0.35f},
                                   .radius = 38,
                                   .blocksClicks = false});
  kit::icon(
      hud->goCoins,
      {.icon = kit::Icon::Coin, .size = 54, .color = kit::Palette::gold, .anchor = kit::Anchor::Left, .pos = {14, 0}});
  hud->coinsText = kit::label(hud->goCoins, {.name = "CoinsText",
                                             .text = "0",
                                             .fontSize = kit::type::Title,
                                             .style = FontStyle::Bold,
                                             .align = TextAnchor::MiddleRight,
                                             .anchor = kit::Anchor::Right,
                                             .pos = {-20, 0},
                                             .size = {130, 70}});

  hud->goHp = kit::box(root, "Hp", kit::Anchor::TopLeft, {36, -250}, {190, 76});
  kit::icon(hud->goHp,
            {.icon = kit::Icon::Heart, .size = 58, .color = kit::Palette::danger, .anchor = kit::Anchor::Left});
  hud->hpText = kit::label(hud->goHp, {.name = "HpText",
                                       .text = "1",
                                       .fontSize = kit::type::Title,
                                       .style = FontStyle::Bold,
                                       .align = TextAnchor::MiddleLeft,
                                       .anchor = kit::Anchor::Left,
                                       .pos = {70, 0},
                                       .size = {110, 70}});

  hud->goSkill = kit::box(root, "Skill", kit::Anchor::Right, {-30, 120}, {44, 380});
  kit::panel(hud->goSkill, {.name = "SkillBG", .color = Color{0, 0, 0, 0.4f}, .radius = 22, .blocksClicks = false});
  Node* fill = kit::panel(
      hud->goSkill, {.name = "SkillFill", .color = kit::Palette::accentLight(0), .radius = 22, .blocksClicks = false});
  hud->skillFill = fill->getComponent<Image>();
  // Drawn as a vertical fill, so fillAmount from 0 to 1 is the share of the bar that shows;
  // SkillUiUpdate sets it.
  hud->skillFill->type = ImageType::Filled;
  hud->skillFill->fillMethod = FillMethod::Vertical;
  hud->skillFill->fillAmount = 0;
  // Added to the fill's own node because the shine takes over the material of the graphic beside
  // it; the background stays plain. Only its Percent changes later, in StepSkillShine.
  hud->skillShine = fill->addComponent<ImageShineMaterialAnimation>();
  hud->skillShine->Angle = 35;
  hud->skillShine->Width = 40;
  hud->skillShine->ShineColor = Color{1, 1, 1, 0.85f};
  hud->goSkillFull = kit::icon(hud->goSkill, {.name = "SkillFull",
                                              .icon = kit::Icon::Star,
                                              .size = 70,
                                              .color = kit::Palette::gold,
                                              .anchor = kit::Anchor::Top,
                                              .pos = {0, 50}})
                         ->node();
  hud->goSkillFull->setActive(false);
  hud->skillAnimator = hud->goSkill->addComponent<StateAnimator>();
  hud->goSkillItemParent = kit::box(hud->goSkill, "SkillItems", kit::Anchor::Fill);

  hud->goMiss = kit::label(root, {.name = "Miss",
                                  .text = "Miss",
                                  .fontSize = 96,
                                  .style = FontStyle::Bold,
                                  .color = kit::Palette::danger,
                                  .pos = {0, 260},
                                  .size = {600, 140},
                                  .shadow = true})
                    ->node();
  hud->missAnimator = hud->goMiss->addComponent<StateAnimator>();
  hud->goMiss->setActive(false);

  hud->goInvincible = kit::box(root, "Invincible", kit::Anchor::Center, {0, 120}, {240, 240});
  kit::icon(hud->goInvincible, {.icon = kit::Icon::Heart, .size = 200, .color = Color{1, 1, 1, 0.18f}});
  hud->invincibleText = kit::label(hud->goInvincible, {.name = "InvincibleText",
                                                       .text = "3",
                                                       .fontSize = 120,
                                                       .style = FontStyle::Bold,
                                                       .size = {240, 200},
                                                       .shadow = true});
  hud->goInvincible->setActive(false);

  // Above the runner and clear of the invincibility countdown, so both read at once; a tap
  // goes through it (the count ends on the music, and the first note may follow at once).
  hud->goCountIn = kit::panel(root, {.name = "CountIn",
                                     .anchor = kit::Anchor::Center,
                                     .pos = {0, 460},
                                     .size = {260, 260},
                                     .color = Color{0, 0, 0, 0.45f},
                                     .radius = 130,
                                     .outline = kit::Palette::accentLight(0),
                                     .outlineWidth = 8,
                                     .blocksClicks = false});
  hud->countInText = kit::label(hud->goCountIn, {.name = "CountInText",
                                                 .text = "3",
                                                 .fontSize = 150,
                                                 .style = FontStyle::Bold,
                                                 .size = {260, 220},
                                                 .shadow = true});
  // The pop is kept so that ShowCountIn can play it again for each new number.
  hud->countInPop_ = kit::popIn(hud->goCountIn, 0.6f, 0.18f);
  hud->goCountIn->setActive(false);

  hud->deathSound = MakeDeathSound();
}

// Synthesises the sound as 0.6 s of mono samples, so no audio asset is needed. The two parts peak
// at 0.32 and 0.4, together at most 0.72, which keeps the sum inside the sample range of -1 to 1.
AudioClipPtr InternalUIController::MakeDeathSound() {
  constexpr int kRate = AudioClip::kSampleRate;
  constexpr float kSeconds = 0.6f;
  const auto frames = static_cast<int64_t>(kSeconds * kRate);
  std::vector<float> pcm(static_cast<size_t>(frames));
  constexpr float kTwoPi = 2.f * std::numbers::pi_v<float>;
  // Running phases in radians, advanced by each sample's own frequency. The sweep's pitch changes
  // all the time, so its phase has to be summed up: halfway, at 0.3 s, the factor is 0.25 to the
  // power 0.5, or 0.5, which gives 260 Hz.
  float sweep = 0, thud = 0;
  for (int64_t i = 0; i < frames; ++i) {
    const float t = static_cast<float>(i) / kRate;
    // A tone falling two octaves, 520 Hz to 130 Hz, and a 62 Hz body under it; 5 ms attack
    // and a 20 ms tail so neither end clicks.
    sweep += kTwoPi * 520.f * std::pow(0.25f, t / kSeconds) / kRate;
    thud += kTwoPi * 62.f / kRate;
    // Rises from 0 to 1 over the first 5 ms: at 2.5 ms it is 0.5.
    const float attack = std::min(1.f, t / 0.005f);
    // Falls to 0 over the last 20 ms: at 0.59 s it is 0.5.
    const float tail = std::min(1.f, (kSeconds - t) / 0.02f);
    // The tone fades more slowly than the body: after 0.3 s about 35 % of it is left, against
    // about 7 % of the body.
    const float tone = 0.32f * std::exp(-3.5f * t) * std::sin(sweep);
    const float body = 0.4f * std::exp(-9.f * t) * std::sin(thud);
    pcm[static_cast<size_t>(i)] = attack * tail * (tone + body);
  }
  auto clip = AudioClip::fromSamples("Death", pcm.data(), frames, 1, kRate);
  // On failure the HUD goes without the sound: SetPlayerHPUI tests the pointer before it plays.
  if (!clip) {
    log::error("hud: the death sound could not be made: ", clip.error());
    return nullptr;
  }
  return *clip;
}

// The button stays hidden until InternalUIStartAnimator or a StopButtonHide(true) brings it up.
void InternalUIController::awake() {
  if (stopButton) stopButton->node()->setActive(false);
}

// ---- the level controller's calls

void InternalUIController::Init(GameControllerForRuntime* controller) {
  // May be null: the methods that read the controller test it first and fall back to zeros, an
  // empty song name or doing nothing.
  gameControllerForRuntime = controller;
  valueNumber = getGold = 0;
  themeType = 1;
  if (controller) LevelPorts::showHome(controller->musicInfo);
  comboValue = 0;
  if (progressScoreUIPanel) progressScoreUIPanel->ScoreInit(0);
  // Show also activates the node and clears the miss counts, the timers and the coin counter, so
  // Init need not repeat that.
  Show();
  SetStarUI(0);
  // The pool holds only items whose pop has ended. One still popping is not in it and joins the
  // emptied pool when its timer runs out.
  for (Node* n : goSkillPool)
    if (n) n->destroy();
  goSkillPool.clear();
}

// Puts the HUD in its state before play, with the stop button still hidden. It does not undo the
// zero scales that Hide sets; the start calls further down restore them.
void InternalUIController::Show() {
  if (goMiss) goMiss->setActive(false);
  if (goCoins) goCoins->setActive(false);
  // Cleared together with the number, or a count still under way would overwrite the 0 in the next
  // update.
  coinsCounting_ = false;
  WriteCoins(0);
  // HasPanel is asked first, so the load overlay is fetched only where the root already has one.
  if (auto* root = node()->getComponentInParent<InternalUIRootUIPanel>();
      root && root->HasPanel(InternalUIRootUIPanel::kLoadUI))
    if (LoadUI* load = root->GetloadUI()) load->Hide();
  isHappyTime = false;
  missDouble = missTimes = 0;
  timeNumber = 0;
  duration = 0;
  if (progressScoreUIPanel) progressScoreUIPanel->DefaultPhase();
  node()->setActive(true);
  StopButtonHide(false);
  isInvincible = false;
  if (goInvincible) goInvincible->setActive(false);
  ShowCountIn(0);
}

// Shrinks the parts to zero scale besides deactivating the node. After the next Show they
// therefore stay invisible until InternalUIStartAnimatorStart, or for the score panel
// InternalUIStartAnimator or StartShowHide(true), sets the scale back to 1.
void InternalUIController::Hide() {
  if (goHp) goHp->setActive(false);
  if (stopButton) stopButton->node()->setLocalScale(0.f);
  if (goSkill) goSkill->setLocalScale(0.f);
  if (progressScoreUIPanel) progressScoreUIPanel->node()->setLocalScale(0.f);
  StopButtonHide(false);
  node()->setActive(false);
}

// Takes the fill as a share from 0 to 1. skillValue_ keeps it for NextSkillValue, which counts the
// next pickup on from there.
void InternalUIController::SkillUiUpdate(float value) {
  // A bar that is not on screen collects nothing: fill and star go back to empty whatever value
  // was passed.
  if (!skillAnimator || !skillAnimator->node()->activeInHierarchy()) {
    skillValue_ = 0;
    if (skillFill) skillFill->fillAmount = 0;
    if (goSkillFull) goSkillFull->setActive(false);
    return;
  }
  skillValue_ = value;
  // The exact comparison works because NextSkillValue returns a literal 1 for the last pickup, not
  // a rounded quotient.
  if (value == 1.f) {
    isSkillType = true;
    if (skillFill) skillFill->fillAmount = 1;
    return;
  }
  isSkillType = false;
  if (skillFill) skillFill->fillAmount = value;
  // The star announces a nearly full bar: with 20 pickups it comes on at the 18th.
  if (goSkillFull) goSkillFull->setActive(value >= 0.9f);
}

// Energy and the shown text start out equal; the second argument has no effect.
void InternalUIController::HPInit(int number, bool /*isAddHp*/) {
  energy = number;
  if (hpText) hpText->text = std::to_string(number);
}

// With isStart the passed score is ignored and the display starts from 0.
void InternalUIController::SetScoresUI(int score, bool isStart) {
  if (!progressScoreUIPanel) return;
  if (isStart)
    progressScoreUIPanel->ScoreInit(0);
  else
    progressScoreUIPanel->ScoreUpDate(score);
}

void InternalUIController::SetStarUI(float progress) {
  if (progressScoreUIPanel) progressScoreUIPanel->ProgressUpDate(progress);
}

void InternalUIController::InitEndlessMode(int number) {
  if (progressScoreUIPanel) progressScoreUIPanel->InitEndlessMode(number);
}

// coinsShown_ has to follow the text, because SetCoinsNumber starts its count from it.
void InternalUIController::WriteCoins(int v) {
  coinsShown_ = v;
  if (coinsText) coinsText->text = std::to_string(v);
}

// Counts from the number on screen, not from the last target, so a call during a count does not
// make it jump. Going from 0 to 10, the text shows 5 after 0.25 s; a new target of 12 then counts
// on from 5.
void InternalUIController::SetCoinsNumber(int value) {
  coinsFrom_ = float(coinsShown_);
  coinsTo_ = float(value);
  coinsElapsed_ = 0;
  coinsCounting_ = true;
}

// The sign of number tells what happened, and hp is what is left. With number -1 and hp 2 the Miss
// label plays, a miss is reported and the text reads 2, without the death sound; with hp 0 the
// sound plays too. A number of 0 is reported as a miss but shows no label.
void InternalUIController::SetPlayerHPUI(int number, int hp, int type) {
  GameCacheData* p = Profile();
  const GameControllerForRuntime* c = gameControllerForRuntime;
  // While the internal guide is at 0, its own song changes nothing here: no label, no sound, no
  // report.
  if (p && c && p->InternalGuide() == 0 && c->musicInfo.musicPath == p->GuideMusicName) return;
  if (number < 0 && goMiss) {
    goMiss->setActive(true);
    if (missAnimator) missAnimator->Play("Miss");
  }
  if (hp <= 0) {
    isStay = true;
    // The sound switch serves as the volume; without a profile the sound plays at full volume.
    const float volume = p ? float(p->SoundSwitch()) : 1.f;
    if (AudioSource* s = AudioUtility::Source(); s && deathSound) s->playOneShot(deathSound, volume);
    energy = 0;
  }
  if (number <= 0) {
    // Energy and the miss count are updated before SendMiss, which puts both in its report.
    energy = 0;
    missTimes += 1;
    SendMiss(type);
    // A health loss leaves the runner what it has left; a death nothing.
    if (hpText) hpText->text = std::to_string(std::max(hp, 0));
    return;
  }
  energy = 1;
  if (hpText) hpText->text = std::to_string(hp);
}

// Reports the miss with the song, the stars reached and the progress in percent. Without a
// controller or a profile, it fills in empty names and zeros.
void InternalUIController::SendMiss(int type) {
  const GameControllerForRuntime* c = gameControllerForRuntime;
  GameCacheData* p = Profile();
  const std::string song = c ? c->musicInfo.musicPath : std::string();
  const float progress = c ? c->currentGameData.Progress : 0.f;
  int reported = type;
  // Types 1 and 2 are reported as 3 and 4 while the partner shows, as DeathType lists them; other
  // types pass unchanged.
  if (c && c->IsShowingPartner()) reported = type == 1 ? 3 : type == 2 ? 4 : type;
  AnalyticsUtility::Track_Level_MIss(song, ProgressStarShow(progress), p ? p->GetLevelStartSum(song) : 0, energy,
                                     isEnergy, duration, progress * 100, reported, false, missTimes,
                                     p ? p->playLevelType : std::string());
}

// Tests the highest threshold first, so one branch gives the whole count. Each completed endless
// loop adds three: past the second threshold after one full loop, the result is 2 + 3 = 5.
int InternalUIController::ProgressStarShow(float progress) const {
  int stars = 0;
  if (progress >= GameCacheData::GetStarCrownPercentage(2))
    stars = 3;
  else if (progress >= GameCacheData::GetStarCrownPercentage(1))
    stars = 2;
  else if (progress >= GameCacheData::GetStarCrownPercentage(0))
    stars = 1;
  const int loops = gameControllerForRuntime ? gameControllerForRuntime->currentGameData.IfiniteCount : 0;
  return stars + 3 * loops;
}

// True shows the button and false hides it, despite the name.
void InternalUIController::StopButtonHide(bool isShow) {
  if (stopButton) stopButton->node()->setActive(isShow);
}

// The argument is not used: the length comes from InvincibleSeconds. A call during a countdown
// starts it over from zero.
void InternalUIController::ShowInvincibleTime(float /*time*/) {
  if (goInvincible) goInvincible->setActive(true);
  numberInvincibleTime = 0;
  isInvincible = true;
  // Written at once, so the label does not appear with the number left from the last countdown.
  if (invincibleText) invincibleText->text = std::to_string(int(std::ceil(InvincibleSeconds())));
}

// Starts a flight from the given position to the skill bar. Its landing calls SkillAnimator, so
// the bar rises on arrival and not at the pickup.
void InternalUIController::CreateSkillEffect(Vec3 position) {
  auto* root = InternalUIRootUIPanel::Instance;
  if (!root) return;
  SkillEffectAnimator* fx = root->GetSkillEffectAnimator();
  if (!fx) return;
  // The callback, the target and the canvas are filled in only where empty, so links that are
  // already set stay as they are.
  if (!fx->onArrive) fx->onArrive = [this] { SkillAnimator(); };
  if (!fx->endTran && goSkill) fx->endTran = goSkill->getComponent<RectTransform>();
  if (!fx->canvasTransform) fx->canvasTransform = root->UICanvas;
  fx->node()->setActive(true);
  fx->Create(position, themeType);
}

// Gives the fill after one more pickup lands. With 8 pickups and a fill of 0.375, 3 have landed,
// so the result is 4 / 8 = 0.5. Rounding removes the float error of the stored share, and a track
// without pickups gives 1 instead of dividing by zero.
float InternalUIController::NextSkillValue() const {
  const size_t pickups = gameControllerForRuntime ? gameControllerForRuntime->allPickable.size() : 0;
  if (pickups == 0) return 1.f;
  // Counted from the fill, so whatever the level controller sets (0 at a start or a reset,
  // when the coins are converted) is where the next pickup goes on from.
  const long landed = std::lround(skillValue_ * static_cast<float>(pickups)) + 1;
  return landed >= static_cast<long>(pickups) ? 1.f : static_cast<float>(landed) / static_cast<float>(pickups);
}

// Runs for each flight that lands. While the bar is hidden the landing is dropped and leaves the
// fill alone.
void InternalUIController::SkillAnimator() {
  if (!skillAnimator || !skillAnimator->node()->activeInHierarchy()) return;
  // The bar fills as each flight lands, so the pop below shows "Full" for the one that filled it.
  SkillUiUpdate(NextSkillValue());
  Node* item = nullptr;
  // Takes a resting item if there is one, so no more items are built than pop at the same time.
  if (!goSkillPool.empty()) {
    item = goSkillPool.back();
    goSkillPool.pop_back();
  } else {
    item = kit::box(goSkillItemParent ? goSkillItemParent : goSkill, "SkillItem", kit::Anchor::Fill);
    kit::icon(item, {.icon = kit::Icon::Star, .size = 64, .color = kit::Palette::gold});
    item->addComponent<StateAnimator>();
  }
  item->setActive(true);
  if (auto* a = item->getComponent<StateAnimator>()) a->Play(isSkillType ? "Full" : "Get");
  // The timer keeps a Ref, not a bare pointer, because the item may be destroyed during the second
  // before it fires.
  Ref<Node> ref(item);
  // Timed on unscaled time, so the item is put away even when game time is slowed or stopped.
  Engine::current().scheduler().after(
      this, kSkillPopTime,
      [this, ref] {
        if (Node* n = ref.get()) {
          n->setActive(false);
          goSkillPool.push_back(n);
        }
      },
      TimeMode::Unscaled);
}

// ---- the home screen's calls

void InternalUIController::InternalUIStartAnimator() {
  // The stop button also needs the scale that InternalUIStartAnimatorStart restores; after a Hide,
  // activating it here is not enough to make it visible.
  if (progressScoreUIPanel) progressScoreUIPanel->node()->setLocalScale(1.f);
  if (goCoins) goCoins->setActive(true);
  const GameCacheData* p = Profile();
  // The button is held back while the external guide is at 0. Without a profile there is no guide
  // to wait for, so it shows.
  if (!p || p->ExternalGuide() != 0) StopButtonHide(true);
}

void InternalUIController::InternalUIStartAnimatorStart() {
  if (progressScoreUIPanel) progressScoreUIPanel->InitShow();
  if (goHp) {
    goHp->setActive(true);
    goHp->setLocalScale(1.f);
  }
  if (stopButton) stopButton->node()->setLocalScale(1.f);
  if (goSkill) goSkill->setLocalScale(1.f);
}

// Restores the common parts first, then fills the score panel from the run record; isShow reaches
// the panel negated.
void InternalUIController::InternalUIStartAnimatorDeath(const GameData& gameData, bool isShow) {
  InternalUIStartAnimatorStart();
  if (progressScoreUIPanel) {
    progressScoreUIPanel->Show(gameData, !isShow);
    progressScoreUIPanel->node()->setLocalScale(1.f);
  }
}

// Hiding affects only the score panel; the coins, once shown, stay.
void InternalUIController::StartShowHide(bool isShow) {
  if (progressScoreUIPanel) progressScoreUIPanel->node()->setLocalScale(isShow ? 1.f : 0.f);
  if (isShow && goCoins) goCoins->setActive(true);
}

void InternalUIController::ShowHideLoad(bool isShow) {
  // The UI root's advert overlay, in front of every screen while a video is fetched.
  InternalUIRootUIPanel* root = node()->getComponentInParent<InternalUIRootUIPanel>();
  if (!RB_VERIFY_MSG(root, "the HUD is not under a panel root")) return;
  if (LoadUI* load = root->GetloadUI()) load->ShowInFront(isShow);
}

void InternalUIController::SetInsertScreen(bool on) { isInsertScreen = on; }

void InternalUIController::ShutBG() { LevelPorts::shutHomeBackground(); }

// Can be called every frame: an unchanged number returns early, so the pop plays once per number.
// For 3, 3, 2 it plays twice.
void InternalUIController::ShowCountIn(int number) {
  if (!goCountIn) return;
  if (number <= 0) {
    goCountIn->setActive(false);
    // Forgetting the number lets the next count start with the same one. Otherwise a count stopped
    // at 3 would keep a new count's 3 hidden.
    countInShown_ = 0;
    return;
  }
  if (number == countInShown_) return;
  countInShown_ = number;
  if (countInText) countInText->text = std::to_string(number);
  goCountIn->setActive(true);
  if (countInPop_) countInPop_->Play({}, 0);
}

void InternalUIController::StopButtonClick() {
  if (!gameControllerForRuntime) return;
  // A run stopped by hand is not finished, so the flag is cleared before the record goes to the
  // pause screen.
  gameControllerForRuntime->currentGameData.IsSuccess = false;
  LevelPorts::showPause(gameControllerForRuntime->currentGameData, false);
}

// Pauses a running level when the app loses focus; regaining it does nothing, so the pause stays
// until the player ends it.
void InternalUIController::OnApplicationFocus(bool focus) {
  if (focus) return;
  // An advert takes the focus too, so this test comes first: during one there is neither a report
  // nor a pause.
  if (LevelPorts::boot->InAD()) return;
  // Comes before the tests on the run, so the report goes out even when no level is running.
  LevelPorts::reportActivityKilled.callIfPlugged();
  GameControllerForRuntime* c = gameControllerForRuntime;
  if (!c || !node()->activeInHierarchy() || !c->Running) return;
  // None of the death, pause, home and settlement screens may be up.
  InternalUIRootUIPanel* root = node()->getComponentInParent<InternalUIRootUIPanel>();
  if (root && !root->GetAllInternalUIPanelIsShow()) return;
  c->currentGameData.IsSuccess = false;
  LevelPorts::showPause(c->currentGameData, true);
}

// Moves the glint on a full bar. Percent runs from 0 to 1 in the first 0.7 s and stays at 1, out
// of sight, for the other 0.9 s: at 0.35 s it is 0.5.
void InternalUIController::StepSkillShine() {
  if (!skillShine) return;
  if (!isSkillType) {
    // Reset while the bar is not full, so the next full bar begins with a sweep and not partway
    // through a period.
    shineClock_ = 0;
    skillShine->Percent = 1;
    return;
  }
  // On unscaled time, like the HUD's other animations: it glints on in the pause screen too.
  shineClock_ = std::fmod(shineClock_ + Time::unscaledDeltaTime(), kShinePeriod);
  skillShine->Percent = std::min(1.f, shineClock_ / kShineSweep);
}

void InternalUIController::update() {
  StepSkillShine();
  if (isInvincible) {
    // Runs on scaled game time, so the countdown stands still whenever the time scale is zero.
    numberInvincibleTime += Time::deltaTime();
    const float total = InvincibleSeconds();
    if (invincibleText)
      invincibleText->text = std::to_string(int(std::ceil(std::max(0.f, total - numberInvincibleTime))));
    // Rounding up shows each second until it is used up: of 3 s, 2.6 left still reads 3. The label
    // goes once the full time has passed.
    if (numberInvincibleTime >= total) {
      isInvincible = false;
      if (goInvincible) goInvincible->setActive(false);
    }
  }
  if (!isStop) {
    // Play time in game seconds, rounded up for the miss report: 12.1 s is sent as 13.
    timeNumber += Time::deltaTime();
    duration = int(std::ceil(timeNumber));
  }
  if (coinsCounting_) {
    // Unscaled, unlike the two timers above, so the coins finish counting even when game time
    // stands still.
    coinsElapsed_ += Time::unscaledDeltaTime();
    if (coinsElapsed_ >= kCoinCountTime) {
      coinsCounting_ = false;
      // The last step writes the target itself, so the count ends on the exact number however long
      // the frame was.
      WriteCoins(int(coinsTo_));
    } else {
      WriteCoins(int(std::floor(coinsFrom_ + (coinsTo_ - coinsFrom_) * (coinsElapsed_ / kCoinCountTime))));
    }
  }
}

}  // namespace rb
