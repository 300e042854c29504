// The song catalogue: its order, lookups, the next-song choice, the star rule and unlocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "ProfileTestSupport.h"

namespace rb::test {
namespace {

// Checks how the profile turns the song table into an ordered catalogue and chooses songs from it.
// Tests install rows, which rebuilds the catalogue, then set unlocks, scores and the current song,
// and ask for a next, challenge, special, activity or fallback song. A row's id decides whether it
// counts as ordinary, special or activity, while gold and ad decide how an ordinary song can be
// had. The guide song, "R0" here, is what many choices fall back on, so it is named before any
// table is installed. Choices leave their result in nextPlayMusicInfoItemID, which later calls
// make current.
class ProfileSongsTest : public ProfileTest {
 protected:
  ProfileSongsTest() {
    ProfileTuning t = *profile;
    t.GuideMusicName = "R0";
    profile->ApplyTuning(t);
  }
  // Five rotation songs R0..R4, a premium song, a special and an activity song.
  void useRotation(const std::vector<int>& ads = {0, 0, 0, 0, 0}) {
    std::vector<datatable_level> rows;
    // The ads are indexed without a check, so a caller must pass at least five; they belong to R0
    // to R4 in order.
    for (int i = 0; i < 5; ++i)
      rows.push_back(song(i + 1, "R" + std::to_string(i), 0, ads[static_cast<std::size_t>(i)]));
    rows.push_back(song(6, "Premium", 500));
    // Nothing but the id, 901 here and 10001 below, sets these two apart from ordinary songs.
    rows.push_back(song(901, "Special"));
    rows.push_back(song(10001, "Activity"));
    useSongs(rows);
  }
};

TEST_F(ProfileSongsTest, CatalogueOrderPutsSpecialAndActivitySongsFirst) {
  // Group 2 holds 3 and 905, group 1 holds 12 and 950, group 3 holds 10001. Their lowest ids 3, 12
  // and 10001 give the group order 2, 1, 3, while the flat list moves 905, 950 and 10001 ahead of
  // 3 and 12.
  useSongs({song(905, "a", 0, 0, 2), song(12, "b", 0, 0, 1), song(10001, "c", 0, 0, 3), song(3, "d", 0, 0, 2),
            song(950, "e", 0, 0, 1)});
  std::vector<int> ids;
  for (const datatable_level& r : profile->AllMusicInfoItmes()) ids.push_back(r.id);
  EXPECT_EQ(ids, (std::vector<int>{905, 950, 10001, 3, 12}));

  // Groups come in the order of their lowest id, each in ascending id.
  const auto& groups = profile->GetMusicInfoDic();
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[0].first, 2);
  EXPECT_EQ(groups[0].second.front().id, 3);
  EXPECT_EQ(groups[0].second.back().id, 905);
  EXPECT_EQ(groups[1].first, 1);
  // The first song is id 3, although the flat list begins with 905.
  EXPECT_EQ(profile->GetFirstMusicInfoItem()->id, 3);
  EXPECT_EQ(profile->GetMusicInfoItem("e")->id, 950);
  EXPECT_EQ(profile->GetMusicInfoItem("zzz"), nullptr);

  // Rebuilding clears what was there.
  useSongs({song(1, "only")});
  EXPECT_EQ(profile->AllMusicInfoItmes().size(), 1u);
}

TEST_F(ProfileSongsTest, NextSongChoices) {
  struct Case {
    const char* name;
    std::string current;
    std::set<std::string> unlocked;
    std::vector<int> ads;
    // The rotation song remembered for the way back from a premium or special song; "-1" means
    // none has been started.
    std::string nextOrdinary;
    std::string expected;
    // True when the choice itself must unlock the song, raise the red point and report the unlock.
    bool unlockedNow;
  };
  const std::set<std::string> all = {"R0", "R1", "R2", "R3", "R4"};
  // The search walks forward from the current song and takes the first that is unlocked, or locked
  // with ad 1. From R2 in the first case, R3 is locked with ad 0 and passed over, and R4 is taken
  // and unlocked. With no such song before the end, the guide song R0 is chosen. From the last
  // song the search restarts at the top and takes only a locked song with ad 1, so the unlocked R0
  // is skipped for R1.
  const Case cases[] = {
      {"a locked song with ad 1 after passed-over ad-0 songs",
       "R2",
       {"R0", "R1", "R2"},
       {0, 0, 0, 0, 1},
       "-1",
       "R4",
       true},
      {"the end of the list is reached", "R2", {"R0", "R1", "R2"}, {0, 0, 0, 0, 0}, "-1", "R0", false},
      {"an unlocked song after the current one", "R1", {"R0", "R1", "R2"}, {0, 0, 0, 1, 1}, "-1", "R2", false},
      {"last song: only a locked ad-1 song, from the start",
       "R4",
       {"R0", "R2", "R3", "R4"},
       {0, 1, 0, 0, 0},
       "-1",
       "R1",
       true},
      {"last song: no locked ad-1 song", "R4", {"R0", "R2", "R3", "R4"}, {0, 0, 0, 0, 0}, "-1", "R0", false},
      {"premium song, no rotation song started", "Premium", {"R0"}, {0, 0, 0, 0, 0}, "-1", "R0", false},
      {"premium song after a rotation song", "Premium", {"R0"}, {0, 0, 0, 0, 0}, "R3", "R3", false},
      {"special song after a rotation song", "Special", all, {0, 0, 0, 0, 0}, "R1", "R1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptying the store is not enough between cases: nextPlayMusicInfoItemID and the like live in
    // the object, so a new profile is built as well. It starts without the fixture's tuning, hence
    // the guide name again.
    store.deleteAll();
    profile = std::make_unique<GameCacheData>(store);
    profile->Awake();
    ProfileTuning t = *profile;
    t.GuideMusicName = "R0";
    profile->ApplyTuning(t);
    useRotation(c.ads);
    // Written straight under its key, so that the red point checked below comes from the choice
    // and not from this setup.
    for (const std::string& s : c.unlocked) store.setInt("MusicUnlock_" + s, 1);
    store.setString("NextOrdinaryMusic_", c.nextOrdinary);
    profile->SetPlayerPlayMusicID(c.current);
    services.calls.clear();

    profile->NextMusicInfo();
    EXPECT_EQ(profile->nextPlayMusicInfoItemID, c.expected);
    if (c.unlockedNow) {
      EXPECT_EQ(store.getInt("MusicUnlock_" + c.expected), 1);
      EXPECT_EQ(profile->MusicUnlockRedPoint(), 1);
      EXPECT_EQ(services.calls, std::vector<std::string>{"Unclock_Suc " + c.expected + " WinNext 2 old"});
    } else {
      EXPECT_EQ(profile->MusicUnlockRedPoint(), 0);
      EXPECT_TRUE(services.calls.empty());
    }
  }
}

TEST_F(ProfileSongsTest, AfterALoadFailureTheWayOutNeverLeadsBackToABadSong) {
  struct Case {
    const char* name;
    std::string lastLevel;  // "Last_Level_RUNTIME", as an older build may have left it
    std::string failed;
    std::vector<std::string> aside;
    // Empty when no song is left to go to.
    std::string expected;
  };
  // The order of preference is the stored last song, the guide song, the first free ordinary song,
  // then whatever remains. The song that just failed is ruled out even when it was not set aside.
  // "Special" comes before "Premium" in the second-last case because the catalogue puts id 901
  // ahead of id 6.
  const Case cases[] = {
      {"the stored last song", "R3", "R2", {}, "R3"},
      {"no stored song: the guide song", "", "R2", {}, "R0"},
      {"the stored song is the one that failed", "R2", "R2", {}, "R0"},
      {"the stored song is set aside", "R3", "R2", {"R3"}, "R0"},
      {"the stored song is withdrawn", "Gone", "R2", {}, "R0"},
      {"the stored song is unknown", "Nowhere", "R2", {}, "R0"},
      {"the guide song failed: the first free ordinary song", "", "R0", {"R0"}, "R1"},
      {"only songs to buy or unlock left", "", "R0", {"R0", "R1", "R2", "R3", "R4"}, "Special"},
      {"everything else set aside", "", "R0", {"R0", "R1", "R2", "R3", "R4", "Premium", "Special", "Activity"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    store.deleteAll();
    profile = std::make_unique<GameCacheData>(store);
    profile->Awake();
    ProfileTuning t = *profile;
    t.GuideMusicName = "R0";
    profile->ApplyTuning(t);
    useRotation();
    // A withdrawn song keeps its row but is disabled, unlike "Nowhere", which has no row at all.
    // It is added after useRotation, which replaces the whole table, and so needs another
    // InitData.
    datatable_level gone = song(7, "Gone");
    gone.disable = true;
    DataCfg::datatable_levels[7] = gone;
    profile->InitData();
    if (!c.lastLevel.empty()) store.setString("Last_Level_RUNTIME", c.lastLevel);
    for (const std::string& s : c.aside) profile->SetSongAside(s);
    EXPECT_EQ(profile->SongAfterLoadFailure(c.failed), c.expected);
  }
}

TEST_F(ProfileSongsTest, NextSongChoiceSkipsASongSetAside) {
  useRotation();
  // R4 stays locked on purpose: with all five unlocked the choice would be random instead of the
  // next in line.
  for (int i = 0; i < 5; ++i) profile->SetMusicUnlock("R" + std::to_string(i), i == 4 ? 0 : 1);
  profile->SetPlayerPlayMusicID("R1");
  profile->NextMusicInfo();
  EXPECT_EQ(profile->nextPlayMusicInfoItemID, "R2");
  profile->SetSongAside("R2");
  profile->NextMusicInfo();
  EXPECT_EQ(profile->nextPlayMusicInfoItemID, "R3");
}

TEST_F(ProfileSongsTest, AllRotationSongsUnlockedGivesASeededRandomOneMaybeTheCurrent) {
  useRotation();
  for (int i = 0; i < 5; ++i) profile->SetMusicUnlock("R" + std::to_string(i), 1);
  profile->SetPlayerPlayMusicID("R4");
  std::set<std::string> seen;
  for (uint64_t seed = 0; seed < 64; ++seed) {
    Random::global().seed(seed);
    profile->NextMusicInfo();
    const std::string first = profile->nextPlayMusicInfoItemID;
    // The generator is global and moves on with each draw, so it must be seeded again for the
    // second call to repeat the first.
    Random::global().seed(seed);
    profile->NextMusicInfo();
    EXPECT_EQ(profile->nextPlayMusicInfoItemID, first) << "same seed, same pick";
    seen.insert(first);
  }
  // The current R4 may come up again, while the premium, special and activity songs are never
  // drawn.
  EXPECT_EQ(seen, (std::set<std::string>{"R0", "R1", "R2", "R3", "R4"}));
}

TEST_F(ProfileSongsTest, StarThresholds) {
  // Each threshold belongs to the higher count: 0.3 gives one star, 0.65 two and 1 three, and the
  // values just below still give one less. Progress beyond 1 stays at three.
  const std::pair<float, int> cases[] = {{0.f, 0},   {0.2999f, 0}, {0.3f, 1}, {0.6499f, 1},
                                         {0.65f, 2}, {0.9999f, 2}, {1.f, 3},  {1.5f, 3}};
  for (auto [p, stars] : cases) EXPECT_EQ(GameCacheData::StarsForProgress(p), stars) << p;
  EXPECT_FLOAT_EQ(GameCacheData::GetStarCrownPercentage(5), 2.0f);
  // An index past the last percentage gives 0.
  EXPECT_FLOAT_EQ(GameCacheData::GetStarCrownPercentage(6), 0.f);
  // The tier is a third of the count, rounded up: 3 gives 1, 4 gives 2, 7 gives 3.
  const std::pair<int, int> tiers[] = {{0, 0}, {1, 1}, {3, 1}, {4, 2}, {6, 2}, {7, 3}, {9, 3}};
  for (auto [count, tier] : tiers) EXPECT_EQ(GameCacheData::StarTier(count), tier) << count;
}

TEST_F(ProfileSongsTest, CurrentSongAndNextSongBookkeeping) {
  useRotation();
  profile->SetPlayerPlayMusicID("R1");
  profile->starCrownCount = 2;
  // Changing the song moves the old one to LastNameID and resets the star count, which belongs to
  // the song being played.
  profile->SetPlayMusic("R2");
  EXPECT_EQ(profile->LastNameID(), "R1");
  EXPECT_EQ(profile->PlayerPlayMusicID(), "R2");
  EXPECT_EQ(profile->starCrownCount, 0);

  profile->nextPlayMusicInfoItemID = "R3";
  // With an empty name the song already chosen, R3, becomes current, and the one left behind, R2,
  // is kept as both last and lately played.
  profile->SetNextMusicInfo("");
  EXPECT_EQ(profile->PlayerPlayMusicID(), "R3");
  EXPECT_EQ(profile->LastNameID(), "R2");
  EXPECT_EQ(profile->LatelyLevelId(), "R2");

  profile->SetChallengeLevelMextMusic();
  EXPECT_EQ(profile->nextPlayMusicInfoItemID, "R2");
}

TEST_F(ProfileSongsTest, DisabledOrMissingCurrentSongFallsBackToTheGuideSong) {
  profile->SetPlayerPlayMusicID("R3");
  EXPECT_EQ(profile->PlayerPlayMusicID(), "R3") << "before the tables load names pass through";
  auto rows = std::vector<datatable_level>{song(1, "R0"), song(4, "R3")};
  rows[1].disable = true;
  useSongs(rows);
  // The fallback is lasting: the guide song's name replaces R3 in the store, and isMusicDisable
  // tells that it happened.
  EXPECT_EQ(profile->PlayerPlayMusicID(), "R0");
  EXPECT_TRUE(profile->isMusicDisable);
  EXPECT_EQ(store.getString("PlayerPlayMusicID_"), "R0");

  // A name without any row gives the guide song's row instead of null.
  profile->SetPlayerPlayMusicID("Removed");
  EXPECT_EQ(profile->GetPlayMusicInfoItem()->musicPath, "R0");
}

TEST_F(ProfileSongsTest, UnlockAllMusicOnlyUntilTheGuideSongIsUnlocked) {
  auto rows = std::vector<datatable_level>{song(1, "R0"), song(2, "R1"), song(3, "Paid")};
  // A song with this unlock type has to be earned, so the general unlock leaves it locked.
  rows[2].musicUnlockType = static_cast<int>(MusicUnlockType::GoldOrAdvertising);
  useSongs(rows);
  profile->UnlockAllMusic();
  EXPECT_EQ(profile->GetMusicUnlock("R0"), 1);
  EXPECT_EQ(profile->GetMusicUnlock("R1"), 1);
  EXPECT_EQ(profile->GetMusicUnlock("Paid"), 0);

  rows.push_back(song(4, "NewFree"));
  useSongs(rows);
  // The guide song is unlocked by now, which marks the general unlock as done, so a free song
  // added later stays locked.
  profile->UnlockAllMusic();
  EXPECT_EQ(profile->GetMusicUnlock("NewFree"), 0);
}

TEST_F(ProfileSongsTest, PicksAmongLockedSongs) {
  useSongs({song(1, "R0"), song(2, "R1"), song(901, "S1"), song(950, "S2"), song(10002, "A2"), song(10001, "A1")});
  profile->SetMusicUnlock("S1", 1);
  auto specials = profile->GetSpecialMusicInfos();
  ASSERT_EQ(specials.size(), 1u);
  EXPECT_EQ(specials[0]->musicPath, "S2");

  // The lowest locked id wins, although 10002 comes first in the rows.
  EXPECT_EQ(profile->GetActivitesMusicInfo()->musicPath, "A1");
  profile->SetMusicUnlock("A1", 1);
  EXPECT_EQ(profile->GetIntermalStartActivitesMusicInfo()->musicPath, "A2");
  profile->SetMusicUnlock("A2", 1);
  EXPECT_EQ(profile->GetActivitesMusicInfo(), nullptr);

  profile->SetMusicUnlock("R0", 1);
  auto [locked, found] = profile->GetRandomNotUnlockedMusic();
  ASSERT_TRUE(found);
  EXPECT_EQ(locked->musicPath, "R1");
  profile->SetMusicUnlock("R1", 1);
  // S2 is still locked at this point, but special songs do not count for the random pick.
  EXPECT_FALSE(profile->GetRandomNotUnlockedMusic().second);
}

TEST_F(ProfileSongsTest, ChallengeSongPrefersLockedHardFreeOrdinarySongs) {
  auto rows = std::vector<datatable_level>{song(1, "Easy"), song(2, "Hard"), song(3, "HardOwned"),
                                           song(4, "HardPaid", 300), song(901, "HardSpecial")};
  // The prefix test makes every song but "Easy" a hard one.
  for (auto& r : rows) r.difficultyType = r.musicPath.rfind("Hard", 0) == 0 ? 1 : 0;
  useSongs(rows);
  profile->SetMusicUnlock("HardOwned", 1);
  // "HardOwned" is unlocked, "HardPaid" costs gold and "HardSpecial" has a special id, which
  // leaves "Hard" alone.
  EXPECT_EQ(profile->GetChallengeLevel()->musicPath, "Hard");

  // With every candidate owned: an owned hard song other than the current one.
  profile->SetMusicUnlock("Hard", 1);
  profile->SetPlayerPlayMusicID("Hard");
  EXPECT_EQ(profile->GetChallengeLevel()->musicPath, "HardOwned");
}

TEST_F(ProfileSongsTest, ProgressFiguresAndGuideMarks) {
  useRotation();
  ProfileTuning t = *profile;
  t.guideTapMusicList = {"R0", "R1"};
  profile->ApplyTuning(t);
  profile->SetMusicStarCrownCount("R0", 3);
  profile->SetMusicStarCrownCount("R1", 9);
  profile->SetMusicStarCrownCount("Special", 2);
  profile->SetMaxScore("R0", 10);
  profile->SetMaxScore("Special", 10);
  // R0 with 3 and R1 with 9 reach three stars, and Special with 2 does not. The sum 3 + 9 + 2
  // takes in all songs, and the completed count goes by scores, not stars.
  EXPECT_EQ(profile->GetThreeStarNumber(), 2);
  EXPECT_EQ(profile->GetSumStarNumber(), 14);
  EXPECT_EQ(profile->CompleteLevelNumber(), 2);
  // R0 and R1 are both on the guide list, but R0 already has a score and no longer shows the mark;
  // R2 is not on the list.
  EXPECT_FALSE(profile->IsGuideTapShow("R0"));
  EXPECT_TRUE(profile->IsGuideTapShow("R1"));
  EXPECT_FALSE(profile->IsGuideTapShow("R2"));
}

TEST_F(ProfileSongsTest, GuideNextMusicIsTheCatalogueEntryAfterTheCurrentSong) {
  useRotation();
  profile->SetPlayerPlayMusicID("R0");
  profile->SetGuideNextMusic();
  EXPECT_EQ(profile->GuideNextMusic(), "R1");
  profile->SetPlayerPlayMusicID("Premium");  // the last entry: nothing follows
  // Cleared first, since "R1" from the step above would otherwise remain and hide that the call
  // finds no following song.
  store.setString("GuideNextMusic", "");
  profile->SetGuideNextMusic();
  EXPECT_EQ(profile->GuideNextMusic(), "");
}

}  // namespace
}  // namespace rb::test
