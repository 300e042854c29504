/*
 * Gives the result screens one place for the sound volume and for a currency bar that may be
 * absent. Bar looks the bar up anew on each call, and without one the show and refresh calls do
 * nothing. The two coin flights also need the bar's node to be active in the scene.
 */
#include "screens/rewards/RewardsCommon.h"

#include "platform/scene/Node.h"
#include "profile/GameCacheData.h"
#include "screens/common/ScreenServices.h"
#include "screens/common/TokensUIPanel.h"
#include "screens/rewards/RewardsPorts.h"
#include "ui/InternalUIRootUIPanel.h"

namespace rb::rewards {

float SoundVolume() { return screens::Profile() ? static_cast<float>(screens::Profile()->SoundSwitch()) : 1.f; }

void PlaySound(std::string_view cue) { RewardsPorts::playSound(cue, SoundVolume()); }

namespace {
// The root makes the bar when it starts; a root without one has no bar to show.
TokensUIPanel* Bar() {
  InternalUIRootUIPanel* root = InternalUIRootUIPanel::Instance;
  return root && root->HasPanel(InternalUIRootUIPanel::kTokensUIPanel) ? root->GetTokensUIPanel() : nullptr;
}
}  // namespace

void ShowTokens(bool isShow) {
  if (TokensUIPanel* tokens = Bar()) tokens->ShowHide(isShow);
}

void RefreshTokens() {
  if (TokensUIPanel* tokens = Bar()) tokens->UpDateCurrencyData();
}

void SettlementGoldAnimator(Vec3 start, std::function<void()> landed) {
  TokensUIPanel* tokens = Bar();
  if (tokens && tokens->node()->activeInHierarchy()) {
    tokens->SettlementGoldAnimator(start, std::move(landed));
    return;
  }
  // No flight can be shown, so the callback runs at once, inside this call. Callers rely on it to
  // move on.
  if (landed) landed();
}

void ChallengeLevelGoldAnimator(Vec3 start, std::function<void()> landed) {
  TokensUIPanel* tokens = Bar();
  if (tokens && tokens->node()->activeInHierarchy()) {
    tokens->ChallengeLevelGoldAnimator(start, std::move(landed));
    return;
  }
  if (landed) landed();
}

}  // namespace rb::rewards
