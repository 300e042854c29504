// The entry object of the first scene. It claims its slot when it wakes, starts the start-up
// chain at the end of the first frame, and turns the application's life cycle (background,
// foreground, quit) into the "leave" report.
#pragma once

#include <functional>

#include "boot/LeavePage.h"
#include "platform/core/Clock.h"
#include "platform/core/Instance.h"
#include "platform/scene/Component.h"

namespace rb {

class Launch : public Behaviour, public InstanceSlot<Launch> {
 public:
  // Switches of the entry scene; the command line sets them (--debug, --auto, --show-fps).
  bool isDebug = false;
  bool isAuto = false;  // the scene switch named "auto"
  bool ShowFPS = false;
  bool isShowMonopoly = false;  // a content value

  static bool IsDebug() { return Instance && Instance->isDebug; }
  static bool Auto() { return Instance && Instance->isAuto; }
  static bool IsShowMonopoly() { return Instance && Instance->isShowMonopoly; }

  // True while a rewarded or interstitial advert is in front (the ad service sets it).
  bool InAD = false;
  // When the application last came to the foreground: the start of the measured usage period.
  LocalDateTime dtIn;

  void awake() override;
  void onDestroy() override { releaseInstance(); }

  void Init();
  // The application went to the background (true) or came back (false).
  void OnApplicationPause(bool paused);
  void OnApplicationQuit();
  void LeaveEvent();
  // What the leave report reads off the screens: which of them is up (through the panel root's
  // indices, so no screen header is needed) and the level HUD's flags.
  static void DescribeScreens(LeaveSnapshot& s);

  bool initialized() const { return initialized_; }

 private:
  bool initialized_ = false;
};

}  // namespace rb
