// The window's life cycle in the real program: another window in front (an Alt-Tab) only takes
// the focus, which pauses a running song; minimising puts the game in the background, which is
// a leave ("Leave_Game") and makes the return an app-open advert's moment ("AdSplashBack").
#include <string>

#include "GameRun.h"

namespace rb::test {
namespace {

using LifeCycleTest = QuietHomeRunTest;

int countEvents(const std::vector<Json>& records, const std::string& event, const char* key = nullptr,
                const std::string& value = {}) {
  int n = 0;
  for (const auto& r : records) {
    if (json::getString(r, "event") != event) continue;
    if (key) {
      const Json* p = json::member(r, "properties");
      const Json* v = p ? json::member(*p, key) : nullptr;
      if (!v || (v->is_string() ? v->get<std::string>() : v->dump()) != value) continue;
    }
    ++n;
  }
  return n;
}

bool appOpenAdvertShown(const UiDump& d) { return d.has("HouseAds/Advert_APP_OPEN"); }

TEST_F(LifeCycleTest, AltTabOnlyPausesWhileMinimisingAlsoLeavesAndGreetsTheReturn) {
  struct Case {
    const char* name;
    std::vector<std::string> actions;  // at 10, 10.5 and 10.6 s, into a running song
    int leaves;                        // "Leave_Game" events, the one of the closing quit included
    bool greeted;                      // the app-open advert on the return
  };
  const Case cases[] = {
      {"alt-tab", {"focus-lost", "focus-gained"}, 1, false},
      {"minimise", {"minimise", "restore", "focus-gained"}, 2, true},
  };
  SeedProfile(kGuideDone);
  const std::vector<std::string> args{"--auto"};
  UiDump home = DumpAt(1.5, {}, args);
  const Widget* play = home.find("InternalStartPlayUIPanel/PlayButton");
  ASSERT_TRUE(play) << home.describe();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> script{ClickLine(2.5, home.freeSpot(*play))};
    const double at[] = {10, 10.5, 10.6};
    for (size_t i = 0; i < c.actions.size(); ++i) script.push_back(At(at[i], c.actions[i]));
    UiDump back = DumpAt(12, script, args);
    EXPECT_TRUE(back.has("StopUIPanel/StopWindow/ResumrButton")) << "the run waits for the player\n" << back.describe();
    EXPECT_FALSE(back.has("StopUIPanel/StopWindow/QuitButton")) << back.describe();
    EXPECT_EQ(appOpenAdvertShown(back), c.greeted) << back.describe();

    const auto records = AnalyticsRecords(dataDir());
    EXPECT_EQ(countEvents(records, "Leave_Game"), c.leaves);
    // Each leave from a running song reports the song as left ("Level_Quit" type 4) first.
    EXPECT_EQ(countEvents(records, "Level_Quit", "Type", "4"), c.leaves);
    EXPECT_EQ(countEvents(records, "Leave_Game", "Leave_Page", "level"), c.leaves);
    EXPECT_EQ(countEvents(records, "Ads_Splash", "AdsType", "AdSplashBack"), c.greeted ? 1 : 0);
  }
}

// The window comes back while the player is already pressing where the welcome advert's
// "Continue" is about to be: the press is dropped, the advert is not skipped by it and the
// home screen's play beneath does not start either. The next press is the advert's.
TEST_F(LifeCycleTest, AWelcomeBackAdvertDoesNotTakeAPressBegunBeforeItOpened) {
  SeedProfile(kGuideDone);
  std::vector<std::string> script{At(3, "minimise"), At(5, "click 870 1810"), At(5, "restore")};
  UiDump greeted = DumpAt(5.5, script);
  ASSERT_TRUE(appOpenAdvertShown(greeted)) << "the earlier press does not close the advert\n" << greeted.describe();
  const Widget* cont = greeted.find("HouseAds/Advert_APP_OPEN/CloseButton");
  ASSERT_TRUE(cont) << greeted.describe();
  EXPECT_GE(870, cont->x);
  EXPECT_LE(870, cont->x + cont->w);
  EXPECT_GE(1810, cont->y);
  EXPECT_LE(1810, cont->y + cont->h);
  EXPECT_TRUE(greeted.has("InternalStartPlayUIPanel/PlayButton")) << "nothing under the advert took it\n"
                                                                  << greeted.describe();
  EXPECT_EQ(countEvents(AnalyticsRecords(dataDir()), "Level_Start"), 0);

  script.push_back(ClickLine(6, *cont));
  UiDump after = DumpAt(6.5, script);
  EXPECT_FALSE(appOpenAdvertShown(after)) << "a press begun on the advert is its own\n" << after.describe();
  EXPECT_TRUE(after.has("InternalStartPlayUIPanel/PlayButton")) << after.describe();
}

// Losing the focus hands the three daily reminders to the notification service once.
TEST_F(LifeCycleTest, LosingFocusSchedulesEachDailyReminderOnce) {
  SeedProfile(kGuideDone);
  RunResult r = Run({"--headless", "--seconds", "4"}, {At(3, "focus-lost")});
  ASSERT_EQ(r.status, 0) << r.output;
  auto schedule = readJsonFile((dataDir() / "notifications.json").string());
  ASSERT_TRUE(schedule);
  const Json* scheduled = json::member(*schedule, "scheduled");
  ASSERT_TRUE(scheduled && scheduled->is_array()) << schedule->dump();
  std::vector<std::string> times;
  for (const auto& n : *scheduled) times.push_back(json::getString(n, "fireTime").substr(11));
  std::sort(times.begin(), times.end());
  EXPECT_EQ(times, (std::vector<std::string>{"10:00:00", "14:00:00", "19:00:00"})) << schedule->dump();
}

}  // namespace
}  // namespace rb::test
