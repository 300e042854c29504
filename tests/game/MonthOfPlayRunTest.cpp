// A month of play in the real program over one data folder: on 30 days in a row from 20
// December (across the turn of the month and of the year, the game's clock set by --now) a
// returning player starts the game, closes what the home screen opens by itself, plays one
// song to its results with --auto, collects, and comes back to the home screen of the next song,
// where more may open by itself. What opened, in order, goes into month-of-play.json beside the
// pictures of the home screen on days 1, 8 and 15, and is checked against the home screen's
// rules.
//
// Each day is found step by step: the day's script grows by what the last dump shows on screen,
// and every step replays the day from a copy of the data folder as the day started.
#include <chrono>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "GameRun.h"

namespace rb::test {
namespace {

// The shortest built-in song (65 s).
constexpr const char* kSong = "MorningLanterns";
constexpr int kDays = 30;
constexpr int kStartLevel = 1;

struct Date {
  int year, month, day;
};
Date AddDays(Date d, int n) {
  static const int kLength[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  for (int i = 0; i < n; ++i) {
    const bool leap = (d.year % 4 == 0 && d.year % 100 != 0) || d.year % 400 == 0;
    const int length = d.month == 2 && leap ? 29 : kLength[d.month - 1];
    if (++d.day > length) {
      d.day = 1;
      if (++d.month > 12) {
        d.month = 1;
        ++d.year;
      }
    }
  }
  return d;
}
std::string ClockAt(Date d, const char* time) {
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %s", d.year, d.month, d.day, time);
  return text;
}
std::string Stamp(Date d) {
  return std::to_string(d.year) + "_" + std::to_string(d.month) + "_" + std::to_string(d.day);
}

constexpr const char* kNormal = "UIRoot/Internal_UIRoot/Normal/";
constexpr const char* kNotification = "UIRoot/Internal_UIRoot/Notification/";
// The home screen's extra-life offer: opened by the home screen's entry for a song started a
// few times, not by its scheduler, which waits for it to be answered.
const std::string kExtraLife = "ExtraLifeOffer";

// The screens over the home screen, in the order they are drawn (the last one on top).
std::vector<std::string> ScreensOver(const UiDump& ui) {
  static const std::set<std::string> kBelow = {"InternalStartPlayUIPanel",
                                               "InternalUIController",
                                               "SettlementUIPanel",
                                               "SkillEffectAnimator",
                                               "LoadUI",
                                               "SoundWaveUI"};
  std::vector<std::string> out;
  for (const Widget& w : ui.widgets) {
    // The two layers of screens (the push offer and the rate-us request stand in the upper one).
    const char* layer = w.path.rfind(kNormal, 0) == 0         ? kNormal
                        : w.path.rfind(kNotification, 0) == 0 ? kNotification
                                                              : nullptr;
    if (!layer) continue;
    const std::string rest = w.path.substr(std::string(layer).size());
    const std::string panel = rest.substr(0, rest.find('/'));
    // The home screen's own extra-life offer, a dialog over it.
    const std::string name =
        panel == "InternalStartPlayUIPanel" && rest.rfind(panel + "/Ad/AdCard", 0) == 0 ? kExtraLife : panel;
    if (kBelow.contains(name)) continue;
    if (out.empty() || out.back() != name) {
      std::erase(out, name);
      out.push_back(name);
    }
  }
  return out;
}
// A full-screen advert or the loading screen (the banner stays under the home screen).
bool Waiting(const UiDump& ui) {
  for (const Widget& w : ui.widgets)
    if ((w.path.rfind("HouseAdOverlay", 0) == 0 && w.path.find("/Banner") == std::string::npos) ||
        w.path.rfind("LoadingCanvas", 0) == 0)
      return true;
  return false;
}
const Widget* Under(const UiDump& ui, const std::string& panel, const std::string& suffix) {
  for (const Widget& w : ui.widgets)
    if ((w.path.rfind(kNormal + panel + "/", 0) == 0 || w.path.rfind(kNotification + panel + "/", 0) == 0) &&
        w.path.size() >= suffix.size() && w.path.compare(w.path.size() - suffix.size(), suffix.size(), suffix) == 0)
      return &w;
  return nullptr;
}

// The home screen's rules over the month for this run's player, who closes every screen at
// once (no roll, no challenge run, no offer taken): what should open by itself each day.
class MonthRules {
 public:
  // A start of the game on day `day` (0 for the first): the loading screen's pass and the
  // program's own counts begin again.
  std::vector<std::string> Start(int day) {
    day_ = day;
    turn_ = 0;
    challengeLevel_ = 0;
    firstLoading_ = true;
    if (pushDay_ != day) {
      pushDay_ = day;
      pushes_ = 0;
    }
    return Home();
  }
  // The song's result, then the next song's loading and its home screen.
  std::vector<std::string> AfterSong() {
    ++level_;
    firstLoading_ = true;
    return Home();
  }
  int level() const { return level_; }

 private:
  std::vector<std::string> Home() {
    out_.clear();
    DecideBoard();
    if (board_ == 0 && boardStart_ < 0) boardStart_ = day_;
    if (board_ == 1 && diceStart_ < 0) diceStart_ = day_;
    if (level_ > 0 && level_ % 5 == 0 && level_ != cardRewarded_) {
      cardRewarded_ = level_;
      out_.push_back("DailyRewardUIPanel");
      return out_;
    }
    if (loginDay_ != day_) {
      loginDay_ = day_;
      out_.push_back("LoginRewardUIPanel");
      AfterClaim();
    } else {
      PushOrChallenge();
    }
    return out_;
  }
  // The board game's two weeks from its first offer, then the dice game's (the content offers
  // the board game first).
  void DecideBoard() {
    if (board_ == 0 && boardStart_ >= 0 && day_ - boardStart_ > 13) board_ = 1;
  }
  void AfterClaim() {
    DecideBoard();
    if (board_ == 0)
      out_.push_back("MonopolyUIPanel");
    else if (day_ - diceStart_ < 14)
      out_.push_back("PlayDiceUIPanel");
    else
      PushOrChallenge();
  }
  void PushOrChallenge() {
    if (!firstLoading_) return;
    const bool challenge = true;  // at most two a day, never a challenge star won
    const bool push = pushes_ <= 4;
    if (turn_ % 2 == 0) {
      if (challenge)
        AutoShow();
      else if (push)
        PushInit();
    } else {
      if (push)
        PushInit();
      else if (challenge)
        AutoShow();
    }
  }
  void AutoShow() {
    if (level_ == 3 && !rateUs_) {
      rateUs_ = true;
      out_.push_back("RateUsUIPanel");
      return;
    }
    if (challengeLevel_ == level_) return;
    firstLoading_ = false;
    challengeLevel_ = level_;
    ++turn_;
    out_.push_back("ChallengeLevelUIPanel");
  }
  void PushInit() {
    if (pushes_ >= 5) {
      if (level_ == 3 && !rateUs_) RateUs();
      return;
    }
    if (level_ == 0 || !firstLoading_) return;
    if (level_ == 3 && !rateUs_) {
      RateUs();
      return;
    }
    if (level_ == pushLevel_) return;
    pushLevel_ = level_;
    ++pushes_;
    firstLoading_ = false;
    ++turn_;
    out_.push_back("PushUIPanel");
  }
  void RateUs() {
    rateUs_ = true;
    out_.push_back("RateUsUIPanel");
  }

  int day_ = 0, level_ = kStartLevel;
  int cardRewarded_ = 0, loginDay_ = -1;
  int board_ = 0, boardStart_ = -1, diceStart_ = -1;
  bool rateUs_ = false, firstLoading_ = true;
  int turn_ = 0, challengeLevel_ = 0;
  int pushDay_ = -1, pushes_ = 0, pushLevel_ = -1;
  std::vector<std::string> out_;
};

struct DayRecord {
  Date date;
  int level = 0;  // the player's level when the day started
  std::vector<std::string> atStart, afterSong;
};

class MonthOfPlayRunTest : public GameRunTest {
 protected:
  fs::path dayStart() const { return file("day-start"); }
  void KeepDayStart(const fs::path& from) {
    fs::remove_all(dayStart());
    fs::copy(from, dayStart(), fs::copy_options::recursive);
  }
  // The day replayed from its start to `at` seconds.
  UiDump Replay(double at, const std::vector<std::string>& script, const std::vector<std::string>& extra = {}) {
    fs::remove_all(dataDir());
    fs::copy(dayStart(), dataDir(), fs::copy_options::recursive);
    std::vector<std::string> args{"--now", now_, "--song", kSong, "--auto"};
    args.insert(args.end(), extra.begin(), extra.end());
    ++replays_;
    return DumpAt(at, script, args, /*keepData=*/true);
  }

  // Closes what opens over the home screen by itself, one screen after another, and records
  // each; answers the dump of the home screen once it is free (and the loading screen and any
  // advert are gone).
  UiDump Settle(double& t, std::vector<std::string>& script, std::vector<std::string>& opened) {
    std::string acted;
    int tries = 0, waits = 0;
    double freeSince = -1;
    for (int step = 0; step < 40; ++step) {
      UiDump ui = Replay(t, script);
      const std::vector<std::string> over = ScreensOver(ui);
      if (Waiting(ui) && over.empty()) {
        freeSince = -1;
        // An advert closes by itself after its countdown; one that waits for its close button
        // gets it.
        if (++waits > 8)
          if (const Widget* close = ui.find("HouseAds/CloseButton")) script.push_back(ClickLine(t + 0.1, *close));
        t += 1;
        continue;
      }
      waits = 0;
      if (over.empty()) {
        // Free, and still free a second later: what opens by itself had its turn.
        if (freeSince >= 0 && t - freeSince >= 1) {
          EXPECT_TRUE(ui.has("InternalStartPlayUIPanel/PlayButton")) << ui.describe();
          return ui;
        }
        if (freeSince < 0) freeSince = t;
        t += 1;
        continue;
      }
      freeSince = -1;
      const std::string& top = over.back();
      if (top != acted) {
        opened.push_back(top);
        acted = top;
        tries = 0;
      } else {
        ++tries;
      }
      if (!Close(top, ui, t, tries, script)) {
        ADD_FAILURE() << "cannot close " << top << "\n" << ui.describe();
        return ui;
      }
    }
    ADD_FAILURE() << "the home screen never came free";
    return {};
  }

  // The press that answers `panel` as a player going on with the day would: the login
  // reward claimed (by the mouse), the card reward's free card turned (Enter) and closed, any
  // other screen closed (Escape, else its close button).
  bool Close(const std::string& panel, const UiDump& ui, double& t, int tries, std::vector<std::string>& script) {
    if (tries > 4) return false;
    if (panel == "LoginRewardUIPanel") {
      if (const Widget* claim = Under(ui, panel, "/RewardButton")) {
        script.push_back(ClickLine(t + 0.1, *claim));
        t += 3.5;
        return true;
      }
    } else if (panel == "DailyRewardUIPanel" && !Under(ui, panel, "/Card1/Front/GoldNumberText") &&
               !Under(ui, panel, "/Front/GoldNumberText")) {
      script.push_back(At(t + 0.1, "key enter"));
      t += 1.5;
      return true;
    }
    if (tries == 0 && panel != "LoginRewardUIPanel" && panel != "DailyRewardUIPanel" && panel != kExtraLife) {
      script.push_back(At(t + 0.1, "key escape"));
      t += 1.5;
      return true;
    }
    if (panel == kExtraLife) {
      const Widget* no = ui.find("InternalStartPlayUIPanel/Ad/AdCard/GoAdReturnButton");
      if (!no) return false;
      script.push_back(ClickLine(t + 0.1, *no));
      t += 1;
      return true;
    }
    if (const Widget* close = Under(ui, panel, "CloseButton")) {
      script.push_back(ClickLine(t + 0.1, *close));
      t += 1.5;
      return true;
    }
    return false;
  }

  std::string now_;
  int replays_ = 0;
};

TEST_F(MonthOfPlayRunTest, ThirtyDaysFromTheTwentiethOfDecember) {
#if defined(__SANITIZE_ADDRESS__)
  // Some four hundred runs of the program, each a day's replay up to a moment: two minutes of
  // one core in the release build, past the test's five minutes in the sanitizer's. The screens
  // the month opens are each run under the sanitizer by their own program runs.
  GTEST_SKIP() << "the month of play runs in the release build";
#endif
  const auto started = std::chrono::steady_clock::now();
  SeedProfile({{"GuideInternalStart", "int", "1"},
               {"ExternalGuide", "int", "1"},
               {"PlayLevelNumber_", "int", std::to_string(kStartLevel)}});
  SeedRoleOffersDone();
  KeepDayStart(seedDir());
  const fs::path profile = dataDir() / "profile.sqlite3";
  fs::create_directories(RB_GAME_ARTEFACTS_DIR);

  std::vector<DayRecord> month;
  const Date first{2026, 12, 20};
  for (int i = 0; i < kDays; ++i) {
    DayRecord day;
    day.date = AddDays(first, i);
    day.level = kStartLevel + i;
    now_ = ClockAt(day.date, "10:00:00");
    SCOPED_TRACE(now_);
    std::vector<std::string> script;
    double t = 2;

    // The start: what opens by itself, then the free home screen (pictured on days 1, 8, 15).
    UiDump home = Settle(t, script, day.atStart);
    if (i == 0 || i == 7 || i == 14) {
      const std::string picture = "month-home-day-" + std::to_string(i + 1) + ".png";
      home = Replay(t, script, {"--screenshot", (fs::path(RB_GAME_ARTEFACTS_DIR) / picture).string()});
      EXPECT_TRUE(home.has("InternalStartPlayUIPanel/LevelProgress/ProgressImage")) << home.describe();
      // The board game's two weeks, then the dice game's, each with its week's countdown.
      const std::string event = i < 14 ? "MonopolyButton" : "PlayDiceButton";
      EXPECT_TRUE(home.has("InternalStartPlayUIPanel/" + event)) << home.describe();
      const std::string countdown = i < 14 ? "MonopolyText" : "PlayDiceText";
      const Widget* left = home.find(event + "/" + countdown + "Pill/" + countdown);
      ASSERT_TRUE(left) << home.describe();
      EXPECT_NE(left->text.find(':'), std::string::npos) << left->text;
    }
    const Widget* play = home.find("InternalStartPlayUIPanel/PlayButton");
    ASSERT_TRUE(play) << home.describe();
    script.push_back(ClickLine(t + 0.1, home.freeSpot(*play)));

    // One song to its results, collected.
    t += 72;
    const Widget* collect = nullptr;
    UiDump results;
    for (int wait = 0; wait < 10 && !collect; ++wait, t += 2) {
      results = Replay(t, script);
      collect = results.find("SettlementUIPanel/NoThanksButton");
    }
    ASSERT_TRUE(collect) << "no results\n" << results.describe();
    script.push_back(ClickLine(t + 0.1, *collect));
    t += 2;

    // Back on the home screen of the next song.
    Settle(t, script, day.afterSong);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(ProfileValue(profile, "PlayLevelNumber_"), std::to_string(day.level + 1));
    month.push_back(day);
    KeepDayStart(dataDir());
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

  // The table, kept with the pictures.
  {
    std::ofstream out(fs::path(RB_GAME_ARTEFACTS_DIR) / "month-of-play.json", std::ios::trunc);
    auto list = [](const std::vector<std::string>& v) {
      std::string s = "[";
      for (size_t k = 0; k < v.size(); ++k) s += (k ? ", \"" : "\"") + v[k] + "\"";
      return s + "]";
    };
    out << "{\n  \"wallSeconds\": " << wall << ",\n  \"replays\": " << replays_ << ",\n  \"days\": [\n";
    for (size_t k = 0; k < month.size(); ++k) {
      const DayRecord& d = month[k];
      out << "    {\"day\": " << k + 1 << ", \"date\": \"" << ClockAt(d.date, "").substr(0, 10)
          << "\", \"level\": " << d.level << ", \"atStart\": " << list(d.atStart)
          << ", \"afterSong\": " << list(d.afterSong) << "}" << (k + 1 < month.size() ? "," : "") << "\n";
    }
    out << "  ]\n}\n";
  }
  std::cout << "a month of play: " << month.size() << " days, " << replays_ << " runs, " << wall << " s\n";

  // The rules, day by day, over what the scheduler opened.
  auto scheduled = [](std::vector<std::string> v) {
    std::erase(v, kExtraLife);
    return v;
  };
  MonthRules rules;
  for (size_t k = 0; k < month.size(); ++k) {
    const DayRecord& d = month[k];
    SCOPED_TRACE("day " + std::to_string(k + 1) + " " + Stamp(d.date));
    EXPECT_EQ(d.level, rules.level());
    EXPECT_EQ(scheduled(d.atStart), rules.Start(static_cast<int>(k)));
    EXPECT_EQ(scheduled(d.afterSong), rules.AfterSong());
  }
  // Thirty claims: four whole weeks and two days; the card reward of level 30 taken.
  EXPECT_EQ(ProfileValue(profile, "LoginRewardWeek_"), "4");
  EXPECT_EQ(ProfileValue(profile, "LoginRewardUnlockNumber_"), "2");
  EXPECT_EQ(ProfileValue(profile, "LoginReward_"), Stamp(AddDays(first, kDays - 1)));
  EXPECT_EQ(ProfileValue(profile, "DailyRewardSumNumber"), "30");
}

}  // namespace
}  // namespace rb::test
