// A floating "Perfect" / "Great" / "Miss" popup. Popups are pooled by the level controller:
// each one shown returns to its pool a second later.
#pragma once

#include <string>
#include <vector>

#include "platform/scene/Component.h"

namespace rb {

class BaseDotController;
class StateAnimator;
class Tile;

class ComboController : public Behaviour {
 public:
  StateAnimator* comboAnimator = nullptr;  // states "Perfect", "Great", "Miss"
  std::vector<std::string> comboText;       // every text showing the streak, "X3"
  BaseDotController* gameController = nullptr;
  int comboNumber = 0;                      // streak shown by the last perfect

  // Places the popup at the dot's anchor for the runner's side and plays its grade.
  void SetCombo(Tile* tile, bool isPrefact, BaseDotController* controller, int number, bool isPoint);
  void Miss();

 private:
  void Play(const char* state);
};

}  // namespace rb
