// Mixing of the rendered notes, effects and the sidechain duck.
#include "SongRenderer.h"

#include <algorithm>
#include <cmath>

#include "EchoDelay.h"
#include "Reverb.h"
#include "Rng.h"
#include "Voices.h"

namespace rb::songgen {
namespace {

// How one instrument sits in the mix. Pan runs from -1 (left) to 1 (right), and reverb and echo
// scale what goes to the shared effects after the gain. A ducked instrument goes to the bus that
// dips under the kick.
struct Channel {
  float gain, pan, reverb, echo;
  bool ducked;
};

// The levels are the same for every style; styles differ in mixFor and in their voices. The kick
// itself is not ducked, as it would otherwise push its own attack down.
Channel channelFor(Instrument i) {
  switch (i) {
    case Instrument::Kick: return {0.95f, 0.f, 0.02f, 0.f, false};
    case Instrument::Snare: return {0.5f, 0.02f, 0.2f, 0.f, false};
    case Instrument::Clap: return {0.45f, -0.04f, 0.22f, 0.f, false};
    case Instrument::HatClosed: return {0.32f, 0.28f, 0.05f, 0.f, false};
    case Instrument::HatOpen: return {0.26f, 0.3f, 0.08f, 0.f, false};
    case Instrument::Shaker: return {0.3f, -0.32f, 0.08f, 0.f, false};
    case Instrument::Rim: return {0.34f, -0.18f, 0.15f, 0.f, false};
    case Instrument::Crash: return {0.3f, -0.22f, 0.1f, 0.f, false};
    case Instrument::Bass: return {0.62f, 0.f, 0.f, 0.f, true};
    case Instrument::Lead: return {0.5f, 0.04f, 0.22f, 0.16f, false};
    case Instrument::Pad: return {0.42f, 0.f, 0.35f, 0.f, true};
    case Instrument::Chord: return {0.42f, -0.12f, 0.2f, 0.05f, true};
    // This pan is only a placeholder for the table: render replaces it with -0.35 and 0.35 in
    // turn.
    case Instrument::Arp: return {0.3f, 0.2f, 0.2f, 0.22f, true};
    case Instrument::Piano: return {0.55f, 0.f, 0.28f, 0.f, false};
    case Instrument::Tom: return {0.55f, -0.1f, 0.12f, 0.f, false};
    case Instrument::Bell: return {0.26f, 0.32f, 0.1f, 0.06f, false};
  }
  return {0.5f, 0.f, 0.f, 0.f, false};
}

// The settings shared by the whole song. A duckDepth of 0 skips the sidechain and an echoWet of 0
// skips the echo, so the other echo numbers then have no effect. echoBeats is in beats, so the
// echo follows the tempo.
struct StyleMix {
  float roomSize, damping, reverbWet, echoWet, echoFeedback, duckDepth;
  double echoBeats;
  bool crackle;
};

StyleMix mixFor(Style s) {
  switch (s) {
    case Style::Chill: return {0.75f, 0.45f, 1.0f, 0.5f, 0.35f, 0.f, 0.75, false};
    case Style::Synthwave: return {0.85f, 0.3f, 1.1f, 0.6f, 0.4f, 0.35f, 0.75, false};
    case Style::Ballad: return {0.9f, 0.5f, 1.3f, 0.f, 0.f, 0.f, 1.0, false};
    case Style::Funk: return {0.5f, 0.5f, 0.6f, 0.3f, 0.25f, 0.f, 0.5, false};
    case Style::House: return {0.7f, 0.4f, 0.8f, 0.5f, 0.35f, 0.55f, 0.75, false};
    case Style::LoFi: return {0.7f, 0.7f, 0.9f, 0.4f, 0.3f, 0.f, 0.75, true};
    case Style::DrumBass: return {0.8f, 0.35f, 0.9f, 0.5f, 0.35f, 0.25f, 0.75, false};
    case Style::PianoPop: return {0.78f, 0.45f, 1.0f, 0.f, 0.f, 0.f, 1.0, false};
    case Style::Disco: return {0.65f, 0.4f, 0.8f, 0.35f, 0.3f, 0.25f, 0.5, false};
    case Style::Chiptune: return {0.4f, 0.6f, 0.35f, 0.45f, 0.35f, 0.f, 0.75, false};
    case Style::Trance: return {0.9f, 0.3f, 1.2f, 0.6f, 0.45f, 0.5f, 0.75, false};
    case Style::Tropical: return {0.65f, 0.45f, 0.8f, 0.45f, 0.3f, 0.2f, 0.75, false};
    case Style::Nocturne: return {0.92f, 0.55f, 1.4f, 0.f, 0.f, 0.f, 1.0, false};
    case Style::Boogie: return {0.45f, 0.5f, 0.5f, 0.f, 0.f, 0.f, 1.0, false};
    case Style::PianoHouse: return {0.72f, 0.4f, 0.85f, 0.4f, 0.3f, 0.45f, 0.75, false};
    case Style::ElectroPop: return {0.7f, 0.35f, 0.8f, 0.5f, 0.35f, 0.4f, 0.75, false};
    case Style::Bossa: return {0.6f, 0.55f, 0.7f, 0.25f, 0.2f, 0.f, 0.75, false};
    case Style::Reggae: return {0.6f, 0.5f, 0.7f, 0.55f, 0.45f, 0.f, 0.75, false};
    case Style::PopRock: return {0.55f, 0.45f, 0.6f, 0.25f, 0.2f, 0.f, 0.5, false};
    case Style::Jungle: return {0.8f, 0.4f, 0.9f, 0.45f, 0.35f, 0.2f, 0.75, false};
    case Style::HipHop: return {0.55f, 0.6f, 0.6f, 0.3f, 0.25f, 0.f, 0.75, true};
    case Style::FutureBass: return {0.85f, 0.3f, 1.1f, 0.5f, 0.4f, 0.6f, 0.75, false};
    case Style::Carnival: return {0.5f, 0.45f, 0.55f, 0.3f, 0.25f, 0.f, 0.5, false};
    case Style::Folk: return {0.6f, 0.5f, 0.7f, 0.f, 0.f, 0.f, 1.0, false};
  }
  // A middle-of-the-road mix without ducking, for a value that matches no style.
  return {0.7f, 0.4f, 0.8f, 0.4f, 0.3f, 0.f, 0.75, false};
}

}  // namespace

// Renders each note alone, adds it to a dry or a ducked bus and to two mono sends, then ducks,
// sums, adds the effects and filters. The order matters: ducking must come before the buses are
// summed, or the drums would dip too.
Stereo SongRenderer::render(const Score& score) const {
  // The extra frame rounds the cut-off fraction up and keeps the buffers from being empty for a
  // score of no length.
  const size_t frames = size_t(score.lengthSeconds() * kSampleRate) + 1;
  const StyleMix mix = mixFor(recipe_.style);
  VoiceSet set = voicesFor(recipe_.style);
  // Set before the voices are built, because the wobble bass takes its speed from it: 155 bpm
  // gives 2.58 beats a second, so the filter opens about 5.17 times a second.
  set.beatHz = score.bpm / 60.0;
  const Voices voices(set);

  Stereo dry(frames), ducked(frames);
  std::vector<float> reverbSend(frames, 0.f), echoSend(frames, 0.f);
  std::vector<double> kickBeats;

  Stereo note;
  int arpIndex = 0;
  for (size_t i = 0; i < score.notes.size(); ++i) {
    const Note& n = score.notes[i];
    // Collected in score order. The sidechain below walks this list once, so it relies on kicks
    // coming in ascending beats.
    if (n.instrument == Instrument::Kick) kickBeats.push_back(n.beat);
    const size_t start = size_t(std::llround(score.seconds(n.beat) * kSampleRate));
    // A note that starts past the end is dropped here; without this, frames - start below would
    // wrap round to a huge count.
    if (start >= frames) continue;
    // The seed depends on the note's place in the score, so repeated hits differ slightly but each
    // render gives the same samples. Inserting a note shifts the seeds of all notes after it.
    voices.render(n, n.length * score.secondsPerBeat(), mixSeed(recipe_.seed, i), note);
    Channel ch = channelFor(n.instrument);
    if (n.instrument == Instrument::Arp) ch.pan = (arpIndex++ % 2 == 0) ? -0.35f : 0.35f;
    // Equal-power panning, scaled so that the centre has a gain of 1 on both sides. A pan of 0.28
    // gives an angle of 57.6 degrees, so about 0.76 on the left and 1.19 on the right.
    const double angle = (double(ch.pan) + 1.0) * kPi / 4.0;
    const float gl = float(std::cos(angle) * std::sqrt(2.0)) * ch.gain;
    const float gr = float(std::sin(angle) * std::sqrt(2.0)) * ch.gain;
    Stereo& bus = ch.ducked ? ducked : dry;
    // A tail that would ring past the end of the song is cut off at the last frame.
    const size_t n2 = std::min(note.frames(), frames - start);
    for (size_t j = 0; j < n2; ++j) {
      const float l = note.l[j] * gl, r = note.r[j] * gr;
      bus.l[start + j] += l;
      bus.r[start + j] += r;
      const float m = (l + r) * 0.5f;
      // The sends are taken before the ducking, so the room and echo of a pad keep sounding while
      // the pad itself dips.
      reverbSend[start + j] += m * ch.reverb;
      echoSend[start + j] += m * ch.echo;
    }
  }

  // Sidechain: the ducked bus dips under every kick and recovers over about a beat's eighth.
  if (mix.duckDepth > 0 && !kickBeats.empty()) {
    size_t k = 0;
    // Far in the past, so the exponential is 0 and the gain is exactly 1 until the first kick.
    double lastKick = -1e9;
    for (size_t i = 0; i < frames; ++i) {
      const double t = double(i) / kSampleRate;
      while (k < kickBeats.size() && score.seconds(kickBeats[k]) <= t) lastKick = score.seconds(kickBeats[k++]);
      const double since = t - lastKick;
      // The dip starts at a fifth of its depth and is fully in after 2.4 ms, which avoids a click.
      // With a depth of 0.55 the gain is 0.89 at the kick, about 0.46 at 2.4 ms and 0.80 after 90
      // ms.
      const float g = float(1.0 - mix.duckDepth * std::exp(-since / 0.09) * std::min(1.0, since / 0.003 + 0.2));
      ducked.l[i] *= g;
      ducked.r[i] *= g;
    }
  }

  Stereo out(frames);
  for (size_t i = 0; i < frames; ++i) {
    out.l[i] = dry.l[i] + ducked.l[i];
    out.r[i] = dry.r[i] + ducked.r[i];
  }
  Reverb room(mix.roomSize, mix.damping);
  room.process(reverbSend, out, mix.reverbWet);
  if (mix.echoWet > 0) {
    // The delay is turned from beats into seconds: 0.75 of a beat at 108 bpm is about 0.417 s.
    EchoDelay echo(mix.echoBeats * score.secondsPerBeat(), mix.echoFeedback);
    echo.process(echoSend, out, mix.echoWet);
  }

  if (mix.crackle) {
    // Record-surface crackle and a warm top end for the lo-fi style.
    Rng rng(mixSeed(recipe_.seed, 0xc7ac));
    float lpl = 0, lpr = 0;
    for (size_t i = 0; i < frames; ++i) {
      // Tested on each frame, so at 48 kHz about 34 pops a second, on top of the steady faint hiss
      // added next.
      float c = rng.chance(0.0007) ? rng.bipolar() * 0.05f : 0.f;
      c += rng.bipolar() * 0.0015f;
      // A one-pole low-pass moves 45% of the way to each new sample. The noise is added after it,
      // so the crackle keeps its sharp edge while the music is dulled.
      lpl += 0.45f * (out.l[i] - lpl);
      lpr += 0.45f * (out.r[i] - lpr);
      out.l[i] = lpl + c;
      out.r[i] = lpr + c;
    }
  }

  // Remove any offset below hearing so the limiter sees only music.
  float xl = 0, xr = 0, yl = 0, yr = 0;
  // The pole of a 20 Hz high-pass, about 0.9974 at 48 kHz. A constant input cancels in x minus the
  // previous x, and what is left fades by this factor per frame.
  const float a = float(std::exp(-2 * kPi * 20.0 / kSampleRate));
  for (size_t i = 0; i < frames; ++i) {
    const float nl = out.l[i] - xl + a * yl;
    const float nr = out.r[i] - xr + a * yr;
    // The unfiltered sample must be saved before the next lines overwrite it in place.
    xl = out.l[i];
    xr = out.r[i];
    yl = out.l[i] = nl;
    yr = out.r[i] = nr;
  }
  return out;
}

}  // namespace rb::songgen
