/*
 * Offers a revive after a death and, when it is declined, ends the run. Show chooses between a
 * free revive and a video offer with a countdown, which update runs down until the decline button
 * appears. Both revives meet in RewardCallback, which hides the screen and revives the level.
 * Declining goes to GameOver, which reports the failure and leads on to the challenge result, a
 * level reset or the settlement. isStop holds the countdown throughout, and the later steps work
 * on the gameData that Show stored, so Show has to come first.
 */
#include "screens/rewards/DeathScreen.h"

#include <cmath>

#include "ads/AdvertisingVideoController.h"
#include "analytics/AnalyticsUtility.h"
#include "level/BaseGameController.h"
#include "level/InternalUIController.h"
#include "level/ProgressScoreUIPanel.h"
#include "platform/core/Input.h"
#include "platform/core/Time.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "platform/scene/RectTransform.h"
#include "platform/scene/Ui.h"
#include "profile/GameCacheData.h"
#include "screens/common/RewardedVideo.h"
#include "screens/common/ScreenPorts.h"
#include "screens/common/ScreenServices.h"
#include "screens/rewards/RewardsCommon.h"
#include "screens/rewards/RewardsPorts.h"
#include "screens/rewards/SettlementUIPanel.h"
#include "ui/Focus.h"
#include "ui/InternalUIRootUIPanel.h"
#include "ui/UIAnimation.h"
#include "ui/kit/Kit.h"

namespace rb {

namespace {

// Seconds between the countdown reaching zero and the decline button.
constexpr float kDeathNoThanksDelay = 0.3f;

// Rounds up, so a run that got anywhere at all reports at least 1: a progress of 0.004 gives 1,
// and 0.505 gives 51.
int ProgressPercent(float progress) { return static_cast<int>(std::ceil(progress * 100.f)); }

// Cuts off the fraction; both callers pass a value already rounded up.
std::string Whole(float v) { return std::to_string(static_cast<int>(v)); }

}  // namespace

// ---- showing ----------------------------------------------------------------------------------

void DeathScreen::Show(const GameData& data, int type) {
  GameCacheData* profile = screens::Profile();
  typeNumber = type;
  gameData = data;
  // PlayVideoResurrection disables the button and a successful revive does not enable it again, so
  // the next death has to.
  if (continueButton) continueButton->interactable = true;
  if (InternalUIController* hud = screens::LevelHud()) {
    // RewardCallback clears isStop again on a revive.
    hud->isStay = false;
    hud->isStop = true;
  }

  // After the guide a run that scored nothing is simply over: a revive would start from zero.
  if (gameData.Score == 0 && profile && profile->ExternalGuide() != 0) {
    // Leaves before the banner, the countdown and the choice of offer, so such a run uses up no
    // free revive.
    GameOver();
    return;
  }

  const std::string song = screens::CurrentSongId();
  if (profile) profile->ShowBanner("AdRevive", song);

  // The length of the countdown is read at the first showing and kept for later ones; without a
  // profile it is 3 seconds. It must stay above zero, as update also divides by it to fill the
  // ring.
  if (!firstShown_) {
    firstShown_ = true;
    sumTime = profile ? static_cast<float>(profile->resurrectionTime) : 3.f;
    if (sumTime <= 0) sumTime = 3.f;  // a broken tuning value must not end the offer at once
    // Unless the second counter stands at 3 it is put back to 0, the value the first counted free
    // revive below asks for.
    if (profile && profile->CompleteLevelNumber() == 1 && profile->CompleteLevelNumbers() != 3)
      profile->SetCompleteLevelNumbers(0);
  }

  // A decline button still due from the previous countdown would otherwise pop up in this one.
  noThanksTimer_.cancel();
  if (goNoThanks) goNoThanks->setActive(false);
  node()->setActive(true);
  if (entry) entry->Play({}, 0);
  countdownTime = sumTime;
  if (fillAmountImage) fillAmountImage->fillAmount = 1;
  if (countdownText) countdownText->text = Whole(std::ceil(sumTime));

  // A video is the rule and the cases below make the revive free. While ExternalGuide is 0 it is
  // free without being counted. In the next case freeResurrectionNumber may be 0 or 1, so starting
  // from 0 two offers are free; in the last it must be 0 or less, so starting from 0 there is one.
  offer = Offer::Video;
  if (profile) {
    const int completed = profile->CompleteLevelNumber();
    if (profile->ExternalGuide() == 0) {
      offer = Offer::Free;
    } else if (completed == 1 && profile->CompleteLevelNumbers() == 0 && profile->freeResurrectionNumber <= 1) {
      offer = Offer::Free;
      // Counted when the offer is shown, not when it is taken.
      ++profile->freeResurrectionNumber;
    } else if (completed == 2 && profile->CompleteLevelNumbers() == 1 && profile->freeResurrectionNumber <= 0) {
      offer = Offer::Free;
      ++profile->freeResurrectionNumber;
    }
  }
  // Only the video offer is tracked as an ad shown; a free revive involves none.
  if (offer == Offer::Video) AnalyticsUtility::Track_Ads_Show("AdRevive", song);
  if (goContinue) goContinue->setActive(offer == Offer::Video);
  if (goGuide) goGuide->setActive(offer == Offer::Free);
  // The free offer has no time limit: with isStop set update leaves the countdown alone, and so
  // the decline button does not come up either.
  isStop = offer == Offer::Free;

  for (kit::Tips* t : {goTips, goDiamondTips, goContinueTips})
    if (t) t->node()->setActive(false);
  if (InternalUIController* hud = screens::LevelHud()) {
    if (hud->progressScoreUIPanel) hud->progressScoreUIPanel->Hide();
    if (hud->goHp) hud->goHp->setActive(false);
  }
  if (diamondSumText) diamondSumText->text = kit::numberText(profile ? profile->PlayerDiamond() : 0);
  // The text stops at 100 even if the progress goes above 1; the tracking calls get the uncapped
  // percentage.
  if (progressText)
    progressText->text = std::to_string(std::min(100, ProgressPercent(gameData.Progress))) + "% of the song";
}

// The common way out for revives and for the end of the run. Setting isStop and cancelling the
// timer keep a hidden screen from ticking on or bringing up its decline button later.
void DeathScreen::Hide() {
  if (GameCacheData* profile = screens::Profile()) profile->HideBanner();
  isStop = true;
  noThanksTimer_.cancel();
  if (goGuide) goGuide->setActive(false);
  node()->setActive(false);
}

// ---- the countdown ----------------------------------------------------------------------------

void DeathScreen::Tick() {
  // The run-out tick lands in the same frame as the step to 0: one sound, not two at once.
  const long long frame = static_cast<long long>(Time::frameCount());
  if (frame == tickFrame_) return;
  tickFrame_ = frame;
  ++ticks;
  rewards::PlaySound("Tick");
}

void DeathScreen::update() {
  // Asked before the isStop check, because the decline button appears only after the countdown has
  // stopped and Escape must still reach it.
  Keys();
  if (isStop) return;
  // Unscaled time keeps the offer running while the game itself is held at a time scale of zero.
  countdownTime -= Time::unscaledDeltaTime();
  // Rounded up, so 2.3 seconds left reads 3 and the 0 appears only when the time is really up.
  const float shown = countdownTime <= 0 ? 0.f : std::ceil(countdownTime);
  if (countdownText) countdownText->text = Whole(shown);
  // aa holds the number shown last, so the tick sounds when the number changes and not on every
  // frame.
  if (shown != aa) {
    Tick();
    aa = shown;
  }
  // The time can run below zero when the countdown is resumed after its end, so the fill is held
  // at 0.
  if (fillAmountImage) fillAmountImage->fillAmount = std::max(0.f, countdownTime / sumTime);
  // Resume can start the countdown again with no time left, after a video begun late. The two
  // checks then keep a decline button that is already up or due from being scheduled once more.
  if (countdownTime <= 0 && !(goNoThanks && goNoThanks->activeSelf()) && !noThanksTimer_.active()) {
    Tick();
    countdownTime = 0;
    // The countdown has done its work; the timer below runs on the scheduler and does not need
    // update.
    isStop = true;
    noThanksTimer_ = Engine::current().scheduler().after(
        this, kDeathNoThanksDelay,
        [this] {
          if (goNoThanks) goNoThanks->setActive(true);
        },
        TimeMode::Unscaled);
  }
}

// Jumps to the next lower whole second: 2.3 becomes 2, and exactly 2 becomes 1. From 1 or less the
// result is zero or below, which update takes as the end of the countdown.
void DeathScreen::AccelerateButtonClick() { countdownTime = std::ceil(countdownTime) - 1; }

// Puts the offer back after a video that brought no revive, with the time that was left. On a
// hidden screen it does nothing, so the stop that Hide set stays in force.
void DeathScreen::Resume() {
  if (!node()->activeSelf()) return;
  isStop = false;
  if (continueButton) continueButton->interactable = true;
}

// Escape declines once the decline button is up; the focus answers every other key.
void DeathScreen::Keys() {
  if (!Input::keyPressed(Key::Escape) || !noThanksButton || !noThanksButton->node()->activeInHierarchy()) return;
  if (focus::TakeKey(node())) noThanksButton->press();
}

// ---- revives ----------------------------------------------------------------------------------

void DeathScreen::PlayVideoResurrection() {
  // Set before the video starts, because RewardCallback reads it for the tracking event.
  reviveType = "Ads";
  // The countdown waits while the video is out, so watching it costs none of the time.
  isStop = true;
  // One video at a time: the button comes back when the video fails or closes.
  if (continueButton) continueButton->interactable = false;
  // The reward goes to RewardCallback. The other three callbacks all lead to Resume, and the first
  // of them also shows the tip that there is no video.
  screens::PlayRewardedVideo<DeathScreen>(
      this, {.placement = RewardADScene::Death_Resurrection, .track = "AdRevive", .song = screens::CurrentSongId()},
      &DeathScreen::RewardCallback,
      [](DeathScreen& s) {
        s.Resume();
        if (s.goContinueTips) s.goContinueTips->Replay();
      },
      &DeathScreen::Resume, &DeathScreen::Resume);
}

// Skips the video and joins its path at RewardCallback; the two differ there only in the
// reviveType that is tracked.
void DeathScreen::GuideButtonCilck() {
  reviveType = "Free";
  RewardCallback();
}

// Carries out a revive of either kind. The HUD's stop is lifted and this screen is hidden before
// the level is told to go on, so its Revive does not start under an open offer.
void DeathScreen::RewardCallback() {
  if (InternalUIController* hud = screens::LevelHud()) hud->isStop = false;
  Hide();
  GameCacheData* profile = screens::Profile();
  const std::string song = screens::CurrentSongId();
  const datatable_level* row = profile ? profile->GetMusicInfoItem(song) : nullptr;
  // The row is null without a profile and may be null for the song; an empty datatable_level then
  // takes its place.
  RewardsPorts::initDeath(row ? *row : datatable_level{}, gameData, true);
  // gameData dates from the death and does not count this revive yet, hence the 1 added to
  // ReviveTime: the first revive is tracked as 1 when the run had 0.
  AnalyticsUtility::Track_Level_Revive(song, reviveType, ProgressPercent(gameData.Progress), gameData.Score,
                                       gameData.ReviveTime + 1);
  if (BaseGameController::theCtrl) BaseGameController::theCtrl->Revive();
  if (InternalUIController* hud = screens::LevelHud()) hud->ShutBG();
}

// ---- the end of the run -----------------------------------------------------------------------

void DeathScreen::NoThanksClick() { GameOver(); }

void DeathScreen::Over() { GameOver(); }

// Ends the run for good. The failure is reported and the screen hidden first, then the way parts
// on IfiniteCount: at 0 or less to the challenge result or a reset of the level, above 0 to the
// settlement with the run's data.
void DeathScreen::GameOver() {
  GameCacheData* profile = screens::Profile();
  const std::string song = screens::CurrentSongId();
  starCrownCount = GameCacheData::StarsForProgress(gameData.Progress);
  const bool bothBodies = BaseGameController::theCtrl && BaseGameController::theCtrl->IsShowingPartner();
  const int type = AnalyticsUtility::DeathType(typeNumber, bothBodies);
  InternalUIController* hud = screens::LevelHud();
  // Profile and HUD may both be missing; the report then goes out with an empty level type, zeros
  // and false in their places.
  AnalyticsUtility::Track_Level_Fail(
      song, static_cast<float>(ProgressPercent(gameData.Progress)), type, gameData.Score, 0, {}, gameData.ReviveTime,
      screens::IsDayNew(), profile ? profile->playLevelType : std::string(), starCrownCount, hud ? hud->Energy() : 0,
      hud ? hud->isEnergy : false, hud ? hud->Duration() : 0, 0, 0);
  Hide();

  if (gameData.IfiniteCount <= 0) {
    PlayVideo("AdBack");
    if (profile && profile->ChallengeLevelPattern() == 1) {
      // The run's own stars go in beside the star count the profile already holds, which the
      // result view needs as its starting point. The 0 between them is the type, 1 being kept for
      // a completed run.
      ScreenPorts::showChallengeLevel(true, GameCacheData::StarsForProgress(gameData.Progress), 0,
                                      profile->ChallengeLevelMusicStar(), false);
    } else if (BaseGameController::theCtrl) {
      BaseGameController::theCtrl->ResetLevel();
    }
    return;
  }
  PlayVideo("AdSettle");
  if (InternalUIRootUIPanel* root = InternalUIRootUIPanel::Instance)
    if (SettlementUIPanel* settlement = root->GetSettlementUIPanel()) settlement->Show(gameData);
}

// Despite its name it asks for an interstitial, not a rewarded video, and GameOver goes on without
// waiting for a result.
void DeathScreen::PlayVideo(const std::string& scene) {
  GameCacheData* profile = screens::Profile();
  // While CompleteLevelNumber is 1 or less no ad interrupts the player; without a profile there is
  // none either.
  if (!profile || profile->CompleteLevelNumber() <= 1) return;
  if (AdvertisingVideoController* ads = AdvertisingVideoController::Instance)
    ads->PlayInsetScreenAdvertising(InterstitialADScene::Death_Return_Settle, scene, {});
}

// ---- the template -----------------------------------------------------------------------------

void DeathScreen::BuildTemplate(Node& panel) {
  using namespace kit;
  panel.rectTransform()->stretch();
  auto* s = panel.addComponent<DeathScreen>();
  scrim(&panel, 0.8f);

  Node* chip = kit::panel(&panel, {.name = "DiamondChip",
                                   .anchor = Anchor::TopRight,
                                   .pos = {-32, -40},
                                   .size = {300, 96},
                                   .color = Palette::surface.withAlpha(0.92f),
                                   .radius = 48,
                                   .outline = Palette::outline,
                                   .outlineWidth = 3,
                                   .blocksClicks = false});
  icon(chip, {.name = "DiamondIcon",
              .icon = Icon::Diamond,
              .size = 60,
              .color = Palette::diamond,
              .anchor = Anchor::Left,
              .pos = {18, 0}});
  s->diamondSumText = label(chip, {.name = "DiamondSumText",
                                   .text = "0",
                                   .fontSize = type::Body,
                                   .style = FontStyle::Bold,
                                   .align = TextAnchor::MiddleLeft,
                                   .anchor = Anchor::Left,
                                   .pos = {96, 0},
                                   .size = {180, 80},
                                   .bestFit = true});

  Node* c =
      card(&panel, {.name = "Card", .title = "Keep going?", .pos = {0, 80}, .size = {920, 1080}, .accentStripe = true});
  // The card helper makes the title node itself, so it is looked up by name to centre and enlarge
  // its text.
  if (Node* title = c->find("Title")) {
    Text* t = title->getComponent<Text>();
    t->alignment = TextAnchor::MiddleCenter;
    t->fontSize = type::Title;
  }
  s->entry = popIn(c);
  s->progressText = label(c, {.name = "ProgressText",
                              .text = "",
                              .fontSize = type::Body,
                              .color = Palette::textSecondary,
                              .anchor = Anchor::Top,
                              .pos = {0, -170},
                              .size = {760, 70}});

  // The video offer: the countdown ring (tap it to hurry) and the video button.
  s->goContinue = box(c, "Continue");
  // Three layers make the ring: this disc of 400, the fill inset by 24 to 376, and on top a hole
  // of 320. What is left of the fill is a band (376 - 320) / 2 = 28 wide.
  Node* ring = kit::panel(s->goContinue, {.name = "Ring",
                                          .anchor = Anchor::Center,
                                          .pos = {0, 90},
                                          .size = {400, 400},
                                          .color = Palette::surfaceRaised,
                                          .radius = 200});
  // The whole disc is the button, so the layers above it must let clicks through: the fill and the
  // number have raycastTarget off, the hole blocksClicks.
  s->accelerateButton = ring->addComponent<Button>();
  s->keep(s->accelerateButton->onClick.add([s] { s->AccelerateButtonClick(); }));
  Node* fill = box(ring, "Fill", Anchor::Fill, {}, {-24, -24});
  s->fillAmountImage = fill->addComponent<Image>();
  s->fillAmountImage->color = Palette::video;
  s->fillAmountImage->type = ImageType::Filled;
  s->fillAmountImage->fillMethod = FillMethod::Radial360;
  s->fillAmountImage->fillOrigin = 2;
  s->fillAmountImage->fillClockwise = false;
  // Half of the fill's 376, which makes it a full circle.
  s->fillAmountImage->cornerRadius = 188;
  s->fillAmountImage->raycastTarget = false;
  kit::panel(ring, {.name = "Hole",
                    .anchor = Anchor::Center,
                    .size = {320, 320},
                    .color = Palette::surface,
                    .radius = 160,
                    .blocksClicks = false});
  // The text is only a stand-by; Show and update write the real seconds.
  s->countdownText = label(ring, {.name = "CountdownText",
                                  .text = "3",
                                  .fontSize = type::Display * 1.3f,
                                  .style = FontStyle::Bold,
                                  .size = {300, 200}});
  s->countdownText->raycastTarget = false;
  label(s->goContinue, {.name = "Hint",
                        .text = "Tap the timer to hurry it along",
                        .fontSize = type::Caption,
                        .color = Palette::textMuted,
                        .pos = {0, -160},
                        .size = {760, 50}});
  s->continueButton = button(s->goContinue, {.name = "ContinueButton",
                                             .text = "Revive",
                                             .icon = Icon::Video,
                                             .style = ButtonStyle::Video,
                                             .anchor = Anchor::Bottom,
                                             .pos = {0, 120},
                                             .size = {620, 150},
                                             .fontSize = type::Heading,
                                             .onClick = [s] { s->PlayVideoResurrection(); }});

  // The free offer of the first levels.
  s->goGuide = box(c, "Guide");
  icon(s->goGuide, {.name = "Heart", .icon = Icon::Heart, .size = 260, .color = Palette::danger, .pos = {0, 110}});
  label(s->goGuide, {.name = "GuideText",
                     .text = "Your first revives are on us",
                     .fontSize = type::Body,
                     .color = Palette::textSecondary,
                     .pos = {0, -110},
                     .size = {760, 70}});
  s->goGuideButton = button(s->goGuide, {.name = "GuideButton",
                                         .text = "Revive free",
                                         .icon = Icon::Heart,
                                         .style = ButtonStyle::Primary,
                                         .anchor = Anchor::Bottom,
                                         .pos = {0, 120},
                                         .size = {620, 150},
                                         .fontSize = type::Heading,
                                         .onClick = [s] { s->GuideButtonCilck(); }});
  // Guide and Continue take turns in the same card: Show turns on one and turns off the other.
  s->goGuide->setActive(false);

  // Placed on the panel below the card and not inside Continue, so the box is switched by itself
  // when the countdown's timer fires.
  s->goNoThanks = box(&panel, "NoThanks", Anchor::Bottom, {0, 200}, {520, 120});
  s->noThanksButton = button(
      s->goNoThanks,
      {.name = "NoThanksButton", .text = "No thanks", .style = ButtonStyle::Ghost, .size = {520, 120}, .onClick = [s] {
         s->NoThanksClick();
       }});
  s->goNoThanks->setActive(false);

  // Keys never start a video by themselves: a bare Enter declines once the decline button is
  // up, takes the free revive when that is the offer, and until then hurries the countdown.
  panel.addComponent<FocusScope>()
      ->add(s->accelerateButton)
      .add(s->continueButton)
      .add(s->goGuideButton)
      .add(s->noThanksButton)
      .defaults({s->noThanksButton, s->goGuideButton, s->accelerateButton});

  // The three tips share one spot, and Show hides them all so that none is left over from an
  // earlier death.
  s->goTips = tips(&panel, {.name = "Tips", .text = "Run over", .pos = {0, -620}});
  s->goDiamondTips =
      tips(&panel, {.name = "DiamondTips", .text = "Not enough diamonds", .icon = Icon::Diamond, .pos = {0, -620}});
  s->goContinueTips = tips(&panel, {.name = "ContinueTips",
                                    .text = "No video right now. Try again in a moment",
                                    .icon = Icon::Video,
                                    .pos = {0, -620}});
}

}  // namespace rb
