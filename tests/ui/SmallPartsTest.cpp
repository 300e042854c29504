/*
 * Checks two small UI helpers on the fixture's entry scene: one switches a behaviour on or off by
 * where its target stands, the other makes a node and then runs two callbacks in a fixed order.
 */
#include "UiFixture.h"
#include "ui/ActiveThisIfNeed.h"
#include "ui/Utilitys.h"

namespace rb::test {
namespace {

class SmallPartsTest : public UiFixture {};

class Probe : public Behaviour {};

TEST_F(SmallPartsTest, ActiveThisIfNeedShowsTheRendererOnlyAtTheOrigin) {
  Node* target = entry->createNode("Target");
  Node* holder = entry->createNode("Holder");
  auto* render = holder->addComponent<Probe>();
  auto* watch = holder->addComponent<ActiveThisIfNeed>();
  watch->target = target;
  watch->render = render;
  target->setLocalPosition({0, 0.5f, 0});
  frames();
  EXPECT_FALSE(render->enabled());  // away: off at once
  target->setLocalPosition({0, 0, 0});
  // Starts true so that the check below also fails if the callback is not run at all.
  bool seenDuringFrame = true;
  engine->scheduler().nextFrame(nullptr, [&] { seenDuringFrame = render->enabled(); });
  frames();
  EXPECT_FALSE(seenDuringFrame);  // back at the origin: on only at the end of the frame
  EXPECT_TRUE(render->enabled());
  target->destroy();
  frames();
  target = nullptr;
  // Switched off by hand: a watcher still acting on the dead target's last position, the origin,
  // would turn it on again.
  render->setEnabled(false);
  frames(3);
  EXPECT_FALSE(render->enabled());  // no target: left alone
}

TEST_F(SmallPartsTest, UtilitysInitMakesTheLoadObjectThenStartsNotifications) {
  std::vector<std::string> order;
  // With a null scene the switcher gets the new node first, and the notifications start after it.
  Node* load = Utilitys::Init(
      nullptr, [&](Node& n) { order.push_back("switcher on " + n.name()); }, [&] { order.push_back("notifications"); });
  ASSERT_NE(load, nullptr);
  EXPECT_EQ(load->scene(), entry) << "no scene given: the entry scene";
  EXPECT_EQ(entry->find("Load"), load);
  EXPECT_EQ(order, (std::vector<std::string>{"switcher on Load", "notifications"}));
}

}  // namespace
}  // namespace rb::test
