/*
 * Checks text measuring, layout and glyph drawing against the real installed fonts, so the
 * expectations are ratios and bounds rather than exact pixel sizes. The tests box a Text, pass it
 * to measure() or layout() and inspect the size, the line count or the glyph rectangles; one
 * follows a glyph on into the atlas texels. They share one library made for the whole suite, and
 * those that use it first require ok(), since nothing further could be judged without loaded
 * fonts. One test makes a library of its own to see its measurer come and go.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/render/FontLibrary.h"

namespace rb::test {
namespace {

class FontLibraryTest : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite, so the fonts are loaded a single time and the
  // tests must not depend on what an earlier one left in the library.
  static void SetUpTestSuite() { fonts = new FontLibrary(); }
  static void TearDownTestSuite() {
    delete fonts;
    fonts = nullptr;
  }
  // Texts are components (not copyable), so they come boxed.
  static std::unique_ptr<Text> text(std::string s, float size = 40) {
    auto t = std::make_unique<Text>();
    t->text = std::move(s);
    t->fontSize = size;
    return t;
  }
  static FontLibrary* fonts;
};
FontLibrary* FontLibraryTest::fonts = nullptr;

TEST_F(FontLibraryTest, TheGamesFontsAreInstalled) {
  // fonts-inter, fonts-dejavu-core and the icon font come with scripts/deps.sh.
  FontPaths p = FontPaths::system();
  EXPECT_FALSE(p.regular.empty());
  EXPECT_FALSE(p.fallback.empty());
  EXPECT_FALSE(p.icon.empty());
  ASSERT_TRUE(fonts->ok()) << fonts->error();
}

TEST_F(FontLibraryTest, MeasuresGrowWithTextAndSizeAndWrapWithinTheWidth) {
  ASSERT_TRUE(fonts->ok());
  // A width of 1e9 is in effect no limit, so the text stays on one line.
  Vec2 one = fonts->measure(*text("Play"), 1e9f);
  Vec2 two = fonts->measure(*text("Play Play"), 1e9f);
  Vec2 big = fonts->measure(*text("Play", 80), 1e9f);
  EXPECT_GT(one.x, 40);
  // More than double, because the space between the words has a width too.
  EXPECT_GT(two.x, one.x * 2);
  EXPECT_NEAR(big.x / one.x, 2.f, 0.15f);
  EXPECT_NEAR(big.y / one.y, 2.f, 0.15f);

  auto para = text("tap in time and hop between two lanes to the beat");
  Vec2 line = fonts->measure(*para, 1e9f);
  Vec2 wrapped = fonts->measure(*para, 300);
  EXPECT_LE(wrapped.x, 300);
  // Above 2.5 line heights means that the text broke into at least three lines.
  EXPECT_GT(wrapped.y, line.y * 2.5f);
  para->wrap = false;
  EXPECT_EQ(fonts->measure(*para, 300), line);
  Vec2 lines = fonts->measure(*text("a\nb\nc"), 1e9f);
  EXPECT_NEAR(lines.y / fonts->measure(*text("a"), 1e9f).y, 3.f, 0.5f);
}

TEST_F(FontLibraryTest, TheMeasurerReplacesTheEstimate) {
  ASSERT_TRUE(fonts->ok());
  auto narrow = text("iiiiiiii");
  auto wide = text("WWWWWWWW");
  const Vec2 estimateNarrow = narrow->preferredSize();
  // Eight letters each, so an estimate made from length and size alone is the same for both.
  EXPECT_EQ(estimateNarrow, wide->preferredSize());  // the estimate knows no glyph widths
  {
    // The measurer lives as long as this inner scope. The shared library never installs one here,
    // so the estimate is back after the brace.
    FontLibrary own;
    own.installMeasurer();
    EXPECT_LT(narrow->preferredSize().x * 2, wide->preferredSize().x);
  }
  EXPECT_EQ(narrow->preferredSize(), estimateNarrow);  // gone with its library
}

TEST_F(FontLibraryTest, LayoutAlignsInTheRectangleAndBestFitShrinks) {
  ASSERT_TRUE(fonts->ok());
  // Centred on the origin with y pointing up: the top edge is yMax() = 50 and the bottom edge is y
  // = -50.
  const Rect box{-200, -50, 400, 100};
  struct Case {
    TextAnchor anchor;
    bool left, right, top, bottom;  // which edges the glyph block touches (within 8 px)
  };
  for (const Case& c :
       {Case{TextAnchor::UpperLeft, true, false, true, false}, Case{TextAnchor::LowerRight, false, true, false, true},
        Case{TextAnchor::MiddleCenter, false, false, false, false}}) {
    auto t = text("Hop");
    t->alignment = c.anchor;
    TextLayout l = fonts->layout(*t, box, 1.f);
    ASSERT_EQ(l.glyphs.size(), 3u);
    // Start inside out, so the first glyph sets all four bounds of the block.
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    for (const GlyphQuad& g : l.glyphs) {
      x0 = std::min(x0, g.pos.x);
      x1 = std::max(x1, g.pos.xMax());
      y0 = std::min(y0, g.pos.y);
      y1 = std::max(y1, g.pos.yMax());
      EXPECT_GT(g.uv.w, 0);
    }
    SCOPED_TRACE(static_cast<int>(c.anchor));
    EXPECT_EQ(std::fabs(x0 - box.x) < 8, c.left);
    EXPECT_EQ(std::fabs(x1 - box.xMax()) < 8, c.right);
    EXPECT_EQ(std::fabs(y1 - box.yMax()) < 8, c.top);
    EXPECT_EQ(std::fabs(y0 - box.y) < 8, c.bottom);
    if (c.anchor == TextAnchor::MiddleCenter) {
      EXPECT_NEAR((x0 + x1) / 2, 0.f, 6.f);
    }
  }
  // A rectangle without width keeps the text on one line.
  auto line = text("two words");
  EXPECT_EQ(fonts->layout(*line, {0, 0, 0, 0}, 1.f).lines, 1);
  // Room for either word alone but not for both, so the line must break exactly once.
  const float wordWidth = fonts->measure(*text("words"), 1e9f).x;
  EXPECT_EQ(fonts->layout(*line, {0, 0, wordWidth + 4, 100}, 1.f).lines, 2);

  auto fit = text("a rather long title", 120);
  fit->bestFit = true;
  // Without wrapping, a smaller font is the only way to get the title into 400 units.
  fit->wrap = false;
  fit->minFontSize = 10;
  TextLayout l = fonts->layout(*fit, box, 1.f);
  EXPECT_LT(l.fontSize, 120);
  EXPECT_LE(l.size.x, box.w + 1);
}

TEST_F(FontLibraryTest, GlyphsMissingFromInterComeFromTheFallbackAndIconsDraw) {
  ASSERT_TRUE(fonts->ok());
  auto notes = text("\xE2\x99\xAB");  // U+266B, not in Inter
  TextLayout l = fonts->layout(*notes, {0, 0, 200, 100}, 1.f);
  // Three bytes of UTF-8 make one code point and so one glyph.
  ASSERT_EQ(l.glyphs.size(), 1u);
  EXPECT_GT(l.glyphs[0].pos.w, 5);
  auto icon = text("\xEE\xA2\x8A");  // U+E88A, the "home" icon
  icon->fontStyle = FontStyle::Icon;
  TextLayout li = fonts->layout(*icon, {0, 0, 200, 100}, 1.f);
  ASSERT_EQ(li.glyphs.size(), 1u);
  EXPECT_GT(li.glyphs[0].pos.w, 20);
  // The atlas holds coverage, one byte a texel: some texel of the glyph is opaque.
  const auto& atlas = *fonts->atlas();
  ASSERT_TRUE(atlas.alphaOnly);
  // One byte a texel despite the field's name; four channels would make the array four times as
  // long.
  ASSERT_EQ(atlas.rgba.size(), static_cast<size_t>(atlas.width) * atlas.height);
  const GlyphQuad& g = li.glyphs[0];
  int opaque = 0;
  // The uv rectangle is given in fractions of the atlas, so scaling it by width and height yields
  // the texel range of this one glyph.
  for (int y = static_cast<int>(g.uv.y * atlas.height); y < static_cast<int>((g.uv.y + g.uv.h) * atlas.height); ++y)
    for (int x = static_cast<int>(g.uv.x * atlas.width); x < static_cast<int>((g.uv.x + g.uv.w) * atlas.width); ++x)
      if (atlas.rgba[static_cast<size_t>(y) * atlas.width + x] > 200) ++opaque;
  EXPECT_GT(opaque, 50);
  // 0xFF can never occur in UTF-8. It turns into U+FFFD and decoding goes on with the next byte.
  // The literal is split because "\xFFb" would take the b as another hex digit.
  EXPECT_EQ(decodeUtf8("a\xFF"
                       "b"),
            (std::vector<uint32_t>{'a', 0xFFFD, 'b'}));
}

}  // namespace
}  // namespace rb::test
