/*
 * Passes the level session's requests on to whatever answers them. The home and pause screens are
 * reached through the panel root, the interstitial through the advert controller, and the
 * settlement, run end and quit report through callbacks. Targets are looked up at the moment of
 * the call and tested first, so a request that finds no receiver is dropped silently.
 */
#include "screens/menus/MenuLevelScreens.h"

#include "ads/AdvertisingVideoController.h"
#include "screens/menus/InternalStartPlayUIPanel.h"
#include "screens/menus/MenuHooks.h"
#include "screens/menus/StopUIPanel.h"
#include "ui/InternalUIRootUIPanel.h"

namespace rb {

MenuLevelScreens::~MenuLevelScreens() {
  // A newer object may have claimed the slot since, so it is cleared only while it still points
  // here.
  if (Instance == this) Instance = nullptr;
}

void MenuLevelScreens::ShowHome(const datatable_level& song) {
  if (auto* root = InternalUIRootUIPanel::Instance)
    if (InternalStartPlayUIPanel* home = root->GetInternalStartUIPanel()) home->Init(song, false);
}

void MenuLevelScreens::ShowSettlement(const GameData& data) {
  if (MenuHooks::showSettlement) MenuHooks::showSettlement(data);
}

void MenuLevelScreens::OfferSettleInterstitial() {
  if (AdvertisingVideoController* ads = AdvertisingVideoController::Instance)
    ads->PlayInsetScreenAdvertising(InterstitialADScene::Game_Success_Return_Settle, "AdSettle", {});
}

void MenuLevelScreens::ShowPause(const GameData& data, bool isFocus) {
  if (auto* root = InternalUIRootUIPanel::Instance)
    if (StopUIPanel* stop = root->GetStopUIPanel()) stop->Show(data, isFocus);
}

bool MenuLevelScreens::NoBlockingScreenShowing() const {
  auto* root = InternalUIRootUIPanel::Instance;
  // Without a root no screen can be in the way, so the answer is true.
  return !root || root->GetAllInternalUIPanelIsShow();
}

void MenuLevelScreens::ReportActivityKilled() {
  if (reportActivityKilled) reportActivityKilled();
}

void MenuLevelScreens::ShutHomeBackground() {
  if (auto* root = InternalUIRootUIPanel::Instance)
    if (root->HasPanel(InternalUIRootUIPanel::kInternalStartUIPanel))
      if (InternalStartPlayUIPanel* home = root->GetInternalStartUIPanel()) home->ShutBG();
}

void MenuLevelScreens::RunEnded(const GameData& data, bool finished) {
  if (runEnded) runEnded(data, finished);
}

}  // namespace rb
