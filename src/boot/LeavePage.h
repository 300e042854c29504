// The page a player left the game from, as the "Leave_Game" report names it. The first
// matching row wins, so the order of the checks is the rule.
#pragma once

#include <string>

namespace rb {

struct LeaveSnapshot {
  bool loadingVisible = false;  // the loading screen is up
  bool isStart = false;         // the start-up chain has reached the SDK start
  bool hasController = false;   // a level session exists
  bool loadingSong = false;     // ... and it is loading its song
  bool homeVisible = false;
  bool hudIsStay = false;          // the runner went down and the death screen is not up yet
  bool hudIsInsertScreen = false;  // an interstitial is on screen
  bool settlementVisible = false;
  bool deathVisible = false;
};

inline std::string LeavePage(const LeaveSnapshot& s) {
  if (s.loadingVisible && !s.isStart) return "Loginloading";
  if (s.hasController && s.loadingSong) return "Loading";
  if (s.homeVisible) return "Start";
  if (s.hudIsStay) return "Stay";
  if (s.hasController && s.hudIsInsertScreen) return "inter";
  if (s.settlementVisible) return "settle";
  if (s.deathVisible) return "Revive";
  return "level";
}

}  // namespace rb
