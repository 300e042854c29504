/*
 * Runs the daily login screen from showing the week's seven cards to leaving for the next screen
 * once a prize is paid. Show takes a snapshot of the reward state, and the cards and buttons are
 * drawn from it. Both the plain and the video button end in Claim, which pays through the profile
 * rules, flips the day's card and then, by way of a scheduled task, closes the screen and picks
 * where to go. Two flags hold this together: isReward says a press may still claim, handingOver_
 * says a claim is paid and its animation is running. The template at the end builds the node tree
 * that the handlers work on.
 */
#include "screens/rewards/LoginRewardUIPanel.h"

#include <cmath>

#include "ads/AdvertisingVideoController.h"
#include "analytics/AnalyticsUtility.h"
#include "boot/Launch.h"
#include "platform/core/Assert.h"
#include "platform/core/Input.h"
#include "platform/core/Time.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "platform/scene/RectTransform.h"
#include "platform/scene/Ui.h"
#include "profile/GameCacheData.h"
#include "screens/common/ScreenServices.h"
#include "screens/common/TokensUIPanel.h"
#include "screens/rewards/RewardsCommon.h"
#include "screens/rewards/RewardsPorts.h"
#include "ui/Focus.h"
#include "ui/InternalUIRootUIPanel.h"
#include "ui/UIAnimation.h"
#include "ui/kit/Kit.h"

namespace rb {

namespace {

// Covers both halves of the flip, so the card is edge-on after about 0.225 s.
constexpr float kDayFlipSeconds = 0.45f;
// A song or role day has no gold to fly: the flipped card stays in sight this long.
constexpr float kShowPrizeSeconds = 0.7f;

// Falls back to "New Song" when the profile, the level row or its title is missing, so a song day
// does not show an empty caption.
std::string SongTitle(const std::string& musicPath) {
  GameCacheData* profile = screens::Profile();
  const datatable_level* row = profile ? profile->GetMusicInfoItem(musicPath) : nullptr;
  return row && !row->musicName.empty() ? row->musicName : std::string("New Song");
}

}  // namespace

// ---- one day ----------------------------------------------------------------------------------

void LoginRewardItem::Init(const LandReward& slot, int index) {
  // A slot without a positive id is numbered by its position: id 0 at index 2 reads "Day 3".
  if (dayText) dayText->text = "Day " + std::to_string(slot.id > 0 ? slot.id : index + 1);
  kit::Icon icon = kit::Icon::Gift;
  Color tint = kit::Palette::textPrimary;
  std::string amount, name;
  // Fills either amount or name, not both, because the two labels sit at the same place on the
  // card. The unused one is written as an empty string, which also clears what an earlier week
  // left there.
  switch (slot.landRweardType) {
    case LandRweardType::Diamond:
      icon = kit::Icon::Coin;
      tint = kit::Palette::gold;
      amount = "X" + std::to_string(slot.diamondNumber);
      break;
    case LandRweardType::Role:
      icon = kit::Icon::Person;
      tint = kit::Palette::diamond;
      name = "New Role";
      break;
    case LandRweardType::Music:
      icon = kit::Icon::Music;
      tint = kit::Palette::success;
      name = SongTitle(slot.musicName);
      break;
    // Other prize types keep the gift icon and show no text.
    default: break;
  }
  if (iconText) {
    iconText->text = kit::glyph(icon);
    iconText->color = tint;
  }
  if (amountText) amountText->text = amount;
  if (nameText) nameText->text = name;
}

// Puts the card in a resting state whatever it was doing. A flip in progress is killed first and
// the face scale restored, otherwise a screen reopened in mid-flip would keep a squeezed card.
void LoginRewardItem::SetState(bool claimed, bool current) {
  claimed_ = claimed;
  flip_.kill();
  if (goFace) goFace->setLocalScale({1, 1, 1});
  if (goClaimed) goClaimed->setActive(claimed);
  if (goHighlight) goHighlight->setActive(current);
  current_ = current;
  // Starting the phase at 0 makes the sine 0 as well, so the breathing begins at scale 1 without a
  // jump.
  pulse_ = 0;
  node()->setLocalScale({1, 1, 1});
}

// Today's day breathes gently until it is claimed.
void LoginRewardItem::update() {
  // The flip has its own pop, so the breathing stays out of its way.
  if (!current_ || flip_.isActive()) return;
  pulse_ += Time::unscaledDeltaTime();
  // Swings between 0.965 and 1.035, one breath taking about 1.26 s (2π / 5). Unscaled time keeps
  // it moving while the game time is stopped.
  const float s = 1.f + 0.035f * std::sin(pulse_ * 5.f);
  node()->setLocalScale({s, s, 1});
}

// Clears current_ and resets the slot's scale before the flip starts, so the breathing does not
// resume when it ends. `done` is moved into the completion handler and may be empty.
void LoginRewardItem::PlayClaim(std::function<void()> done) {
  if (goHighlight) goHighlight->setActive(false);
  current_ = false;
  node()->setLocalScale({1, 1, 1});
  flip_.kill();
  Node* face = goFace ? goFace : node();
  // Half a turn to its edge, the check mark goes on, and back with an overshoot.
  flip_ = tween::value(0.f, 1.f,
                       [this, face](float t) {
                         // The width falls from 1 to 0 in the first half and grows back in the
                         // second: t = 0.25 gives 0.5, t = 0.5 gives 0, t = 0.75 gives 0.5.
                         const float edge = t < 0.5f ? 1.f - 2.f * t : 2.f * t - 1.f;
                         // Turns the check mark on once, at the first step past the middle, when
                         // the card is thin enough to hide the change.
                         if (t >= 0.5f && !claimed_) {
                           claimed_ = true;
                           if (goClaimed) goClaimed->setActive(true);
                         }
                         // Swells along a half sine: 1 at both ends and 1.18 at the middle of the
                         // turn.
                         const float pop = 1.f + 0.18f * std::sin(t * 3.14159265f);
                         // The floor of 0.02 keeps a sliver of the card in sight instead of a zero
                         // width. At t = 0.25 the pop is about 1.127, so the face is about 0.56
                         // wide and 1.127 high.
                         face->setLocalScale({std::max(edge, 0.02f) * pop, pop, 1});
                       },
                       {.duration = kDayFlipSeconds,
                        .ease = Ease::Linear,
                        .timeMode = TimeMode::Unscaled,
                        .link = this,
                        .onComplete = [this, face, done = std::move(done)] {
                          // Sets the final look again, so the result does not depend on which
                          // steps the tween happened to hit, and only then reports to the caller.
                          face->setLocalScale({1, 1, 1});
                          claimed_ = true;
                          if (goClaimed) goClaimed->setActive(true);
                          if (done) done();
                        }});
}

// ---- showing ----------------------------------------------------------------------------------

void LoginRewardUIPanel::Show(bool auto_) {
  // Rebuilds the whole screen on each opening. The pending close of an earlier claim is cancelled
  // first, because it would otherwise run AfterClaim and hide the screen just opened.
  GameCacheData* profile = screens::Profile();
  if (!RB_VERIFY_MSG(profile, "the login reward was opened without a profile")) return;
  close_.cancel();
  handingOver_ = false;
  videoOut_ = false;
  isAuto = auto_;
  rewards::ShowTokens(true);
  if (InternalUIRootUIPanel* root = InternalUIRootUIPanel::Instance;
      root && root->HasPanel(InternalUIRootUIPanel::kTokensUIPanel))
    root->GetTokensUIPanel()->CurrencyData();
  if (goTips) goTips->node()->setActive(false);

  // The cards, the buttons and the claim handlers all read this snapshot; it must be in place
  // before any of them is set up.
  state_ = OpenLoginReward(*profile);
  isReward = state_.claimable;
  if (!state_.bonus) {
    // No track in the content: nothing to offer, the screen only closes.
    isReward = false;
    loginRewardItem = nullptr;
  } else {
    loginBonus = *state_.bonus;
  }
  node()->setActive(true);
  node()->setAsLastSibling();
  if (entry) entry->Play({}, 0);

  // The week counts from 0, so week 0 is shown as "Week 1".
  if (weekText) weekText->text = "Week " + std::to_string(state_.week + 1);
  // The seventh day: the large role card for a role, else the large gold card.
  const bool roleSeventh =
      state_.bonus && state_.bonus->SevenDay.landRweardType == LandRweardType::Role && !state_.lastWeek;
  // Both large cards occupy the same spot, so exactly one is switched on. With lastWeek set the
  // gold card is used even when the seventh prize is a role.
  if (sevenDayRole) sevenDayRole->node()->setActive(roleSeventh);
  if (sevenDayGold) sevenDayGold->node()->setActive(!roleSeventh);
  // Must come before the loop below, which fills and marks the seventh day through this array.
  alItem[6] = roleSeventh ? sevenDayRole : sevenDayGold;

  const int d = state_.day;
  for (int i = 0; i < 7; ++i) {
    LoginRewardItem* item = alItem[static_cast<size_t>(i)];
    if (!item) continue;
    if (state_.bonus) item->Init(state_.bonus->Day(i), i);
    // A week's claims stand at d: the days before are claimed; after the seventh claim of a
    // week the whole week shows as claimed until the next day starts the next one.
    const bool weekDone = !isReward && profile->LoginRewardUnlockNumber() >= 7;
    // With day 3 claimable, cards 0 to 2 are claimed, card 3 glows and cards 4 to 6 stay plain.
    // Nothing glows when there is no claim to make.
    item->SetState(i < d || weekDone, isReward && i == d);
  }
  loginRewardItem = state_.bonus ? alItem[static_cast<size_t>(d)] : nullptr;
  SetButtons();

  // Counts an offer of the doubling video, which exists only on a claimable gold day.
  if (isReward && state_.bonus && state_.bonus->Day(d).landRweardType == LandRweardType::Diamond)
    AnalyticsUtility::Track_Ads_Show("AdDailyDouble", screens::CurrentSongId());
  // Reported just for automatic openings, with the day counted from 1.
  if (isAuto && state_.bonus)
    AnalyticsUtility::Track_LoginUI(d + 1, LoginRewardKind(state_.bonus->Day(d).landRweardType));
}

// Derives the buttons from isReward, handingOver_ and the snapshot, so it has to be called after a
// change to any of them that should be seen. While a prize is being handed over all three buttons
// are hidden.
void LoginRewardUIPanel::SetButtons() {
  const bool gold = state_.bonus && state_.bonus->Day(state_.day).landRweardType == LandRweardType::Diamond;
  if (rewardButton) {
    rewardButton->node()->setActive(isReward);
    // Alone it stands in the middle; beside the video it takes the left half.
    rewardButton->node()->rectTransform()->anchoredPosition.x = gold ? -215.f : 0.f;
  }
  if (doubleRewardButton) doubleRewardButton->node()->setActive(isReward && gold);
  // With a day still to claim there is no close button: the way out is through the claim.
  if (closeButton) closeButton->node()->setActive(!isReward && !handingOver_);
}

// ---- claiming ---------------------------------------------------------------------------------

void LoginRewardUIPanel::RewardButtonClick() {
  // isReward is also false while a video is out, so the plain prize cannot be taken alongside the
  // doubled one.
  if (!isReward || handingOver_) return;
  Claim(1);
}

// Clears isReward before anything else, which blocks further presses on both claim buttons. The
// buttons are not refreshed here, so the close button stays hidden during the video. Each outcome
// then either claims or restores isReward from the snapshot.
void LoginRewardUIPanel::DoubleRewardButtonClick() {
  if (!isReward || handingOver_ || videoOut_) return;
  isReward = false;
  AnalyticsUtility::Track_Ads_Show("AdDailyDouble", screens::CurrentSongId());
  // A debug session pays the double at once, without playing a video.
  if (screens::IsDebug()) {
    PlayVideoRewards();
    return;
  }
  AdvertisingVideoController* ads = AdvertisingVideoController::Instance;
  if (!ads) {
    // Without an advert controller the press ends like a failed video: the tip shows and the day
    // can be claimed again.
    FilailTap();
    return;
  }
  videoOut_ = true;
  ads->PlayAdvertisingDataTrack("AdDailyDouble", screens::CurrentSongId(), SceneType::Internal);
  // The advert may answer after the level (and this screen) went: the handlers hold it weakly.
  Ref<LoginRewardUIPanel> self(this);
  ads->PlayAdvertising(
      RewardADScene::Login_Reward,
      [self] {
        if (LoginRewardUIPanel* p = self.get()) p->PlayVideoRewards();
      },
      [self] {
        if (LoginRewardUIPanel* p = self.get()) p->FilailTap();
      },
      {},
      [self] {
        // Closed without the reward: the day can still be claimed.
        LoginRewardUIPanel* p = self.get();
        if (!p) return;
        // This can also arrive after the reward was paid. handingOver_ is then set, and the claim
        // must not be opened again.
        p->videoOut_ = false;
        if (!p->handingOver_) {
          p->isReward = p->state_.claimable;
          p->SetButtons();
        }
      });
}

void LoginRewardUIPanel::PlayVideoRewards() {
  videoOut_ = false;
  // A reward that answers while a claim is already being handed over is dropped, so the day is not
  // claimed a second time.
  if (handingOver_) return;
  Claim(2);
}

// Shows the tip and offers the day again. It restores state_.claimable rather than plain true,
// because Claim clears that field and a day already taken must stay closed.
void LoginRewardUIPanel::FilailTap() {
  videoOut_ = false;
  if (goTips) goTips->Replay();
  if (!handingOver_) {
    isReward = state_.claimable;
    SetButtons();
  }
}

// Pays first and animates afterwards: the profile is settled before the card starts to turn, so
// leaving during the animation does not undo the claim. `multiple` is 1 for the plain prize and 2
// after a video, and `paid` brings back the day and the gold to show.
void LoginRewardUIPanel::Claim(int multiple) {
  GameCacheData* profile = screens::Profile();
  LoginRewardPaid paid;
  isReward = false;
  if (!profile || !ClaimLoginReward(*profile, multiple, paid)) {
    // Claimed already (a second press, or the day was taken in the meantime): the track as
    // it stands, with the close button.
    state_ = profile ? PeekLoginReward(*profile) : LoginRewardState{};
    // Forced off whatever the fresh look at the profile says, so this path ends with the close
    // button and not with another claim.
    state_.claimable = false;
    SetButtons();
    return;
  }
  // Set before SetButtons, which would otherwise show the close button now that isReward is false.
  handingOver_ = true;
  state_.claimable = false;
  SetButtons();
  // The card is chosen by the day the claim reports, which must lie in 0 to 6.
  LoginRewardItem* item = alItem[static_cast<size_t>(paid.day)];
  // The flip and the gold flight may finish after the screen is gone, so their handlers go through
  // this weak reference and do nothing then.
  Ref<LoginRewardUIPanel> self(this);
  auto landed = [self] {
    // AfterClaim hides the panel, so it waits for the next frame instead of running inside the
    // animation's callback. The task is kept in close_, which lets Show, Hide and onDestroy cancel
    // it.
    if (LoginRewardUIPanel* p = self.get())
      p->close_ = Engine::current().scheduler().nextFrame(p, [p] { p->AfterClaim(); });
  };
  auto flown = [self, paid, item, landed] {
    LoginRewardUIPanel* p = self.get();
    if (!p) return;
    // Gold flies only when the player opened the screen by its button. On an automatic opening the
    // currency bar is just refreshed, and the card stays for the same 0.7 s as a song or a role.
    if (paid.gold > 0 && !p->isAuto) {
      rewards::SettlementGoldAnimator(screens::CanvasPoint(item ? item->node() : p->node()), landed);
    } else {
      if (paid.gold > 0) rewards::RefreshTokens();
      p->close_ = Engine::current().scheduler().after(
          p, kShowPrizeSeconds, [p] { p->AfterClaim(); }, TimeMode::Unscaled);
    }
  };
  // Without a card there is no flip to wait for, so the next step runs at once and the screen
  // still closes.
  if (item)
    item->PlayClaim(flown);
  else
    flown();
}

// After a claim the screen closes into the event of the day: the board or dice game while it
// still has steps to climb, else the home screen's choice of a push offer or the challenge.
void LoginRewardUIPanel::AfterClaim() {
  // Hidden before the next screen opens. isAuto survives Hide and still feeds the choice below.
  Hide();
  GameCacheData* profile = screens::Profile();
  if (!profile) return;
  switch (MonopolyPlayDiceInit(*profile, isAuto, Launch::IsShowMonopoly())) {
    case AfterClaimScreen::Monopoly:
      RewardsPorts::openMonopoly();
      AnalyticsUtility::Track_ChrisActivity_In("Login");
      break;
    case AfterClaimScreen::PlayDice:
      RewardsPorts::openPlayDice();
      AnalyticsUtility::Track_EventsActivity_In("Login");
      break;
    case AfterClaimScreen::PushOrChallenge: RewardsPorts::pushOrChallengeLevelShow(); break;
  }
}

// Settles the active board before looking at isAuto, so a claim made from the button fixes that
// choice too, although it then leads to PushOrChallenge.
LoginRewardUIPanel::AfterClaimScreen LoginRewardUIPanel::MonopolyPlayDiceInit(GameCacheData& profile, bool isAuto,
                                                                              bool isShowMonopoly) {
  // The board game's two weeks end in the dice game, never the other way: the choice stands
  // once made (the home screen's rule, which the switch does not undo).
  const int active = profile.DecideMonopolyOrPlayDice(isShowMonopoly);
  // A board is open while its progress number is below its count of entries: with 30 entries, 29
  // is still open and 30 is finished.
  const bool boardOpen = profile.SieveNumber() < static_cast<int>(profile.monopolyDatas.size());
  const bool diceOpen = profile.SievePlayDiceNumber() < static_cast<int>(profile.playDiceDatas.size());
  // Just the active board is checked. When that one is finished the other is not tried in its
  // place.
  if (!isAuto || !(active == 0 ? boardOpen : diceOpen)) return AfterClaimScreen::PushOrChallenge;
  if (active == 0) return AfterClaimScreen::Monopoly;
  const auto day = profile.BoardDayNumber(BoardKind::PlayDice);
  // The dice game has a day limit on top of its steps: day 13 still opens it, day 14 does not. A
  // missing day number counts as within the limit.
  return !day || *day < 14 ? AfterClaimScreen::PlayDice : AfterClaimScreen::PushOrChallenge;
}

void LoginRewardUIPanel::CloseButtonClick() {
  // Repeats the rule that hides the close button, since the window's own close callback and the
  // Escape key also come through here.
  if (isReward || handingOver_) return;
  Hide();
}

void LoginRewardUIPanel::Hide() {
  // Drops a pending AfterClaim, which would otherwise open the next screen after this one was
  // closed.
  close_.cancel();
  handingOver_ = false;
  node()->setActive(false);
}

void LoginRewardUIPanel::update() {
  if (!Input::keyPressed(Key::Escape)) return;
  // Escape works only while the close button is in view, so it cannot skip a waiting claim.
  // TakeKey is tested last, so the key is not asked for when this screen has no use for it.
  if (closeButton && closeButton->node()->activeInHierarchy() && focus::TakeKey(node())) CloseButtonClick();
}

// The scheduled task holds a plain pointer to this panel, so it must not outlive it.
void LoginRewardUIPanel::onDestroy() { close_.cancel(); }

// ---- the template -----------------------------------------------------------------------------

namespace {

// Builds one card in two layers: the slot, which breathes, and the face inside it, which flips.
// The highlight hangs on the slot and the check mark on the face, so the mark turns with the card
// and the glow does not. The returned card has neither switched on until SetState decides.
LoginRewardItem* BuildDay(Node* parent, const std::string& name, Vec2 pos, Vec2 size, bool large, Color frame) {
  using namespace kit;
  Node* slot = box(parent, name, Anchor::Center, pos, size);
  auto* item = slot->addComponent<LoginRewardItem>();
  item->isLarge = large;
  // 24 units larger than the card, which leaves a rim of 12 on each side.
  item->goHighlight = kit::panel(slot, {.name = "Highlight",
                                        .anchor = Anchor::Center,
                                        .size = {size.x + 24, size.y + 24},
                                        .color = Palette::gold.withAlpha(0.6f),
                                        .radius = radius::Large + 8,
                                        .blocksClicks = false});
  Node* face = kit::panel(slot, {.name = "Face",
                                 .anchor = Anchor::Center,
                                 .size = size,
                                 .color = Palette::surfaceRaised,
                                 .radius = radius::Medium,
                                 .outline = frame,
                                 .outlineWidth = 4,
                                 .gradientBottom = Palette::surface,
                                 .blocksClicks = false});
  item->goFace = face;
  item->dayText = label(face, {.name = "DayText",
                               .text = "Day",
                               .fontSize = type::Label,
                               .style = FontStyle::Bold,
                               .color = Palette::textSecondary,
                               .anchor = Anchor::Top,
                               .pos = {0, -12},
                               .size = {size.x - 20, 56}});
  const float iconSize = large ? 170.f : 110.f;
  item->iconText = icon(face, {.name = "Head",
                               .icon = Icon::Gift,
                               .size = iconSize,
                               .anchor = large ? Anchor::Left : Anchor::Center,
                               .pos = large ? Vec2{60 + iconSize / 2, -10} : Vec2{0, 6}});
  // Shared by the amount and the name, as Init fills one of them. A small card of 270 by 300 puts
  // the text at y = -100 and 254 wide; the large one of 870 by 260 puts it right of the icon and
  // 570 wide.
  const Vec2 textAt = large ? Vec2{110, -10} : Vec2{0, -size.y / 2 + 50};
  const Vec2 textSize = large ? Vec2{size.x - 300, 90} : Vec2{size.x - 16, 64};
  item->amountText = label(face, {.name = "AmountText",
                                  .fontSize = large ? type::Heading : type::Body,
                                  .style = FontStyle::Bold,
                                  .color = Palette::gold,
                                  .pos = textAt,
                                  .size = textSize,
                                  .bestFit = true,
                                  .shadow = true});
  item->nameText = label(face, {.name = "NameText",
                                .fontSize = large ? type::Body : type::Caption,
                                .style = FontStyle::Bold,
                                .pos = textAt,
                                .size = textSize,
                                .bestFit = true});
  Node* claimed = kit::panel(face, {.name = "Claimed",
                                    .anchor = Anchor::Center,
                                    .size = size,
                                    .color = Palette::background.withAlpha(0.62f),
                                    .radius = radius::Medium,
                                    .blocksClicks = false});
  icon(claimed, {.name = "Check", .icon = Icon::Check, .size = large ? 150.f : 110.f, .color = Palette::success});
  item->goClaimed = claimed;
  claimed->setActive(false);
  item->goHighlight->setActive(false);
  return item;
}

}  // namespace

// Builds the tree once and stores the pointers that Show and the handlers use. The button
// callbacks capture the panel component directly, as the buttons are part of its own tree.
void LoginRewardUIPanel::BuildTemplate(Node& panel) {
  using namespace kit;
  panel.rectTransform()->stretch();
  auto* p = panel.addComponent<LoginRewardUIPanel>();
  Popup pop =
      popup(&panel,
            {.name = "Window", .title = "Daily login", .size = {980, 1480}, .onClose = [p] { p->CloseButtonClick(); }});
  p->closeButton = pop.closeButton;
  p->entry = pop.entry;
  Node* card = pop.card;
  p->weekText = label(card, {.name = "WeekText",
                             .text = "Week 1",
                             .fontSize = type::Label,
                             .color = Palette::textMuted,
                             .anchor = Anchor::Top,
                             .pos = {0, -130},
                             .size = {600, 56}});
  const Vec2 small{270, 300};
  for (int i = 0; i < 6; ++i) {
    // Lays six days out in two rows of three, with x at -300, 0 and 300 and y at 330 and 0. Day 5
    // (i = 4) has column 1 and row 1 and lands at (0, 0).
    const int col = i % 3, row = i / 3;
    const Vec2 at{static_cast<float>(col - 1) * 300.f, 330.f - static_cast<float>(row) * 330.f};
    p->alItem[static_cast<size_t>(i)] =
        BuildDay(card, "Day" + std::to_string(i + 1), at, small, false, Palette::outline);
  }
  const Vec2 large{870, 260};
  p->sevenDayGold = BuildDay(card, "SevenDayGold", {0, -340}, large, true, Palette::gold);
  p->sevenDayRole = BuildDay(card, "SevenDayRole", {0, -340}, large, true, Palette::diamond);
  p->sevenDayRole->node()->setActive(false);
  // A starting value so that the array is full; Show picks the gold or the role card anew on each
  // opening.
  p->alItem[6] = p->sevenDayGold;

  // At 410 wide and 215 either side of the middle, the two buttons leave a gap of 20 between them.
  // SetButtons moves this one to the middle on days without a video.
  p->rewardButton = button(card, {.name = "RewardButton",
                                  .text = "Claim",
                                  .icon = Icon::Gift,
                                  .style = ButtonStyle::Primary,
                                  .anchor = Anchor::Bottom,
                                  .pos = {-215, 60},
                                  .size = {410, 140},
                                  .onClick = [p] { p->RewardButtonClick(); }});
  p->doubleRewardButton = button(card, {.name = "DoubleRewardButton",
                                        .text = "Claim x2",
                                        .icon = Icon::Video,
                                        .style = ButtonStyle::Video,
                                        .anchor = Anchor::Bottom,
                                        .pos = {215, 60},
                                        .size = {410, 140},
                                        .onClick = [p] { p->DoubleRewardButtonClick(); }});
  p->goTips = tips(card, {.name = "Tips",
                          .text = "No video right now. Try again in a moment",
                          .icon = Icon::Video,
                          .anchor = Anchor::Bottom,
                          .pos = {0, 230},
                          .size = {780, 110}});
  // The video is the player's choice: a bare Enter claims the plain prize.
  panel.addComponent<FocusScope>()
      ->add(p->rewardButton)
      .add(p->doubleRewardButton)
      .add(p->closeButton)
      .defaults({p->rewardButton, p->closeButton});
}

}  // namespace rb
