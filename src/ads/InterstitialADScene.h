// The interstitial placements; a member's name is the placement name the ad SDK gets.
#pragma once

#include <array>
#include <string_view>

namespace rb {

enum class InterstitialADScene {
  StartUI_Return_Home = 0,
  Stop_Return_Settle = 1,
  Death_Return_Settle = 2,
  Game_Success_Return_Settle = 3,
};

inline constexpr std::array<std::string_view, 4> kInterstitialADSceneNames = {
    "StartUI_Return_Home", "Stop_Return_Settle", "Death_Return_Settle", "Game_Success_Return_Settle"};

constexpr std::string_view ToString(InterstitialADScene s) {
  const auto i = static_cast<size_t>(s);
  return i < kInterstitialADSceneNames.size() ? kInterstitialADSceneNames[i] : std::string_view{};
}

}  // namespace rb
