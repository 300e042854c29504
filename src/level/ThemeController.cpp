/*
 * ThemeChange keeps three things in step: the local index, the session's Theme and the one visible
 * node in each decoration list. SetQuadType picks its animator by that index and ignores one that
 * is inactive, so a theme has to be shown before its backdrop can play.
 */
#include "level/ThemeController.h"

#include "level/BaseGameController.h"
#include "level/StateAnimator.h"
#include "platform/scene/Node.h"

namespace rb {

// An index outside the list, or a null entry, leaves the whole set hidden.
void ThemeController::ShowOnly(const std::vector<Node*>& set, int idx) {
  for (Node* n : set)
    if (n) n->setActive(false);
  if (idx >= 0 && idx < static_cast<int>(set.size()) && set[static_cast<size_t>(idx)])
    set[static_cast<size_t>(idx)]->setActive(true);
}

void ThemeController::ThemeChange(int idx) {
  index = idx;
  // The session is looked up each time: it may be rebuilt while this controller lives.
  if (auto* ctrl = BaseGameController::theCtrl) ctrl->Theme = idx;
  ShowOnly(allThemes, idx);
  ShowOnly(allThemesTarget, idx);
}

void ThemeController::ResetData() {
  index = 0;
  ShowOnly(allThemes, 0);
  ShowOnly(allThemesTarget, 0);
  for (Node* n : allPerfect)
    if (n) n->setActive(false);
  for (Node* n : goEndTheme)
    if (n) n->setActive(false);
  if (auto* ctrl = BaseGameController::theCtrl) ctrl->Theme = 0;
  // This comes last because it uses the index and the active state set above.
  SetQuadType(1);
}

void ThemeController::SetQuadType(int type) {
  if (index < 0 || index >= static_cast<int>(allQuad.size())) return;
  StateAnimator* quad = allQuad[static_cast<size_t>(index)];
  if (!quad || !quad->node() || !quad->node()->activeInHierarchy()) return;
  switch (type) {
    case 1:
      if (quad->state != "Normal") quad->Play("Normal");
      break;
    // There is no state check here, so repeated combos restart the animation.
    case 2: quad->Play("Combo"); break;
    case 3:
      if (quad->state != "Perfect") quad->Play("Perfect");
      break;
    default: break;
  }
}

Color ThemeController::GetThemeColor() const {
  const BaseGameController* ctrl = BaseGameController::theCtrl;
  // The session's theme wins; the local index stands in when no session exists.
  const int theme = ctrl ? ctrl->Theme : index;
  if (theme < 0 || theme >= static_cast<int>(themeColor.size())) return Color::white();
  return themeColor[static_cast<size_t>(theme)];
}

}  // namespace rb
