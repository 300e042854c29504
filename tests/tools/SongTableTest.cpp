// The hand-written tables and the generator's recipes: every record complete, the catalogue
// covering every kind of song the game distinguishes and filling every tab of the song list, and
// the recipes in step with the table.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "Composer.h"
#include "SongRecipe.h"
#include "platform/core/Json.h"

namespace rb::songgen {
namespace {

const Json& table() {
  static const Json t = [] {
    auto r = readJsonFile(std::string(RB_DATA_DIR) + "/datatable_level.json");
    EXPECT_TRUE(r.ok()) << r.error();
    return r.ok() ? *r : Json::object();
  }();
  return t;
}

TEST(SongTable, EveryRecordHasEveryFieldWithItsType) {
  const std::pair<const char*, Json::value_t> fields[] = {
      {"id", Json::value_t::number_unsigned},
      {"group", Json::value_t::number_unsigned},
      {"musicName", Json::value_t::string},
      {"artName", Json::value_t::string},
      {"musicPath", Json::value_t::string},
      {"headSprite", Json::value_t::string},
      {"scene", Json::value_t::string},
      {"baseSpeed", Json::value_t::number_float},
      {"difficultyType", Json::value_t::number_unsigned},
      {"gold", Json::value_t::number_unsigned},
      {"ad", Json::value_t::number_unsigned},
      {"musicUnlockType", Json::value_t::number_unsigned},
      {"leadInTimeDisable", Json::value_t::boolean},
      {"builtin", Json::value_t::boolean},
      {"disable", Json::value_t::boolean},
      {"labelType", Json::value_t::number_unsigned},
      {"musicType", Json::value_t::number_unsigned},
      {"newSortId", Json::value_t::number_unsigned},
      {"endOrder", Json::value_t::number_unsigned},
      {"speedAdd", Json::value_t::array},
  };
  ASSERT_GE(table().size(), 10u);
  std::set<std::string> paths, icons;
  std::set<int> sortIds;
  for (auto it = table().begin(); it != table().end(); ++it) {
    SCOPED_TRACE(it.key());
    for (const auto& [name, type] : fields) {
      ASSERT_TRUE(it->contains(name)) << name;
      EXPECT_EQ((*it)[name].type(), type) << name;
    }
    EXPECT_EQ(std::to_string((*it)["id"].get<int>()), it.key());
    EXPECT_FALSE((*it)["musicName"].get<std::string>().empty());
    EXPECT_FALSE((*it)["artName"].get<std::string>().empty());
    EXPECT_TRUE(paths.insert((*it)["musicPath"].get<std::string>()).second) << "musicPath repeated";
    EXPECT_TRUE(icons.insert((*it)["headSprite"].get<std::string>()).second) << "headSprite repeated";
    EXPECT_TRUE(sortIds.insert((*it)["newSortId"].get<int>()).second) << "newSortId repeated";
    EXPECT_FALSE((*it)["disable"].get<bool>());

    // Endless mode reads entries 1 and 2: three rising increments from 0.
    const Json& add = (*it)["speedAdd"];
    ASSERT_EQ(add.size(), 3u);
    EXPECT_EQ(add[0].get<double>(), 0.0);
    EXPECT_GT(add[1].get<double>(), 0.0);
    EXPECT_GT(add[2].get<double>(), add[1].get<double>());
    EXPECT_LE(add[2].get<double>(), 0.3);

    const double speed = (*it)["baseSpeed"].get<double>();
    EXPECT_GE(speed, 10.0);
    EXPECT_LE(speed, 18.0);
    // A price is shown only for GoldOrAdvertising songs, so those need one.
    if ((*it)["musicUnlockType"] == 3) {
      EXPECT_GT((*it)["gold"].get<int>(), 0);
    }
  }
}

TEST(SongTable, CoversEveryKindOfSong) {
  std::map<std::string, std::set<int>> seen;
  std::set<std::string> scenes;
  int ordinary = 0, special = 0, activity = 0;
  for (const Json& rec : table()) {
    for (const char* f : {"musicUnlockType", "labelType", "musicType", "difficultyType"})
      seen[f].insert(rec[f].get<int>());
    scenes.insert(rec["scene"].get<std::string>());
    const int id = rec["id"].get<int>();
    (id < 900 ? ordinary : id < 10000 ? special : activity)++;
  }
  EXPECT_EQ(seen["musicUnlockType"], (std::set<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(seen["labelType"], (std::set<int>{0, 1, 2}));
  EXPECT_EQ(seen["musicType"], (std::set<int>{0, 1}));
  EXPECT_EQ(seen["difficultyType"], (std::set<int>{0, 1, 2}));
  EXPECT_EQ(scenes, (std::set<std::string>{"LevelNeon", "LevelSunset", "LevelAurora"}));
  EXPECT_GE(ordinary, 2);
  EXPECT_GE(special, 1);
  EXPECT_GE(activity, 1);
  // The home screen offers the first locked activity song; a free one is unlocked as soon as
  // any list shows it, and the offer would have nothing left to give.
  for (const Json& rec : table()) {
    if (rec["id"].get<int>() >= 10000) {
      EXPECT_NE(rec["musicUnlockType"], 0) << rec["musicPath"];
    }
  }
}

// The tabs of the song list as a new player sees them: special songs (900-9999) join the new,
// hot, pop, piano and recommended tabs only once unlocked, so they do not count here.
TEST(SongTable, EveryTabOfTheSongListShowsAtLeastFourSongsToANewPlayer) {
  auto ordinary = [](const Json& r) { return r["id"].get<int>() < 900; };
  auto shown = [&](const Json& r) { return !r["disable"].get<bool>() && ordinary(r); };
  const std::pair<const char*, std::function<bool(const Json&)>> tabs[] = {
      {"recommended", [&](const Json& r) { return ordinary(r); }},  // disabled songs too
      {"activity",
       [](const Json& r) {
         return !r["disable"].get<bool>() && (r["gold"] != 0 || (r["labelType"] == 0 && r["id"].get<int>() >= 10000));
       }},
      {"piano", [&](const Json& r) { return shown(r) && r["musicType"] == 1; }},
      {"pop", [&](const Json& r) { return shown(r) && r["musicType"] == 0; }},
      {"hot", [&](const Json& r) { return shown(r) && r["labelType"] == 1; }},
      {"new", [&](const Json& r) { return shown(r) && r["labelType"] == 2; }},
  };
  for (const auto& [name, inTab] : tabs) {
    std::vector<std::string> rows;
    for (const Json& rec : table()) {
      if (inTab(rec)) rows.push_back(rec["musicPath"].get<std::string>());
    }
    EXPECT_GE(rows.size(), 4u) << "the " << name << " tab shows " << ::testing::PrintToString(rows);
  }
}

TEST(SongTable, RecipesMatchTheTable) {
  std::set<std::string> inTable, inRecipes;
  for (const Json& rec : table()) inTable.insert(rec["musicPath"].get<std::string>());
  for (const SongRecipe& r : songRecipes()) inRecipes.insert(r.musicPath);
  EXPECT_EQ(inTable, inRecipes);

  std::set<uint64_t> seeds;
  std::set<Style> styles;
  std::set<IconMotif> motifs;
  for (const Json& rec : table()) {
    const SongRecipe* r = findRecipe(rec["musicPath"].get<std::string>());
    ASSERT_NE(r, nullptr);
    SCOPED_TRACE(r->musicPath);
    EXPECT_TRUE(seeds.insert(r->seed).second);
    styles.insert(r->style);
    motifs.insert(r->motif);
    EXPECT_GE(r->bpm, 80);
    EXPECT_LE(r->bpm, 170);
    const Score s = Composer(*r).compose();
    EXPECT_GE(s.lengthSeconds(), 45.0);
    EXPECT_LE(s.lengthSeconds(), 120.0);
    // The piano tab holds the songs the piano leads: it closes most of their phrases.
    int byPiano = 0, phraseEnds = 0;
    for (const Note& n : s.notes) {
      if (!n.phraseEnd) continue;
      ++phraseEnds;
      byPiano += n.instrument == Instrument::Piano;
    }
    ASSERT_GE(phraseEnds, 4);
    EXPECT_EQ(rec["musicType"] == 1, byPiano * 2 > phraseEnds)
        << "piano songs, and only they, are listed as piano; the piano closes " << byPiano << " of " << phraseEnds
        << " phrases";
  }
  EXPECT_EQ(styles.size(), songRecipes().size()) << "every song has its own style";
  EXPECT_EQ(motifs.size(), songRecipes().size()) << "every song has its own icon";

  // Faster songs run faster: with 20 BPM or more between two songs, the quicker one's speed is
  // not lower.
  for (const Json& a : table()) {
    for (const Json& b : table()) {
      const SongRecipe* quick = findRecipe(a["musicPath"].get<std::string>());
      const SongRecipe* slow = findRecipe(b["musicPath"].get<std::string>());
      if (quick && slow && quick->bpm >= slow->bpm + 20) {
        EXPECT_GE(a["baseSpeed"].get<double>(), b["baseSpeed"].get<double>())
            << quick->musicPath << " vs " << slow->musicPath;
      }
    }
  }
}

TEST(SongTable, OneGentleGuideSong) {
  const SongRecipe* guide = nullptr;
  for (const SongRecipe& r : songRecipes()) {
    if (r.guide) {
      EXPECT_EQ(guide, nullptr) << "a second guide song: " << r.musicPath;
      guide = &r;
    }
  }
  ASSERT_NE(guide, nullptr);
  for (const Json& rec : table()) {
    if (rec["musicPath"] != guide->musicPath) continue;
    EXPECT_LT(rec["id"].get<int>(), 900);
    EXPECT_EQ(rec["difficultyType"], 0);
    EXPECT_EQ(rec["musicUnlockType"], 0);
    EXPECT_EQ(rec["gold"], 0);
  }
  // Among the slowest quarter of the songs (its chart, the sparsest of all, is checked with the
  // built content).
  const auto slower = std::count_if(songRecipes().begin(), songRecipes().end(),
                                    [&](const SongRecipe& r) { return r.bpm < guide->bpm; });
  EXPECT_LE(slower * 4, std::ssize(songRecipes())) << "the guide song is among the slowest";
}

TEST(TuningConstants, PresentAndPlayable) {
  auto r = readJsonFile(std::string(RB_DATA_DIR) + "/bd_const.json");
  ASSERT_TRUE(r.ok()) << r.error();
  const Json& c = *r;
  for (const char* f : {"id", "IntHP", "ReviveHP"}) EXPECT_TRUE(c.contains(f) && c[f].is_number_integer()) << f;
  for (const char* f : {"ConverCoinsPercent", "ConverTimeForward", "InputScale", "SlideSpeed", "ScoreSingle",
                        "InvincibleTime", "CameraDamp"}) {
    EXPECT_TRUE(c.contains(f) && c[f].is_number()) << f;
  }
  ASSERT_TRUE(c.contains("NextPriority") && c["NextPriority"].is_array());
  EXPECT_GE(c["ReviveHP"].get<int>(), 1);
  EXPECT_LE(c["ReviveHP"].get<int>(), 3);
  EXPECT_GE(c["InvincibleTime"].get<double>(), 1.5);
  EXPECT_LE(c["InvincibleTime"].get<double>(), 3.0);
  EXPECT_GT(c["SlideSpeed"].get<double>(), 0.0);
  EXPECT_GT(c["CameraDamp"].get<double>(), 0.0);
  EXPECT_FALSE(c.contains("hasInit")) << "set by the loader, not by content";
}

}  // namespace
}  // namespace rb::songgen
