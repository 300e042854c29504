// The instruments: drums made from sine sweeps and filtered noise, subtractive basses and pads,
// FM and additive leads, keys, and a modelled piano. A style picks one tone per instrument; each
// note renders on its own into a short stereo buffer that the song renderer mixes in.
#pragma once

#include <cstdint>

#include "Dsp.h"
#include "Score.h"
#include "SongRecipe.h"

namespace rb::songgen {

struct KickTone {
  float startHz, endHz, sweep, decay, click;
};
enum class BassTone { Saw, Square, Reese, Sub, Chip };
enum class LeadTone { FmBell, FmBrass, SuperSaw, ChipPulse, Flute, SoftSquare, Piano };
enum class PadTone { SawPad, SoftPad, ChipPad };
enum class ChordTone { EPiano, SawStab, Marimba, StringStab };
enum class ArpTone { Pluck, Chip, Bell };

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
  void bass(double hz, double len, float vel, Stereo& out) const;
  void lead(double hz, double len, float vel, uint64_t seed, Stereo& out) const;
  void pad(double hz, double len, float vel, Stereo& out) const;
  void chord(double hz, double len, float vel, Stereo& out) const;
  void arp(double hz, double len, float vel, Stereo& out) const;
  void piano(double pitch, double len, float vel, uint64_t seed, Stereo& out) const;

  VoiceSet set_;
};

}  // namespace rb::songgen
