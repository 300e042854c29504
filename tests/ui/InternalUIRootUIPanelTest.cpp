/*
 * Drives the panel root through its typed getters, with fake templates in place of the real
 * screens. A getter builds its panel from the template at a fixed index on the first request,
 * hangs it hidden under a layer, and hands back the same panel afterwards. The tests follow that
 * path and then the layer draw order, Init, the missing-template answers, the coordinate
 * projection and the lifetime of Root::Instance. Templates are registered statically before
 * Root::Create, so the fixture clears them before and after each test.
 */
#include <cmath>
#include "UiFixture.h"

#include "platform/core/Assert.h"
#include "platform/render/Camera.h"
#include "ui/InternalUIRootUIPanel.h"

namespace rb::test {
namespace {

using Root = InternalUIRootUIPanel;
using Layer = Root::UIPanelType;

// A panel class for the test templates.
class FakePanel : public Behaviour {
 public:
  // Counts wake-ups, which lets a test tell a panel that was merely built from one that has been
  // shown.
  void awake() override { ++woke; }
  int woke = 0;
};

class PanelRootTest : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    Root::ClearPanelTemplates();
    // Index 18 is left out on purpose: the missing-template tests ask for it. Registering it here
    // would break them.
    for (int i : {0, 1, 2, 5, 6, 7, 8, 10, 11, 16, 22, 23})
      Root::RegisterPanelTemplate(i, {"Panel" + std::to_string(i), [this, i](Node& n) {
                                        // The builder captures the fixture, so it must not outlive
                                        // it; TearDown clears the templates for that reason as
                                        // well.
                                        ++built[i];
                                        n.addComponent<FakePanel>();
                                        n.createChild("Content");
                                      }});
    root = Root::Create(canvasNode);
  }
  void TearDown() override {
    Root::ClearPanelTemplates();
    UiFixture::TearDown();
  }
  // Depth-first order over the canvas: the order in which the UI is drawn.
  int drawIndex(const Node* target) {
    // Numbers the nodes in pre-order, parent before children and earlier siblings first, so a
    // higher index is drawn on top. A node outside the canvas gives -1.
    int i = 0, found = -1;
    std::function<void(const Node*)> walk = [&](const Node* n) {
      if (n == target) found = i;
      ++i;
      for (auto& c : n->children()) walk(c.get());
    };
    walk(canvasNode);
    return found;
  }
  Root* root = nullptr;
  std::map<int, int> built;
};

TEST_F(PanelRootTest, SamePanelTwiceIsBuiltOnceAndStaysHidden) {
  EXPECT_EQ(Root::Instance, root);
  // Nothing is built by Create itself; the first getter call does it.
  EXPECT_FALSE(root->HasPanel(5));
  FakePanel* a = root->GetDeathUIPanel<FakePanel>();
  FakePanel* b = root->GetDeathUIPanel<FakePanel>();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  EXPECT_EQ(built[5], 1);
  // Hidden and asleep until it is shown; it then fills its layer exactly.
  EXPECT_FALSE(a->node()->activeSelf());
  // The node is inactive when the component is added, so awake waits for the setActive(true)
  // below.
  EXPECT_EQ(a->woke, 0);
  EXPECT_EQ(a->node()->parent(), root->normalUIPanelParent);
  EXPECT_EQ(a->node()->rectTransform()->canvasRect(), (Rect{0, 0, 1080, 1920}));
  a->node()->setActive(true);
  EXPECT_EQ(a->woke, 1);
}

TEST_F(PanelRootTest, NotificationPanelsDrawAboveNormalOnesAndTheCurrencyBar) {
  // Created first, drawn last.
  FakePanel* settings = root->GetSetUIPanel<FakePanel>();
  FakePanel* push = root->GetPushUIPanel<FakePanel>();
  FakePanel* tokens = root->GetTokensUIPanel<FakePanel>();
  FakePanel* home = root->GetInternalStartUIPanel<FakePanel>();
  FakePanel* songs = root->GetNewMusicListUIPanel<FakePanel>();
  ASSERT_TRUE(settings && push && tokens && home && songs);
  EXPECT_EQ(settings->node()->parent(), root->notificationUIPanelParent);
  EXPECT_EQ(tokens->node()->parent(), root->permanentUIPanelParent);
  EXPECT_LT(drawIndex(home->node()), drawIndex(songs->node()));  // creation order inside a layer
  EXPECT_LT(drawIndex(songs->node()), drawIndex(tokens->node()));
  EXPECT_LT(drawIndex(tokens->node()), drawIndex(settings->node()));
  EXPECT_LT(drawIndex(settings->node()), drawIndex(push->node()));
}

TEST_F(PanelRootTest, NoBlockingScreenCreatesTheFourPanelsAndWatchesThem) {
  // True means that no blocking panel is showing, the reverse of how the name reads. The call also
  // builds the four panels it watches, as the next line checks.
  EXPECT_TRUE(root->GetAllInternalUIPanelIsShow());
  for (int i : {1, 5, 6, 8}) EXPECT_TRUE(root->HasPanel(i)) << i;
  root->GetStopUIPanel<FakePanel>()->node()->setActive(true);
  EXPECT_FALSE(root->GetAllInternalUIPanelIsShow());
  root->GetStopUIPanel<FakePanel>()->node()->setActive(false);
  // A shown panel under a hidden root does not count.
  root->GetSettlementUIPanel<FakePanel>()->node()->setActive(true);
  // The settlement panel keeps its own active flag here; only its place under an inactive root
  // makes it count as hidden.
  root->node()->setActive(false);
  EXPECT_TRUE(root->GetAllInternalUIPanelIsShow());
}

TEST_F(PanelRootTest, InitCreatesTheCurrencyBarFirstAndFindsTheCanvas) {
  int inits = 0;
  // The third member is an init callback, run when Init builds the bar. It shows the panel itself,
  // since a built panel starts out hidden.
  Root::PanelTemplate tokens{"TokensUIPanel", [](Node& n) { n.addComponent<FakePanel>(); },
                             [&](Node& n) {
                               ++inits;
                               n.setActive(true);
                             }};
  root->templates[Root::kTokensUIPanel] = tokens;
  // Knocks the root off its full size, so the full-canvas rect at the end can only come from Init.
  root->node()->rectTransform()->sizeDelta = {-100, -100};
  // With no canvas passed in, Init has to find the one the root sits under.
  root->Init(nullptr);
  EXPECT_EQ(root->UICanvas, canvas);
  EXPECT_EQ(inits, 1);
  ASSERT_TRUE(root->HasPanel(Root::kTokensUIPanel));
  EXPECT_TRUE(root->GetTokensUIPanel<FakePanel>()->node()->activeInHierarchy());
  EXPECT_EQ(root->node()->rectTransform()->canvasRect(), (Rect{0, 0, 1080, 1920}));
}

TEST_F(PanelRootTest, AClassThePanelDoesNotCarryGivesNull) {
  // The panel is built before its class is looked up, so a null answer still leaves panel 5
  // registered.
  EXPECT_EQ(root->GetDeathUIPanel<Canvas>(), nullptr);  // built, but not that class
  EXPECT_TRUE(root->HasPanel(5));
}

// A screen asked for without a template is a wiring mistake: checked builds stop at it,
// release builds log it and answer nullptr.
#if RB_CHECKS
TEST_F(PanelRootTest, AMissingTemplateStopsAtTheMistake) {
  // The threadsafe style runs each death statement in a freshly started child process, so nothing
  // it builds reaches this one. The strings are patterns matched against the child's error output.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(root->GetRateUsUIPanel<FakePanel>(), "no panel template at index 18");  // not registered
  EXPECT_DEATH(root->GetPanelNode(25, Layer::Normal), "panel index 25 is outside the panel registry");
  // Index 6 now lies past the end of the list, though inside the registry, so it must be reported
  // as a missing template and not read out of bounds.
  root->templates.resize(3);  // a short list
  EXPECT_DEATH(root->GetSettlementUIPanel<FakePanel>(), "no panel template at index 6");
}
#else
TEST_F(PanelRootTest, AMissingTemplateGivesNull) {
  EXPECT_EQ(root->GetRateUsUIPanel<FakePanel>(), nullptr);    // index 18: not registered
  EXPECT_EQ(root->GetPanelNode(25, Layer::Normal), nullptr);  // past the list
  EXPECT_EQ(root->GetPanelNode(-1, Layer::Normal), nullptr);
  root->templates.resize(3);  // a short list
  EXPECT_EQ(root->GetSettlementUIPanel<FakePanel>(), nullptr);
}
#endif

TEST_F(PanelRootTest, SoundWaveIsParkedFarAwayOutsideTheLayers) {
  FakePanel* wave = root->GetSoundWaveUI<FakePanel>();
  ASSERT_NE(wave, nullptr);
  EXPECT_EQ(wave->node()->parent(), entry->root());
  EXPECT_EQ(wave->node()->position(), (Vec3{1000, 0, 0}));
  EXPECT_EQ(wave->node()->localScale(), (Vec3{1, 1, 1}));
  EXPECT_EQ(root->GetSoundWaveUI<FakePanel>(), wave);
  Ref<Node> waveNode = wave->node();
  // The wave hangs under the entry's root and not under this one, so it does not go with its
  // parent: the panel root has to take it down itself. The Ref turns false once the node is gone.
  root->node()->destroy();
  frames();
  EXPECT_FALSE(waveNode);
}

TEST_F(PanelRootTest, ResetRectTransformStretchesAndReparents) {
  // Starts with a fixed size, an offset and a double scale, so each of them has to be reset for
  // the full-canvas rect to come out.
  Node* n = rectNode(canvasNode, "Loose", {300, 200});
  n->rectTransform()->anchoredPosition = {40, 50};
  n->setLocalScale(2.f);
  root->ResetRectTransform(n, Layer::Null);
  EXPECT_EQ(n->parent(), canvasNode);
  EXPECT_EQ(n->rectTransform()->canvasRect(), (Rect{0, 0, 1080, 1920}));
  EXPECT_EQ(n->localScale(), (Vec3{1, 1, 1}));
  root->ResetRectTransform(n, Layer::Notification);
  EXPECT_EQ(n->parent(), root->notificationUIPanelParent);
}

TEST_F(PanelRootTest, GetPositionProjectsThroughTheCameraOrAnswersZero) {
  EXPECT_EQ(root->GetPosition({1, 2, 3}), (Vec2{0, 0}));  // no canvas known before Init
  root->Init(nullptr);
  EXPECT_EQ(root->GetPosition({1, 2, 3}), (Vec2{0, 0}));  // no camera anywhere
  // Halves the window while the canvas keeps its 1080 × 1920 reference size. The window's middle,
  // (270, 480), must therefore come back as (540, 960). The refresh makes the canvas take up the
  // new size before anything is projected.
  Screen::set(540, 960);
  canvas->refresh();
  Node* camNode = entry->createNode("Camera");
  camNode->addComponent<Camera>();
  // Straight ahead lands mid-canvas, in canvas pixels whatever the window size.
  Vec2 mid = root->GetPosition({0, 0, 10});
  EXPECT_NEAR(mid.x, 540, 0.01f);
  EXPECT_NEAR(mid.y, 960, 0.01f);
  Vec2 right = root->GetPosition({1, 0, 10});
  EXPECT_GT(right.x, 540);
  // Behind the camera and far off the canvas still give finite points.
  Vec2 behind = root->GetPosition({1, 1, -10});
  // Five hundred units aside at a depth of one lands far past the right edge; the answer is not
  // clamped to the canvas.
  Vec2 far = root->GetPosition({500, 0, 1});
  EXPECT_TRUE(std::isfinite(behind.x) && std::isfinite(behind.y));
  EXPECT_GT(far.x, 1080);
}

TEST_F(PanelRootTest, TheNewestRootIsTheLiveOne) {
  Root* second = Root::Create(canvasNode);
  EXPECT_EQ(Root::Instance, second);
  second->node()->destroy();
  frames();
  // Instance does not fall back to the first root, although that one still exists.
  EXPECT_EQ(Root::Instance, nullptr);
  EXPECT_NE(root, nullptr);
}

}  // namespace
}  // namespace rb::test
