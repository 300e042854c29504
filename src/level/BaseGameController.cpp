#include "level/BaseGameController.h"

namespace rb {

BaseGameController::~BaseGameController() {
  if (theCtrl == this) theCtrl = nullptr;
}

void BaseGameController::onDestroy() {
  if (theCtrl == this) theCtrl = nullptr;
}

}  // namespace rb
