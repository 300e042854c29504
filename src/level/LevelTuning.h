// The profile's tuning values that the level reads, and nowhere else: the session controller
// copies them from the profile before it lays a song out. Without a profile (tests and tools)
// the values here stand.
#pragma once

namespace rb {

struct LevelTuning {
  float delayTime = 2.f;           // seconds of lead-in before the music starts
  float guideTapHoldX = 0.4f;      // side offset of the tutorial hints
  float endMoveSpeed = 6.f;        // the run-out past the end marker: speed and seconds long;
  float endMoveTime = 1.f;         // the finish's camera moves at that speed too
  float endAnimatorTime = 1.f;     // seconds of the runner's walk to the run-out's end
  float endCameraMoveTime = 1.5f;  // seconds of the camera's move at the finish
  float lineMultiple = 1.f;        // texture tiling per unit of line length
  float backwardTime = 1.5f;       // seconds the railway rewinds on a revive
};

}  // namespace rb
