// The rewarded advert placements. A member's name is the placement name the ad SDK gets, so
// the names are part of what the game reports and must not change.
#pragma once

#include <array>
#include <string_view>

namespace rb {

// The values run from 0 to 24 without a gap because ToString uses them as indices into
// kRewardADSceneNames. A new member takes the next value at the end, and its name goes to the end
// of the array; inserting one in the middle would shift the names of those after it.
enum class RewardADScene {
  Unlock_Main_Level = 0,
  Unlock_Settle_Level = 1,
  Unlock_Settle_Next_Level = 2,
  Death_Resurrection = 3,
  Add_Hp = 4,
  Diamond_Collection = 5,
  Shop_Diamond_Collection = 6,
  Daily_Reward = 7,
  New_Song_Recommendation = 8,
  Star_Double_Rewards = 9,
  Lucky_Turntable = 10,
  Settle_Gold_Coin_Chest = 11,
  Settle_Diamond_Chest = 12,
  Settle_Lucky_Turntable = 13,
  Unlock_Scene_Theme = 14,
  Settle_Skin = 15,
  Skin_Store = 16,
  Level_Progress_Reward = 17,
  Login_Reward = 18,
  Push_Reward = 19,
  Challenge_Level = 20,
  Activites = 21,
  Monopoly = 22,
  GoldUI = 23,
  PlayDice = 24,
};

// Same order and spelling as the enumeration: Settle_Skin is 15 and finds its name in the
// sixteenth entry. The size is written out, so a surplus name fails to compile, but a forgotten
// one compiles and leaves an empty view at the end. Raise the 25 together with the enumeration.
inline constexpr std::array<std::string_view, 25> kRewardADSceneNames = {"Unlock_Main_Level",
                                                                         "Unlock_Settle_Level",
                                                                         "Unlock_Settle_Next_Level",
                                                                         "Death_Resurrection",
                                                                         "Add_Hp",
                                                                         "Diamond_Collection",
                                                                         "Shop_Diamond_Collection",
                                                                         "Daily_Reward",
                                                                         "New_Song_Recommendation",
                                                                         "Star_Double_Rewards",
                                                                         "Lucky_Turntable",
                                                                         "Settle_Gold_Coin_Chest",
                                                                         "Settle_Diamond_Chest",
                                                                         "Settle_Lucky_Turntable",
                                                                         "Unlock_Scene_Theme",
                                                                         "Settle_Skin",
                                                                         "Skin_Store",
                                                                         "Level_Progress_Reward",
                                                                         "Login_Reward",
                                                                         "Push_Reward",
                                                                         "Challenge_Level",
                                                                         "Activites",
                                                                         "Monopoly",
                                                                         "GoldUI",
                                                                         "PlayDice"};

// The placement name of a member; empty for a value outside the enumeration.
constexpr std::string_view ToString(RewardADScene s) {
  // The unsigned cast turns a negative value into a very large one, so the single upper bound
  // below rejects both ends: 24 gives "PlayDice", while 25 and -1 give an empty view.
  const auto i = static_cast<size_t>(s);
  // The views point at string literals, so the result stays valid for the whole run. The empty
  // view has a null data(), so check empty() before passing it on as a C string.
  return i < kRewardADSceneNames.size() ? kRewardADSceneNames[i] : std::string_view{};
}

// Passed by screens with the ads type; it changes nothing.
enum class SceneType { External = 0, Internal = 1 };

}  // namespace rb
