/*
 * Runs a deal of face-down cards from the opening to the last turn. Show resets the cards and
 * builds the prize pools. A click on a card settles its prize, pays it, starts the flip and
 * reports to UpdateRewardNumber, which gives the other cards their prizes after the first turn,
 * locks the deal and schedules the video offer. A rewarded video unlocks the cards again, and this
 * goes round until playNumber cards are turned. The cards draw on the panel's pools and
 * shownPrizes, which Show renews, so a deal has to begin there.
 */
#include "screens/rewards/DailyRewardUIPanel.h"

#include <cmath>

#include "ads/AdvertisingVideoController.h"
#include "analytics/AnalyticsUtility.h"
#include "platform/core/Assert.h"
#include "platform/core/Input.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "platform/scene/RectTransform.h"
#include "platform/scene/Ui.h"
#include "profile/GameCacheData.h"
#include "screens/common/RewardedVideo.h"
#include "screens/common/ScreenServices.h"
#include "screens/rewards/RewardsCommon.h"
#include "ui/Focus.h"
#include "ui/UIAnimation.h"
#include "ui/kit/Kit.h"

namespace rb {

namespace {

constexpr float kCardFlipSeconds = 0.5f;
// Shorter than the flip, so the offer comes up while the card is still turning.
constexpr float kOfferDelay = 0.2f;
constexpr float kCoinRise = 95;  // the coins leave from a little above the card's centre

}  // namespace

// ---- one card ---------------------------------------------------------------------------------

void NewRewardItem::Init(DailyRewardUIPanel* panel) {
  dailyRewardUIPanel = panel;
  // A card without data draws its prize at the click. Cards left after the first turn get theirs
  // from UpdateRewardNumber instead.
  hasData = false;
  rewardData = {};
  prize = {};
  // Unlocked from the start, which is what makes the first turn free; UpdateRewardNumber takes it
  // away after that turn.
  isUnlock = true;
  isReward = false;
  musicName.clear();
  roleAssets.clear();
  // A flip still running from an earlier showing would go on scaling the card and swapping its
  // sides after the reset below.
  flip_.kill();
  tips_ = false;
  node()->setLocalScale({1, 1, 1});
  if (goBack) goBack->setActive(true);
  if (goFront) goFront->setActive(false);
  if (goMusic) goMusic->setActive(false);
  if (roleHead) roleHead->node()->setActive(false);
  if (headImage) headImage->node()->setActive(false);
}

// Fixes what the card shows and pays. Resolve turns the raw data into a prize, given the profile
// and the prizes already on the faces of this deal. The face is filled at once, even while the
// back still covers it.
void NewRewardItem::SetRewardData(const RewardData& data) {
  hasData = true;
  rewardData = data;
  GameCacheData* profile = screens::Profile();
  if (!profile || !dailyRewardUIPanel) return;
  prize = cardreward::Resolve(data, *profile, dailyRewardUIPanel->shownPrizes);
  // At most one of the two names is filled; a gold prize leaves both empty.
  musicName = prize.type == RweardType::MusicItem ? prize.name : std::string();
  roleAssets = prize.type == RweardType::Role ? prize.name : std::string();
  ShowFace();
}

// Switches on the one picture that fits the prize type. The text below it serves all types despite
// its name: a fixed caption for a role, the title for a song, and for 50 gold "X50".
void NewRewardItem::ShowFace() {
  if (goMusic) goMusic->setActive(prize.type == RweardType::MusicItem);
  if (roleHead) roleHead->node()->setActive(prize.type == RweardType::Role);
  if (headImage) headImage->node()->setActive(prize.type == RweardType::Gold);
  if (!goldNumberText) return;
  switch (prize.type) {
    case RweardType::Role: goldNumberText->text = "New Role"; break;
    case RweardType::MusicItem: goldNumberText->text = prize.songTitle; break;
    default: goldNumberText->text = "X" + std::to_string(prize.gold); break;
  }
}

// Takes a turn from the click to the count. isReward is set first, so a second click is refused
// and UpdateRewardNumber passes over this card when it deals to the others. The prize is paid
// before the flip starts and so does not depend on the animation reaching its end.
void NewRewardItem::RewardButtonClick() {
  GameCacheData* profile = screens::Profile();
  if (!isUnlock || isReward || !dailyRewardUIPanel || !profile) return;
  isReward = true;
  tips_ = false;
  if (!hasData) {
    // The first card of the opening: its prize is drawn now.
    std::optional<RewardData> first = profile->FirstDailyReward() == 1 ? dailyRewardUIPanel->FirstRewradData()
                                                                       : dailyRewardUIPanel->GameFirstRewradData();
    // The draw may come back empty; the fallback then gives the card a prize all the same.
    SetRewardData(first ? *first : cardreward::Fallback(*profile));
    // The level's reward is taken with its free card, paid in the same step: a game quit
    // before it offers the reward again at the next showing of the home screen.
    cardreward::TakeDue(*profile);
  }
  Pay();
  // "DailyReward_Pick": the card turns over to its prize with a pop.
  flip_.kill();
  Ref<NewRewardItem> self(this);
  // Unscaled time lets the card turn even while the game's time scale is zero.
  flip_ = tween::value(0.f, 1.f,
                       [this](float t) {
                         // The card's width over the flip: 1 at t = 0, 0 at t = 0.5 and 1 again at
                         // t = 1, so 0.25 and 0.75 both give 0.5.
                         const float edge = t < 0.5f ? 1.f - 2.f * t : 2.f * t - 1.f;
                         // The sides change places on the first step at or past the middle, when
                         // the card is thinnest. Testing goBack makes this happen once.
                         if (t >= 0.5f && goBack && goBack->activeSelf()) {
                           goBack->setActive(false);
                           if (goFront) goFront->setActive(true);
                         }
                         const float pop = 1.f + 0.15f * std::sin(t * 3.14159265f);
                         // The floor of 0.02 keeps the x scale from reaching zero. At t = 0.5 pop
                         // is 1.15, so the scale is 0.023 wide and 1.15 high.
                         node()->setLocalScale({std::max(edge, 0.02f) * pop, pop, 1});
                       },
                       {.duration = kCardFlipSeconds,
                        .ease = Ease::Linear,
                        .timeMode = TimeMode::Unscaled,
                        .link = this,
                        .onComplete = [this] {
                          // Sets the resting pose exactly and repeats the change of sides, so the
                          // prize is face up even if the tween jumped from its first half to the
                          // end.
                          node()->setLocalScale({1, 1, 1});
                          if (goBack) goBack->setActive(false);
                          if (goFront) goFront->setActive(true);
                        }});
  // Counted last, when this card is already marked and paid. The call also deals and locks the
  // others; its result, the cards turned so far, goes into the tracking event.
  AnalyticsUtility::Track_Flop_Click(dailyRewardUIPanel->UpdateRewardNumber());
}

// Grant hands out the prize and answers the gold it gave. Coins fly only for an amount above zero,
// from a point above this card.
void NewRewardItem::Pay() {
  GameCacheData* profile = screens::Profile();
  if (!profile) return;
  const int gold = cardreward::Grant(prize, *profile);
  if (gold > 0) {
    Vec3 from = screens::CanvasPoint(node());
    from.y += kCoinRise;
    rewards::SettlementGoldAnimator(from, {});
  }
}

// Starts the breathing at phase zero, where the scale is 1, so the card does not jump. It
// accompanies the video offer, when the cards are still locked; a turned card stays at rest.
void NewRewardItem::ShowAnimator() {
  tips_ = !isReward;
  tipsTime_ = 0;
}

void NewRewardItem::HideAnimator() {
  tips_ = false;
  // A running flip sets the scale itself and restores it on completion, so it is left alone here.
  if (!flip_.isActive()) node()->setLocalScale({1, 1, 1});
}

// The invitation: a gentle breathing of the face-down card.
void NewRewardItem::update() {
  // While the flip runs it owns the scale, and breathing would overwrite it.
  if (!tips_ || flip_.isActive()) return;
  tipsTime_ += Time::unscaledDeltaTime();
  // Six radians a second make one breath in about 1.05 seconds, between 0.96 and 1.04 of the
  // card's size.
  const float s = 1.f + 0.04f * std::sin(tipsTime_ * 6.f);
  node()->setLocalScale({s, s, 1});
}

// ---- the screen -------------------------------------------------------------------------------

void DailyRewardUIPanel::Show() {
  GameCacheData* profile = screens::Profile();
  if (!RB_VERIFY_MSG(profile, "the card reward was opened without a profile")) return;
  AnalyticsUtility::Track_Ads_Show("AdDailyReward", screens::CurrentSongId());
  profile->ShowBanner("Other", screens::CurrentSongId());
  rewards::ShowTokens(true);
  // An offer still pending from an earlier showing would bring up its buttons over the new deal.
  offer_.cancel();
  // If this stayed set, AdButtonClick would ignore every click.
  videoOut_ = false;
  node()->setActive(true);
  node()->setAsLastSibling();
  // Emptied before any prize is drawn, because Resolve is given this set and the last deal's
  // prizes must not count in the new one.
  shownPrizes.clear();
  for (NewRewardItem* card : goList) card->Init(this);
  if (entry) entry->Play({}, 0);
  // Neither button is there before the first turn, so the free card has to be taken before the
  // screen can be closed. Escape does nothing either, since update asks for a visible close
  // button.
  if (adButton) adButton->node()->setActive(false);
  if (closeButton) closeButton->node()->setActive(false);
  if (goAllDone) goAllDone->setActive(false);
  if (goWaiting) goWaiting->setActive(true);
  if (numberText) numberText->node()->setActive(false);
  // Built once for each showing; both the first draw and the later ones use these pools.
  pools = cardreward::BuildPools(*profile, Random::global());
  rewardNumber = 0;
  // Says that the other cards have no prizes yet; the first turn clears it.
  isStart = true;
  AnalyticsUtility::Track_Flop_Page_Open(0);
}

std::optional<RewardData> DailyRewardUIPanel::FirstRewradData() {
  GameCacheData* profile = screens::Profile();
  return profile ? cardreward::FirstRewardData(pools, *profile, Random::global()) : std::nullopt;
}

// Makes the same draw as FirstRewradData, so the choice between the two in RewardButtonClick does
// not change the result.
std::optional<RewardData> DailyRewardUIPanel::GameFirstRewradData() { return FirstRewradData(); }

// One draw for a card that is still face down, made once for each of them after the first turn.
// Without a profile it answers default data.
RewardData DailyRewardUIPanel::LastRewardData() {
  GameCacheData* profile = screens::Profile();
  return profile ? cardreward::LastRewardData(pools, *profile, Random::global()) : RewardData{};
}

// Moves the deal on by one turn. With nine cards, turn 1 deals to the other eight and leads to an
// offer reading "X8", turn 8 leads to "X1", and turn 9 goes to the end branch, where only closing
// remains.
int DailyRewardUIPanel::UpdateRewardNumber() {
  const int n = ++rewardNumber;
  if (n >= playNumber) {
    if (adButton) adButton->node()->setActive(false);
    if (goWaiting) goWaiting->setActive(false);
    if (closeButton) closeButton->node()->setActive(true);
    if (goAllDone) goAllDone->setActive(true);
    if (numberText) numberText->node()->setActive(false);
    return n;
  }
  if (isStart) {
    // Done once a deal, after the free card has its own prize. That card is already marked as
    // turned and keeps it.
    isStart = false;
    for (NewRewardItem* card : goList)
      if (!card->IsReward()) card->SetRewardData(LastRewardData());
  }
  // The lock holds until PlayVideoRewards lifts it, so a click during the offer turns nothing.
  for (NewRewardItem* card : goList) card->isUnlock = false;
  AnalyticsUtility::Track_Flop_Page_Open(n);
  offer_.cancel();
  // The lambda keeps its own n: after the third turn the label reads 9 - 3, "X6". The close button
  // comes with the offer, so the player may leave instead of watching.
  offer_ = Engine::current().scheduler().after(
      this, kOfferDelay,
      [this, n] {
        if (numberText) {
          numberText->text = "X" + std::to_string(playNumber - n);
          numberText->node()->setActive(true);
        }
        if (adButton) adButton->node()->setActive(true);
        if (closeButton) closeButton->node()->setActive(true);
        if (goWaiting) goWaiting->setActive(false);
        if (goAllDone) goAllDone->setActive(false);
        for (NewRewardItem* card : goList)
          if (!card->IsReward()) card->ShowAnimator();
      },
      TimeMode::Unscaled);
  return n;
}

// Lets one video run at a time. videoOut_ is handed over through .out, and each of the three
// callbacks clears it, so the button works again whatever the outcome.
void DailyRewardUIPanel::AdButtonClick() {
  if (videoOut_ || rewardNumber >= playNumber) return;
  screens::PlayRewardedVideo<DailyRewardUIPanel>(this,
                                                 {.placement = RewardADScene::Daily_Reward,
                                                  .track = "AdDailyReward",
                                                  .song = screens::CurrentSongId(),
                                                  .scene = SceneType::External,
                                                  .out = &videoOut_},
                                                 &DailyRewardUIPanel::PlayVideoRewards, &DailyRewardUIPanel::FilailTap,
                                                 [](DailyRewardUIPanel& p) { p.videoOut_ = false; });
}

// Gives the turn the video earned. All cards are unlocked, but RewardButtonClick still refuses
// those already turned, and the next turn locks them again, so one video buys one card.
void DailyRewardUIPanel::PlayVideoRewards() {
  videoOut_ = false;
  if (adButton) adButton->node()->setActive(false);
  // Hidden until the earned card is turned, so that turn cannot be closed away; the next offer or
  // the end of the deal brings the button back.
  if (closeButton) closeButton->node()->setActive(false);
  if (numberText) numberText->node()->setActive(false);
  if (goWaiting) goWaiting->setActive(true);
  for (NewRewardItem* card : goList) {
    card->isUnlock = true;
    if (!card->IsReward()) card->HideAnimator();
  }
  AnalyticsUtility::Track_Flop_Page_Open(rewardNumber);
}

// The offer was not taken down for the video, so after the tip the player can simply press again.
void DailyRewardUIPanel::FilailTap() {
  videoOut_ = false;
  if (goTips) goTips->Replay();
}

void DailyRewardUIPanel::CloseButtonClick() {
  // Refuses while the button is hidden: before the first turn, and between a rewarded video and
  // its turn.
  if (!closeButton || !closeButton->node()->activeSelf()) return;
  offer_.cancel();
  node()->setActive(false);
  if (GameCacheData* profile = screens::Profile()) profile->HideBanner();
}

void DailyRewardUIPanel::update() {
  // TakeKey is asked last, so the key is claimed only when the screen can really be closed.
  if (Input::keyPressed(Key::Escape) && closeButton && closeButton->node()->activeInHierarchy() &&
      focus::TakeKey(node()))
    CloseButtonClick();
}

// ---- the template -----------------------------------------------------------------------------

namespace {

// The slot holds the component, a click area of its full size, and the two sides above it. Both
// sides have blocksClicks off so that clicks reach the button beneath them.
NewRewardItem* BuildCard(Node* parent, int index, Vec2 pos, DailyRewardUIPanel* p) {
  using namespace kit;
  const Vec2 size{280, 360};
  Node* slot = box(parent, "Card" + std::to_string(index + 1), Anchor::Center, pos, size);
  auto* item = slot->addComponent<NewRewardItem>();
  item->rewardButton = button(
      slot,
      {.name = "RewardButton", .style = ButtonStyle::Ghost, .anchor = Anchor::Fill, .size = {0, 0}, .onClick = [item] {
         item->RewardButtonClick();
       }});
  Node* back = kit::panel(slot, {.name = "Back",
                                 .size = {0, 0},
                                 .color = Palette::accentLight(0),
                                 .radius = radius::Medium,
                                 .outline = Palette::gold,
                                 .outlineWidth = 5,
                                 .gradientBottom = Palette::accentDark(0),
                                 .blocksClicks = false});
  icon(back, {.name = "Mark", .icon = Icon::Gift, .size = 130, .color = Palette::gold});
  item->goBack = back;
  Node* front = kit::panel(slot, {.name = "Front",
                                  .size = {0, 0},
                                  .color = Palette::surfaceRaised,
                                  .radius = radius::Medium,
                                  .outline = Palette::gold,
                                  .outlineWidth = 5,
                                  .gradientBottom = Palette::surface,
                                  .blocksClicks = false});
  item->goFront = front;
  // The three pictures share one spot on the front; ShowFace leaves at most one of them on.
  item->headImage =
      icon(front, {.name = "HeadImage", .icon = Icon::Coin, .size = 140, .color = Palette::gold, .pos = {0, 40}});
  item->goMusic = box(front, "Music", Anchor::Center, {0, 40}, {160, 160});
  item->musicHead =
      icon(item->goMusic, {.name = "MusicHead", .icon = Icon::Music, .size = 140, .color = Palette::success});
  item->roleHead =
      icon(front, {.name = "RoleHead", .icon = Icon::Person, .size = 140, .color = Palette::diamond, .pos = {0, 40}});
  item->goldNumberText = label(front, {.name = "GoldNumberText",
                                       .fontSize = type::Body,
                                       .style = FontStyle::Bold,
                                       .color = Palette::textPrimary,
                                       .anchor = Anchor::Bottom,
                                       .pos = {0, 30},
                                       .size = {260, 70},
                                       .bestFit = true,
                                       .shadow = true});
  front->setActive(false);
  item->dailyRewardUIPanel = p;
  return item;
}

}  // namespace

void DailyRewardUIPanel::BuildTemplate(Node& panel) {
  using namespace kit;
  panel.rectTransform()->stretch();
  auto* p = panel.addComponent<DailyRewardUIPanel>();
  Popup pop = popup(&panel, {.name = "Window", .title = "Pick a card", .size = {1000, 1560}});
  p->entry = pop.entry;
  Node* card = pop.card;
  for (int i = 0; i < cardreward::kCards; ++i) {
    const int col = i % 3, row = i / 3;
    // Columns are 305 apart and rows 385, which leaves 25 between cards of 280 by 360. Card 0
    // lands at (-305, 420), card 5 at (305, 35) and card 8 at (305, -350).
    const Vec2 at{static_cast<float>(col - 1) * 305.f, 420.f - static_cast<float>(row) * 385.f};
    p->goList.push_back(BuildCard(card, i, at, p));
  }
  // Shares its place with AllDoneText below; once Show has run, at most one of the two is visible.
  p->goWaiting = label(card, {.name = "WaitingText",
                              .text = "Turn over a card",
                              .fontSize = type::Body,
                              .color = Palette::textSecondary,
                              .anchor = Anchor::Bottom,
                              .pos = {0, 200},
                              .size = {800, 80}})
                     ->node();
  p->goAllDone = label(card, {.name = "AllDoneText",
                              .text = "All cards turned!",
                              .fontSize = type::Heading,
                              .style = FontStyle::Bold,
                              .color = Palette::gold,
                              .anchor = Anchor::Bottom,
                              .pos = {0, 200},
                              .size = {800, 90}})
                     ->node();
  p->adButton = button(card, {.name = "AdButton",
                              .text = "One more",
                              .icon = Icon::Video,
                              .style = ButtonStyle::Video,
                              .anchor = Anchor::Bottom,
                              .pos = {-180, 50},
                              .size = {480, 140},
                              .onClick = [p] { p->AdButtonClick(); }});
  p->numberText = label(card, {.name = "NumberText",
                               .fontSize = type::Heading,
                               .style = FontStyle::Bold,
                               .color = Palette::gold,
                               .anchor = Anchor::Bottom,
                               .pos = {150, 80},
                               .size = {150, 80}});
  p->closeButton = button(card, {.name = "CloseButton",
                                 .text = "Close",
                                 .style = ButtonStyle::Ghost,
                                 .anchor = Anchor::Bottom,
                                 .pos = {350, 50},
                                 .size = {200, 140},
                                 .onClick = [p] { p->CloseButtonClick(); }});
  p->goTips = tips(card, {.name = "Tips",
                          .text = "No video right now. Try again in a moment",
                          .icon = Icon::Video,
                          .anchor = Anchor::Bottom,
                          .pos = {0, 300},
                          .size = {780, 110}});
  auto* scope = panel.addComponent<FocusScope>();
  for (NewRewardItem* item : p->goList) scope->add(item->rewardButton);
  // front() relies on the loop above having filled goList. The close button is only the second
  // default, as it is hidden until a card is turned.
  scope->add(p->adButton).add(p->closeButton).defaults({p->goList.front()->rewardButton, p->closeButton});
}

}  // namespace rb
