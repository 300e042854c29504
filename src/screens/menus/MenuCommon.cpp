#include "screens/menus/MenuCommon.h"

#include "boot/GameManager.h"
#include "boot/Launch.h"
#include "platform/core/Time.h"
#include "platform/scene/Node.h"
#include "platform/scene/RectTransform.h"
#include "profile/GameCacheData.h"
#include "ui/InternalUIRootUIPanel.h"

namespace rb::menus {

GameCacheData* Profile() { return GameCacheData::Instance; }

bool IsDayNew() { return GameManager::Instance && GameManager::Instance->isDayNew; }

bool IsDebug() { return Launch::IsDebug(); }

std::string CurrentSongId() { return Profile() ? Profile()->PlayerPlayMusicID() : std::string(); }

Vec3 CanvasPoint(const Node* n) {
  if (!n) return {};
  if (RectTransform* r = n->rectTransform()) {
    Vec2 p = r->canvasPosition();
    return {p.x, p.y, 0};
  }
  return n->position();
}

namespace {

const Node* lastActivePanel(const Node* container) {
  if (!container) return nullptr;
  for (size_t i = container->childCount(); i-- > 0;) {
    const Node* c = container->child(i);
    if (c && c->activeSelf() && !c->isDestroyed()) return c;
  }
  return nullptr;
}

long long keysTakenFrame = -1;

}  // namespace

bool TakeKeys(const Node* panel, long long shownFrame) {
  if (!panel || !panel->activeInHierarchy()) return false;
  const long long frame = static_cast<long long>(Time::frameCount());
  if (frame == shownFrame || frame == keysTakenFrame) return false;
  InternalUIRootUIPanel* root = InternalUIRootUIPanel::Instance;
  if (root) {
    const Node* top = lastActivePanel(root->notificationUIPanelParent);
    if (!top) top = lastActivePanel(root->normalUIPanelParent);
    if (top && top != panel) return false;
  }
  keysTakenFrame = frame;
  return true;
}

}  // namespace rb::menus
