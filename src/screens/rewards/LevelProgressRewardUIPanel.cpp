/*
 * Runs a two-card scratch draw: the player pays with gold, a video or a free draw, then rubs two
 * covers off to be paid for each card. Show opens the screen and builds the prize pool, ResetData
 * takes the price and deals two prizes, and scratch progress leads through PayCard to
 * DrawCompleted, which brings the payment buttons back. drawing_ spans a draw from its payment to
 * its second paid card, while isShow marks the big prize pop-up, which holds up scratching and
 * closing. Roles and songs won are remembered until closing acts on them, and the last part builds
 * the node tree that the methods work on.
 */
#include "screens/rewards/LevelProgressRewardUIPanel.h"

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
#include "platform/scene/ScratchSurface.h"
#include "platform/scene/Ui.h"
#include "profile/GameCacheData.h"
#include "screens/common/RewardedVideo.h"
#include "screens/common/ScreenServices.h"
#include "screens/rewards/RewardsCommon.h"
#include "screens/rewards/RewardsPorts.h"
#include "ui/Focus.h"
#include "ui/UIAnimation.h"
#include "ui/kit/Kit.h"

namespace rb {

namespace {

// How one kind of prize is painted. The tint colours both the icon and the amount text, and the
// two face colours are the top and bottom of the card's gradient.
struct Look {
  kit::Icon icon;
  Color tint, face, faceBottom;
};

// Types without a case of their own, None among them, fall to the heart, which goes with the
// consolation text that InitData picks in its own default branch.
Look LookOf(LandRweardType type) {
  using kit::Palette;
  switch (type) {
    case LandRweardType::Diamond: return {kit::Icon::Coin, Palette::surface, Palette::gold, Palette::goldDark};
    case LandRweardType::Role: return {kit::Icon::Person, Palette::textPrimary, Palette::diamondDark, Palette::surface};
    case LandRweardType::Music: return {kit::Icon::Music, Palette::textPrimary, Palette::videoDark, Palette::surface};
    case LandRweardType::Free:
      return {kit::Icon::Replay, Palette::textPrimary, Palette::accentDark(0), Palette::surface};
    default: return {kit::Icon::Heart, Palette::textSecondary, Palette::surfaceRaised, Palette::surface};
  }
}

void SetActive(Button* b, bool on) {
  if (b) b->node()->setActive(on);
}

}  // namespace

// ---- one card ---------------------------------------------------------------------------------

void ScratchCardManager::InitData(const GuagualeReward& prize) {
  // Runs when a pair is dealt, and again from PayCard when the payout differs from the deal, so it
  // touches only the face and texts and leaves the cover and the card's state alone.
  const Look look = LookOf(prize.landRweardType);
  if (head) {
    head->text = kit::glyph(look.icon);
    head->color = look.tint;
  }
  if (Image* img = face ? face->getComponent<Image>() : nullptr) {
    img->color = look.face;
    img->gradientBottom = look.faceBottom;
  }
  std::string amount;
  // Gold of 250 reads "+250". Songs and free draws have no number to show, so their caption text
  // also serves as the large line.
  switch (prize.landRweardType) {
    case LandRweardType::Diamond: amount = "+" + std::to_string(prize.diamondNumber); break;
    case LandRweardType::Role: amount = "Limited Role"; break;
    case LandRweardType::Music:
    case LandRweardType::Free: amount = prize.cotent; break;
    default: amount = "Keep up the good work"; break;
  }
  if (amountText) {
    amountText->text = amount;
    amountText->color = look.tint;
  }
  if (cotentText) cotentText->text = prize.cotent;
}

// Makes a card ready for a new prize. isEndShow has to drop here, because EnableScratchCard passes
// over a card that still has it set. The pop animation is stopped before the scale goes back to 1,
// or it would go on writing its own scale.
void ScratchCardManager::ResetScratchCard() {
  pop_.kill();
  isEndShow = false;
  landRweardType = LandRweardType::None;
  if (face) face->setLocalScale({1, 1, 1});
  // The caption under the card names the prize, so it stays hidden until EndAnimator reveals it.
  if (cotentText) cotentText->node()->setActive(false);
  if (Card) {
    Card->node()->setActive(true);
    Card->reset();
    Card->setInputEnabled(true);
  }
}

void ScratchCardManager::DisableScratchCard() {
  if (Card) Card->setInputEnabled(false);
}

void ScratchCardManager::EnableScratchCard() {
  // A card already revealed stays closed to input, so turning scratching back on after the big
  // prize pop-up reaches just the card that is still covered.
  if (Card && !isEndShow) Card->setInputEnabled(true);
}

// Reveals the card once it has paid: input goes off, the rest of the cover is cleared and the
// caption appears. isEndShow then keeps the card shut until the next ResetScratchCard.
void ScratchCardManager::EndAnimator() {
  isEndShow = true;
  if (Card) {
    Card->setInputEnabled(false);
    Card->clear();
  }
  if (cotentText) cotentText->node()->setActive(true);
  if (!face) return;
  // The face jumps to 1.25 and settles to 1 in 0.4 s. OutBack overshoots its target, so the face
  // dips slightly below 1 before it rests. Unscaled time keeps this going while game time is
  // stopped.
  face->setLocalScale({1.25f, 1.25f, 1});
  pop_ = tween::scale(face, 1.f, {.duration = 0.4f, .ease = Ease::OutBack, .timeMode = TimeMode::Unscaled});
}

// ---- opening ----------------------------------------------------------------------------------

void LevelProgressRewardUIPanel::start() {
  progress_ += cards[0]->Card->onProgress.add([this](float p) { RewardOneClick(p); });
  progress_ += cards[1]->Card->onProgress.add([this](float p) { RewardTwoClick(p); });
}

void LevelProgressRewardUIPanel::Show() {
  GameCacheData* profile = screens::Profile();
  if (!RB_VERIFY_MSG(profile, "the lucky draw was opened without a profile")) return;
  const std::string song = screens::CurrentSongId();
  AnalyticsUtility::Track_Ads_Show("AdTicket", song);
  AnalyticsUtility::Track_Scratch_UI();
  profile->ShowBanner("Other", song);
  // A draw this run left unpaid (the screen's level went in the middle) pays before a new one.
  if (luckydraw::SettleInterruptedDraw(*profile) > 0) rewards::RefreshTokens();
  rewards::ShowTokens(true);
  node()->setActive(true);
  node()->setAsLastSibling();

  drawing_ = false;
  videoOut_ = false;
  // Read after the interrupted draw is settled, so that a change the settlement makes to the count
  // is already included when IdleButtons chooses the buttons.
  freeNumber = luckydraw::FreeDraws(*profile);
  isShow = false;
  if (goBigPrize) goBigPrize->setActive(false);
  SetScratching(true);
  IdleButtons();
  StartCloseDelay();
  // The label comes from the same gold field that GoldButtonClick compares with the player's
  // balance, so the price shown and the price checked agree. It replaces the text set in the
  // template.
  if (goldText) goldText->text = "X" + std::to_string(gold);
  allGuagualeReward = luckydraw::BuildPool(*profile, Random::global());
  Previews();
  if (goLottery) goLottery->setActive(false);
  // The wins belong to one visit. Left over from an earlier one, they would make closing select a
  // role or open the song list again, and would make the first draw refresh a pool that has just
  // been built.
  isRole = isMusic = false;
  roleAssetsSum.clear();
  musicWon.clear();
  scratchNumber = 0;
  smallGold_ = {};
}

// Reads the pool, so Show calls it after BuildPool.
void LevelProgressRewardUIPanel::Previews() {
  bool role = false, song = false;
  for (const GuagualeReward& p : allGuagualeReward) {
    role = role || p.landRweardType == LandRweardType::Role;
    song = song || p.landRweardType == LandRweardType::Music;
  }
  // A kind the pool holds none of shows dimmed: there is nothing of it left to win.
  if (rolePreview) rolePreview->color = role ? kit::Palette::diamond : kit::Palette::disabled;
  if (musicPreview) musicPreview->color = song ? kit::Palette::success : kit::Palette::disabled;
}

// Free draws take the place of both paid buttons. With freeNumber at 2 the free button and "Free
// draws: 2" show while gold and video are hidden; at 0 it is the other way round. Callers update
// freeNumber first.
void LevelProgressRewardUIPanel::IdleButtons() {
  const bool free = freeNumber > 0;
  SetActive(freeButton, free);
  SetActive(adButton, !free);
  SetActive(goldButton, !free);
  if (freeText) {
    freeText->node()->setActive(free);
    freeText->text = "Free draws: " + std::to_string(freeNumber);
  }
  if (hintText) hintText->node()->setActive(false);
}

// Hides the close button at once and brings it back after kCloseDelay. Cancelling the earlier
// timer makes a repeated call start the wait afresh, instead of letting the old timer show the
// button early.
void LevelProgressRewardUIPanel::StartCloseDelay() {
  closeTimer_.cancel();
  SetActive(closeButton, false);
  closeTimer_ = Engine::current().scheduler().after(
      this, kCloseDelay, [this] { SetActive(closeButton, true); }, TimeMode::Unscaled);
}

// Switches both cards together, though switching on still leaves out a revealed card, because
// EnableScratchCard checks for that.
void LevelProgressRewardUIPanel::SetScratching(bool on) {
  for (ScratchCardManager* c : cards)
    if (c) on ? c->EnableScratchCard() : c->DisableScratchCard();
}

// ---- paying for a draw ------------------------------------------------------------------------

void LevelProgressRewardUIPanel::AdButtonClick() {
  if (drawing_ || videoOut_) return;
  PlayVideo("AdTicket", [](LevelProgressRewardUIPanel& p) { p.ResetData(luckydraw::Price::Video); });
}

// Shared by the draw and the doubling of a big prize; paid is what the finished video buys. The
// flag's address goes along as .out, and each of the three callbacks lowers the flag, since while
// it is up both video buttons and Collect ignore clicks.
void LevelProgressRewardUIPanel::PlayVideo(const char* track, std::function<void(LevelProgressRewardUIPanel&)> paid) {
  screens::PlayRewardedVideo<LevelProgressRewardUIPanel>(
      this,
      {.placement = RewardADScene::Level_Progress_Reward,
       .track = track,
       .song = screens::CurrentSongId(),
       .out = &videoOut_},
      [paid](LevelProgressRewardUIPanel& p) {
        p.videoOut_ = false;
        paid(p);
      },
      [](LevelProgressRewardUIPanel& p) {
        p.videoOut_ = false;
        // Nothing is granted on this path. For a big prize the pop-up stays open, so the player
        // can try the video again or collect the single amount.
        if (p.goTips) p.goTips->Replay();
      },
      [](LevelProgressRewardUIPanel& p) { p.videoOut_ = false; });
}

void LevelProgressRewardUIPanel::GoldButtonClick() {
  if (drawing_) return;
  GameCacheData* profile = screens::Profile();
  // An early check that gives the tip without dealing. The charge itself is left to StartDraw,
  // which can still refuse, and ResetData then plays the same tip.
  if (!profile || profile->PlayerGold() < gold) {
    if (goGoldTips) goGoldTips->Replay();
    return;
  }
  ResetData(luckydraw::Price::Gold);
}

void LevelProgressRewardUIPanel::FreeButtonClick() {
  if (drawing_ || freeNumber <= 0) return;
  ResetData(luckydraw::Price::Free);
}

// Every way of paying ends here. Nothing on the screen changes until StartDraw has accepted the
// price and the two prizes; after that the pool is committed, the cards are refilled and the draw
// counts as running.
void LevelProgressRewardUIPanel::ResetData(luckydraw::Price price) {
  GameCacheData* profile = screens::Profile();
  if (!profile || drawing_) return;
  // A role or song won earlier in this visit is in the player's hands by now, so the pool is
  // brought up to date before the next deal.
  if (isRole || isMusic) luckydraw::RefreshPool(allGuagualeReward, *profile, Random::global(), isRole, isMusic);
  // Dealt on a copy: a price that cannot be paid leaves the pool as it was.
  std::vector<GuagualeReward> pool = allGuagualeReward;
  const auto prizes = luckydraw::Deal(pool, *profile, Random::global());
  // Takes the price and the dealt prizes in one call. PayCard later asks by card number alone, so
  // the prizes passed here must be the same ones, in the same order, that the cards show.
  if (!luckydraw::StartDraw(*profile, price, prizes)) {
    if (price == luckydraw::Price::Gold && goGoldTips) goGoldTips->Replay();
    return;
  }
  allGuagualeReward = std::move(pool);
  if (price == luckydraw::Price::Gold) rewards::RefreshTokens();
  // Read again because this draw may have used up a free one; IdleButtons works from this number
  // when the draw ends.
  freeNumber = luckydraw::FreeDraws(*profile);
  guagualeRewardOne = prizes[0];
  guagualeRewardTwo = prizes[1];
  drawing_ = true;

  // The new pair slides in over where the last one was.
  if (goLottery) {
    goLottery->setActive(true);
    // A slide still running from the last draw would go on writing the same x position, so it is
    // stopped before the pair is put back at 1100.
    slide_.kill();
    RectTransform* rt = goLottery->rectTransform();
    rt->anchoredPosition = {1100, 0};
    slide_ = tween::value(1100.f, 0.f, [rt](float x) { rt->anchoredPosition.x = x; },
                          {.duration = 0.35f, .ease = Ease::OutCubic, .timeMode = TimeMode::Unscaled, .link = this});
  }
  for (size_t i = 0; i < 2; ++i) {
    cards[i]->InitData(prizes[i]);
    cards[i]->ResetScratchCard();
  }
  SetActive(adButton, false);
  SetActive(goldButton, false);
  SetActive(freeButton, false);
  if (freeText) freeText->node()->setActive(false);
  if (hintText) hintText->node()->setActive(true);
  // Arms both cards for payment. Each flag lets its card pay once, and guagualeNumber counts the
  // paid cards up to 2.
  isStartOne = isStartTwo = true;
  guagualeNumber = 0;
  smallGold_ = {};
  // A close timer still running from Show or from the last draw would otherwise bring the close
  // button up in the middle of this one.
  closeTimer_.cancel();
  SetActive(closeButton, false);
  // ResetScratchCard has just switched both cards on, so this has the last word and switches them
  // off again if the big prize pop-up is open.
  SetScratching(!isShow);
}

// ---- paying the cards -------------------------------------------------------------------------

void LevelProgressRewardUIPanel::RewardOneClick(float progress) {
  // Progress goes on being reported after the threshold is reached, so the flag is what keeps one
  // card from paying again. Reaching kPaysAt exactly is enough.
  if (progress >= luckydraw::kPaysAt && isStartOne) PayCard(0);
}

void LevelProgressRewardUIPanel::RewardTwoClick(float progress) {
  if (progress >= luckydraw::kPaysAt && isStartTwo) PayCard(1);
}

// Pays one card, 0 or 1, shows the result and ends the draw after the second. The card's flag
// drops before anything else, so a further progress report during the payout finds it already
// closed.
void LevelProgressRewardUIPanel::PayCard(int card) {
  GameCacheData* profile = screens::Profile();
  (card == 0 ? isStartOne : isStartTwo) = false;
  luckydraw::Paid paid;
  if (!profile || !luckydraw::PayCard(*profile, card, paid)) return;
  ScratchCardManager* holder = cards[static_cast<size_t>(card)];
  holder->landRweardType = paid.type;
  // The payout was gold in place of the dealt prize. The face is redrawn before EndAnimator clears
  // the cover, so that the opened card shows what was really paid.
  if (paid.fallback) {
    GuagualeReward shown;
    shown.landRweardType = LandRweardType::Diamond;
    shown.diamondNumber = paid.gold;
    shown.cotent = luckydraw::Caption(shown, *profile);
    holder->InitData(shown);
  }
  holder->EndAnimator();
  rewards::PlaySound("Star");
  switch (paid.type) {
    case LandRweardType::Diamond:
      if (paid.bigGold) {
        isShow = true;
        goldNumber = paid.gold;
        // Counts cards from 1, so the array index is goldType - 1 and the other card is 2 -
        // goldType.
        goldType = card + 1;
        rewardType = 1;
        if (bigPrizeText) bigPrizeText->text = "X" + std::to_string(paid.gold);
        if (goBigPrize) goBigPrize->setActive(true);
        if (bigPrizeEntry) bigPrizeEntry->Play({}, 0);
        AnalyticsUtility::Track_Ads_Show("AdTicketDouble", screens::CurrentSongId());
        // With the pop-up open the second card must wait: another big prize would overwrite
        // goldNumber and goldType before the first was collected.
        SetScratching(false);
      } else {
        // The gold is already paid; this only notes that the card still owes its coin animation,
        // which FlyCard plays.
        smallGold_[static_cast<size_t>(card)] = paid.gold;
      }
      break;
    case LandRweardType::Role:
      isRole = true;
      // A second role in the same visit replaces the first here, so closing selects the one won
      // last.
      roleAssetsSum = paid.name;
      break;
    case LandRweardType::Music:
      isMusic = true;
      musicWon = paid.name;
      break;
    case LandRweardType::Free: freeNumber = luckydraw::FreeDraws(*profile); break;
    default: break;
  }
  // Comes after the switch because DrawCompleted relies on what it sets: isShow for the coin
  // animation and freeNumber for the buttons.
  if (++guagualeNumber >= 2) DrawCompleted();
}

// Ends the draw and gives the buttons back. If the second card opened the big prize pop-up, the
// coins wait and CollectBigPrize sends them off once the pop-up has closed.
void LevelProgressRewardUIPanel::DrawCompleted() {
  drawing_ = false;
  IdleButtons();
  if (!isShow)
    for (int i = 0; i < 2; ++i) FlyCard(i);
  ++scratchNumber;
  AnalyticsUtility::Track_Scratch_Open(scratchNumber, screens::CurrentSongId());
  StartCloseDelay();
}

// Plays the coin animation for a card at most once per noted amount. The amount serves as a mark:
// above zero means still to play, and it is cleared before the animation starts. The figure itself
// is not passed on, and no gold is added here.
void LevelProgressRewardUIPanel::FlyCard(int card) {
  int& amount = smallGold_[static_cast<size_t>(card)];
  if (amount <= 0) return;
  amount = 0;
  ScratchCardManager* c = cards[static_cast<size_t>(card)];
  rewards::SettlementGoldAnimator(screens::CanvasPoint(c->face ? c->face : c->node()), {});
}

// ---- the big prize pop-up ---------------------------------------------------------------------

void LevelProgressRewardUIPanel::GetRewardButtonClick() {
  if (!isShow || videoOut_) return;
  CollectBigPrize(1);
}

void LevelProgressRewardUIPanel::DoubleRewardButtonClick() {
  if (!isShow || videoOut_) return;
  PlayVideo("AdTicketDouble", [](LevelProgressRewardUIPanel& p) { p.CollectBigPrize(2); });
}

// Closes the pop-up with the prize taken once or twice. Dropping isShow first makes a second call
// do nothing, so the extra gold cannot be added again.
void LevelProgressRewardUIPanel::CollectBigPrize(int times) {
  if (!isShow) return;
  isShow = false;
  GameCacheData* profile = screens::Profile();
  int total = profile ? profile->PlayerGold() : 0;
  // The amount went in when the card paid; the video adds it once more.
  if (profile && times > 1) total = profile->PlayerGoldUpdate(IncreaseOrDecrease::Increase, goldNumber);
  // For a prize of 3000 doubled by video, PayCard put in the first 3000 and the line above adds
  // another 3000, so 6000 is reported. Collected singly, nothing is added and 3000 is reported.
  AnalyticsUtility::Track_Coins_Get(total, goldNumber * times, "ticket", screens::CurrentSongId(), times > 1);
  if (goBigPrize) goBigPrize->setActive(false);
  SetScratching(true);
  smallGold_[static_cast<size_t>(goldType - 1)] = goldNumber * times;
  FlyCard(goldType - 1);
  // If the big prize came second, DrawCompleted held back both animations, so the other card's is
  // played here. With goldType 2 the big one flies from card 0 + 1 and the other from 2 - 2 = 0.
  // If the big prize came first, the other card is still covered and gets its turn in
  // DrawCompleted.
  if (guagualeNumber >= 2) FlyCard(2 - goldType);
}

// ---- closing ----------------------------------------------------------------------------------

void LevelProgressRewardUIPanel::CloseButtonClick() {
  // The button's own visibility is part of the condition, so a call that doesn't come from a click
  // on it also has to wait out the close delay.
  if (drawing_ || isShow || !closeButton || !closeButton->node()->activeSelf()) return;
  closeTimer_.cancel();
  slide_.kill();
  node()->setActive(false);
  GameCacheData* profile = screens::Profile();
  if (profile) profile->HideBanner();
  // Wins take effect on leaving: the last role won is selected and a won song opens the song list.
  // The home chain resumes after both.
  if (isRole && profile) profile->SelectRolePrize(roleAssetsSum, "Ticket");
  if (isMusic) RewardsPorts::openSongList();
  RewardsPorts::resumeHomeChain();
}

// Space, Enter or the controller's south button held rubs the first card still covered along
// its sweep; Escape closes once the close button is up.
void LevelProgressRewardUIPanel::update() {
  // The focus check stands last, so the panel doesn't ask for the key while the close button is
  // hidden.
  if (Input::keyPressed(Key::Escape) && closeButton && closeButton->node()->activeInHierarchy() &&
      focus::TakeKey(node())) {
    CloseButtonClick();
    return;
  }
  if (!drawing_ || isShow) return;
  if (!Input::keyHeld(Key::Space) && !Input::keyHeld(Key::Enter)) return;
  for (int i = 0; i < 2; ++i) {
    const bool open = i == 0 ? isStartOne : isStartTwo;
    ScratchSurface* s = cards[static_cast<size_t>(i)]->Card;
    // Passes over cards that have paid or are closed to input. The break below limits the sweep to
    // one card a frame, so the first card opens before the second is touched.
    if (!open || !s || !s->inputEnabled()) continue;
    s->sweepStep(Time::unscaledDeltaTime());
    break;
  }
}

void LevelProgressRewardUIPanel::onDestroy() {
  // The timer and the progress handlers hold this panel's pointer and the slide holds a node's
  // transform, so all three are released before the panel goes away.
  closeTimer_.cancel();
  slide_.kill();
  progress_.clear();
}

// ---- the template -----------------------------------------------------------------------------

namespace {

// Builds one card: the prize face, a cover of the same size over it, and a caption beneath. The
// root is 400 + 90 = 490 high, and the extra 90 gives the 80 high caption its room below the face.
ScratchCardManager* BuildCard(Node* parent, const std::string& name, Vec2 pos) {
  using namespace kit;
  const Vec2 size{860, 400};
  Node* root = box(parent, name, Anchor::Center, pos, {size.x, size.y + 90});
  auto* m = root->addComponent<ScratchCardManager>();
  m->goScratchCard = root;
  Node* f = kit::panel(root, {.name = "Face",
                              .anchor = Anchor::Top,
                              .size = size,
                              .color = Palette::gold,
                              .radius = radius::Medium,
                              .gradientBottom = Palette::goldDark,
                              .blocksClicks = false});
  m->face = f;
  m->head = icon(f, {.name = "Head", .icon = Icon::Coin, .size = 180, .anchor = Anchor::Left, .pos = {150, 0}});
  m->amountText = label(f, {.name = "AmountText",
                            .fontSize = type::Display * 0.8f,
                            .style = FontStyle::Bold,
                            .color = Palette::surface,
                            .align = TextAnchor::MiddleLeft,
                            .anchor = Anchor::Left,
                            .pos = {290, 0},
                            .size = {540, 200},
                            .bestFit = true});
  // Made after the face, with the same anchor and size, so it hides the prize completely until it
  // is rubbed off.
  Node* cover = box(root, "ScratchCard", Anchor::Top, {0, 0}, size);
  cover->addComponent<Image>()->cornerRadius = radius::Medium;
  m->Card = cover->addComponent<ScratchSurface>(ScratchSurfaceDesc{.brushRadius = 56});
  m->cotentText = label(root, {.name = "CotentText",
                               .fontSize = type::Heading,
                               .style = FontStyle::Bold,
                               .color = Palette::gold,
                               .anchor = Anchor::Bottom,
                               .pos = {0, 0},
                               .size = {840, 80},
                               .bestFit = true,
                               .shadow = true});
  m->cotentText->node()->setActive(false);
  return m;
}

}  // namespace

// Creates the panel component first, because the button handlers capture its pointer. The fields
// filled in here are the ones Show, ResetData and the payout methods use later.
void LevelProgressRewardUIPanel::BuildTemplate(Node& panel) {
  using namespace kit;
  panel.rectTransform()->stretch();
  auto* p = panel.addComponent<LevelProgressRewardUIPanel>();
  kit::panel(&panel, {.name = "Background",
                      .color = Palette::background.withAlpha(0.97f),
                      .radius = 0,
                      .gradientBottom = Palette::surface});
  label(&panel, {.name = "TitleText",
                 .text = "Lucky draw",
                 .fontSize = type::Title,
                 .style = FontStyle::Bold,
                 .color = Palette::gold,
                 .anchor = Anchor::Top,
                 .pos = {0, -170},
                 .size = {800, 100},
                 .shadow = true});
  // What the draw can give: a role and a song, dimmed when none is left to win.
  Node* previews = box(&panel, "Previews", Anchor::Top, {0, -290}, {800, 110});
  label(previews, {.name = "Caption",
                   .text = "Win",
                   .fontSize = type::Body,
                   .color = Palette::textSecondary,
                   .pos = {-250, 0},
                   .size = {200, 100}});
  p->rolePreview = icon(previews, {.name = "RolePreview", .icon = Icon::Person, .size = 96, .pos = {-60, 0}});
  p->musicPreview = icon(previews, {.name = "MusicPreview", .icon = Icon::Music, .size = 96, .pos = {80, 0}});
  icon(previews, {.name = "GoldPreview", .icon = Icon::Coin, .size = 96, .color = Palette::gold, .pos = {220, 0}});

  p->goLottery = box(&panel, "Lottery", Anchor::Fill);
  // The centres lie 330 + 190 = 520 apart and each card is 490 high, which leaves a gap of 30
  // between the pair.
  p->cards[0] = BuildCard(p->goLottery, "CardOne", {0, 330});
  p->cards[1] = BuildCard(p->goLottery, "CardTwo", {0, -190});
  p->goLottery->setActive(false);

  p->hintText = label(&panel, {.name = "HintText",
                               .text = "Scratch both cards",
                               .fontSize = type::Body,
                               .color = Palette::textSecondary,
                               .pos = {0, -560},
                               .size = {800, 80}});
  // Shares its place with the hint. IdleButtons hides the hint and ResetData hides this text, so
  // the two don't overlap.
  p->freeText = label(&panel, {.name = "FreeText",
                               .fontSize = type::Label,
                               .color = Palette::textSecondary,
                               .pos = {0, -560},
                               .size = {800, 70}});
  p->goldButton = button(&panel, {.name = "GoldButton",
                                  .text = "X2500",
                                  .icon = Icon::Coin,
                                  .style = ButtonStyle::Gold,
                                  .pos = {-235, -700},
                                  .size = {440, 150},
                                  .fontSize = type::Heading,
                                  .onClick = [p] { p->GoldButtonClick(); }});
  // The price is written into the button's own label, found by its node name. If the label isn't
  // found, goldText isn't set here and Show, which tests it, leaves the template text standing.
  if (Node* l = p->goldButton->node()->find("Label")) p->goldText = l->getComponent<Text>();
  p->adButton = button(&panel, {.name = "AdButton",
                                .text = "Draw",
                                .icon = Icon::Video,
                                .style = ButtonStyle::Video,
                                .pos = {235, -700},
                                .size = {440, 150},
                                .fontSize = type::Heading,
                                .onClick = [p] { p->AdButtonClick(); }});
  // Sits in the same row as the gold and video buttons and would cover parts of both, which works
  // because IdleButtons shows either this one or that pair.
  p->freeButton = button(&panel, {.name = "FreeButton",
                                  .text = "Free draw",
                                  .icon = Icon::Gift,
                                  .style = ButtonStyle::Primary,
                                  .pos = {0, -700},
                                  .size = {600, 150},
                                  .fontSize = type::Heading,
                                  .onClick = [p] { p->FreeButtonClick(); }});
  p->closeButton = button(&panel, {.name = "CloseButton",
                                   .icon = Icon::Close,
                                   .style = ButtonStyle::Round,
                                   .anchor = Anchor::TopRight,
                                   .pos = {-40, -150},
                                   .size = {110, 110},
                                   .onClick = [p] { p->CloseButtonClick(); }});
  p->goTips = tips(
      &panel,
      {.name = "Tips", .text = "No video right now. Try again in a moment", .icon = Icon::Video, .pos = {0, -840}});
  p->goGoldTips = tips(&panel, {.name = "GoldTips", .text = "Not enough gold", .icon = Icon::Coin, .pos = {0, -840}});

  Popup big = popup(&panel, {.name = "BigPrize", .title = "Big prize!", .size = {900, 900}});
  p->goBigPrize = big.root;
  p->bigPrizeEntry = big.entry;
  icon(big.card, {.name = "Crystal", .icon = Icon::Coin, .size = 220, .color = Palette::gold, .pos = {0, 190}});
  p->bigPrizeText = label(big.card, {.name = "GoldText",
                                     .fontSize = type::Display,
                                     .style = FontStyle::Bold,
                                     .color = Palette::gold,
                                     .pos = {0, 10},
                                     .size = {700, 140},
                                     .shadow = true});
  p->doubleRewardButton = button(big.card, {.name = "DoubleRewardButton",
                                            .text = "Double",
                                            .icon = Icon::Video,
                                            .style = ButtonStyle::Video,
                                            .anchor = Anchor::Bottom,
                                            .pos = {0, 200},
                                            .size = {600, 140},
                                            .onClick = [p] { p->DoubleRewardButtonClick(); }});
  p->getRewardButton = button(big.card, {.name = "GetRewardButton",
                                         .text = "Collect",
                                         .style = ButtonStyle::Ghost,
                                         .anchor = Anchor::Bottom,
                                         .pos = {0, 60},
                                         .size = {600, 110},
                                         .onClick = [p] { p->GetRewardButtonClick(); }});
  // The pop-up starts hidden and is opened by PayCard for a big gold prize.
  p->goBigPrize->setActive(false);
  // A bare Enter takes what costs nothing: the free draw, collecting, closing.
  panel.addComponent<FocusScope>()
      ->add(p->freeButton)
      .add(p->goldButton)
      .add(p->adButton)
      .add(p->getRewardButton)
      .add(p->doubleRewardButton)
      .add(p->closeButton)
      .defaults({p->freeButton, p->getRewardButton, p->closeButton});
}

}  // namespace rb
