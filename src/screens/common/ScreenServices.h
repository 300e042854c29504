// What every screen reads about the game: the profile, the day flag, the debug switch, the
// current song and the level HUD, and canvas points for coin and badge flights. Keys are the
// focus's (ui/Focus.h).
#pragma once

#include <string>

#include "platform/core/Math.h"

namespace rb {

class GameCacheData;
class InternalUIController;
class Node;

namespace screens {

GameCacheData* Profile();
// GameManager.isDayNew (false before boot has run).
bool IsDayNew();
// Launch.isDebug: rewarded videos grant at once.
bool IsDebug();
// The current song's id, "" without a profile.
std::string CurrentSongId();

// The UI root's in-level HUD once the level has made it; asking never builds one. The screens
// drive the HUD through its own class.
InternalUIController* LevelHud();

// Where a UI node's pivot sits in canvas pixels from the bottom-left corner: the space coin
// and badge flights are measured in.
Vec3 CanvasPoint(const Node* n);

}  // namespace screens
}  // namespace rb
