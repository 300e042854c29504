#include "TrackFixture.h"
#include "level/ComboController.h"
#include "level/DotEndItem.h"
#include "level/DotLine.h"
#include "level/DotLongPress.h"
#include "level/DotTap.h"
#include "level/DotThrough.h"
#include "level/LevelLook.h"
#include "level/Pickable.h"
#include "level/TrackLook.h"
#include "platform/core/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleBurst.h"
#include "platform/scene/EventSystem.h"
#include "platform/scene/Ui.h"

namespace rb::test {
namespace {

class TrackLookTest : public TrackFixture {
 protected:
  void SetUp() override {
    TrackFixture::SetUp();
    look = TrackLook::Apply(*templates, LevelLook::ForScene("LevelNeon"), entry->root());
  }
  static bool Drawn(const Node* n) {
    std::vector<MeshRenderer*> r;
    if (n) n->getComponentsInChildren(r, true);
    return !r.empty();
  }
  TrackLook* look = nullptr;
};

TEST_F(TrackLookTest, EveryKindIsDrawnWithARemnantAndItsBarsFollowTheirLength) {
  templates->timing.pointSpacingSeconds = 0.1f;
  Layout({{500, 1}, {1000, 24}, {1500, 88}, {2000, 80}, {2500, 49}, {3000, 49}, {3200, 8}});
  for (size_t i = 0; i + 1 < ctrl->allTile.size(); ++i) {
    Tile* t = ctrl->allTile[i];
    EXPECT_TRUE(Drawn(t->goModel)) << t->node()->name();
    EXPECT_TRUE(Drawn(t->goNone)) << t->node()->name();
  }
  EXPECT_TRUE(Drawn(ctrl->allPickable[0]->goModel));
  EXPECT_TRUE(Drawn(ctrl->startItem));
  EXPECT_TRUE(Drawn(ctrl->endItem->node()));

  auto* press = TilesOf<DotLongPress>()[0];
  Node* bar = press->goModel->find("Bar");
  ASSERT_NE(bar, nullptr);
  EXPECT_FLOAT_EQ(bar->localScale().z, press->endDistence - press->CentreZ());
  EXPECT_TRUE(Drawn(press->allLongPoint[0]->goModel));

  for (DotLine* l : ctrl->allLine) {
    Node* band = l->node()->find("Band");
    ASSERT_NE(band, nullptr);
    EXPECT_FLOAT_EQ(band->position().z, l->DownPosition().z);
    EXPECT_NEAR(band->localScale().z, l->UpPosition().z - l->DownPosition().z, 1e-4f);
  }
  // A line whose near end moves (a recycled start line) stretches its band and stripes.
  DotLine* start = ctrl->allLine[0];
  start->UpdateLine({0, 0, -4}, 4);
  EXPECT_FLOAT_EQ(start->node()->find("Band")->position().z, -4);
  auto* r = start->node()->find("Band")->getComponent<MeshRenderer>();
  EXPECT_FLOAT_EQ(r->material->getFloat(Material::kTilingY), start->tilling);
}

TEST_F(TrackLookTest, HitsAndPickupsBurstFromWhereTheyHappen) {
  Layout({{500, 1}, {1000, 1}, {1200, 8}});
  Tile* dot = ctrl->allTile[1];
  ctrl->railwayPos.z = dot->CentreZ();
  dot->Click();
  EXPECT_FALSE(look->hitBurst->particles().empty());
  EXPECT_FLOAT_EQ(look->hitBurst->node()->position().z, dot->CentreZ());
  ctrl->allPickable[0]->TriggerEnter(nullptr);
  EXPECT_FALSE(look->pickBurst->particles().empty());
  // A great hit plays no effect on a tap dot.
  look->hitBurst->clear();
  Tile* first = ctrl->allTile[0];
  ctrl->railwayPos.z = first->CentreZ() + first->perfectSection + 0.1f;
  first->Click();
  EXPECT_TRUE(look->hitBurst->particles().empty());
}

// The level's camera seat behind the runner, looking down the track.
class PopupLookTest : public TrackLookTest {
 protected:
  void SetUp() override {
    TrackLookTest::SetUp();
    Screen::set(540, 960);
    Node* n = entry->createNode("Main");
    n->setTag("MainCamera");
    cam = n->addComponent<Camera>();
    Seat(0);
  }
  void Seat(float z) {
    cam->node()->setPosition({0, 3.4f, z - 5.2f});
    cam->node()->setRotation(Quat::lookRotation(Vec3{0, -3.4f, 11.2f}.normalized(), Vec3::up()));
  }
  // Hits `t` at its centre (a perfect) or just outside its window (a great).
  void Hit(Tile* t, bool perfect) {
    ctrl->railwayPos.z = t->CentreZ() + (perfect ? 0.f : t->perfectSection + 0.1f);
    t->Click();
  }
  static PopupLook* LookOf(Node* n) { return n ? n->getComponent<PopupLook>() : nullptr; }
  static const Text* TextAt(Node* popup, const char* path) {
    Node* n = popup->find(path);
    return n ? n->getComponent<Text>() : nullptr;
  }
  // Where the camera sees a world point, in canvas pixels.
  Vec2 Seen(Vec3 world, const Canvas& c) const {
    const Vec3 s = cam->worldToScreenPoint(world);
    return {s.x / c.scaleFactor(), s.y / c.scaleFactor()};
  }
  Camera* cam = nullptr;
};

TEST_F(PopupLookTest, EachGradeWritesItsWordAPerfectItsStreakAndNoneStopsATap) {
  Layout({{500, 1}, {1000, 1}, {1500, 1}, {2000, 1}});
  for (int i = 0; i < 3; ++i) Hit(ctrl->allTile[i], true);
  Node* perfect = ctrl->allGoPool.back();
  Hit(ctrl->allTile[3], false);
  Node* great = ctrl->allGoPool.back();
  ctrl->OnDeath(2, 1);
  ASSERT_NE(ctrl->goMiss, nullptr);
  Node* miss = ctrl->goMiss->node();
  frames(12);  // popped to full size

  struct Case {
    Node* popup;
    const char* word;
    const char* streak;  // nullptr: none
  };
  for (const Case& c : {Case{perfect, "Perfect", "X3"}, Case{great, "Great", nullptr}, Case{miss, "Miss", nullptr}}) {
    SCOPED_TRACE(c.word);
    ASSERT_NE(LookOf(c.popup), nullptr);
    const Text* word = TextAt(c.popup, "Badge/Word");
    ASSERT_NE(word, nullptr);
    EXPECT_EQ(word->text, c.word);
    const Text* streak = TextAt(c.popup, "Badge/ComboBadge/ComboText");
    if (c.streak) {
      ASSERT_NE(streak, nullptr);
      EXPECT_EQ(streak->text, c.streak);
    } else {
      EXPECT_EQ(streak, nullptr);
    }
    // Drawn on its own canvas, under the level's UI root (10) ...
    auto* canvas = c.popup->getComponent<Canvas>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_LT(canvas->sortingOrder, 10);
    EXPECT_FLOAT_EQ(LookOf(c.popup)->group->alpha, 1.f);
    // ... and a tap on the word still reaches the level.
    const Vec2 at = LookOf(c.popup)->badge->canvasPosition() * canvas->scaleFactor();
    EXPECT_EQ(engine->events().raycast(at), nullptr);
  }
  EXPECT_EQ(ctrl->goMiss->worldCamera.get(), cam);
}

TEST_F(PopupLookTest, APopupPopsWhereItsDotWasSeenAndStaysThereAsTheCameraMovesOn) {
  Layout({{500, 1}, {1000, 1}});
  Tile* dot = ctrl->allTile[0];
  Seat(dot->CentreZ() - 3);  // far enough back to see the popup clear of the screen's edges
  ctrl->runnerX = 1;
  Hit(dot, true);
  Node* popup = ctrl->allGoPool.back();
  PopupLook* look = LookOf(popup);
  ASSERT_NE(look, nullptr);
  EXPECT_EQ(look->group->alpha, 0) << "nothing shows before it is placed";
  frames(1);
  const Vec2 seen = Seen(popup->position(), *look->canvas);
  EXPECT_NEAR(look->anchor.x, seen.x, 0.5f);
  EXPECT_NEAR(look->anchor.y, seen.y, 0.5f);

  // The camera rides on; the popup springs past full size, settles, rises and fades out.
  float biggest = 0, lastY = look->badge->anchoredPosition.y;
  for (int f = 1; f <= 60; ++f) {
    Seat(dot->CentreZ() - 3 + 0.2f * f);
    frames(1);
    const float t = look->age();
    biggest = std::max(biggest, popup->find("Badge")->localScale().x);
    EXPECT_FLOAT_EQ(look->badge->anchoredPosition.x, look->anchor.x);
    EXPECT_GE(look->badge->anchoredPosition.y, lastY);
    lastY = look->badge->anchoredPosition.y;
    if (t > 0.25f && t < 0.45f) {
      EXPECT_FLOAT_EQ(popup->find("Badge")->localScale().x, 1.f) << t;
      EXPECT_FLOAT_EQ(look->group->alpha, 1.f) << t;
    }
    if (t >= look->life) {
      EXPECT_EQ(look->group->alpha, 0.f) << t;
    }
  }
  EXPECT_GT(biggest, 1.1f);
  EXPECT_GT(lastY, look->anchor.y + 40);
}

TEST_F(PopupLookTest, APopupKeepsItsWordOnTheScreenAndHidesWhenBehindTheCamera) {
  Layout({{500, 1}, {1000, 1}, {1500, 1}});
  // Seen far to the right: the whole badge stays inside the screen.
  Hit(ctrl->allTile[0], true);
  Node* right = ctrl->allGoPool.back();
  right->setPosition({9, 1.3f, ctrl->allTile[0]->CentreZ() + 4});
  frames(1);
  PopupLook* look = LookOf(right);
  const Vec2 size = look->canvas->canvasSize();
  ASSERT_GT(Seen(right->position(), *look->canvas).x + look->badge->sizeDelta.x * 0.5f, size.x);
  EXPECT_FLOAT_EQ(look->anchor.x, size.x - look->badge->sizeDelta.x * 0.5f);
  EXPECT_GT(look->group->alpha, 0.f);
  // Behind the camera there is nowhere to show it.
  frames(70);
  Seat(ctrl->allTile[1]->CentreZ() + 8);
  Hit(ctrl->allTile[1], true);
  frames(3);
  EXPECT_EQ(LookOf(ctrl->allGoPool.back())->group->alpha, 0.f);
}

TEST_F(TrackLookTest, TheTutorialHintIsAPointingHandThatTapsOverItsRing) {
  Layout({{500, 1}, {1000, 1}});  // a player's first songs carry hints
  auto* hint = ctrl->allTile[0]->goGuide ? ctrl->allTile[0]->goGuide->getComponent<DotTap>() : nullptr;
  ASSERT_NE(hint, nullptr);
  Node* hand = hint->goMod->find("Hand");
  ASSERT_NE(hand, nullptr);
  auto* r = hand->getComponent<MeshRenderer>();
  ASSERT_TRUE(r && r->material && r->material->texture);
  const Texture& pic = *r->material->texture;
  auto alphaAt = [&](float u, float v) {  // v up from the picture's bottom
    const int x = std::clamp(int(u * pic.width), 0, pic.width - 1),
              y = std::clamp(int((1 - v) * pic.height), 0, pic.height - 1);
    return pic.rgba[(size_t(y) * pic.width + x) * 4 + 3];
  };
  auto lumaAt = [&](float u, float v) {
    const int x = std::clamp(int(u * pic.width), 0, pic.width - 1),
              y = std::clamp(int((1 - v) * pic.height), 0, pic.height - 1);
    const uint8_t* p = &pic.rgba[(size_t(y) * pic.width + x) * 4];
    return (299 * p[0] + 587 * p[1] + 114 * p[2]) / 1000;
  };
  // A white palm, one finger standing up above the folded ones, clear air beside it.
  EXPECT_EQ(alphaAt(0.55f, 0.36f), 255);
  EXPECT_GT(lumaAt(0.55f, 0.36f), 240);
  EXPECT_EQ(alphaAt(0.45f, 0.75f), 255);
  EXPECT_GT(lumaAt(0.45f, 0.75f), 240);
  EXPECT_EQ(alphaAt(0.72f, 0.75f), 0);
  EXPECT_EQ(alphaAt(0.03f, 0.97f), 0);
  // Its edge is a dark rim, so it reads on the white ring and the bright lanes.
  EXPECT_LT(lumaAt(0.45f + 0.082f - 0.012f, 0.7f), 80);

  float low = 1e9f, high = -1e9f;
  for (int f = 0; f < 60; ++f) {
    frames(1);
    low = std::min(low, hand->localPosition().y);
    high = std::max(high, hand->localPosition().y);
  }
  EXPECT_GT(high - low, 0.1f) << "the hand taps";
}

}  // namespace
}  // namespace rb::test
