// Fonts through SDL2_ttf: text measurement for the UI and glyph quads for the renderer, with
// every glyph drawn once per pixel size into a shared atlas texture (white with coverage in
// alpha, so a text is drawn like a tinted image). Inter is the game's face, DejaVu Sans covers
// the glyphs Inter lacks, and the Material Icons face draws FontStyle::Icon texts (whose
// characters are the icons' code points, e.g. U+E88A for "home").
//
// Text layout happens in canvas pixels; glyphs are rasterised at the size they will have on
// screen (font size × the canvas scale), so text stays sharp in every window size.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/Ui.h"

namespace rb {

struct FontPaths {
  std::string regular, bold, icon, fallback;
  // The Debian locations of fonts-inter, fonts-dejavu-core and
  // fonts-material-design-icons-iconfont; RB_FONT_DIR, when set, is searched first.
  static FontPaths system();
};

struct GlyphQuad {
  Rect pos;  // in the text rectangle's own space, canvas pixels
  Rect uv;   // in the atlas (v down: 0 is the atlas's top row)
};

struct TextLayout {
  std::vector<GlyphQuad> glyphs;
  Vec2 size;           // of the laid-out block, canvas pixels
  float fontSize = 0;  // after best fit
  int lines = 0;
};

class FontLibrary {
 public:
  explicit FontLibrary(FontPaths paths = FontPaths::system());
  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  // False when not even the fallback face opens (text then measures by estimate and is not drawn).
  bool ok() const { return ok_; }
  const std::string& error() const { return error_; }

  // Size in canvas pixels, the width limited by maxWidth when the text wraps.
  Vec2 measure(const Text& text, float maxWidth);
  // Lays the text out in `rect` (its own space) with glyphs rasterised at
  // fontSize × pixelScale screen pixels. The atlas may change; draw with atlas() afterwards.
  TextLayout layout(const Text& text, Rect rect, float pixelScale);
  // Lays out one plain string with its top-left corner at `topLeft` (screen pixels, y up).
  TextLayout layoutLine(const std::string& utf8, float pixelSize, Vec2 topLeft);
  const std::shared_ptr<Texture>& atlas() const { return atlas_; }

  // Installs measure() as Text's measurer (and removes it when this library dies).
  void installMeasurer();
  size_t cachedGlyphs() const { return glyphs_.size(); }

 private:
  struct Glyph {
    bool rendered = false;
    Rect uv;
    float w = 0, h = 0;  // cell in pixels
    float advance = 0;
    float shift = 0;  // down from the line top (a fallback face's glyph on the main baseline)
  };
  struct FaceSet {
    void* primary = nullptr;  // TTF_Font*
    void* fallback = nullptr;
    float ascent = 0, height = 0, lineSkip = 0;
  };
  FaceSet& faces(FontStyle style, int pixelSize);
  Glyph& glyph(FontStyle style, int pixelSize, uint32_t cp, bool raster);
  bool pack(int w, int h, int& x, int& y);
  void resetAtlas();
  TextLayout layoutPixels(const Text& text, float pixelSize, float maxWidthPx, bool raster);

  FontPaths paths_;
  bool ok_ = false;
  bool ttfStarted_ = false;
  bool measurerInstalled_ = false;
  std::string error_;
  std::map<std::pair<int, int>, FaceSet> faces_;
  std::map<std::tuple<int, int, uint32_t>, Glyph> glyphs_;
  std::shared_ptr<Texture> atlas_;
  int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
};

// UTF-8 to code points; malformed bytes become U+FFFD.
std::vector<uint32_t> decodeUtf8(const std::string& s);

}  // namespace rb
