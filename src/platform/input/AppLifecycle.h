// The program's life cycle as the game hears it: focus lost and gained (the window went to the
// background or came back, or a script said so) and quit (the window closed, a script's quit,
// an interrupt). Backends report; services subscribe (a running level pauses on focus lost,
// analytics sends its leave event on quit). Main thread only.
#pragma once

#include "platform/core/Signal.h"

namespace rb {

class AppLifecycle {
 public:
  // true: focus gained; false: focus lost. Fired only on a change.
  static Signal<bool>& onFocusChanged();
  static Signal<>& onQuit();

  static bool hasFocus();
  static bool quitRequested();

  static void reportFocus(bool focused);
  // Fires onQuit once; later reports are ignored.
  static void reportQuit();
  // Forgets listeners and state (between tests and game instances).
  static void reset();
};

}  // namespace rb
