// A held dot: pressed on its start, scoring points every spacingNumber units along it while
// the runner slides on the hold line, released by the finger or at its end.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "level/StateAnimator.h"
#include "level/Tile.h"
#include "platform/core/Signal.h"

namespace rb {

// One scoring point of a long press. Its combo is the grade the press was hit with.
class DotLongPoint : public Tile {
 public:
  ElementEffect effect;
  ElementEffect* goEffect = &effect;
  int combo = 0;      // 0 none, 1 perfect, 2 great
  bool used = false;  // touched this pass
  void Click() override {}
  void TriggerEnter(BaseBall* runner) override;
  void ResetElement() override;
  // Model and collider off: the point can no longer be touched.
  void Hide() override;
};

class DotLongPress : public Tile {
 public:
  using PointTemplate = std::function<std::unique_ptr<Node>()>;

  DotLongPress();
  std::vector<float> rhythmPointList;  // inner event points (they place nothing)
  float endDistence = 0;               // end z
  Node* startPos = nullptr;
  Node* endPos = nullptr;
  Node* overStartPos = nullptr;
  Node* overEndPos = nullptr;
  Node* goHold = nullptr;
  Node* goFollow = nullptr;  // follows the runner while held
  PointTemplate goPoint;
  StateAnimator* goAnimator = nullptr;
  BaseBall* ball = nullptr;
  float spacingNumber = 1;
  // Beyond this many points a press's points are spaced out to fit (an hour-long press at the
  // default spacing has 14,400).
  static constexpr int kMaxPoints = 20000;
  std::vector<DotLongPoint*> allLongPoint;
  // The press got its length and points (what draws it sizes its bar).
  Signal<DotLongPress&> onLengthSet;

  void Init(const std::vector<float>& points, float endDistence, Node* hint);
  void Click() override { Click(nullptr); }
  void Click(BaseBall* runner);
  void ClickEnd();
  void ResetElement() override;
  void Hide() override;
  void ApplyTiming(const DotTiming& timing, float speed) override;
  void update() override;

 private:
  void SetLongPressLength();
  void CreatePoints();
};

}  // namespace rb
