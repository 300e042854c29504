// The keyboard focus of the menus over a real panel root: which screen holds the keys, where
// the focus starts and goes, what a key presses, and the ring that shows it.
#include <map>
#include <string>

#include "UiFixture.h"
#include "platform/scene/Engine.h"
#include "ui/Focus.h"
#include "ui/InternalUIRootUIPanel.h"
#include "ui/kit/Kit.h"

namespace rb::test {
namespace {

using Root = InternalUIRootUIPanel;

class FocusTest : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    Root::ClearPanelTemplates();
    // A screen of five buttons: two rows of two and one far below; "a4" is the default.
    Root::RegisterPanelTemplate(
        Root::kInternalStartUIPanel,
        {"Screen", [this](Node& n) {
           kit::panel(&n, {.name = "Ground", .color = Color{0, 0, 0, 0}, .radius = 0});
           const std::pair<const char*, Vec2> at[] = {
               {"a1", {-250, 300}}, {"a2", {250, 300}}, {"a3", {-250, -300}}, {"a4", {250, -300}}, {"a5", {0, -700}}};
           auto* scope = n.addComponent<FocusScope>();
           for (const auto& [name, pos] : at) scope->add(button(&n, name, pos));
           scope->defaults({buttons["a4"]});
           // A dialog of its own inside the screen, shown over it.
           Node* dialog = kit::box(&n, "Dialog");
           kit::scrim(dialog);
           auto* inner = dialog->addComponent<FocusScope>();
           inner->add(button(dialog, "d1", {0, 100})).add(button(dialog, "d2", {0, -100})).defaults({buttons["d2"]});
           dialog->setActive(false);
         }});
    // A pop-up of the Notification layer whose default is hidden at first.
    Root::RegisterPanelTemplate(Root::kSetUIPanel, {"Popup", [this](Node& n) {
                                                      kit::scrim(&n);
                                                      auto* scope = n.addComponent<FocusScope>();
                                                      scope->add(button(&n, "video", {0, 200}))
                                                          .add(button(&n, "decline", {0, -200}))
                                                          .add(button(&n, "hurry", {0, -500}));
                                                      scope->defaults({buttons["decline"], buttons["hurry"]});
                                                    }});
    // A bar drawn over the Normal screens, lending them its button.
    Root::RegisterPanelTemplate(Root::kTokensUIPanel, {"Bar", [this](Node& n) {
                                                         auto* scope = n.addComponent<FocusScope>();
                                                         scope->kind = FocusScope::Kind::Shared;
                                                         scope->add(button(&n, "bar", {-300, 850}));
                                                       }});
    root = Root::Create(canvasNode);
    Input::reset();
  }
  void TearDown() override {
    Root::ClearPanelTemplates();
    UiFixture::TearDown();
    Input::reset();
  }
  Button* button(Node* parent, const std::string& name, Vec2 pos) {
    Button* b = kit::button(
        parent,
        {.name = name, .text = name, .pos = pos, .size = {300, 120}, .onClick = [this, name] { ++presses[name]; }});
    buttons[name] = b;
    return b;
  }
  Node* screen() { return root->GetPanelNode(Root::kInternalStartUIPanel, Root::UIPanelType::Normal); }
  Node* popup() { return root->GetPanelNode(Root::kSetUIPanel, Root::UIPanelType::Notification); }
  Node* bar() { return root->GetPanelNode(Root::kTokensUIPanel, Root::UIPanelType::Permanent); }
  void open(Node* n) {
    n->setActive(true);
    frames(1);
  }
  void key(Key k, bool shift = false) {
    if (shift) Input::key(Key::Shift, true);
    Input::key(k, true);
    frames(1);
    Input::key(k, false);
    if (shift) Input::key(Key::Shift, false);
    frames(1);
  }
  void touch(Vec2 canvasPoint) {
    Input::press(canvasPoint);  // a 1080 × 1920 screen: canvas and screen pixels agree
    frames(1);
    Input::release(canvasPoint);
    frames(1);
  }
  std::string focused() const {
    Node* n = focus::Focused();
    return n ? n->name() : "";
  }
  Root* root = nullptr;
  std::map<std::string, Button*> buttons;
  std::map<std::string, int> presses;
};

TEST_F(FocusTest, TheDefaultIsTheFirstShownOfItsListAndLeadsUntilThePlayerMoves) {
  open(popup());
  buttons["decline"]->node()->setActive(false);
  frames(1);
  EXPECT_EQ(focused(), "hurry") << "the decline button is not up yet";
  buttons["hurry"]->node()->setActive(false);
  frames(1);
  EXPECT_EQ(focused(), "") << "nothing free to press: nothing is focused";
  key(Key::Enter);
  EXPECT_TRUE(presses.empty()) << "and Enter presses nothing, the video least of all";
  buttons["decline"]->node()->setActive(true);
  buttons["hurry"]->node()->setActive(true);
  frames(1);
  EXPECT_EQ(focused(), "decline") << "the focus follows the default as it appears";
  key(Key::Space);
  EXPECT_EQ(presses["decline"], 1);

  // Once the player moves, the focus stays where they put it, until that control goes.
  key(Key::Up);  // the ring is already up: the key moves
  EXPECT_EQ(focused(), "video");
  buttons["hurry"]->node()->setActive(false);
  frames(1);
  EXPECT_EQ(focused(), "video");
  buttons["video"]->interactable = false;
  frames(1);
  EXPECT_EQ(focused(), "decline");
  key(Key::Enter);
  EXPECT_EQ(presses["decline"], 2);
  EXPECT_EQ(presses["video"], 0);
}

TEST_F(FocusTest, ArrowsGoToTheNearestControlThatWayAndTabWalksTheListRoundItsEnds) {
  open(screen());
  key(Key::Down);  // shows the ring on the default
  ASSERT_EQ(focused(), "a4");
  ASSERT_TRUE(focus::RingShown());
  struct Step {
    Key key;
    bool shift;
    const char* to;
  };
  const Step steps[] = {
      {Key::Left, false, "a3"},  {Key::Up, false, "a1"},   {Key::Up, false, "a1"},  // nothing further up
      {Key::Right, false, "a2"}, {Key::Down, false, "a4"}, {Key::Down, false, "a5"},
      {Key::Tab, false, "a1"},  // round the end
      {Key::Tab, true, "a5"},    {Key::Tab, true, "a4"},   {Key::Up, false, "a2"},
  };
  for (const Step& s : steps) {
    key(s.key, s.shift);
    EXPECT_EQ(focused(), s.to) << "key " << static_cast<int>(s.key) << (s.shift ? " with Shift" : "");
  }
  EXPECT_TRUE(presses.empty()) << "moving presses nothing";
}

TEST_F(FocusTest, OnlyTheTopScreenTakesAKeyAndEachKeyActsOnce) {
  open(screen());
  open(popup());
  key(Key::Enter);
  EXPECT_EQ(presses["decline"], 1);
  EXPECT_EQ(presses["a4"], 0) << "the screen under the pop-up keeps still";

  // A key that opens a screen does not also act in it; the screen below comes back to the
  // control it had focused.
  popup()->setActive(false);
  frames(1);
  key(Key::Left);
  ASSERT_EQ(focused(), "a3");
  Connection opens = buttons["a3"]->onClick.add([this] { popup()->setActive(true); });
  key(Key::Enter);
  EXPECT_EQ(presses["a3"], 1);
  EXPECT_TRUE(popup()->activeSelf());
  EXPECT_EQ(presses["decline"], 1) << "the pop-up opened by Enter took no Enter";
  EXPECT_EQ(focused(), "decline");
  popup()->setActive(false);
  frames(1);
  EXPECT_EQ(focused(), "a3");

  // A key pressed in the frame a screen opens before the focus reads the keys (as the level
  // opens its death screen) was meant for what was there before: the new screen takes none.
  bool openNow = false;
  engine->addSystem(FramePhase::Input, "opener", [&] {
    if (!openNow) return;
    popup()->setActive(true);
    openNow = false;
  });
  openNow = true;
  key(Key::Enter);
  EXPECT_TRUE(popup()->activeSelf());
  EXPECT_EQ(presses["decline"], 1);
  EXPECT_EQ(presses["a3"], 1);
  popup()->setActive(false);
  frames(1);

  // A dialog inside the screen holds the keys over it; a key a screen answers itself goes to
  // the screen holding the keys, once a frame.
  screen()->find("Dialog")->setActive(true);
  frames(1);
  EXPECT_EQ(focused(), "d2");
  Input::key(Key::Escape, true);
  frames(1);
  EXPECT_FALSE(focus::TakeKey(popup()));
  EXPECT_TRUE(focus::TakeKey(screen()));
  EXPECT_FALSE(focus::TakeKey(screen())) << "once a frame";
  EXPECT_FALSE(focus::TakeFrameKey(canvasNode));
  Input::key(Key::Escape, false);
  frames(1);
  EXPECT_TRUE(focus::TakeFrameKey(canvasNode));
}

TEST_F(FocusTest, AnythingThatIsNoneOfOursOverTheScreenTakesItsKeysButABannerStripDoesNot) {
  open(screen());
  // An advert's canvas above the game's: a strip along the bottom first, then the whole screen.
  Canvas* ads = kit::canvas(*entry, "Adverts", 5000);
  Node* banner = kit::panel(
      ads->node(), {.name = "Banner", .anchor = kit::Anchor::FillBottom, .size = {0, 170}, .color = Color::black()});
  frames(1);
  key(Key::Enter);
  EXPECT_EQ(presses["a4"], 1);
  EXPECT_TRUE(focus::TakeFrameKey(canvasNode)) << "a key that acts on no screen";
  kit::panel(ads->node(), {.name = "Advert", .color = Color::black(), .radius = 0});
  frames(1);
  EXPECT_EQ(focus::Holder(), nullptr);
  key(Key::Enter);
  EXPECT_EQ(presses["a4"], 1) << "the advert covers the screen";
  EXPECT_FALSE(focus::TakeFrameKey(canvasNode)) << "and the game under it";
  EXPECT_TRUE(Input::menuKeys()) << "the menu is still open: its keys do not tap the level";
  ads->node()->destroy();
  frames(1);
  key(Key::Enter);
  EXPECT_EQ(presses["a4"], 2);
  (void)banner;
}

TEST_F(FocusTest, MenuKeysAreOnWhileAScreenIsOpenAndTheBarLendsItsButtonOnlyToScreensBelowIt) {
  EXPECT_FALSE(Input::menuKeys());
  open(bar());
  EXPECT_FALSE(Input::menuKeys()) << "a bar alone is no menu: the tap keys still tap";
  open(screen());
  EXPECT_TRUE(Input::menuKeys());
  key(Key::Tab);  // shows the ring on a4
  for (int i = 0; i < 2; ++i) key(Key::Tab);
  EXPECT_EQ(focused(), "bar") << "the bar drawn over the screen joins its cycle";
  key(Key::Enter);
  EXPECT_EQ(presses["bar"], 1);

  open(popup());  // the Notification layer draws over the bar
  for (int i = 0; i < 3; ++i) {
    key(Key::Tab);
    EXPECT_NE(focused(), "bar");
  }
  popup()->setActive(false);
  screen()->setActive(false);
  frames(1);
  EXPECT_FALSE(Input::menuKeys());
}

TEST_F(FocusTest, TheRingGoesRoundTheFocusedControlFromTheFirstKeyAndHidesOnATouch) {
  open(screen());
  auto ring = [this]() -> Node* {
    Node* n = canvasNode->findDeep("FocusRing");
    return n && n->activeInHierarchy() ? n : nullptr;
  };
  EXPECT_EQ(ring(), nullptr) << "no key yet";
  key(Key::Up);
  EXPECT_EQ(focused(), "a4") << "the first key only shows where the focus is";
  Node* r = ring();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->parent(), buttons["a4"]->node());
  const Rect target = buttons["a4"]->node()->rectTransform()->canvasRect();
  const Rect around = r->rectTransform()->canvasRect();
  EXPECT_NEAR(around.w, target.w + 2 * kit::FocusRing::kMargin, 0.01f);
  EXPECT_NEAR(around.center().y, target.center().y, 0.01f);
  const Image* look = r->getComponent<Image>();
  ASSERT_NE(look, nullptr);
  EXPECT_EQ(look->color.a, 0.f) << "an outline only";
  EXPECT_EQ(look->outlineWidth, kit::FocusRing::kWidth);
  EXPECT_FALSE(look->raycastTarget) << "the ring never takes a click";

  key(Key::Up);
  EXPECT_EQ(ring()->parent(), buttons["a2"]->node()) << "it moves with the focus";
  touch({540, 1800});  // on the screen's empty ground
  EXPECT_EQ(ring(), nullptr);
  EXPECT_EQ(focused(), "a2") << "the focus stays, only its ring hides";
}

}  // namespace
}  // namespace rb::test
