// The instruments one note at a time: every tone of every kind sounds, stays finite and bounded
// (no filter or string loop running away), and fades out rather than stopping dead; plucked strings are in tune at any
// pitch (their delay line is tuned to a fraction of a sample).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Voices.h"

namespace rb::songgen {
namespace {

// One note to render. The name only labels a failure through SCOPED_TRACE, and the set carries the
// one tone under test.
struct Case {
  std::string name;
  VoiceSet set;
  Instrument instrument;
  int pitch;
  double seconds;
};

// Each loop copies the Chill set and swaps a single tone field, so a failure points at that tone.
// The enums are walked as integers from 0 through the enumerator named in the loop condition, so a
// tone added after that one is not rendered until the bound moves.
std::vector<Case> everyTone() {
  const VoiceSet base = voicesFor(Style::Chill);
  std::vector<Case> out;
  for (int t = 0; t <= int(LeadTone::Guitar); ++t) {
    VoiceSet v = base;
    v.lead = LeadTone(t);
    out.push_back({"lead " + std::to_string(t), v, Instrument::Lead, 72, 0.8});
  }
  for (int t = 0; t <= int(ChordTone::SuperChord); ++t) {
    VoiceSet v = base;
    v.chord = ChordTone(t);
    out.push_back({"chord " + std::to_string(t), v, Instrument::Chord, 60, 0.5});
  }
  for (int t = 0; t <= int(BassTone::Wobble); ++t) {
    VoiceSet v = base;
    v.bass = BassTone(t);
    out.push_back({"bass " + std::to_string(t), v, Instrument::Bass, 36, 0.6});
  }
  for (int t = 0; t <= int(PadTone::Strings); ++t) {
    VoiceSet v = base;
    v.pad = PadTone(t);
    out.push_back({"pad " + std::to_string(t), v, Instrument::Pad, 60, 1.5});
  }
  for (int t = 0; t <= int(PianoTone::Bright); ++t) {
    VoiceSet v = base;
    v.piano = PianoTone(t);
    out.push_back({"piano " + std::to_string(t), v, Instrument::Piano, 48, 1.0});
  }
  out.push_back({"tom", voicesFor(Style::PopRock), Instrument::Tom, 45, 0.25});
  out.push_back({"tom of the kit", voicesFor(Style::Carnival), Instrument::Tom, 0, 0.25});
  out.push_back({"bell", voicesFor(Style::Carnival), Instrument::Bell, 0, 0.25});
  return out;
}

// Builds a fresh Voices for each call, so nothing carries over from one note to the next. The
// fixed default seed makes a failing tone fail the same way on the next run.
Stereo play(const VoiceSet& set, Instrument instrument, int pitch, double seconds, uint64_t seed = 7) {
  Note n;
  n.instrument = instrument;
  n.pitch = pitch;
  n.velocity = 0.9f;
  n.length = seconds;
  Stereo out;
  Voices(set).render(n, seconds, seed, out);
  return out;
}

TEST(Voices, EveryToneSoundsStaysBoundedAndFadesOut) {
  for (const Case& c : everyTone()) {
    SCOPED_TRACE(c.name);
    const Stereo s = play(c.set, c.instrument, c.pitch, c.seconds);
    // The buffer must run past the held length, which leaves room for the fade. An ASSERT, because
    // the reads at index 0 and at frames() - 48 below need a filled buffer.
    ASSERT_GT(s.frames(), size_t(c.seconds * kSampleRate));
    float peak = 0;
    bool finite = true;
    for (size_t i = 0; i < s.frames(); ++i) {
      // Kept apart from the peak because std::max drops a NaN: its comparisons are false, so the
      // peak would stay as it was and look fine.
      finite = finite && std::isfinite(s.l[i]) && std::isfinite(s.r[i]);
      peak = std::max({peak, std::fabs(s.l[i]), std::fabs(s.r[i])});
    }
    ASSERT_TRUE(finite);
    EXPECT_GT(peak, 0.05f) << "all but silent";
    EXPECT_LT(peak, 1.5f) << "the mix gains and the limiter take a voice down, not up from here";
    // Both ends ramp: no click where the note starts or where its buffer ends.
    EXPECT_LT(std::fabs(s.l[0]) + std::fabs(s.r[0]), 1e-3f);
    float tail = 0;
    // The loudest of the last 48 frames is held to 2% of the note's own peak: a peak of 0.5 allows
    // 0.01.
    for (size_t i = s.frames() - 48; i < s.frames(); ++i) tail = std::max({tail, std::fabs(s.l[i]), std::fabs(s.r[i])});
    EXPECT_LT(tail, peak * 0.02f);
  }
}

// The period by autocorrelation, refined between lags by a parabola through the peak.
double pitchOf(const std::vector<float>& x, size_t from, size_t n, double expectHz) {
  const int centre = int(std::lround(kSampleRate / expectHz));
  auto corr = [&](int lag) {
    double c = 0;
    // Reads up to from + n + lag, so the caller must leave at least one more lag of samples after
    // the window.
    for (size_t i = from; i < from + n; ++i) c += double(x[i]) * x[i + size_t(lag)];
    return c;
  };
  int best = centre;
  double bestC = -1e30;
  // The window spans 3/4 to 4/3 of the expected period, which shuts out half and double the
  // period, where an octave error would correlate well too. A string further out than that is
  // reported near the window's edge and still fails.
  for (int lag = centre * 3 / 4; lag <= centre * 4 / 3; ++lag) {
    const double c = corr(lag);
    if (c > bestC) bestC = c, best = lag;
  }
  const double a = corr(best - 1), b = bestC, c = corr(best + 1);
  // Vertex of the parabola through the three points. With a = 8, b = 10, c = 9 the shift is 0.5 *
  // -1 / -3, about 0.17 towards the larger neighbour. Whole lags alone are too coarse: from 50 to
  // 51 samples is already 34 cents.
  const double shift = 0.5 * (a - c) / (a - 2 * b + c);
  return kSampleRate / (best + shift);
}

TEST(Voices, PluckedStringsAreInTuneFromTheBassToTheTopString) {
  struct String {
    const char* name;
    Instrument instrument;
    BassTone bass;
    ChordTone chord;
    std::vector<int> pitches;
  };
  const String strings[] = {
      {"nylon", Instrument::Chord, BassTone::Sub, ChordTone::Nylon, {45, 52, 59, 64, 71, 76}},
      {"steel", Instrument::Chord, BassTone::Sub, ChordTone::Steel, {40, 55, 62, 69, 79, 84}},
      {"upright bass", Instrument::Bass, BassTone::Upright, ChordTone::EPiano, {28, 33, 38, 43, 50}},
  };
  for (const String& s : strings) {
    VoiceSet set = voicesFor(Style::Chill);
    set.bass = s.bass;
    set.chord = s.chord;
    for (int p : s.pitches) {
      SCOPED_TRACE(std::string(s.name) + " at MIDI " + std::to_string(p));
      const Stereo note = play(set, s.instrument, p, 1.0);
      const double want = midiHz(p);
      // Skips the first 0.1 s, the pluck itself, and correlates the next 0.2 s. The lowest note,
      // about 41 Hz, adds a lag of some 32 ms at most, well inside the one-second render.
      const double got = pitchOf(note.l, size_t(0.1 * kSampleRate), size_t(0.2 * kSampleRate), want);
      // 1200 cents make an octave, so the bound is relative and equally strict at each pitch: 5
      // cents at 440 Hz is about 1.3 Hz.
      EXPECT_NEAR(1200 * std::log2(got / want), 0.0, 5.0) << got << " Hz for " << want << " Hz (cents off)";
    }
  }
}

TEST(Voices, APluckDependsOnItsSeedAndOnNothingElse) {
  VoiceSet set = voicesFor(Style::Bossa);
  const Stereo a = play(set, Instrument::Chord, 60, 0.5, 11), b = play(set, Instrument::Chord, 60, 0.5, 11);
  const Stereo c = play(set, Instrument::Chord, 60, 0.5, 12);
  // Exact equality, sample by sample: both renders start from a new Voices, so only the seed may
  // make a difference.
  EXPECT_EQ(a.l, b.l);
  EXPECT_NE(a.l, c.l) << "every string of a strum would sound alike";
}

}  // namespace
}  // namespace rb::songgen
