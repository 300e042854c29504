// What the chart is made from: the song's beat grid (tempo and the time of its first beat), its
// onsets with their strength, how loud and how bright each beat is, and where notes are held.
// Tempo and beats come from aubio's beat tracker, onsets from aubio's "energy" onset detector
// (the default detector misses onsets under a noise floor). The grid is then fitted to the onsets
// over the whole song, so its phase holds to a few milliseconds from the first beat to the last;
// a song is taken to keep one tempo throughout.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Result.h"

namespace rb::library {

struct BeatGrid {
  double firstBeat = 0;  // seconds; beat 0 of the grid (may be before the song starts)
  double period = 0.5;   // seconds a beat
  double bpm() const { return 60.0 / period; }
  double timeOf(double beat) const { return firstBeat + beat * period; }
  double beatOf(double seconds) const { return (seconds - firstBeat) / period; }
};

struct Onset {
  double t = 0;        // seconds, with the detector's lag taken out
  float strength = 0;  // 0..1 within the song (1: among its strongest)
};

struct HeldNote {
  double start = 0, end = 0;  // seconds
};

struct SongAnalysis {
  double seconds = 0;
  BeatGrid grid;
  std::vector<Onset> onsets;
  // Per whole beat of the grid from beat 0: loudness in dB (RMS) and the share of the signal's
  // change that is high-frequency (a rough timbre), for finding louder and changed sections.
  std::vector<float> beatLoudness, beatBrightness;
  std::vector<HeldNote> held;
  // Share of the beat tracker's beats that fall on the fitted grid (1: all of them), how well
  // the onsets lock to the grid's period (0..1), the lighter of the faster grid's alternate
  // beats against the heavier, and the tempo the tracker first gave: the figures behind the grid.
  double steadiness = 0, lockStrength = 0, betweenShare = 0, halfShare = 0, trackerBpm = 0;
  // Sample peak and mean level of the whole song, dB.
  double peakDb = 0, rmsDb = 0;
};

class SongAnalyser {
 public:
  // The energy detector reports onsets this late at the analysis rate and hop (measured on the
  // built-in songs against the notes their composer played); taken off every onset.
  static constexpr double kOnsetDelaySeconds = 0.015;
  // A song whose beats fit the grid less than this has no steady beat.
  static constexpr double kMinSteadiness = 0.5;
  // Nor does one whose onsets lock to its grid less than this.
  static constexpr double kMinLock = 0.1;
  // The faster of two tempos an octave apart (up to kMaxBpm) is the beat when the lighter of
  // its alternate beats weighs at least this share of the heavier (at 150 BPM; a share 0.05
  // higher for every 10 BPM above), or when the onsets halfway between its beats weigh at
  // least kSyncopatedShare of those on them; otherwise the slower one is.
  static constexpr double kDoubleTempoShare = 0.55;
  static constexpr double kSyncopatedShare = 0.4;
  static constexpr double kMaxBpm = 200;

  // `mono` at `sampleRate`. Fails for silence and for a song with no steady beat, saying so.
  // `progress` gets 0..1.
  static Result<SongAnalysis> analyse(const std::vector<float>& mono, int sampleRate,
                                      const std::function<void(float)>& progress = {});
};

}  // namespace rb::library
