// Ogg Vorbis file images made in memory with libsndfile, for the streaming tests.
#pragma once

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace rb::test {

// Something like music: a few drifting partials, a beat of noise bursts, left and right apart,
// so any sample taken from the wrong place shows.
inline std::vector<float> musicLike(double seconds, int rate, int channels, unsigned seed = 3) {
  const auto frames = static_cast<int64_t>(std::llround(seconds * rate));
  std::vector<float> pcm(static_cast<std::size_t>(frames * channels));
  // The default seed is fixed, so repeated calls with the same arguments give the same samples.
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> noise(-1.f, 1.f);
  const double tau = 2.0 * 3.14159265358979323846;
  for (int64_t f = 0; f < frames; ++f) {
    const double t = static_cast<double>(f) / rate;
    const double beat = std::fmod(t, 0.5);
    // Noise fills the first 30 ms of each half second and fades linearly: 15 ms into a beat its
    // peak is 0.3 * 0.5 = 0.15. It is drawn once a frame and shared by the channels.
    const float burst = beat < 0.03 ? 0.3f * noise(rng) * static_cast<float>(1.0 - beat / 0.03) : 0.f;
    for (int c = 0; c < channels; ++c) {
      // The base is 110 Hz for the first channel and 220 Hz for the second, so swapped channels
      // show. The partials add up to at most 0.43 and the burst to 0.3, which stays below full
      // scale.
      const double base = 110.0 * (c + 1) * (1.0 + 0.05 * std::sin(t * 0.7));
      const double v = 0.25 * std::sin(tau * base * t) + 0.12 * std::sin(tau * 3.01 * base * t + c) +
                       0.06 * std::sin(tau * 7.3 * base * t);
      pcm[static_cast<std::size_t>(f * channels + c)] = static_cast<float>(v) + burst;
    }
  }
  return pcm;
}

// libsndfile writes through callbacks into a growing string as if it were a file. An empty string
// means the encoder could not be opened.
inline std::string encodeOgg(const std::vector<float>& pcm, int rate, int channels) {
  struct Memory {
    std::string bytes;
    sf_count_t pos = 0;
  } mem;
  SF_VIRTUAL_IO io{};
  io.get_filelen = [](void* u) { return static_cast<sf_count_t>(static_cast<Memory*>(u)->bytes.size()); };
  io.seek = [](sf_count_t off, int whence, void* u) {
    auto* m = static_cast<Memory*>(u);
    m->pos = (whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m->pos : static_cast<sf_count_t>(m->bytes.size())) + off;
    return m->pos;
  };
  io.read = [](void* p, sf_count_t n, void* u) {
    auto* m = static_cast<Memory*>(u);
    // Clamps to what is left, so a read at or past the end returns 0.
    const sf_count_t k = std::clamp<sf_count_t>(static_cast<sf_count_t>(m->bytes.size()) - m->pos, 0, n);
    std::copy_n(m->bytes.begin() + m->pos, k, static_cast<char*>(p));
    m->pos += k;
    return k;
  };
  io.write = [](const void* p, sf_count_t n, void* u) {
    auto* m = static_cast<Memory*>(u);
    // The string only grows, so a write after seeking back overwrites in place and keeps what
    // follows.
    if (m->bytes.size() < static_cast<std::size_t>(m->pos + n)) m->bytes.resize(static_cast<std::size_t>(m->pos + n));
    std::copy_n(static_cast<const char*>(p), n, m->bytes.begin() + m->pos);
    m->pos += n;
    return n;
  };
  io.tell = [](void* u) { return static_cast<Memory*>(u)->pos; };
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
  SNDFILE* f = sf_open_virtual(&io, SFM_WRITE, &info, &mem);
  if (!f) return {};
  sf_writef_float(f, pcm.data(), static_cast<sf_count_t>(pcm.size() / static_cast<std::size_t>(channels)));
  // The encoder writes its remaining data on close, so the bytes are complete only after this.
  sf_close(f);
  return mem.bytes;
}

}  // namespace rb::test
