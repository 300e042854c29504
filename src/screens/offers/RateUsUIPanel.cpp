/*
 * Takes a star rating, sends a high one to the platform's review flow, and gives a gold reward
 * afterwards. One card holds three stages, goRate, goWaiting and goReward, and the handlers switch
 * between them. SubmitButtonClick ends the visit at three stars or fewer; above that it runs two
 * asynchronous review calls that end in ShowReward, and GetButtonClick then adds the gold.
 * reviewing_ is up while those calls are out and blocks the stars, the rate stage's buttons and
 * Escape.
 */
#include "screens/offers/RateUsUIPanel.h"

#include "analytics/AnalyticsUtility.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/scene/Node.h"
#include "platform/scene/RectTransform.h"
#include "platform/scene/Ui.h"
#include "platform/sdk/SdkPorts.h"
#include "profile/GameCacheData.h"
#include "screens/common/ScreenServices.h"
#include "screens/common/TokensUIPanel.h"
#include "screens/offers/ReviewCardUIPanel.h"
#include "ui/Focus.h"
#include "ui/InternalUIRootUIPanel.h"
#include "ui/UIAnimation.h"
#include "ui/kit/Kit.h"

namespace rb {

bool RateUsUIPanel::IsOpen() const { return node()->activeSelf(); }

void RateUsUIPanel::Show() {
  reviewing_ = false;
  node()->setActive(true);
  node()->setAsLastSibling();
  if (goReward) goReward->setActive(false);
  if (goWaiting) goWaiting->setActive(false);
  if (goRate) goRate->setActive(true);
  if (reviewCard && reviewCard->IsOpen()) reviewCard->CancelClick();
  // The rating starts at five, so submitting without touching a star goes on to the review flow.
  // LightStars has to follow, since it paints from this number.
  starNumber = 5;
  LightStars();
  // Uses the same constant that GetButtonClick pays, so the amount shown and the amount added
  // agree; it replaces the template's starting text.
  if (rewardText) rewardText->text = "X" + std::to_string(kRewardGold);
  if (entry) entry->Play({}, 0);
  AnalyticsUtility::Track_Rate_Us_Open();
}

// The icons are text glyphs, so a star is lit by changing its character and colour. With
// starNumber 4, indexes 0 to 3 are filled and index 4 is an outline.
void RateUsUIPanel::LightStars() {
  for (size_t i = 0; i < starList.size(); ++i) {
    if (!starList[i]) continue;
    const bool lit = static_cast<int>(i) < starNumber;
    starList[i]->text = kit::glyph(lit ? kit::Icon::Star : kit::Icon::StarOutline);
    starList[i]->color = lit ? kit::Palette::gold : kit::Palette::textMuted;
  }
}

void RateUsUIPanel::ButtonClick(int value) {
  // Values outside 1 to 5 are ignored, and so is a tap on the star that already sets the rating.
  if (reviewing_ || value < 1 || value > 5 || value == starNumber) return;
  starNumber = value;
  LightStars();
}

void RateUsUIPanel::NotNowButtonClick() {
  if (reviewing_ || !goRate || !goRate->activeSelf()) return;
  // Zero marks a visit closed without a rating; submitted ratings are reported as 1 or more.
  AnalyticsUtility::Track_Rate_Us_Close(0);
  Hide();
}

void RateUsUIPanel::SubmitButtonClick() {
  if (reviewing_ || !goRate || !goRate->activeSelf()) return;
  // Three stars report and close with no reward; four go on to the review flow.
  if (starNumber <= 3) {
    AnalyticsUtility::Track_Rate_Us_Close(starNumber);
    Hide();
    return;
  }
  // A platform without a review service still leads to the reward stage.
  ReviewService* review = SdkPorts::review.get();
  if (!review) {
    log::warn("rate us: this platform has no review service; on to the reward");
    ShowReward();
    return;
  }
  // Raised before the request goes out: if the service answered at once, ShowReward would lower
  // the flag, and raising it afterwards would leave the screen blocked.
  reviewing_ = true;
  if (goRate) goRate->setActive(false);
  if (goWaiting) goWaiting->setActive(true);
  // The review flow answers later; the screen may be gone by then.
  Ref<RateUsUIPanel> self(this);
  review->requestReviewFlow([self](int error, ReviewInfo info) {
    if (!self.get()) return;
    if (error != 0) {
      log::warn("rate us: the review flow could not be requested (error ", error, ")");
      self->ShowReward();
      return;
    }
    // Fetched again instead of capturing the earlier pointer, since the port may hold something
    // else by the time the answer comes.
    ReviewService* service = SdkPorts::review.get();
    if (!service) {
      self->ShowReward();
      return;
    }
    service->launchReviewFlow(info, [self](int launchError) {
      // A launch error is only logged; the reward follows whether or not the flow succeeded.
      if (launchError != 0) log::warn("rate us: the review flow ended with error ", launchError);
      if (RateUsUIPanel* p = self.get()) p->ShowReward();
    });
  });
}

void RateUsUIPanel::ShowReward() {
  // Lowered even when the screen has been closed meanwhile; the check below then keeps a late
  // answer from switching the stages of a closed panel.
  reviewing_ = false;
  if (!IsOpen()) return;
  if (goRate) goRate->setActive(false);
  if (goWaiting) goWaiting->setActive(false);
  if (goReward) goReward->setActive(true);
}

void RateUsUIPanel::GetButtonClick() {
  // The reward is given only while its stage is up. The stage is switched off below before the
  // gold is added, so a second tap stops here.
  if (!goReward || !goReward->activeSelf()) return;
  GameCacheData* profile = screens::Profile();
  // Ratings of four and five are reported here, on collecting; lower ones were already reported by
  // SubmitButtonClick.
  AnalyticsUtility::Track_Rate_Us_Close(starNumber);
  const Vec3 from = screens::CanvasPoint(rewardIcon ? rewardIcon : node());
  goReward->setActive(false);
  // Without a profile no gold is added and nothing is tracked as earned, but the screen still
  // closes.
  if (profile) {
    const int total = profile->PlayerGoldUpdate(IncreaseOrDecrease::Increase, kRewardGold);
    AnalyticsUtility::Track_Coins_Get(total, kRewardGold, "Rate", screens::CurrentSongId(), false);
  }
  using Root = InternalUIRootUIPanel;
  if (Root* root = Root::Instance; root && root->HasPanel(Root::kTokensUIPanel)) {
    TokensUIPanel* bar = root->GetTokensUIPanel();
    // Comes after the gold update, so the bar works from the new total: coins fly to a visible
    // bar, a hidden one is only refreshed.
    if (bar->node()->activeInHierarchy())
      bar->SettlementGoldAnimator(from);
    else
      bar->UpDateCurrencyData();
  }
  Hide();
}

void RateUsUIPanel::Hide() {
  reviewing_ = false;
  node()->setActive(false);
}

void RateUsUIPanel::update() {
  if (!Input::keyPressed(Key::Escape) || reviewing_ || (reviewCard && reviewCard->IsOpen())) return;
  // Escape works on the rate stage alone, so it cannot dismiss a reward that has not been
  // collected. The key is taken last, only when it will be used.
  if (goRate && goRate->activeInHierarchy() && focus::TakeKey(node())) NotNowButtonClick();
}

// ---- the template -----------------------------------------------------------------------------

void RateUsUIPanel::BuildTemplate(Node& panel) {
  using namespace kit;
  panel.rectTransform()->stretch();
  auto* p = panel.addComponent<RateUsUIPanel>();
  Popup pop = popup(&panel, {.name = "Window", .title = "Enjoying the music?", .size = {920, 1080}});
  p->entry = pop.entry;
  Node* card = pop.card;

  p->goRate = box(card, "Rate");
  label(p->goRate, {.name = "Question",
                    .text = "Rate us!",
                    .fontSize = type::Heading,
                    .style = FontStyle::Bold,
                    .pos = {0, 250},
                    .size = {800, 90}});
  for (int i = 0; i < 5; ++i) {
    const int value = i + 1;
    // Stars stand 155 apart around the centre: i = 0 gives -310, i = 2 gives 0 and i = 4 gives
    // 310. Slots 145 wide leave a gap of 10.
    Node* slot = box(p->goRate, "Star" + std::to_string(value), Anchor::Center, {static_cast<float>(i - 2) * 155.f, 80},
                     {145, 145});
    // The button fills the slot, so the tap area is wider than the 125 icon. The lambda copies
    // value, which keeps each star's own number after the loop.
    p->starButtons[static_cast<size_t>(i)] = button(slot, {.name = "StarButton",
                                                           .style = ButtonStyle::Ghost,
                                                           .anchor = Anchor::Fill,
                                                           .size = {0, 0},
                                                           .onClick = [p, value] { p->ButtonClick(value); }});
    p->starList[static_cast<size_t>(i)] =
        icon(slot, {.name = "StarIcon", .icon = Icon::Star, .size = 125, .color = Palette::gold});
  }
  p->submitButton = button(p->goRate, {.name = "SubmitButton",
                                       .text = "Submit",
                                       .style = ButtonStyle::Primary,
                                       .anchor = Anchor::Bottom,
                                       .pos = {0, 210},
                                       .size = {520, 140},
                                       .onClick = [p] { p->SubmitButtonClick(); }});
  p->notNowButton = button(p->goRate, {.name = "NotNowButton",
                                       .text = "Not now",
                                       .style = ButtonStyle::Ghost,
                                       .anchor = Anchor::Bottom,
                                       .pos = {0, 60},
                                       .size = {400, 120},
                                       .onClick = [p] { p->NotNowButtonClick(); }});

  // Only the label's node is kept, because its text is fixed and the handlers just switch it on
  // and off.
  p->goWaiting = label(card, {.name = "WaitingText",
                              .text = "Thank you!",
                              .fontSize = type::Heading,
                              .color = Palette::textSecondary,
                              .size = {800, 90}})
                     ->node();
  p->goWaiting->setActive(false);

  p->goReward = box(card, "Reward");
  label(p->goReward, {.name = "Thanks",
                      .text = "Thank you for your rating!",
                      .fontSize = type::Body,
                      .style = FontStyle::Bold,
                      .pos = {0, 250},
                      .size = {800, 90}});
  p->rewardIcon =
      icon(p->goReward, {.name = "RewardIcon", .icon = Icon::Coin, .size = 220, .color = Palette::gold, .pos = {0, 60}})
          ->node();
  p->rewardText = label(p->goReward, {.name = "RewardText",
                                      .text = "X1000",
                                      .fontSize = type::Heading,
                                      .style = FontStyle::Bold,
                                      .color = Palette::gold,
                                      .pos = {0, -110},
                                      .size = {500, 90},
                                      .shadow = true});
  p->getButton = button(p->goReward, {.name = "GetButton",
                                      .text = "Collect",
                                      .icon = Icon::Coin,
                                      .style = ButtonStyle::Gold,
                                      .anchor = Anchor::Bottom,
                                      .pos = {0, 90},
                                      .size = {520, 150},
                                      .onClick = [p] { p->GetButtonClick(); }});
  p->goReward->setActive(false);

  auto* scope = panel.addComponent<FocusScope>();
  for (Button* b : p->starButtons) scope->add(b);
  // One default for each stage that has buttons: "Not now" while rating, "Collect" once the reward
  // is up.
  scope->add(p->submitButton).add(p->notNowButton).add(p->getButton).defaults({p->notNowButton, p->getButton});
  // Over everything of the screen: the review card the desktop's review flow opens.
  p->reviewCard = ReviewCardUIPanel::Build(&panel);
}

}  // namespace rb
