// Small shared pieces of the result screens: the services they read, canvas points for the
// coin flight and their sounds. Keys are the focus's (ui/Focus.h).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "data/datatable_level.h"
#include "level/GameData.h"
#include "platform/core/Math.h"
#include "screens/menus/MenuCommon.h"

namespace rb {

class Node;
class RewardsHud;

namespace rewards {

// The services, as the menus read them.
using menus::CurrentSongId;
using menus::IsDayNew;
using menus::IsDebug;
using menus::Profile;

// 1 with sound on, 0 with it off (1 without a profile).
float SoundVolume();
void PlaySound(std::string_view cue);

// The HUD the screens drive: the installed hook, else the UI root's own in-level HUD once the
// level has made it; none in a root without one.
RewardsHud* Hud();

// The screens of the menus reached through the panel root, unless a hook slot replaces them:
// the currency bar shown, its coin flight (landing at once without a bar), and the home
// screen's revive form.
void ShowTokens(bool isShow);
void SettlementGoldAnimator(Vec3 start, std::function<void()> landed);
void InitDeath(const datatable_level& row, const GameData& gameData, bool isResurrection);

// Where a UI node's pivot sits in canvas pixels from the bottom-left corner.
using menus::CanvasPoint;

}  // namespace rewards
}  // namespace rb
