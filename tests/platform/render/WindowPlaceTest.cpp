// The remembered window place: its line of text both ways, and the check that keeps a place only
// when it is sound and enough of it lies on a display attached now.
#include "platform/render/WindowPlace.h"

#include <gtest/gtest.h>

namespace rb {
namespace {

TEST(WindowPlace, TextRoundTripsAndAnythingElseIsRefused) {
  const WindowPlace places[] = {{212, 60, 540, 960, false}, {-1800, -20, 1080, 1920, true}, {0, 0, 64, 8192, false}};
  for (const WindowPlace& p : places) {
    SCOPED_TRACE(formatWindowPlace(p));
    EXPECT_EQ(parseWindowPlace(formatWindowPlace(p)), p);
  }
  EXPECT_EQ(formatWindowPlace({212, 60, 540, 960, true}), "212,60,540,960,1");
  for (const char* bad : {"", "212,60,540,960", "212,60,540,960,0,7", "212,60,540,960,2", "212, 60,540,960,0",
                          "212,60,540,960,0 ", "a,60,540,960,0", "212,60,63,960,0", "212,60,540,8193,0",
                          "212,60,540,-960,0", "99999999999,0,540,960,0", "1.5,60,540,960,0"})
    EXPECT_FALSE(parseWindowPlace(bad)) << "'" << bad << "'";
}

TEST(WindowPlace, ASavedPlaceIsKeptOnlyWhileEnoughOfItLiesOnADisplay) {
  // A laptop screen and a second screen to its left, a little higher.
  const std::vector<DisplayArea> displays = {{0, 0, 1920, 1080}, {-1280, -200, 1280, 1024}};
  struct Case {
    const char* saved;
    bool kept;
    int display;
    const char* problem;  // part of it
  };
  const Case cases[] = {
      {"", false, -1, ""},  // a first launch: nothing to say
      {"212,60,540,960,0", true, 0, ""},
      {"-900,-150,540,960,0", true, 1, ""},
      {"1856,1016,540,960,0", true, 0, ""},                        // exactly 64 × 64 left on the screen
      {"1857,1016,540,960,0", false, -1, "is off every display"},  // 63 wide: cannot be grabbed
      {"-1300,900,540,960,1", false, -1, "is off every display"},  // below the second screen
      {"5000,5000,540,960,0", false, -1, "is off every display"},  // the display it was on is gone
      {"2147483600,0,540,960,0", false, -1, "is off every display"},
      {"212;60;540;960;0", false, -1, "is damaged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.saved);
    const WindowPlaceCheck r = checkWindowPlace(c.saved, displays);
    EXPECT_EQ(r.place.has_value(), c.kept);
    EXPECT_EQ(r.display, c.display);
    if (*c.problem)
      EXPECT_NE(r.problem.find(c.problem), std::string::npos) << r.problem;
    else
      EXPECT_EQ(r.problem, "");
  }
  EXPECT_FALSE(checkWindowPlace("212,60,540,960,0", {}).place) << "no display known: the default";
}

}  // namespace
}  // namespace rb
