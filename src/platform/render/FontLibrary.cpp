/*
 * Turns text into positioned glyph quads, drawing the glyphs it needs through SDL2_ttf into one
 * shared alpha atlas. Measuring and layout both go through layoutPixels(), which decodes the
 * UTF-8, breaks lines by glyph advance and, when asked to raster, emits quads. It gets glyphs from
 * glyph(), which takes its face from faces() and its atlas cell from pack(). Faces and glyphs are
 * cached by style and whole pixel size. When the atlas is full, resetAtlas() puts a new texture in
 * its place and marks the cached glyphs as undrawn.
 */
#include "platform/render/FontLibrary.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "platform/core/Log.h"

namespace rb {
namespace {

constexpr int kAtlasStart = 1024;
constexpr int kAtlasMax = 2048;

TTF_Font* font(void* p) { return static_cast<TTF_Font*>(p); }

// Returns an empty string when nothing exists, which the constructor and faces() read as a missing
// face. The error_code overload makes a path that cannot be checked count as absent instead of
// throwing.
std::string firstExisting(const std::vector<std::string>& candidates) {
  std::error_code ec;
  for (const auto& c : candidates)
    if (!c.empty() && std::filesystem::exists(c, ec)) return c;
  return {};
}

}  // namespace

std::vector<uint32_t> decodeUtf8(const std::string& s) {
  std::vector<uint32_t> out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    // The high bits of the lead byte tell how many continuation bytes follow: 110 one, 1110 two,
    // 11110 three. A stray continuation byte (10) matches none of them and gives -1.
    int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
    if (extra < 0 || i + extra >= s.size() + (extra == 0 ? 1 : 0)) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // Keeps the lead byte's payload bits; each continuation byte then adds six more. E2 82 AC runs
    // through 0x2 and 0x82 to 0x20AC.
    uint32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
    bool bad = false;
    for (int k = 1; k <= extra; ++k) {
      auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) {
        bad = true;
        break;
      }
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (bad) {
      out.push_back(0xFFFD);
      // Steps over the lead byte alone, so the byte that broke the sequence is decoded afresh: C3
      // 41 gives U+FFFD and then 'A'.
      ++i;
      continue;
    }
    out.push_back(cp);
    i += extra + 1;
  }
  return out;
}

FontPaths FontPaths::system() {
  std::string dir;
  if (const char* d = std::getenv("RB_FONT_DIR")) dir = std::string(d) + "/";
  FontPaths p;
  p.regular =
      firstExisting({dir.empty() ? "" : dir + "Inter-Regular.otf", "/usr/share/fonts/opentype/inter/Inter-Regular.otf",
                     "/usr/share/fonts/truetype/inter/Inter-Regular.ttf"});
  p.bold = firstExisting({dir.empty() ? "" : dir + "Inter-Bold.otf", "/usr/share/fonts/opentype/inter/Inter-Bold.otf",
                          "/usr/share/fonts/truetype/inter/Inter-Bold.ttf"});
  p.icon = firstExisting({dir.empty() ? "" : dir + "MaterialIcons-Regular.ttf",
                          "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf"});
  p.fallback =
      firstExisting({dir.empty() ? "" : dir + "DejaVuSans.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"});
  return p;
}

// Each early return leaves ok_ false, and layoutPixels() then gives an empty layout. Faces are
// opened later, on demand, so ok_ says only that a regular or fallback file was found; an icon
// font alone is not enough.
FontLibrary::FontLibrary(FontPaths paths) : paths_(std::move(paths)) {
  if (TTF_Init() != 0) {
    error_ = std::string("cannot start SDL_ttf: ") + TTF_GetError();
    log::error(error_);
    return;
  }
  ttfStarted_ = true;
  if (paths_.fallback.empty() && paths_.regular.empty()) {
    error_ = "no font found: install fonts-inter and fonts-dejavu-core (or set RB_FONT_DIR)";
    log::error(error_);
    return;
  }
  if (paths_.regular.empty()) log::warn("Inter not found; drawing text in DejaVu Sans");
  if (paths_.icon.empty()) log::warn("the icon font was not found; icons draw as boxes");
  ok_ = true;
  resetAtlas();
}

// The measurer captures this library, so it is removed before anything else goes. Faces must be
// closed before TTF_Quit(), and a handle that faces() put in both slots is closed once.
FontLibrary::~FontLibrary() {
  if (measurerInstalled_) Text::setMeasurer(nullptr);
  for (auto& [key, set] : faces_) {
    if (set.fallback && set.fallback != set.primary) TTF_CloseFont(font(set.fallback));
    if (set.primary) TTF_CloseFont(font(set.primary));
  }
  if (ttfStarted_) TTF_Quit();
}

void FontLibrary::installMeasurer() {
  Text::setMeasurer([this](const Text& t, float maxWidth) { return measure(t, maxWidth); });
  measurerInstalled_ = true;
}

// Starts at 1024 and doubles to at most 2048; from then on a full atlas is replaced by an empty
// one of the same size. A new texture is made rather than the old one wiped, so whoever still
// shares the old one keeps its pixels. Cached advances stay valid, only the drawn flags are
// dropped.
void FontLibrary::resetAtlas() {
  int size = atlas_ ? std::min(kAtlasMax, atlas_->width * 2) : kAtlasStart;
  auto t = std::make_shared<Texture>();
  t->width = t->height = size;
  t->name = "glyph-atlas";
  t->alphaOnly = true;
  t->rgba.assign(static_cast<size_t>(size) * size, 0);
  atlas_ = std::move(t);
  shelfX_ = shelfY_ = shelfH_ = 0;
  for (auto& [key, g] : glyphs_) g.rendered = false;
}

// Fills the atlas in shelves, left to right and then downwards, each shelf as high as its tallest
// cell. A cell takes one extra pixel on every side, which keeps neighbours apart: a first 10x20
// glyph lands at (1, 1), moves shelfX_ to 12 and makes the shelf 22 high. False means no room, and
// the caller decides whether to reset.
bool FontLibrary::pack(int w, int h, int& x, int& y) {
  const int size = atlas_->width;
  if (w + 2 > size || h + 2 > size) return false;
  if (shelfX_ + w + 2 > size) {
    shelfY_ += shelfH_;
    shelfX_ = 0;
    shelfH_ = 0;
  }
  if (shelfY_ + h + 2 > size) return false;
  x = shelfX_ + 1;
  y = shelfY_ + 1;
  shelfX_ += w + 2;
  shelfH_ = std::max(shelfH_, h + 2);
  return true;
}

// Opens the faces for a style and size on first use and caches the result, even a failed one, so a
// bad file is not opened again for each glyph. Bold falls back to the regular path. If just one of
// the two faces opens it fills both slots, so a null primary means that neither did.
FontLibrary::FaceSet& FontLibrary::faces(FontStyle style, int px) {
  auto key = std::make_pair(static_cast<int>(style), px);
  auto it = faces_.find(key);
  if (it != faces_.end()) return it->second;
  FaceSet set;
  const std::string& path = style == FontStyle::Bold   ? (paths_.bold.empty() ? paths_.regular : paths_.bold)
                            : style == FontStyle::Icon ? paths_.icon
                                                       : paths_.regular;
  if (!path.empty()) set.primary = TTF_OpenFont(path.c_str(), px);
  if (!paths_.fallback.empty()) set.fallback = TTF_OpenFont(paths_.fallback.c_str(), px);
  if (!set.primary) set.primary = set.fallback;
  if (!set.fallback) set.fallback = set.primary;
  if (set.primary) {
    set.ascent = static_cast<float>(TTF_FontAscent(font(set.primary)));
    set.height = static_cast<float>(TTF_FontHeight(font(set.primary)));
    set.lineSkip = static_cast<float>(TTF_FontLineSkip(font(set.primary)));
  }
  return faces_.emplace(key, set).first->second;
}

// Finds or creates the cache entry, fills in its advance, and draws it into the atlas only when
// `raster` is set. The returned reference survives later insertions because std::map does not move
// its nodes. If neither face has the code point, the primary is used with its own missing-glyph
// shape.
FontLibrary::Glyph& FontLibrary::glyph(FontStyle style, int px, uint32_t cp, bool raster) {
  auto key = std::make_tuple(static_cast<int>(style), px, cp);
  auto it = glyphs_.find(key);
  if (it == glyphs_.end()) it = glyphs_.emplace(key, Glyph{}).first;
  Glyph& g = it->second;
  FaceSet& set = faces(style, px);
  if (!set.primary) return g;
  TTF_Font* f = font(set.primary);
  if (!TTF_GlyphIsProvided32(f, cp) && set.fallback && TTF_GlyphIsProvided32(font(set.fallback), cp))
    f = font(set.fallback);
  if (g.advance == 0) {
    int minx, maxx, miny, maxy, adv = 0;
    if (TTF_GlyphMetrics32(f, cp, &minx, &maxx, &miny, &maxy, &adv) == 0) g.advance = static_cast<float>(adv);
  }
  // Spaces and control characters have no ink: they stay unrendered, take no atlas room and get no
  // quad.
  if (!raster || g.rendered || cp == ' ' || cp < 0x20) return g;
  SDL_Surface* s = TTF_RenderGlyph32_Blended(f, cp, SDL_Color{255, 255, 255, 255});
  if (!s) return g;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(s);
  if (!rgba) return g;
  int x = 0, y = 0;
  if (!pack(rgba->w, rgba->h, x, y)) {
    // The atlas is full: start a bigger (or a fresh) one; glyphs are drawn again on demand.
    resetAtlas();
    // A cell that does not fit an empty atlas either stays undrawn; the layout then leaves a gap
    // as wide as its advance.
    if (!pack(rgba->w, rgba->h, x, y)) {
      SDL_FreeSurface(rgba);
      return g;
    }
  }
  const int size = atlas_->width;
  for (int row = 0; row < rgba->h; ++row) {
    const auto* src = static_cast<const uint8_t*>(rgba->pixels) + row * rgba->pitch;
    uint8_t* dst = atlas_->rgba.data() + static_cast<size_t>(y + row) * size + x;
    // Byte 3 of each RGBA32 pixel is its alpha, the one channel the atlas stores. Source rows are
    // stepped by pitch, which may be more than four bytes times the width.
    for (int col = 0; col < rgba->w; ++col) dst[col] = src[col * 4 + 3];
  }
  // A glyph from the fallback face sits on the primary face's baseline.
  float shift = 0;
  // With a primary ascent of 40 and a fallback ascent of 38 the glyph moves down by 2, so both
  // baselines meet.
  if (f != font(set.primary)) shift = set.ascent - static_cast<float>(TTF_FontAscent(f));
  g.w = static_cast<float>(rgba->w);
  g.h = static_cast<float>(rgba->h);
  g.uv = {static_cast<float>(x) / size, static_cast<float>(y) / size, g.w / size, g.h / size};
  g.shift = shift;
  g.rendered = true;
  atlas_->version = freshContentVersion();
  SDL_FreeSurface(rgba);
  return g;
}

namespace {
struct LineSpan {
  size_t start = 0, end = 0;
  float width = 0;
};
}  // namespace

// Works in two passes: the first splits the code points into lines from advances alone, the second
// places the quads when `raster` is set. Measuring thus never touches the atlas.
TextLayout FontLibrary::layoutPixels(const Text& text, float pixelSize, float maxWidthPx, bool raster) {
  // Internal: lays out at `pixelSize` in pixel units with the block's top-left at (0, 0), y up.
  TextLayout out;
  const int px = std::max(1, static_cast<int>(std::lround(pixelSize)));
  out.fontSize = static_cast<float>(px);
  if (!ok_) return out;
  FaceSet& set = faces(text.fontStyle, px);
  if (!set.primary) return out;
  const std::vector<uint32_t> cps = decodeUtf8(text.text);
  auto adv = [&](uint32_t cp) { return cp < 0x20 ? 0.f : glyph(text.fontStyle, px, cp, false).advance; };

  std::vector<LineSpan> lines;
  LineSpan cur;
  float x = 0, widthAtSpace = 0;
  long lastSpace = -1;
  for (size_t i = 0; i < cps.size(); ++i) {
    uint32_t cp = cps[i];
    if (cp == '\n') {
      cur.end = i;
      cur.width = x;
      lines.push_back(cur);
      cur = {i + 1, 0, 0};
      x = 0;
      lastSpace = -1;
      continue;
    }
    float a = adv(cp);
    // A space never starts a new line, so it may hang past the limit. The test on cur.start keeps
    // at least one character on a line, which stops a limit narrower than a glyph from producing
    // empty lines forever.
    if (text.wrap && x + a > maxWidthPx && i > cur.start && cp != ' ') {
      if (lastSpace >= static_cast<long>(cur.start)) {
        cur.end = static_cast<size_t>(lastSpace);
        cur.width = widthAtSpace;
        lines.push_back(cur);
        cur = {static_cast<size_t>(lastSpace) + 1, 0, 0};
        x = 0;
        // The characters after the space move to the new line, so their width is added up again.
        // With advances of 10 and a limit of 35, "a bcd" breaks at 'c': the first line is "a", and
        // x restarts at 10 for the 'b'.
        for (size_t k = cur.start; k < i; ++k) x += adv(cps[k]);
      } else {
        // No space to break at: the word itself is cut before this character.
        cur.end = i;
        cur.width = x;
        lines.push_back(cur);
        cur = {i, 0, 0};
        x = 0;
      }
      lastSpace = -1;
    }
    if (cp == ' ') {
      lastSpace = static_cast<long>(i);
      widthAtSpace = x;
    }
    x += a;
  }
  cur.end = cps.size();
  cur.width = x;
  lines.push_back(cur);

  const float skip = set.lineSkip * text.lineSpacing;
  float widest = 0;
  for (auto& l : lines) widest = std::max(widest, l.width);
  out.lines = static_cast<int>(lines.size());
  // The last line counts with its full height, the others with the line skip: three lines with a
  // skip of 24 and a height of 30 give 78.
  out.size = {widest, (lines.size() - 1) * skip + set.height};
  if (!raster) return out;

  const int h = static_cast<int>(text.alignment) % 3;  // 0 left, 1 centre, 2 right
  for (size_t li = 0; li < lines.size(); ++li) {
    const LineSpan& l = lines[li];
    float pen = h == 0 ? 0.f : h == 1 ? (widest - l.width) * 0.5f : widest - l.width;
    const float top = -static_cast<float>(li) * skip;
    for (size_t i = l.start; i < l.end && i < cps.size(); ++i) {
      uint32_t cp = cps[i];
      Glyph& g = glyph(text.fontStyle, px, cp, true);
      if (g.rendered) out.glyphs.push_back({{pen, top - g.shift - g.h, g.w, g.h}, g.uv});
      pen += g.advance;
    }
  }
  return out;
}

// Lays out at scale 1, so the pixels of layoutPixels() are canvas pixels here.
Vec2 FontLibrary::measure(const Text& text, float maxWidth) {
  if (!ok_) return {};
  TextLayout l = layoutPixels(text, text.fontSize, maxWidth, false);
  return l.size;
}

TextLayout FontLibrary::layout(const Text& text, Rect rect, float scale) {
  scale = scale > 0 ? scale : 1.f;
  float size = text.fontSize;
  if (text.bestFit && rect.w > 0 && rect.h > 0) {
    // Shrinks by 8% a step, 40 to 36.8 to 33.9, until the block fits with half a pixel to spare
    // for rounding, or the minimum size is reached. Probes run at screen scale without raster, so
    // rejected sizes take no atlas room.
    for (int i = 0; i < 40 && size > text.minFontSize; ++i) {
      TextLayout probe = layoutPixels(text, size * scale, rect.w * scale, false);
      if (probe.size.x <= rect.w * scale + 0.5f && probe.size.y <= rect.h * scale + 0.5f) break;
      size = std::max(text.minFontSize, size * 0.92f);
    }
  }
  // A rectangle without width (one sized to its text, say) does not wrap every glyph.
  TextLayout l = layoutPixels(text, size * scale, rect.w > 0 ? rect.w * scale : 1e9f, true);
  // Place the block in the rectangle and go back to canvas pixels.
  const Vec2 block = l.size / scale;
  const int hAlign = static_cast<int>(text.alignment) % 3;
  const int vAlign = static_cast<int>(text.alignment) / 3;  // 0 upper, 1 middle, 2 lower
  float left = hAlign == 0 ? rect.x : hAlign == 1 ? rect.x + (rect.w - block.x) * 0.5f : rect.xMax() - block.x;
  // `top` is the block's upper edge, as glyph positions run down from 0. For the middle, a block
  // of 40 in a rectangle from 0 to 100 gets 70 and spans 30 to 70.
  float top = vAlign == 0 ? rect.yMax() : vAlign == 1 ? rect.y + (rect.h + block.y) * 0.5f : rect.y + block.y;
  for (GlyphQuad& g : l.glyphs) {
    g.pos = {left + g.pos.x / scale, top + g.pos.y / scale, g.pos.w / scale, g.pos.h / scale};
  }
  l.size = block;
  l.fontSize = size;
  return l;
}

// Wrapping is off, but a '\n' in the string still starts a new line.
TextLayout FontLibrary::layoutLine(const std::string& utf8, float pixelSize, Vec2 topLeft) {
  Text t;
  t.text = utf8;
  t.wrap = false;
  t.alignment = TextAnchor::UpperLeft;
  TextLayout l = layoutPixels(t, pixelSize, 1e9f, true);
  for (GlyphQuad& g : l.glyphs) g.pos = {topLeft.x + g.pos.x, topLeft.y + g.pos.y, g.pos.w, g.pos.h};
  return l;
}

}  // namespace rb
