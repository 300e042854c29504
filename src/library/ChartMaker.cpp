// Charting works in seconds on the analysis's grid and turns times into samples at the end.
#include "library/ChartMaker.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <set>

namespace rb::library {
namespace {

struct Candidate {
  double beat;  // on the grid, in beats
  double weight;
};

struct Tap {
  double t;
  double beat;
  int payload = BeatTrack::kTapPayload;
};

struct Press {
  double start, end;  // seconds, on the grid
  double startBeat, endBeat;
};

// The stretch of `span` beats, starting on a bar, whose beats are loudest on average; -1 when the
// song has none inside [from, to).
int loudestStretch(const std::vector<float>& loudness, int from, int to, int span) {
  int best = -1;
  double bestMean = -1e9;
  for (int b = std::max(0, from); b + span <= std::min<int>(to, int(loudness.size())); b += 4) {
    double sum = 0;
    for (int i = b; i < b + span; ++i) sum += loudness[size_t(i)];
    if (sum / span > bestMean) bestMean = sum / span, best = b;
  }
  return best;
}

// The bar where the sound changes most: the largest difference in brightness between the span
// before it and the span after it.
int biggestChange(const std::vector<float>& brightness, int from, int to, int span) {
  int best = -1;
  double bestDiff = 0;
  for (int b = std::max(span, from); b + span <= std::min<int>(to, int(brightness.size())); b += 4) {
    double before = 0, after = 0;
    for (int i = 0; i < span; ++i) before += brightness[size_t(b - span + i)], after += brightness[size_t(b + i)];
    const double diff = std::fabs(after - before) / span;
    if (diff > bestDiff) bestDiff = diff, best = b;
  }
  return best;
}

}  // namespace

double ChartMaker::minTapGap(int difficulty) {
  switch (difficulty) {
    case 0: return 0.4;
    case 1: return 0.3;
    default: return 0.25;
  }
}

double ChartMaker::tapGap(int difficulty, double speed) { return std::max(minTapGap(difficulty), hopSeconds(speed)); }

int ChartMaker::difficultyFor(const SongAnalysis& analysis) {
  const double bpm = analysis.grid.bpm();
  return bpm < 100 ? 0 : bpm < 138 ? 1 : 2;
}

float ChartMaker::speedFor(double bpm) { return float(std::clamp(std::round(bpm * 0.12 * 2) / 2, 10.0, 18.0)); }

BeatTrack ChartMaker::make(const SongAnalysis& a, const ChartSettings& settings) {
  const int difficulty = std::clamp(settings.difficulty, 0, 2);
  const BeatGrid& grid = a.grid;
  const double spb = grid.period;
  // A little above the rule, so that rounding to samples never takes a gap below it.
  const double gap = tapGap(difficulty, settings.baseSpeed) + 0.004;
  const double step = difficulty == 2 ? 0.25 : 0.5;  // beats between grid points a tap may take
  const double snap = std::min(0.035, 0.2 * step * spb);

  // Where the chart may have dots: from the first strong onset (and 1.5 s in, so the lead-in is
  // the level's) to 1.5 s before the music ends.
  double first = a.seconds, last = 0;
  for (const Onset& o : a.onsets) {
    if (o.strength < 0.3f) continue;
    first = std::min(first, o.t);
    last = std::max(last, o.t);
  }
  const double chartStart = std::max(1.5, first - 0.01);
  const double chartEnd = std::min(last + 0.01, a.seconds - 1.5);

  // Candidates: onsets near a grid point, weighted by strength and by where in the beat they fall.
  std::map<long, Candidate> byPoint;
  for (const Onset& o : a.onsets) {
    if (o.strength < 0.25f || o.t < chartStart || o.t > chartEnd) continue;
    const double beat = std::round(grid.beatOf(o.t) / step) * step;
    if (std::fabs(grid.timeOf(beat) - o.t) > snap) continue;
    const double frac = beat - std::floor(beat);
    const double place = frac < 1e-9 ? 1.25 : std::fabs(frac - 0.5) < 1e-9 ? 1.0 : 0.8;
    Candidate& c = byPoint[std::lround(beat / step)];
    c.beat = beat;
    c.weight = std::max(c.weight, double(o.strength) * place);
  }

  // Long presses on held notes, spaced out, each at least 1.5 beats and 0.8 s.
  std::vector<Press> presses;
  const double pressSpacing = difficulty == 0 ? 32.0 : 16.0;
  const double pressStep = difficulty == 0 ? 1.0 : 0.5;
  for (const HeldNote& h : a.held) {
    if (h.start < chartStart || h.end > chartEnd) continue;
    const double startBeat = std::round(grid.beatOf(h.start) / step) * step;
    if (std::fabs(grid.timeOf(startBeat) - h.start) > snap) continue;
    const double endBeat = std::floor(grid.beatOf(h.end - 0.05) / pressStep) * pressStep;
    const double start = grid.timeOf(startBeat), end = grid.timeOf(endBeat);
    if (endBeat - startBeat < 1.5 || end - start < 0.8) continue;
    if (!presses.empty() && startBeat - presses.back().startBeat < pressSpacing) continue;
    if (!presses.empty() && start - presses.back().end < 2 * gap) continue;
    presses.push_back({start, end, startBeat, endBeat});
  }
  auto clearOfPresses = [&](double t, double margin) {
    for (const Press& p : presses)
      if (t > p.start - margin && t < p.end + margin) return false;
    return true;
  };

  // Taps, strongest first, eight beats at a time within each stretch's budget: fewer where the
  // song is quiet.
  std::vector<float> sortedLoudness(a.beatLoudness);
  std::sort(sortedLoudness.begin(), sortedLoudness.end());
  const float loud = sortedLoudness.empty() ? 0.f : sortedLoudness[sortedLoudness.size() * 9 / 10];
  const double rate = difficulty == 0 ? 0.45 : difficulty == 1 ? 0.8 : 1.2;
  std::set<double> tapTimes;
  std::map<double, Tap> taps;  // by time
  const int firstBlock = int(std::floor(grid.beatOf(chartStart) / 8));
  const int lastBlock = int(std::floor(grid.beatOf(chartEnd) / 8));
  for (int block = firstBlock; block <= lastBlock; ++block) {
    double level = 0;
    int n = 0;
    for (int b = block * 8; b < block * 8 + 8; ++b)
      if (b >= 0 && size_t(b) < a.beatLoudness.size()) level += a.beatLoudness[size_t(b)], ++n;
    level = n > 0 ? level / n : -100;
    const double factor = level >= loud - 4 ? 1.0 : level >= loud - 10 ? 0.75 : 0.4;
    const int budget = int(std::lround(8 * rate * factor));
    std::vector<const Candidate*> cands;
    for (auto it = byPoint.lower_bound(long(std::floor(block * 8 / step))); it != byPoint.end(); ++it) {
      if (it->second.beat >= block * 8 + 8) break;
      if (it->second.beat >= block * 8) cands.push_back(&it->second);
    }
    std::stable_sort(cands.begin(), cands.end(),
                     [](const Candidate* x, const Candidate* y) { return x->weight > y->weight; });
    int placed = 0;
    for (const Candidate* c : cands) {
      if (placed >= budget) break;
      const double t = grid.timeOf(c->beat);
      if (t < chartStart || t > chartEnd || !clearOfPresses(t, gap)) continue;
      auto it = tapTimes.lower_bound(t);
      if (it != tapTimes.end() && *it - t < gap) continue;
      if (it != tapTimes.begin() && t - *std::prev(it) < gap) continue;
      tapTimes.insert(t);
      taps[t] = {t, c->beat};
      ++placed;
    }
  }

  // Partner sections: over the loudest stretch (ended by a role switch), and where the sound
  // changes most (ended by a second partner dot); each needs four taps or more.
  const int songBeats = int(a.beatLoudness.size());
  const int span = 16;
  const int from = int(std::ceil(grid.beatOf(a.seconds * 0.2))), to = int(std::floor(grid.beatOf(a.seconds * 0.9)));
  std::vector<std::pair<double, double>> sections;  // seconds, [start, end)
  auto addSection = [&](int startBeat, int closing) {
    if (startBeat < 0 || startBeat + span > songBeats) return;
    const double s = grid.timeOf(startBeat), e = grid.timeOf(startBeat + span);
    for (const auto& [ss, se] : sections)
      if (s < se + 8 * spb && e > ss - 8 * spb) return;  // keep sections apart
    std::vector<Tap*> in;
    for (auto& [t, tap] : taps)
      if (t >= s && t < e) in.push_back(&tap);
    if (in.size() < 4) return;
    in.front()->payload = BeatTrack::kPartnerPayload;
    in.back()->payload = closing;
    sections.push_back({in.front()->t, in.back()->t + 1e-6});
  };
  addSection(loudestStretch(a.beatLoudness, from, to, span), BeatTrack::kRoleSwitchPayload);
  addSection(biggestChange(a.beatBrightness, from, to, span), BeatTrack::kPartnerPayload);
  auto inSection = [&](double t) {
    for (const auto& [s, e] : sections)
      if (t >= s - 1e-9 && t <= e) return true;
    return false;
  };

  // No-cross dots on every other tap that falls on an odd beat, outside partner sections.
  int backbeats = 0, noCross = 0;
  for (auto& [t, tap] : taps) {
    if (tap.payload != BeatTrack::kTapPayload || inSection(t)) continue;
    const double frac = tap.beat - std::floor(tap.beat);
    const bool odd = frac < 1e-9 && std::fmod(std::floor(tap.beat), 2.0) == 1.0;
    if (odd && backbeats++ % 2 == 1) tap.payload = BeatTrack::kNoCrossFirst + noCross++ % 9;
  }

  // Pickables in the wider gaps, on a quarter beat near the middle of each.
  struct Moment {
    double start, end;
  };
  std::vector<Moment> moments;
  for (double t : tapTimes) moments.push_back({t, t});
  for (const Press& p : presses) moments.push_back({p.start, p.end});
  std::sort(moments.begin(), moments.end(), [](const Moment& x, const Moment& y) { return x.start < y.start; });
  std::vector<double> pickables;  // seconds
  const double pickGap = std::max(2.0 * gap, 0.8);
  for (size_t i = 0; i + 1 < moments.size(); ++i) {
    const double x = moments[i].end, y = moments[i + 1].start;
    if (y - x < pickGap) continue;
    const double mid = grid.timeOf(std::round(grid.beatOf((x + y) / 2) * 4) / 4);
    if (!pickables.empty() && grid.beatOf(mid) - grid.beatOf(pickables.back()) < 8) continue;
    if (mid - x < 0.15 || y - mid < 0.15 || !clearOfPresses(mid, 0.05)) continue;
    pickables.push_back(mid);
  }

  // Events in sample order; the end shortly after the last dot, before the music ends.
  auto sample = [](double t) { return int(std::llround(t * kSampleRate)); };
  std::vector<BeatEvent> events;
  double lastDot = chartStart;
  for (const auto& [t, tap] : taps) {
    events.push_back({sample(t), tap.payload});
    lastDot = std::max(lastDot, t);
  }
  for (size_t i = 0; i < pickables.size(); ++i) {
    events.push_back({sample(pickables[i]), BeatTrack::kPickableFirst + int(i % 9)});
    lastDot = std::max(lastDot, pickables[i]);
  }
  for (size_t i = 0; i < presses.size(); ++i) {
    const int payload = BeatTrack::kLongPressFirst + int(i % 16);
    const Press& p = presses[i];
    events.push_back({sample(p.start), payload});
    for (double b = p.startBeat + pressStep; b < p.endBeat - pressStep * 0.5; b += pressStep) {
      events.push_back({sample(grid.timeOf(b)), payload});
    }
    events.push_back({sample(p.end), payload});
    lastDot = std::max(lastDot, p.end);
  }
  std::stable_sort(events.begin(), events.end(),
                   [](const BeatEvent& x, const BeatEvent& y) { return x.startSample < y.startSample; });
  const double end = std::min(lastDot + std::max(1.0, 2 * spb), a.seconds - 0.3);
  events.push_back({sample(end), BeatTrack::kEndPayload});

  BeatTrack track;
  track.name = settings.name;
  track.audioKey = settings.audioKey;
  track.sampleRate = kSampleRate;
  track.tracks[settings.name] = std::move(events);
  return track;
}

}  // namespace rb::library
