/*
 * Keeps a row of toggles and turns their clicks into one selected index. collect rebuilds two
 * parallel lists, raw pointers for use and weak links that tell which toggles still live; Init
 * then applies the starting selection. route sends a toggle's click to onClick, which reports a
 * changed index and then holds the row to its limits. Lookups by index call prune first, so an
 * index counts the toggles that are left.
 */
#include "ui/UIToggleRoot.h"

#include "platform/scene/Node.h"
#include "ui/UIToggleGroup.h"
#include "ui/XUIToggle.h"

namespace rb {

void UIToggleRoot::awake() { Init(); }

void UIToggleRoot::onEnable() {
  // The first activation is Init's; later ones pick up toggles added or removed meanwhile.
  if (!initialised_ || !enableRefresh) return;
  collect();
  // GetSelectIndex never returns less than 0, so after this reset the next click is reported
  // whatever index it gives.
  lastSelectIndex = -1;
}

void UIToggleRoot::prune() {
  if (alive_.size() != m_Toggles.size()) return;  // edited from outside: nothing to check against
  // Runs from the back so that an erase shifts only entries already checked, and both lists lose
  // the same position.
  for (size_t i = alive_.size(); i-- > 0;) {
    XUIToggle* t = alive_[i].get();
    if (t && t->isAlive()) continue;
    alive_.erase(alive_.begin() + static_cast<std::ptrdiff_t>(i));
    m_Toggles.erase(m_Toggles.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

void UIToggleRoot::collect() {
  m_Toggles.clear();
  alive_.clear();
  std::vector<XUIToggle*> found;
  node()->getComponentsInChildren<XUIToggle>(found, true);
  for (XUIToggle* t : found)
    if (t->node() != node() && t->isAlive()) {
      m_Toggles.push_back(t);
      alive_.emplace_back(t);
    }
  for (XUIToggle* t : m_Toggles) route(t);
  if (toggleType == ToggleType::Radio) InitToggleGroup();
}

void UIToggleRoot::Init() {
  collect();
  lastSelectIndex = -1;
  initialised_ = true;
  switch (toggleType) {
    case ToggleType::Multiterm:
      // With minSelect 2 and five toggles, 0 and 1 go on; a row shorter than minSelect just goes
      // on whole.
      for (int i = 0; i < minSelect && i < static_cast<int>(m_Toggles.size()); ++i) m_Toggles[i]->setIsOn(true);
      break;
    case ToggleType::Radio: {
      bool anyOn = false;
      for (XUIToggle* t : m_Toggles) anyOn = anyOn || t->isOn();
      if (!anyOn && !m_Toggles.empty()) m_Toggles.front()->setIsOn(true);
      break;
    }
    case ToggleType::CheckBox: break;
  }
}

void UIToggleRoot::InitToggleGroup() {
  if (!group) group = node()->getOrAddComponent<UIToggleGroup>();
  for (XUIToggle* t : m_Toggles) t->setGroup(group);
}

void UIToggleRoot::route(XUIToggle* t) {
  t->SetClickEvent([this](XUIToggle* clicked) { onClick(clicked); });
}

void UIToggleRoot::onClick(XUIToggle* t) {
  int index = GetSelectIndex();
  if (index == lastSelectIndex) return;
  lastSelectIndex = index;
  if (onToggleSelect) onToggleSelect(index);
  int on = GetSelectCount();
  // The clicked toggle is the one put back, not another: with maxSelect 2, a click that brings the
  // count to 3 turns that same toggle off again.
  if (on < minSelect)
    t->setIsOn(true);
  else if (on > maxSelect)
    t->setIsOn(false);
}

void UIToggleRoot::AddToggleItem(XUIToggle* t) {
  if (!t) return;
  prune();
  m_Toggles.push_back(t);
  alive_.emplace_back(t);
  if (!group) group = node()->getOrAddComponent<UIToggleGroup>();
  t->setGroup(group);
  if (t->node()->parent() != node()) t->node()->setParent(node());
  t->node()->setLocalPosition({0, 0, 0});
  t->node()->setLocalScale(1.f);
  if (RectTransform* r = t->node()->rectTransform()) r->anchoredPosition = {0, 0};
  route(t);
  t->setIsOn(true);
}

// A result of 0 can also mean that nothing is on; GetSelectCount tells the two cases apart.
int UIToggleRoot::GetSelectIndex() {
  prune();
  int index = 0;
  for (size_t i = 0; i < m_Toggles.size(); ++i)
    if (m_Toggles[i]->isOn()) index = static_cast<int>(i);
  return index;
}

int UIToggleRoot::GetSelectCount() {
  prune();
  int n = 0;
  for (XUIToggle* t : m_Toggles) n += t->isOn() ? 1 : 0;
  return n;
}

std::vector<int> UIToggleRoot::GetSelectIndexs() {
  prune();
  std::vector<int> out;
  for (size_t i = 0; i < m_Toggles.size(); ++i)
    if (m_Toggles[i]->isOn()) out.push_back(static_cast<int>(i));
  return out;
}

void UIToggleRoot::SelectToggle(int i) {
  prune();
  if (i < 0 || i >= static_cast<int>(m_Toggles.size())) return;
  m_Toggles[i]->setIsOn(true);
  // Remembered so that a later click giving the same index is not reported again.
  lastSelectIndex = i;
  if (onToggleSelect) onToggleSelect(i);
}

void UIToggleRoot::SetToggleIndex(int i) {
  prune();
  if (i < 0 || i >= static_cast<int>(m_Toggles.size())) return;
  m_Toggles[i]->setIsOn(true);
  lastSelectIndex = i;
}

int UIToggleRoot::GetFreeToggleIndex() {
  prune();
  int index = -1;
  for (size_t i = 0; i < m_Toggles.size(); ++i)
    if (m_Toggles[i]->isInteractable()) index = static_cast<int>(i);
  return index;
}

void UIToggleRoot::SelectToggles(const std::vector<int>& indices) {
  if (toggleType != ToggleType::Multiterm) return;
  prune();
  // Reports once per valid index, so {0, 2} calls onToggleSelect twice; SelectToggle itself drops
  // negative ones.
  for (int i : indices)
    if (i < static_cast<int>(m_Toggles.size())) SelectToggle(i);
}

}  // namespace rb
