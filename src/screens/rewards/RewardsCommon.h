// Small shared pieces of the result screens: their sounds and the currency bar as they use it.
// Keys are the focus's (ui/Focus.h); the services the screens read are screens/common's.
#pragma once

#include <functional>
#include <string_view>

#include "platform/core/Math.h"

namespace rb::rewards {

// 1 with sound on, 0 with it off (1 without a profile).
float SoundVolume();
void PlaySound(std::string_view cue);

// The currency bar of the panel root shown or hidden, and its coin flight from a canvas point
// (landing at once while no bar is up).
void ShowTokens(bool isShow);
// The bar counts up to the player's gold (a payment without a coin flight).
void RefreshTokens();
void SettlementGoldAnimator(Vec3 start, std::function<void()> landed);
void ChallengeLevelGoldAnimator(Vec3 start, std::function<void()> landed);

}  // namespace rb::rewards
