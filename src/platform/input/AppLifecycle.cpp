/*
 * Keeps one shared record of focus, background and quit. A report that changes nothing stops at
 * once; otherwise the flag is stored and then the signal fires. A listener that asks for the state
 * therefore gets the new answer.
 */
#include "platform/input/AppLifecycle.h"

namespace rb {
namespace {
struct State {
  Signal<bool> focus;
  Signal<bool> background;
  Signal<> quit;
  bool focused = true;
  bool backgrounded = false;
  bool quitting = false;
};
State& state() {
  static State s;
  return s;
}
}  // namespace

Signal<bool>& AppLifecycle::onFocusChanged() { return state().focus; }
Signal<bool>& AppLifecycle::onBackgroundChanged() { return state().background; }
Signal<>& AppLifecycle::onQuit() { return state().quit; }
bool AppLifecycle::hasFocus() { return state().focused; }
bool AppLifecycle::inBackground() { return state().backgrounded; }
bool AppLifecycle::quitRequested() { return state().quitting; }

void AppLifecycle::reportFocus(bool focused) {
  State& s = state();
  if (s.focused == focused) return;
  // May end the background state first; that call passes false and so never calls back into
  // reportFocus.
  if (focused) reportBackground(false);
  s.focused = focused;
  s.focus.invoke(focused);
}

void AppLifecycle::reportBackground(bool background) {
  State& s = state();
  if (s.backgrounded == background) return;
  // Focus goes first, and inBackground still reads false while its listeners run.
  if (background) reportFocus(false);
  s.backgrounded = background;
  s.background.invoke(background);
}

void AppLifecycle::reportQuit() {
  State& s = state();
  if (s.quitting) return;
  s.quitting = true;
  s.quit.invoke();
}

void AppLifecycle::reset() {
  State& s = state();
  s.focus.clear();
  s.background.clear();
  s.quit.clear();
  s.focused = true;
  s.backgrounded = false;
  s.quitting = false;
}

}  // namespace rb
