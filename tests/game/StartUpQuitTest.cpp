// Quitting while the start-up loading screen is up: the leave report names the song the profile
// would play (one an earlier launch stored), or none on a first launch, never a default name
// that is no song of the table.
#include <optional>
#include <string>

#include "GameRun.h"

namespace rb::test {
namespace {

using StartUpQuitTest = GameRunTest;

TEST_F(StartUpQuitTest, LeaveReportNamesTheProfilesSongOrNone) {
  struct Case {
    std::string name;
    std::string storedSong;  // empty: a first launch
    std::string reported;
  };
  const std::vector<Case> cases = {
      {"first launch", "", "none"},
      {"returning player", "NeonCauseway", "NeonCauseway"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(seedDir());
    fs::create_directories(seedDir());
    if (!c.storedSong.empty())
      SeedProfile({{"PlayerPlayMusicID_", "string", c.storedSong}, {"KEY_LOGIN_TIME", "int", "3"}});
    RunResult r = Run({"--headless", "--seconds", "5"}, {At(0, "quit")});
    ASSERT_EQ(r.status, 0) << r.output;
    std::optional<Json> leave;
    for (const Json& rec : AnalyticsRecords(dataDir()))
      if (json::getString(rec, "event") == "Leave_Game") leave = rec;
    ASSERT_TRUE(leave) << "no leave report\n" << r.output;
    const Json* p = json::member(*leave, "properties");
    ASSERT_TRUE(p) << leave->dump();
    EXPECT_EQ(json::getString(*p, "Leave_Page"), "Loginloading") << leave->dump();
    EXPECT_EQ(json::getString(*p, "Name"), c.reported) << leave->dump();
  }
}

}  // namespace
}  // namespace rb::test
