/*
 * Builds the settlement screen's advert card once on awake and fills it each time a requested
 * advert arrives. ShowNativeAD marks the card as wanted and starts a load; the SDK's callback
 * hands the result to OnNativeLoaded, which shows the card only if it is still wanted. The flag is
 * what ties the two together, because HideNativeAD may run while a load is under way.
 */
#include "ads/NativeAdView.h"

#include "ads/ADUtility.h"
#include "analytics/AnalyticsUtility.h"
#include "platform/core/Log.h"
#include "platform/scene/Node.h"
#include "platform/scene/Ui.h"
#include "platform/sdk/HouseAdView.h"

namespace rb {

void NativeAdView::awake() {
  takeInstance();
  using namespace houseads;
  if (!node()->rectTransform()) node()->addComponent<RectTransform>();
  view_ = rectNode(node(), "NativeAdCard", 0, 0, 1, 1, 0, 0, 0, 0);
  auto* card = view_->addComponent<Image>();
  card->color = Color::hex(0x1c2333);
  card->cornerRadius = 36;
  card->outlineWidth = 3;
  card->outlineColor = Color::white().withAlpha(0.15f);

  // A strip: the advert's picture at the left, its headline over its text beside it.
  Node* art = rectNode(view_, "BodyImage", 0, 0, 0, 1, 110, 0, 180, -20);
  BodyImage = art->addComponent<Image>();
  BodyImage->cornerRadius = 24;
  BodyImage->preserveAspect = true;

  Node* headlineBox = rectNode(view_, "Headline", 0, 0.5f, 1, 1, 50, -4, -340, -8);
  headline_ = label(headlineBox, "Text", "", 44, true);
  headline_->alignment = TextAnchor::LowerLeft;
  Node* bodyBox = rectNode(view_, "Body", 0, 0, 1, 0.5f, 100, 4, -240, -8);
  body_ = label(bodyBox, "Text", "", 32, false);
  body_->alignment = TextAnchor::UpperLeft;
  body_->color = Color::white().withAlpha(0.75f);

  Node* badge = rectNode(view_, "Badge", 1, 1, 1, 1, -65, -35, 90, 50);
  auto* badgeImage = badge->addComponent<Image>();
  badgeImage->color = Color::hex(0xffd54a);
  badgeImage->cornerRadius = 12;
  badgeImage->raycastTarget = false;
  label(badge, "Text", "AD", 30, true)->color = Color::hex(0x1b1b1b);

  // Stays hidden until OnNativeLoaded has a picture and texts to put in it.
  view_->setActive(false);
}

void NativeAdView::onDestroy() { releaseInstance(); }

void NativeAdView::ShowNativeAD() {
  flag = true;
  ADUtility* ads = ADUtility::Instance;
  AdSdk* sdk = ads ? ads->sdk() : nullptr;
  if (!sdk) return;
  // The answer can come after this view is gone, so the callback holds a Ref and gives up when it
  // yields null.
  Ref<NativeAdView> self(this);
  sdk->loadNative(AD_UNIT_ID_Native.empty() ? ads->AD_UNIT_ID_Native : AD_UNIT_ID_Native,
                  [self](std::shared_ptr<NativeAd> loaded, const AdError* err) {
                    auto* v = self.get();
                    if (!v) return;
                    if (!loaded) {
                      log::info("native advert did not load: ", err ? err->message : std::string("unknown"));
                      return;
                    }
                    v->OnNativeLoaded(std::move(loaded));
                  });
}

void NativeAdView::OnNativeLoaded(std::shared_ptr<NativeAd> loaded) {
  adNative = std::move(loaded);
  // HideNativeAD ran during the load: the advert is kept in adNative, but nothing is shown or
  // reported.
  if (!flag) return;
  if (!adNative->images.empty() && BodyImage) {
    BodyImage->sprite = adNative->images.front();
    adNative->registerClickableImage(BodyImage->node());
  }
  if (headline_) headline_->text = adNative->headline;
  if (body_) body_->text = adNative->body;
  if (view_) view_->setActive(true);
  AnalyticsUtility::Track_Ads_Native();
}

void NativeAdView::HideNativeAD() {
  // Clearing the flag also stops a load still under way from bringing the card back.
  flag = false;
  if (view_) view_->setActive(false);
}

}  // namespace rb
