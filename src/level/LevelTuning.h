// The profile's tuning values that the track rules read. The session controller copies them
// from the profile before it lays a song out.
#pragma once

namespace rb {

struct LevelTuning {
  float delayTime = 2.f;       // seconds of lead-in before the music starts
  float guideTapHoldX = 0.4f;  // side offset of the tutorial hints
  float endMoveSpeed = 6.f;    // finish walk: speed and seconds past the end marker
  float endMoveTime = 1.f;
  float lineMultiple = 1.f;    // texture tiling per unit of line length
  float backwardTime = 1.5f;   // seconds the railway rewinds on a revive
};

}  // namespace rb
