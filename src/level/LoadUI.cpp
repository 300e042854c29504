/*
 * Puts a dimmed cover with a spinner and a message on the given panel, and turns the spinner while
 * the cover is up. The component sits on the panel itself, so showing or hiding it switches the
 * whole overlay.
 */
#include "level/LoadUI.h"

#include <cmath>

#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "ui/kit/Kit.h"

namespace rb {

void LoadUI::Build(Node& panel) {
  using namespace kit;
  place(&panel, Anchor::Fill, {}, {});
  auto* self = panel.addComponent<LoadUI>();
  scrim(&panel, 0.45f);
  self->goLoading = box(&panel, "goLoading", Anchor::Center, {}, {180, 180});
  icon(self->goLoading, {.name = "Spinner", .icon = Icon::Music, .size = 150, .color = Palette::accentLight(0)});
  label(&panel, {.name = "Message",
                 .text = "Loading video...",
                 .fontSize = type::Label,
                 .color = Palette::textSecondary,
                 .pos = {0, -160},
                 .size = {600, 60}});
}

void LoadUI::update() {
  // A fixed step per frame, whatever the frame time.
  if (!goLoading) return;
  // fmod keeps the sign, so the angle runs down from 0 and wraps at −360; 240 frames make one
  // turn.
  spin_ = std::fmod(spin_ - 1.5f, 360.f);
  goLoading->setLocalEulerAngles({0, 0, spin_});
}

void LoadUI::Show() { node()->setActive(true); }
void LoadUI::Hide() { node()->setActive(false); }

void LoadUI::TimerHide(float seconds) {
  // Unscaled time, so the cover still goes away while game time is stopped.
  Engine::current().scheduler().after(
      this, seconds, [this] { Hide(); }, TimeMode::Unscaled);
}

void LoadUI::ShowInFront(bool isShow) {
  if (isShow) {
    node()->setAsLastSibling();
    node()->setActive(true);
  } else {
    node()->setActive(false);
  }
}

}  // namespace rb
