// A floating "Perfect" / "Great" / "Miss" popup. Popups are pooled by the level controller:
// each one shown returns to its pool a second later. Its look (TrackLook) draws it on a canvas
// of its own, over the popup's world position as its world camera sees it.
#pragma once

#include <string>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

namespace rb {

class BaseDotController;
class Camera;
class StateAnimator;
class Text;
class Tile;

class ComboController : public Behaviour {
 public:
  StateAnimator* comboAnimator = nullptr;  // states "Perfect", "Great", "Miss"
  std::vector<Text*> comboText;            // every text showing the streak, "X3"
  BaseDotController* gameController = nullptr;
  // The camera the popup's canvas is seen through; the level controller gives it the main
  // camera when it takes a popup that has none.
  Ref<Camera> worldCamera;
  int comboNumber = 0;  // streak shown by the last perfect

  // Places the popup at the dot's anchor for the runner's side and plays its grade.
  void SetCombo(Tile* tile, bool isPrefact, BaseDotController* controller, int number, bool isPoint);
  void Miss();

 private:
  void Play(const char* state);
};

}  // namespace rb
