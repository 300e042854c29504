#include "platform/scene/ScratchSurface.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/scene/Node.h"
#include "platform/scene/RectTransform.h"

namespace rb {
namespace {

// A foil texture wider or taller than this is drawn smaller and stretched.
constexpr int kMaxFoilSide = 1024;
// Texels along the longer side of the coarse cover the sweep's speed is worked out on.
constexpr float kCalibrationSide = 64;

uint32_t hash(int32_t x, int32_t y, uint32_t seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}

float unit(uint32_t h) { return static_cast<float>(h & 0xffffu) / 65535.f; }

// How much of a pixel a shape covers, from a signed distance in pixels.
float coverage(float distance) { return clamp01(0.5f - distance); }

// Signed distances (negative inside) of the two motifs around the origin, `s` their half size.
float diamond(Vec2 p, float s) { return (std::abs(p.x) + std::abs(p.y) - s) * 0.7071f; }
float sparkle(Vec2 p, float s) {
  // A four-pointed star: the curve √|x| + √|y| = √s, scaled near its edge to about pixels.
  const float f = std::sqrt(std::abs(p.x)) + std::sqrt(std::abs(p.y)) - std::sqrt(s);
  return f * std::sqrt(s) * 0.9f;
}

// The motif of the lattice cell around `p`: cells in offset rows, diamonds and sparkles
// alternating.
float motif(Vec2 p, float spacing) {
  const float row = std::floor(p.y / spacing);
  const float shift = std::fmod(std::abs(row), 2.f) * 0.5f * spacing;
  const float col = std::floor((p.x + shift) / spacing);
  const Vec2 centre{(col + 0.5f) * spacing - shift, (row + 0.5f) * spacing};
  const Vec2 d = p - centre;
  const bool star = (static_cast<int>(col) + static_cast<int>(row)) % 2 != 0;
  return star ? sparkle(d, spacing * 0.2f) : diamond(d, spacing * 0.17f);
}

Color mix(Color a, Color b, float t) { return Color::lerp(a, b, clamp01(t)); }

}  // namespace

std::shared_ptr<Texture> makeFoilTexture(int width, int height, const FoilLook& look) {
  auto tex = std::make_shared<Texture>();
  tex->name = "scratch-foil";
  tex->width = std::max(1, width);
  tex->height = std::max(1, height);
  tex->rgba.resize(static_cast<size_t>(tex->width) * tex->height * 4);
  const float w = static_cast<float>(tex->width), h = static_cast<float>(tex->height);
  const float spacing = std::max(8.f, look.motifSpacing);
  const Vec2 light{-1.2f, -1.2f};  // the pressed-in motif's shadow falls towards the light
  const Color white = Color::white();
  for (int y = 0; y < tex->height; ++y) {
    // Brushing runs along the rows: each row has its own faint streak.
    const float streak = (unit(hash(0, y, look.seed)) - 0.5f) * 0.05f;
    for (int x = 0; x < tex->width; ++x) {
      const float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
      const float wave = 0.5f + 0.5f * std::sin((fx * 0.7f + fy) * 6.2832f / (w * 1.1f));
      Color c = mix(look.light, look.dark, fy / h * 0.8f + wave * 0.2f);
      const float grain = streak + (unit(hash(x, y, look.seed + 1)) - 0.5f) * 0.03f;
      c = {c.r + grain, c.g + grain, c.b + grain, 1};

      const float along = (fx + fy * 0.6f) / (w + h * 0.6f);
      const float glint =
          std::exp(-std::pow((along - 0.3f) / 0.08f, 2.f)) + 0.6f * std::exp(-std::pow((along - 0.64f) / 0.035f, 2.f));
      c = mix(c, look.glint.withAlpha(1), glint * look.glint.a);

      // The motif: a little darker inside, a shadow on the edge towards the light, a highlight
      // on the far edge.
      const Vec2 p{fx, fy};
      const float in = coverage(motif(p, spacing));
      const float shadow = clamp01(in - coverage(motif(p + light, spacing)));
      const float lit = clamp01(in - coverage(motif(p - light, spacing)));
      c = mix(c, look.emboss, in * 0.3f + shadow * 0.7f);
      c = mix(c, white, lit * 0.55f);

      // The rim: a bevel lit on the top and left, shaded on the bottom and right, and a groove.
      const float edge = std::min({fx, fy, w - fx, h - fy});
      if (look.rim > 0 && edge < look.rim + 2) {
        const float k = 1.f - edge / look.rim;
        if (k > 0) {
          const bool litSide = std::min(fx, fy) <= std::min(w - fx, h - fy);
          c = litSide ? mix(c, white, k * 0.4f) : mix(c, look.emboss, k * 0.45f);
        }
        const float groove = 1.f - std::abs(edge - look.rim - 0.5f);
        if (groove > 0) c = mix(c, look.emboss, groove * 0.6f);
      }

      uint8_t* px = &tex->rgba[(static_cast<size_t>(y) * tex->width + x) * 4];
      px[0] = static_cast<uint8_t>(std::lround(255.f * clamp01(c.r)));
      px[1] = static_cast<uint8_t>(std::lround(255.f * clamp01(c.g)));
      px[2] = static_cast<uint8_t>(std::lround(255.f * clamp01(c.b)));
      px[3] = 255;
    }
  }
  return tex;
}

// ---------------------------------------------------------------- the surface

ScratchSurface::ScratchSurface(ScratchSurfaceDesc d) : desc(std::move(d)) {}

void ScratchSurface::awake() { ensureBuilt(); }

void ScratchSurface::start() {
  // The screen may have sized the card after adding the surface: an untouched mask follows.
  if (mask_ && node()->rectTransform() && node()->rectTransform()->size() != builtSize_ &&
      mask_->sum() == mask_->coveredSum())
    build();
}

void ScratchSurface::onDisable() { stroke_ = false; }

void ScratchSurface::ensureBuilt() {
  if (!mask_) build();
}

void ScratchSurface::build() {
  RectTransform* rt = node()->getOrAddComponent<RectTransform>();
  image_ = node()->getOrAddComponent<Image>();
  const Vec2 size = rt->size();
  builtSize_ = size;
  const bool ownCover = !image_->sprite || image_->sprite == foil_;
  if (ownCover) {
    const float fit = std::min({1.f, kMaxFoilSide / std::max(1.f, size.x), kMaxFoilSide / std::max(1.f, size.y)});
    const int fw = std::max(1, static_cast<int>(std::lround(size.x * fit)));
    const int fh = std::max(1, static_cast<int>(std::lround(size.y * fit)));
    const Texture* had = foil_ ? foil_->texture.get() : nullptr;
    if (!had || had->width != fw || had->height != fh || !(foilLook_ == desc.foil)) {
      FoilLook look = desc.foil;
      look.motifSpacing *= fit;
      look.rim *= fit;
      foil_ = std::make_shared<Sprite>();
      foil_->texture = makeFoilTexture(fw, fh, look);
      foil_->name = "ScratchFoil";
      foilLook_ = desc.foil;
    }
    image_->sprite = foil_;
    coverHasAlpha_ = false;
  }
  // The same mask while its size holds, so the renderer keeps its copy and only refreshes it.
  // Plain names rather than a structured binding: lambdas below capture them.
  const auto maskSize = maskSizeFor(size);
  const int mw = maskSize.first, mh = maskSize.second;
  if (!mask_ || mask_->width() != mw || mask_->height() != mh) mask_ = std::make_shared<AlphaMask>(mw, mh);

  // The cover's shape: inside the image's rounded corners, and where its picture (if it has
  // alpha) is solid enough.
  const float radius = std::min(image_->cornerRadius, std::min(size.x, size.y) * 0.5f);
  const Texture* pic = coverHasAlpha_ && image_->sprite ? image_->sprite->texture.get() : nullptr;
  if (pic && pic->rgba.size() < static_cast<size_t>(pic->width) * pic->height * 4) pic = nullptr;
  const Rect uv = image_->sprite ? image_->sprite->uv : Rect{0, 0, 1, 1};
  const auto cutOff = static_cast<int>(std::lround(255.f * clamp01(desc.coverAlphaCutOff)));
  // A new cover of the same card, the usual case, needs no new shape.
  const ShapeKey key{mask_.get(), rt->rect(), radius, pic, pic ? uv : Rect{}, pic ? cutOff : 0};
  if (key == shapeKey_) {
    mask_->cover();
  } else {
    shapeKey_ = key;
    mask_->setShape([&](int x, int y) {
      const float fx = (static_cast<float>(x) + 0.5f) / static_cast<float>(mw);
      const float fy = 1.f - (static_cast<float>(y) + 0.5f) / static_cast<float>(mh);  // up from the bottom
      if (radius > 0) {
        const Vec2 p{fx * size.x, fy * size.y};
        const float qx = std::max(0.f, std::abs(p.x - size.x * 0.5f) - (size.x * 0.5f - radius));
        const float qy = std::max(0.f, std::abs(p.y - size.y * 0.5f) - (size.y * 0.5f - radius));
        if (qx * qx + qy * qy > radius * radius) return false;
      }
      if (pic) {
        // Sprite rectangles count v up from the picture's bottom; its rows run top first.
        const float u = uv.x + fx * uv.w, v = uv.y + fy * uv.h;
        const int tx = std::clamp(static_cast<int>(u * static_cast<float>(pic->width)), 0, pic->width - 1);
        const int ty = std::clamp(static_cast<int>((1.f - v) * static_cast<float>(pic->height)), 0, pic->height - 1);
        if (pic->rgba[(static_cast<size_t>(ty) * pic->width + tx) * 4 + 3] < cutOff) return false;
      }
      return true;
    });
  }
  image_->alphaMask = mask_;
  revealed_ = false;
  reported_ = 0;
  stroke_ = false;
  ++resets_;
  buildSweep();
}

void ScratchSurface::setCover(std::shared_ptr<Sprite> sprite, bool hasAlpha) {
  image_ = node()->getOrAddComponent<Image>();
  image_->sprite = std::move(sprite);
  coverHasAlpha_ = hasAlpha && image_->sprite;
  build();
}

void ScratchSurface::clear() {
  ensureBuilt();
  mask_->clear();
  revealed_ = true;
  reported_ = 1;
  stroke_ = false;
}

void ScratchSurface::reset() { build(); }

std::pair<int, int> ScratchSurface::maskSizeFor(Vec2 size) const {
  const float scale = desc.maskScale > 0 ? desc.maskScale : 0.5f;
  return {std::max(1, static_cast<int>(std::lround(size.x * scale))),
          std::max(1, static_cast<int>(std::lround(size.y * scale)))};
}

float ScratchSurface::erasedFraction() {
  ensureBuilt();
  return mask_->erasedFraction();
}

const AlphaMask& ScratchSurface::mask() {
  ensureBuilt();
  return *mask_;
}

std::shared_ptr<const AlphaMask> ScratchSurface::sharedMask() {
  ensureBuilt();
  return mask_;
}

Image* ScratchSurface::cover() {
  ensureBuilt();
  return image_;
}

void ScratchSurface::setInputEnabled(bool on) {
  inputEnabled_ = on;
  if (!on) stroke_ = false;
}

Vec2 ScratchSurface::toMask(Vec2 local) const {
  const RectTransform* rt = node()->rectTransform();
  const Rect r = rt ? rt->rect() : Rect{};
  if (!mask_ || r.w <= 0 || r.h <= 0) return {};
  return {(local.x - r.x) / r.w * static_cast<float>(mask_->width()),
          (r.yMax() - local.y) / r.h * static_cast<float>(mask_->height())};
}

void ScratchSurface::eraseLocal(Vec2 a, Vec2 b) {
  const RectTransform* rt = node()->rectTransform();
  const Rect r = rt->rect();
  if (r.w <= 0 || r.h <= 0) return;
  // Mask texels per canvas pixel, across and down (equal unless the card was resized).
  const float sx = static_cast<float>(mask_->width()) / r.w, sy = static_cast<float>(mask_->height()) / r.h;
  mask_->erase(toMask(a), toMask(b), desc.brushRadius * 0.5f * (sx + sy), desc.brushHardness, desc.brushGrain);
}

void ScratchSurface::report() {
  const float f = mask_->erasedFraction();
  // Reached within a millionth: a fraction that is the threshold exactly counts.
  const bool reached = !revealed_ && f >= desc.revealAt - 1e-6f;
  if (reached) revealed_ = true;
  const uint64_t resets = resets_;
  if (f != reported_) {
    reported_ = f;
    onProgress.invoke(f);
  }
  // A listener of onProgress may have covered the card again: the crossing is then void.
  if (reached && resets == resets_ && revealed_) onRevealed.invoke();
}

void ScratchSurface::scratch(Vec2 fromLocal, Vec2 toLocal) {
  ensureBuilt();
  eraseLocal(fromLocal, toLocal);
  report();
}

bool ScratchSurface::accepting() const { return inputEnabled_ && isActiveAndEnabled() && groupInteractable(node()); }

Vec2 ScratchSurface::toLocal(const PointerEvent& e) const {
  return node()->rectTransform()->localToCanvas().inverse().apply(e.canvasPosition);
}

void ScratchSurface::onPointerDown(const PointerEvent& e) {
  if (!accepting()) return;
  ensureBuilt();
  // A card sized after the surface woke, and not yet touched, takes its real size first.
  if (node()->rectTransform()->size() != builtSize_ && mask_->sum() == mask_->coveredSum()) build();
  stroke_ = true;
  last_ = toLocal(e);
  scratch(last_, last_);
}

void ScratchSurface::onPointerMove(const PointerEvent& e) {
  if (!stroke_) return;
  if (!accepting()) {
    stroke_ = false;
    return;
  }
  const Vec2 p = toLocal(e);
  const Vec2 from = last_;
  last_ = p;
  scratch(from, p);
}

void ScratchSurface::onPointerUp(const PointerEvent& e) {
  if (!stroke_) return;
  stroke_ = false;
  if (accepting()) scratch(last_, toLocal(e));
}

// ---------------------------------------------------------------- the sweep

void ScratchSurface::buildSweep() {
  sweepDistance_ = 0;
  const SweepKey key{shapeKey_, desc.brushRadius, desc.brushHardness, desc.brushGrain, desc.revealAt};
  if (key == sweepKey_) {
    sweepSpeed_ = sweepReach_ / std::max(0.05f, desc.sweepSeconds);
    return;
  }
  sweepKey_ = key;
  sweep_.clear();
  sweepAt_.clear();
  const RectTransform* rt = node()->rectTransform();
  const Rect r = rt->rect();
  const float radius = std::max(1.f, desc.brushRadius);
  // Rows close enough that the fully cleared cores of neighbouring passes overlap, the first
  // and last near enough to the edges that the core reaches them.
  const float core = std::max(radius * 0.5f, 2.f * radius * clamp01(desc.brushHardness));
  const float insetX = std::min(core * 0.4f, r.w * 0.5f), insetY = std::min(core * 0.4f, r.h * 0.5f);
  const float span = std::max(0.f, r.h - 2 * insetY);
  const int rows = std::max(1, static_cast<int>(std::ceil(span / (core * 0.9f))) + 1);
  const float step = rows > 1 ? span / static_cast<float>(rows - 1) : 0.f;
  const float x0 = r.x + insetX, x1 = r.xMax() - insetX;
  for (int i = 0; i < rows; ++i) {
    const float y = r.yMax() - insetY - step * static_cast<float>(i);
    const bool forward = i % 2 == 0;
    sweep_.push_back({forward ? x0 : x1, y});
    sweep_.push_back({forward ? x1 : x0, y});
  }
  float total = 0;
  sweepAt_.push_back(0);
  for (size_t i = 1; i < sweep_.size(); ++i) {
    total += (sweep_[i] - sweep_[i - 1]).length();
    sweepAt_.push_back(total);
  }
  // How far along the path revealAt is reached depends on the brush, the card's shape and
  // its edges: find it by running the path over a coarse copy of the cover.
  const int mw = mask_->width(), mh = mask_->height();
  const float fit = std::min(1.f, kCalibrationSide / static_cast<float>(std::max(mw, mh)));
  const int cw = std::max(4, static_cast<int>(std::lround(static_cast<float>(mw) * fit)));
  const int ch = std::max(4, static_cast<int>(std::lround(static_cast<float>(mh) * fit)));
  AlphaMask coarse(cw, ch);
  coarse.setShape([&](int x, int y) {
    const int mx = std::min(mw - 1, (2 * x + 1) * mw / (2 * cw)), my = std::min(mh - 1, (2 * y + 1) * mh / (2 * ch));
    return mask_->at(mx, my) != 0;
  });
  const auto toCoarse = [&](Vec2 p) {
    return Vec2{(p.x - r.x) / r.w * static_cast<float>(cw), (r.yMax() - p.y) / r.h * static_cast<float>(ch)};
  };
  const float coarseRadius = radius * 0.5f * (static_cast<float>(cw) / r.w + static_cast<float>(ch) / r.h);
  const float stride = radius * 0.5f;
  float reached = total;
  Vec2 at = sweep_.front();
  for (float d = 0; d < total + stride; d += stride) {
    const float to = std::min(d, total);
    const Vec2 next = sweepPointAt(to);
    coarse.erase(toCoarse(at), toCoarse(next), coarseRadius, desc.brushHardness, desc.brushGrain);
    at = next;
    if (coarse.erasedFraction() >= desc.revealAt) {
      reached = to;
      break;
    }
  }
  sweepReach_ = std::max(reached, 1.f);
  sweepSpeed_ = sweepReach_ / std::max(0.05f, desc.sweepSeconds);
}

Vec2 ScratchSurface::sweepPointAt(float distance) const {
  if (sweep_.empty()) return {};
  for (size_t i = 1; i < sweep_.size(); ++i) {
    if (distance <= sweepAt_[i]) {
      const float len = sweepAt_[i] - sweepAt_[i - 1];
      const float t = len > 0 ? (distance - sweepAt_[i - 1]) / len : 1.f;
      return Vec2::lerp(sweep_[i - 1], sweep_[i], t);
    }
  }
  return sweep_.back();
}

Vec2 ScratchSurface::sweepPosition() {
  ensureBuilt();
  return sweepPointAt(sweepDistance_);
}

bool ScratchSurface::sweepFinished() {
  ensureBuilt();
  return sweepAt_.empty() || sweepDistance_ >= sweepAt_.back();
}

void ScratchSurface::sweepStep(float dt) {
  if (!(dt > 0) || !accepting()) return;
  ensureBuilt();
  if (sweepAt_.empty()) return;
  const float from = sweepDistance_;
  const float to = std::min(sweepAt_.back(), from + sweepSpeed_ * dt);
  if (to <= from && from > 0) return;
  // Through every corner of the path passed on the way.
  Vec2 a = sweepPointAt(from);
  for (size_t i = 1; i < sweep_.size(); ++i) {
    if (sweepAt_[i] <= from) continue;
    if (sweepAt_[i] >= to) break;
    eraseLocal(a, sweep_[i]);
    a = sweep_[i];
  }
  eraseLocal(a, sweepPointAt(to));
  sweepDistance_ = to;
  report();
}

}  // namespace rb
