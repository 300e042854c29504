// The interstitial cool-down as the placement front asks it, over a real profile.
#include "ads/InterstitialPacing.h"

#include <gtest/gtest.h>

#include "data/DataCfg.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/store/MemorySettingsStore.h"
#include "profile/GameCacheData.h"

namespace rb {
namespace {

// Walks one profile from no finished song to two, then checks the cool-down on a manual clock. The
// pacing state, clock and song table are global, so they are reset at the end for later tests.
TEST(InterstitialPacing, HeldBackUntilTwoSongsAreDoneThenEvery46WholeSeconds) {
  log::setQuiet(true);
  ManualClock clock{LocalDateTime{2026, 3, 5, 12, 0, 0, 0}};
  Clock::install(&clock);
  InterstitialPacing::Reset();
  EXPECT_TRUE(InterstitialPacing::InterstitialInCD()) << "no profile: no song done";
  {
    MemorySettingsStore store;
    GameCacheData profile(store);
    ASSERT_TRUE(profile.Awake());
    for (int id = 1; id <= 3; ++id) {
      datatable_level row;
      row.id = id;
      row.group = 1;
      // Gives the paths "A", "B" and "C" for ids 1 to 3; SetMaxScore below uses these paths as
      // keys.
      row.musicPath = std::string(1, static_cast<char>('A' + id - 1));
      DataCfg::datatable_levels[id] = row;
    }
    profile.InitData();
    EXPECT_TRUE(InterstitialPacing::InterstitialInCD()) << "no song completed";
    profile.SetMaxScore("A", 10);
    EXPECT_TRUE(InterstitialPacing::InterstitialInCD()) << "one completed song never gets an interstitial";
    profile.SetMaxScore("B", 10);
    EXPECT_FALSE(InterstitialPacing::InterstitialInCD()) << "none shown since launch";

    struct Case {
      double after;
      bool inCD;
    };
    // Elapsed time is cut to whole seconds before the comparison, so 45.999 counts as 45 and is
    // still held back, while 46 is free.
    for (Case c : {Case{30, true}, Case{45, true}, Case{45.999, true}, Case{46, false}, Case{50, false}}) {
      // Each case stamps a new display at the current time, so its offset does not build on the
      // earlier cases.
      const LocalDateTime shown = clock.now();
      InterstitialPacing::InterstitialDisplayed();
      clock.set(shown.addSeconds(c.after));
      EXPECT_EQ(InterstitialPacing::InterstitialInCD(), c.inCD) << c.after << " s after the last one";
    }
  }
  DataCfg::Reset();
  InterstitialPacing::Reset();
  Clock::install(nullptr);
  log::setQuiet(false);
}

}  // namespace
}  // namespace rb
