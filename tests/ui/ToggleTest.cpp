/*
 * Tests rows of toggles under each selection rule: radio, multiple choice with a minimum and
 * maximum, and check boxes. A row is built inactive, configured, then activated, and it collects
 * its toggles and applies its starting selection at that point. Clicks go straight to a toggle's
 * handler, and the row reports indices to a listener that appends them to the fixture's list.
 * Tests compare that list with what is really on, since the two can differ. The last test ties a
 * toggle to an animation on its own node.
 */
#include "UiFixture.h"
#include "ui/UIAnimation.h"
#include "ui/UIToggleGroup.h"
#include "ui/UIToggleRoot.h"
#include "ui/XUIToggle.h"

namespace rb::test {
namespace {

class ToggleTest : public UiFixture {
 protected:
  // A row of `count` toggles, built asleep and activated once configured.
  UIToggleRoot* row(int count, ToggleType type, int minSelect = 0, int maxSelect = 1, std::vector<int> on = {}) {
    Node* r = rectNode(canvasNode, "Row");
    // The row must sleep while it is filled: its type, limits and listener have to be set before
    // it wakes and picks its starting selection.
    r->setActive(false);
    for (int i = 0; i < count; ++i) {
      Node* t = rectNode(r, ("Toggle" + std::to_string(i)).c_str());
      auto* toggle = t->addComponent<XUIToggle>();
      Node* mark = rectNode(t, "Checkmark");
      toggle->graphic = mark->addComponent<Image>();
      rectNode(mark, "Label");
      // Toggles preset here are already on when the row wakes, which keeps a radio row from
      // choosing its first.
      if (std::find(on.begin(), on.end(), i) != on.end()) toggle->setIsOn(true);
    }
    auto* root = r->addComponent<UIToggleRoot>();
    root->toggleType = type;
    root->minSelect = minSelect;
    root->maxSelect = maxSelect;
    root->SetToggleSelect([this](int i) { selected.push_back(i); });
    r->setActive(true);
    return root;
  }
  // Calls the handler with a default event, so no hit test or pointer position is involved.
  static void click(XUIToggle* t) { t->onPointerClick(PointerEvent{}); }
  std::vector<int> selected;
};

TEST_F(ToggleTest, RadioRowStartsWithTheFirstOnAndKeepsOneOn) {
  UIToggleRoot* r = row(3, ToggleType::Radio);
  ASSERT_EQ(r->m_Toggles.size(), 3u);
  EXPECT_EQ(r->GetSelectIndexs(), (std::vector<int>{0}));
  // The selection made at the start is not remembered as the last one, so a first click on that
  // toggle is still reported.
  EXPECT_EQ(r->lastSelectIndex, -1);
  click(r->m_Toggles[2]);
  EXPECT_EQ(r->GetSelectIndexs(), (std::vector<int>{2}));
  EXPECT_EQ(selected, (std::vector<int>{2}));
  // The check mark's children follow the value; the mark itself is never switched off.
  EXPECT_TRUE(r->m_Toggles[2]->node()->find("Checkmark/Label")->activeSelf());
  EXPECT_FALSE(r->m_Toggles[0]->node()->find("Checkmark/Label")->activeSelf());
  EXPECT_TRUE(r->m_Toggles[0]->node()->find("Checkmark")->activeSelf());
}

TEST_F(ToggleTest, RepeatClickOnTheSelectedToggleSendsNothing) {
  UIToggleRoot* r = row(3, ToggleType::Radio, 0, 1, {1});
  EXPECT_EQ(r->GetSelectIndexs(), (std::vector<int>{1}));  // one already on: left alone
  click(r->m_Toggles[1]);
  EXPECT_EQ(selected, (std::vector<int>{1}));  // differs from the −1 at start
  click(r->m_Toggles[1]);
  click(r->m_Toggles[1]);
  EXPECT_EQ(selected, (std::vector<int>{1}));
  EXPECT_TRUE(r->m_Toggles[1]->isOn());
  // A selection made in code counts as the last one too.
  r->SelectToggle(0);
  EXPECT_EQ(selected, (std::vector<int>{1, 0}));
  click(r->m_Toggles[0]);
  EXPECT_EQ(selected, (std::vector<int>{1, 0}));
}

TEST_F(ToggleTest, SetToggleIndexSelectsWithoutReportingAndRangesAreChecked) {
  UIToggleRoot* r = row(2, ToggleType::Radio);
  r->SetToggleIndex(1);
  EXPECT_EQ(r->GetSelectIndex(), 1);
  EXPECT_TRUE(selected.empty());
  r->SetToggleIndex(0);
  EXPECT_EQ(r->GetSelectIndexs(), (std::vector<int>{0}));
  EXPECT_TRUE(selected.empty());
  r->SelectToggle(5);
  r->SelectToggle(-1);
  // Index 2 is one past the end of a row of two; like 5 and -1 above, it changes nothing and
  // reports nothing.
  r->SetToggleIndex(2);
  EXPECT_TRUE(selected.empty());
  EXPECT_EQ(r->GetSelectIndexs(), (std::vector<int>{0}));
  // Toggles that lose interaction leave the free index to the others.
  EXPECT_EQ(r->GetFreeToggleIndex(), 1);
  r->m_Toggles[1]->interactable = false;
  // Toggle 0 is on, yet it is the answer once it is the only one that can still be used; -1 means
  // none can.
  EXPECT_EQ(r->GetFreeToggleIndex(), 0);
  r->m_Toggles[0]->interactable = false;
  EXPECT_EQ(r->GetFreeToggleIndex(), -1);
}

TEST_F(ToggleTest, MultitermHoldsItsMinimumAndMaximum) {
  UIToggleRoot* r = row(4, ToggleType::Multiterm, 1, 2);
  EXPECT_EQ(r->GetSelectIndexs(), (std::vector<int>{0}));
  click(r->m_Toggles[0]);  // none on would be below the minimum: it comes back on
  EXPECT_EQ(r->GetSelectIndexs(), (std::vector<int>{0}));
  click(r->m_Toggles[2]);  // two on: allowed
  EXPECT_EQ(r->GetSelectIndexs(), (std::vector<int>{0, 2}));
  click(r->m_Toggles[3]);  // a third is turned back off
  EXPECT_EQ(r->GetSelectIndexs(), (std::vector<int>{0, 2}));
  // The refused clicks on 0 and 3 were reported as well, so a report tells which toggle was
  // clicked, not that it is now on.
  EXPECT_EQ(selected, (std::vector<int>{0, 2, 3}));
  // SelectToggles works for Multiterm rows only and skips indices past the end.
  r->SelectToggles({1, 9});
  // Toggle 1 goes on although 0 and 2 already filled the maximum of two.
  EXPECT_TRUE(r->m_Toggles[1]->isOn());
  UIToggleRoot* radio = row(2, ToggleType::Radio);
  radio->SelectToggles({1});
  EXPECT_FALSE(radio->m_Toggles[1]->isOn());
}

TEST_F(ToggleTest, CheckBoxRowChangesNothingAtStart) {
  UIToggleRoot* r = row(3, ToggleType::CheckBox);
  EXPECT_EQ(r->GetSelectCount(), 0);
  // The single index reads 0 even with nothing on; only the count tells this from a selected first
  // toggle.
  EXPECT_EQ(r->GetSelectIndex(), 0);
}

TEST_F(ToggleTest, AddedItemJoinsTheGroupOnAndReactivationRecollects) {
  UIToggleRoot* r = row(2, ToggleType::Radio);
  Node* extra = rectNode(canvasNode, "Extra");
  extra->rectTransform()->anchoredPosition = {300, 40};
  extra->setLocalScale(3.f);
  auto* t = extra->addComponent<XUIToggle>();
  // Joining moves the node under the row, clears its offset and scale, and turns the toggle on,
  // which in a radio row turns the others off.
  r->AddToggleItem(t);
  EXPECT_EQ(extra->parent(), r->node());
  EXPECT_EQ(extra->rectTransform()->anchoredPosition, (Vec2{0, 0}));
  EXPECT_EQ(extra->localScale(), (Vec3{1, 1, 1}));
  EXPECT_EQ(r->GetSelectIndexs(), (std::vector<int>{2}));
  click(t);
  // Over the add and the click together the listener hears index 2 once.
  EXPECT_EQ(selected, (std::vector<int>{2}));

  r->SelectToggle(0);
  r->node()->setActive(false);
  rectNode(r->node(), "Late")->addComponent<XUIToggle>();
  r->node()->setActive(true);
  // The two built with the row, the added one and the late one. Waking also forgets the last
  // selection, so the next click is reported whichever toggle it hits.
  EXPECT_EQ(r->m_Toggles.size(), 4u);
  EXPECT_EQ(r->lastSelectIndex, -1);
}

TEST_F(ToggleTest, DestroyedTogglesLeaveTheRowAndItsGroup) {
  UIToggleRoot* r = row(3, ToggleType::Radio);
  XUIToggle* last = r->m_Toggles[2];
  UIToggleGroup* group = r->group;
  r->m_Toggles[0]->node()->destroy();
  // No frame has passed since the destroy: the row drops a dying toggle at once, while its group
  // is checked after the frames.
  EXPECT_EQ(r->GetSelectCount(), 0);  // the selected one is on its way out
  EXPECT_EQ(r->m_Toggles.size(), 2u);
  frames();
  EXPECT_EQ(group->toggles().size(), 2u);
  // Indices closed up after the removal, so 1 now means the toggle that was built as 2.
  r->SelectToggle(1);
  EXPECT_EQ(r->GetSelectIndexs(), (std::vector<int>{1}));
  EXPECT_TRUE(last->isOn());
  // The whole row going at once is fine too.
  r->node()->destroy();
  frames();
}

TEST_F(ToggleTest, AnimatedToggleTurnsOnWithItsAnimationBackward) {
  Node* n = rectNode(canvasNode, "Animated");
  n->setActive(false);
  auto* anim = n->addComponent<UIAnimation>();
  anim->animationMode = UIAnimation::AnimatonModeEnum::Move;
  // PingPong runs in both directions; a Move set to Once does not run backward, which is the
  // direction for turning on.
  anim->playMode = UIAnimation::PlayMode::PingPong;
  anim->targetRect = n->rectTransform();
  anim->originPos = {0, 0};
  anim->finalPos = {50, 0};
  auto* t = n->addComponent<XUIToggle>();
  n->setActive(true);
  EXPECT_EQ(t->uiAnimation, anim);
  t->setIsOn(true);  // on plays backward: final to origin
  // The status holds the direction played: 1 is backward.
  EXPECT_EQ(t->currentValueStatus, 1);
  frames(40);
  EXPECT_EQ(n->rectTransform()->anchoredPosition, (Vec2{0, 0}));
  t->setIsOn(false);
  frames(40);
  EXPECT_EQ(n->rectTransform()->anchoredPosition, (Vec2{50, 0}));
}

}  // namespace
}  // namespace rb::test
