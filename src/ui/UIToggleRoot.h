// A row of XUIToggle children that reports which one is selected.
//   CheckBox  toggles are independent;
//   Radio     one group, the first toggle is turned on when none is;
//   Multiterm the first `minSelect` start on; a click may not leave fewer than `minSelect`
//             or more than `maxSelect` on.
// A click is reported through onToggleSelect only when the selected index (the last toggle
// that is on) differs from the one reported before.
#pragma once

#include <functional>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

namespace rb {

class XUIToggle;
class UIToggleGroup;

enum class ToggleType { CheckBox = 0, Radio = 1, Multiterm = 2 };

class UIToggleRoot : public Behaviour {
 public:
  ToggleType toggleType = ToggleType::Radio;
  // Toggles whose nodes were destroyed drop out of the row before its next use.
  std::vector<XUIToggle*> m_Toggles;
  bool enableRefresh = true;
  std::function<void(int)> onToggleSelect;
  UIToggleGroup* group = nullptr;
  int minSelect = 0;
  int maxSelect = 1;
  int lastSelectIndex = -1;

  // Collects the toggles and applies the row type (runs when the row first becomes active).
  void Init();
  void InitToggleGroup();
  void AddToggleItem(XUIToggle* t);
  // Index of the last toggle that is on; 0 when none is.
  int GetSelectIndex();
  int GetSelectCount();
  std::vector<int> GetSelectIndexs();
  // Turns toggle i on and reports it (ignored out of range).
  void SelectToggle(int i);
  // Turns toggle i on without reporting it.
  void SetToggleIndex(int i);
  void SetToggleSelect(std::function<void(int)> fn) { onToggleSelect = std::move(fn); }
  // Index of the last interactable toggle; −1 when none is.
  int GetFreeToggleIndex();
  void SelectToggles(const std::vector<int>& indices);

  void awake() override;
  void onEnable() override;

 private:
  void collect();
  void prune();
  void route(XUIToggle* t);
  void onClick(XUIToggle* t);
  bool initialised_ = false;
  std::vector<Ref<XUIToggle>> alive_;  // weak twins of m_Toggles
};

}  // namespace rb
