/*
 * Draws one full-screen advert and runs its countdown. awake builds the widgets, start announces
 * the view, update counts down, and refreshTexts turns the current state into texts and button
 * visibility. The kind decides what the end of the countdown brings: a reward, a close button or
 * closing by itself. Every way out goes through close, which destroys the node and then tells the
 * owner.
 */
#include "platform/sdk/HouseAdView.h"

#include <cmath>

#include "platform/core/Input.h"
#include "platform/core/Math.h"
#include "platform/core/Time.h"
#include "platform/scene/Node.h"
#include "platform/scene/RectTransform.h"
#include "platform/scene/Ui.h"

namespace rb {

namespace houseads {

// ax and ay are anchors as fractions of the parent. Where a pair is equal, w or h is the real
// size; where they differ, it is added to the span between them, so anchors 0 and 1 with w = -80
// give the parent's width less 80 px.
Node* rectNode(Node* parent, const std::string& name, float ax0, float ay0, float ax1, float ay1, float px, float py,
               float w, float h) {
  Node* n = parent->createChild(name);
  auto* r = n->addComponent<RectTransform>();
  r->anchorMin = {ax0, ay0};
  r->anchorMax = {ax1, ay1};
  r->anchoredPosition = {px, py};
  r->sizeDelta = {w, h};
  return n;
}

// The text box fills its parent exactly, so the parent's size sets the room the text has.
Text* label(Node* parent, const std::string& name, const std::string& text, float size, bool bold) {
  Node* n = rectNode(parent, name, 0, 0, 1, 1, 0, 0, 0, 0);
  auto* t = n->addComponent<Text>();
  t->text = text;
  t->fontSize = size;
  t->fontStyle = bold ? FontStyle::Bold : FontStyle::Regular;
  t->bestFit = true;
  return t;
}

}  // namespace houseads

// Negative input is shown as zero: -2 gives "0 s".
std::string AdCountdownText(int seconds) { return std::to_string(seconds < 0 ? 0 : seconds) + " s"; }

namespace {

Color darker(Color c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }

}  // namespace

// A negative duration becomes 0, which ends the countdown in the first update.
HouseAdView::HouseAdView(HouseAdKind kind, HouseAdCreative creative, float seconds)
    : kind_(kind), creative_(std::move(creative)), seconds_(seconds > 0 ? seconds : 0), remaining_(seconds_) {
  wantUpdate();
}

void HouseAdView::awake() {
  using namespace houseads;
  // Opened between a press and its release, or after a press this frame that the pointer
  // routing may not have seen yet.
  pressBeforeOpen_ = Input::pointerHeld() || Input::pointerPressedThisFrame();
  Node* root = node();
  if (RectTransform* r = root->rectTransform()) r->stretch();

  // The backdrop takes every click, so nothing behind the advert reacts.
  auto* backdrop = root->addComponent<Image>();
  backdrop->color = Color::hex(0x0b0f1a).withAlpha(0.97f);

  const Color accent = Color::hex(creative_.color);
  Node* card = rectNode(root, "Card", 0.5f, 0.5f, 0.5f, 0.5f, 0, 40, 860, 1180);
  auto* cardImage = card->addComponent<Image>();
  cardImage->color = accent;
  cardImage->gradientBottom = darker(accent, 0.35f);
  cardImage->cornerRadius = 56;
  // Decorative images are taken out of pointer hits; the backdrop and the close button's image are
  // left to receive them.
  cardImage->raycastTarget = false;

  Node* badge = rectNode(card, "Badge", 0, 1, 0, 1, 110, -70, 140, 64);
  auto* badgeImage = badge->addComponent<Image>();
  badgeImage->color = Color::hex(0xffd54a);
  badgeImage->cornerRadius = 32;
  badgeImage->raycastTarget = false;
  label(badge, "Text", kind_ == HouseAdKind::AppOpen ? "Ad" : "AD", 36, true)->color = Color::hex(0x1b1b1b);

  Node* art = rectNode(card, "Art", 0.5f, 1, 0.5f, 1, 0, -420, 560, 560);
  auto* artImage = art->addComponent<Image>();
  artImage->color = Color::white().withAlpha(0.18f);
  // Half of the 560 px side, which rounds the square into a circle.
  artImage->cornerRadius = 280;
  artImage->raycastTarget = false;
  label(art, "Note", "\xE2\x99\xAA", 300, true);  // a music note

  Node* titleBox = rectNode(card, "Title", 0, 0, 1, 0, 0, 420, -80, 150);
  label(titleBox, "Text", creative_.title, 96, true);
  Node* subBox = rectNode(card, "Subtitle", 0, 0, 1, 0, 0, 300, -80, 90);
  label(subBox, "Text", creative_.subtitle, 52, false)->color = Color::white().withAlpha(0.85f);
  Node* tagBox = rectNode(card, "Tagline", 0, 0, 1, 0, 0, 150, -80, 80);
  label(tagBox, "Text", kind_ == HouseAdKind::AppOpen ? "Welcome back to Railbeat" : "Now on Railbeat: tap to the beat",
        44, false)
      ->color = Color::white().withAlpha(0.7f);

  Node* countdownBox = rectNode(root, "Countdown", 0, 1, 0, 1, 230, -110, 380, 110);
  auto* pill = countdownBox->addComponent<Image>();
  pill->color = Color::black().withAlpha(0.55f);
  pill->cornerRadius = 55;
  pill->raycastTarget = false;
  countdown_ = label(countdownBox, "Text", "", 48, true);

  Node* statusBox = rectNode(root, "Status", 0, 0, 1, 0, 0, 230, -120, 100);
  status_ = label(statusBox, "Text", "", 52, true);
  status_->color = Color::hex(0xffd54a);

  closeNode_ = rectNode(root, "CloseButton", 1, 1, 1, 1, -210, -110, 340, 110);
  auto* closeImage = closeNode_->addComponent<Image>();
  closeImage->color = Color::white().withAlpha(0.92f);
  closeImage->cornerRadius = 55;
  closeButton_ = closeNode_->addComponent<Button>();
  closeButton_->setTargetGraphic(closeImage);
  closeLabel_ = label(closeNode_, "Text", "", 44, true);
  closeLabel_->color = Color::hex(0x1b1b1b);
  // The click handler goes through a Ref, so it does nothing if the view no longer exists. The
  // earlier-press test sits here and not in close, so a direct call to close is not held back by
  // it.
  Ref<HouseAdView> self(this);
  keep(closeButton_->onClick.add([self] {
    if (auto* v = self.get(); v && !v->pressBeforeOpen_) v->close();
  }));
  // Must come last, as it writes to the labels and the button created above.
  refreshTexts();
}

// Handlers have to be set by now: onShown is fired here once and not repeated.
void HouseAdView::start() {
  if (onShown) onShown();
}

void HouseAdView::update() {
  // The pointer routing has dealt with this frame's release before behaviours update.
  if (pressBeforeOpen_ && !Input::pointerHeld()) pressBeforeOpen_ = false;
  // Stands after the press check on purpose: an interstitial's button is used after the countdown,
  // so an earlier press must still be cleared then.
  if (closed_ || countdownDone_) return;
  remaining_ -= Time::unscaledDeltaTime();
  if (remaining_ <= 0) {
    remaining_ = 0;
    // Set before the reward is reported; later updates return early, so the reward is granted
    // once.
    countdownDone_ = true;
    if (kind_ == HouseAdKind::Rewarded) {
      rewarded_ = true;
      if (onRewarded) onRewarded();
    }
    refreshTexts();
    if (kind_ == HouseAdKind::AppOpen) close();
    return;
  }
  refreshTexts();
}

bool HouseAdView::closeVisible() const { return closeNode_ && closeNode_->activeSelf(); }

const std::string& HouseAdView::countdownText() const {
  // The function returns a reference, so the fallback must outlive the call.
  static const std::string empty;
  return countdown_ ? countdown_->text : empty;
}

// Seconds are rounded up: 2.3 left shows "3 s", while 4.0005 shows "4 s" thanks to the allowance.
// Before awake there are no widgets, and the call does nothing.
void HouseAdView::refreshTexts() {
  if (!countdown_) return;
  // The small allowance keeps float steps of the frame time from showing a second too many.
  const int secs = static_cast<int>(std::ceil(remaining_ - 1e-3f));
  switch (kind_) {
    case HouseAdKind::Rewarded:
      countdown_->text = rewarded_ ? "Reward earned" : AdCountdownText(secs);
      status_->text = rewarded_ ? "Reward granted!" : "Watch to the end for your reward; skipping forfeits it";
      closeLabel_->text = rewarded_ ? "Close" : "Skip";
      closeNode_->setActive(true);
      break;
    case HouseAdKind::Interstitial:
      countdown_->text = countdownDone_ ? "" : AdCountdownText(secs);
      // Switches the pill behind the text, not just the text, so no empty shape remains.
      countdown_->node()->parent()->setActive(!countdownDone_);
      status_->text = "";
      closeLabel_->text = "Close";
      // Matches the rule in close, which refuses an interstitial until the same flag is set.
      closeNode_->setActive(countdownDone_);
      break;
    case HouseAdKind::AppOpen:
      countdown_->text = AdCountdownText(secs);
      status_->text = "Closes by itself";
      closeLabel_->text = "Continue";
      closeNode_->setActive(true);
      break;
  }
}

// Runs to the end at most once. closed_ is set before anything else happens, so a handler that
// calls close again returns at once.
void HouseAdView::close() {
  if (closed_) return;
  if (kind_ == HouseAdKind::Interstitial && !countdownDone_) return;  // no way out before the countdown ends
  closed_ = true;
  // Moved to a local first, because destroying the node may take this object and its members with
  // it. Nothing after that line may use a member.
  auto done = std::move(onClosed);
  node()->destroy();
  if (done) done();
}

}  // namespace rb
