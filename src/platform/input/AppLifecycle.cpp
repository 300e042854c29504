#include "platform/input/AppLifecycle.h"

namespace rb {
namespace {
struct State {
  Signal<bool> focus;
  Signal<> quit;
  bool focused = true;
  bool quitting = false;
};
State& state() {
  static State s;
  return s;
}
}  // namespace

Signal<bool>& AppLifecycle::onFocusChanged() { return state().focus; }
Signal<>& AppLifecycle::onQuit() { return state().quit; }
bool AppLifecycle::hasFocus() { return state().focused; }
bool AppLifecycle::quitRequested() { return state().quitting; }

void AppLifecycle::reportFocus(bool focused) {
  State& s = state();
  if (s.focused == focused) return;
  s.focused = focused;
  s.focus.invoke(focused);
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
  s.quit.clear();
  s.focused = true;
  s.quitting = false;
}

}  // namespace rb
