// The content the build generated: every song in the table has its files in the manifest with
// the right sizes and digests, every beat track is valid and playable and lands on the onsets of
// its music, together they use every kind of dot, every song and preview meets the loudness
// target once encoded, and the notes beside the content list what each song plays.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "Charter.h"
#include "ContentManifest.h"
#include "Dsp.h"
#include "Mastering.h"
#include "SongGenerator.h"
#include "SongTable.h"
#include "platform/assets/BeatTrack.h"
#include "platform/core/Json.h"
#include "platform/core/Sha256.h"

namespace rb::songgen {
namespace {

namespace fs = std::filesystem;
const std::string kContent = RB_CONTENT_DIR;

const SongTable& songs() {
  static const SongTable t = [] {
    auto r = SongTable::read(std::string(RB_DATA_DIR) + "/datatable_level.json");
    EXPECT_TRUE(r.ok()) << r.error();
    return r.ok() ? *r : SongTable{};
  }();
  return t;
}

const Json& manifest() {
  static const Json m = [] {
    auto r = readJsonFile(kContent + "/manifest.json");
    EXPECT_TRUE(r.ok()) << r.error();
    return r.ok() ? *r : Json::object();
  }();
  return m;
}

std::string fileOf(const std::string& key) {
  const Json& assets = manifest()["assets"];
  return assets.contains(key) ? kContent + "/" + assets[key]["file"].get<std::string>() : std::string();
}

BeatTrack trackOf(const SongEntry& e) {
  auto t = BeatTrack::readFile(fileOf(ContentManifest::beatTrackKey(e.musicPath)), e.musicPath);
  EXPECT_TRUE(t.ok()) << t.error();
  return t.ok() ? *t : BeatTrack{};
}

bool needsTap(int p) {
  return p == BeatTrack::kTapPayload || BeatTrack::isNoCross(p) || p == BeatTrack::kRoleSwitchPayload ||
         p == BeatTrack::kPartnerPayload;
}

// When the player must act: taps and long-press starts, and the release at each press's end.
struct Action {
  double t;
  bool release;
};

std::vector<Action> actionsOf(const BeatTrack& track) {
  std::vector<Action> out;
  const auto& ev = track.events();
  for (size_t i = 0; i < ev.size(); ++i) {
    const double t = track.secondsAt(ev[i].startSample);
    if (needsTap(ev[i].payload)) out.push_back({t, false});
    if (BeatTrack::isLongPress(ev[i].payload)) {
      const bool first = i == 0 || ev[i - 1].payload != ev[i].payload;
      const bool last = i + 1 == ev.size() || ev[i + 1].payload != ev[i].payload;
      if (first) out.push_back({t, false});
      if (last) out.push_back({t, true});
    }
  }
  return out;
}

TEST(Content, ManifestListsEverySongAndTableWithMatchingFiles) {
  ASSERT_EQ(manifest().value("version", 0), 1);
  const Json& assets = manifest()["assets"];
  ASSERT_TRUE(assets.is_object());
  std::set<std::string> expected;
  for (const SongEntry& e : songs().entries()) {
    expected.insert(ContentManifest::beatTrackKey(e.musicPath));
    expected.insert(ContentManifest::songAudioKey(e.musicPath));
    expected.insert(ContentManifest::previewKey(e.musicPath));
    expected.insert(ContentManifest::iconKey(e.headSprite));
  }
  for (const auto& f : fs::directory_iterator(RB_DATA_DIR)) {
    if (f.path().extension() == ".json") expected.insert(ContentManifest::dataTableKey(f.path().stem().string()));
  }
  EXPECT_TRUE(expected.count("Assets/_Data/Json/datatable_level.json"));
  EXPECT_TRUE(expected.count("Assets/_Data/Json/bd_const.json"));
  std::set<std::string> listed;
  for (auto it = assets.begin(); it != assets.end(); ++it) listed.insert(it.key());
  EXPECT_EQ(listed, expected);

  for (auto it = assets.begin(); it != assets.end(); ++it) {
    SCOPED_TRACE(it.key());
    const std::string file = (*it)["file"].get<std::string>();
    EXPECT_EQ(file.find(".."), std::string::npos);
    EXPECT_NE(file.front(), '/');
    const std::string path = kContent + "/" + file;
    ASSERT_TRUE(fs::is_regular_file(path));
    EXPECT_EQ(fs::file_size(path), (*it)["size"].get<uintmax_t>());
    auto digest = Sha256::fileHex(path);
    ASSERT_TRUE(digest.ok());
    EXPECT_EQ(*digest, (*it)["sha256"].get<std::string>());
  }
  // The copied tables are the source tables.
  for (const char* name : {"datatable_level", "bd_const"}) {
    EXPECT_EQ(*Sha256::fileHex(fileOf(ContentManifest::dataTableKey(name))),
              *Sha256::fileHex(std::string(RB_DATA_DIR) + "/" + name + ".json"));
  }
}

TEST(Content, EveryBeatTrackIsValidAndPointsAtItsAudio) {
  for (const SongEntry& e : songs().entries()) {
    SCOPED_TRACE(e.musicPath);
    const BeatTrack t = trackOf(e);
    EXPECT_TRUE(t.validate().ok()) << t.validate().error();
    EXPECT_EQ(t.sampleRate, 48000);
    EXPECT_EQ(t.audioKey, ContentManifest::songAudioKey(e.musicPath));
    EXPECT_FALSE(fileOf(t.audioKey).empty());
  }
}

TEST(Content, TracksTogetherUseEveryKindOfDot) {
  std::set<std::string> kinds;
  for (const SongEntry& e : songs().entries()) {
    const BeatTrack track = trackOf(e);  // events() refers into the track: keep it alive
    for (const BeatEvent& ev : track.events()) {
      const int p = ev.payload;
      if (p == 1) kinds.insert("tap");
      if (BeatTrack::isPickable(p)) kinds.insert("pickable");
      if (BeatTrack::isNoCross(p)) kinds.insert("no-cross");
      if (BeatTrack::isLongPress(p)) kinds.insert("long press");
      if (p == 80) kinds.insert("role switch");
      if (p == 88) kinds.insert("partner");
      if (p == 100) kinds.insert("end");
    }
  }
  EXPECT_EQ(kinds,
            (std::set<std::string>{"tap", "pickable", "no-cross", "long press", "role switch", "partner", "end"}));
}

TEST(Content, TapsLeaveTimeToReactAndHarderSongsHaveMore) {
  std::map<int, std::vector<double>> perMinute;
  for (const SongEntry& e : songs().entries()) {
    SCOPED_TRACE(e.musicPath);
    const BeatTrack t = trackOf(e);
    const std::vector<Action> actions = actionsOf(t);
    ASSERT_GE(actions.size(), 20u);
    const double gap = Charter::minTapGap(e.difficultyType) - 0.001;
    for (size_t i = 1; i < actions.size(); ++i) {
      EXPECT_GE(actions[i].t - actions[i - 1].t, gap) << "at " << actions[i].t << " s";
    }
    // Pickables sit between actions, never on top of one.
    for (const BeatEvent& ev : t.events()) {
      if (!BeatTrack::isPickable(ev.payload)) continue;
      for (const Action& a : actions) EXPECT_GE(std::fabs(a.t - t.secondsAt(ev.startSample)), 0.15);
    }
    // Partner sections close: an 88 opens one, and an 80 or a second 88 ends it.
    bool open = false;
    for (const BeatEvent& ev : t.events()) {
      if (ev.payload == 88)
        open = !open;
      else if (ev.payload == 80) {
        EXPECT_TRUE(open) << "role switch outside a partner section";
        open = false;
      }
    }
    EXPECT_FALSE(open);
    // The level ends after the last dot and before the music does.
    const double last = t.secondsAt(t.events()[t.events().size() - 2].startSample);
    const double end = t.secondsAt(t.endSample());
    EXPECT_GE(end - last, 0.5);
    auto frames = SongGenerator::frames(fileOf(t.audioKey));
    ASSERT_TRUE(frames.ok()) << frames.error();
    EXPECT_LT(end, double(*frames) / 48000.0);
    perMinute[e.difficultyType].push_back(actions.size() * 60.0 / end);
  }
  auto mean = [](const std::vector<double>& v) {
    double s = 0;
    for (double x : v) s += x;
    return v.empty() ? 0.0 : s / v.size();
  };
  EXPECT_LT(mean(perMinute[0]), mean(perMinute[1]));
  EXPECT_LT(mean(perMinute[1]), mean(perMinute[2]));
}

TEST(Content, GuideSongTeachesOneThingAtATime) {
  const SongEntry* guide = nullptr;
  for (const SongEntry& e : songs().entries()) {
    const SongRecipe* r = findRecipe(e.musicPath);
    if (r && r->guide) guide = &e;
  }
  ASSERT_NE(guide, nullptr);
  const BeatTrack t = trackOf(*guide);
  int taps = 0, pressRuns = 0, pickablesBeforePress = 0, prev = 0;
  bool firstPickableSeen = false;
  for (const BeatEvent& ev : t.events()) {
    const int p = ev.payload;
    EXPECT_TRUE(p == 1 || BeatTrack::isPickable(p) || BeatTrack::isLongPress(p) || p == 100) << "payload " << p;
    if (p == 1 && !firstPickableSeen) ++taps;
    if (BeatTrack::isPickable(p)) {
      firstPickableSeen = true;
      if (pressRuns == 0) ++pickablesBeforePress;
    }
    if (BeatTrack::isLongPress(p) && p != prev) ++pressRuns;
    prev = p;
  }
  EXPECT_GE(taps, 8) << "plain taps come first";
  EXPECT_GE(pickablesBeforePress, 1);
  EXPECT_EQ(pressRuns, 1);
  const std::vector<Action> actions = actionsOf(t);
  for (size_t i = 1; i < actions.size(); ++i) EXPECT_GE(actions[i].t - actions[i - 1].t, 0.65);

  // The gentlest chart of all: fewer actions a minute than any other song asks for.
  auto perMinute = [](const BeatTrack& track) {
    return actionsOf(track).size() * 60.0 / track.secondsAt(track.endSample());
  };
  const double guidePace = perMinute(t);
  for (const SongEntry& e : songs().entries()) {
    if (&e != guide) {
      EXPECT_LT(guidePace, perMinute(trackOf(e))) << e.musicPath;
    }
  }
}

// Taps sit on what the player hears: an onset in the decoded audio within 10 ms of most taps,
// and far fewer when the same taps are moved 30 ms away. Onsets are rises of the log energy in
// four bands (so a kick counts as much as a hi-hat), over the first 40 seconds of each song.
TEST(Content, TapsLandOnTheOnsetsOfTheirMusic) {
  constexpr double kSeconds = 40.0;
  constexpr size_t kHop = 240;  // 5 ms
  for (const SongEntry& e : songs().entries()) {
    SCOPED_TRACE(e.musicPath);
    auto audio = SongGenerator::decode(fileOf(ContentManifest::songAudioKey(e.musicPath)), kSeconds);
    ASSERT_TRUE(audio.ok()) << audio.error();
    const size_t hops = audio->frames() / kHop;
    std::vector<double> rise(hops, 0.0);
    for (double centre : {80.0, 300.0, 1200.0, 5000.0}) {
      Svf band;
      band.set(centre, 0.7);
      double last = 0;
      for (size_t h = 0; h < hops; ++h) {
        double energy = 0;
        for (size_t i = h * kHop; i < (h + 1) * kHop; ++i) {
          const float y = band.band((audio->l[i] + audio->r[i]) * 0.5f);
          energy += y * y;
        }
        const double level = std::log10(energy / kHop + 1e-10);
        if (h > 0) rise[h] += std::max(0.0, level - last);
        last = level;
      }
    }
    std::vector<double> sorted = rise;
    std::sort(sorted.begin(), sorted.end());
    const double onset = sorted[sorted.size() * 9 / 10];  // the strongest tenth of all moments

    std::vector<double> taps;
    const BeatTrack track = trackOf(e);
    for (const BeatEvent& ev : track.events()) {
      const double t = track.secondsAt(ev.startSample);
      if (needsTap(ev.payload) && t < kSeconds - 1) taps.push_back(t);
    }
    ASSERT_GE(taps.size(), 8u);
    auto share = [&](double shift) {
      int on = 0;
      for (double t : taps) {
        const long at = std::lround((t + shift) * 48000.0 / kHop);
        double peak = 0;
        for (long h = std::max(0L, at - 2); h <= at + 2 && h < long(hops); ++h) peak = std::max(peak, rise[size_t(h)]);
        on += peak >= onset;
      }
      return double(on) / double(taps.size());
    };
    const double onTime = share(0.0);
    EXPECT_GE(onTime, 0.7) << "taps away from the music's onsets";
    EXPECT_LT(share(0.03), onTime - 0.25) << "the audio's onsets do not single out the taps";
  }
}

// What the composer played, beside the content: the tempo, and every note's onset at the sample
// the audio starts it on; every tap of the beat track is on one.
TEST(Content, NotesListWhatEachSongPlaysAndEveryTapIsOnANote) {
  const fs::path notes = RB_CONTENT_NOTES_DIR;
  if (!fs::is_directory(notes)) GTEST_SKIP() << "this build copied content that came without its notes";
  for (const SongEntry& e : songs().entries()) {
    SCOPED_TRACE(e.musicPath);
    auto doc = readJsonFile((notes / SongGenerator::notesFile(e.musicPath)).string());
    ASSERT_TRUE(doc.ok()) << doc.error();
    const SongRecipe* recipe = findRecipe(e.musicPath);
    ASSERT_NE(recipe, nullptr);
    EXPECT_EQ(json::getString(*doc, "musicPath"), e.musicPath);
    EXPECT_EQ((*doc)["bpm"].get<double>(), recipe->bpm);
    auto frames = SongGenerator::frames(fileOf(ContentManifest::songAudioKey(e.musicPath)));
    ASSERT_TRUE(frames.ok());
    EXPECT_NEAR((*doc)["seconds"].get<double>(), double(*frames) / 48000.0, 1e-3);

    const Json& list = (*doc)["notes"];
    ASSERT_GT(list.size(), 200u);
    std::set<long long> onsets;  // in samples
    double previous = 0;
    std::set<std::string> instruments;
    for (const Json& n : list) {
      const double t = n["t"].get<double>();
      EXPECT_GE(t, previous);
      previous = t;
      EXPECT_GT(n["length"].get<double>(), 0.0);
      onsets.insert(std::llround(t * 48000.0));
      instruments.insert(n["instrument"].get<std::string>());
    }
    EXPECT_LT(previous, (*doc)["seconds"].get<double>());
    EXPECT_TRUE(instruments.count("kick") || instruments.count("piano")) << "no beat to be heard";

    // Every tap and the start of every long press (its later points follow the beat through a
    // held note; pickables may sit between notes).
    const BeatTrack track = trackOf(e);
    const auto& ev = track.events();
    for (size_t i = 0; i < ev.size(); ++i) {
      const bool pressStart = BeatTrack::isLongPress(ev[i].payload) && (i == 0 || ev[i - 1].payload != ev[i].payload);
      if (!needsTap(ev[i].payload) && !pressStart) continue;
      EXPECT_TRUE(onsets.count(ev[i].startSample))
          << "payload " << ev[i].payload << " at " << track.secondsAt(ev[i].startSample) << " s is on no note";
    }
  }
}

TEST(Content, SongsAndPreviewsAreEncodedAtTheTargetLoudness) {
  for (const SongEntry& e : songs().entries()) {
    SCOPED_TRACE(e.musicPath);
    auto song = SongGenerator::decode(fileOf(ContentManifest::songAudioKey(e.musicPath)));
    ASSERT_TRUE(song.ok()) << song.error();
    const double seconds = double(song->frames()) / 48000.0;
    EXPECT_GE(seconds, 45.0);
    EXPECT_LE(seconds, 120.0);
    auto f = Mastering::measure(*song);
    ASSERT_TRUE(f.ok()) << f.error();
    EXPECT_NEAR(f->lufs, -14.0, 1.0);
    EXPECT_LT(f->peak, 1.0) << "a sample clips";

    auto preview = SongGenerator::decode(fileOf(ContentManifest::previewKey(e.musicPath)));
    ASSERT_TRUE(preview.ok()) << preview.error();
    const double clip = double(preview->frames()) / 48000.0;
    EXPECT_GE(clip, 15.0);
    EXPECT_LE(clip, 20.0);
    auto pf = Mastering::measure(*preview);
    ASSERT_TRUE(pf.ok());
    EXPECT_LT(pf->peak, 1.0);
    // Faded at both ends: the first and last 20 ms are far quieter than the clip.
    auto rms = [&](size_t from, size_t n) {
      double s = 0;
      for (size_t i = from; i < from + n; ++i) s += preview->l[i] * preview->l[i] + preview->r[i] * preview->r[i];
      return std::sqrt(s / (2.0 * n));
    };
    const size_t n = 960, frames = preview->frames();
    const double middle = rms(frames / 2, 48000);
    EXPECT_LT(rms(0, n), middle * 0.1);
    EXPECT_LT(rms(frames - n, n), middle * 0.1);
  }
}

TEST(Content, IconsAreSquareImagesUnlikeEachOther) {
  std::vector<std::vector<unsigned char>> images;
  for (const SongEntry& e : songs().entries()) {
    SCOPED_TRACE(e.headSprite);
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(fileOf(ContentManifest::iconKey(e.headSprite)).c_str(), &w, &h, &n, 4);
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(w, 256);
    EXPECT_EQ(h, 256);
    images.emplace_back(px, px + size_t(w) * h * 4);
    stbi_image_free(px);
  }
  for (size_t a = 0; a < images.size(); ++a) {
    for (size_t b = a + 1; b < images.size(); ++b) {
      double diff = 0;
      for (size_t i = 0; i < images[a].size(); ++i) diff += std::abs(int(images[a][i]) - int(images[b][i]));
      EXPECT_GT(diff / images[a].size(), 12.0) << "icons " << a << " and " << b << " look alike";
    }
  }
}

}  // namespace
}  // namespace rb::songgen
