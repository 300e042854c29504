/*
 * Feeds hand-made screen snapshots to the function that names the page a leave is reported from,
 * and compares each name with a table.
 */
#include "boot/LeavePage.h"

#include <gtest/gtest.h>

namespace rb {
namespace {

TEST(LeavePage, FirstMatchingRowWins) {
  struct Case {
    LeaveSnapshot s;
    const char* page;
  };
  // Flags not named are false. Rows with two screens visible fix the priority: home beats death,
  // and settlement beats death. Without a controller the HUD flag is ignored, so that row falls
  // through to "level".
  const Case cases[] = {
      {{.loadingVisible = true}, "Loginloading"},
      {{.loadingVisible = true, .isStart = true}, "level"},  // an ordinary load after start-up
      {{.loadingVisible = true, .isStart = true, .hasController = true, .loadingSong = true}, "Loading"},
      {{.loadingSong = true}, "level"},  // no controller, no song load
      {{.isStart = true, .hasController = true, .homeVisible = true, .deathVisible = true}, "Start"},
      {{.isStart = true, .hasController = true, .hudIsStay = true, .deathVisible = true}, "Stay"},
      {{.isStart = true, .hasController = true, .hudIsInsertScreen = true, .settlementVisible = true}, "inter"},
      {{.isStart = true, .hudIsInsertScreen = true}, "level"},
      {{.isStart = true, .hasController = true, .settlementVisible = true, .deathVisible = true}, "settle"},
      {{.isStart = true, .hasController = true, .deathVisible = true}, "Revive"},
      {{.isStart = true, .hasController = true}, "level"},
  };
  for (const auto& c : cases) EXPECT_EQ(LeavePage(c.s), c.page) << c.page;
}

}  // namespace
}  // namespace rb
