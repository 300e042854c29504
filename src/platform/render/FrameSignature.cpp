/*
 * Folds a gathered frame into one 64-bit number, so a caller can tell whether a new frame would
 * look like the last. signature() walks the frame's scalars, then the camera passes, then the
 * canvases, and the helpers feed their parts into one Digest passed along by reference. The result
 * depends on order, and lists go in behind their length, so an element moving from one list to the
 * next changes it. Objects are mixed in by address, with version counters standing for the bulk
 * data of meshes, textures and masks.
 */
#include <cstring>
#include <string_view>
#include <type_traits>

#include "platform/render/FrameBuilder.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/AlphaMask.h"

namespace rb {

namespace {

// Word-at-a-time mixing: the effects' vertices run to many kilobytes in a busy frame.
class Digest {
 public:
  void bytes(const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    // Copied through memcpy because the data need not be aligned for a 64-bit read.
    for (; n >= 8; n -= 8, p += 8) {
      uint64_t w;
      std::memcpy(&w, p, 8);
      word(w);
    }
    // The leftover count leads the tail, so trailing zero bytes still matter: 4 leftover bytes
    // give 4 << 32 with the bytes below it. At most 7 bytes remain here, so count and bytes fit in
    // one word.
    uint64_t tail = n;
    for (size_t i = 0; i < n; ++i) tail = (tail << 8) | p[i];
    word(tail);
  }
  // Only float aggregates and plain integers, without padding: their bytes are their value.
  template <typename T>
  void pod(const T& v) {
    static_assert(std::is_trivially_copyable_v<T> && sizeof(T) % sizeof(float) == 0);
    bytes(&v, sizeof v);
  }
  void ptr(const void* p) { word(reinterpret_cast<uintptr_t>(p)); }
  void text(std::string_view s) {
    word(s.size());
    bytes(s.data(), s.size());
  }
  void word(uint64_t w) {
    // The shifted copies of the state make the result depend on the order of the words, and the
    // last shift brings the well-mixed high half back down.
    h_ ^= w + 0x9e3779b97f4a7c15ull + (h_ << 6) + (h_ >> 2);
    h_ *= 0xff51afd7ed558ccdull;
    h_ ^= h_ >> 32;
  }
  uint64_t value() const { return h_; }

 private:
  uint64_t h_ = 0xcbf29ce484222325ull;
};

void texture(Digest& d, const Texture* t) {
  d.ptr(t);
  if (!t) return;
  d.word(t->version);
  // The height goes through uint32_t first, so that a negative value cannot spread its sign bits
  // over the width.
  d.word(static_cast<uint64_t>(t->width) << 32 | static_cast<uint32_t>(t->height));
}

// Also takes a Material through its ShaderParams base. A null pointer still mixes in one word,
// which tells "no parameters" from an empty set.
void params(Digest& d, const ShaderParams* p) {
  d.ptr(p);
  if (!p) return;
  d.word(p->floats().size());
  for (const auto& [name, value] : p->floats()) {
    d.text(name);
    d.pod(value);
  }
  d.word(p->colors().size());
  for (const auto& [name, value] : p->colors()) {
    d.text(name);
    d.pod(value);
  }
}

void material(Digest& d, const Material* m) {
  params(d, m);
  if (!m) return;
  d.pod(m->color);
  d.pod(m->emission);
  texture(d, m->texture.get());
  // Blend takes the low byte, lit bit 8 and fog bit 9, so no two combinations share a word.
  d.word(static_cast<uint64_t>(m->blend) | uint64_t{m->lit} << 8 | uint64_t{m->fog} << 9);
  d.word(static_cast<uint64_t>(static_cast<int64_t>(m->renderQueue)));
}

// viewDepth is left out: it serves the sorting, and the digest already sees the order that came of
// it.
void meshDraw(Digest& d, const MeshDraw& m) {
  d.ptr(m.renderer);
  d.ptr(m.mesh);
  if (m.mesh) d.word(m.mesh->version);
  material(d, m.material);
  d.pod(m.model);
  d.pod(m.centre);
  d.pod(m.radius);
}

void uiItem(Digest& d, const UiItem& it) {
  d.word(static_cast<uint64_t>(it.kind));
  d.ptr(it.node);
  d.pod(it.rect);
  d.pod(it.toCanvas);
  d.pod(it.color);
  d.pod(it.groupAlpha);
  // Whether there is a clip is mixed in by itself, so an unclipped item differs from one with a
  // rectangle.
  d.word(it.clip.has_value());
  if (it.clip) d.pod(*it.clip);
  if (const Image* img = it.kind == UiKind::Image ? it.image : nullptr) {
    d.pod(img->color);
    params(d, img->material.get());
    d.ptr(img->sprite.get());
    if (img->sprite) {
      texture(d, img->sprite->texture.get());
      d.pod(img->sprite->uv);
    }
    d.word(static_cast<uint64_t>(img->type) | static_cast<uint64_t>(img->fillMethod) << 8 |
           uint64_t{img->fillClockwise} << 16 | uint64_t{img->preserveAspect} << 17);
    d.word(static_cast<uint64_t>(static_cast<int64_t>(img->fillOrigin)));
    d.pod(img->fillAmount);
    d.pod(img->cornerRadius);
    d.pod(img->outlineWidth);
    d.pod(img->outlineColor);
    d.pod(img->gradientBottom);
    d.ptr(img->alphaMask.get());
    if (img->alphaMask) d.word(img->alphaMask->version());
  }
  if (const Text* txt = it.kind == UiKind::Text ? it.text : nullptr) {
    d.pod(txt->color);
    d.text(txt->text);
    d.pod(txt->fontSize);
    d.word(static_cast<uint64_t>(txt->fontStyle) | static_cast<uint64_t>(txt->alignment) << 8 |
           uint64_t{txt->wrap} << 16 | uint64_t{txt->bestFit} << 17);
    d.pod(txt->lineSpacing);
    d.pod(txt->minFontSize);
    d.pod(txt->shadowColor);
    d.pod(txt->shadowOffset);
  }
}

}  // namespace

uint64_t FrameData::signature() const {
  Digest d;
  d.word(static_cast<uint64_t>(width) << 32 | static_cast<uint32_t>(height));
  d.pod(ambient);
  d.pod(lightColor);
  d.pod(lightDirection);
  d.word(fog);
  d.pod(fogColor);
  d.pod(fogStart);
  d.pod(fogEnd);
  d.word(cameras.size());
  for (const CameraPass& c : cameras) {
    d.ptr(c.camera);
    texture(d, c.target.get());
    d.word(static_cast<uint64_t>(c.width) << 32 | static_cast<uint32_t>(c.height));
    d.pod(c.view);
    d.pod(c.projection);
    d.pod(c.eye);
    d.word(static_cast<uint64_t>(c.clear));
    d.pod(c.background);
    d.word(static_cast<uint64_t>(c.renderInterval));
    d.word(c.opaque.size());
    for (const MeshDraw& m : c.opaque) meshDraw(d, m);
    d.word(c.transparent.size());
    for (const MeshDraw& m : c.transparent) meshDraw(d, m);
    d.word(c.effects.size());
    for (const EffectBatch& e : c.effects) {
      d.word(static_cast<uint64_t>(e.blend) | uint64_t{e.softDots} << 8);
      d.word(e.vertices.size());
      d.bytes(e.vertices.data(), e.vertices.size() * sizeof(MeshVertex));
      d.word(e.indices.size());
      d.bytes(e.indices.data(), e.indices.size() * sizeof(uint32_t));
    }
  }
  d.word(canvases.size());
  for (const CanvasPass& c : canvases) {
    d.ptr(c.canvas);
    d.pod(c.scale);
    d.word(c.items.size());
    for (const UiItem& it : c.items) uiItem(d, it);
  }
  return d.value();
}

}  // namespace rb
