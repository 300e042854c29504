// A profile written through one SQLite store is read back intact by a second store over the
// same file, as on the next run of the program.
#include <gtest/gtest.h>

#include "ProfileTestSupport.h"
#include "platform/store/SqliteSettingsStore.h"
#include "platform/store/StoreTestSupport.h"

namespace rb::test {
namespace {

// One profile is written through a SQLite store, and a second profile over a second store on the
// same path must read the same values. The two share nothing but the database file, the song table
// in DataCfg and the fixed clock, so what the second block sees has come through the file. Each
// block names the guide song before InitData, then works through the profile's own methods.
TEST(ProfileStore, ASecondRunReadsTheProfileBack) {
  log::setQuiet(true);
  ManualClock clock{LocalDateTime{2026, 12, 31, 21, 30, 0, 0}};
  Clock::install(&clock);
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  const std::string path = (dir.path() / "profile.sqlite3").string();
  DataCfg::datatable_levels = {{1, song(1, "Guide")}, {2, song(2, "Second", 0, 1)}};

  {
    std::string report;
    auto db = SqliteSettingsStore::open(path, &report);
    ASSERT_NE(db, nullptr) << report;
    // Declared after db, so it is destroyed first, while the store it was built over still exists.
    GameCacheData p(*db);
    p.GuideMusicName = "Guide";
    p.InitData();
    p.PlayerGoldUpdate(IncreaseOrDecrease::Increase, 1234);
    // 1234 in and 34 out leave the 1200 expected below.
    p.PlayerGoldUpdate(IncreaseOrDecrease::Decrease, 34);
    p.SetMusicUnlock("Second", 1);
    p.SetMusicStarCrownCount("Second", 3);
    p.SetMaxScore("Second", 98765);
    p.SetPlayMusic("Second");
    p.SetSelectedRole("7");
    p.SetRoleProgress("3");
    // Called for its effect: it leaves today's stamp, 2026_12_31, for PushNumberTime to read back.
    p.GetPushNumberTime();
    p.SetLoginRewardUnlockNumber();
    p.SetSieveNumberFreeDay(2);
    p.SetPlayLevelNumber(5);
  }
  {
    std::string report;
    auto db = SqliteSettingsStore::open(path, &report);
    ASSERT_NE(db, nullptr) << report;
    EXPECT_EQ(report, "");
    GameCacheData p(*db);
    p.GuideMusicName = "Guide";
    p.InitData();
    EXPECT_EQ(p.PlayerGold(), 1200);
    EXPECT_EQ(p.GetMusicUnlock("Second"), 1);
    EXPECT_EQ(p.GetMusicStarCrownCount("Second"), 3);
    EXPECT_EQ(p.GetMaxScore("Second"), 98765);
    EXPECT_EQ(p.PlayerPlayMusicID(), "Second");
    EXPECT_EQ(p.LastNameID(), "Guide");
    EXPECT_EQ(p.GetSelectedRole(), "7");
    EXPECT_EQ(p.GetUseSkinNumber("7"), 1);
    EXPECT_EQ(p.GetRoleProgress("3"), 1);
    EXPECT_EQ(p.PushNumberTime(), "2026_12_31");
    EXPECT_EQ(p.LoginRewardUnlockNumber(), 1);
    EXPECT_EQ(p.SieveNumberFreeDay(), 2);
    EXPECT_EQ(p.PlayLevelNumber(), 5);
    // Only "Second" was given a score.
    EXPECT_EQ(p.CompleteLevelNumber(), 1);
    // Keys never written still read their defaults.
    EXPECT_EQ(p.SieveNumberAdDay(), -1);
    EXPECT_EQ(p.NextTrialRole(), "1");
  }
  // Table, clock and quiet flag are process-wide, and the clock is a local about to go.
  DataCfg::Reset();
  Clock::install(nullptr);
  log::setQuiet(false);
}

}  // namespace
}  // namespace rb::test
