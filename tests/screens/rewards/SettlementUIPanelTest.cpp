/*
 * Takes the settlement panel through whole results: a run is shown, frames are stepped, a button,
 * key or advert answers, and the gold, records, sounds and calls to the level are checked. The
 * panel comes from the root, so a test that needs the real currency bar registers its template and
 * rebuilds the root before asking for the panel. Payment reaches the profile at once, while the
 * coin flight and the call to GoNextLevel may take later frames. The loops over gold and star
 * cases start each case on a fresh profile, because the values they expect are absolute.
 */
#include <gtest/gtest.h>

#include "RewardsFixture.h"
#include "ads/ADUtility.h"
#include "ads/AdSettings.h"
#include "platform/scene/Ui.h"
#include "platform/sdk/AdScriptedSdk.h"
#include "screens/common/TokensUIPanel.h"
#include "ui/kit/Widgets.h"

namespace rb::test {
namespace {

class SettlementTest : public RewardsFixture {
 protected:
  static GameData won(int score, float progress, int coins = 0) {
    GameData g = run(score, progress);
    g.IsSuccess = true;
    g.Coin = coins;
    return g;
  }
  // Starts from a copy of the profile's present tuning, so only the role list changes. It must
  // come after freshProfile(), whose new profile would drop the role again.
  void useRole(AttributeType attribute, float coinPercent) {
    ProfileTuning t = *profile;
    RoleAssets r;
    r.Name = "1";
    r.Main = "Runner1";
    r.RoleAttributeType = attribute;
    r.CoinPercent = coinPercent;
    t.Roles = {r};
    profile->ApplyTuning(t);
  }
  // Adds up the icons revealed so far in all the groups, so an icon revealed in a hidden group
  // would show up as a wrong total.
  int revealed() const {
    int n = 0;
    for (StarCrownShowAnimator* a : s->goStarList) n += a->revealed();
    return n;
  }
  // The index of the one active group, or -1 when none or several are active, so an overlap of two
  // groups fails the comparison too.
  int shownGroup() const {
    int shown = -1, count = 0;
    for (int i = 0; i < 3; ++i)
      if (s->allGoStar[static_cast<size_t>(i)]->activeSelf()) {
        shown = i;
        ++count;
      }
    return count == 1 ? shown : -1;
  }
  // Set by the test before revealed() or shownGroup() is called, as both read through it.
  SettlementUIPanel* s = nullptr;
};

TEST_F(SettlementTest, MultiplierReadOffTheMarker) {
  // Pairs on either side of each band edge. The edges are not mirrored: on the right 81, 233 and
  // 355 already belong to the outer band, while on the left -80, -230 and -351 still belong to the
  // inner one.
  const std::pair<float, int> cases[] = {
      {400, 2}, {355, 2},    {354.9f, 3}, {233, 3},     {232.9f, 4}, {81, 4},      {80.9f, 5}, {0, 5},
      {-80, 5}, {-80.1f, 4}, {-230, 4},   {-230.1f, 3}, {-351, 3},   {-351.1f, 2}, {-400, 2},
  };
  for (auto [x, times] : cases) EXPECT_EQ(SettlementUIPanel::MultipleAt(x), times) << "x = " << x;
}

TEST_F(SettlementTest, GoldPaidOnceWithOrWithoutTheVideoAndTheRoleBonus) {
  struct Case {
    const char* name;
    AttributeType attribute;
    float coinPercent;
    bool video;
    float markerX;
    int gold;
  };
  // The run is worth 112 before any extra. The middle of the bar gives 5 × 112 = 560; the gold
  // role gives 112 + 11 = 123, and at the edge, where the multiplier is 2, 2 × 123 = 246.
  const Case cases[] = {
      {"no video, no bonus", AttributeType::None, 0, false, 0, 112},
      {"video with the marker in the middle", AttributeType::None, 0, true, 0, 560},
      {"gold role: trunc(11.2) more", AttributeType::Gold, 0.1f, false, 0, 123},
      {"a health role adds nothing", AttributeType::Hp, 0.1f, false, 0, 112},
      {"gold role, video at the edge", AttributeType::Gold, 0.1f, true, 380, 246},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    freshProfile();
    useRole(c.attribute, c.coinPercent);
    // The level outlives the case, so its record is emptied for the exact comparison of calls
    // below.
    level->calls.clear();
    setDebug(c.video);
    s = settlement();
    s->Show(won(1000, 1.f, 12));
    EXPECT_FALSE(s->noThanksButton->node()->activeSelf()) << "decline comes a second later";
    // Rounds to 67 frames, about 1.047 s, which is just past the second that the decline button
    // waits.
    seconds(1.05f);
    ASSERT_TRUE(s->noThanksButton->node()->activeSelf());
    EXPECT_TRUE(s->IsMarkerSliding());
    if (c.video) {
      // Placed right before the press with no frame between, or the sliding marker would move on
      // and the multiplier would depend on timing.
      s->SetMarker(c.markerX);
      s->ad_Button->press();
    } else {
      s->noThanksButton->press();
    }
    EXPECT_EQ(profile->PlayerGold(), c.gold);
    EXPECT_FALSE(s->IsMarkerSliding());
    // A second tap pays nothing.
    s->NoThanksButtonClick();
    // Both handlers are called directly, so it is the panel's own state that has to refuse the
    // second payment, not a hidden or disabled button.
    s->Ad_ButtonClcik();
    EXPECT_EQ(profile->PlayerGold(), c.gold);
    frames(3);
    // Exactly one entry: the two extra calls must not lead on to the next song again.
    EXPECT_EQ(level->calls, (std::vector<std::string>{"GoNextLevel"}));
    EXPECT_FALSE(s->node()->activeSelf());
  }
}

// No key starts the video by itself: Enter, Space and Escape collect without it once "No
// thanks" is up (and do nothing before), and the video takes a deliberate move onto Claim.
TEST_F(SettlementTest, KeysCollectWithoutTheVideoUnlessThePlayerMovesOntoIt) {
  struct Case {
    const char* name;
    std::vector<Key> keys;
    // Seconds between Show and the first key; No thanks comes up after one second.
    float wait;
    int gold;
  };
  const Case cases[] = {
      {"Escape before No thanks", {Key::Escape}, 0.5f, 0},
      {"Enter before No thanks", {Key::Enter}, 0.2f, 0},
      {"Space before No thanks", {Key::Space}, 0.2f, 0},
      {"Escape", {Key::Escape}, 1.1f, 112},
      {"Enter", {Key::Enter}, 1.1f, 112},
      {"Space", {Key::Space}, 1.1f, 112},
      // The first arrow shows the ring on No thanks, the second moves it up onto Claim.
      {"Up, Up, Enter", {Key::Up, Key::Up, Key::Enter}, 1.1f, 560},
      {"Tab, Tab, Enter", {Key::Tab, Key::Tab, Key::Enter}, 1.1f, 560},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    freshProfile();
    // Videos are granted in every case, so a key that started one by mistake would pay at least 2
    // × 112 and be caught by the gold check.
    setDebug(true);
    s = settlement();
    s->Show(won(1000, 1.f, 12));
    seconds(c.wait);
    // A touch on the background: the ring hides until the next key, as for a player who
    // comes to the keys from the mouse.
    Input::press({4, 4});
    ticks64(1);
    Input::release({4, 4});
    // Each tap lasts two frames and the marker slides meanwhile. Starting from the centre keeps it
    // inside the five-times band until Enter, which gives 5 × 112 = 560.
    s->SetMarker(0);
    for (Key k : c.keys) tap(k);
    s->SetMarker(0);
    EXPECT_EQ(profile->PlayerGold(), c.gold);
    seconds(3);  // a payment's coin flight lands and leads on before the next case
    s->Hide();
  }
}

// The video may answer after the screen went with its level: nothing is paid to it.
TEST_F(SettlementTest, AVideoThatAnswersAfterTheScreenWentPaysNothing) {
  AdScriptedSdk sdk;
  sdk.rewarded.queued = {true};
  AdSettings settings;
  settings.sdkKey = "key";
  settings.rewardedUnitId = "rv";
  // With a service in place the press below opens a scripted advert that stays open until the test
  // answers it, instead of failing at once.
  entry->createNode("AdService")->addComponent<ADUtility>(&sdk, settings)->InitAD();
  s = settlement();
  s->Show(won(1000, 1.f, 12));
  seconds(0.3f);
  s->ad_Button->press();
  ASSERT_TRUE(sdk.display(AdFormat::Rewarded));
  root->node()->destroy();  // the level scene is replaced under the advert
  frames(1);
  // The panel went with the root, so the pointer must not be used again. The level hangs under
  // another node and can still be asked for its calls.
  s = nullptr;
  // The reward comes first and the close after it; both reach a screen that no longer exists.
  ASSERT_TRUE(sdk.reward());
  ASSERT_TRUE(sdk.hide(AdFormat::Rewarded));
  EXPECT_EQ(profile->PlayerGold(), 0);
  EXPECT_TRUE(level->calls.empty());
}

TEST_F(SettlementTest, VideoThatFailsPaysNothingAndLetsTheMarkerSlideAgain) {
  s = settlement();
  s->Show(won(1000, 1.f, 12));
  seconds(0.3f);
  s->ad_Button->press();  // no ad service
  EXPECT_EQ(profile->PlayerGold(), 0);
  // Left unset so that the player can still collect or try the video again.
  EXPECT_FALSE(s->isRewards);
  EXPECT_TRUE(s->IsMarkerSliding());
  EXPECT_EQ(s->goNewTips->timesShown(), 1);
  // Compares positions over two frames, since IsMarkerSliding() alone would not prove that the
  // marker really moves.
  const float x = s->MarkerX();
  frames(2);
  EXPECT_NE(s->MarkerX(), x);
}

// The coins fly into the currency bar, which counts up to the new balance; only once the last
// one lands does the next song come.
TEST_F(SettlementTest, GoldFliesIntoTheCurrencyBarAndTheNextSongWaitsForItsLanding) {
  // The template has to be registered before the root is created again; the fixture's root was
  // built without a currency bar.
  InternalUIRootUIPanel::RegisterPanelTemplate(InternalUIRootUIPanel::kTokensUIPanel,
                                               {.name = "TokensUIPanel", .build = &TokensUIPanel::BuildTemplate});
  root->node()->destroy();
  frames(1);
  root = InternalUIRootUIPanel::Create(canvasNode);
  root->Init(nullptr);
  TokensUIPanel* bar = root->GetTokensUIPanel();
  ASSERT_NE(bar, nullptr);
  // Hidden first, so that the check after Show proves the settlement itself brings the bar up.
  bar->ShowHide(false);
  s = settlement();
  s->Show(won(1000, 1.f, 12));
  EXPECT_TRUE(bar->node()->activeSelf());
  seconds(1.1f);
  s->noThanksButton->press();
  // The balance is already paid while the bar still shows the old one, so the gold does not depend
  // on the flight finishing.
  EXPECT_EQ(profile->PlayerGold(), 112);
  EXPECT_EQ(bar->ShownGold(), 0);  // counts up once the coins land
  // Half a second after the press the coins are still on their way: the level has not been called
  // and the settlement flag is still up.
  seconds(0.5f);
  EXPECT_TRUE(level->calls.empty());
  EXPECT_TRUE(profile->isSettlement);
  seconds(2.f);
  EXPECT_EQ(bar->ShownGold(), 112);
  EXPECT_EQ(level->calls, (std::vector<std::string>{"GoNextLevel"}));
  EXPECT_FALSE(profile->isSettlement);
  // The song just played becomes the last one, and the song picked to follow it is already the
  // current one.
  EXPECT_EQ(profile->LastNameID(), "song_2");
  EXPECT_FALSE(profile->nextPlayMusicInfoItemID.empty());
  EXPECT_EQ(profile->PlayerPlayMusicID(), profile->nextPlayMusicInfoItemID);
}

TEST_F(SettlementTest, StarsCrownsAndTrophiesRevealedHalfASecondApart) {
  struct Case {
    const char* name;
    bool endless;
    int loops;
    float progress;
    int sum;    // stars recorded for the song
    int group;  // 0 stars, 1 crowns, 2 trophies
    int revealed;
  };
  // Each finished loop is worth three: one loop and one star make 3 × 1 + 1 = 4, shown as one
  // crown, and two loops and three stars make 9, shown as three trophies. Dying early in loop 2
  // leaves a sum of 3, so the three stars of the first loop are shown.
  const Case cases[] = {
      {"below the first threshold", false, 0, 0.2f, 0, 0, 0},
      {"three stars", false, 0, 1.f, 3, 0, 3},
      {"endless, died early in loop 2", true, 1, 0.1f, 3, 0, 3},
      {"endless, one star into loop 2", true, 1, 0.4f, 4, 1, 1},
      {"endless, third loop finished", true, 2, 1.f, 9, 2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    freshProfile();
    sounds.clear();
    GameData g = won(700, c.progress);
    g.IsSuccess = !c.endless;
    g.IsIfiniteMode = c.endless;
    g.IfiniteCount = c.loops;
    s = settlement();
    s->Show(g);
    EXPECT_EQ(s->sumStarCrownCount, c.sum);
    EXPECT_EQ(profile->GetMusicStarCrownCount("song_2"), c.sum);
    if (c.endless) {
      EXPECT_EQ(profile->GetEndlessPatternStar("song_2"), c.sum);
    }
    EXPECT_EQ(shownGroup(), c.group);
    // The sum alone is not enough: with one loop done and progress 0.1 the sum is 3, but this loop
    // earned no star and the particles stay off.
    EXPECT_EQ(s->goVictoryParticle->activeSelf(), c.sum > 0 && GameCacheData::StarsForProgress(c.progress) > 0);
    // Stops at 31 frames, about 0.48 s. The checks then fall near 0.98, 1.48 and 1.98 s, each just
    // before the next half second.
    seconds(0.48f);
    EXPECT_EQ(revealed(), 0);
    for (int k = 1; k <= 3; ++k) {
      seconds(0.5f);
      EXPECT_EQ(revealed(), std::min(k, c.revealed)) << "after " << k * 0.5f << " s";
    }
    if (c.revealed > 0) {
      // The first icon of the shown group; the total alone would not tell which group was
      // revealed.
      EXPECT_TRUE(s->goStarList[static_cast<size_t>(3 * c.group)]->revealed());
    }
    EXPECT_EQ(countSounds("Star"), c.revealed);
    s->Hide();
  }
}

TEST_F(SettlementTest, RecordsOnlyRiseAndTheNewBestBadgeWaitsForTheCountUp) {
  s = settlement();
  s->Show(won(900, 1.f));
  EXPECT_EQ(profile->PlayLevelNumber(), 1);
  EXPECT_EQ(profile->ExternalGuide(), 4);  // the first result finishes the guide
  // The count-up must still be running at 1.4 s and be over by about 1.56 s, and the badge appears
  // only with the final number.
  seconds(1.4f);
  EXPECT_FALSE(s->goBest->activeSelf());
  EXPECT_NE(s->scoreText->text, "900");
  seconds(0.15f);
  EXPECT_EQ(s->scoreText->text, "900");
  EXPECT_TRUE(s->goBest->activeSelf());
  s->Hide();

  // A worse run on the same song: one star and a lower score. The song's records stay at 900 and
  // 3, while the star total grows to 3 + 1 = 4 and the level number to 2.
  s->Show(won(500, 0.4f));
  seconds(2);
  EXPECT_EQ(s->scoreText->text, "500");
  EXPECT_FALSE(s->goBest->activeSelf());
  EXPECT_EQ(profile->GetMaxScore("song_2"), 900);
  EXPECT_EQ(profile->GetMusicStarCrownCount("song_2"), 3);
  EXPECT_EQ(profile->GetNormalPatternStar("song_2"), 3);
  EXPECT_EQ(profile->PlayGameStarSum(), 4);  // every run's stars add up
  EXPECT_EQ(profile->PlayLevelNumber(), 2);
}

TEST_F(SettlementTest, TheFirstLevelsCounterFollowsTheSongsWithAScore) {
  s = settlement();
  // The counter stays one behind the number of songs with a score: the first win leaves it at 0,
  // the third brings it to 2.
  const std::pair<const char*, int> wins[] = {{"song_1", 0}, {"song_2", 1}, {"song_3", 2}};
  for (auto [song, expected] : wins) {
    profile->SetPlayerPlayMusicID(song);
    s->Show(won(100, 1.f));
    EXPECT_EQ(profile->CompleteLevelNumbers(), expected) << song;
    s->Hide();
  }
}

// Every drawn thing under `n` (outside `skip`) with its canvas rectangle.
void CollectDrawn(Node* n, const Node* skip, std::vector<std::pair<std::string, Rect>>& out) {
  // Leaves out the whole subtree under `skip`; nullptr leaves out nothing.
  if (n == skip) return;
  // Active state is not looked at, so things that appear later in the reveal are collected as
  // well.
  if (n->getComponent<Graphic>())
    if (RectTransform* r = n->rectTransform()) out.push_back({n->name(), r->canvasRect()});
  for (const auto& c : n->children()) CollectDrawn(c.get(), skip, out);
}

// Depth first, parent before children: the first match wins when names repeat, and nullptr means
// there is none.
Node* FindNamed(Node* n, const std::string& name) {
  if (n->name() == name) return n;
  for (const auto& c : n->children())
    if (Node* f = FindNamed(c.get(), name)) return f;
  return nullptr;
}

TEST_F(SettlementTest, TheTimingLineSumsUpAJudgedRunInACornerNothingElseUses) {
  // With the real currency bar, whose corner the line shares.
  InternalUIRootUIPanel::RegisterPanelTemplate(InternalUIRootUIPanel::kTokensUIPanel,
                                               {.name = "TokensUIPanel", .build = &TokensUIPanel::BuildTemplate});
  root->node()->destroy();
  frames(1);
  root = InternalUIRootUIPanel::Create(canvasNode);
  root->Init(nullptr);
  s = settlement();
  s->Show(won(100, 1.f));
  EXPECT_FALSE(s->goTiming->activeSelf()) << "a run without a judged hit has no timing to show";
  s->Hide();

  // The text rounds to whole milliseconds: -4.4 reads -4 and 12.6 reads 13.
  level->timing.meanMs = -4.4f;
  level->timing.spreadMs = 12.6f;
  level->timing.perfect = 45;
  level->timing.great = 3;
  level->timing.longestStreak = 30;
  // Bin 6 is the fullest with 18 and sets the scale, so bin 5 with 14 stands at 14/18 of the full
  // height.
  level->timing.histogram = {0, 0, 1, 2, 6, 14, 18, 8, 2, 1, 0, 0};
  s->Show(won(100, 1.f));
  ticks64(2);
  ASSERT_TRUE(s->goTiming->activeInHierarchy());
  EXPECT_EQ(s->timingMeanText->text, "Timing -4 ms, spread 13 ms");
  EXPECT_EQ(s->timingCountsText->text, "45 perfect · 3 great · streak 30");
  const float full = SettlementUIPanel::kTimingBarHeight;
  EXPECT_FLOAT_EQ(s->timingBins[6]->sizeDelta.y, full) << "the fullest bin fills the height";
  EXPECT_NEAR(s->timingBins[5]->sizeDelta.y, full * 14 / 18, 1e-3);
  EXPECT_LT(s->timingBins[0]->sizeDelta.y, 4.f);
  EXPECT_GT(s->timingBins[0]->sizeDelta.y, 0.f) << "an empty bin keeps a sliver";

  // Nothing the screen draws, shown or not yet, nor the currency bar above it, lies under the
  // line (the full-screen background aside).
  const Rect line = s->goTiming->rectTransform()->canvasRect();
  std::vector<std::pair<std::string, Rect>> drawn;
  CollectDrawn(s->node(), s->goTiming, drawn);
  Node* coins = FindNamed(root->node(), "CoinsButton");
  ASSERT_TRUE(coins) << "the currency bar is up";
  CollectDrawn(coins, nullptr, drawn);
  // Guards the loop below, which would pass without checking anything if the list came back empty.
  EXPECT_GT(drawn.size(), 20u);
  for (const auto& [name, r] : drawn) {
    if (name == "Background") continue;
    // Rectangles that merely touch have an overlap of zero width or height, and that is allowed.
    const Rect o = line.intersect(r);
    EXPECT_TRUE(o.w == 0 || o.h == 0) << name << " lies under the timing line";
  }
}

}  // namespace
}  // namespace rb::test
