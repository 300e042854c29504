/*
 * Builds the loading screen once, hidden, then drives it by switching its nodes on and off and
 * rewriting their texts. A load runs from Show, which resets the bar and starts the clock, through
 * Progress to Hide, which stops the clock and reports the time. ShowInit and HideInit wrap that
 * pair for start-up, and IsInitLoading keeps the banner calls out while it is set. ShowFailed lays
 * a card over a screen that is already up, and the click methods run the actions it stored until
 * Hide drops them.
 */
#include "boot/LoadingUIPanel.h"

#include <algorithm>
#include <cmath>

#include "analytics/AnalyticsUtility.h"
#include "platform/core/Time.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "profile/GameCacheData.h"
#include "ui/Focus.h"
#include "ui/kit/Kit.h"

namespace rb {

namespace {

constexpr const char* kTips[] = {
    "Tap exactly on the beat for a Perfect and a bigger streak bonus.",
    "Hold long notes until the light runs out to collect every point.",
    "Pickables along the rails fill your skill bar.",
    "Three stars on a song unlock endless mode for it.",
    "Missed a note? A revive puts you back on the rails.",
    "Headphones help: the runner lands on the music's own accents.",
};

int secondsRoundedUp(double seconds) { return static_cast<int>(std::ceil(std::max(0.0, seconds) - 1e-9)); }

void showBanner() {
  if (auto* p = GameCacheData::Instance) p->ShowBanner("Other", p->PlayerPlayMusicID());
}

void hideBanner() {
  if (auto* p = GameCacheData::Instance) p->HideBanner();
}

}  // namespace

// The slack is taken off before rounding up, so float noise just above a whole percent does not
// add one: 0.5 gives 50 and 0.501 gives 51.
int LoadingUIPanel::Percent(float p) { return static_cast<int>(std::ceil(p * 100.f - 1e-4f)); }

LoadingUIPanel* LoadingUIPanel::Create(Scene& scene) {
  using namespace kit;
  // Order 1000 keeps this canvas above the profile notice, which uses 900.
  Canvas* canvas = kit::canvas(scene, "LoadingCanvas", 1000);
  Node* root = canvas->node();
  Node* screen = kit::panel(
      root,
      {.name = "LoadingUIPanel", .color = Palette::background, .radius = 0, .gradientBottom = Palette::accentDark(0)});
  auto* self = screen->addComponent<LoadingUIPanel>();
  self->screen_ = screen;
  // Reachable while hidden: the screen's node starts inactive, so it would never wake to claim.
  self->claimInstance();

  // The two looks: the title for the first loads, a tip for later ones.
  self->goNormal = box(screen, "goNormal");
  label(self->goNormal, {.name = "Title",
                         .text = "RAILBEAT",
                         .fontSize = type::Display,
                         .style = FontStyle::Bold,
                         .anchor = Anchor::Center,
                         .pos = {0, 260},
                         .size = {1000, 160},
                         .shadow = true});
  label(self->goNormal, {.name = "Subtitle",
                         .text = "Tap in time. Ride the music.",
                         .fontSize = type::Body,
                         .color = Palette::textSecondary,
                         .anchor = Anchor::Center,
                         .pos = {0, 140},
                         .size = {1000, 70}});
  self->goTips = box(screen, "goTips");
  Node* tipCard = card(self->goTips, {.name = "TipCard", .title = "Tip", .pos = {0, 200}, .size = {900, 360}});
  self->tipsText = label(tipCard, {.name = "TipText",
                                   .fontSize = type::Body,
                                   .color = Palette::textSecondary,
                                   .anchor = Anchor::Center,
                                   .pos = {0, -30},
                                   .size = {800, 200}});

  // The start-up picture stands where the bar goes until the first level is ready.
  self->initNode = box(screen, "initNode");
  icon(self->initNode, {.icon = Icon::Music, .size = 220, .color = Palette::accentLight(0), .pos = {0, -220}});
  label(self->initNode, {.name = "Starting",
                         .text = "Tuning up...",
                         .fontSize = type::Label,
                         .color = Palette::textMuted,
                         .anchor = Anchor::Bottom,
                         .pos = {0, 220},
                         .size = {800, 60}});

  self->progressNode = box(screen, "progressNode");
  self->fillImage = progressBar(self->progressNode, {.anchor = Anchor::Bottom, .pos = {0, 300}, .size = {760, 40}});
  self->progressText = label(self->progressNode, {.name = "Percent",
                                                  .text = "0%",
                                                  .fontSize = type::Heading,
                                                  .style = FontStyle::Bold,
                                                  .anchor = Anchor::Bottom,
                                                  .pos = {0, 360},
                                                  .size = {400, 80}});

  self->failNode = box(screen, "failNode");
  scrim(self->failNode);
  Node* failCard = card(self->failNode, {.name = "FailCard", .title = "Loading failed", .size = {900, 640}});
  // The card builds its own title node; it is looked up by name so that ShowFailed can rewrite it,
  // and the name must match the one the kit gives.
  self->failTitle = failCard->find("Title")->getComponent<Text>();
  self->failMessage = label(failCard, {.name = "Message",
                                       .fontSize = type::Label,
                                       .color = Palette::textSecondary,
                                       .pos = {0, 40},
                                       .size = {800, 300}});
  // All three buttons are built on the same spot. ShowFailed picks which are visible and moves
  // Retry and Home apart when both are.
  self->retryButton = button(failCard, {.name = "RetryButton",
                                        .text = "Retry",
                                        .icon = Icon::Replay,
                                        .anchor = Anchor::Bottom,
                                        .pos = {0, 60},
                                        .size = {380, 140},
                                        .onClick = [self] { self->FailClick(); }});
  self->homeButton = button(failCard, {.name = "HomeButton",
                                       .text = "Home",
                                       .icon = Icon::Home,
                                       .anchor = Anchor::Bottom,
                                       .pos = {0, 60},
                                       .size = {380, 140},
                                       .onClick = [self] { self->HomeClick(); }});
  self->quitButton = button(failCard, {.name = "QuitButton",
                                       .text = "Quit",
                                       .style = ButtonStyle::Secondary,
                                       .anchor = Anchor::Bottom,
                                       .pos = {0, 60},
                                       .size = {380, 140},
                                       .onClick = [self] { self->QuitClick(); }});
  // A key press picks the first action the card offers: the retry when there is one.
  self->failNode->addComponent<FocusScope>()
      ->add(self->retryButton)
      .add(self->homeButton)
      .add(self->quitButton)
      .defaults({self->retryButton, self->homeButton, self->quitButton});

  // The progress bar stays switched on under the hidden screen, so a plain Show needs no further
  // step to display it.
  self->failNode->setActive(false);
  self->goTips->setActive(false);
  self->initNode->setActive(false);
  screen->setActive(false);
  return self;
}

bool LoadingUIPanel::isShown() const { return screen_ && screen_->activeSelf(); }

// The count and the flag must be set before Show: the flag stops it from putting up a banner, and
// the count restarts the run of title looks. Show does not touch the bar or the start-up picture,
// so the swap below lasts until HideInit.
void LoadingUIPanel::ShowInit() {
  loadingNumber = 0;
  IsInitLoading = true;
  if (auto* p = GameCacheData::Instance) p->SetChallengeLevelPattern(0);
  Show(true);
  progressNode->setActive(false);
  initNode->setActive(true);
}

// The load is reported as "Login". While IsInitLoading is still set, Hide skips the banner
// although it is asked to hide it; this method does not clear the flag.
void LoadingUIPanel::HideInit() {
  initNode->setActive(false);
  progressNode->setActive(true);
  Hide(true, true);
}

// Only the title look raises loadingNumber. After ShowInit it is 1, so the next Show(false) still
// has the title and makes it 2, and the ones after that show tips.
void LoadingUIPanel::Show(bool isFirst) {
  screen_->setActive(true);
  if (loadingNumber < 2 || isFirst) {
    loadingNumber += 1;
    goNormal->setActive(true);
    goTips->setActive(false);
  } else {
    goNormal->setActive(false);
    goTips->setActive(true);
    // Tips come in list order and wrap around: with six of them, the seventh tip look shows the
    // first again.
    tipsText->text = kTips[tipIndex_++ % std::size(kTips)];
  }
  isFirstLoading = true;
  // The cache has to be cleared first. With 0.8 left from the last load, Progress(0) would return
  // early and the old bar would stay.
  cache = 0;
  Progress(0);
  failNode->setActive(false);
  startTime = Time::unscaledTime();
  if (!IsInitLoading) showBanner();
}

// Call it once for each Show, since every call sends a report measured from the latest startTime.
// Dropping both actions also frees whatever they captured, so a later click cannot run an action
// of a finished load.
void LoadingUIPanel::Hide(bool isInitGame, bool hidebannder) {
  screen_->setActive(false);
  failNode->setActive(false);
  failClickEvent = nullptr;
  homeClickEvent = nullptr;
  endTime = Time::unscaledTime();
  AnalyticsUtility::Track_Loading(static_cast<float>(secondsRoundedUp(endTime - startTime)),
                                  isInitGame ? "Login" : "LevelIn");
  if (hidebannder && !IsInitLoading) hideBanner();
}

void LoadingUIPanel::Progress(float p) {
  // An equal value passes, which lets Show redraw the bar at 0 right after clearing the cache.
  if (p < cache) return;
  cache = p;
  fillImage->fillAmount = std::clamp(p, 0.f, 1.f);
  progressText->text = std::to_string(Percent(p)) + "%";
}

std::string LoadingUIPanel::FailureTitle(const SongLoadFailure& failure) {
  return failure.cause == SongLoadFailure::Cause::Connection ? "Loading failed" : "Song unavailable";
}

std::string LoadingUIPanel::FailureMessage(const SongLoadFailure& failure) {
  using Cause = SongLoadFailure::Cause;
  const std::string song = "\u201C" + failure.song + "\u201D";
  // The quoted name is never empty, because the quotation marks are always there. The checks below
  // therefore test failure.fallback itself.
  const std::string fallback = "\u201C" + failure.fallback + "\u201D";
  switch (failure.cause) {
    case Cause::Connection:
      // Without a fallback the sentence ends at "try again."; with one it goes on to offer the way
      // home.
      return song + " could not be downloaded. Check your connection and try again" +
             (failure.fallback.empty() ? std::string(".") : ", or go home and play " + fallback + " for now.");
    case Cause::Missing:
    case Cause::Damaged: {
      std::string s = failure.cause == Cause::Missing
                          ? song + " is not among the songs on this device, so it cannot be played."
                          : "The files of " + song + " on this device are damaged, so it cannot be played.";
      if (failure.fallback.empty())
        return s + " No other song can be played either: reinstalling the game repairs its songs.";
      return s + " It is set aside for now: go home to play " + fallback + ".";
    }
  }
  return {};
}

void LoadingUIPanel::ShowFailed(const SongLoadFailure& failure, std::function<void()> onFailed,
                                std::function<void()> onHome) {
  failTitle->text = FailureTitle(failure);
  failMessage->text = FailureMessage(failure);
  failClickEvent = std::move(onFailed);
  homeClickEvent = std::move(onHome);
  // The members are tested because the parameters have just been moved from and no longer tell
  // whether an action was given.
  const bool retry = static_cast<bool>(failClickEvent), home = static_cast<bool>(homeClickEvent);
  retryButton->node()->setActive(retry);
  homeButton->node()->setActive(home);
  quitButton->node()->setActive(!retry && !home);
  // Side by side when both are offered, the retry first.
  retryButton->node()->rectTransform()->anchoredPosition = {home ? -210.f : 0.f, 60};
  // With both buttons up, their centres are 420 apart and each is 380 wide, which leaves a gap of
  // 40. A button shown alone sits at 0.
  homeButton->node()->rectTransform()->anchoredPosition = {retry ? 210.f : 0.f, 60};
  failNode->setActive(true);
}

// The card is hidden before the action runs. Hidden afterwards, it would take away a new failure
// card that the action had just put up.
void LoadingUIPanel::FailClick() {
  failNode->setActive(false);
  // The action may show the failure again and install new ones; run a copy.
  auto retry = failClickEvent;
  if (retry) retry();
}

void LoadingUIPanel::HomeClick() {
  failNode->setActive(false);
  // A copy again: if the action leads to Hide, homeClickEvent is cleared while the action is still
  // running.
  auto home = homeClickEvent;
  if (home) home();
}

void LoadingUIPanel::QuitClick() { Engine::current().requestQuit(); }

void LoadingUIPanel::StartWaiting() { startWaitingTime = Time::unscaledTime(); }

// Reports a wait of 0 to 5 whole seconds, counted from the last StartWaiting: 3.2 s is sent as 4
// and 9 s as 5. With isHide the value is 5 however short the wait was.
void LoadingUIPanel::Waiting(bool isHide) {
  endWaitingTime = Time::unscaledTime();
  const int waited = isHide ? 5 : std::min(5, secondsRoundedUp(endWaitingTime - startWaitingTime));
  AnalyticsUtility::Track_Loading(static_cast<float>(waited), "Waiting");
}
}  // namespace rb
