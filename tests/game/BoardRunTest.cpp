// The board game in the real program (opened with --open, as the home screen's board button
// comes with its pop-up scheduler), over the event's two weeks with the game's clock set by
// --now across a year's end: each day of the first week the free roll pressed with the mouse,
// the first week's video roll on its first day, then the second week's video rolls (each a
// whole house advert) until the token reaches the last cell, whose role and gold arrive in
// the profile. Another run quits while the die of a watched video rolls: the next start pays
// that roll, once. The runs leave pictures of the board with the token on its way and of the
// dice game.
#include <string>

#include "GameRun.h"

namespace rb::test {
namespace {

// Day 0 of the event and the thirteen days after it: the first week ends in the new year.
std::string Date(int day) {
  static const char* const kDays[] = {"2026-12-29", "2026-12-30", "2026-12-31", "2027-01-01", "2027-01-02",
                                      "2027-01-03", "2027-01-04", "2027-01-05", "2027-01-06", "2027-01-07",
                                      "2027-01-08", "2027-01-09", "2027-01-10", "2027-01-11"};
  return std::string(kDays[day]) + " 10:00:00";
}

int Int(const fs::path& profile, const std::string& key, int fallback = 0) {
  return std::stoi(ProfileValue(profile, key).value_or(std::to_string(fallback)));
}

std::vector<std::string> Args(const std::string& open, const std::string& now, const std::string& picture = "") {
  std::vector<std::string> a{"--open", open, "--now", now};
  if (!picture.empty()) {
    fs::create_directories(RB_GAME_ARTEFACTS_DIR);
    a.push_back("--screenshot");
    a.push_back((fs::path(RB_GAME_ARTEFACTS_DIR) / picture).string());
  }
  return a;
}

class BoardRunTest : public GameRunTest {
 protected:
  static constexpr double kOpen = 8;  // the board is up (after the welcome-back advert)
  const fs::path profile() const { return dataDir() / "profile.sqlite3"; }

  void SetUp() override {
    GameRunTest::SetUp();
    SeedProfile({{"GuideInternalStart", "int", "1"}, {"ExternalGuide", "int", "1"}});
  }
  // The folder as a day ended is what the next day's runs start from, so that each of them
  // can replay the day's presses from its start.
  void CarryOver() {
    fs::remove_all(seedDir());
    fs::create_directories(seedDir());
    for (const auto& e : fs::directory_iterator(dataDir()))
      if (e.path().filename() != "railbeat.lock")
        fs::copy(e.path(), seedDir() / e.path().filename(), fs::copy_options::recursive);
  }
  // Presses `button` at `t`, then whatever pop-up the walk opens, until the board is ready
  // again; answers the widgets then, with `t` moved on.
  UiDump Roll(std::vector<std::string>& script, double& t, const Widget& button, const std::vector<std::string>& args) {
    script.push_back(ClickLine(t, button));
    return Walk(script, t, args);
  }
  UiDump Walk(std::vector<std::string>& script, double& t, const std::vector<std::string>& args) {
    t += 1.2;  // the die
    for (int guard = 0; guard < 12; ++guard) {
      t += 3.6;  // at most six steps of 0.5 s and the scroll
      UiDump d = DumpAt(t, script, args);
      const Widget* popup = d.find("RoleUI/Card/RoleUIButton");
      if (!popup) popup = d.find("GoldUI/Card/GoldUIButton");
      if (!popup) return d;
      script.push_back(ClickLine(t + 0.1, *popup));
      t += 0.2;
    }
    ADD_FAILURE() << "the walk never ended";
    return {};
  }
  // A rewarded video watched to its end and closed, then the roll's walk.
  UiDump VideoRoll(std::vector<std::string>& script, double& t, const Widget& button,
                   const std::vector<std::string>& args) {
    script.push_back(ClickLine(t, button));
    t += 5.6;
    UiDump advert = DumpAt(t, script, args);
    const Widget* close = advert.find("Advert_REWARDED/CloseButton");
    EXPECT_TRUE(close) << advert.describe();
    if (!close) return advert;
    EXPECT_TRUE(ProfileValue(profile(), "BoardRollPending_")) << "the roll is written down once the video paid";
    script.push_back(ClickLine(t + 0.1, *close));
    t += 0.2;
    return Walk(script, t, args);
  }
};

TEST_F(BoardRunTest, EachDayOfTheFirstWeekHasItsFreeRollAndItsVideoRollAcrossTheYearsEnd) {
  int position = 0, gold = 0;
  for (int day = 0; day < 7; ++day) {
    SCOPED_TRACE("day " + std::to_string(day));
    const auto args = Args("monopoly", Date(day));
    UiDump open = DumpAt(kOpen, {}, args);
    if (position >= 20) {
      EXPECT_TRUE(open.has("MonopolyUIPanel/Footer/DoneText")) << "the board is finished\n" << open.describe();
      EXPECT_FALSE(open.has("MonopolyUIPanel/Footer/FreeButton") || open.has("MonopolyUIPanel/Footer/AdButton"));
      continue;
    }
    const Widget* free = open.find("MonopolyUIPanel/Footer/FreeButton");
    ASSERT_TRUE(free) << "the day's free roll\n" << open.describe();
    EXPECT_FALSE(open.has("MonopolyUIPanel/Footer/AdButton")) << "the free roll comes first";
    std::vector<std::string> script;
    double t = kOpen + 0.2;
    if (day == 0) {
      // The token on its way, in a picture: the die landed and the first hops made.
      const std::vector<std::string> press{ClickLine(t, *free)};
      UiDump moving = DumpAt(t + 1.95, press, Args("monopoly", Date(0), "board-token-moving.png"));
      EXPECT_TRUE(moving.has("MonopolyUIPanel/Dice/DiceText")) << moving.describe();
    }
    UiDump after = Roll(script, t, *free, args);
    int now = Int(profile(), "SieveNumber_");
    EXPECT_GE(now - position, position == 0 ? 3 : 1);
    EXPECT_LE(now - position, position == 0 ? 5 : 6);
    EXPECT_GT(Int(profile(), "PlayerGold"), gold) << "the cells passed paid";
    const int freeDay = Int(profile(), "SieveNumberFreeDay_");
    EXPECT_TRUE(freeDay == day || freeDay == -1) << freeDay;
    // A free cell passed gives the free roll back; otherwise the day's video roll is next.
    if (now < 20 && freeDay == -1) {
      EXPECT_TRUE(after.has("MonopolyUIPanel/Footer/FreeButton")) << after.describe();
    }
    if (now < 20 && freeDay == day) {
      const Widget* video = after.find("MonopolyUIPanel/Footer/AdButton");
      ASSERT_TRUE(video) << after.describe();
      after = VideoRoll(script, t, *video, args);
      EXPECT_EQ(Int(profile(), "SieveNumberAdDay_"), day) << "the day's video roll used";
      EXPECT_GT(Int(profile(), "SieveNumber_"), now);
      now = Int(profile(), "SieveNumber_");
      if (Int(profile(), "SieveNumberFreeDay_") == day) {
        EXPECT_TRUE(after.has("MonopolyUIPanel/Footer/DoneText")) << "both of the day's rolls used\n"
                                                                  << after.describe();
        EXPECT_FALSE(after.has("MonopolyUIPanel/Footer/AdButton")) << after.describe();
      }
    }
    EXPECT_EQ(ProfileValue(profile(), "BoardRollPending_"), std::nullopt);
    position = now;
    gold = Int(profile(), "PlayerGold");
    CarryOver();
    if (day == 1 && position < 20 && Int(profile(), "SieveNumberFreeDay_") == 1) {
      // The clock set back to the day before: neither roll is granted again.
      UiDump back = DumpAt(kOpen, {}, Args("monopoly", Date(0)));
      EXPECT_FALSE(back.has("MonopolyUIPanel/Footer/FreeButton")) << back.describe();
      EXPECT_FALSE(back.has("MonopolyUIPanel/Footer/AdButton")) << back.describe();
    }
  }
  EXPECT_GE(position, 20) << "the content's board is walked within the first week";
  EXPECT_EQ(ProfileValue(profile(), "RoleUnlock_8"), "1") << "the board's role owned";
}

// A player who let the first week pass: the second week's video rolls, as many a day as
// wanted, walk the board to its last cell; the board then offers nothing more.
TEST_F(BoardRunTest, TheSecondWeeksVideoRollsGoOnUntilTheLastCellAndTheBoardsEnd) {
  SeedProfile({{"SieveNumberTime_", "string", "2026_12_29"}});
  int position = 0;
  for (int day = 7; day < 14 && position < 20; ++day) {
    SCOPED_TRACE("day " + std::to_string(day));
    const auto args = Args("monopoly", Date(day));
    std::vector<std::string> script;
    double t = kOpen + 0.2;
    UiDump ready = DumpAt(t, script, args);
    EXPECT_FALSE(ready.has("MonopolyUIPanel/Footer/FreeButton")) << "no free roll in the second week";
    for (int roll = 0; roll < 3 && position < 20; ++roll) {
      // A free cell passed gives a free roll in place of the video until it is used.
      if (const Widget* free = ready.find("MonopolyUIPanel/Footer/FreeButton")) {
        EXPECT_EQ(Int(profile(), "SieveNumberFreeDay_"), -1);
        ready = Roll(script, t, *free, args);
      } else {
        const Widget* video = ready.find("MonopolyUIPanel/Footer/AdButton");
        ASSERT_TRUE(video) << "video rolls without a daily limit\n" << ready.describe();
        ready = VideoRoll(script, t, *video, args);
      }
      EXPECT_GT(Int(profile(), "SieveNumber_"), position);
      position = Int(profile(), "SieveNumber_");
      t += 0.3;
    }
    EXPECT_EQ(ProfileValue(profile(), "SieveNumberAdDay_"), std::nullopt) << "the second week's rolls use no day";
    CarryOver();
  }
  ASSERT_GE(position, 20) << "the last cell reached within the second week";
  EXPECT_EQ(ProfileValue(profile(), "RoleUnlock_8"), "1") << "the end cell's role owned";
  EXPECT_GE(Int(profile(), "PlayerGold"), 1000) << "with the end cell's gold";

  UiDump end = DumpAt(kOpen + 1, {}, Args("monopoly", Date(13), "board-finished.png"));
  const Widget* done = end.find("MonopolyUIPanel/Footer/DoneText");
  ASSERT_TRUE(done) << end.describe();
  EXPECT_NE(done->text.find("complete"), std::string::npos) << "says the board is done, not the day: " << done->text;
  EXPECT_FALSE(end.has("MonopolyUIPanel/Footer/AdButton"));
  EXPECT_FALSE(end.has("MonopolyUIPanel/Footer/FreeButton"));
  EXPECT_TRUE(end.has("MonopolyUIPanel/Board/Cell20/Face/Collected")) << end.describe();
}

TEST_F(BoardRunTest, AVideoRollQuitWhileTheDieRollsIsPaidOnTheNextStartOnce) {
  SeedProfile({{"SieveNumberTime_", "string", "2026_12_29"}});
  const auto args = Args("monopoly", Date(8));
  UiDump open = DumpAt(kOpen, {}, args);
  const Widget* video = open.find("MonopolyUIPanel/Footer/AdButton");
  ASSERT_TRUE(video) << open.describe();
  // The video watched to the end (its reward earned at 5 s), then the program quits with the
  // advert still up.
  const std::vector<std::string> script{ClickLine(kOpen + 0.2, *video), At(kOpen + 5.8, "quit")};
  UiDump quit = DumpAt(kOpen + 6, script, args);
  ASSERT_TRUE(quit.has("Advert_REWARDED")) << quit.describe();
  const std::optional<std::string> pending = ProfileValue(profile(), "BoardRollPending_");
  ASSERT_TRUE(pending) << "the roll was written down when the video paid";
  EXPECT_EQ(Int(profile(), "SieveNumber_"), 0);
  EXPECT_EQ(Int(profile(), "PlayerGold"), 0);
  const int value = std::stoi(pending->substr(pending->rfind('|') + 1));
  ASSERT_GE(value, 3);
  ASSERT_LE(value, 5);

  // The content's first cells: 50, 60, a free cell, 80, 90.
  const int goldOf[] = {0, 50, 110, 110, 190, 280};
  UiDump next = DumpAt(kOpen + 1, {}, Args("monopoly", Date(8), "board-roll-paid-after-restart.png"), true);
  EXPECT_EQ(ProfileValue(profile(), "BoardRollPending_"), std::nullopt);
  EXPECT_EQ(Int(profile(), "SieveNumber_"), value);
  EXPECT_EQ(Int(profile(), "PlayerGold"), goldOf[value]);
  EXPECT_EQ(Int(profile(), "SieveNumberFreeDay_"), -1) << "the free cell passed gave the free roll back";
  EXPECT_TRUE(next.has("MonopolyUIPanel/Board/Cell" + std::to_string(value) + "/Face/Collected")) << next.describe();
  EXPECT_FALSE(next.has("MonopolyUIPanel/Board/Cell" + std::to_string(value + 1) + "/Face/Collected"));

  DumpAt(2, {}, Args("monopoly", Date(8)), true);
  EXPECT_EQ(Int(profile(), "PlayerGold"), goldOf[value]) << "paid once";
  EXPECT_EQ(Int(profile(), "SieveNumber_"), value);
}

// The dice game, mid-walk: the picture of its board with the die landed and the token between
// two cells, and its roll kept under its own keys.
TEST_F(BoardRunTest, TheDiceGamesFreeRollWalksItsOwnBoard) {
  UiDump open = DumpAt(kOpen, {}, Args("play-dice", Date(0)));
  const Widget* free = open.find("PlayDiceUIPanel/Footer/FreeButton");
  ASSERT_TRUE(free) << open.describe();
  const std::vector<std::string> script{ClickLine(kOpen + 0.2, *free)};
  UiDump walking = DumpAt(kOpen + 2.45, script, Args("play-dice", Date(0), "dice-board-token-moving.png"));
  EXPECT_TRUE(walking.has("PlayDiceUIPanel/Dice/DiceText")) << "the die landed on its number\n" << walking.describe();
  EXPECT_TRUE(walking.has("PlayDiceUIPanel/Board/Cell1/Face/Collected")) << walking.describe();
  EXPECT_GE(Int(profile(), "SievePlayDiceNumber_"), 3);
  EXPECT_EQ(Int(profile(), "SieveNumber_"), 0) << "the board game's token stays where it is";
  EXPECT_EQ(ProfileValue(profile(), "SievePlayDiceNumberTime_"), "2026_12_29");
}

// Without a pointer: the controller's south button takes the roll on offer, Enter closes the
// role's pop-up on the way, Escape leaves once the token stands still.
TEST_F(BoardRunTest, TheControllerRollsEnterTakesTheRoleAndEscapeLeaves) {
  // The token a cell before the role cell: the first hop meets its pop-up.
  SeedProfile({{"SieveNumber_", "int", "5"}, {"SieveNumberTime_", "string", "2026_12_29"}});
  const auto args = Args("monopoly", Date(1));
  std::vector<std::string> script{At(kOpen + 0.2, "pad south"), At(kOpen + 0.3, "key escape")};
  UiDump paused = DumpAt(kOpen + 1.9, script, args);
  EXPECT_GT(Int(profile(), "SieveNumber_"), 5) << "the pad's press rolled";
  ASSERT_TRUE(paused.has("RoleUI/Card/RoleUIButton")) << "Escape did not leave a rolling board\n" << paused.describe();
  script.push_back(At(kOpen + 2, "key enter"));
  script.push_back(At(kOpen + 5.2, "key escape"));
  UiDump left = DumpAt(kOpen + 5.6, script, args);
  EXPECT_FALSE(left.has("MonopolyUIPanel/Header/CloseButton")) << left.describe();
  EXPECT_GE(Int(profile(), "SieveNumber_"), 6);
  EXPECT_EQ(ProfileValue(profile(), "RoleUnlock_8"), "1");
  EXPECT_EQ(ProfileValue(profile(), "SetSelectedRole_id"), "8") << "the role won is selected on leaving";
}

}  // namespace
}  // namespace rb::test
