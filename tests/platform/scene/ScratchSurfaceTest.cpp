// The scratch card's surface, headless: the mask's brush, its running count against a full
// scan, the changed rectangle the renderer uploads, the reveal event, the sweep's timing and
// the pointer routed through the event system in the card's own space.
#include <cmath>
#include <random>

#include "SceneFixture.h"
#include "platform/core/Input.h"
#include "platform/core/Time.h"
#include "platform/scene/AlphaMask.h"
#include "platform/scene/ScratchSurface.h"
#include "platform/scene/Ui.h"

namespace rb::test {
namespace {

uint64_t scanSum(const AlphaMask& m) {
  uint64_t s = 0;
  for (int y = 0; y < m.height(); ++y)
    for (int x = 0; x < m.width(); ++x) s += m.at(x, y);
  return s;
}

float distanceToSegment(Vec2 p, Vec2 a, Vec2 b) {
  const Vec2 ab = b - a;
  const float len2 = ab.x * ab.x + ab.y * ab.y;
  const float t = len2 > 0 ? std::clamp(((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / len2, 0.f, 1.f) : 0.f;
  return (p - (a + ab * t)).length();
}

// One long stroke given by its two ends only, as a pointer that crossed the card within one
// frame leaves it: everything within the brush's hard core is clear, nothing beyond the
// radius is touched, whatever the direction, with a grainy edge or a smooth one.
TEST(AlphaMaskTest, AStrokeFromTwoSamplesClearsAContinuousBand) {
  struct Case {
    const char* name;
    Vec2 a, b;
    float grain;
  };
  const Case cases[] = {
      {"across", {4, 50}, {196, 50}, 0},     {"back across", {196, 30}, {4, 30}, 0.12f},
      {"diagonal", {2, 2}, {198, 98}, 0},    {"steep", {90, 0}, {110, 100}, 0.12f},
      {"shallow", {0, 40}, {200, 47}, 0},    {"beyond the edges", {-50, -20}, {260, 130}, 0},
      {"a dab", {100, 50}, {100, 50}, 0.2f},
  };
  const float radius = 9, hardness = 0.5f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AlphaMask m(200, 100);
    m.erase(c.a, c.b, radius, hardness, c.grain);
    const float core = radius * std::sqrt(hardness * hardness - c.grain);
    int wrongInside = 0, wrongOutside = 0, inside = 0;
    for (int y = 0; y < m.height(); ++y)
      for (int x = 0; x < m.width(); ++x) {
        const float d = distanceToSegment({x + 0.5f, y + 0.5f}, c.a, c.b);
        if (d < core - 0.05f) {
          ++inside;
          if (m.at(x, y) != 0) ++wrongInside;
        }
        if (d >= radius && m.at(x, y) != 255) ++wrongOutside;
      }
    EXPECT_GT(inside, 0);
    EXPECT_EQ(wrongInside, 0);
    EXPECT_EQ(wrongOutside, 0);
    EXPECT_EQ(m.sum(), scanSum(m));
  }
}

// The soft edge fades from clear to covered, and going over a place again changes nothing.
TEST(AlphaMaskTest, TheBrushEdgeIsSoftAndRubbingTwiceCostsNothing) {
  AlphaMask m(100, 40);
  m.erase({0, 20}, {100, 20}, 10, 0.4f);
  // Along a column across the band: 0 in the core, rising without a step back to 255.
  int prev = 0;
  for (int y = 20; y < 31; ++y) {
    EXPECT_GE(m.at(50, y), prev) << y;
    prev = m.at(50, y);
  }
  EXPECT_EQ(m.at(50, 20), 0);
  EXPECT_GT(m.at(50, 27), 0);
  EXPECT_LT(m.at(50, 27), 255);
  const uint64_t version = m.version(), sum = m.sum();
  m.erase({10, 20}, {90, 20}, 10, 0.4f);
  EXPECT_EQ(m.sum(), sum);
  EXPECT_EQ(m.version(), version) << "nothing changed, nothing to upload";
  // The grain is the place's own: the same stroke again leaves the same rough edge.
  AlphaMask grainy(100, 40);
  grainy.erase({0, 20}, {100, 20}, 10, 0.4f, 0.15f);
  const std::vector<uint8_t> once(grainy.texels(), grainy.texels() + 100 * 40);
  grainy.erase({0, 20}, {100, 20}, 10, 0.4f, 0.15f);
  EXPECT_TRUE(std::equal(once.begin(), once.end(), grainy.texels()));
  EXPECT_NE(grainy.sum(), sum) << "and it is rough: not the smooth edge";
}

// The erased fraction comes from the running sum; it must equal what a full scan of the mask
// finds after any mix of strokes, on a shaped cover, and after covering and clearing.
TEST(AlphaMaskTest, TheRunningCountMatchesAFullScan) {
  AlphaMask m(230, 150);
  // A rounded card: corners of 20 texels are no part of it.
  const auto inCard = [](int x, int y) {
    const float qx = std::max(0.f, std::abs(x + 0.5f - 115.f) - 95.f),
                qy = std::max(0.f, std::abs(y + 0.5f - 75.f) - 55.f);
    return qx * qx + qy * qy <= 400.f;
  };
  m.setShape(inCard);
  uint64_t shapeTexels = 0;
  for (int y = 0; y < 150; ++y)
    for (int x = 0; x < 230; ++x) shapeTexels += inCard(x, y) ? 1 : 0;
  ASSERT_LT(shapeTexels, 230u * 150u);
  EXPECT_EQ(m.coveredSum(), 255 * shapeTexels);
  EXPECT_EQ(scanSum(m), m.coveredSum());
  EXPECT_EQ(m.at(0, 0), 0) << "a corner outside the shape is clear from the start";

  std::mt19937 rng(1234);
  std::uniform_real_distribution<float> px(-40, 270), py(-40, 190), rad(0.5f, 30), hard(0, 1);
  for (int i = 0; i < 400; ++i) {
    m.erase({px(rng), py(rng)}, {px(rng), py(rng)}, rad(rng), hard(rng));
    if (i % 50 == 0) {
      ASSERT_EQ(m.sum(), scanSum(m)) << "after stroke " << i;
      const double scanned = 1.0 - static_cast<double>(scanSum(m)) / static_cast<double>(m.coveredSum());
      ASSERT_NEAR(m.erasedFraction(), scanned, 1e-6);
    }
  }
  EXPECT_GT(m.erasedFraction(), 0.5f);
  m.cover();
  EXPECT_EQ(m.sum(), m.coveredSum());
  EXPECT_EQ(scanSum(m), m.coveredSum());
  EXPECT_EQ(m.at(0, 0), 0) << "covering again keeps the shape";
  m.clear();
  EXPECT_EQ(scanSum(m), 0u);
  EXPECT_FLOAT_EQ(m.erasedFraction(), 1.f);
}

// The renderer uploads only dirty() when its copy is at dirtySince(): every texel changed in
// the frame must lie inside it, and the next frame starts a new rectangle.
TEST(AlphaMaskTest, TheChangedRectangleHoldsEveryChangeOfTheFrame) {
  Time::reset();
  AlphaMask m(200, 100);
  Time::advance(1.f / 60);
  const uint64_t before = m.version();
  const std::vector<uint8_t> was(m.texels(), m.texels() + 200 * 100);
  m.erase({20, 20}, {60, 30}, 6, 0.5f);
  m.erase({150, 80}, {150, 80}, 4, 0.5f);
  EXPECT_EQ(m.dirtySince(), before);
  const AlphaMask::Region r = m.dirty();
  int outside = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x)
      if (m.at(x, y) != was[static_cast<size_t>(y) * 200 + x] && (x < r.x0 || x >= r.x1 || y < r.y0 || y >= r.y1))
        ++outside;
  EXPECT_EQ(outside, 0);
  EXPECT_LT(r.area(), 200 * 100 / 2) << "two small strokes are not the whole mask";
  EXPECT_LE(r.x0, 14);
  EXPECT_GE(r.x1, 154);

  Time::advance(1.f / 60);
  const uint64_t second = m.version();
  m.erase({100, 50}, {100, 50}, 3, 1.f);
  EXPECT_EQ(m.dirtySince(), second);
  EXPECT_LE(m.dirty().area(), 36) << "a new frame's rectangle holds only that frame's change";
  Time::reset();
}

// ---------------------------------------------------------------- the surface

class ScratchSurfaceTest : public SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    Input::reset();
    Screen::set(540, 960);
    canvasNode = entry->createNode("Canvas");
    canvasNode->addComponent<Canvas>();
  }
  void TearDown() override {
    Input::reset();
    Screen::set(540, 960);
    SceneFixture::TearDown();
  }
  // A card of `size` canvas pixels with its pivot (the centre) at `centre`.
  ScratchSurface* card(Vec2 centre, Vec2 size, ScratchSurfaceDesc d = {}) {
    Node* n = canvasNode->createChild("Card");
    auto* r = n->addComponent<RectTransform>();
    r->anchorMin = r->anchorMax = {0, 0};
    r->anchoredPosition = centre;
    r->sizeDelta = size;
    return n->addComponent<ScratchSurface>(d);
  }
  Vec2 screenOf(ScratchSurface* s, Vec2 local) {
    auto* cv = canvasNode->getComponent<Canvas>();
    cv->refresh();
    return cv->canvasToScreen(s->node()->rectTransform()->localToCanvas().apply(local));
  }
  uint8_t texelAt(ScratchSurface* s, Vec2 local) {
    const Vec2 m = s->toMask(local);
    return s->mask().at(static_cast<int>(m.x), static_cast<int>(m.y));
  }
  Node* canvasNode = nullptr;
};

// A hard brush wide enough to clear whole columns: a vertical stroke over a 200 × 100 card
// (a 100 × 50 mask) clears exactly `columns` hundredths of it.
void clearColumns(ScratchSurface* s, int columns) {
  s->desc.brushRadius = static_cast<float>(columns);
  s->desc.brushHardness = 1;
  const float x = static_cast<float>(columns) - 100.f;
  s->scratch({x, -70}, {x, 70});
}

TEST_F(ScratchSurfaceTest, TheCardPaysOnceAtTheThresholdAndAgainOnlyAfterAReset) {
  ScratchSurface* s = card({540, 960}, {200, 100});
  ASSERT_EQ(s->mask().width(), 100);
  ASSERT_EQ(s->mask().height(), 50);
  EXPECT_EQ(s->cover()->alphaMask, s->sharedMask()) << "the cover is drawn through the mask";
  int paid = 0;
  std::vector<float> progress;
  Connection paying = s->onRevealed.add([&] { ++paid; });
  Connection reporting = s->onProgress.add([&](float f) { progress.push_back(f); });

  clearColumns(s, 59);
  EXPECT_FLOAT_EQ(s->erasedFraction(), 0.59f);
  EXPECT_EQ(paid, 0) << "59 % pays nothing";
  EXPECT_FALSE(s->revealed());
  clearColumns(s, 60);
  EXPECT_EQ(paid, 1) << "60 % pays";
  EXPECT_TRUE(s->revealed());
  clearColumns(s, 90);
  s->scratch({0, 0}, {90, 40});
  EXPECT_EQ(paid, 1) << "and only once, however long the rubbing goes on";
  ASSERT_EQ(progress.size(), 4u);
  EXPECT_FLOAT_EQ(progress[0], 0.59f);
  EXPECT_FLOAT_EQ(progress[1], 0.6f);
  EXPECT_FLOAT_EQ(progress.back(), s->erasedFraction());

  s->reset();
  EXPECT_FLOAT_EQ(s->erasedFraction(), 0.f);
  EXPECT_EQ(scanSum(s->mask()), s->mask().coveredSum());
  EXPECT_FALSE(s->revealed());
  clearColumns(s, 61);
  EXPECT_EQ(paid, 2) << "a new cover pays again";
}

TEST_F(ScratchSurfaceTest, ClearRevealsSilentlyAndAPayingListenerMayClearOrCoverAgain) {
  ScratchSurface* s = card({540, 960}, {200, 100});
  int paid = 0, reported = 0;
  Connection paying = s->onRevealed.add([&] {
    ++paid;
    s->clear();  // the card pays: show the whole prize
  });
  Connection reporting = s->onProgress.add([&](float) { ++reported; });
  s->clear();
  EXPECT_FLOAT_EQ(s->erasedFraction(), 1.f);
  EXPECT_EQ(scanSum(s->mask()), 0u);
  EXPECT_TRUE(s->revealed());
  EXPECT_EQ(paid + reported, 0) << "the screen's own reveal is no scratch";

  s->reset();
  clearColumns(s, 70);
  EXPECT_EQ(paid, 1);
  EXPECT_FLOAT_EQ(s->erasedFraction(), 1.f) << "the listener's clear() stands";

  // A listener that covers the card again as the fraction is reported voids the crossing.
  s->reset();
  Connection covering = s->onProgress.add([&](float f) {
    if (f >= 0.6f) s->reset();
  });
  clearColumns(s, 80);
  EXPECT_EQ(paid, 1);
  EXPECT_FLOAT_EQ(s->erasedFraction(), 0.f);
  covering.disconnect();
}

// The cover's picture decides its shape: rounded corners and, for a picture with alpha, its
// faint parts are no part of the card, so they neither show nor count.
TEST_F(ScratchSurfaceTest, TheCoversShapeIsWhatIsMeasured) {
  ScratchSurface* rounded = card({300, 300}, {200, 100});
  rounded->cover()->cornerRadius = 30;
  rounded->reset();
  // Mask texels are 2 canvas pixels: a corner of 15 texels.
  const AlphaMask& m = rounded->mask();
  EXPECT_EQ(m.at(0, 0), 0);
  EXPECT_EQ(m.at(99, 49), 0);
  EXPECT_EQ(m.at(50, 0), 255);
  EXPECT_LT(m.coveredSum(), 255u * 100 * 50);

  // A picture whose left half is faint (alpha 0.2 < the 0.33 cut-off).
  auto pic = std::make_shared<Texture>();
  pic->width = 4;
  pic->height = 2;
  for (int i = 0; i < 8; ++i)
    pic->rgba.insert(pic->rgba.end(), {200, 200, 200, static_cast<uint8_t>(i % 4 < 2 ? 51 : 255)});
  auto sprite = std::make_shared<Sprite>();
  sprite->texture = pic;
  ScratchSurface* s = card({700, 300}, {200, 100});
  s->setCover(sprite, true);
  EXPECT_EQ(s->mask().coveredSum(), 255u * 50 * 50) << "only the solid half counts";
  EXPECT_EQ(s->cover()->sprite, sprite);
  s->desc.brushHardness = 1;
  s->desc.brushRadius = 50;
  s->scratch({50, -60}, {50, 60});  // the solid half, wholly
  EXPECT_FLOAT_EQ(s->erasedFraction(), 1.f);
}

// Holding the sweep reaches 60 % in about 1.75 s (1.5 to 2 s) on cards of any shape, and
// holding on rubs the whole card.
TEST_F(ScratchSurfaceTest, TheSweepReachesTheThresholdInTheExpectedTime) {
  struct Case {
    Vec2 size;
    float radius;
  };
  const Case cases[] = {{{460, 300}, 42}, {{300, 300}, 42}, {{800, 200}, 42},
                        {{240, 420}, 42}, {{460, 300}, 24}, {{460, 300}, 70}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.size.x << " x " << c.size.y << ", radius " << c.radius);
    ScratchSurface* s = card({540, 960}, c.size, {.brushRadius = c.radius});
    float revealedAt = -1, t = 0;
    Connection paying = s->onRevealed.add([&] { revealedAt = t; });
    while (!s->sweepFinished() && t < 10) {
      t += 1.f / 60;
      s->sweepStep(1.f / 60);
    }
    EXPECT_GE(revealedAt, 1.5f);
    EXPECT_LE(revealedAt, 2.0f);
    EXPECT_GT(s->erasedFraction(), 0.99f) << "the whole card is rubbed by the end";
    EXPECT_EQ(s->mask().sum(), scanSum(s->mask()));
    s->node()->destroy();
  }
}

TEST_F(ScratchSurfaceTest, WithInputOffNeitherThePointerNorTheSweepScratch) {
  ScratchSurface* s = card({540, 960}, {400, 300});
  s->setInputEnabled(false);
  Input::press(screenOf(s, {-150, 0}));
  frames();
  Input::setPointer(screenOf(s, {150, 0}));
  frames();
  Input::release(screenOf(s, {150, 0}));
  frames();
  const Vec2 sweepAt = s->sweepPosition();
  s->sweepStep(0.5f);
  EXPECT_FLOAT_EQ(s->erasedFraction(), 0.f);
  EXPECT_EQ(s->sweepPosition(), sweepAt) << "the sweep waits too";
  // Switched off in the middle of a stroke: the rest of the stroke scratches nothing.
  s->setInputEnabled(true);
  Input::press(screenOf(s, {-150, 0}));
  frames();
  const float afterPress = s->erasedFraction();
  EXPECT_GT(afterPress, 0.f);
  EXPECT_TRUE(s->scratching());
  s->setInputEnabled(false);
  Input::setPointer(screenOf(s, {150, 0}));
  frames();
  Input::release(screenOf(s, {150, 0}));
  frames();
  EXPECT_FLOAT_EQ(s->erasedFraction(), afterPress);
  EXPECT_FALSE(s->scratching());
}

// A press on the card and a drag: each frame's movement erases the straight segment from the
// last place, in the card's own space (here moved, turned and scaled) whatever the screen's
// size; a press that began off the card scratches nothing when it is dragged over it.
TEST_F(ScratchSurfaceTest, APressAndDragScratchesAlongThePathAtAnyScreenSize) {
  const Vec2 screens[] = {{540, 960}, {1080, 1920}, {720, 1600}, {1600, 900}};
  for (Vec2 size : screens) {
    SCOPED_TRACE(::testing::Message() << size.x << " x " << size.y);
    Screen::set(static_cast<int>(size.x), static_cast<int>(size.y));
    ScratchSurface* s = card({500, 900}, {460, 300});
    s->node()->setLocalEulerAngles({0, 0, 12});
    s->node()->setLocalScale(Vec3{1.2f, 1.2f, 1});
    // Left to right in two frames of fast movement, then down and back up.
    const Vec2 path[] = {{-200, 100}, {0, 100}, {200, 100}, {200, -120}};
    Input::press(screenOf(s, path[0]));
    frames();
    EXPECT_TRUE(s->scratching());
    for (int i = 1; i < 4; ++i) {
      Input::setPointer(screenOf(s, path[i]));
      frames();
    }
    Input::release(screenOf(s, {-200, -120}));
    frames();
    EXPECT_FALSE(s->scratching());
    for (float x = -200; x <= 200; x += 10) EXPECT_EQ(texelAt(s, {x, 100}), 0) << "along the top, at " << x;
    for (float y = 100; y >= -120; y -= 10) EXPECT_EQ(texelAt(s, {200, y}), 0) << "down the right, at " << y;
    EXPECT_EQ(texelAt(s, {0, -120}), 0) << "the release's own segment";
    EXPECT_EQ(texelAt(s, {0, 0}), 255) << "the middle was never touched";
    const float scratched = s->erasedFraction();

    Input::press(screenOf(s, {-600, 0}));  // off the card
    frames();
    Input::setPointer(screenOf(s, {0, 0}));
    frames();
    Input::release(screenOf(s, {100, 0}));
    frames();
    EXPECT_FLOAT_EQ(s->erasedFraction(), scratched);
    s->node()->destroy();
    frames();
  }
}

}  // namespace
}  // namespace rb::test
