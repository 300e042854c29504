// The in-level bar along the top of the HUD: the song's progress as a fill, the score above it
// with a short count-up, and three markers (stars, or crowns and trophies in the later endless
// loops) placed at the star thresholds and lit as the progress passes them.
#pragma once

#include <string>
#include <vector>

#include "level/GameData.h"
#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace rb {

class Image;
class Node;
class RectTransform;
class StateAnimator;
class Text;

// One marker on the bar: "StarBG" when lit, "Normal" when dimmed, "StarBG_Loop" at rest.
class NewStarItem : public Behaviour {
 public:
  Node* goStar = nullptr;
  StateAnimator* goStarAnimator = nullptr;
  Text* icon = nullptr;
  bool lit = false;

  void Show();
  void Hide();
  void Resident();
  void Disable();
};

class ProgressScoreUIPanel : public Behaviour {
 public:
  // Builds the bar under `parent` (the HUD) and returns its panel.
  static ProgressScoreUIPanel* Build(Node* parent);

  Text* scoreText = nullptr;
  Text* scoreTextTwo = nullptr;  // the shadow copy
  Image* progressImage = nullptr;
  RectTransform* progressBG = nullptr;
  Image* scoreTextBG = nullptr;
  Node* goParent = nullptr;
  StateAnimator* scoreTextAnimator = nullptr;
  std::vector<NewStarItem*> starList;
  float starWidth = 0;
  Vec2 starPos{};
  int starCrownCount = 0;
  int markerKind = 1;  // 1 stars, 2 crowns, 3 trophies

  // Fresh markers of kind `number` at the thresholds, none lit.
  void InitEndlessMode(int number);
  void InitShow() { InitEndlessMode(1); }
  void ProgressUpDate(float progress);
  // The bar at rest: with isStart at 0, else at the record's progress with its markers lit.
  void ProgressStarShow(float value);
  void Show(const GameData& gameData, bool isStart);
  void ScoreUpDate(int scoreValue);
  void ScoreInit(float v);
  void InitHide();
  void Hide();
  void PhaseTransformation();
  void DefaultPhase();

  ProgressScoreUIPanel() { wantUpdate(); }
  void update() override;

 private:
  void DestroyMarkers();
  void WriteScore(int v);
  bool scoring_ = false;
  float scoreFrom_ = 0, scoreTo_ = 0, scoreElapsed_ = 0;
};

}  // namespace rb
