// Small shared pieces of the menu screens: the services they read (profile, day flag, debug
// switch) and canvas points for flights. Keys are the focus's (ui/Focus.h).
#pragma once

#include <string>

#include "platform/core/Math.h"

namespace rb {

class GameCacheData;
class InternalUIController;
class MenuHud;
class Node;

namespace menus {

GameCacheData* Profile();
// GameManager.isDayNew (false before boot has run).
bool IsDayNew();
// Launch.isDebug: rewarded videos grant at once.
bool IsDebug();
// The current song's id, "" without a profile.
std::string CurrentSongId();

// The HUD the menus drive: the installed hook, else the UI root's own in-level HUD once it
// exists; none in a root without one.
MenuHud* Hud();
// The UI root's in-level HUD once the level has made it; asking never builds one.
InternalUIController* LevelHud();

// Where a UI node's pivot sits in canvas pixels from the bottom-left corner: the space coin
// and badge flights are measured in.
Vec3 CanvasPoint(const Node* n);

}  // namespace menus
}  // namespace rb
