// Charting. Times are worked out in beats and seconds and turned into samples only at the end.
#include "Charter.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <set>

#include "Dsp.h"

namespace rb::songgen {
namespace {

// Turns a finished score into timed dots. Note onsets are merged into weighted accents; held
// phrase endings are placed first as long presses, then taps take the heaviest accents that keep
// clear of presses and of each other, and pickables go into the gaps that remain. The order
// matters, because each stage reads the presses and tap times settled before it. Work stays in
// beats or seconds until events are built, and the end marker is appended after sorting.
struct Accent {
  double beat = 0;
  double weight = 0;
  bool backbeat = false;  // snare, clap or rim
  bool melody = false;
  bool light = false;  // hats, shakers, arpeggio: good spots for a pickable
};

bool isMelody(const Note& n) {
  return n.instrument == Instrument::Lead || (n.instrument == Instrument::Piano && n.pitch >= 64 && n.length <= 3.0);
}

double weightOf(const Note& n) {
  switch (n.instrument) {
    case Instrument::Kick: return std::fmod(n.beat, 4.0) < 1e-6 ? 4.5 : 3.0;
    case Instrument::Snare:
    case Instrument::Clap: return 3.0;
    case Instrument::Crash: return 3.0;
    case Instrument::Rim: return 1.5;
    case Instrument::Lead: return 3.5;
    case Instrument::Piano: return isMelody(n) ? 3.5 : 1.2;
    case Instrument::Bass: return 1.0;
    case Instrument::Chord: return 1.2;
    case Instrument::Pad: return 0.6;
    case Instrument::Arp: return 0.3;
    case Instrument::HatOpen: return 0.6;
    case Instrument::HatClosed: return 0.2;
    case Instrument::Shaker: return 0.1;
    case Instrument::Tom: return 2.2;
    case Instrument::Bell: return 0.8;
  }
  return 0;
}

std::vector<Accent> accentsOf(const Score& score) {
  // Keyed by tick, so the accents come out in time order, which the tie-breaking in chart() relies
  // on. Notes that share a tick add their weights and pool their flags.
  std::map<long long, Accent> byTick;  // onsets merged on a 1/96-beat grid
  for (const Note& n : score.notes) {
    // A strum's later strings count with its first, and for less.
    const double beat = n.beat - n.grace;
    const long long tick = std::llround(beat * 96.0);
    Accent& a = byTick[tick];
    a.beat = beat;
    // Velocity scales a weight between half and full. A full-velocity kick on a bar's first beat
    // gives 4.5, and the whole-beat bonus below makes it 5.1; a snare at velocity 0.5 gives 3.0 *
    // 0.75 = 2.25.
    a.weight += weightOf(n) * (0.5 + 0.5 * n.velocity) * (n.grace > 0 ? 0.5 : 1.0);
    a.backbeat |=
        n.instrument == Instrument::Snare || n.instrument == Instrument::Clap || n.instrument == Instrument::Rim;
    a.melody |= isMelody(n);
    a.light |= n.instrument == Instrument::HatClosed || n.instrument == Instrument::HatOpen ||
               n.instrument == Instrument::Shaker || n.instrument == Instrument::Arp ||
               n.instrument == Instrument::Bell;
  }
  std::vector<Accent> out;
  for (auto& [tick, a] : byTick) {
    // The wide tolerance around the half beat lets swung eighths, for example at 0.6, earn the
    // off-beat bonus, while a straight sixteenth at 0.25 or 0.75 gets none.
    const double frac = a.beat - std::floor(a.beat);
    if (frac < 1e-6)
      a.weight += 0.6;
    else if (std::fabs(frac - 0.5) < 0.2)
      a.weight += 0.2;
    out.push_back(a);
  }
  return out;
}

struct Span {
  double start, end;  // seconds
};

struct Tap {
  double beat;
  int payload;
  bool backbeat;
  bool melody;
};

}  // namespace

double Charter::minTapGap(int difficulty) {
  switch (difficulty) {
    case 0: return 0.4;
    case 1: return 0.3;
    default: return 0.25;
  }
}

BeatTrack Charter::chart(const Score& score, const SongRecipe& recipe, int difficulty, const std::string& audioKey) {
  difficulty = std::clamp(difficulty, 0, 2);
  const bool guide = recipe.guide;
  const double spb = score.secondsPerBeat();
  auto sec = [&](double beat) { return score.seconds(beat); };
  // A little above the rule, so rounding to samples can never take a gap below it.
  const double gap = (guide ? std::max(0.65, minTapGap(0)) : minTapGap(difficulty)) + 0.004;
  // Very short scores start earlier: with a final beat of 8 the chart opens at beat 2 instead of
  // 4.
  const double chartStart = guide ? 8.0 : std::min(4.0, score.finalBeat / 4.0);
  const double chartEnd = score.finalBeat;

  const std::vector<Accent> accents = accentsOf(score);

  // 1. Long presses on held phrase endings.
  std::vector<std::pair<double, double>> presses;  // beats
  const double pressSpacing = difficulty == 0 ? 32.0 : 16.0;
  for (const Note& n : score.notes) {
    // The spacing test below compares with the last press stored, so the notes must arrive in beat
    // order; the Composer sorts them before returning the score.
    if (!n.phraseEnd || n.beat < chartStart || n.beat >= chartEnd) continue;
    const Section* s = score.sectionAt(n.beat);
    if (!s || s->kind == SectionKind::Intro) continue;
    if (guide && s->kind != SectionKind::Chorus) continue;
    // The release comes a quarter beat before the note ends and at least one beat before the
    // closing hit. A three-beat note at beat 28 normally gives a press from 28 to 30.75.
    const double endBeat = std::min(n.beat + n.length - 0.25, chartEnd - 1.0);
    if (endBeat - n.beat < 1.5 || sec(endBeat) - sec(n.beat) < 0.8) continue;
    if (!presses.empty() && n.beat - presses.back().first < pressSpacing) continue;
    presses.push_back({n.beat, endBeat});
    if (guide) break;
  }
  // The margin widens a press on both sides. Taps pass the full gap here, so a press's start and
  // release are spaced like taps.
  auto clearOfPresses = [&](double t, double margin) {
    for (const auto& p : presses) {
      if (t > sec(p.first) - margin && t < sec(p.second) + margin) return false;
    }
    return true;
  };

  // 2. Taps, strongest accents first, section by section within each one's budget.
  const double rate = guide ? 0.5 : (difficulty == 0 ? 0.45 : difficulty == 1 ? 0.8 : 1.2);
  // Shared by all sections, so the minimum gap also holds across a section border.
  std::set<double> tapTimes;   // seconds
  std::map<double, Tap> taps;  // by beat
  for (const Section& s : score.sections) {
    const double from = std::max(chartStart, s.startBar * 4.0);
    // The closing hit sits just past the last section; it belongs to that section's dots.
    const bool lastSection = &s == &score.sections.back();
    const double to = lastSection ? chartEnd + 1e-6 : std::min(chartEnd, (s.startBar + s.bars) * 4.0);
    if (to <= from) continue;
    const double factor = s.kind == SectionKind::Intro    ? 0.35
                          : s.kind == SectionKind::Verse  ? 0.75
                          : s.kind == SectionKind::Chorus ? 1.0
                          : s.kind == SectionKind::Bridge ? 0.6
                                                          : 0.5;
    // The rate is taps per beat before the section's factor. At difficulty 1, an eight-bar chorus
    // allows 32 * 0.8 * 1.0 = 25.6, so 26 taps, and a verse of that length 19. It is a ceiling:
    // spacing may leave fewer.
    const int budget = int(std::lround((to - from) * rate * factor));
    std::vector<const Accent*> cands;
    for (const Accent& a : accents) {
      if (a.beat < from || a.beat >= to || a.beat > chartEnd) continue;
      if (guide && std::fabs(a.beat - std::round(a.beat)) > 1e-6) continue;
      // A lone closed hat cannot pass, since even on a beat it reaches at most 0.2 + 0.6.
      if (a.weight < 1.0) continue;
      cands.push_back(&a);
    }
    // Equal weights keep their time order, so the earlier accent wins a tie and the result is
    // repeatable.
    std::stable_sort(cands.begin(), cands.end(),
                     [](const Accent* a, const Accent* b) { return a->weight > b->weight; });
    int placed = 0;
    for (const Accent* a : cands) {
      if (placed >= budget) break;
      const double t = sec(a->beat);
      if (!clearOfPresses(t, gap)) continue;
      // The set is sorted, so checking the nearest tap on either side is enough to keep the gap to
      // all of them.
      auto it = tapTimes.lower_bound(t);
      if (it != tapTimes.end() && *it - t < gap) continue;
      if (it != tapTimes.begin() && t - *std::prev(it) < gap) continue;
      tapTimes.insert(t);
      taps[a->beat] = {a->beat, BeatTrack::kTapPayload, a->backbeat, a->melody};
      ++placed;
    }
  }

  // 3. Kinds: no-cross dots on some backbeats, a partner section over the last chorus.
  if (!guide) {
    int backbeats = 0, noCross = 0;
    for (auto& [beat, tap] : taps) {
      const Section* s = score.sectionAt(beat);
      if (!s || s->kind == SectionKind::Intro || s->kind == SectionKind::Chorus) continue;
      // The counter moves only on backbeats without melody, and the second, fourth and so on of
      // those are converted. The payload cycles through nine values.
      if (tap.backbeat && !tap.melody && backbeats++ % 2 == 1) tap.payload = BeatTrack::kNoCrossFirst + noCross++ % 9;
    }
    // Songs whose accents gave no such backbeat still get no-cross dots, on every sixth verse tap.
    if (noCross == 0) {
      int k = 0;
      for (auto& [beat, tap] : taps) {
        const Section* s = score.sectionAt(beat);
        if (s && s->kind == SectionKind::Verse && k++ % 6 == 5) tap.payload = BeatTrack::kNoCrossFirst + noCross++ % 9;
      }
    }
    if (recipe.partner) {
      const Section* last = nullptr;
      for (const Section& s : score.sections) {
        if (s.kind == SectionKind::Chorus) last = &s;
      }
      if (last) {
        std::vector<Tap*> in;
        for (auto& [beat, tap] : taps) {
          if (beat >= last->startBar * 4.0 && beat < (last->startBar + last->bars) * 4.0) in.push_back(&tap);
        }
        // With fewer than four taps in that chorus, the partner section is dropped altogether.
        if (in.size() >= 4) {
          in.front()->payload = BeatTrack::kPartnerPayload;
          in.back()->payload = recipe.partnerEndsBySwitch ? BeatTrack::kRoleSwitchPayload : BeatTrack::kPartnerPayload;
        }
      }
    }
  }

  // 4. Pickables in the wider gaps between taps and presses.
  struct Moment {
    double start, end;  // seconds
  };
  std::vector<Moment> moments;
  for (double t : tapTimes) moments.push_back({t, t});
  for (const auto& p : presses) moments.push_back({sec(p.first), sec(p.second)});
  std::sort(moments.begin(), moments.end(), [](const Moment& a, const Moment& b) { return a.start < b.start; });
  std::vector<double> pickables;  // beats
  // At difficulty 0 this is 0.808 seconds; at 1 and 2 the 0.8 floor applies.
  const double pickGap = std::max(2.0 * gap, 0.8);
  const double pickSpacing = guide ? 1e9 : 8.0;
  for (size_t i = 0; i + 1 < moments.size(); ++i) {
    const double a = moments[i].end, b = moments[i + 1].start;
    if (b - a < pickGap) continue;
    if (guide) {
      // The guide song teaches one thing at a time: ten plain taps, then a pickable, then later
      // its one long press.
      if (!pickables.empty() || i < 10) continue;
      if (!presses.empty() && b > sec(presses.front().first) + 1e-9) continue;
    }
    const double mid = (a + b) / 2;
    const double midBeat = mid / spb;
    if (!pickables.empty() && midBeat - pickables.back() < pickSpacing) continue;
    const Section* s = score.sectionAt(midBeat);
    if (!s || s->kind == SectionKind::Intro) continue;
    // Falls back to the sixteenth nearest the middle of the gap. A light or melody accent in the
    // gap's central 40 percent replaces it, the closest to the middle winning: for a gap from 10
    // to 12 seconds, the window is 10.6 to 11.4.
    double best = std::round(midBeat * 4.0) / 4.0, bestDist = 1e9;
    for (const Accent& acc : accents) {
      const double t = sec(acc.beat);
      if (!acc.light && !acc.melody) continue;
      if (t < a + 0.3 * (b - a) || t > b - 0.3 * (b - a)) continue;
      if (std::fabs(t - mid) < bestDist) bestDist = std::fabs(t - mid), best = acc.beat;
    }
    if (sec(best) - a < 0.15 || b - sec(best) < 0.15 || !clearOfPresses(sec(best), 0.05)) continue;
    pickables.push_back(best);
  }

  // 5. Events, in sample order, and the end shortly after the closing hit.
  auto sample = [&](double beat) { return int(std::llround(sec(beat) * kSampleRate)); };
  std::vector<BeatEvent> events;
  for (const auto& [beat, tap] : taps) events.push_back({sample(beat), tap.payload});
  for (size_t i = 0; i < pickables.size(); ++i)
    events.push_back({sample(pickables[i]), BeatTrack::kPickableFirst + int(i % 9)});
  for (size_t i = 0; i < presses.size(); ++i) {
    const int payload = BeatTrack::kLongPressFirst + int(i % 16);
    const double step = difficulty == 0 ? 1.0 : 0.5;
    const auto [start, end] = presses[i];
    events.push_back({sample(start), payload});
    // Starts at the first subdivision after the press begins; the small addition stops a rounding
    // error from repeating the start. Stopping half a step before the end keeps the last point off
    // the release. From 28 to 30.75 in half beats, the points are 28.5, 29, 29.5 and 30.
    for (double b = std::floor(start / step + 1e-9) * step + step; b < end - step * 0.5; b += step) {
      events.push_back({sample(b), payload});
    }
    events.push_back({sample(end), payload});
  }
  std::stable_sort(events.begin(), events.end(),
                   [](const BeatEvent& a, const BeatEvent& b) { return a.startSample < b.startSample; });
  const double endBeat = std::min(score.finalBeat + 2.0, score.lengthBeats - 0.5);
  events.push_back({sample(endBeat), BeatTrack::kEndPayload});

  BeatTrack track;
  track.name = recipe.musicPath;
  track.audioKey = audioKey;
  track.sampleRate = kSampleRate;
  track.tracks[recipe.musicPath] = std::move(events);
  return track;
}

}  // namespace rb::songgen
