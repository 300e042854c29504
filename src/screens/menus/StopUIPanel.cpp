/*
 * Freezes the running level behind two cards that swap places, one with the pause choices and one
 * asking for confirmation. Show copies the run's GameData, and what is reported or handed on at
 * leaving comes from that copy, so Show must run before the leave path. Hide undoes what Show did
 * to the banner, the level controller and the HUD. Leaving goes from QuitButtonCilck to the
 * prompt, then through YesButtonCilck and PlayVideo, which may put an interstitial first, to Yes,
 * which reports the run and picks the next screen.
 */
#include "screens/menus/StopUIPanel.h"

#include <cmath>

#include "ads/AdvertisingVideoController.h"
#include "analytics/AnalyticsUtility.h"
#include "level/BaseGameController.h"
#include "level/InternalUIController.h"
#include "platform/core/Input.h"
#include "platform/core/Time.h"
#include "platform/scene/Node.h"
#include "profile/GameCacheData.h"
#include "screens/common/ScreenPorts.h"
#include "screens/common/ScreenServices.h"
#include "screens/menus/MenuPorts.h"
#include "ui/Focus.h"
#include "ui/UIAnimation.h"
#include "ui/kit/Kit.h"

namespace rb {

// The click handlers capture the raw component pointer, so the buttons must not outlive the
// component; both hang under the same panel node.
void StopUIPanel::BuildTemplate(Node& panel) {
  auto* p = panel.addComponent<StopUIPanel>();
  kit::scrim(&panel);

  Node* stop = kit::card(&panel, {.name = "StopWindow", .title = "", .size = {860, 900}, .accentStripe = true});
  p->goStopWindow = stop;
  kit::icon(stop, {.icon = kit::Icon::Pause, .size = 160, .color = kit::Palette::accentLight(0), .pos = {0, 250}});
  kit::label(stop, {.name = "Title",
                    .text = "Paused",
                    .fontSize = kit::type::Title,
                    .style = FontStyle::Bold,
                    .pos = {0, 100},
                    .size = {700, 100}});
  p->resumrButton = kit::button(stop, {.name = "ResumrButton",
                                       .text = "Resume",
                                       .icon = kit::Icon::Play,
                                       .pos = {0, -90},
                                       .size = {600, 150},
                                       .onClick = [p] { p->ResumrButtonCilck(); }});
  p->quitButton = kit::button(stop, {.name = "QuitButton",
                                     .text = "Leave level",
                                     .icon = kit::Icon::Home,
                                     .style = kit::ButtonStyle::Secondary,
                                     .pos = {0, -270},
                                     .size = {600, 130},
                                     .onClick = [p] { p->QuitButtonCilck(); }});
  // Kept so that Show and NoButtonCilck can replay the entrance each time this card comes up.
  p->stopEntry = kit::popIn(stop);
  stop->addComponent<FocusScope>()->add(p->resumrButton).add(p->quitButton).defaults({p->resumrButton});

  Node* prompt = kit::card(&panel, {.name = "PromptWindow", .size = {860, 760}, .accentStripe = true});
  p->goPromptWindow = prompt;
  kit::label(prompt, {.name = "Title",
                      .text = "Leave this level?",
                      .fontSize = kit::type::Heading,
                      .style = FontStyle::Bold,
                      .pos = {0, 220},
                      .size = {760, 90}});
  kit::label(prompt, {.name = "Hint",
                      .text = "This run's progress will be lost.",
                      .fontSize = kit::type::Label,
                      .color = kit::Palette::textSecondary,
                      .pos = {0, 120},
                      .size = {760, 70}});
  p->yesButton = kit::button(prompt, {.name = "YesButton",
                                      .text = "Leave",
                                      .style = kit::ButtonStyle::Danger,
                                      .pos = {0, -60},
                                      .size = {560, 130},
                                      .onClick = [p] { p->YesButtonCilck(); }});
  p->noButton = kit::button(
      prompt, {.name = "NoButton", .text = "Keep playing", .pos = {0, -220}, .size = {560, 130}, .onClick = [p] {
                 p->NoButtonCilck();
               }});
  p->promptEntry = kit::popIn(prompt);
  // Leaving loses the run: a bare Enter keeps playing.
  prompt->addComponent<FocusScope>()->add(p->yesButton).add(p->noButton).defaults({p->noButton});
  // Only the prompt starts switched off, so a fresh panel has the pause card up.
  prompt->setActive(false);
}

void StopUIPanel::Show(const GameData& data, bool isForce) {
  gameData = data;
  // Set on each call in both directions, so a forced pause does not leave the button hidden for
  // the next ordinary one.
  if (quitButton) quitButton->node()->setActive(!isForce);
  // Yes hides the panel but leaves the prompt card active; without this the next Show would have
  // both cards up.
  if (goPromptWindow) goPromptWindow->setActive(false);
  if (GameCacheData* profile = screens::Profile()) profile->ShowBanner("AdPause", profile->PlayerPlayMusicID());
  if (goStopWindow) goStopWindow->setActive(true);
  node()->setActive(true);
  node()->setAsLastSibling();
  if (stopEntry) stopEntry->Play({}, 0);
  // The level and the HUD flag are set as a pair here and released as a pair in Hide; a change to
  // one side needs the same change on the other.
  if (BaseGameController* ctrl = BaseGameController::theCtrl) ctrl->Pause(true);
  if (InternalUIController* h = screens::LevelHud()) h->isStop = true;
}

void StopUIPanel::Hide() {
  if (GameCacheData* profile = screens::Profile()) profile->HideBanner();
  node()->setActive(false);
  if (BaseGameController* ctrl = BaseGameController::theCtrl) ctrl->Pause(false);
  if (InternalUIController* h = screens::LevelHud()) h->isStop = false;
}

// Swaps the cards only; the level stays paused while the question is up.
void StopUIPanel::QuitButtonCilck() {
  if (goStopWindow) goStopWindow->setActive(false);
  if (goPromptWindow) goPromptWindow->setActive(true);
  if (promptEntry) promptEntry->Play({}, 0);
}

void StopUIPanel::NoButtonCilck() {
  if (goPromptWindow) goPromptWindow->setActive(false);
  if (goStopWindow) goStopWindow->setActive(true);
  if (stopEntry) stopEntry->Play({}, 0);
}

// The interstitial is skipped, and Yes runs at once, without a profile, without an advert
// controller, or with fewer than two completed levels: a count of 1 leaves directly, 2 asks for
// the advert.
void StopUIPanel::PlayVideo() {
  GameCacheData* profile = screens::Profile();
  AdvertisingVideoController* ads = AdvertisingVideoController::Instance;
  if (!profile || profile->CompleteLevelNumber() < 2 || !ads) {
    Yes();
    return;
  }
  // The advert calls back later, when the panel may be gone, so the callback goes through a Ref
  // and does nothing if it has become null.
  Ref<StopUIPanel> self(this);
  // The track name follows the same test as the branch in Yes: IfiniteCount 0 gives "AdBack", 1
  // gives "AdSettle" and the settlement screen.
  ads->PlayInsetScreenAdvertising(InterstitialADScene::Stop_Return_Settle,
                                  gameData.IfiniteCount <= 0 ? "AdBack" : "AdSettle", [self] {
                                    if (auto* p = self.get()) p->Yes();
                                  });
}

// Tests the highest threshold first and returns on the first match, which relies on the
// percentages rising with their index. With thresholds of 0.3, 0.6 and 0.9, a value of 0.7 fails
// the first test, passes the second and gives 2. A value equal to a threshold counts as reached.
int StopUIPanel::Star(float value) {
  if (value >= GameCacheData::GetStarCrownPercentage(2)) return 3;
  if (value >= GameCacheData::GetStarCrownPercentage(1)) return 2;
  if (value >= GameCacheData::GetStarCrownPercentage(0)) return 1;
  return 0;
}

void StopUIPanel::Yes() {
  node()->setActive(false);
  GameCacheData* profile = screens::Profile();
  if (profile) profile->HideBanner();
  starCrownCount = Star(gameData.Progress);
  const std::string song = screens::CurrentSongId();
  const std::string inType = profile ? profile->playLevelType : std::string();
  InternalUIController* hud = screens::LevelHud();
  // Progress is a fraction, sent as a percentage rounded up: 0.421 becomes 43. Without a HUD, the
  // energy and duration fields go out as zero.
  AnalyticsUtility::Track_Level_Fail(
      song, std::ceil(gameData.Progress * 100.f), 0, gameData.Score, 0, {}, gameData.ReviveTime, screens::IsDayNew(),
      inType, starCrownCount, hud ? hud->Energy() : 0, hud ? hud->isEnergy : false, hud ? hud->Duration() : 0, 0, 0);
  AnalyticsUtility::Track_Level_Quit(song, 1, inType);

  BaseGameController* ctrl = BaseGameController::theCtrl;
  // A count of zero or less means no settlement: the player gets the challenge screen or a level
  // reset.
  if (gameData.IfiniteCount <= 0) {
    // A challenge run left goes to the challenge screen, which takes the player back.
    if (profile && profile->ChallengeLevelPattern() == 1)
      ScreenPorts::showChallengeLevel(true, Star(gameData.Progress), 0, profile->ChallengeLevelMusicStar(), false);
    else if (ctrl)
      ctrl->ResetLevel();
  } else {
    MenuPorts::showSettlement(gameData);
  }
}

// Escape goes back: from the prompt to the pause view, from the pause view to the run.
void StopUIPanel::update() {
  // The key press is tested first, so focus::TakeKey is asked only when Escape was pressed.
  if (!Input::keyPressed(Key::Escape) || !focus::TakeKey(node())) return;
  if (goPromptWindow && goPromptWindow->activeSelf())
    NoButtonCilck();
  else
    ResumrButtonCilck();
}

}  // namespace rb
