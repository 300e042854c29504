// Registers the templates of the roles screen, the role trial offer and the skin-progress screen
// with the panel root (the wiring room calls it once, with the other screens' templates).
#pragma once

namespace rb {

void RegisterRoleTemplates();

}  // namespace rb
