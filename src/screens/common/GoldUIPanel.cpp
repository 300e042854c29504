/*
 * Offers the gold amount held in the profile for a rewarded video and pays it out when the video
 * is rewarded. Init fills in the window and opens it, the button asks for the video, and the
 * answer comes back either to PlayVideoRewards or to the tip. The day's count also lives in the
 * profile, so Init and the payout each read it there and refresh the button and the counter from
 * it.
 */
#include "screens/common/GoldUIPanel.h"

#include <string>

#include "ads/AdvertisingVideoController.h"
#include "analytics/AnalyticsUtility.h"
#include "platform/core/Input.h"
#include "platform/core/Time.h"
#include "platform/scene/Node.h"
#include "profile/GameCacheData.h"
#include "screens/common/RewardedVideo.h"
#include "screens/common/ScreenServices.h"
#include "screens/common/TokensUIPanel.h"
#include "ui/Focus.h"
#include "ui/InternalUIRootUIPanel.h"
#include "ui/UIAnimation.h"
#include "ui/kit/Kit.h"

namespace rb {

void GoldUIPanel::BuildTemplate(Node& panel) {
  auto* p = panel.addComponent<GoldUIPanel>();
  // The popup supplies the card, the close button and the entry animation. The pointers kept here
  // are what Init, Show and the payout work on later.
  kit::Popup pop = kit::popup(
      &panel, {.name = "Window", .title = "Free gold", .size = {900, 1000}, .onClose = [p] { p->CloseButton(); }});
  p->goBG = pop.card;
  p->closeButton = pop.closeButton;
  p->entry = pop.entry;
  Node* card = pop.card;
  kit::icon(card,
            {.name = "Coins", .icon = kit::Icon::Coin, .size = 260, .color = kit::Palette::gold, .pos = {0, 170}});
  p->startVec = card->find("Coins");
  p->goldText = kit::label(card, {.name = "GoldText",
                                  .text = "0",
                                  .fontSize = kit::type::Display,
                                  .style = FontStyle::Bold,
                                  .color = kit::Palette::gold,
                                  .pos = {0, -40},
                                  .size = {700, 140},
                                  .shadow = true});
  kit::label(card, {.name = "Hint",
                    .text = "Watch a short video to collect this gold.",
                    .fontSize = kit::type::Label,
                    .color = kit::Palette::textSecondary,
                    .pos = {0, -150},
                    .size = {760, 80}});
  p->getButton = kit::button(card, {.name = "GetButton",
                                    .text = "Watch & collect",
                                    .icon = kit::Icon::Video,
                                    .style = kit::ButtonStyle::Video,
                                    .anchor = kit::Anchor::Bottom,
                                    .pos = {0, 120},
                                    .size = {600, 150},
                                    .onClick = [p] { p->GetButtonClick(); }});
  p->goRed = kit::panel(card, {.name = "Left",
                               .anchor = kit::Anchor::Bottom,
                               .pos = {0, 40},
                               .size = {360, 64},
                               .color = kit::Palette::surfaceRaised,
                               .radius = 32,
                               .blocksClicks = false});
  kit::label(p->goRed, {.name = "Caption",
                        .text = "Videos left today",
                        .fontSize = kit::type::Caption,
                        .color = kit::Palette::textSecondary,
                        .align = TextAnchor::MiddleLeft,
                        .anchor = kit::Anchor::Left,
                        .pos = {28, 0},
                        .size = {260, 64}});
  p->redText = kit::label(p->goRed, {.name = "RedText",
                                     .text = "5",
                                     .fontSize = kit::type::Label,
                                     .style = FontStyle::Bold,
                                     .color = kit::Palette::gold,
                                     .anchor = kit::Anchor::Right,
                                     .pos = {-24, 0},
                                     .size = {60, 64}});
  p->goTips = kit::tips(card, {.name = "Tips",
                               .text = "No video right now. Try again in a moment.",
                               .anchor = kit::Anchor::Bottom,
                               .pos = {0, 300},
                               .size = {780, 110}});
  // The video is the player's choice to make: a bare Enter closes the offer.
  panel.addComponent<FocusScope>()->add(p->getButton).add(p->closeButton).defaults({p->closeButton});
}

void GoldUIPanel::Init(bool isAuto) {
  GameCacheData* profile = screens::Profile();
  // While the profile's isSettlement is set the window sits 130 pixels higher, at 190 instead of
  // 60.
  if (goBG && goBG->rectTransform())
    goBG->rectTransform()->anchoredPosition = (profile && profile->isSettlement) ? Vec2{0, 190} : Vec2{0, 60};
  // A tip left from an earlier failed video must not greet the player on the next opening.
  if (goTips) goTips->node()->setActive(false);
  if (goldText) goldText->text = kit::numberText(profile ? profile->goldUINumber : 0);

  int n = 0;
  if (profile) {
    // The reset has to come before the read, or an earlier day's count would still use up today's
    // videos. Without a profile n stays 0 and the offer opens with all five.
    profile->GoldAdNumberDailyReset();
    n = profile->GoldAdNumber();
  }
  if (n < kDailyVideos) {
    AnalyticsUtility::Track_Ads_Show("AdGold", screens::CurrentSongId());
    if (getButton) getButton->node()->setActive(true);
    if (goRed) goRed->setActive(true);
  } else {
    // An automatic opening ends here, before Show, so a hidden panel stays hidden. A player's own
    // opening goes on, with the button and the counter hidden.
    if (isAuto) return;
    if (getButton) getButton->node()->setActive(false);
    if (goRed) goRed->setActive(false);
  }
  // With two videos used the counter shows 5 - 2 = 3.
  if (redText) redText->text = std::to_string(kDailyVideos - n);
  Show();
}

void GoldUIPanel::Show() {
  node()->setActive(true);
  // Last among its siblings, the panel is drawn over the others in its layer.
  node()->setAsLastSibling();
  if (entry) entry->Play({}, 0);
}

void GoldUIPanel::Hide() { node()->setActive(false); }

// Only the rewarded and failed answers are given. An advert that is closed, or that could not be
// shown after all, brings no answer here and leaves the panel open as it was.
void GoldUIPanel::GetButtonClick() {
  screens::PlayRewardedVideo<GoldUIPanel>(
      this, {.placement = RewardADScene::GoldUI, .track = "AdGold", .song = screens::CurrentSongId()},
      &GoldUIPanel::PlayVideoRewards, &GoldUIPanel::FilailTips);
}

// Pays the gold, closes the window, sends the coins to the bar and then counts the video. Without
// a profile nothing happens, not even the closing.
void GoldUIPanel::PlayVideoRewards() {
  GameCacheData* profile = screens::Profile();
  if (!profile) return;
  const int amount = profile->goldUINumber;
  // The profile is credited before the coins fly, because the bar reads its new total from the
  // profile when the first coin lands.
  const int after = profile->PlayerGoldUpdate(IncreaseOrDecrease::Increase, amount);
  AnalyticsUtility::Track_Coins_Get(after, amount, "Gold", screens::CurrentSongId(), false);
  const Vec3 from = screens::CanvasPoint(startVec);
  Hide();
  TokensUIPanel* bar = InternalUIRootUIPanel::Instance ? InternalUIRootUIPanel::Instance->GetTokensUIPanel() : nullptr;
  // Without the bar only the flight is lost; the gold is already in the profile and the video is
  // still counted.
  if (bar) bar->GoldAnimator(from, {});

  // m is the count before this video. With m = 1, 2 is stored and the counter shows 5 - 1 - 1 = 3.
  // With m = 4, 5 is stored, the counter reaches 0 and the offer is used up.
  const int m = profile->GoldAdNumber();
  profile->SetGoldAdNumber(m + 1);
  if (m + 1 >= kDailyVideos) {
    // The bar sets its red dot in its own Init, so using the last video has to switch it off from
    // here.
    if (bar) bar->RedPointShowHide(false);
    if (getButton) getButton->node()->setActive(false);
    if (goRed) goRed->setActive(false);
  }
  if (redText) redText->text = std::to_string(kDailyVideos - 1 - m);
}

void GoldUIPanel::FilailTips() {
  if (goTips) goTips->Replay();
}

void GoldUIPanel::update() {
  // The focus is asked for the key only on a frame where Escape was pressed, and the panel closes
  // only if it is granted.
  if (Input::keyPressed(Key::Escape) && focus::TakeKey(node())) CloseButton();
}

}  // namespace rb
