// The end marker: the last entry of the track; touching it finishes the level.
#pragma once

#include "level/Tile.h"

namespace rb {

class StateAnimator;

class DotEndItem : public Tile {
 public:
  Node* goEndAnimator = nullptr;  // target of the finish walk
  StateAnimator* goFinalAnimator = nullptr;

  void Click() override {}
  void TriggerEnter(BaseBall* runner) override;
  void ResetElement() override;
  void InitEndAnimator(Vec3 point);
  Vec3 GetEndVec() const;
};

}  // namespace rb
