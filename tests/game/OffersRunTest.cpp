// The push offer and the rate-us request in the real program. An offer is taken with the
// keyboard through the SDL backend, its advert watched and closed with the mouse, and its gold
// paid; an offer whose advert was still up when the program quit is paid at the next start,
// once. The five offers of a day follow the game's clock (--now) across the turn of the year,
// and a clock set back gives no sixth. Rating 5 stars goes through the in-window review card
// (stars clicked, a line typed) to the 1000 gold, collected with the controller's south
// button, and the review lands in the event log.
#include <sqlite3.h>

#include <string>

#include "GameRun.h"

namespace rb::test {
namespace {

class OffersRunTest : public GameRunTest {
 protected:
  // A player at `level`, past the role trial and the rate-us request.
  void SeedOfferPlayer(int level = 5) {
    SeedProfile({{"GuideInternalStart", "int", "1"},
                 {"ExternalGuide", "int", "1"},
                 {"PlayLevelNumber_", "int", std::to_string(level)},
                 {"RateUsNumber_", "int", "1"},
                 {"NewRoleOnTrialData_", "int", "2"}});
  }
};

// A returning player's launch greets with the welcome-back advert, which closes by itself: the
// screen asked for by --open comes up then.
constexpr double kHome = 7.5;

int Gold(const fs::path& profile) { return std::stoi(ProfileValue(profile, "PlayerGold").value_or("0")); }

std::string Digits(const std::string& s) {
  std::string out;
  for (char c : s)
    if (c >= '0' && c <= '9') out += c;
  return out;
}

std::vector<std::string> Pictured(std::vector<std::string> args, const std::string& picture) {
  fs::create_directories(RB_GAME_ARTEFACTS_DIR);
  args.insert(args.end(), {"--screenshot", (fs::path(RB_GAME_ARTEFACTS_DIR) / picture).string()});
  return args;
}

// Changes a value of the profile a run left, as another device's clock or a later level would.
void SetProfileInt(const fs::path& profile, const std::string& key, int value) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(profile.string().c_str(), &db), SQLITE_OK);
  const std::string sql = "UPDATE settings SET value = " + std::to_string(value) + " WHERE key = '" + key + "'";
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_EQ(sqlite3_changes(db), 1) << key;
  sqlite3_close(db);
}

// The keys that take the offer: the first Tab shows the focus on the close button (the
// screen's default), Shift+Tab moves it to the video button and Enter presses that.
std::vector<std::string> TakeByKeys(double t) {
  return {"at " + std::to_string(t) + " key tab", "at " + std::to_string(t + 0.3) + " key shift+tab",
          "at " + std::to_string(t + 0.6) + " key enter"};
}

TEST_F(OffersRunTest, OfferTakenByKeysAndPaidWhenTheAdvertClosesAndOneCutShortByAQuitPaidOnceAtTheNextStart) {
  SeedOfferPlayer();
  const fs::path profile = dataDir() / "profile.sqlite3";

  UiDump offer = DumpAt(kHome + 1, {}, Pictured({"--open", "push"}, "push-offer.png"));
  const Widget* goldText = offer.find("PushUIPanel/Window/Card/Gold/GoldText");
  ASSERT_TRUE(goldText) << "a gold offer (the content's gold entries outweigh its role)\n" << offer.describe();
  const int amount = std::stoi(Digits(goldText->text));
  EXPECT_TRUE(amount == 500 || amount == 1000) << goldText->text;
  EXPECT_TRUE(offer.has("PushUIPanel/Window/Card/AdButton"));
  EXPECT_EQ(ProfileValue(profile, "PushNumber_"), "1");
  EXPECT_EQ(ProfileValue(profile, "PushUIDataNumber_"), "5");

  // Taken by keys; the advert's countdown runs to its reward, then its close button is there.
  std::vector<std::string> script = TakeByKeys(kHome + 1.1);
  UiDump advert = DumpAt(kHome + 8, script, {"--open", "push"});
  const Widget* close = advert.find("Advert_REWARDED/CloseButton");
  ASSERT_TRUE(close) << advert.describe();
  EXPECT_EQ(close->text, "Close") << "the reward is earned";
  EXPECT_EQ(ProfileValue(profile, "PushPending_").value_or("").substr(0, 1), "E") << "earned: on record";
  EXPECT_EQ(Gold(profile), 0) << "paid when the advert closes";

  script.push_back(ClickLine(kHome + 8.2, *close));
  UiDump after = DumpAt(kHome + 10, script, {"--open", "push"});
  EXPECT_FALSE(after.has("Advert_REWARDED")) << after.describe();
  EXPECT_FALSE(after.has("PushUIPanel/Window")) << after.describe();
  EXPECT_EQ(Gold(profile), amount);
  EXPECT_EQ(ProfileValue(profile, "PushPending_"), std::nullopt);
  const Widget* bar = after.find("CoinsText");
  ASSERT_TRUE(bar) << after.describe();
  EXPECT_EQ(Digits(bar->text), std::to_string(amount)) << "the bar shows the gold";

  // Again from the same start, quitting while the earned advert is still up: nothing is paid
  // yet, and the next start pays it, once.
  std::vector<std::string> quit = TakeByKeys(kHome + 1.1);
  quit.push_back("at " + std::to_string(kHome + 8) + " quit");
  RunResult cut = Run({"--headless", "--seconds", "30", "--open", "push"}, quit);
  ASSERT_EQ(cut.status, 0) << cut.output;
  EXPECT_EQ(Gold(profile), 0);
  ASSERT_TRUE(ProfileValue(profile, "PushPending_").has_value());
  UiDump next = DumpAt(kHome, {}, {}, /*keepData=*/true);
  EXPECT_EQ(Gold(profile), amount) << "paid at the next start";
  EXPECT_EQ(ProfileValue(profile, "PushPending_"), std::nullopt);
  const Widget* nextBar = next.find("CoinsText");
  ASSERT_TRUE(nextBar) << next.describe();
  EXPECT_EQ(Digits(nextBar->text), std::to_string(amount));
  DumpAt(kHome, {}, {}, /*keepData=*/true);
  EXPECT_EQ(Gold(profile), amount) << "and not again";
}

// The day's five offers follow the game's clock: the last day of the year has had its five;
// the first of January offers again; a clock set back to the last day gives no sixth, even at
// a new level.
TEST_F(OffersRunTest, FiveADayAcrossTheTurnOfTheYearAndNoSixthWithTheClockSetBack) {
  SeedOfferPlayer(6);
  SeedProfile({{"PushNumber_", "int", "5"}, {"PushNumberTime_", "string", "2026_12_31"}});
  const fs::path profile = dataDir() / "profile.sqlite3";

  UiDump full = DumpAt(kHome + 1, {}, {"--now", "2026-12-31 20:00:00", "--open", "push"});
  EXPECT_FALSE(full.has("PushUIPanel/Window")) << full.describe();
  EXPECT_EQ(ProfileValue(profile, "PushNumber_"), "5");

  UiDump newYear = DumpAt(kHome + 1, {}, {"--now", "2027-01-01 09:00:00", "--open", "push"}, true);
  EXPECT_TRUE(newYear.has("PushUIPanel/Window/Card/AdButton")) << newYear.describe();
  EXPECT_EQ(ProfileValue(profile, "PushNumber_"), "1");
  EXPECT_EQ(ProfileValue(profile, "PushNumberTime_"), "2027_1_1");

  SetProfileInt(profile, "PushNumber_", 5);
  SetProfileInt(profile, "PlayLevelNumber_", 7);
  UiDump back = DumpAt(kHome + 1, {}, {"--now", "2026-12-31 21:00:00", "--open", "push"}, true);
  EXPECT_FALSE(back.has("PushUIPanel/Window")) << back.describe();
  EXPECT_EQ(ProfileValue(profile, "PushNumber_"), "5");
  EXPECT_EQ(ProfileValue(profile, "PushNumberTime_"), "2027_1_1");
}

TEST_F(OffersRunTest, FiveStarsThroughTheReviewCardToTheThousandGold) {
  SeedProfile({{"GuideInternalStart", "int", "1"}, {"ExternalGuide", "int", "1"}});
  const fs::path profile = dataDir() / "profile.sqlite3";
  const std::vector<std::string> open{"--open", "rate-us"};

  UiDump rate = DumpAt(kHome + 1, {}, Pictured(open, "rate-us.png"));
  const Widget* submit = rate.find("RateUsUIPanel/Window/Card/Rate/SubmitButton");
  ASSERT_TRUE(submit) << rate.describe();
  std::vector<std::string> script{ClickLine(kHome + 1.2, *submit)};

  UiDump card = DumpAt(kHome + 2, script, Pictured(open, "review-card.png"));
  const Widget* star = card.find("ReviewCard/Card/Star5/StarButton");
  ASSERT_TRUE(star) << "the desktop's review card\n" << card.describe();
  // The stars by mouse, the line on the keyboard and Enter to submit, through the SDL backend.
  script.push_back(ClickLine(kHome + 2.2, *star));
  script.push_back(At(kHome + 2.5, "type Great game, smooth rails"));
  script.push_back(At(kHome + 3, "key enter"));
  UiDump reward = DumpAt(kHome + 4, script, Pictured(open, "rate-us-reward.png"));
  EXPECT_FALSE(reward.has("ReviewCard/Card")) << reward.describe();
  const Widget* x = reward.find("RateUsUIPanel/Window/Card/Reward/RewardText");
  ASSERT_TRUE(x) << reward.describe();
  EXPECT_EQ(x->text, "X1000");
  EXPECT_EQ(Gold(profile), 0) << "collected, not given";

  // The reward's default, Collect, by the game controller's south button.
  script.push_back(At(kHome + 4.2, "pad south"));
  UiDump done = DumpAt(kHome + 6, script, open);
  EXPECT_FALSE(done.has("RateUsUIPanel/Window")) << done.describe();
  EXPECT_EQ(Gold(profile), 1000);

  int reviews = 0;
  for (const Json& r : AnalyticsRecords(dataDir())) {
    if (r.value("channel", "") != "review" || r.value("type", "") != "review") continue;
    ++reviews;
    EXPECT_EQ(r["properties"]["stars"], 5);
    EXPECT_EQ(r["properties"]["text"], "Great game, smooth rails");
  }
  EXPECT_EQ(reviews, 1);
  const std::string log = LogText();
  EXPECT_EQ(log.find("smooth rails"), std::string::npos) << "the typed line is in no log but the event log";
}

}  // namespace
}  // namespace rb::test
