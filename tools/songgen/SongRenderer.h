// Plays a score through the style's voices into a stereo mix: each instrument has its level,
// place in the stereo field and sends to a shared room reverb and a tempo echo; pads, chords
// and bass duck under the kick in the dance styles. The result is the raw mix, before mastering.
#pragma once

#include "Dsp.h"
#include "Score.h"
#include "SongRecipe.h"

namespace rb::songgen {

class SongRenderer {
 public:
  explicit SongRenderer(const SongRecipe& recipe) : recipe_(recipe) {}
  Stereo render(const Score& score) const;

 private:
  const SongRecipe& recipe_;
};

}  // namespace rb::songgen
