// The program's life cycle as the game hears it, as two separate signals:
//  - focus lost and gained: the window stopped or started taking the player's input (another
//    window came in front, an Alt-Tab). A running level pauses on it.
//  - background and foreground: the window can no longer be seen at all (minimised or hidden)
//    or came back. This is "the application went to the background" of a phone: the leave
//    report, the usage period and the app-open advert follow it, not focus.
// and quit (the window closed, a script's quit, an interrupt). Backends report; services
// subscribe. Main thread only.
#pragma once

#include "platform/core/Signal.h"

namespace rb {

class AppLifecycle {
 public:
  // true: focus gained; false: focus lost. Fired only on a change.
  static Signal<bool>& onFocusChanged();
  // true: went to the background; false: came back to the foreground. Fired only on a change.
  static Signal<bool>& onBackgroundChanged();
  static Signal<>& onQuit();

  static bool hasFocus();
  static bool inBackground();
  static bool quitRequested();

  // A window that takes the focus can be seen: gaining it in the background reports the return
  // to the foreground first.
  static void reportFocus(bool focused);
  // A window that cannot be seen cannot have the focus either: going to the background reports
  // the focus loss first, so what pauses on focus has paused before the leave is told. Coming
  // back does not give the focus back; the backend reports that when it happens.
  static void reportBackground(bool background);
  // Fires onQuit once; later reports are ignored.
  static void reportQuit();
  // Forgets listeners and state (between tests and game instances).
  static void reset();
};

}  // namespace rb
