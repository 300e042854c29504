// Draws a push offer, the rate-us request and the desktop's review card through the real
// OpenGL renderer (SDL's offscreen driver), keeps each picture beside the test (offers_*.png)
// and checks by region what can be checked robustly.
#include "OffersFixture.h"
#include "platform/core/Input.h"
#include "screens/offers/ReviewCardUIPanel.h"
#include "support/OffscreenScreen.h"

namespace rb::test {
namespace {

using OffersScreenTest = OffscreenScreen<OffersFixture>;

auto white = [](Rgb c) { return c.r > 220 && c.g > 220 && c.b > 220; };
auto golden = [](Rgb c) { return c.r > 200 && c.g > 150 && c.b < 120; };
auto green = [](Rgb c) { return c.g > 150 && c.r < 120; };

TEST_F(OffersScreenTest, GoldPushOffer) {
  push()->Show();
  frames(40);
  shoot("offers_push_gold.png");
  EXPECT_GT(count(rectOf("PushUIPanel/Window/Card/Gold/GoldText"), golden), 300);
  EXPECT_GT(count(rectOf("PushUIPanel/Window/Card/Gold/GoldIcon"), golden), 1000);
  EXPECT_GT(count(rectOf("PushUIPanel/Window/Card/AdButton"), green), 2000);
}

TEST_F(OffersScreenTest, RateUsRequestWithFourStars) {
  rateUs()->Show();
  rateUs()->ButtonClick(4);
  frames(40);
  shoot("offers_rate_us.png");
  EXPECT_GT(count(rectOf("Rate/Star4/StarIcon"), golden), 300);
  EXPECT_EQ(count(rectOf("Rate/Star5/StarIcon"), golden), 0);
  EXPECT_GT(count(rectOf("Rate/SubmitButton/Label"), white), 100);
}

TEST_F(OffersScreenTest, ReviewCardWithStarsAndALine) {
  rateUs()->Show();
  ReviewCardUIPanel* card = rateUs()->reviewCard;
  card->Open([](const ReviewCardResult&) {});
  card->StarClick(5);
  Input::type("Lovely tracks, smooth rails");
  frames(30);
  shoot("offers_review_card.png");
  EXPECT_GT(count(rectOf("ReviewCard/Card/Star5/StarIcon"), golden), 300);
  EXPECT_GT(count(rectOf("ReviewCard/Card/TextField/TextLine"), white), 100);
  card->CancelClick();
}

}  // namespace
}  // namespace rb::test
