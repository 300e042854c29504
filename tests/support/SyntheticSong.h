// Audio files for import tests, made on the spot so that the test knows every note: a drum
// groove at a set tempo (kick on the beats, snare on two and four, hats on the eighths, a bass
// note held through each bar), its second half louder, written as 16-bit WAV.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace rb::test {

struct SyntheticSong {
  int sampleRate = 44100;
  int channels = 2;
  std::vector<float> interleaved;
  std::vector<double> noteTimes;  // every drum hit, seconds
};

// `bpm` beats a minute for `seconds`; `seed` varies the noise of the hats and snare.
inline SyntheticSong MakeGroove(double bpm, double seconds, uint32_t seed = 1, int sampleRate = 44100) {
  SyntheticSong s;
  s.sampleRate = sampleRate;
  const int64_t frames = int64_t(seconds * sampleRate);
  std::vector<float> mono(size_t(frames), 0.f);
  uint32_t state = seed * 2654435761u + 1;
  auto noise = [&state] {
    state = state * 1664525u + 1013904223u;
    return float(int32_t(state)) / 2147483648.f;
  };
  auto add = [&](double t, double length, auto voice) {
    const int64_t from = int64_t(t * sampleRate), n = int64_t(length * sampleRate);
    for (int64_t i = 0; i < n && from + i < frames; ++i) mono[size_t(from + i)] += voice(double(i) / sampleRate);
  };
  const double beat = 60.0 / bpm;
  const double lead = 0.25;  // the first hit comes a little after the start
  for (int b = 0; lead + b * beat < seconds - 1; ++b) {
    const double t = lead + b * beat;
    const float level = t > seconds / 2 ? 1.f : 0.55f;
    add(t, 0.18, [&](double x) {  // kick: a falling sine
      return level * 0.8f *
             float(std::exp(-x * 22) * std::sin(2 * M_PI * (50 * x + 60 * (1 - std::exp(-x * 30)) / 30)));
    });
    s.noteTimes.push_back(t);
    if (b % 2 == 1) {
      add(t, 0.15, [&](double x) { return level * 0.45f * noise() * float(std::exp(-x * 28)); });  // snare
    }
    const double off = t + beat / 2;
    add(off, 0.04, [&](double x) { return level * 0.2f * noise() * float(std::exp(-x * 90)); });  // hat
    s.noteTimes.push_back(off);
    if (b % 4 == 0) {
      add(t, beat * 3.8, [&](double x) {  // bass, held through the bar
        return level * 0.18f * float(std::sin(2 * M_PI * 55 * x) * std::min(1.0, x * 40) * std::exp(-x * 0.4));
      });
    }
  }
  s.interleaved.resize(size_t(frames) * 2);
  for (int64_t i = 0; i < frames; ++i) {
    const float v = std::tanh(mono[size_t(i)]);
    s.interleaved[size_t(2 * i)] = v;
    s.interleaved[size_t(2 * i + 1)] = v * 0.9f;
  }
  return s;
}

// Nothing but silence, or (when `clicks`) clicks at random times: no beat to follow.
inline SyntheticSong MakeUnsteady(double seconds, bool clicks, int sampleRate = 44100) {
  SyntheticSong s;
  s.sampleRate = sampleRate;
  s.channels = 1;
  s.interleaved.assign(size_t(seconds * sampleRate), 0.f);
  if (!clicks) return s;
  uint32_t state = 12345;
  double t = 0.1;
  while (t < seconds - 1) {
    state = state * 1664525u + 1013904223u;
    t += 0.05 + 0.9 * double(state >> 8) / double(1u << 24);
    const size_t from = size_t(t * sampleRate);
    for (size_t i = 0; i < 2000 && from + i < s.interleaved.size(); ++i)
      s.interleaved[from + i] +=
          0.6f * float(std::exp(-double(i) / 300) * std::sin(double(i) * (0.3 + (state & 7) * 0.05)));
  }
  return s;
}

// A 16-bit PCM WAV file; false when it cannot be written. `dataBytesClaimed` above 0 puts that
// length in the header whatever follows (a file cut short).
inline bool WriteWav(const std::string& path, const SyntheticSong& s, uint32_t dataBytesClaimed = 0) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const uint32_t data = uint32_t(s.interleaved.size() * 2);
  const uint32_t claimed = dataBytesClaimed ? dataBytesClaimed : data;
  auto u32 = [f](uint32_t v) { std::fwrite(&v, 4, 1, f); };
  auto u16 = [f](uint16_t v) { std::fwrite(&v, 2, 1, f); };
  std::fwrite("RIFF", 1, 4, f);
  u32(36 + claimed);
  std::fwrite("WAVEfmt ", 1, 8, f);
  u32(16);
  u16(1);
  u16(uint16_t(s.channels));
  u32(uint32_t(s.sampleRate));
  u32(uint32_t(s.sampleRate * s.channels * 2));
  u16(uint16_t(s.channels * 2));
  u16(16);
  std::fwrite("data", 1, 4, f);
  u32(claimed);
  std::vector<int16_t> pcm(s.interleaved.size());
  for (size_t i = 0; i < pcm.size(); ++i)
    pcm[i] = int16_t(std::lround(std::fmax(-1.0, std::fmin(1.0, s.interleaved[i])) * 32767));
  const bool ok = std::fwrite(pcm.data(), 2, pcm.size(), f) == pcm.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace rb::test
