// The push offer and the rate-us request through the game's wiring: the offer taken for a
// rewarded video (earned, then paid when the advert closes), the three prize kinds, a failed
// video, the hand-over to the rate-us request at level 3, and the request's stars, its review
// flow (recorded, and the desktop's own card) and its 1000 gold.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "OffersFixture.h"
#include "platform/core/Input.h"
#include "platform/sdk/AnalyticsEventLog.h"
#include "platform/sdk/ReviewService.h"
#include "platform/sdk/SdkPorts.h"
#include "profile/PushOfferRules.h"
#include "screens/offers/ReviewCardUIPanel.h"
#include "ui/kit/Palette.h"
#include "ui/kit/Widgets.h"

namespace rb::test {
namespace {

using S = std::string;
namespace fs = std::filesystem;

class OffersTest : public OffersFixture {};

bool Has(const std::vector<std::string>& calls, const std::string& call) {
  return std::find(calls.begin(), calls.end(), call) != calls.end();
}

// The video earns the offer while the advert is still up: it is on record then, and paid (once)
// when the advert closes. The screen counted the offer and reported the placement.
TEST_F(OffersTest, GoldOfferEarnedByTheVideoIsPaidWhenTheAdvertCloses) {
  startAds();
  profile->SetRateUsNumber(1);
  push()->Show();
  ASSERT_TRUE(push()->IsOpen());
  EXPECT_EQ(profile->PushNumber(), 1);
  EXPECT_EQ(push()->goldText->text, "+700");
  EXPECT_TRUE(push()->goGold->activeSelf());
  EXPECT_FALSE(push()->goMusic->activeSelf());
  EXPECT_FALSE(push()->goRole->activeSelf());
  EXPECT_TRUE(Sent(analytics.last("Ads_Show"), {{"AdsType", S("AdPackage")}, {"Name", S("song_2")}}));

  push()->adButton->press();
  ASSERT_EQ(sdk.rewarded.shows, std::vector<S>{"Push_Reward"});
  push()->CloseButtonClick();
  EXPECT_TRUE(push()->IsOpen()) << "no closing while the video is out";
  sdk.display(AdFormat::Rewarded);
  sdk.reward();
  EXPECT_TRUE(pushoffer::HasEarned(*profile)) << "earned: on record at once";
  EXPECT_EQ(gold(), 0) << "paid when the advert closes";
  sdk.hide(AdFormat::Rewarded);
  frames(2);
  EXPECT_EQ(gold(), 700);
  EXPECT_FALSE(pushoffer::HasEarned(*profile));
  EXPECT_FALSE(push()->IsOpen());
  EXPECT_TRUE(Sent(analytics.last("Coins_Get"), {{"CoinNum", 700}, {"CType", S("Package")}, {"IsDouble", false}}));
  EXPECT_FALSE(rateUsOpen()) << "not level 3";
}

TEST_F(OffersTest, NoVideoFlashesTheTipAndChangesNothing) {
  push()->Show();
  const int shown = push()->goTips->timesShown();
  push()->adButton->press();  // no ad service: no video
  EXPECT_EQ(push()->goTips->timesShown(), shown + 1);
  EXPECT_TRUE(push()->IsOpen());
  EXPECT_EQ(gold(), 0);
  EXPECT_FALSE(pushoffer::HasEarned(*profile));
}

// An offer an earlier screen left on record (its level went before its advert closed) is paid
// before the next one is recorded, not overwritten.
TEST_F(OffersTest, AnOfferLeftOnRecordIsPaidBeforeTheNextIsRecorded) {
  setDebug(true);
  pushoffer::RecordEarned(*profile, {.type = LandRweardType::Diamond, .gold = 300});
  push()->Show();
  push()->adButton->press();
  EXPECT_EQ(gold(), 1000);
  EXPECT_FALSE(pushoffer::HasEarned(*profile));
}

// A song is unlocked and the home screen's song button greets it; a role is owned, selected
// and greeted by the role button, unless the running trial's role is the one in use.
TEST_F(OffersTest, SongAndRolePrizes) {
  setDebug(true);
  struct Case {
    const char* name;
    LandRweardType type;
    bool trial;
  } cases[] = {{"song", LandRweardType::Music, false},
               {"role", LandRweardType::Role, false},
               {"role during the trial", LandRweardType::Role, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    home.clear();
    useOffers({{.landRweardType = c.type, .probability = 5},
               {.landRweardType = LandRweardType::Diamond, .goldNumber = 100, .probability = 0}});
    if (c.trial) profile->StartRoleTrial();
    push()->Show();
    ASSERT_TRUE(push()->IsOpen());
    push()->adButton->press();
    EXPECT_FALSE(push()->IsOpen());
    if (c.type == LandRweardType::Music) {
      const S songId = push()->musicInfoItem;
      ASSERT_FALSE(songId.empty());
      EXPECT_EQ(profile->GetMusicUnlock(songId), 1);
      EXPECT_TRUE(Has(home, "IconImage " + songId)) << "the offer showed the song's icon";
      EXPECT_TRUE(Has(home, "ReleaseIcon " + songId));
      EXPECT_TRUE(Has(home, "MusicAnimator"));
      EXPECT_TRUE(Sent(analytics.last("Unclock_Suc"), {{"Name", songId}, {"CType", S("AdPackage")}}));
    } else {
      const S roleName = push()->roleAssets;
      ASSERT_FALSE(roleName.empty());
      EXPECT_EQ(profile->GetRoleUnlock(roleName), 1);
      EXPECT_EQ(push()->roleNameText->text, "Role " + roleName);
      EXPECT_TRUE(Has(home, "RoleAnimator"));
      EXPECT_EQ(profile->GetSelectedRole(), c.trial ? S("7") : roleName);
    }
  }
}

TEST_F(OffersTest, InitOpensTheRoleTrialTheOfferOrTheRateUsRequest) {
  profile->SetMaxScore("song_1", 10);  // the first song completed: the trial's moment
  push()->Init();
  EXPECT_EQ(home, std::vector<S>{"RoleTrial"});
  EXPECT_FALSE(push()->IsOpen());

  profile->SetNewRoleOnTrialData(2);
  profile->SetPlayLevelNumber(3);
  push()->Init();  // no loading screen ever showed: no first load
  EXPECT_FALSE(push()->IsOpen());
  EXPECT_FALSE(rateUsOpen());
}

// Closing an offer at level 3 leads on to the rate-us request, once.
TEST_F(OffersTest, ClosingAtLevelThreeOpensTheRateUsRequestOnce) {
  profile->SetPlayLevelNumber(3);
  push()->Show();
  push()->closeButton->press();
  EXPECT_FALSE(push()->IsOpen());
  EXPECT_TRUE(rateUsOpen());
  EXPECT_EQ(profile->RateUsNumber(), 1);
  rateUs()->NotNowButtonClick();
  push()->Show();
  push()->closeButton->press();
  EXPECT_FALSE(rateUsOpen());
}

class RateUsTest : public OffersFixture {
 protected:
  void SetUp() override {
    OffersFixture::SetUp();
    wiring->Unplug(SdkPorts::review);
    plugs.push_back(SdkPorts::review.plug(review));
  }
  RecordingReviewService review;
};

TEST_F(RateUsTest, OpensWithFiveStarsAndTheStarButtonsLightThatMany) {
  rateUs()->Show();
  EXPECT_TRUE(analytics.last("Rate_Us_Open"));
  EXPECT_EQ(rateUs()->starNumber, 5);
  EXPECT_FALSE(rateUs()->goReward->activeSelf());
  EXPECT_EQ(rateUs()->rewardText->text, "X1000");
  rateUs()->starButtons[1]->press();
  EXPECT_EQ(rateUs()->starNumber, 2);
  for (size_t i = 0; i < 5; ++i)
    EXPECT_EQ(rateUs()->starList[i]->color == kit::Palette::gold, i < 2) << "star " << i + 1;
}

// Three stars or fewer close the request with no review and no gold; Not now reports 0.
TEST_F(RateUsTest, ThreeStarsOrNotNowCloseWithoutReviewOrGold) {
  struct Case {
    int stars;  // 0: Not now
  } cases[] = {{3}, {1}, {0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stars);
    rateUs()->Show();
    if (c.stars == 0) {
      rateUs()->notNowButton->press();
    } else {
      rateUs()->ButtonClick(c.stars);
      rateUs()->submitButton->press();
    }
    EXPECT_FALSE(rateUsOpen());
    EXPECT_EQ(review.requests, 0);
    EXPECT_EQ(gold(), 0);
    EXPECT_TRUE(Sent(analytics.last("Rate_Us_Close"), {{"StarNum", c.stars}}));
  }
}

// Four or five stars: the review flow is requested, launched with what the request gave, and
// only when it is over does the reward part show; a failure of either step leads there too.
TEST_F(RateUsTest, FiveStarsRunTheReviewFlowThenPayTheThousandGold) {
  struct Case {
    const char* name;
    int stars, requestError, launchError;
  } cases[] = {{"five stars", 5, 0, 0}, {"four, launch fails", 4, 0, 3}, {"request fails", 5, 7, 0}};
  int paid = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    review = {};
    rateUs()->Show();
    rateUs()->ButtonClick(c.stars);
    rateUs()->submitButton->press();
    EXPECT_EQ(review.requests, 1);
    EXPECT_TRUE(rateUs()->IsReviewing());
    EXPECT_FALSE(rateUs()->goReward->activeSelf());
    review.completeRequest(c.requestError);
    EXPECT_EQ(review.launches, c.requestError == 0 ? 1 : 0);
    if (c.requestError == 0) {
      EXPECT_FALSE(rateUs()->goReward->activeSelf()) << "the flow is not over";
      review.completeLaunch(c.launchError);
    }
    ASSERT_TRUE(rateUs()->goReward->activeSelf());
    EXPECT_EQ(gold(), paid) << "collected, not given";
    rateUs()->getButton->press();
    paid += 1000;
    EXPECT_EQ(gold(), paid);
    EXPECT_FALSE(rateUsOpen());
    EXPECT_TRUE(Sent(analytics.last("Rate_Us_Close"), {{"StarNum", c.stars}}));
    EXPECT_TRUE(Sent(analytics.last("Coins_Get"), {{"CoinNum", 1000}, {"CType", S("Rate")}}));
  }
}

// The desktop's review flow: its card takes stars and one typed line (control characters left
// out, Backspace, a length limit), and keeps what was submitted in the event log only.
class ReviewCardTest : public OffersFixture {
 protected:
  void SetUp() override {
    OffersFixture::SetUp();
    dir = fs::temp_directory_path() / ("rb_review_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    log = std::make_unique<AnalyticsEventLog>(AnalyticsEventLogConfig{.folder = dir.string()});
    service = std::make_unique<LocalReviewService>(*log);
    wiring->Unplug(SdkPorts::review);
    plugs.push_back(SdkPorts::review.plug(*service));
    plugs.push_back(SdkPorts::reviewCard.plug(front));
  }
  void TearDown() override {
    plugs.clear();
    service.reset();
    log.reset();
    fs::remove_all(dir);
    OffersFixture::TearDown();
  }
  struct Front final : ReviewCard {
    ReviewCardUIPanel* card = nullptr;
    void Open(std::function<void(const ReviewCardResult&)> done) override { card->Open(std::move(done)); }
  };
  std::vector<nlohmann::ordered_json> reviewRecords() {
    std::vector<nlohmann::ordered_json> out;
    std::ifstream in(log->dayFilePath(Clock::now()));
    for (std::string line; std::getline(in, line);) {
      auto j = nlohmann::ordered_json::parse(line, nullptr, false);
      if (!j.is_discarded() && j.value("channel", "") == "review") out.push_back(j);
    }
    return out;
  }
  void type(const std::string& text) {
    Input::type(text);
    frames(1);
  }
  void submitFiveStars() {
    rateUs()->Show();
    front.card = rateUs()->reviewCard;
    rateUs()->submitButton->press();
    frames(3);
  }
  fs::path dir;
  std::unique_ptr<AnalyticsEventLog> log;
  std::unique_ptr<LocalReviewService> service;
  Front front;
};

TEST_F(ReviewCardTest, StarsAndALineAreRecordedInTheEventLogThenTheRewardShows) {
  submitFiveStars();
  ReviewCardUIPanel* card = rateUs()->reviewCard;
  ASSERT_TRUE(card->IsOpen());
  EXPECT_FALSE(card->submitButton->interactable) << "no stars picked yet";
  card->starButtons[3]->press();
  type("Great\x07 songs\t!");
  type("x");
  Input::key(Key::Backspace, true);
  frames(1);
  Input::key(Key::Backspace, false);
  EXPECT_EQ(card->textLine->text, "Great songs!");
  card->submitButton->press();
  frames(3);
  EXPECT_FALSE(card->IsOpen());
  EXPECT_TRUE(rateUs()->goReward->activeSelf()) << "the flow is over";

  std::vector<nlohmann::ordered_json> records = reviewRecords();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0]["type"], "request");
  EXPECT_EQ(records[1]["type"], "launch");
  EXPECT_EQ(records[2]["type"], "review");
  EXPECT_EQ(records[2]["properties"]["stars"], 4);
  EXPECT_EQ(records[2]["properties"]["text"], "Great songs!");
}

TEST_F(ReviewCardTest, ALongLineStopsAtItsLimitAndDismissingRecordsNoReview) {
  submitFiveStars();
  ReviewCardUIPanel* card = rateUs()->reviewCard;
  type(std::string(200, 'a') + "\xC3\xA9");
  EXPECT_EQ(card->text(), std::string(kReviewTextMaxChars, 'a'));
  card->cancelButton->press();
  frames(3);
  EXPECT_TRUE(rateUs()->goReward->activeSelf()) << "a dismissed card still ends the flow";
  std::vector<nlohmann::ordered_json> records = reviewRecords();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[2]["type"], "dismissed");
  EXPECT_FALSE(records[2]["properties"].contains("text"));
}

TEST(ReviewText, CleanedToOneSafeLine) {
  struct Case {
    std::string in, out;
  } cases[] = {{"  hello   world  ", "hello world"},
               {"line\nbreak\r\nand\ttab", "line break and tab"},
               {"bell\x07 esc\x1b[31m", "bell esc[31m"},
               {"c1\xC2\x9B end", "c1 end"},
               {"bad\xFF\xC3 utf", "bad utf"},
               {"sep\xE2\x80\xA8x", "sepx"},
               {"caf\xC3\xA9 \xF0\x9F\x8E\xB5", "caf\xC3\xA9 \xF0\x9F\x8E\xB5"}};
  for (const Case& c : cases) EXPECT_EQ(CleanReviewText(c.in), c.out) << c.in;
  EXPECT_EQ(CleanReviewText(std::string(300, 'z')).size(), static_cast<size_t>(kReviewTextMaxChars));
}

}  // namespace
}  // namespace rb::test
