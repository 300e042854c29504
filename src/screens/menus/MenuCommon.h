// Small shared pieces of the menu screens: the services they read (profile, day flag, debug
// switch), canvas points for flights, and the keyboard rule that only the screen on top
// answers a key, once per frame.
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

// The top screen of the UI root: the last active panel of the Notification layer, else of
// the Normal layer; none without a root or an open screen.
const Node* TopScreen();

// Keyboard, called when a key the screen answers went down: true when `panel` is the top screen of the UI root (the last active panel of the
// Notification layer, else of the Normal layer) and no other screen took a key this frame.
// A screen shown in this frame answers no key, so the key that opened it does not also close it.
bool TakeKeys(const Node* panel, long long shownFrame);
// For a key that acts on no screen (Escape pausing the run): true unless a screen took the
// keys this frame, and then they are taken.
bool TakeFrameKeys();

}  // namespace menus
}  // namespace rb
