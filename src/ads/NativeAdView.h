// The native advert card of the settlement screen (part of its template). The card is built
// under this view's node, filling it, and starts hidden; it is shown once a requested native
// advert has loaded and is still wanted, with the advert's first image in BodyImage. The view
// woken last is `Instance`.
#pragma once

#include <memory>
#include <string>

#include "platform/core/Instance.h"
#include "platform/scene/Component.h"
#include "platform/sdk/AdSdk.h"

namespace rb {

class Image;
class Text;

class NativeAdView : public Behaviour, public InstanceSlot<NativeAdView> {
 public:
  // With no unit of its own the view asks for the ad service's native unit.
  explicit NativeAdView(std::string nativeUnitId = {}) : AD_UNIT_ID_Native(std::move(nativeUnitId)) {}

  std::shared_ptr<NativeAd> adNative;
  Image* BodyImage = nullptr;
  bool flag = false;
  std::string AD_UNIT_ID_Native;

  void awake() override;
  void onDestroy() override;

  void ShowNativeAD();
  void HideNativeAD();

  Node* view() const { return view_; }
  Text* headline() const { return headline_; }

 private:
  void OnNativeLoaded(std::shared_ptr<NativeAd> loaded);
  Node* view_ = nullptr;
  Text* headline_ = nullptr;
  Text* body_ = nullptr;
};

}  // namespace rb
