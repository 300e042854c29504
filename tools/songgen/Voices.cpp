// Instrument synthesis. Levels are chosen so a full mix sits well below full scale before the
// master stage sets the loudness; each voice fades in over a millisecond or two to avoid clicks.
#include "Voices.h"

#include <algorithm>
#include <cmath>

#include "Rng.h"

namespace rb::songgen {
namespace {

size_t framesFor(double seconds) { return size_t(std::max(0.0, seconds) * kSampleRate) + 1; }

// Short linear ramps at both ends of a rendered note.
void declick(Stereo& out, double fadeIn = 0.0015, double fadeOut = 0.004) {
  const size_t n = out.frames();
  const size_t fi = std::min(n, framesFor(fadeIn)), fo = std::min(n, framesFor(fadeOut));
  for (size_t i = 0; i < fi; ++i) {
    float g = float(i) / float(fi);
    out.l[i] *= g;
    out.r[i] *= g;
  }
  for (size_t i = 0; i < fo; ++i) {
    float g = float(i) / float(fo);
    out.l[n - 1 - i] *= g;
    out.r[n - 1 - i] *= g;
  }
}

void monoToBoth(Stereo& out) { out.r = out.l; }

}  // namespace

VoiceSet voicesFor(Style style) {
  switch (style) {
    case Style::Chill:
      return {{95, 48, 0.05f, 0.3f, 0.2f}, 0.14f, false, BassTone::Sub, 500, LeadTone::FmBell, PadTone::SoftPad,
              ChordTone::EPiano, ArpTone::Pluck};
    case Style::Synthwave:
      return {{130, 45, 0.045f, 0.34f, 0.5f}, 0.2f, false, BassTone::Saw, 420, LeadTone::SuperSaw, PadTone::SawPad,
              ChordTone::SawStab, ArpTone::Pluck};
    case Style::Ballad:
      return {{80, 48, 0.05f, 0.25f, 0.1f}, 0.12f, false, BassTone::Sub, 300, LeadTone::Piano, PadTone::SoftPad,
              ChordTone::EPiano, ArpTone::Bell};
    case Style::Funk:
      return {{110, 52, 0.035f, 0.22f, 0.6f}, 0.16f, false, BassTone::Square, 700, LeadTone::FmBrass, PadTone::SoftPad,
              ChordTone::EPiano, ArpTone::Pluck};
    case Style::House:
      return {{140, 47, 0.04f, 0.4f, 0.5f}, 0.18f, false, BassTone::Saw, 350, LeadTone::SoftSquare, PadTone::SawPad,
              ChordTone::SawStab, ArpTone::Pluck};
    case Style::LoFi:
      return {{90, 46, 0.05f, 0.32f, 0.15f}, 0.13f, false, BassTone::Sub, 400, LeadTone::FmBell, PadTone::SoftPad,
              ChordTone::EPiano, ArpTone::Bell};
    case Style::DrumBass:
      return {{160, 50, 0.03f, 0.26f, 0.7f}, 0.2f, false, BassTone::Reese, 520, LeadTone::FmBrass, PadTone::SawPad,
              ChordTone::SawStab, ArpTone::Bell};
    case Style::PianoPop:
      return {{110, 50, 0.04f, 0.3f, 0.4f}, 0.16f, false, BassTone::Sub, 450, LeadTone::Piano, PadTone::SoftPad,
              ChordTone::EPiano, ArpTone::Bell};
    case Style::Disco:
      return {{120, 50, 0.04f, 0.3f, 0.5f}, 0.17f, false, BassTone::Saw, 650, LeadTone::FmBrass, PadTone::SawPad,
              ChordTone::StringStab, ArpTone::Pluck};
    case Style::Chiptune:
      return {{220, 60, 0.02f, 0.12f, 0.0f}, 0.09f, true, BassTone::Chip, 2000, LeadTone::ChipPulse, PadTone::ChipPad,
              ChordTone::SawStab, ArpTone::Chip};
    case Style::Trance:
      return {{150, 45, 0.04f, 0.36f, 0.5f}, 0.2f, false, BassTone::Saw, 380, LeadTone::SuperSaw, PadTone::SawPad,
              ChordTone::SawStab, ArpTone::Pluck};
    case Style::Tropical:
      return {{110, 50, 0.04f, 0.28f, 0.3f}, 0.14f, false, BassTone::Sub, 500, LeadTone::Flute, PadTone::SoftPad,
              ChordTone::Marimba, ArpTone::Bell};
  }
  return voicesFor(Style::Chill);
}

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
    case Instrument::Bass: bass(hz, len, v, out); break;
    case Instrument::Lead:
      if (set_.lead == LeadTone::Piano) piano(n.pitch, len, v, seed, out);
      else lead(hz, len, v, seed, out);
      break;
    case Instrument::Pad: pad(hz, len, v, out); break;
    case Instrument::Chord: chord(hz, len, v, out); break;
    case Instrument::Arp: arp(hz, len, v, out); break;
    case Instrument::Piano: piano(n.pitch, len, v, seed, out); break;
  }
}

void Voices::kick(float vel, uint64_t seed, Stereo& out) const {
  const KickTone& k = set_.kick;
  out.resize(framesFor(k.decay * 5));
  Rng rng(seed);
  double phase = 0;
  Svf clickFilter;
  clickFilter.set(3500, 0.7);
  Decay sweep(k.sweep), body(k.decay), click(0.004);
  for (size_t i = 0; i < out.frames(); ++i) {
    const double hz = k.endHz + (k.startHz - k.endHz) * sweep.next();
    phase += hz / kSampleRate;
    if (phase >= 1.0) phase -= 1.0;
    const double b = std::sin(2 * kPi * phase) * body.next();
    const double c = k.click * clickFilter.band(rng.bipolar()) * click.next();
    out.l[i] = float(std::tanh(1.6 * (b + c)) * 0.9 * vel);
  }
  monoToBoth(out);
  declick(out, 0.0008, 0.01);
}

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
    phase += (185.0 + 60.0 * bend.next()) / kSampleRate;
    if (phase >= 1.0) phase -= 1.0;
    const double n = (bp.band(noise) * 1.2 + hp.high(noise) * 0.5) * tail.next();
    out.l[i] = float((t + n) * 0.7 * vel);
    out.r[i] = out.l[i];
  }
  declick(out, 0.0005, 0.01);
}

void Voices::clap(float vel, uint64_t seed, Stereo& out) const {
  out.resize(framesFor(0.5));
  Rng rng(seed);
  Svf bp;
  bp.set(1300, 1.4);
  const size_t burst = size_t(0.011 * kSampleRate);
  Decay b0(0.006), b1(0.006), b2(0.006), tail(0.11);
  for (size_t i = 0; i < out.frames(); ++i) {
    double env = b0.next() * 0.7;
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
      ph[p] += 200.0 * ratios[p] / kSampleRate;
      if (ph[p] >= 1.0) ph[p] -= 1.0;
      metal += ph[p] < 0.5 ? 1.0 : -1.0;
    }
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
    const double env = i < rise ? double(i) / rise : fall.next();
    out.l[i] = float(bp.band(rng.bipolar()) * env * 0.9 * vel);
    out.r[i] = out.l[i];
  }
  declick(out);
}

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

void Voices::crash(float vel, uint64_t seed, Stereo& out) const {
  const double decay = set_.chipDrums ? 0.3 : 1.3;
  out.resize(framesFor(decay * 4));
  Rng rng(seed);
  Svf hpl, hpr;
  hpl.set(4500, 0.7);
  hpr.set(4800, 0.7);
  Decay body(decay), hit(0.05);
  for (size_t i = 0; i < out.frames(); ++i) {
    const double env = body.next() * (0.7 + 0.3 * hit.next());
    out.l[i] = float(hpl.high(rng.bipolar()) * env * 0.5 * vel);
    out.r[i] = float(hpr.high(rng.bipolar()) * env * 0.5 * vel);
  }
  declick(out, 0.0005, 0.05);
}

void Voices::bass(double hz, double len, float vel, Stereo& out) const {
  Adsr adsr{0.004, 0.25, 0.75, 0.05};
  if (set_.bass == BassTone::Sub) adsr = {0.01, 0.5, 0.8, 0.08};
  if (set_.bass == BassTone::Reese) adsr = {0.02, 0.6, 0.85, 0.1};
  if (set_.bass == BassTone::Chip) adsr = {0.002, 0.1, 0.8, 0.02};
  if (set_.bass == BassTone::Square) adsr = {0.003, 0.12, 0.6, 0.03};
  out.resize(framesFor(len + adsr.tail()));
  Envelope env(adsr, len);
  Saw s1, s2;
  Pulse sq;
  Phasor sub;
  s1.setHz(hz);
  s2.setHz(hz * 1.0073);
  sq.setHz(hz);
  sq.width = set_.bass == BassTone::Chip ? 0.5 : 0.36;
  sub.setHz(hz * (set_.bass == BassTone::Sub ? 1.0 : 0.5));
  Svf lp;
  Decay filterEnv(0.09);
  for (size_t i = 0; i < out.frames(); ++i) {
    const double fe = filterEnv.next();
    if (i % 16 == 0) {
      double cutoff = set_.bassCutoff * (1.0 + 4.0 * fe);
      if (set_.bass == BassTone::Reese) cutoff = set_.bassCutoff * (1.0 + 0.6 * std::sin(2 * kPi * 0.4 * double(i) / kSampleRate));
      lp.set(cutoff, set_.bass == BassTone::Square ? 2.0 : 1.1);
    }
    double x = 0;
    switch (set_.bass) {
      case BassTone::Saw: x = lp.low(s1.next()) * 0.8 + sub.next() * 0.45; break;
      case BassTone::Square: x = lp.low(sq.next()) * 0.75 + sub.next() * 0.3; break;
      case BassTone::Reese: x = lp.low((s1.next() + s2.next()) * 0.5f) * 0.8 + sub.next() * 0.55; break;
      case BassTone::Sub: {
        const double s = sub.next();
        x = std::tanh(1.4 * s) * 0.85 + lp.low(s1.next()) * 0.12;
        break;
      }
      case BassTone::Chip: x = sq.next() * 0.35; break;
    }
    out.l[i] = float(x * env.next() * 0.75 * vel);
  }
  monoToBoth(out);
  declick(out);
}

void Voices::lead(double hz, double len, float vel, uint64_t seed, Stereo& out) const {
  Adsr adsr{0.008, 0.4, 0.7, 0.18};
  switch (set_.lead) {
    case LeadTone::FmBell: adsr = {0.003, 0.5, 0.35, 0.35}; break;
    case LeadTone::FmBrass: adsr = {0.03, 0.3, 0.8, 0.12}; break;
    case LeadTone::SuperSaw: adsr = {0.01, 0.5, 0.8, 0.2}; break;
    case LeadTone::ChipPulse: adsr = {0.002, 0.2, 0.65, 0.05}; break;
    case LeadTone::Flute: adsr = {0.045, 0.5, 0.85, 0.12}; break;
    case LeadTone::SoftSquare: adsr = {0.01, 0.3, 0.6, 0.15}; break;
    case LeadTone::Piano: break;
  }
  out.resize(framesFor(len + adsr.tail()));
  Envelope env(adsr, len);
  Rng rng(seed);
  double phC = 0, phM = 0;
  Saw saws[5];
  const double detune[5] = {-0.012, -0.005, 0.0, 0.006, 0.013};
  for (int i = 0; i < 5; ++i) {
    saws[i].setHz(hz * (1.0 + detune[i]));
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
    const double vibDepth = i > vibStart ? std::min(1.0, double(i - vibStart) / vibRamp) : 0.0;
    const double f = hz * (1.0 + 0.0045 * vibDepth * vibrato.next());
    const double a = env.next() * vel;
    double l = 0, r = 0;
    switch (set_.lead) {
      case LeadTone::FmBell: {
        const double index = 2.2 * bellIndex.next() + 0.25;
        phM += f * 3.0 / kSampleRate;
        phC += f / kSampleRate;
        phM -= std::floor(phM);
        phC -= std::floor(phC);
        l = r = std::sin(2 * kPi * phC + index * std::sin(2 * kPi * phM)) * 0.5;
        break;
      }
      case LeadTone::FmBrass: {
        const double index = 0.6 + 2.0 * std::min(1.0, t / 0.07) * (0.75 + 0.25 * brassIndex.next());
        phM += f / kSampleRate;
        phM -= std::floor(phM);
        phC = phM;
        l = r = std::sin(2 * kPi * phC + index * std::sin(2 * kPi * phM)) * 0.45;
        break;
      }
      case LeadTone::SuperSaw: {
        double sl = 0, sr = 0;
        for (int k = 0; k < 5; ++k) {
          saws[k].setHz(f * (1.0 + detune[k]));
          const double s = saws[k].next();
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
        const double s2 = 2 * s1 * c1, c2 = c1 * c1 - s1 * s1;
        const double s3 = s2 * c1 + c2 * s1, s4 = 2 * s2 * c2;
        const double tone = s1 + 0.35 * s2 + 0.12 * s3 + 0.05 * s4;
        l = r = (tone * 0.4 + breath.band(rng.bipolar()) * 0.12);
        break;
      }
      case LeadTone::SoftSquare: {
        pulse.setHz(f);
        const double sf = squareFilter.next();
        if (i % 16 == 0) lpl.set(900 + 2400 * sf, 0.9);
        l = r = lpl.low(pulse.next()) * 0.35;
        break;
      }
      case LeadTone::Piano: break;
    }
    out.l[i] = float(l * a);
    out.r[i] = float(r * a);
  }
  declick(out);
}

void Voices::pad(double hz, double len, float vel, Stereo& out) const {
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
    const double l = saws[0].next() + saws[1].next() + saws[2].next();
    const double r = saws[3].next() + saws[4].next() + saws[5].next();
    out.l[i] = float(lpl.low(float(l)) * 0.16 * a);
    out.r[i] = float(lpr.low(float(r)) * 0.16 * a);
  }
  declick(out, 0.002, 0.02);
}

void Voices::chord(double hz, double len, float vel, Stereo& out) const {
  Adsr adsr{0.004, 0.6, 0.0, 0.1};
  if (set_.chord == ChordTone::EPiano) adsr = {0.002, 1.1, 0.15, 0.12};
  if (set_.chord == ChordTone::StringStab) adsr = {0.012, 0.25, 0.3, 0.1};
  if (set_.chord == ChordTone::Marimba) adsr = {0.001, 0.28, 0.0, 0.08};
  if (set_.chord == ChordTone::SawStab) adsr = {0.003, 0.2, 0.15, 0.08};
  out.resize(framesFor(len + adsr.tail()));
  Envelope env(adsr, len);
  Saw s1, s2;
  s1.setHz(hz * 0.997);
  s2.setHz(hz * 1.004);
  Svf lp;
  Phasor carrier, tine;
  carrier.setHz(hz);
  tine.setHz(hz * 14.0);
  double phC = 0, phM = 0;
  Decay epIndex(0.4), tineEnv(0.04), malletIndex(0.03), stabFilter(0.08);
  for (size_t i = 0; i < out.frames(); ++i) {
    const double a = env.next() * vel;
    double x = 0;
    switch (set_.chord) {
      case ChordTone::EPiano: {
        phC += hz / kSampleRate;
        phC -= std::floor(phC);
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
        x = std::sin(2 * kPi * phC + 1.4 * malletIndex.next() * std::sin(2 * kPi * phM)) * 0.45;
        break;
      }
      case ChordTone::SawStab:
      case ChordTone::StringStab: {
        const double sf = stabFilter.next();
        if (i % 16 == 0) lp.set(set_.chord == ChordTone::SawStab ? 700 + 3200 * sf : 2400, 0.9);
        x = lp.low((s1.next() + s2.next()) * 0.5f) * 0.32;
        break;
      }
    }
    out.l[i] = float(x * a);
  }
  monoToBoth(out);
  declick(out);
}

void Voices::arp(double hz, double len, float vel, Stereo& out) const {
  const Adsr adsr = set_.arp == ArpTone::Chip ? Adsr{0.001, 0.06, 0.4, 0.02} : Adsr{0.002, 0.18, 0.0, 0.08};
  out.resize(framesFor(len + adsr.tail() + 0.2));
  Envelope env(adsr, len);
  Saw s;
  s.setHz(hz);
  Pulse p;
  p.setHz(hz);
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
        if (i % 16 == 0) lp.set(400 + 3600 * pf, 1.0);
        x = lp.low(s.next()) * 0.4;
        break;
      }
      case ArpTone::Chip: x = p.next() * 0.18; break;
      case ArpTone::Bell:
        ph += hz / kSampleRate;
        ph -= std::floor(ph);
        x = std::sin(2 * kPi * ph + 1.2 * bellIndex.next() * mod.next()) * 0.35;
        break;
    }
    out.l[i] = float(x * a);
  }
  monoToBoth(out);
  declick(out);
}

void Voices::piano(double pitch, double len, float vel, uint64_t seed, Stereo& out) const {
  const double f0 = midiHz(pitch);
  // Lower strings ring longer; the damper cuts the note soon after its written length.
  const double ring = 3.2 * std::pow(261.6 / f0, 0.45);
  const double held = std::min(len, ring * 1.5);
  const double total = held + 0.35;
  out.resize(framesFor(total));
  constexpr int kPartials = 10;
  const double inharmonicity = 0.00035;
  Phasor partial[kPartials], detuned[3];
  double amp[kPartials], fast[kPartials], slow[kPartials], fastK[kPartials], slowK[kPartials];
  int count = 0;
  for (int k = 1; k <= kPartials; ++k) {
    const double f = k * f0 * std::sqrt(1.0 + inharmonicity * k * k);
    if (f > 14000) break;
    partial[count].setHz(f);
    // Softer notes are darker: the upper partials fall away faster with low velocity.
    amp[count] = std::pow(double(k), -1.15) * std::exp(-(k - 1) * (1.1 - vel) * 0.45);
    const double slowTau = ring / (1.0 + 0.45 * (k - 1));
    slowK[count] = std::exp(-1.0 / (slowTau * kSampleRate));
    fastK[count] = std::exp(-1.0 / (slowTau * 0.12 * kSampleRate));
    fast[count] = 0.6 * amp[count];
    slow[count] = 0.4 * amp[count];
    if (count < 3) detuned[count].setHz(f * 1.0009);
    ++count;
  }
  Rng rng(seed);
  Svf hammer;
  hammer.set(std::min(6000.0, f0 * 6), 0.8);
  Decay hammerEnv(0.004), damper(0.06);
  const size_t heldFrames = size_t(held * kSampleRate);
  const size_t attack = size_t(0.0015 * kSampleRate);
  const double pan = std::clamp((pitch - 60.0) / 40.0, -0.5, 0.5);
  for (size_t i = 0; i < out.frames(); ++i) {
    double x = 0;
    for (int k = 0; k < count; ++k) {
      double s = partial[k].next();
      if (k < 3) s = 0.5 * (s + detuned[k].next());
      x += (fast[k] + slow[k]) * s;
      fast[k] *= fastK[k];
      slow[k] *= slowK[k];
    }
    x += hammer.band(rng.bipolar()) * 0.25 * hammerEnv.next();
    const double d = i < heldFrames ? 1.0 : damper.next();
    const double a = x * d * 0.32 * vel * std::min(1.0, double(i) / attack);
    out.l[i] = float(a * (1.0 - pan));
    out.r[i] = float(a * (1.0 + pan));
  }
  declick(out, 0.0005, 0.01);
}

}  // namespace rb::songgen
