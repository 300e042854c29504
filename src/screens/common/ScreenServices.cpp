/*
 * Answers the screens' questions by looking up the game's singletons on every call and keeping
 * nothing itself. Where one of them does not exist, the answer is a plain default: null, false or
 * an empty string.
 */
#include "screens/common/ScreenServices.h"

#include "boot/GameManager.h"
#include "boot/Launch.h"
#include "level/InternalUIController.h"
#include "platform/scene/Node.h"
#include "platform/scene/RectTransform.h"
#include "profile/GameCacheData.h"
#include "ui/InternalUIRootUIPanel.h"

namespace rb::screens {

// Null while there is no profile, so callers test the result before using it.
GameCacheData* Profile() { return GameCacheData::Instance; }

bool IsDayNew() { return GameManager::Instance && GameManager::Instance->isDayNew; }

bool IsDebug() { return Launch::IsDebug(); }

std::string CurrentSongId() { return Profile() ? Profile()->PlayerPlayMusicID() : std::string(); }

InternalUIController* LevelHud() {
  InternalUIRootUIPanel* root = InternalUIRootUIPanel::Instance;
  // Only a HUD the level has already made: asking for it here must not build one.
  if (!root || !root->HasPanel(InternalUIRootUIPanel::kInternalUIController)) return nullptr;
  return root->GetInternalUIController();
}

// A node without a RectTransform gives its scene position instead, and a null node gives the
// origin.
Vec3 CanvasPoint(const Node* n) {
  if (!n) return {};
  if (RectTransform* r = n->rectTransform()) {
    Vec2 p = r->canvasPosition();
    return {p.x, p.y, 0};
  }
  return n->position();
}

}  // namespace rb::screens
