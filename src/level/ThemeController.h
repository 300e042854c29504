// Swaps the scene's decoration set when the runner changes body: index 0 shows the main
// body's set, 1 the partner's, 2 both. Lives on the railway node, so dots and the partner
// find it there. Also drives the backdrop animators ("Normal", "Combo", "Perfect").
#pragma once

#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace rb {

class Node;
class StateAnimator;

class ThemeController : public Behaviour {
 public:
  void ThemeChange(int index);
  // Once per level load after the railway is initialised.
  void ResetData();
  // 1 "Normal" and 3 "Perfect" (each unless already playing), 2 "Combo" from its start;
  // only while the current backdrop is active.
  void SetQuadType(int type);
  // The colour of the session's current theme, white when the list has none for it.
  Color GetThemeColor() const;

  std::vector<Node*> allThemes;
  std::vector<Node*> allThemesTarget;
  std::vector<Node*> allPerfect;
  std::vector<Node*> goEndTheme;
  std::vector<StateAnimator*> allQuad;
  std::vector<Color> themeColor;
  int index = 0;

 private:
  static void ShowOnly(const std::vector<Node*>& set, int index);
};

}  // namespace rb
