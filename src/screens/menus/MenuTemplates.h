// Registers the templates of the menu screens with the panel root, each at its fixed index:
// the home screen, the pause screen, the settings screen, the currency bar and the gold offer.
// Call once before a level's UI root is made. The root also gets the Escape key that pauses a
// running level.
#pragma once

namespace rb {

void RegisterMenuTemplates();

}  // namespace rb
