// Turns a recipe into a score: the form's sections, diatonic chords bar by bar, drum grooves
// with fills and crashes, a bass line on the chord roots, pads, stabs or broken piano chords,
// arpeggios, and a lead melody built from repeated motifs that lands on chord tones and closes
// each phrase on a held note. Everything comes from the recipe's seed, so it is repeatable.
#pragma once

#include "Score.h"
#include "SongRecipe.h"

namespace rb::songgen {

class Composer {
 public:
  explicit Composer(const SongRecipe& recipe) : recipe_(recipe) {}
  // maxSeconds > 0 shortens the form to about that length (used for quick test renders).
  Score compose(double maxSeconds = 0) const;

  // MIDI pitch of a scale degree (any integer; 7 is the octave) above `tonic` in `mode`.
  static int scalePitch(Mode mode, int tonic, int degree);

 private:
  const SongRecipe& recipe_;
};

}  // namespace rb::songgen
