/*
 * Holds one process-wide optional id, empty at start, behind a setter, a getter and a reset.
 */
#include "platform/sdk/NotificationService.h"

namespace rb {
namespace {
std::optional<int> g_openedFrom;
}

void setOpenedFromNotification(int id) { g_openedFrom = id; }
std::optional<int> openedFromNotification() { return g_openedFrom; }
void clearOpenedFromNotification() { g_openedFrom.reset(); }

}  // namespace rb
