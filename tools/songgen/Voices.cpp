// Instrument synthesis. Levels are chosen so a full mix sits well below full scale before the
// master stage sets the loudness; each voice fades in over a millisecond or two to avoid clicks.
#include "Voices.h"

#include <algorithm>
#include <cmath>

#include "Rng.h"

namespace rb::songgen {
namespace {

// Turns seconds into a buffer length. A negative time counts as 0, and the added frame means that
// the result is at least 1, so declick can divide by its ramp lengths.
size_t framesFor(double seconds) { return size_t(std::max(0.0, seconds) * kSampleRate) + 1; }

// Short linear ramps at both ends of a rendered note.
void declick(Stereo& out, double fadeIn = 0.0015, double fadeOut = 0.004) {
  const size_t n = out.frames();
  // Each ramp is capped at the note's own length. In a very short note the two overlap and both
  // gains multiply, which keeps it quiet at both ends instead of reading out of range.
  const size_t fi = std::min(n, framesFor(fadeIn)), fo = std::min(n, framesFor(fadeOut));
  for (size_t i = 0; i < fi; ++i) {
    float g = float(i) / float(fi);
    out.l[i] *= g;
    out.r[i] *= g;
  }
  for (size_t i = 0; i < fo; ++i) {
    // Counts back from the end, so the very last frame gets a gain of 0 and the note joins the
    // silence after it without a step.
    float g = float(i) / float(fo);
    out.l[n - 1 - i] *= g;
    out.r[n - 1 - i] *= g;
  }
}

// Overwrites the right channel, so it suits only voices that wrote just the left one.
void monoToBoth(Stereo& out) { out.r = out.l; }

}  // namespace

// Picks the sounds of a style. The braces fill VoiceSet by position, so moving or inserting a
// field there shifts the meaning of every row here. Values left off at the end take the struct's
// defaults, which is why only some styles name a piano tone or the numbers after it. The tempo
// isn't known here; SongRenderer fills in beatHz afterwards.
VoiceSet voicesFor(Style style) {
  switch (style) {
    case Style::Chill:
      return {{95, 48, 0.05f, 0.3f, 0.2f}, 0.14f,         false, BassTone::Sub, 500, LeadTone::FmBell, PadTone::SoftPad,
              ChordTone::EPiano,           ArpTone::Pluck};
    case Style::Synthwave:
      return {{130, 45, 0.045f, 0.34f, 0.5f},
              0.2f,
              false,
              BassTone::Saw,
              420,
              LeadTone::SuperSaw,
              PadTone::SawPad,
              ChordTone::SawStab,
              ArpTone::Pluck};
    // LeadTone::Piano makes Voices::render send the melody to the piano voice, so the lead code
    // never sees it.
    case Style::Ballad:
      return {{80, 48, 0.05f, 0.25f, 0.1f},
              0.12f,
              false,
              BassTone::Sub,
              300,
              LeadTone::Piano,
              PadTone::SoftPad,
              ChordTone::EPiano,
              ArpTone::Bell};
    case Style::Funk:
      return {{110, 52, 0.035f, 0.22f, 0.6f},
              0.16f,
              false,
              BassTone::Square,
              700,
              LeadTone::FmBrass,
              PadTone::SoftPad,
              ChordTone::EPiano,
              ArpTone::Pluck};
    case Style::House:
      return {
          {140, 47, 0.04f, 0.4f, 0.5f}, 0.18f,         false, BassTone::Saw, 350, LeadTone::SoftSquare, PadTone::SawPad,
          ChordTone::SawStab,           ArpTone::Pluck};
    case Style::LoFi:
      return {{90, 46, 0.05f, 0.32f, 0.15f},
              0.13f,
              false,
              BassTone::Sub,
              400,
              LeadTone::FmBell,
              PadTone::SoftPad,
              ChordTone::EPiano,
              ArpTone::Bell};
    // The one style with the Reese bass, whose two detuned saws and slow filter sweep are made in
    // bass().
    case Style::DrumBass:
      return {{160, 50, 0.03f, 0.26f, 0.7f},
              0.2f,
              false,
              BassTone::Reese,
              520,
              LeadTone::FmBrass,
              PadTone::SawPad,
              ChordTone::SawStab,
              ArpTone::Bell};
    case Style::PianoPop:
      return {{110, 50, 0.04f, 0.3f, 0.4f},
              0.16f,
              false,
              BassTone::Sub,
              450,
              LeadTone::Piano,
              PadTone::SoftPad,
              ChordTone::EPiano,
              ArpTone::Bell};
    case Style::Disco:
      return {
          {120, 50, 0.04f, 0.3f, 0.5f}, 0.17f,         false, BassTone::Saw, 650, LeadTone::FmBrass, PadTone::SawPad,
          ChordTone::StringStab,        ArpTone::Pluck};
    // The one style that sets the chip drum flag, which shortens the hats and the crash, takes the
    // tone out of the snare and moves its noise band up.
    case Style::Chiptune:
      return {{220, 60, 0.02f, 0.12f, 0.0f},
              0.09f,
              true,
              BassTone::Chip,
              2000,
              LeadTone::ChipPulse,
              PadTone::ChipPad,
              ChordTone::SawStab,
              ArpTone::Chip};
    case Style::Trance:
      return {{150, 45, 0.04f, 0.36f, 0.5f},
              0.2f,
              false,
              BassTone::Saw,
              380,
              LeadTone::SuperSaw,
              PadTone::SawPad,
              ChordTone::SawStab,
              ArpTone::Pluck};
    case Style::Tropical:
      return {{110, 50, 0.04f, 0.28f, 0.3f},
              0.14f,
              false,
              BassTone::Sub,
              500,
              LeadTone::Flute,
              PadTone::SoftPad,
              ChordTone::Marimba,
              ArpTone::Bell};
    case Style::Nocturne:
      return {{70, 45, 0.05f, 0.3f, 0.05f},
              0.12f,
              false,
              BassTone::Sub,
              300,
              LeadTone::Piano,
              PadTone::Strings,
              ChordTone::EPiano,
              ArpTone::Bell,
              PianoTone::Felt};
    case Style::Boogie:
      return {{100, 50, 0.04f, 0.22f, 0.3f},
              0.09f,
              false,
              BassTone::Upright,
              600,
              LeadTone::Piano,
              PadTone::SoftPad,
              ChordTone::EPiano,
              ArpTone::Bell,
              PianoTone::Bright};
    case Style::PianoHouse:
      return {{135, 48, 0.04f, 0.38f, 0.5f},
              0.18f,
              false,
              BassTone::Saw,
              400,
              LeadTone::FmBell,
              PadTone::Strings,
              ChordTone::EPiano,
              ArpTone::Pluck,
              PianoTone::Grand};
    case Style::ElectroPop:
      return {{125, 50, 0.035f, 0.3f, 0.6f},
              0.15f,
              false,
              BassTone::Saw,
              800,
              LeadTone::Vowel,
              PadTone::SawPad,
              ChordTone::SawStab,
              ArpTone::Chip};
    case Style::Bossa:
      return {{90, 50, 0.04f, 0.2f, 0.1f},
              0.1f,
              false,
              BassTone::Upright,
              500,
              LeadTone::Flute,
              PadTone::SoftPad,
              ChordTone::Nylon,
              ArpTone::Bell};
    case Style::Reggae:
      return {{85, 42, 0.05f, 0.35f, 0.2f},
              0.14f,
              false,
              BassTone::Sub,
              280,
              LeadTone::Melodica,
              PadTone::SoftPad,
              ChordTone::Organ,
              ArpTone::Pluck};
    case Style::PopRock:
      return {{105, 52, 0.035f, 0.25f, 0.6f},
              0.2f,
              false,
              BassTone::Square,
              800,
              LeadTone::Guitar,
              PadTone::SawPad,
              ChordTone::PowerGuitar,
              ArpTone::Pluck};
    case Style::Jungle:
      return {{150, 48, 0.03f, 0.24f, 0.7f},
              0.18f,
              false,
              BassTone::Sub,
              400,
              LeadTone::SoftSquare,
              PadTone::Strings,
              ChordTone::SawStab,
              ArpTone::Bell};
    case Style::HipHop:
      return {
          {85, 46, 0.05f, 0.3f, 0.3f}, 0.15f,        false, BassTone::Upright, 450, LeadTone::Vibes, PadTone::SoftPad,
          ChordTone::EPiano,           ArpTone::Bell};
    // The one style with the wobble bass, so the one whose bass depends on beatHz being set.
    case Style::FutureBass:
      return {{140, 45, 0.04f, 0.4f, 0.5f},
              0.2f,
              false,
              BassTone::Wobble,
              300,
              LeadTone::SuperSaw,
              PadTone::SawPad,
              ChordTone::SuperChord,
              ArpTone::Pluck};
    case Style::Carnival:
      return {{95, 50, 0.04f, 0.2f, 0.2f},
              0.08f,
              false,
              BassTone::Sub,
              500,
              LeadTone::Trumpet,
              PadTone::SoftPad,
              ChordTone::Steel,
              ArpTone::Bell,
              PianoTone::Grand,
              70,
              880};
    case Style::Folk:
      return {{75, 45, 0.05f, 0.25f, 0.1f},
              0.1f,
              false,
              BassTone::Upright,
              400,
              LeadTone::Fiddle,
              PadTone::SoftPad,
              ChordTone::Steel,
              ArpTone::Bell,
              PianoTone::Grand,
              95};
  }
  // For a value that matches no style. Chill has a case of its own above, so this call can't
  // recurse a second time.
  return voicesFor(Style::Chill);
}

// Renders one note on its own into out, from frame 0, at the length the voice needs; placing it in
// the song, its level and its pan are the renderer's work. len is the held time in seconds, and
// drums ignore it because they ring for their own time. Voices without a seed parameter (rim, pad,
// arp, bell) give the same samples whenever the same note is played.
void Voices::render(const Note& n, double len, uint64_t seed, Stereo& out) const {
  const double hz = midiHz(n.pitch);
  const float v = n.velocity;
  switch (n.instrument) {
    case Instrument::Kick: kick(v, seed, out); break;
    case Instrument::Snare: snare(v, seed, out); break;
    case Instrument::Clap: clap(v, seed, out); break;
    case Instrument::HatClosed: hat(v, false, seed, out); break;
    case Instrument::HatOpen: hat(v, true, seed, out); break;
    case Instrument::Shaker: shaker(v, seed, out); break;
    case Instrument::Rim: rim(v, out); break;
    case Instrument::Crash: crash(v, seed, out); break;
    case Instrument::Bass: bass(hz, len, v, seed, out); break;
    case Instrument::Lead:
      // The piano takes the pitch number rather than the frequency, since it also places the note
      // from left to right by pitch.
      if (set_.lead == LeadTone::Piano)
        piano(n.pitch, len, v, seed, out);
      else
        lead(hz, len, v, seed, out);
      break;
    case Instrument::Pad: pad(hz, len, v, out); break;
    case Instrument::Chord: chord(hz, len, v, seed, out); break;
    case Instrument::Arp: arp(hz, len, v, out); break;
    case Instrument::Piano: piano(n.pitch, len, v, seed, out); break;
    // A tom with pitch 0 means the style's own drum tuning; any higher pitch tunes the drum for
    // that note.
    case Instrument::Tom: tom(n.pitch > 0 ? hz : set_.tomHz, v, seed, out); break;
    case Instrument::Bell: bell(v, out); break;
  }
}

// A plucked string by the Karplus-Strong method: a burst of noise goes round a delay line one
// period long and loses a little, mostly its highs, on each pass. brightness (0 to 1) shapes the
// first burst, and ring is the time in seconds for a 60 dB fall. The velocity is already in the
// result, so callers must not apply it again.
void Voices::pluck(double hz, double len, float vel, double brightness, double ring, uint64_t seed,
                   std::vector<float>& out) {
  // The loop: N samples of line, a two-point average (half a sample) and an all-pass for the
  // fraction left, so the string is in tune to a few cents at any pitch.
  const double period = kSampleRate / hz;
  // Leaves out 0.6 of a sample so that the all-pass has at least 0.1 of a sample to make up. At 48
  // kHz and 220 Hz the period is 218.18, so n is 217, frac 0.68 and c about 0.19. The floor of 2
  // keeps the line usable at extreme pitches.
  const int n = std::max(2, int(std::floor(period - 0.6)));
  const double frac = period - 0.5 - n;
  // With frac between 0.1 and 1.1, c stays between about -0.05 and 0.82. A size below 1 is what
  // keeps the all-pass stable inside the loop.
  const double c = (1.0 - frac) / (1.0 + frac);
  std::vector<float> line(size_t(n), 0.f);
  Rng rng(seed);
  double lp = 0, mean = 0;
  // How far the smoothed noise follows each random value. The upright bass at 0.12 gives about
  // 0.25, a dull pluck; steel strings at 0.75 give 0.75, a bright one.
  const double k = 0.15 + 0.8 * brightness;
  for (int i = 0; i < n; ++i) {
    lp += k * (rng.bipolar() - lp);
    line[size_t(i)] = float(lp);
    mean += lp;
  }
  // The average has to go before the loop starts: the two-point average passes a constant
  // unchanged, so an offset would linger for as long as the string rings.
  mean /= n;
  double energy = 0;
  for (float& x : line) {
    x = float(x - mean);
    energy += double(x) * x;
  }
  // Scales the burst to an RMS of 0.35 times the velocity, so loudness depends neither on the
  // pitch's line length nor on the luck of the noise. A line of pure zeros skips the division.
  const float norm = energy > 0 ? float(1.0 / std::sqrt(energy / n)) * 0.35f * vel : 0.f;
  for (float& x : line) x *= norm;
  // The gain for one pass round the loop, and hz passes happen each second. A ring of 1.6 s at 100
  // Hz is 160 passes at about 0.958 each, which together make 0.001, or 60 dB.
  const double ringGain = std::pow(10.0, -3.0 / (ring * hz));
  // The same sum with 0.09 s, for the string being stopped once the note is let go.
  const double muteGain = std::pow(10.0, -3.0 / (0.09 * hz));
  const size_t held = size_t(std::max(0.0, len) * kSampleRate);
  // 0.12 s is kept after the held part, longer than the 0.09 s mute, so the string is nearly
  // silent before the buffer ends.
  out.assign(held + size_t(0.12 * kSampleRate), 0.f);
  size_t pos = 0;
  double prev = 0, apIn = 0, apOut = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    const double x = line[pos];
    const double avg = 0.5 * (x + prev);
    prev = x;
    // A first-order all-pass: it leaves the level of each frequency alone and only adds the
    // missing fraction of a sample of delay.
    const double y = c * avg + apIn - c * apOut;
    apIn = avg;
    apOut = y;
    // Goes back into the slot just read, so it is heard again exactly one trip round the line
    // later.
    line[pos] = float(y * (i < held ? ringGain : muteGain));
    if (++pos == line.size()) pos = 0;
    out[i] = float(x);
  }
}

void Voices::tom(double hz, float vel, uint64_t seed, Stereo& out) const {
  // A 70 Hz drum gets a decay of about 0.29 s and a 200 Hz one 0.18 s.
  const double decay = 0.12 + 12.0 / hz;  // low drums ring longer
  out.resize(framesFor(decay * 5));
  Rng rng(seed);
  Svf stick;
  stick.set(2200, 0.8);
  Decay sweep(0.035), body(decay), click(0.005);
  double phase = 0;
  for (size_t i = 0; i < out.frames(); ++i) {
    // The drum head's pitch drops after the stroke: a sweep of 1 gives one and a half times the
    // pitch and a sweep of 0 the pitch itself.
    phase += hz * (1.0 + 0.5 * sweep.next()) / kSampleRate;
    if (phase >= 1.0) phase -= 1.0;
    const double b = std::sin(2 * kPi * phase) * body.next();
    const double s = stick.band(rng.bipolar()) * 0.5 * click.next();
    // tanh rounds off the sum of body and stick, so however they line up the output stays under
    // 0.85 times the velocity.
    out.l[i] = float(std::tanh(1.3 * (b + s)) * 0.85 * vel);
  }
  monoToBoth(out);
  declick(out, 0.0005, 0.01);
}

// A cowbell-like tone: two pulses at a ratio of 1.48, which is close to a fifth but not quite in
// tune, through a narrow band.
void Voices::bell(float vel, Stereo& out) const {
  out.resize(framesFor(0.45));
  Pulse a, b;
  a.setHz(set_.bellHz);
  b.setHz(set_.bellHz * 1.48);
  Svf bp;
  // Centred between the two pulses. For a bellHz of 880 they lie at 880 and about 1302 Hz, and the
  // band at 1100.
  bp.set(set_.bellHz * 1.25, 2.0);
  Decay env(0.075);
  for (size_t i = 0; i < out.frames(); ++i) {
    const float x = (a.next() + b.next()) * 0.5f;
    out.l[i] = float(bp.band(x) * 0.45 * env.next() * vel);
  }
  monoToBoth(out);
  declick(out, 0.0005, 0.005);
}

// A sine that falls quickly in pitch, with a short burst of filtered noise for the beater. The
// drum's length comes from the style's decay and not from the note.
void Voices::kick(float vel, uint64_t seed, Stereo& out) const {
  const KickTone& k = set_.kick;
  out.resize(framesFor(k.decay * 5));
  Rng rng(seed);
  double phase = 0;
  Svf clickFilter;
  clickFilter.set(3500, 0.7);
  Decay sweep(k.sweep), body(k.decay), click(0.004);
  for (size_t i = 0; i < out.frames(); ++i) {
    // A sweep of 1 gives startHz and a sweep of 0 gives endHz, so the drop is steepest right at
    // the stroke.
    const double hz = k.endHz + (k.startHz - k.endHz) * sweep.next();
    // The phase is summed step by step because the frequency changes all the time; working it out
    // as frequency times time would make the wave jump.
    phase += hz / kSampleRate;
    if (phase >= 1.0) phase -= 1.0;
    const double b = std::sin(2 * kPi * phase) * body.next();
    const double c = k.click * clickFilter.band(rng.bipolar()) * click.next();
    // The drive of 1.6 thickens the body, and tanh keeps the output under 0.9 times the velocity.
    out.l[i] = float(std::tanh(1.6 * (b + c)) * 0.9 * vel);
  }
  monoToBoth(out);
  declick(out, 0.0008, 0.01);
}

// Noise for the wires over a short, falling tone for the drum head. Chip drums are noise alone.
void Voices::snare(float vel, uint64_t seed, Stereo& out) const {
  out.resize(framesFor(set_.snareDecay * 5));
  Rng rng(seed);
  Svf bp, hp;
  bp.set(set_.chipDrums ? 6000 : 3200, 0.6);
  hp.set(900, 0.7);
  double phase = 0;
  Decay tone(0.05), bend(0.01), tail(set_.snareDecay);
  for (size_t i = 0; i < out.frames(); ++i) {
    const float noise = rng.bipolar();
    const double t = set_.chipDrums ? 0 : std::sin(2 * kPi * phase) * tone.next() * 0.6;
    // The head's tone settles at 185 Hz, from 245 Hz when bend is 1.
    phase += (185.0 + 60.0 * bend.next()) / kSampleRate;
    if (phase >= 1.0) phase -= 1.0;
    // Both filters take the same noise sample and share one tail, so the band gives the weight and
    // the high-pass adds air without sounding like a second hit.
    const double n = (bp.band(noise) * 1.2 + hp.high(noise) * 0.5) * tail.next();
    out.l[i] = float((t + n) * 0.7 * vel);
    out.r[i] = out.l[i];
  }
  declick(out, 0.0005, 0.01);
}

// Several hands: three short bursts of the same filtered noise 11 ms apart, the last with a longer
// tail for the room.
void Voices::clap(float vel, uint64_t seed, Stereo& out) const {
  out.resize(framesFor(0.5));
  Rng rng(seed);
  Svf bp;
  bp.set(1300, 1.4);
  // At 48 kHz this is 528 frames, so the bursts start at frames 0, 528 and 1056.
  const size_t burst = size_t(0.011 * kSampleRate);
  Decay b0(0.006), b1(0.006), b2(0.006), tail(0.11);
  for (size_t i = 0; i < out.frames(); ++i) {
    double env = b0.next() * 0.7;
    // A burst's decay isn't advanced until its start is reached. Calling next() on all of them
    // from frame 0 would have the later bursts faded before they sound.
    if (i >= burst) env += b1.next() * 0.7;
    if (i >= 2 * burst) env += b2.next() + 0.6 * tail.next();
    const float x = bp.band(rng.bipolar()) * float(env) * 1.6f * vel;
    out.l[i] = x;
    out.r[i] = x;
  }
  declick(out, 0.0005, 0.01);
}

void Voices::hat(float vel, bool open, uint64_t seed, Stereo& out) const {
  const double decay = set_.chipDrums ? (open ? 0.08 : 0.015) : (open ? 0.2 : 0.032);
  out.resize(framesFor(decay * 5));
  Rng rng(seed);
  Svf hp1, hp2;
  hp1.set(7200, 0.7);
  hp2.set(9000, 0.9);
  // A few square partials at clashing ratios give the metal its colour.
  const double ratios[6] = {2.0, 3.0, 4.16, 5.43, 6.79, 8.21};
  double ph[6] = {0, 0, 0, 0, 0, 0};
  Decay env(decay);
  for (size_t i = 0; i < out.frames(); ++i) {
    double metal = 0;
    for (int p = 0; p < 6; ++p) {
      // The partials start from 400 to 1642 Hz, far below both filters, so it is mostly the high
      // harmonics of these square waves that come through.
      ph[p] += 200.0 * ratios[p] / kSampleRate;
      if (ph[p] >= 1.0) ph[p] -= 1.0;
      metal += ph[p] < 0.5 ? 1.0 : -1.0;
    }
    // The six squares add up to at most 0.36 against noise of up to 0.8, so the metal only colours
    // the noise.
    const float x = float(rng.bipolar() * 0.8 + metal * 0.06);
    const float y = hp2.high(hp1.high(x));
    out.l[i] = float(y * env.next() * 0.55 * vel);
    out.r[i] = out.l[i];
  }
  declick(out, 0.0005, 0.005);
}

void Voices::shaker(float vel, uint64_t seed, Stereo& out) const {
  out.resize(framesFor(0.16));
  Rng rng(seed);
  Svf bp;
  bp.set(6500, 1.1);
  const size_t rise = size_t(0.008 * kSampleRate);
  Decay fall(0.035);
  for (size_t i = 0; i < out.frames(); ++i) {
    // The swell lasts 8 ms. fall isn't touched until then, so its decay begins at the peak rather
    // than part of the way down.
    const double env = i < rise ? double(i) / rise : fall.next();
    out.l[i] = float(bp.band(rng.bipolar()) * env * 0.9 * vel);
    out.r[i] = out.l[i];
  }
  declick(out);
}

// Two steady tones, 520 and 1660 Hz, with a very short decay. There is no noise in it, hence no
// seed.
void Voices::rim(float vel, Stereo& out) const {
  out.resize(framesFor(0.08));
  Phasor a, b;
  a.setHz(520);
  b.setHz(1660);
  Decay env(0.012);
  for (size_t i = 0; i < out.frames(); ++i) {
    const double x = (a.next() * 0.6 + b.next() * 0.4) * env.next();
    out.l[i] = float(x * 0.6 * vel);
    out.r[i] = out.l[i];
  }
  declick(out, 0.0003, 0.005);
}

// The only drum here with two different sides: each has its own noise and a slightly different
// filter, which spreads the crash across the stereo field.
void Voices::crash(float vel, uint64_t seed, Stereo& out) const {
  const double decay = set_.chipDrums ? 0.3 : 1.3;
  out.resize(framesFor(decay * 4));
  Rng rng(seed);
  Svf hpl, hpr;
  hpl.set(4500, 0.7);
  hpr.set(4800, 0.7);
  Decay body(decay), hit(0.05);
  for (size_t i = 0; i < out.frames(); ++i) {
    // An extra 0.3 on top of the long body fades within the first moments and marks the stroke.
    const double env = body.next() * (0.7 + 0.3 * hit.next());
    out.l[i] = float(hpl.high(rng.bipolar()) * env * 0.5 * vel);
    // The second draw follows the left one within the same frame, so the sides share one random
    // stream; changing the order of the draws changes the sound of both.
    out.r[i] = float(hpr.high(rng.bipolar()) * env * 0.5 * vel);
  }
  declick(out, 0.0005, 0.05);
}

// Upright bass is a plucked string and returns early. The other tones share one set of
// oscillators, a filter whose cutoff is renewed every 16 frames, and an envelope.
void Voices::bass(double hz, double len, float vel, uint64_t seed, Stereo& out) const {
  if (set_.bass == BassTone::Upright) {
    // A plucked string with the thump of the finger on the fingerboard beneath it.
    std::vector<float> string;
    pluck(hz, len, vel, 0.12, 1.6, seed, string);
    // The string sets the length, with its own mute at the end, so this branch needs no envelope.
    out.resize(string.size());
    Phasor body;
    body.setHz(hz);
    Decay thump(0.09);
    Svf lp;
    lp.set(set_.bassCutoff * 2.5, 0.7);
    for (size_t i = 0; i < out.frames(); ++i) {
      // pluck has already put the velocity into the string, so only the thump is multiplied by it
      // here and the output line leaves it out.
      const double x = lp.low(string[i]) * 3.4 + body.next() * 0.6 * thump.next() * vel;
      out.l[i] = float(std::tanh(1.2 * x) * 0.8);
    }
    monoToBoth(out);
    declick(out);
    return;
  }
  // These numbers serve the saw bass; the lines below replace them for the other tones.
  Adsr adsr{0.004, 0.25, 0.75, 0.05};
  if (set_.bass == BassTone::Sub) adsr = {0.01, 0.5, 0.8, 0.08};
  if (set_.bass == BassTone::Reese) adsr = {0.02, 0.6, 0.85, 0.1};
  if (set_.bass == BassTone::Chip) adsr = {0.002, 0.1, 0.8, 0.02};
  if (set_.bass == BassTone::Square) adsr = {0.003, 0.12, 0.6, 0.03};
  if (set_.bass == BassTone::Wobble) adsr = {0.005, 0.2, 0.9, 0.05};
  // The buffer is the held time plus the envelope's tail, so the release isn't cut off.
  out.resize(framesFor(len + adsr.tail()));
  Envelope env(adsr, len);
  Saw s1, s2;
  Pulse sq;
  Phasor sub;
  s1.setHz(hz);
  // About 12.6 cents sharp, which makes the pair beat slowly: at 55 Hz, 0.4 times a second. The
  // Reese and wobble tones use it.
  s2.setHz(hz * 1.0073);
  sq.setHz(hz);
  sq.width = set_.bass == BassTone::Chip ? 0.5 : 0.36;
  // For Sub and Wobble this oscillator carries the note itself; for the other tones it adds the
  // octave below.
  sub.setHz(hz * (set_.bass == BassTone::Sub || set_.bass == BassTone::Wobble ? 1.0 : 0.5));
  Svf lp;
  Decay filterEnv(0.09);
  for (size_t i = 0; i < out.frames(); ++i) {
    // Advanced on each frame although it is read only every 16th, because otherwise the decay
    // would run 16 times too slowly.
    const double fe = filterEnv.next();
    // Working out filter settings is costly beside a single sample, and at 48 kHz a step every
    // third of a millisecond is still smooth. Frame 0 is included, so the filter is set before its
    // first use.
    if (i % 16 == 0) {
      // The cutoff opens to five times the style's value at the start of the note: 420 Hz begins
      // near 2100 Hz and falls back, which gives the pluck.
      double cutoff = set_.bassCutoff * (1.0 + 4.0 * fe);
      if (set_.bass == BassTone::Reese)
        cutoff = set_.bassCutoff * (1.0 + 0.6 * std::sin(2 * kPi * 0.4 * double(i) / kSampleRate));
      // The wobble opens and closes the filter twice a beat, from the note's start.
      if (set_.bass == BassTone::Wobble)
        cutoff =
            set_.bassCutoff * (1.0 + 5.0 * (0.5 - 0.5 * std::cos(2 * kPi * set_.beatHz * 2 * double(i) / kSampleRate)));
      // The resonance is highest for the wobble, where it makes the moving cutoff clearly heard.
      // For that tone the cutoff runs from the style's value to six times it: 300 to 1800 Hz.
      lp.set(cutoff, set_.bass == BassTone::Square ? 2.0 : set_.bass == BassTone::Wobble ? 3.0 : 1.1);
    }
    double x = 0;
    switch (set_.bass) {
      case BassTone::Saw: x = lp.low(s1.next()) * 0.8 + sub.next() * 0.45; break;
      case BassTone::Square: x = lp.low(sq.next()) * 0.75 + sub.next() * 0.3; break;
      case BassTone::Reese: x = lp.low((s1.next() + s2.next()) * 0.5f) * 0.8 + sub.next() * 0.55; break;
      case BassTone::Sub: {
        const double s = sub.next();
        // The soft clipping and the small share of saw add harmonics above the plain low tone, so
        // the line can be followed where deep bass is weak.
        x = std::tanh(1.4 * s) * 0.85 + lp.low(s1.next()) * 0.12;
        break;
      }
      case BassTone::Chip: x = sq.next() * 0.35; break;
      case BassTone::Wobble:
        x = std::tanh(2.0 * lp.low((s1.next() + s2.next()) * 0.5f)) * 0.7 + sub.next() * 0.65;
        break;
      // Dealt with at the top of the function; named here so that the switch covers each tone.
      case BassTone::Upright: break;
    }
    out.l[i] = float(x * env.next() * 0.75 * vel);
  }
  monoToBoth(out);
  declick(out);
}

// Chooses the envelope for the style's melody sound, passes six of the tones on to leadMore and
// renders the rest here. Vibrato, envelope and velocity are common to the tones in the loop; each
// case only fills l and r.
void Voices::lead(double hz, double len, float vel, uint64_t seed, Stereo& out) const {
  Adsr adsr{0.008, 0.4, 0.7, 0.18};
  switch (set_.lead) {
    case LeadTone::FmBell: adsr = {0.003, 0.5, 0.35, 0.35}; break;
    case LeadTone::FmBrass: adsr = {0.03, 0.3, 0.8, 0.12}; break;
    case LeadTone::SuperSaw: adsr = {0.01, 0.5, 0.8, 0.2}; break;
    case LeadTone::ChipPulse: adsr = {0.002, 0.2, 0.65, 0.05}; break;
    case LeadTone::Flute: adsr = {0.045, 0.5, 0.85, 0.12}; break;
    case LeadTone::SoftSquare: adsr = {0.01, 0.3, 0.6, 0.15}; break;
    // Voices::render has already sent piano melodies to piano(), so this case only completes the
    // switch.
    case LeadTone::Piano: break;
    case LeadTone::Vowel: adsr = {0.02, 0.3, 0.85, 0.12}; break;
    case LeadTone::Fiddle: adsr = {0.06, 0.3, 0.85, 0.1}; break;
    case LeadTone::Melodica: adsr = {0.015, 0.2, 0.9, 0.06}; break;
    case LeadTone::Vibes: adsr = {0.001, 1.4, 0.0, 0.15}; break;
    case LeadTone::Trumpet: adsr = {0.025, 0.2, 0.85, 0.08}; break;
    case LeadTone::Guitar: adsr = {0.004, 0.4, 0.8, 0.15}; break;
  }
  // These tones need formants, noise or extra partials. leadMore gets the envelope chosen above,
  // so its settings stay together in this one switch.
  if (set_.lead == LeadTone::Vowel || set_.lead == LeadTone::Fiddle || set_.lead == LeadTone::Melodica ||
      set_.lead == LeadTone::Vibes || set_.lead == LeadTone::Trumpet || set_.lead == LeadTone::Guitar) {
    leadMore(hz, len, vel, adsr, seed, out);
    return;
  }
  out.resize(framesFor(len + adsr.tail()));
  Envelope env(adsr, len);
  Rng rng(seed);
  double phC = 0, phM = 0;
  Saw saws[5];
  // Spread from about 21 cents flat to 22 cents sharp around an exact middle saw, uneven so that
  // the beating doesn't fall into a regular pulse.
  const double detune[5] = {-0.012, -0.005, 0.0, 0.006, 0.013};
  for (int i = 0; i < 5; ++i) {
    saws[i].setHz(hz * (1.0 + detune[i]));
    // If all five started at phase 0, each note would begin with one loud spike. The phases come
    // from the seed, so they are the same on each render.
    saws[i].phase = rng.uniform();
  }
  Pulse pulse;
  pulse.width = set_.lead == LeadTone::ChipPulse ? 0.25 : 0.5;
  Svf lpl, lpr, breath;
  breath.set(hz * 2, 2.0);
  lpl.set(set_.lead == LeadTone::SuperSaw ? 5200 : 2600, 0.8);
  lpr.set(set_.lead == LeadTone::SuperSaw ? 5000 : 2600, 0.8);
  Decay bellIndex(0.25), brassIndex(0.2), squareFilter(0.15);
  Phasor vibrato;
  vibrato.setHz(5.3);
  const size_t vibStart = size_t(0.22 * kSampleRate), vibRamp = size_t(0.3 * kSampleRate);
  for (size_t i = 0; i < out.frames(); ++i) {
    const double t = double(i) / kSampleRate;
    // Vibrato waits 0.22 s and then grows over 0.3 s, so short notes stay straight and long ones
    // reach full depth at 0.52 s.
    const double vibDepth = i > vibStart ? std::min(1.0, double(i - vibStart) / vibRamp) : 0.0;
    // At full depth 0.45% either way, or close to 8 cents.
    const double f = hz * (1.0 + 0.0045 * vibDepth * vibrato.next());
    const double a = env.next() * vel;
    double l = 0, r = 0;
    switch (set_.lead) {
      case LeadTone::FmBell: {
        // The modulation index sets the brightness: it falls from 2.45 towards 0.25, so the strike
        // is rich and the ring almost a pure tone.
        const double index = 2.2 * bellIndex.next() + 0.25;
        phM += f * 3.0 / kSampleRate;
        phC += f / kSampleRate;
        // Wrapping to 0..1 on each frame keeps the phase precise over long notes. It is harmless
        // because the sine repeats with each whole turn.
        phM -= std::floor(phM);
        phC -= std::floor(phC);
        l = r = std::sin(2 * kPi * phC + index * std::sin(2 * kPi * phM)) * 0.5;
        break;
      }
      case LeadTone::FmBrass: {
        // The tone opens over the first 70 ms, the index rising from 0.6 towards 2.6, and then
        // settles slightly as brassIndex fades.
        const double index = 0.6 + 2.0 * std::min(1.0, t / 0.07) * (0.75 + 0.25 * brassIndex.next());
        phM += f / kSampleRate;
        phM -= std::floor(phM);
        // Carrier and modulator run at the same frequency, so one phase serves both and they can't
        // drift apart.
        phC = phM;
        l = r = std::sin(2 * kPi * phC + index * std::sin(2 * kPi * phM)) * 0.45;
        break;
      }
      case LeadTone::SuperSaw: {
        double sl = 0, sr = 0;
        for (int k = 0; k < 5; ++k) {
          // Retuned on each frame, as f carries the vibrato.
          saws[k].setHz(f * (1.0 + detune[k]));
          const double s = saws[k].next();
          // Saws 0 and 1 lean to the left and 3 and 4 to the right, while the middle one is equal
          // on both sides. This gives width with the note's pitch still in the centre.
          sl += s * (k <= 2 ? 0.3 : 0.16);
          sr += s * (k >= 2 ? 0.3 : 0.16);
        }
        l = lpl.low(float(sl)) * 0.5;
        r = lpr.low(float(sr)) * 0.5;
        break;
      }
      case LeadTone::ChipPulse:
        pulse.setHz(f);
        l = r = pulse.next() * 0.22;
        break;
      case LeadTone::Flute: {
        phC += f / kSampleRate;
        phC -= std::floor(phC);
        const double p = 2 * kPi * phC;
        const double s1 = std::sin(p), c1 = std::cos(p);
        // The harmonics come from the angle-sum rules: s2 is sin 2p, s3 is sin(2p + p) and s4 is
        // sin 4p. One sine and one cosine thus stand in for four sine calls per frame, and the
        // harmonics stay exactly in step.
        const double s2 = 2 * s1 * c1, c2 = c1 * c1 - s1 * s1;
        const double s3 = s2 * c1 + c2 * s1, s4 = 2 * s2 * c2;
        const double tone = s1 + 0.35 * s2 + 0.12 * s3 + 0.05 * s4;
        // The breath is noise in a band an octave above the note, so it follows the melody.
        l = r = (tone * 0.4 + breath.band(rng.bipolar()) * 0.12);
        break;
      }
      case LeadTone::SoftSquare: {
        pulse.setHz(f);
        const double sf = squareFilter.next();
        // The cutoff falls from 3300 Hz towards 900 Hz. Frame 0 takes this path, so the setting
        // made before the loop never sounds for this tone.
        if (i % 16 == 0) lpl.set(900 + 2400 * sf, 0.9);
        l = r = lpl.low(pulse.next()) * 0.35;
        break;
      }
      // The remaining tones went to leadMore or piano.
      default: break;
    }
    out.l[i] = float(l * a);
    out.r[i] = float(r * a);
  }
  declick(out);
}

// The sung, bowed, blown, struck and amplified melody tones. All of them set x to a mono signal
// that the end of the loop multiplies by envelope and velocity, except Vibes, which shapes and
// writes its own output.
void Voices::leadMore(double hz, double len, float vel, const Adsr& adsr, uint64_t seed, Stereo& out) const {
  const LeadTone tone = set_.lead;
  // Vibes get a fixed 1.2 s after the held time, since they fade by their own damper and not by
  // the envelope's release.
  out.resize(framesFor(len + (tone == LeadTone::Vibes ? 1.2 : adsr.tail())));
  Envelope env(adsr, len);
  Rng rng(seed);
  Saw saw, saw2;
  Pulse pulse;
  pulse.width = tone == LeadTone::Melodica ? 0.35 : 0.4;
  saw2.phase = 0.37;
  Phasor vibrato, tremolo, p1, p4, p10;
  vibrato.setHz(tone == LeadTone::Fiddle ? 5.8 : 5.3);
  tremolo.setHz(5.5);
  p1.setHz(hz);
  p4.setHz(hz * 3.93);
  p10.setHz(hz * 9.8);
  Svf f1, f2, f3, tone1, tone2, noise;
  // Formants of two vowels; the note glides from the first to the second.
  struct Vowel {
    double f1, f2, f3;
  };
  static const Vowel kVowels[4] = {{800, 1150, 2900}, {450, 800, 2830}, {325, 700, 2530}, {400, 1700, 2600}};
  // Drawn from the seed, so a note keeps its vowels on each render; if both draws agree there is
  // no glide. The draws are made for the other tones too, so taking them out would shift the noise
  // that those tones draw later.
  const Vowel va = kVowels[rng.range(0, 4)], vb = kVowels[rng.range(0, 4)];
  if (tone == LeadTone::Fiddle) {
    f1.set(280, 2.0);
    f2.set(460, 3.0);
    f3.set(2800, 2.0);
    tone1.set(4200, 0.7);
    noise.set(3500, 0.8);
  } else if (tone == LeadTone::Melodica) {
    tone1.set(1900, 0.8);
    noise.set(hz * 2, 2.0);
  } else if (tone == LeadTone::Trumpet) {
    tone1.set(3600, 0.8);
    noise.set(1800, 1.0);
  } else if (tone == LeadTone::Guitar) {
    tone1.set(3000, 1.0);
    tone2.set(120, 0.7);
  }
  Decay vibesBody(1.3), vibesMid(0.22), mallet(0.03), scoop(0.03), damper(0.12);
  double phase = 0;
  const size_t heldFrames = size_t(len * kSampleRate);
  // The fiddle's vibrato starts after 0.12 s rather than 0.22 s, and is deeper than that of most
  // tones here.
  const size_t vibStart = size_t((tone == LeadTone::Fiddle ? 0.12 : 0.22) * kSampleRate),
               vibRamp = size_t(0.3 * kSampleRate);
  const double vibDepth0 = tone == LeadTone::Fiddle ? 0.006 : tone == LeadTone::Guitar ? 0.008 : 0.0045;
  for (size_t i = 0; i < out.frames(); ++i) {
    const double vd = i > vibStart ? std::min(1.0, double(i - vibStart) / vibRamp) : 0.0;
    double f = hz * (1.0 + vibDepth0 * vd * vibrato.next());
    if (tone == LeadTone::Trumpet) f *= 1.0 - 0.03 * scoop.next();  // a lip scoop into the note
    const double a = env.next() * vel;
    double x = 0;
    switch (tone) {
      case LeadTone::Vowel: {
        saw.setHz(f);
        pulse.setHz(f);
        if (i % 32 == 0) {
          // Goes from 0 to 1 over the held time and then stays on the second vowel during the
          // release. The lower limit of 1 avoids dividing by zero in a note with no held frames.
          const double t = std::min(1.0, double(i) / std::max<size_t>(1, heldFrames));
          // A straight line between the two: from 800 to 450 Hz, the first formant passes 625 Hz
          // halfway through the note.
          f1.set(va.f1 + (vb.f1 - va.f1) * t, 8.0);
          f2.set(va.f2 + (vb.f2 - va.f2) * t, 10.0);
          f3.set(va.f3 + (vb.f3 - va.f3) * t, 12.0);
        }
        const float src = saw.next() * 0.6f + pulse.next() * 0.4f;
        // Each band is divided by the resonance number that it was set with, and then weighted 1,
        // 0.7 and 0.35, so the lowest formant leads.
        x = (f1.band(src) / 8.0 + f2.band(src) / 10.0 * 0.7 + f3.band(src) / 12.0 * 0.35) * 5.0;
        break;
      }
      case LeadTone::Fiddle: {
        saw.setHz(f);
        const float src = saw.next() + float(noise.high(rng.bipolar()) * 0.08);
        // Three fixed bands stand for the wooden body. They don't move with the pitch, so notes
        // differ in colour as they do on a real instrument.
        const double body = f1.band(src) * 0.25 + f2.band(src) * 0.2 + f3.band(src) * 0.2;
        x = (tone1.low(src) * 0.3 + body) * 0.85;
        break;
      }
      case LeadTone::Melodica: {
        pulse.setHz(f);
        x = tone1.low(pulse.next()) * 0.3 + noise.band(rng.bipolar()) * 0.03;
        break;
      }
      case LeadTone::Vibes: {
        // Bar partials at 1, 3.93 and 9.8, the motor's tremolo, and a damper after the note.
        const double d = i < heldFrames ? 1.0 : damper.next();
        // Swings between 1 and 0.7, so the tremolo only ever takes level away.
        const double trem = 1.0 - 0.3 * (0.5 + 0.5 * tremolo.next());
        x = (p1.next() * vibesBody.next() + p4.next() * 0.25 * vibesMid.next() + p10.next() * 0.08 * mallet.next()) *
            trem * d * 0.45;
        // Written here with the velocity alone, and continue then skips the shared lines below;
        // multiplying by the envelope as well would fade the bars twice.
        out.l[i] = out.r[i] = float(x * vel);
        continue;
      }
      case LeadTone::Trumpet: {
        // Brass: the louder, the brighter, as the envelope opens the modulation.
        phase += f / kSampleRate;
        phase -= std::floor(phase);
        // a holds envelope times velocity, and dividing by the velocity leaves the envelope, so
        // the index runs from 0.8 up to 4 whatever the velocity. The floor of 0.05 prevents a
        // division by zero for a silent note.
        const double index = 0.8 + 3.2 * std::min(1.0, a / std::max(0.05f, vel));
        x = tone1.low(float(std::sin(2 * kPi * phase + index * std::sin(2 * kPi * phase)))) * 0.32 +
            noise.band(rng.bipolar()) * 0.02;
        break;
      }
      case LeadTone::Guitar: {
        saw.setHz(f);
        saw2.setHz(f * 1.002);
        // The drive comes before the envelope, so the distortion stays equally strong while the
        // note fades, as with an amplifier behind a volume pedal.
        const double driven = std::tanh(5.0 * (saw.next() + saw2.next()) * 0.5);
        x = tone2.high(tone1.low(float(driven))) * 0.28;
        break;
      }
      default: break;
    }
    out.l[i] = float(x * a);
    out.r[i] = out.l[i];
  }
  declick(out);
}

// Sustained chords with slow attacks. Each variant is wide because the two sides get different
// detuned saws, apart from the chip pad, which is one pulse in mono.
void Voices::pad(double hz, double len, float vel, Stereo& out) const {
  if (set_.pad == PadTone::Strings) {
    // Six players a few cents apart, each with a vibrato of its own speed: a section.
    const Adsr adsr{0.45, 1.0, 0.9, 0.4};
    out.resize(framesFor(len + adsr.tail()));
    Envelope env(adsr, len);
    // Even entries are heard on the left and odd ones on the right. Each side gets both flat and
    // sharp players, so neither side sounds out of tune with the other.
    const double detune[6] = {-0.004, 0.0013, 0.0042, -0.0035, -0.0011, 0.0031};
    const double rates[6] = {5.1, 5.6, 4.8, 5.3, 5.9, 4.6};
    Saw saws[6];
    Phasor vib[6];
    for (int k = 0; k < 6; ++k) {
      saws[k].phase = 0.23 * k;
      vib[k].setHz(rates[k]);
    }
    Svf lpl, lpr, hpl, hpr;
    lpl.set(2600, 0.6);
    lpr.set(2450, 0.6);
    hpl.set(160, 0.7);
    hpr.set(170, 0.7);
    for (size_t i = 0; i < out.frames(); ++i) {
      const double a = env.next() * vel;
      double side[2] = {0, 0};
      for (int k = 0; k < 6; ++k) {
        // The vibrato adds up to 0.25% to each player's own detuning. As the six speeds differ,
        // from 4.6 to 5.9 Hz, the players drift in and out of step.
        saws[k].setHz(hz * (1.0 + detune[k] + 0.0025 * vib[k].next()));
        side[k % 2] += saws[k].next();
      }
      out.l[i] = float(hpl.high(lpl.low(float(side[0]))) * 0.15 * a);
      out.r[i] = float(hpr.high(lpr.low(float(side[1]))) * 0.15 * a);
    }
    declick(out, 0.002, 0.02);
    return;
  }
  // The chip pad speaks almost at once, while the others take 0.35 s to swell and half a second to
  // fade.
  const Adsr adsr = set_.pad == PadTone::ChipPad ? Adsr{0.01, 0.3, 0.6, 0.08} : Adsr{0.35, 1.0, 0.85, 0.5};
  out.resize(framesFor(len + adsr.tail()));
  Envelope env(adsr, len);
  const double cents[6] = {-0.006, 0.0017, 0.0069, -0.0071, -0.0017, 0.0058};
  Saw saws[6];
  for (int k = 0; k < 6; ++k) {
    saws[k].setHz(hz * (1.0 + cents[k]));
    saws[k].phase = 0.17 * k;
  }
  Pulse chip;
  chip.setHz(hz);
  Svf lpl, lpr;
  // The soft pad is the darkest. The right filter is set 5% higher than the left, one more small
  // difference between the sides.
  const double cutoff = set_.pad == PadTone::SoftPad ? 1100 : 2000;
  lpl.set(cutoff, 0.7);
  lpr.set(cutoff * 1.05, 0.7);
  for (size_t i = 0; i < out.frames(); ++i) {
    const double a = env.next() * vel;
    if (set_.pad == PadTone::ChipPad) {
      const float x = chip.next() * 0.12f;
      out.l[i] = float(lpl.low(x) * a);
      out.r[i] = out.l[i];
      continue;
    }
    // Saws 0 to 2 make the left side and 3 to 5 the right, each group with one flat, one nearly
    // true and one sharp.
    const double l = saws[0].next() + saws[1].next() + saws[2].next();
    const double r = saws[3].next() + saws[4].next() + saws[5].next();
    out.l[i] = float(lpl.low(float(l)) * 0.16 * a);
    out.r[i] = float(lpr.low(float(r)) * 0.16 * a);
  }
  declick(out, 0.002, 0.02);
}

// Renders one note of a chord, so a full chord is several calls. Guitar-like tones use pluck and
// return early; the others share one envelope, and each case of the loop builds its own mono
// signal.
void Voices::chord(double hz, double len, float vel, uint64_t seed, Stereo& out) const {
  if (set_.chord == ChordTone::Nylon || set_.chord == ChordTone::Steel) {
    // Nylon strings are soft and short; steel ones ring brighter and longer.
    const bool steel = set_.chord == ChordTone::Steel;
    std::vector<float> string;
    // Higher strings ring for a shorter time. For steel, 2.6 s holds at 220 Hz, and an octave up
    // it is about 2.1 s.
    pluck(hz, len, vel, steel ? 0.75 : 0.35, (steel ? 2.6 : 1.8) * std::pow(220.0 / hz, 0.3), seed, string);
    out.resize(string.size());
    Svf body;
    body.set(steel ? 5200 : 2600, 0.7);
    // No envelope or velocity here, since the string from pluck already carries its decay, its
    // mute and the velocity.
    for (size_t i = 0; i < out.frames(); ++i) out.l[i] = body.low(string[i]) * 1.4f;
    monoToBoth(out);
    declick(out);
    return;
  }
  Adsr adsr{0.004, 0.6, 0.0, 0.1};
  if (set_.chord == ChordTone::EPiano) adsr = {0.002, 1.1, 0.15, 0.12};
  if (set_.chord == ChordTone::StringStab) adsr = {0.012, 0.25, 0.3, 0.1};
  if (set_.chord == ChordTone::Marimba) adsr = {0.001, 0.28, 0.0, 0.08};
  if (set_.chord == ChordTone::SawStab) adsr = {0.003, 0.2, 0.15, 0.08};
  if (set_.chord == ChordTone::PowerGuitar) adsr = {0.002, 0.3, 0.75, 0.05};
  if (set_.chord == ChordTone::Organ) adsr = {0.004, 0.1, 1.0, 0.04};
  if (set_.chord == ChordTone::SuperChord) adsr = {0.005, 0.4, 0.6, 0.12};
  out.resize(framesFor(len + adsr.tail()));
  Envelope env(adsr, len);
  Saw s1, s2;
  // One saw a little flat and one a little sharp, used by the stabs and the power guitar; the note
  // is heard between them.
  s1.setHz(hz * 0.997);
  s2.setHz(hz * 1.004);
  Svf lp;
  Phasor carrier, tine;
  carrier.setHz(hz);
  tine.setHz(hz * 14.0);
  double phC = 0, phM = 0;
  Decay epIndex(0.4), tineEnv(0.04), malletIndex(0.03), stabFilter(0.08), keyClick(0.003), superFilter(0.25);
  // Organ drawbars: the sub-octave, the fundamental, the twelfth, the octave and the fifteenth.
  const double drawRatio[5] = {0.5, 1.0, 1.5, 2.0, 4.0}, drawLevel[5] = {0.3, 1.0, 0.45, 0.4, 0.22};
  Phasor bars[5], rotor;
  for (int k = 0; k < 5; ++k) bars[k].setHz(hz * drawRatio[k]);
  rotor.setHz(6.2);
  Saw wide[5];
  const double spread[5] = {-0.014, -0.006, 0.0, 0.007, 0.015};
  Rng rng(seed);
  for (int k = 0; k < 5; ++k) {
    wide[k].setHz(hz * (1.0 + spread[k]));
    // Random starting phases, as for the lead's saws, soften the first moment of the wide chord.
    wide[k].phase = rng.uniform();
  }
  Svf pre, cab, low;
  pre.set(2500, 0.7);
  cab.set(3800, 0.8);
  low.set(110, 0.7);
  for (size_t i = 0; i < out.frames(); ++i) {
    const double a = env.next() * vel;
    double x = 0;
    switch (set_.chord) {
      case ChordTone::PowerGuitar: {
        // The highs are taken off before the drive, so the distortion doesn't turn them into harsh
        // noise.
        const float raw = pre.low((s1.next() + s2.next()) * 0.5f);
        // After the drive, one filter plays the speaker cabinet and takes the fizz off, and the
        // other removes the rumble below 110 Hz.
        x = low.high(cab.low(float(std::tanh(6.0 * raw)))) * 0.32;
        break;
      }
      case ChordTone::Organ: {
        double sum = 0;
        for (int k = 0; k < 5; ++k) sum += bars[k].next() * drawLevel[k];
        // The rotor moves the level by 15% either way, and a few milliseconds of noise give the
        // click of the key contact.
        x = sum * 0.16 * (1.0 + 0.15 * rotor.next()) + rng.bipolar() * 0.05 * keyClick.next();
        break;
      }
      case ChordTone::SuperChord: {
        // superFilter has to step exactly once per frame in both branches; without the else, its
        // decay would take 16 times as long.
        if (i % 16 == 0)
          lp.set(1200 + 5000 * superFilter.next(), 0.8);
        else
          superFilter.next();
        double sum = 0;
        for (Saw& w : wide) sum += w.next();
        x = lp.low(float(sum)) * 0.09;
        break;
      }
      case ChordTone::EPiano: {
        phC += hz / kSampleRate;
        phC -= std::floor(phC);
        // The index falls from 1.8 towards 0.2, so the note starts bright and mellows, while the
        // tine adds a brief chime at 14 times the pitch.
        const double index = 1.6 * epIndex.next() + 0.2;
        const double m = carrier.next();
        x = std::sin(2 * kPi * phC + index * m) * 0.4 + tine.next() * 0.08 * tineEnv.next();
        break;
      }
      case ChordTone::Marimba: {
        phC += hz / kSampleRate;
        phM += hz * 4.0 / kSampleRate;
        phC -= std::floor(phC);
        phM -= std::floor(phM);
        // The modulator at four times the pitch fades within a few hundredths of a second, leaving
        // a plain sine: the knock of the mallet, then the bar.
        x = std::sin(2 * kPi * phC + 1.4 * malletIndex.next() * std::sin(2 * kPi * phM)) * 0.45;
        break;
      }
      case ChordTone::SawStab:
      case ChordTone::StringStab: {
        const double sf = stabFilter.next();
        // The saw stab closes from 3900 Hz towards 700 Hz. The string stab stays at 2400 Hz and
        // gets its shape from the envelope alone.
        if (i % 16 == 0) lp.set(set_.chord == ChordTone::SawStab ? 700 + 3200 * sf : 2400, 0.9);
        x = lp.low((s1.next() + s2.next()) * 0.5f) * 0.32;
        break;
      }
      // Both returned before the loop and are named only to complete the switch.
      case ChordTone::Nylon:
      case ChordTone::Steel: break;
    }
    out.l[i] = float(x * a);
  }
  monoToBoth(out);
  declick(out);
}

// Short notes for running patterns, in mono; the renderer places them left and right in turn.
void Voices::arp(double hz, double len, float vel, Stereo& out) const {
  const Adsr adsr = set_.arp == ArpTone::Chip ? Adsr{0.001, 0.06, 0.4, 0.02} : Adsr{0.002, 0.18, 0.0, 0.08};
  // An extra 0.2 s beyond the envelope's tail leaves room for very short notes to finish.
  out.resize(framesFor(len + adsr.tail() + 0.2));
  Envelope env(adsr, len);
  Saw s;
  s.setHz(hz);
  Pulse p;
  p.setHz(hz);
  // A narrow pulse, high for an eighth of each cycle, has the thin and nasal sound of old game
  // consoles.
  p.width = 0.125;
  Svf lp;
  Phasor carrier, mod;
  carrier.setHz(hz);
  mod.setHz(hz * 3.5);
  double ph = 0;
  Decay pluckFilter(0.05), bellIndex(0.15);
  for (size_t i = 0; i < out.frames(); ++i) {
    const double a = env.next() * vel;
    double x = 0;
    switch (set_.arp) {
      case ArpTone::Pluck: {
        const double pf = pluckFilter.next();
        // Opens at 4000 Hz and closes towards 400 Hz within a few hundredths of a second, which
        // makes the saw sound plucked.
        if (i % 16 == 0) lp.set(400 + 3600 * pf, 1.0);
        x = lp.low(s.next()) * 0.4;
        break;
      }
      case ArpTone::Chip: x = p.next() * 0.18; break;
      case ArpTone::Bell:
        ph += hz / kSampleRate;
        ph -= std::floor(ph);
        // The modulator at 3.5 times the pitch is not a whole multiple, so the overtones are out
        // of line with the note, as in a bell.
        x = std::sin(2 * kPi * ph + 1.2 * bellIndex.next() * mod.next()) * 0.35;
        break;
    }
    out.l[i] = float(x * a);
  }
  monoToBoth(out);
  declick(out);
}

// Adds up to ten sine partials, each with a fast and a slow decay, and a tiny hammer noise. The
// three lowest are doubled by slightly sharp copies for the unison strings. It serves both piano
// parts and piano melodies.
void Voices::piano(double pitch, double len, float vel, uint64_t seed, Stereo& out) const {
  const double f0 = midiHz(pitch);
  // Lower strings ring longer; the damper cuts the note soon after its written length. Felt
  // takes the edge off the hammer and the life out of the upper partials; the bar-room upright
  // is brighter, and its unisons beat against each other.
  const bool felt = set_.piano == PianoTone::Felt, bright = set_.piano == PianoTone::Bright;
  // 3.2 s at middle C (261.6 Hz), and about 4.4 s an octave lower.
  double ring = 3.2 * std::pow(261.6 / f0, 0.45);
  if (felt) ring *= 0.7;
  // A very long note stops after one and a half rings, 4.8 s at middle C, when little is left to
  // hear. This bounds the work for one note.
  const double held = std::min(len, ring * 1.5);
  const double total = held + 0.35;
  out.resize(framesFor(total));
  constexpr int kPartials = 10;
  const double inharmonicity = 0.00035;
  Phasor partial[kPartials], detuned[3];
  double amp[kPartials], fast[kPartials], slow[kPartials], fastK[kPartials], slowK[kPartials];
  int count = 0;
  for (int k = 1; k <= kPartials; ++k) {
    // Stiff strings have overtones a little sharp of whole multiples: the tenth partial comes out
    // about 1.7% high.
    const double f = k * f0 * std::sqrt(1.0 + inharmonicity * k * k);
    // Partials only rise from here, so the loop can stop at the first one over 14 kHz. count then
    // holds how many were set up, and the arrays beyond it stay unset and must not be read.
    if (f > 14000) break;
    partial[count].setHz(f);
    // Softer notes are darker: the upper partials fall away faster with low velocity.
    amp[count] = std::pow(double(k), -1.15) * std::exp(-(k - 1) * (1.1 - vel) * 0.45);
    if (felt) amp[count] *= std::exp(-(k - 1) * 0.5);
    if (bright) amp[count] *= std::exp((k - 1) * 0.08);
    // Upper partials die away sooner: the tenth lasts about a fifth as long as the first.
    const double slowTau = ring / (1.0 + 0.45 * (k - 1));
    slowK[count] = std::exp(-1.0 / (slowTau * kSampleRate));
    fastK[count] = std::exp(-1.0 / (slowTau * 0.12 * kSampleRate));
    // 60% of each partial fades in 12% of the time and the rest lingers, which gives the quick
    // drop and long ring of a struck string.
    fast[count] = 0.6 * amp[count];
    slow[count] = 0.4 * amp[count];
    // At middle C the copy beats about once in four seconds, and for the bright piano nearly once
    // a second.
    if (count < 3) detuned[count].setHz(f * (bright ? 1.0035 : 1.0009));
    ++count;
  }
  Rng rng(seed);
  Svf hammer;
  // The knock follows the pitch, 1570 Hz for middle C, but never goes above 6 kHz.
  hammer.set(std::min(6000.0, f0 * (felt ? 2.5 : 6)), 0.8);
  const double hammerLevel = felt ? 0.08 : bright ? 0.32 : 0.25;
  Decay hammerEnv(0.004), damper(0.06);
  const size_t heldFrames = size_t(held * kSampleRate);
  const size_t attack = size_t(0.0015 * kSampleRate);
  // Low notes sit to the left and high ones to the right. Pitch 60 is the centre and the limits
  // are reached at 40 and 80; pitch 72 gives 0.3, so the gains are 0.7 and 1.3.
  const double pan = std::clamp((pitch - 60.0) / 40.0, -0.5, 0.5);
  for (size_t i = 0; i < out.frames(); ++i) {
    double x = 0;
    for (int k = 0; k < count; ++k) {
      double s = partial[k].next();
      // Averaging the pair keeps the level the same as for a single string while letting the two
      // beat. k stays below count, so only copies that were tuned above are used.
      if (k < 3) s = 0.5 * (s + detuned[k].next());
      x += (fast[k] + slow[k]) * s;
      // One multiplication per frame replaces an exp call: the factors were worked out beforehand
      // from the decay times.
      fast[k] *= fastK[k];
      slow[k] *= slowK[k];
    }
    x += hammer.band(rng.bipolar()) * hammerLevel * hammerEnv.next();
    // The damper starts its decay only when the held part is over, and then falls within the 0.35
    // s kept for it.
    const double d = i < heldFrames ? 1.0 : damper.next();
    // The level rises over the first 1.5 ms, 72 frames at 48 kHz, because the partials and the
    // hammer noise would otherwise start abruptly.
    const double a = x * d * 0.32 * vel * std::min(1.0, double(i) / attack);
    out.l[i] = float(a * (1.0 - pan));
    out.r[i] = float(a * (1.0 + pan));
  }
  declick(out, 0.0005, 0.01);
}

}  // namespace rb::songgen
