// Daily counters, multi-day schedules and the interstitial pacing. Every daily reset goes
// through one day test (stamp::NeverOrOlderThanToday) on the installed local clock.
#include <cstdint>

#include "profile/DateStamp.h"
#include "profile/GameCacheData.h"

namespace rb {

std::string GameCacheData::TodayStamp() const { return stamp::Day(now()); }

void GameCacheData::GetPushNumberTime() {
  if (!stamp::NeverOrOlderThanToday(PushNumberTime(), now())) return;
  SetPushNumber(0);
  SetPushNumberTime(TodayStamp());
}

bool GameCacheData::GetChallengeLevelTimeUpdate() {
  if (!stamp::NeverOrOlderThanToday(ChallengeLevelTimeUpdate(), now())) return false;
  SetChallengeLevelNumber(0);
  SetChallengeLevelTimeUpdate(TodayStamp());
  SetChallengeLevelMusicStar(-1);
  SetChallengeLevelRewardNumber(0);
  SetChallengeLevelAdPlayNumber(0);
  return true;
}

bool GameCacheData::IsShowChallengeLevelButton() const {
  return stamp::NeverOrOlderThanToday(ChallengeLevelTimeUpdate(), now());
}

bool GameCacheData::GetLevelInDailyFirstTime() {
  if (!stamp::NeverOrOlderThanToday(LevelInDailyFirstTime(), now())) return false;
  SetLevelInDailyFirstTime(TodayStamp());
  return true;
}

void GameCacheData::GoldAdNumberDailyReset() {
  // A first opening only dates the count: what was watched before the stamp existed stands.
  // A later calendar day (or a stamp that does not read as a date) starts the count again.
  if (GoldAdUpDataTime() == stamp::kNever) {
    SetGoldAdUpDataTime(TodayStamp());
    return;
  }
  if (!stamp::NeverOrOlderThanToday(GoldAdUpDataTime(), now())) return;
  SetGoldAdNumber(0);
  SetGoldAdUpDataTime(TodayStamp());
}

bool GameCacheData::IsLoginRewardClaimable() const { return stamp::NeverOrOlderThanToday(GetLoginReward(), now()); }
bool GameCacheData::IsLoginRewardAutoShowDue() const {
  return stamp::NeverOrOlderThanToday(LoginRewardShowTimer(), now());
}

// ---- Board schedules ---------------------------------------------------------------------------

std::string GameCacheData::boardStartStamp(BoardKind kind) const {
  return kind == BoardKind::Monopoly ? SieveNumberTime() : SievePlayDiceNumberTime();
}

std::optional<int> GameCacheData::BoardDayNumber(BoardKind kind) const {
  return stamp::DaysSince(boardStartStamp(kind), now());
}

// Days 0 to 6 give one free roll a day; from day 7 on there is none.
bool GameCacheData::IsBoardFreeRollAvailable(BoardKind kind) const {
  auto day = BoardDayNumber(kind);
  if (!day || *day < 0 || *day > 6) return false;
  const int used = kind == BoardKind::Monopoly ? SieveNumberFreeDay() : SievePlayDiceNumberFreeDay();
  return used != *day;
}

// Days 0 to 6 give one video roll a day; from day 7 on video rolls are unlimited.
bool GameCacheData::IsBoardVideoRollAvailable(BoardKind kind) const {
  auto day = BoardDayNumber(kind);
  if (!day || *day < 0) return false;
  if (*day >= 7) return true;
  const int used = kind == BoardKind::Monopoly ? SieveNumberAdDay() : SievePlayDiceNumberAdDay();
  return used != *day;
}

bool GameCacheData::IsBoardButtonShown(BoardKind kind) const {
  auto day = BoardDayNumber(kind);
  return !day || *day <= 14;
}

int GameCacheData::BoardMinutesLeft(BoardKind kind) const {
  auto start = stamp::ParseDay(boardStartStamp(kind));
  if (!start) return 20160;
  const int64_t elapsedMinutes = wholeSecondsBetween(*start, now()) / 60;
  return static_cast<int>(20160 - elapsedMinutes);
}

int GameCacheData::DecideMonopolyOrPlayDice(bool isShowMonopoly) {
  if (MonopolyPlayDiceNumber() != 0) return MonopolyPlayDiceNumber();
  bool dice;
  if (SieveNumberTime() == stamp::kNever) {
    dice = !isShowMonopoly;
  } else {
    auto day = BoardDayNumber(BoardKind::Monopoly);
    dice = (day && *day > 13) || SieveNumber() >= static_cast<int>(monopolyDatas.size());
  }
  SetMonopolyPlayDiceNumber(dice ? 1 : 0);
  return dice ? 1 : 0;
}

void GameCacheData::UseBoardFreeRoll(BoardKind kind) {
  auto day = BoardDayNumber(kind);
  if (!day) return;
  if (kind == BoardKind::Monopoly)
    SetSieveNumberFreeDay(*day);
  else
    SetSievePlayDiceNumberFreeDay(*day);
}

void GameCacheData::UseBoardVideoRoll(BoardKind kind) {
  auto day = BoardDayNumber(kind);
  if (!day) return;
  if (kind == BoardKind::Monopoly)
    SetSieveNumberAdDay(*day);
  else
    SetSievePlayDiceNumberAdDay(*day);
}

}  // namespace rb
