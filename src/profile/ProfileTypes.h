// The records and enumerations of the meta game that the profile carries: roles, reward
// tables, board cells and star rewards. Pictures are asset keys, resolved by the screens.
#pragma once

#include <string>
#include <vector>

namespace rb {

// Direction of every currency change.
enum class IncreaseOrDecrease { Increase = 0, Decrease = 1 };

enum class RweardType {
  Gold = 0,
  Diamond = 1,
  MusicItem = 2,
  GoldAddDiamond = 3,
  GoldAddMusicItem = 4,
  DiamondAddMusicItem = 5,
  GoldDiamondAddMusicItem = 6,
  Role = 7,
};

// Prize kind shared by the reward features. `Diamond` prizes are paid in gold everywhere.
enum class LandRweardType { None = 0, Diamond = 1, Role = 2, Music = 3, Free = 4, DiamondAndRole = 5 };

enum class RoleUnlockType {
  None = 0,
  Gold = 1,
  Advertising = 2,
  GameNumber = 3,
  Reward = 4,
  Lottery = 5,
  Login = 6,
  Monopoly = 7,
  PlayDice = 8,
};

enum class AttributeType { None = 0, Gold = 1, Hp = 2 };

// Which body of the runner is shown (the level's runner keeps it).
enum class RoleShowType { Main = 0, Sub = 1, MainSub = 2 };

// Which screen built a song row.
enum class InitMusicItemType { Home = 0, Settlement = 1 };

// One role (a runner skin).
struct RoleAssets {
  std::string Name;  // a decimal number as text; the suffix of the role's profile keys
  std::string Main;  // runner template the level instantiates
  std::string Head;  // portrait
  RoleUnlockType UnlockType = RoleUnlockType::None;
  int GoldNumber = 0;
  AttributeType RoleAttributeType = AttributeType::None;
  int HP = 0;
  float CoinPercent = 0;  // fraction of the level's coins added at the result
  int SettlementId = 1;   // 1-based showcase index
  int AdNumber = 0;       // videos needed on the role screen
};

struct RewardData {
  RweardType rweardType = RweardType::Gold;
  int goldNumber = 0;
  int diamondNumber = 0;
  int probability = 0;
  std::string head;
  std::string roleId;
};

struct LandReward {
  int id = 0;
  LandRweardType landRweardType = LandRweardType::None;
  int diamondNumber = 0;
  std::string roleIdName;
  std::string musicName;
  std::string head;
};

// One week of the login reward.
struct LoginBonus {
  LandReward OneDay, TwoDay, ThreeDay, FourDay, FiveDay, SixDay, SevenDay;

  // Day 0 to 6 of the week.
  const LandReward& Day(int index) const {
    const LandReward* days[] = {&OneDay, &TwoDay, &ThreeDay, &FourDay, &FiveDay, &SixDay, &SevenDay};
    return *days[index < 0 ? 0 : (index > 6 ? 6 : index)];
  }
  LandReward& Day(int index) { return const_cast<LandReward&>(static_cast<const LoginBonus&>(*this).Day(index)); }
};

struct GuagualeReward {
  int id = 0;
  LandRweardType landRweardType = LandRweardType::None;
  int diamondNumber = 0;
  std::string roleIdName;
  std::string musicName;
  std::string headName;
  std::string head;
  int probability = 0;
  std::string cotent;

  const std::string& MusicName() const { return musicName; }
  const std::string& RoleIdName() const { return roleIdName; }
  const std::string& Cotent() const { return cotent; }
};

struct PushDatas {
  int id = 0;
  LandRweardType landRweardType = LandRweardType::None;
  int goldNumber = 0;
  std::string head;
  int probability = 0;
};

struct ChallengeLevelDatas {
  int id = 0;
  LandRweardType landRweardType = LandRweardType::None;
  int goldNumber = 0;
};

// A cell of the board game; the dice game's cells have the same fields.
struct MonopolyDatas {
  LandRweardType landRweardType = LandRweardType::None;
  int goldNumber = 0;
  std::string RoleName;
  std::string roleHead;
  std::string goldHead;
};
using PlayDiceDatas = MonopolyDatas;

struct StarReward {
  int groupId = 0;
  std::vector<int> rewardNumber;
  std::vector<int> goldReward;
  std::vector<int> diamondReward;
};

}  // namespace rb
