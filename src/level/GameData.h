// The data types of the level session: the run record handed by value to the pause, death,
// settlement and progress screens, and the interfaces through which the level reaches the
// screens above it (the level never includes a screen; the screens implement these).
#pragma once

#include <array>

namespace rb {

// One run of a level. Cleared to zeros at level start and reset, after which MaxLength is set.
struct GameData {
  int MaxScoreNoConver = 0;  // not written by the level
  int Score = 0;
  int ScoreNoConver = 0;   // not written by the level
  int Coin = 0;            // pickables collected in this run
  float Progress = 0;      // runner z / MaxLength (within the current loop in endless mode)
  float MaxLength = 0;     // z of the song's end marker
  int ReviveTime = 0;      // revives used in this run
  bool IsSuccess = false;  // the song was finished
  bool IsIfiniteMode = false;
  int IfiniteCount = 0;  // endless loops completed (0, 1 or 2)

  bool operator==(const GameData&) const = default;
};

// A run's timing in short: the mean error and the spread (interquartile range) of its hits in
// ms, the counts of perfect and great hits, the longest run of perfects, and how many hits fell
// in each 20 ms bin from 120 ms early to 120 ms late (the ends take what lies beyond). The run
// report and the settlement screen both show it.
struct RunTiming {
  static constexpr int kBins = 12;
  static constexpr float kBinMs = 20;
  float meanMs = 0, spreadMs = 0;
  int perfect = 0, great = 0, longestStreak = 0;
  std::array<int, kBins> histogram{};
  int hits() const { return perfect + great; }
};

// Grades of a hit, as stored in a dot's comboType.
enum class HitGrade : int { None = 0, Perfect = 1, Great = 2 };

// Reasons a run ends; 3 and 4 exist only in analytics (1 and 2 while the partner shows).
enum class DeathType : int {
  OutOfRange = 1,
  PassedUnhit = 2,
  OutOfRangeWithPartner = 3,
  PassedUnhitWithPartner = 4,
  UsedDot = 5
};

// The death screen as the level sees it.
class DeathUIPanel {
 public:
  virtual ~DeathUIPanel() = default;
  virtual void Show(const GameData& gameData, int type) = 0;
};

}  // namespace rb
