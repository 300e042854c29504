/*
 * Gives up the live-session slot when a session controller is destroyed.
 */
#include "level/BaseGameController.h"

namespace rb {

BaseGameController::~BaseGameController() = default;

void BaseGameController::onDestroy() { releaseInstance(); }

}  // namespace rb
