#include "TrackFixture.h"
#include "level/DotEndItem.h"
#include "level/DotLine.h"
#include "level/DotLongPress.h"
#include "level/DotThrough.h"
#include "level/LevelLook.h"
#include "level/Pickable.h"
#include "level/TrackLook.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleBurst.h"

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

}  // namespace
}  // namespace rb::test
