/*
 * Shows the daily challenge in two views of one window: a start view that leads into the day's
 * song, by video or plainly, and a result view that pays out gold for the stars of a run. Show
 * resets the state and picks the view. From the start view control goes through StartChallenge to
 * the next level; from the result view it goes through Pay and, for three stars or more, a gold
 * flight, to EndView, which leaves challenge mode. The flags videoOut_ and ending_ are shared by
 * the click handlers and keep a second action from starting while a video is out or the view is
 * closing. BuildTemplate creates the widgets and wires them to these handlers.
 */
#include "screens/rewards/ChallengeLevelUIPanel.h"

#include <algorithm>

#include "ads/AdvertisingVideoController.h"
#include "analytics/AnalyticsUtility.h"
#include "boot/LoadingUIPanel.h"
#include "level/BaseGameController.h"
#include "platform/core/Assert.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "platform/scene/RectTransform.h"
#include "platform/scene/Ui.h"
#include "profile/ChallengeLevelRules.h"
#include "profile/GameCacheData.h"
#include "screens/common/RewardedVideo.h"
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

// Length of the result bar's run from the earlier best to the new stars.
constexpr float kBarSeconds = 1.5f;
// Used both for the bar and for placing the step marks, so the marks stay on its ends and middle
// if the width changes.
constexpr float kBarWidth = 760.f;

// Both overloads accept null, so a panel without some of its widgets still runs the view code.
void SetActive(Node* n, bool on) {
  if (n) n->setActive(on);
}
void SetActive(Button* b, bool on) {
  if (b) b->node()->setActive(on);
}

// Only exactly one is singular: 0 gives "0 stars", 1 gives "1 star".
std::string Stars(int n) { return std::to_string(n) + (n == 1 ? " star" : " stars"); }

}  // namespace

// ---- showing ----------------------------------------------------------------------------------

void ChallengeLevelUIPanel::Show(bool over, int runStars, int type, int best, bool pop) {
  GameCacheData* profile = screens::Profile();
  if (!RB_VERIFY_MSG(profile, "the challenge screen was opened without a profile")) {
    // A result with nothing to show it: the run must not stay dead on screen.
    if (over && type == 0 && BaseGameController::theCtrl) BaseGameController::theCtrl->ResetLevel();
    return;
  }
  // The panel is reused, so a deferred end or a bar tween left from the last showing is stopped
  // first. Otherwise the old EndView could close the new view, or the old tween overwrite its bar.
  end_.cancel();
  bar_.kill();
  ending_ = false;
  videoOut_ = false;
  isOver = over;
  isPop = pop;
  // Negative counts are raised to zero, here and for the day's best, before the bar and the star
  // text use them.
  star = std::max(runStars, 0);
  showType = type;
  count = std::max(best, 0);
  node()->setActive(true);
  // Over whatever opened it: the result screen, the home screen, the pause panel.
  node()->setAsLastSibling();
  if (entry) entry->Play({}, 0);
  rewards::ShowTokens(true);
  if (InternalUIRootUIPanel* root = InternalUIRootUIPanel::Instance;
      root && root->HasPanel(InternalUIRootUIPanel::kTokensUIPanel))
    root->GetTokensUIPanel()->CurrencyData();
  if (goStartTips) goStartTips->node()->setActive(false);
  if (goEndTips) goEndTips->node()->setActive(false);
  SetActive(goCollect, false);
  // The step amounts are refreshed at each showing, for both views. Steps are numbered from 1 in
  // the rules and from 0 in the array.
  for (int i = 0; i < 3; ++i)
    if (steps[static_cast<size_t>(i)].goldText)
      steps[static_cast<size_t>(i)].goldText->text = std::to_string(challenge::StepGold(*profile, i + 1));
  if (isOver)
    ShowOver();
  else
    ShowStart();
}

// Reads the profile without a check, since Show has already returned if there is none.
void ChallengeLevelUIPanel::ShowStart() {
  GameCacheData& profile = *screens::Profile();
  SetActive(goOver, false);
  SetActive(goStart, true);
  SetActive(closeButton, true);
  AnalyticsUtility::Track_DailyChallenge_Open(isPop ? "pop" : "start");

  const datatable_level* song = challenge::TodaySong(profile);
  // Without a song the item is left empty, and its empty musicPath makes both start handlers
  // return at once.
  musicInfoItem = song ? *song : datatable_level{};
  if (!song) log::error("challenge: the song table holds no song that can be today's challenge");
  // A recorded video for the day swaps the video button for the plain one. At most one of the two
  // shows, and neither does when there is no song.
  const bool watched = profile.ChallengeLevelAdPlayNumber() == 1;
  if (song && !watched) AnalyticsUtility::Track_Ads_Show("AdChallenge", song->musicPath);
  SetActive(adButton, song && !watched);
  SetActive(levelInButton, song && watched);
  if (musicNameText) musicNameText->text = song ? musicInfoItem.musicName : std::string("No challenge today");

  const int b = profile.ChallengeLevelMusicStar();
  if (starText) starText->text = "Best today: " + Stars(b);
  // Here the bar stands still at the day's best; only the result view animates it.
  SetBar(challenge::BarFill(b), challenge::MarksLit(b));
  SetSteps(profile.ChallengeLevelRewardNumber());
}

void ChallengeLevelUIPanel::ShowOver() {
  GameCacheData& profile = *screens::Profile();
  SetActive(goStart, false);
  SetActive(closeButton, false);
  SetActive(goOver, true);
  // If the current song has no row, musicInfoItem keeps what it held before.
  if (const datatable_level* row = profile.GetMusicInfoItem(profile.PlayerPlayMusicID())) musicInfoItem = *row;
  if (musicNameText) musicNameText->text = musicInfoItem.musicName;
  if (starText) starText->text = Stars(star);

  // isRewrdGet stays true until Pay clears it, which is what lets a result be paid once. The two
  // double flags start clear so that an earlier showing cannot change how this one ends.
  isRewrd = true;
  isRewrdGet = true;
  isGetDouble = false;
  isNewDouble = false;
  AnalyticsUtility::Track_DailyChallenge_End(star, profile.ChallengeLevelMusicStar());
  AnalyticsUtility::Track_DailyChallenge_Open("settle");
  AnalyticsUtility::Track_Ads_Show("AdChalllengeDouble", musicInfoItem.musicPath);

  // Read before the payment is opened, so the ticks show what the day had already paid before this
  // run. Pay calls SetSteps again with the new number.
  const int paidBefore = profile.ChallengeLevelRewardNumber();
  rewardType = challenge::StepReached(star);
  // An amount of zero or less means there is nothing to collect, and SetOverButtons then offers
  // Close in place of the two collect buttons.
  goldNumber = challenge::OpenPayment(profile, star);
  SetSteps(paidBefore);
  if (rewardText) rewardText->text = "X" + std::to_string(goldNumber);
  SetOverButtons();

  // The bar runs from the day's best before this run to the run's stars, lighting each mark
  // as it passes it.
  const float from = challenge::BarFill(count);
  SetBar(from, challenge::MarksLit(count));
  // Taking the larger number means a mark that is already lit does not go out, either here or at
  // each step of the tween.
  if (star >= 3) SetBar(from, std::max(lit_, challenge::MarksAtFill(from)));
  // A run that did not beat the earlier best leaves the bar where it is, with no tween.
  if (count < star) {
    const float to = challenge::BarFill(star);
    // A run under three stars moves the fill but lights no further marks. With a best of 1 and a
    // run of 2 stars, the tween passes lit_ back unchanged.
    const bool marks = star >= 3;
    // Runs on unscaled time, so a slowed or stopped game clock does not hold the bar back. The
    // handle is kept so that Show, Hide and onDestroy can stop it.
    bar_ = tween::value(from, to,
                        [this, marks](float f) { SetBar(f, marks ? std::max(lit_, challenge::MarksAtFill(f)) : lit_); },
                        {.duration = kBarSeconds, .ease = Ease::OutQuad, .timeMode = TimeMode::Unscaled, .link = this});
  }
}

// After a payment all three buttons are hidden: isRewrdGet is false, while goldNumber keeps its
// value above zero and so holds Close back too.
void ChallengeLevelUIPanel::SetOverButtons() {
  const bool pay = isRewrdGet && goldNumber > 0;
  SetActive(getNormalButton, pay);
  SetActive(getDounleButton, pay);
  SetActive(overCloseButton, goldNumber <= 0 && !ending_);
}

// Remembers the number of lit marks as well as drawing them, because the running tween compares
// against lit_. A lit of 2 lights the first two marks.
void ChallengeLevelUIPanel::SetBar(float fill, int lit) {
  if (barFill) barFill->fillAmount = fill;
  lit_ = lit;
  for (int i = 0; i < 3; ++i) SetActive(steps[static_cast<size_t>(i)].goLit, i < lit);
}

float ChallengeLevelUIPanel::BarValue() const { return barFill ? barFill->fillAmount : 0.f; }

// Each step shows either its tick or its gold amount. With paidBefore at 1, the first step is
// ticked and the other two show their gold.
void ChallengeLevelUIPanel::SetSteps(int paidBefore) {
  for (int i = 0; i < 3; ++i) {
    const Step& s = steps[static_cast<size_t>(i)];
    SetActive(s.goCheck, i < paidBefore);
    if (s.goldText) s.goldText->node()->setActive(i >= paidBefore);
  }
}

// ---- the automatic opening --------------------------------------------------------------------

void ChallengeLevelUIPanel::AutoShow() {
  GameCacheData* profile = screens::Profile();
  if (!RB_VERIFY_MSG(profile, "the challenge screen was asked to open without a profile")) return;
  const int level = profile->PlayLevelNumber();
  // The rate-us request goes first and takes the place of the challenge for this call.
  // challengeUIDataNumber is left alone, so a later call at the same level can still open the
  // challenge.
  if (level == 3 && profile->RateUsNumber() == 0) {
    profile->SetRateUsNumber(1);
    RewardsPorts::showRateUs();
    return;
  }
  // The level number of the last automatic opening is kept, so the screen opens by itself only
  // once for a level in a row.
  if (profile->challengeUIDataNumber == level) return;
  if (LoadingUIPanel::Instance) LoadingUIPanel::Instance->isFirstLoading = false;
  Show(false, 0, 0, 0, true);
  // Counted after the start view made its daily renewal: the day's first opening counts too.
  profile->SetChallengeLevelNumber(profile->ChallengeLevelNumber() + 1);
  profile->pushChallengeLevelNumber += 1;
  profile->challengeUIDataNumber = level;
}

// The same condition as in AutoShow, tried again when the player closes the start view. The flag
// is written before the request opens, so whichever path comes first uses it up.
void ChallengeLevelUIPanel::OpenRateUsIfDue() {
  GameCacheData* profile = screens::Profile();
  if (!profile || profile->PlayLevelNumber() != 3 || profile->RateUsNumber() != 0) return;
  profile->SetRateUsNumber(1);
  RewardsPorts::showRateUs();
}

// ---- the start view ---------------------------------------------------------------------------

void ChallengeLevelUIPanel::AdButtonClick() {
  // Besides a video already out or a closing view, this refuses an empty song path, which is what
  // ShowStart leaves when there is no challenge today.
  if (isOver || videoOut_ || ending_ || musicInfoItem.musicPath.empty()) return;
  // The three callbacks each clear videoOut_: the first starts the challenge, the second shows the
  // tips, and the last does nothing more. One that left the flag set would block the start and
  // close buttons until the next Show.
  screens::PlayRewardedVideo<ChallengeLevelUIPanel>(this,
                                                    {.placement = RewardADScene::Challenge_Level,
                                                     .track = "AdChallenge",
                                                     .song = musicInfoItem.musicPath,
                                                     .out = &videoOut_},
                                                    &ChallengeLevelUIPanel::PlayVideoRewards,
                                                    &ChallengeLevelUIPanel::FilailTap,
                                                    [](ChallengeLevelUIPanel& p) { p.videoOut_ = false; });
}

void ChallengeLevelUIPanel::PlayVideoRewards() {
  videoOut_ = false;
  GameCacheData* profile = screens::Profile();
  // The view may have been closed or turned into a result while the video ran, so the state is
  // checked again before the day's start is recorded.
  if (!profile || isOver || ending_ || !node()->activeSelf()) return;
  // Written the moment the video paid: a program stopped before the level came up finds the
  // plain start the next time.
  profile->SetChallengeLevelAdPlayNumber(1);
  StartChallenge();
}

void ChallengeLevelUIPanel::FilailTap() {
  videoOut_ = false;
  if (goStartTips) goStartTips->Replay();
}

void ChallengeLevelUIPanel::LevelInButton() {
  GameCacheData* profile = screens::Profile();
  if (!profile || isOver || ending_ || videoOut_ || musicInfoItem.musicPath.empty()) return;
  if (profile->ChallengeLevelAdPlayNumber() != 1) return;  // the day's first start is the video's
  StartChallenge();
}

// Shared by the video start and the plain start, whose handlers have checked the profile and the
// song path.
void ChallengeLevelUIPanel::StartChallenge() {
  GameCacheData& profile = *screens::Profile();
  const std::string song = musicInfoItem.musicPath;
  // The quit is tracked before SetPlayMusic, while the profile still holds the song and level type
  // being left.
  AnalyticsUtility::Track_Level_Quit(profile.PlayerPlayMusicID(), 3, profile.playLevelType);
  AnalyticsUtility::Track_Level_In(song, screens::IsDayNew(), "challenge", "Challenge");
  AnalyticsUtility::Track_DailyChallenge_Close(profile.ChallengeLevelMusicStar(), "Start");
  if (LoadingUIPanel::Instance) LoadingUIPanel::Instance->Show(false);
  profile.SetPlayMusic(song);
  profile.SetMusicUnlock(song, 1);
  // Marks the coming level as a challenge; EndView sets it back to 0. The song, its unlock and
  // this mark are all written before GoNextLevel is called.
  profile.SetChallengeLevelPattern(1);
  if (BaseGameController::theCtrl) BaseGameController::theCtrl->GoNextLevel();
  Hide();
}

void ChallengeLevelUIPanel::CloseButtonClick() {
  // While a video is out the view stays open, so its reward still finds a start view to act on.
  if (isOver || ending_ || videoOut_) return;
  Hide();
  GameCacheData* profile = screens::Profile();
  AnalyticsUtility::Track_DailyChallenge_Close(profile ? profile->ChallengeLevelMusicStar() : 0, "Quit");
  OpenRateUsIfDue();
}

// ---- the result view --------------------------------------------------------------------------

void ChallengeLevelUIPanel::GetNormalButtonClick() {
  if (!isOver || !isRewrdGet || goldNumber <= 0 || videoOut_ || ending_) return;
  Pay(1);
}

void ChallengeLevelUIPanel::GetDounleButtonClick() {
  // The same conditions as the plain collect, so a payment already made or a video already out
  // stops a second request.
  if (!isOver || !isRewrdGet || goldNumber <= 0 || videoOut_ || ending_) return;
  screens::PlayRewardedVideo<ChallengeLevelUIPanel>(
      this,
      {.placement = RewardADScene::Challenge_Level,
       .track = "AdChalllengeDouble",
       .song = musicInfoItem.musicPath,
       .out = &isNewDouble},
      &ChallengeLevelUIPanel::PlayDoubleRewards, &ChallengeLevelUIPanel::FilailDouble,
      [](ChallengeLevelUIPanel& p) { p.videoOut_ = p.isNewDouble = false; });
  // isNewDouble stands while the double's video is out.
  videoOut_ = isNewDouble;
}

// isRewrdGet is tested again because the reward arrives later than the click. isGetDouble is set
// before Pay, since it decides whether the end is tracked as "Double" or "Get".
void ChallengeLevelUIPanel::PlayDoubleRewards() {
  videoOut_ = false;
  isNewDouble = false;
  if (!isOver || !isRewrdGet || ending_) return;
  isGetDouble = true;
  Pay(2);
}

void ChallengeLevelUIPanel::FilailDouble() {
  videoOut_ = false;
  isNewDouble = false;
  if (goEndTips) goEndTips->Replay();
}

// Collects the opened payment times multiple, redraws the amount and ticks, then chooses the way
// out by the run's stars. A call to Collect that yields nothing is shown as X0.
void ChallengeLevelUIPanel::Pay(int multiple) {
  GameCacheData& profile = *screens::Profile();
  // Cleared before anything else, so a further click or a late video reward fails its check and
  // cannot pay again.
  isRewrdGet = false;
  const int paid = challenge::Collect(profile, multiple).value_or(0);
  if (rewardText) rewardText->text = "X" + std::to_string(paid);
  SetSteps(profile.ChallengeLevelRewardNumber());
  ending_ = true;
  SetOverButtons();
  if (star >= 9) {
    // The whole day's bar at once: its own panel, collected by hand.
    if (collectText) collectText->text = "X" + std::to_string(paid);
    SetActive(goCollect, true);
    // Pay set ending_ to hide the buttons, but GetButtonClick refuses while it is set. It is
    // released here so the collect panel can be answered.
    ending_ = false;
    return;
  }
  // The gold flies from the highest step the run reached: 7 stars use the second mark, 4 stars the
  // first. Below three stars there is no mark to fly from, and the view ends at once.
  if (star >= 6)
    FlyAndEnd(steps[1].node);
  else if (star >= 3)
    FlyAndEnd(steps[0].node);
  else
    EndView(isGetDouble ? "Double" : "Get");
}

void ChallengeLevelUIPanel::GetButtonClick() {
  // Only the nine-star branch of Pay shows goCollect, so its being active means the payment was
  // made. Setting ending_ then stops a second click from starting another flight.
  if (!isOver || ending_ || !goCollect || !goCollect->activeSelf()) return;
  ending_ = true;
  FlyAndEnd(getButton ? getButton->node() : node());
}

void ChallengeLevelUIPanel::FlyAndEnd(Node* from) {
  ending_ = true;
  // The flight can outlast the panel, so the callback holds a Ref and checks it before touching
  // anything. The end waits one more frame, under a handle that Show, Hide and onDestroy cancel.
  Ref<ChallengeLevelUIPanel> self(this);
  const char* how = isGetDouble ? "Double" : "Get";
  rewards::ChallengeLevelGoldAnimator(screens::CanvasPoint(from ? from : node()), [self, how] {
    if (ChallengeLevelUIPanel* p = self.get())
      p->end_ = Engine::current().scheduler().nextFrame(p, [p, how] { p->EndView(how); });
  });
}

void ChallengeLevelUIPanel::OverCloseButtonClick() {
  // With gold still to collect this refuses, so a reward cannot be closed away unpaid.
  if (!isOver || ending_ || videoOut_ || goldNumber > 0) return;
  EndView("Fail");
}

// Leaves challenge mode by one of two ways. With showType 1 it just clears the mode and hides;
// otherwise it loads the song played before the challenge. Without a profile there is no song to
// return to, and the panel only hides.
void ChallengeLevelUIPanel::EndView(const char* how) {
  GameCacheData* profile = screens::Profile();
  ending_ = true;
  AnalyticsUtility::Track_DailyChallenge_Close(star, how);
  AnalyticsUtility::GameMode("Normal");
  if (!profile) {
    Hide();
    return;
  }
  if (showType == 1) {
    // The result screen underneath leads back to the song before the challenge.
    profile->SetChallengeLevelPattern(0);
    Hide();
    return;
  }
  if (LoadingUIPanel::Instance) LoadingUIPanel::Instance->Show(false);
  Hide();
  std::string back = profile->LastNameID();
  // A song id the table does not know cannot be loaded, so the current song takes its place and
  // play still goes on.
  if (!profile->GetMusicInfoItem(back)) {
    log::warn("challenge: the song before the challenge ('", back, "') is unknown; the challenge song is loaded");
    back = profile->PlayerPlayMusicID();
  }
  profile->SetPlayMusic(back);
  // The mode and the level type are set before GoNextLevel, so the level that follows is not
  // started as a challenge.
  profile->SetChallengeLevelPattern(0);
  profile->playLevelType = "challengeend";
  if (const datatable_level* row = profile->GetMusicInfoItem(back)) AnalyticsUtility::SetDynamicLevelid(row->id);
  if (BaseGameController::theCtrl) BaseGameController::theCtrl->GoNextLevel();
}

// The pending end and the bar tween stop together with the view, so neither acts on a hidden
// panel.
void ChallengeLevelUIPanel::Hide() {
  end_.cancel();
  bar_.kill();
  node()->setActive(false);
}

// Escape closes the start view, and the result view when it has nothing to pay.
void ChallengeLevelUIPanel::update() {
  if (!Input::keyPressed(Key::Escape)) return;
  // The key presses the real button, so the checks in its handler still hold. In the result view
  // that button is hidden while gold is due. TakeKey is tested last, so Escape is not claimed when
  // there is nothing to close.
  Button* close = isOver ? overCloseButton : closeButton;
  if (close && close->node()->activeInHierarchy() && close->isInteractable() && focus::TakeKey(node())) close->press();
}

// The deferred end and the tween both hold a plain pointer to this panel, so they must not outlive
// it.
void ChallengeLevelUIPanel::onDestroy() {
  end_.cancel();
  bar_.kill();
}

// ---- the template -----------------------------------------------------------------------------

void ChallengeLevelUIPanel::BuildTemplate(Node& panel) {
  using namespace kit;
  panel.rectTransform()->stretch();
  auto* p = panel.addComponent<ChallengeLevelUIPanel>();
  Popup pop = popup(&panel, {.name = "Window", .title = "Daily challenge", .size = {980, 1480}, .onClose = [p] {
                               p->CloseButtonClick();
                             }});
  // The close button belongs to the popup rather than to goStart, which is why the two views
  // switch it on and off separately.
  p->closeButton = pop.closeButton;
  p->entry = pop.entry;
  Node* card = pop.card;

  icon(card, {.name = "MusicIcon",
              .icon = Icon::Trophy,
              .size = 170,
              .color = Palette::gold,
              .anchor = Anchor::Top,
              .pos = {0, -150}});
  p->musicNameText = label(card, {.name = "MusicNameText",
                                  .fontSize = type::Heading,
                                  .style = FontStyle::Bold,
                                  .anchor = Anchor::Top,
                                  .pos = {0, -350},
                                  .size = {860, 100},
                                  .bestFit = true,
                                  .shadow = true});
  p->starText = label(card, {.name = "StarText",
                             .fontSize = type::Body,
                             .color = Palette::textSecondary,
                             .anchor = Anchor::Top,
                             .pos = {0, -450},
                             .size = {860, 70}});
  label(card, {.name = "RuleText",
               .text = "Gold at 3, 6 and 9 stars, once a day each",
               .fontSize = type::Caption,
               .color = Palette::textMuted,
               .anchor = Anchor::Top,
               .pos = {0, -520},
               .size = {860, 60}});

  // The bar with its three steps at its start, middle and end.
  Node* bar = box(card, "Bar", Anchor::Center, {0, -40}, {kBarWidth, 200});
  p->barFill = progressBar(bar, {.name = "Progress", .anchor = Anchor::Center, .pos = {0, 0}, .size = {kBarWidth, 40}});
  for (int i = 0; i < 3; ++i) {
    Step& s = p->steps[static_cast<size_t>(i)];
    // Gives x of -380, 0 and 380 for a bar 760 wide: its start, middle and end.
    const float x = (static_cast<float>(i) - 1.f) * kBarWidth / 2.f;
    s.node = box(bar, "Step" + std::to_string(i + 1), Anchor::Center, {x, 0}, {150, 150});
    {
      Node* disc = kit::panel(s.node, {.name = "Disc",
                                       .anchor = Anchor::Center,
                                       .size = {120, 120},
                                       .color = Palette::surfaceRaised,
                                       .radius = 60,
                                       .outline = Palette::gold,
                                       .outlineWidth = 4,
                                       .blocksClicks = false});
      icon(disc, {.name = "Dim", .icon = Icon::StarOutline, .size = 80, .color = Palette::textMuted});
      s.goLit = icon(disc, {.name = "Lit", .icon = Icon::Star, .size = 84, .color = Palette::gold})->node();
      s.goLit->setActive(false);
    }
    label(s.node, {.name = "StarsText",
                   .text = std::to_string(3 * (i + 1)),
                   .fontSize = type::Label,
                   .style = FontStyle::Bold,
                   .color = Palette::textSecondary,
                   .anchor = Anchor::Top,
                   .pos = {0, 70},
                   .size = {150, 56}});
    Node* below = box(s.node, "Reward", Anchor::Bottom, {0, -110}, {220, 90});
    s.goldText = label(below, {.name = "GoldText",
                               .fontSize = type::Body,
                               .style = FontStyle::Bold,
                               .color = Palette::gold,
                               .size = {220, 80},
                               .shadow = true});
    s.goCheck = icon(below, {.name = "Check", .icon = Icon::Check, .size = 80, .color = Palette::success})->node();
    s.goCheck->setActive(false);
  }

  // The start view.
  p->goStart = box(card, "Start", Anchor::Fill);
  p->adButton = button(p->goStart, {.name = "AdButton",
                                    .text = "Start",
                                    .icon = Icon::Video,
                                    .style = ButtonStyle::Video,
                                    .anchor = Anchor::Bottom,
                                    .pos = {0, 70},
                                    .size = {560, 150},
                                    .onClick = [p] { p->AdButtonClick(); }});
  p->levelInButton = button(p->goStart, {.name = "LevelInButton",
                                         .text = "Start",
                                         .icon = Icon::Play,
                                         .style = ButtonStyle::Primary,
                                         .anchor = Anchor::Bottom,
                                         .pos = {0, 70},
                                         .size = {560, 150},
                                         .onClick = [p] { p->LevelInButton(); }});
  p->goStartTips = tips(p->goStart, {.name = "StartTips",
                                     .text = "No video right now. Try again in a moment",
                                     .icon = Icon::Video,
                                     .anchor = Anchor::Bottom,
                                     .pos = {0, 250},
                                     .size = {780, 110}});

  // The result view.
  p->goOver = box(card, "Over", Anchor::Fill);
  Node* reward = box(p->goOver, "Reward", Anchor::Bottom, {0, 300}, {600, 120});
  icon(reward, {.name = "Coin", .icon = Icon::Coin, .size = 96, .color = Palette::gold, .pos = {-150, 0}});
  p->rewardText = label(reward, {.name = "RewardText",
                                 .fontSize = type::Heading,
                                 .style = FontStyle::Bold,
                                 .color = Palette::gold,
                                 .pos = {60, 0},
                                 .size = {320, 110},
                                 .shadow = true});
  p->getNormalButton = button(p->goOver, {.name = "GetNormalButton",
                                          .text = "Collect",
                                          .icon = Icon::Coin,
                                          .style = ButtonStyle::Primary,
                                          .anchor = Anchor::Bottom,
                                          .pos = {-215, 70},
                                          .size = {410, 140},
                                          .onClick = [p] { p->GetNormalButtonClick(); }});
  p->getDounleButton = button(p->goOver, {.name = "GetDounleButton",
                                          .text = "Collect x2",
                                          .icon = Icon::Video,
                                          .style = ButtonStyle::Video,
                                          .anchor = Anchor::Bottom,
                                          .pos = {215, 70},
                                          .size = {410, 140},
                                          .onClick = [p] { p->GetDounleButtonClick(); }});
  p->overCloseButton = button(p->goOver, {.name = "OverCloseButton",
                                          .text = "Close",
                                          .style = ButtonStyle::Secondary,
                                          .anchor = Anchor::Bottom,
                                          .pos = {0, 70},
                                          .size = {520, 140},
                                          .onClick = [p] { p->OverCloseButtonClick(); }});
  p->goEndTips = tips(p->goOver, {.name = "EndTips",
                                  .text = "No video right now. Try again in a moment",
                                  .icon = Icon::Video,
                                  .anchor = Anchor::Bottom,
                                  .pos = {0, 430},
                                  .size = {780, 110}});
  p->goOver->setActive(false);

  // The collect panel of a nine-star day.
  p->goCollect = kit::panel(card, {.name = "Collect",
                                   .anchor = Anchor::Center,
                                   .size = {860, 760},
                                   .color = Palette::surfaceRaised,
                                   .radius = radius::Large,
                                   .outline = Palette::gold,
                                   .outlineWidth = 6});
  label(p->goCollect, {.name = "CollectTitle",
                       .text = "All nine stars!",
                       .fontSize = type::Heading,
                       .style = FontStyle::Bold,
                       .color = Palette::gold,
                       .anchor = Anchor::Top,
                       .pos = {0, -50},
                       .size = {760, 100}});
  icon(p->goCollect, {.name = "Coins", .icon = Icon::Coin, .size = 200, .color = Palette::gold, .pos = {0, 80}});
  p->collectText = label(p->goCollect, {.name = "CollectText",
                                        .fontSize = type::Heading,
                                        .style = FontStyle::Bold,
                                        .color = Palette::gold,
                                        .pos = {0, -80},
                                        .size = {600, 110},
                                        .shadow = true});
  p->getButton = button(p->goCollect, {.name = "GetButton",
                                       .text = "Collect",
                                       .icon = Icon::Coin,
                                       .style = ButtonStyle::Gold,
                                       .anchor = Anchor::Bottom,
                                       .pos = {0, 60},
                                       .size = {520, 140},
                                       .onClick = [p] { p->GetButtonClick(); }});
  p->goCollect->setActive(false);

  // The video is the player's choice: a bare Enter starts plainly or collects plainly.
  panel.addComponent<FocusScope>()
      ->add(p->adButton)
      .add(p->levelInButton)
      .add(p->getNormalButton)
      .add(p->getDounleButton)
      .add(p->overCloseButton)
      .add(p->getButton)
      .add(p->closeButton)
      .defaults({p->getButton, p->levelInButton, p->getNormalButton, p->overCloseButton, p->adButton});
}

}  // namespace rb
