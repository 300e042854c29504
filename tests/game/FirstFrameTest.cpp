// How soon a launch lets the player act, counted in frames of game time (headless runs step a
// fixed 1/60 s): a first launch once its song is ready, a returning one as soon as its app-open
// advert (local house adverts: no load delay) stands in front of the loading screen.
#include <regex>
#include <string>

#include "GameRun.h"

namespace rb::test {
namespace {

using FirstFrameTest = GameRunTest;

TEST_F(FirstFrameTest, ALaunchTurnsInteractiveWithinItsFirstSecond) {
  struct Case {
    std::string name;
    std::vector<std::array<std::string, 3>> profile;  // empty: a first launch
    bool advert;                                      // the app-open advert is what the player meets
  };
  const std::vector<Case> cases = {
      {"first launch", {}, false},
      {"returning player",
       {{"GuideInternalStart", "int", "1"}, {"ExternalGuide", "int", "1"}, {"KEY_LOGIN_TIME", "int", "3"}},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(seedDir());
    fs::create_directories(seedDir());
    if (!c.profile.empty()) SeedProfile(c.profile);
    UiDump d = DumpAt(1.0, {});
    EXPECT_EQ(d.has("HouseAds/Advert_APP_OPEN"), c.advert) << d.describe();
    std::smatch m;
    const std::string log = LogText();
    ASSERT_TRUE(std::regex_search(log, m, std::regex("first interactive frame after [0-9.e-]+ s \\(frame ([0-9]+)\\)")))
        << log;
    EXPECT_LE(std::stoi(m[1]), 60) << log;
  }
}

}  // namespace
}  // namespace rb::test
