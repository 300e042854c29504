// The instruments: drums made from sine sweeps and filtered noise, subtractive basses and pads,
// FM, additive and formant leads, keys and an organ, plucked strings, an overdriven guitar, and a
// modelled piano in three tones. A style picks one tone per instrument; each
// note renders on its own into a short stereo buffer that the song renderer mixes in.
#pragma once

#include <cstdint>
#include <vector>

#include "Dsp.h"
#include "Score.h"
#include "SongRecipe.h"

namespace rb::songgen {

struct KickTone {
  float startHz, endHz, sweep, decay, click;
};
enum class BassTone { Saw, Square, Reese, Sub, Chip, Upright, Wobble };
enum class LeadTone {
  FmBell,
  FmBrass,
  SuperSaw,
  ChipPulse,
  Flute,
  SoftSquare,
  Piano,
  Vowel,
  Fiddle,
  Melodica,
  Vibes,
  Trumpet,
  Guitar
};
enum class PadTone { SawPad, SoftPad, ChipPad, Strings };
enum class ChordTone { EPiano, SawStab, Marimba, StringStab, Nylon, Steel, PowerGuitar, Organ, SuperChord };
enum class ArpTone { Pluck, Chip, Bell };
// Grand: the concert piano. Felt: a damper cloth between hammer and strings, soft and dark.
// Bright: an upright with its unisons out of tune, the bar-room sound.
enum class PianoTone { Grand, Felt, Bright };

struct VoiceSet {
  KickTone kick;
  float snareDecay;  // seconds of the snare's noise tail
  bool chipDrums;
  BassTone bass;
  float bassCutoff;  // Hz
  LeadTone lead;
  PadTone pad;
  ChordTone chord;
  ArpTone arp;
  PianoTone piano = PianoTone::Grand;
  float tomHz = 110;  // a tom written without a pitch
  float bellHz = 560;
  double beatHz = 2;  // beats per second of the song, for tempo-locked movement (the wobble bass)
};

VoiceSet voicesFor(Style style);

class Voices {
 public:
  explicit Voices(const VoiceSet& set) : set_(set) {}
  // Renders one note (its length in seconds given) into `out`, which it sizes; `seed` feeds the
  // note's noise so the same note always sounds the same.
  void render(const Note& note, double lengthSeconds, uint64_t seed, Stereo& out) const;

 private:
  void kick(float vel, uint64_t seed, Stereo& out) const;
  void snare(float vel, uint64_t seed, Stereo& out) const;
  void clap(float vel, uint64_t seed, Stereo& out) const;
  void hat(float vel, bool open, uint64_t seed, Stereo& out) const;
  void shaker(float vel, uint64_t seed, Stereo& out) const;
  void rim(float vel, Stereo& out) const;
  void crash(float vel, uint64_t seed, Stereo& out) const;
  void bass(double hz, double len, float vel, uint64_t seed, Stereo& out) const;
  void lead(double hz, double len, float vel, uint64_t seed, Stereo& out) const;
  void leadMore(double hz, double len, float vel, const Adsr& adsr, uint64_t seed, Stereo& out) const;
  void pad(double hz, double len, float vel, Stereo& out) const;
  void chord(double hz, double len, float vel, uint64_t seed, Stereo& out) const;
  void arp(double hz, double len, float vel, Stereo& out) const;
  void piano(double pitch, double len, float vel, uint64_t seed, Stereo& out) const;
  void tom(double hz, float vel, uint64_t seed, Stereo& out) const;
  void bell(float vel, Stereo& out) const;
  // A plucked string (Karplus-Strong): a seeded noise burst circulating in a tuned delay line.
  // `brightness` 0..1 sets how hard the pick is, `ring` the seconds the string takes to fall
  // by 60 dB while held; a finger stops it soon after the note's end.
  static void pluck(double hz, double len, float vel, double brightness, double ring, uint64_t seed,
                    std::vector<float>& out);

  VoiceSet set_;
};

}  // namespace rb::songgen
