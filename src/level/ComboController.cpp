#include "level/ComboController.h"

#include <cmath>

#include "level/BaseDotController.h"
#include "level/StateAnimator.h"
#include "level/Tile.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "platform/scene/Ui.h"

namespace rb {

const Color ComboController::kEarlyColor{0.45f, 0.8f, 1.f, 1.f};
const Color ComboController::kLateColor{1.f, 0.62f, 0.25f, 1.f};

void ComboController::SetCombo(Tile* tile, bool isPrefact, BaseDotController* controller, int number, bool isPoint) {
  gameController = controller;
  if (timingText) {
    // The tap's own timing was recorded as it was judged, just before its popup.
    const float error =
        !isPoint && controller && !controller->hitTimings.empty() ? controller->hitTimings.back().error : 0.f;
    const bool shown = std::abs(error) > kOnBeat;
    timingText->node()->setActive(shown);
    timingText->text = error < 0 ? "Early" : "Late";
    timingText->color = error < 0 ? kEarlyColor : kLateColor;
  }
  const bool oddPoint = isPoint && controller && (controller->leftrightNumber % 2) != 0;
  const bool runnerLeft = controller && controller->GetRunnerPosition().x < 0;
  if (isPrefact) {
    const bool left = runnerLeft || oddPoint;
    if (tile) node()->setPosition(tile->GetComboPos(left ? 1 : 0));
    comboNumber = number;
    for (Text* t : comboText)
      if (t) t->text = "X" + std::to_string(number);
    Play("Perfect");
  } else {
    const bool left = isPoint ? oddPoint : runnerLeft;
    if (tile) node()->setPosition(tile->GetComboPosGreat(left ? 1 : 0));
    Play("Great");
  }
  // The popup may outlive the controller that showed it (the track and the controller are
  // separate nodes), so the return to the pool checks it is still there.
  Ref<BaseDotController> owner(gameController);
  Engine::current().scheduler().after(node(), 1.0, [this, isPrefact, owner] {
    node()->setActive(false);
    BaseDotController* ctrl = owner.get();
    if (!ctrl) return;
    if (isPrefact)
      ctrl->RecoveryGoPoolPerfect(node());
    else
      ctrl->RecoveryGoPoolGreat(node());
  });
}

void ComboController::Miss() { Play("Miss"); }

void ComboController::Play(const char* state) {
  if (comboAnimator) comboAnimator->Play(state);
  if (gameController) gameController->onPopup.invoke(*this, std::string(state));
}

}  // namespace rb
