#include "platform/render/GlRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "platform/core/Log.h"
#include "platform/render/ImageIo.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Window.h"
#include "platform/scene/AlphaMask.h"
#include "platform/scene/Node.h"

namespace rb {

struct GlRenderer::GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei count = 0;
  uint64_t version = 0;
  std::weak_ptr<Mesh> owner;
  int64_t lastUsed = 0;
  bool lines = false;
};

struct GlRenderer::GpuTarget {
  GLuint fbo = 0, color = 0, depth = 0;
  int width = 0, height = 0;
  std::weak_ptr<Texture> owner;
  int64_t lastUsed = 0;
  void release() {
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &color);
    glDeleteRenderbuffers(1, &depth);
    fbo = color = depth = 0;
  }
};

struct GlRenderer::GpuTexture {
  GLuint tex = 0;
  uint64_t version = 0;
  std::weak_ptr<Texture> owner;
  int64_t lastUsed = 0;
};

struct GlRenderer::GpuMask {
  GLuint tex = 0;
  int width = 0, height = 0;
  uint64_t version = 0;
  std::weak_ptr<const AlphaMask> owner;
  int64_t lastUsed = 0;
};

namespace {

// The shader bodies are shared between desktop GL 3.3 core and OpenGL ES 3.0; only this
// header differs.
constexpr const char* kDesktopHeader = "#version 330 core\n";
constexpr const char* kEsHeader = "#version 300 es\nprecision highp float;\nprecision highp int;\n";

constexpr const char* k3dVertex = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
uniform mat4 u_model;
uniform mat4 u_viewProj;
uniform mat3 u_normalMat;
uniform vec4 u_uvST;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_color;
out vec3 v_world;
void main() {
  vec4 w = u_model * vec4(a_pos, 1.0);
  v_world = w.xyz;
  v_normal = u_normalMat * a_normal;
  vec2 uv = a_uv * u_uvST.xy + u_uvST.zw;
  v_uv = vec2(uv.x, 1.0 - uv.y);
  v_color = a_color;
  gl_Position = u_viewProj * w;
}
)";

constexpr const char* k3dFragment = R"(
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;
in vec3 v_world;
uniform vec4 u_color;
uniform vec3 u_emission;
uniform sampler2D u_tex;
uniform int u_lit;
uniform vec3 u_ambient;
uniform vec3 u_lightColor;
uniform vec3 u_lightDir;
uniform int u_fog;
uniform vec3 u_fogColor;
uniform vec2 u_fogRange;
uniform vec3 u_eye;
uniform int u_screenSpace;
uniform vec2 u_viewport;
uniform vec4 u_shine;  // percent, lean (degrees), width (texture hundredths), 1 when on
uniform vec4 u_shineColor;
layout(location = 0) out vec4 o_color;
void main() {
  vec2 uv = u_screenSpace == 1 ? vec2(gl_FragCoord.x / u_viewport.x, 1.0 - gl_FragCoord.y / u_viewport.y) : v_uv;
  vec4 base = u_color * v_color * texture(u_tex, uv);
  vec3 c = base.rgb;
  if (u_lit == 1) {
    vec3 n = normalize(v_normal);
    float d = max(dot(n, -u_lightDir), 0.0);
    c = c * (u_ambient + u_lightColor * d);
  }
  c += u_emission;
  if (u_shine.w > 0.5) {
    // The UI shine's band in the texture's own square.
    float lean = tan(radians(u_shine.y));
    float w = u_shine.z * 0.01;
    float along = v_uv.x - (1.0 - v_uv.y) * lean;
    float from = min(0.0, -lean) - w;
    float to = max(1.0, 1.0 - lean) + w;
    float k = 1.0 - smoothstep(0.0, max(w * 0.5, 0.001), abs(along - mix(from, to, u_shine.x)));
    c += u_shineColor.rgb * u_shineColor.a * k;
  }
  if (u_fog == 1) {
    float dist = length(v_world - u_eye);
    float f = clamp((dist - u_fogRange.x) / max(u_fogRange.y - u_fogRange.x, 0.0001), 0.0, 1.0);
    c = mix(c, u_fogColor, f);
  }
  o_color = vec4(c, base.a);
}
)";

constexpr const char* kUiVertex = R"(
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec2 a_local;
layout(location = 3) in vec4 a_color;
uniform vec2 u_screen;
out vec2 v_uv;
out vec2 v_local;
out vec4 v_color;
void main() {
  v_uv = a_uv;
  v_local = a_local;
  v_color = a_color;
  gl_Position = vec4(a_pos / u_screen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// v_local runs 0..1 across the element (y up). Fill methods: -1 none, 0 horizontal,
// 1 vertical, 2 radial (origin 0 bottom, 1 right, 2 top, 3 left).
constexpr const char* kUiFragment = R"(
in vec2 v_uv;
in vec2 v_local;
in vec4 v_color;
uniform sampler2D u_tex;
uniform vec2 u_size;
uniform float u_radius;
uniform float u_outline;
uniform vec4 u_outlineColor;
uniform int u_fillMethod;
uniform float u_fillAmount;
uniform int u_fillOrigin;
uniform int u_fillClockwise;
uniform vec4 u_shine;  // percent, lean (degrees), width (pixels), 1 when on
uniform vec4 u_shineColor;
uniform sampler2D u_mask;  // an alpha mask stretched over the element, first row at the top
uniform int u_useMask;
layout(location = 0) out vec4 o_color;
const float TAU = 6.28318530718;
void main() {
  vec2 f = v_local;
  if (u_fillMethod == 0) {
    if (u_fillOrigin == 0 ? f.x > u_fillAmount : f.x < 1.0 - u_fillAmount) discard;
  } else if (u_fillMethod == 1) {
    if (u_fillOrigin == 0 ? f.y > u_fillAmount : f.y < 1.0 - u_fillAmount) discard;
  } else if (u_fillMethod == 2) {
    vec2 d = f - vec2(0.5);
    vec2 s = u_fillOrigin == 0 ? vec2(0.0, -1.0) : u_fillOrigin == 1 ? vec2(1.0, 0.0)
           : u_fillOrigin == 2 ? vec2(0.0, 1.0) : vec2(-1.0, 0.0);
    float ccw = atan(s.x * d.y - s.y * d.x, dot(s, d));
    if (ccw < 0.0) ccw += TAU;
    float frac = u_fillClockwise == 1 ? mod(TAU - ccw, TAU) / TAU : ccw / TAU;
    if (frac > u_fillAmount) discard;
  }
  vec4 c = v_color * texture(u_tex, v_uv);
  if (u_radius > 0.0 || u_outline > 0.0) {
    vec2 p = (f - vec2(0.5)) * u_size;
    float r = min(u_radius, min(u_size.x, u_size.y) * 0.5);
    vec2 q = abs(p) - (u_size * 0.5 - vec2(r));
    float dist = length(max(q, vec2(0.0))) + min(max(q.x, q.y), 0.0) - r;
    float cover = clamp(0.5 - dist, 0.0, 1.0);
    if (u_outline > 0.0) {
      float inner = clamp(0.5 - (dist + u_outline), 0.0, 1.0);
      c = mix(u_outlineColor, c, inner);
    }
    c.a *= cover;
  }
  if (u_useMask == 1) c.a *= texture(u_mask, vec2(f.x, 1.0 - f.y)).r;
  if (c.a <= 0.0) discard;
  if (u_shine.w > 0.5) {
    // A band leaning u_shine.y degrees from the vertical, swept from wholly before the left
    // edge (percent 0) to wholly past the right one (percent 1).
    vec2 p = f * u_size;
    float lean = tan(radians(u_shine.y));
    float along = p.x - p.y * lean;
    float from = min(0.0, -u_size.y * lean) - u_shine.z;
    float to = max(u_size.x, u_size.x - u_size.y * lean) + u_shine.z;
    float centre = mix(from, to, u_shine.x);
    float k = 1.0 - smoothstep(0.0, max(u_shine.z * 0.5, 0.5), abs(along - centre));
    c.rgb = min(c.rgb + u_shineColor.rgb * u_shineColor.a * k, vec3(1.0));
  }
  o_color = c;
}
)";

GLuint compile(GLenum type, const char* body, std::string& err) {
  GLuint s = glCreateShader(type);
  const char* parts[2] = {epoxy_is_desktop_gl() ? kDesktopHeader : kEsHeader, body};
  glShaderSource(s, 2, parts, nullptr);
  glCompileShader(s);
  GLint okv = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &okv);
  if (!okv) {
    char buf[2048];
    glGetShaderInfoLog(s, sizeof buf, nullptr, buf);
    err = buf;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

GLuint link(const char* vs, const char* fs, std::string& err) {
  GLuint v = compile(GL_VERTEX_SHADER, vs, err);
  if (!v) return 0;
  GLuint f = compile(GL_FRAGMENT_SHADER, fs, err);
  if (!f) {
    glDeleteShader(v);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  glDeleteShader(v);
  glDeleteShader(f);
  GLint okv = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &okv);
  if (!okv) {
    char buf[2048];
    glGetProgramInfoLog(p, sizeof buf, nullptr, buf);
    err = buf;
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

void setupMeshAttribs() {
  const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, color)));
}

struct UiVertex {
  float x, y, u, v, lx, ly;
  Color c;
};

void setupUiAttribs() {
  const auto stride = static_cast<GLsizei>(sizeof(UiVertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, u)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, lx)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, c)));
}

void setBlend(BlendMode b) {
  switch (b) {
    case BlendMode::Opaque: glDisable(GL_BLEND); break;
    case BlendMode::Transparent:
      glEnable(GL_BLEND);
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      break;
    case BlendMode::Additive:
      glEnable(GL_BLEND);
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
      break;
  }
}

// The upper 3×3 of the inverse transpose, for normals under non-uniform scale.
void normalMatrix(const Mat4& model, float out[9]) {
  Mat4 inv = model.inverse();
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) out[c * 3 + r] = inv.at(c, r);
}

}  // namespace

GlRenderer::GlRenderer(Window& window, FontLibrary* fonts) : window_(window), fonts_(fonts) {
  prog3d_ = link(k3dVertex, k3dFragment, error_);
  if (prog3d_) progUi_ = link(kUiVertex, kUiFragment, error_);
  if (!prog3d_ || !progUi_) {
    error_ = "shader build failed: " + error_;
    log::error(error_);
    return;
  }
  glGenTextures(1, &white_);
  glBindTexture(GL_TEXTURE_2D, white_);
  const uint8_t px[4] = {255, 255, 255, 255};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

  softDot_ = std::make_shared<Texture>();
  softDot_->name = "soft-dot";
  softDot_->width = softDot_->height = 32;
  softDot_->rgba.resize(32 * 32 * 4);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const float dx = (static_cast<float>(x) + 0.5f) / 16.f - 1.f, dy = (static_cast<float>(y) + 0.5f) / 16.f - 1.f;
      const float r = std::sqrt(dx * dx + dy * dy);
      const float a = clamp01(1.f - r);
      uint8_t* p = &softDot_->rgba[static_cast<size_t>(y * 32 + x) * 4];
      p[0] = p[1] = p[2] = 255;
      p[3] = static_cast<uint8_t>(std::lround(255.f * std::min(1.f, a * a * 2.f)));
    }

  glGenSamplers(1, &repeatSampler_);
  glGenSamplers(1, &clampSampler_);
  for (GLuint smp : {repeatSampler_, clampSampler_}) {
    const GLint wrap = smp == repeatSampler_ ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glSamplerParameteri(smp, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(smp, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(smp, GL_TEXTURE_WRAP_S, wrap);
    glSamplerParameteri(smp, GL_TEXTURE_WRAP_T, wrap);
  }

  glGenVertexArrays(1, &dynVao_);
  glGenBuffers(1, &dynVbo_);
  glGenBuffers(1, &dynIbo_);
  glBindVertexArray(dynVao_);
  glBindBuffer(GL_ARRAY_BUFFER, dynVbo_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, dynIbo_);
  setupMeshAttribs();

  glGenVertexArrays(1, &uiVao_);
  glGenBuffers(1, &uiVbo_);
  glBindVertexArray(uiVao_);
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
  setupUiAttribs();
  glBindVertexArray(0);
  ok_ = true;
}

GlRenderer::~GlRenderer() {
  for (auto& [k, m] : meshes_) {
    glDeleteVertexArrays(1, &m->vao);
    glDeleteBuffers(1, &m->vbo);
    glDeleteBuffers(1, &m->ibo);
  }
  for (auto& [k, t] : textures_) glDeleteTextures(1, &t->tex);
  for (auto& [k, m] : masks_) glDeleteTextures(1, &m->tex);
  for (auto& [k, t] : targets_) t->release();
  if (white_) glDeleteTextures(1, &white_);
  GLuint samplers[2] = {repeatSampler_, clampSampler_};
  glDeleteSamplers(2, samplers);
  if (dynVao_) glDeleteVertexArrays(1, &dynVao_);
  if (uiVao_) glDeleteVertexArrays(1, &uiVao_);
  GLuint bufs[3] = {dynVbo_, dynIbo_, uiVbo_};
  glDeleteBuffers(3, bufs);
  if (prog3d_) glDeleteProgram(prog3d_);
  if (progUi_) glDeleteProgram(progUi_);
}

int GlRenderer::uniform(unsigned prog, const char* name) {
  auto& cache = prog == prog3d_ ? uniforms3d_ : uniformsUi_;
  auto it = cache.find(name);
  if (it != cache.end()) return it->second;
  int loc = glGetUniformLocation(prog, name);
  cache.emplace(name, loc);
  return loc;
}

void GlRenderer::bindTexture(const std::shared_ptr<Texture>& t, int unit) {
  glActiveTexture(GL_TEXTURE0 + unit);
  if (t && t->rgba.empty()) {
    // A camera's target: its pixels live on the GPU.
    auto it = targets_.find(t.get());
    if (it != targets_.end() && it->second->owner.lock() == t) {
      glBindTexture(GL_TEXTURE_2D, it->second->color);
      it->second->lastUsed = frameNo_;
      return;
    }
  }
  if (!t || t->width <= 0 || t->height <= 0 || t->rgba.size() < static_cast<size_t>(t->width) * t->height * 4) {
    glBindTexture(GL_TEXTURE_2D, white_);
    return;
  }
  auto& slot = textures_[t.get()];
  if (slot && (slot->owner.expired() || slot->owner.lock() != t)) {
    glDeleteTextures(1, &slot->tex);
    slot.reset();
  }
  if (!slot) {
    slot = std::make_unique<GpuTexture>();
    glGenTextures(1, &slot->tex);
    slot->owner = t;
    glBindTexture(GL_TEXTURE_2D, slot->tex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  }
  glBindTexture(GL_TEXTURE_2D, slot->tex);
  if (slot->version != t->version) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width, t->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, t->rgba.data());
    slot->version = t->version;
  }
  slot->lastUsed = frameNo_;
}

void GlRenderer::bindMask(const std::shared_ptr<const AlphaMask>& m) {
  glActiveTexture(GL_TEXTURE1);
  auto& slot = masks_[m.get()];
  if (slot && (slot->owner.lock() != m || slot->width != m->width() || slot->height != m->height())) {
    glDeleteTextures(1, &slot->tex);
    slot.reset();
  }
  const int w = m->width(), h = m->height();
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (!slot) {
    slot = std::make_unique<GpuMask>();
    slot->owner = m;
    slot->width = w;
    slot->height = h;
    glGenTextures(1, &slot->tex);
    glBindTexture(GL_TEXTURE_2D, slot->tex);
    // Drawn through the clamping sampler; these keep the texture complete without one.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, m->texels());
    slot->version = m->version();
    maskTexelsUploaded_ += static_cast<int64_t>(w) * h;
  } else {
    glBindTexture(GL_TEXTURE_2D, slot->tex);
    if (slot->version != m->version()) {
      // A copy that holds everything up to this frame's first change needs only the rectangle
      // changed since; one that missed a frame takes the whole mask.
      const AlphaMask::Region& r = m->dirty();
      if (slot->version >= m->dirtySince() && !r.empty()) {
        glPixelStorei(GL_UNPACK_ROW_LENGTH, w);
        glTexSubImage2D(GL_TEXTURE_2D, 0, r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0, GL_RED, GL_UNSIGNED_BYTE,
                        m->texels() + static_cast<size_t>(r.y0) * w + r.x0);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        maskTexelsUploaded_ += r.area();
      } else {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RED, GL_UNSIGNED_BYTE, m->texels());
        maskTexelsUploaded_ += static_cast<int64_t>(w) * h;
      }
      slot->version = m->version();
    }
  }
  slot->lastUsed = frameNo_;
  glActiveTexture(GL_TEXTURE0);
}

unsigned GlRenderer::meshVao(const MeshDraw& d, unsigned& count, bool& lines) {
  const std::shared_ptr<Mesh>& owner = d.renderer->mesh;
  auto& slot = meshes_[d.mesh];
  if (slot && (slot->owner.expired() || slot->owner.lock() != owner)) {
    glDeleteVertexArrays(1, &slot->vao);
    glDeleteBuffers(1, &slot->vbo);
    glDeleteBuffers(1, &slot->ibo);
    slot.reset();
  }
  if (!slot) {
    slot = std::make_unique<GpuMesh>();
    slot->owner = owner;
    glGenVertexArrays(1, &slot->vao);
    glGenBuffers(1, &slot->vbo);
    glGenBuffers(1, &slot->ibo);
    glBindVertexArray(slot->vao);
    glBindBuffer(GL_ARRAY_BUFFER, slot->vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, slot->ibo);
    setupMeshAttribs();
  }
  if (slot->version != d.mesh->version) {
    glBindVertexArray(slot->vao);
    glBindBuffer(GL_ARRAY_BUFFER, slot->vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.mesh->vertices.size() * sizeof(MeshVertex)),
                 d.mesh->vertices.data(), GL_STATIC_DRAW);
    // Indices that point past the vertices would read out of bounds: drop such a mesh.
    bool valid = true;
    for (uint32_t i : d.mesh->indices)
      if (i >= d.mesh->vertices.size()) valid = false;
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.mesh->indices.size() * sizeof(uint32_t)),
                 d.mesh->indices.data(), GL_STATIC_DRAW);
    slot->count = valid ? static_cast<GLsizei>(d.mesh->indices.size()) : 0;
    if (!valid) log::warn("mesh '", d.mesh->name, "' has indices past its vertices; not drawn");
    slot->lines = d.mesh->topology == MeshTopology::LineStrip;
    slot->version = d.mesh->version;
  }
  slot->lastUsed = frameNo_;
  count = static_cast<unsigned>(slot->count);
  lines = slot->lines;
  return slot->vao;
}

void GlRenderer::drawMesh(const MeshDraw& d) {
  unsigned count = 0;
  bool lines = false;
  unsigned vao = meshVao(d, count, lines);
  if (count == 0) return;
  static const Material kDefault;
  const Material& m = d.material ? *d.material : kDefault;
  glUniformMatrix4fv(uniform(prog3d_, "u_model"), 1, GL_FALSE, d.model.m);
  float nm[9];
  normalMatrix(d.model, nm);
  glUniformMatrix3fv(uniform(prog3d_, "u_normalMat"), 1, GL_FALSE, nm);
  // Consecutive draws often share a material: its uniforms, texture and blend stay set.
  if (&m != lastMaterial_ || lines != lastLines_) {
    lastMaterial_ = &m;
    lastLines_ = lines;
    applyMaterial(m, lines);
  }
  if (vao != lastVao_) {
    glBindVertexArray(vao);
    lastVao_ = vao;
  }
  glDrawElements(lines ? GL_LINE_STRIP : GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT, nullptr);
}

GlRenderer::GpuTarget* GlRenderer::target(const std::shared_ptr<Texture>& t) {
  auto& slot = targets_[t.get()];
  if (slot && (slot->owner.lock() != t || slot->width != t->width || slot->height != t->height)) {
    slot->release();
    slot.reset();
  }
  if (!slot) {
    slot = std::make_unique<GpuTarget>();
    slot->owner = t;
    slot->width = t->width;
    slot->height = t->height;
    glGenTextures(1, &slot->color);
    glBindTexture(GL_TEXTURE_2D, slot->color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width, t->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glGenRenderbuffers(1, &slot->depth);
    glBindRenderbuffer(GL_RENDERBUFFER, slot->depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, t->width, t->height);
    glGenFramebuffers(1, &slot->fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, slot->fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, slot->color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, slot->depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      log::warn("camera target '", t->name, "' (", t->width, "x", t->height, ") cannot be drawn into");
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      slot->release();
      slot.reset();
      targets_.erase(t.get());
      return nullptr;
    }
  }
  slot->lastUsed = frameNo_;
  return slot.get();
}

void GlRenderer::applyMaterial(const Material& m, bool lines) {
  glUniform4f(uniform(prog3d_, "u_color"), m.color.r, m.color.g, m.color.b, m.color.a);
  float e = m.emission.a * m.getFloat(Material::kEmission, 1.f);
  glUniform3f(uniform(prog3d_, "u_emission"), m.emission.r * e, m.emission.g * e, m.emission.b * e);
  glUniform4f(uniform(prog3d_, "u_uvST"), m.getFloat(Material::kTilingX, 1.f), m.getFloat(Material::kTilingY, 1.f),
              m.getFloat(Material::kOffsetX, 0.f), m.getFloat(Material::kOffsetY, 0.f));
  glUniform1i(uniform(prog3d_, "u_lit"), m.lit && !lines ? 1 : 0);
  glUniform1i(uniform(prog3d_, "u_screenSpace"), m.getFloat(Material::kScreenSpace, 0.f) > 0.5f ? 1 : 0);
  glUniform1i(uniform(prog3d_, "u_fog"), m.fog && frame_.fog ? 1 : 0);
  const bool shine = m.hasFloat(ShaderParams::kShinePercent);
  glUniform4f(uniform(prog3d_, "u_shine"), m.getFloat(ShaderParams::kShinePercent, 1.f),
              m.getFloat(ShaderParams::kShineAngle, 30.f), m.getFloat(ShaderParams::kShineWidth, 30.f),
              shine ? 1.f : 0.f);
  const Color sc = m.getColor(ShaderParams::kShineColor, Color::white());
  glUniform4f(uniform(prog3d_, "u_shineColor"), sc.r, sc.g, sc.b, sc.a);
  Color fc = m.blend == BlendMode::Additive ? Color::black() : frame_.fogColor;
  glUniform3f(uniform(prog3d_, "u_fogColor"), fc.r, fc.g, fc.b);
  bindTexture(m.texture);
  setBlend(m.blend);
}

void GlRenderer::drawCamera(const CameraPass& pass) {
  if (pass.clear == CameraClear::SolidColor) {
    glClearColor(pass.background.r, pass.background.g, pass.background.b, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else if (pass.clear == CameraClear::DepthOnly) {
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
  }
  glUseProgram(prog3d_);
  // Into a texture the picture is drawn upside down, so its first row is its top like every
  // other texture's.
  Mat4 flip;
  if (pass.target) flip.at(1, 1) = -1;
  Mat4 vp = flip * pass.projection * pass.view;
  glUniform2f(uniform(prog3d_, "u_viewport"), static_cast<float>(pass.width), static_cast<float>(pass.height));
  glUniformMatrix4fv(uniform(prog3d_, "u_viewProj"), 1, GL_FALSE, vp.m);
  glUniform3f(uniform(prog3d_, "u_eye"), pass.eye.x, pass.eye.y, pass.eye.z);
  glUniform3f(uniform(prog3d_, "u_ambient"), frame_.ambient.r, frame_.ambient.g, frame_.ambient.b);
  glUniform3f(uniform(prog3d_, "u_lightColor"), frame_.lightColor.r, frame_.lightColor.g, frame_.lightColor.b);
  glUniform3f(uniform(prog3d_, "u_lightDir"), frame_.lightDirection.x, frame_.lightDirection.y,
              frame_.lightDirection.z);
  glUniform2f(uniform(prog3d_, "u_fogRange"), frame_.fogStart, frame_.fogEnd);
  glUniform1i(uniform(prog3d_, "u_tex"), 0);
  glBindSampler(0, repeatSampler_);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_CULL_FACE);

  glDepthMask(GL_TRUE);
  lastMaterial_ = nullptr;
  lastVao_ = 0;
  for (const MeshDraw& d : pass.opaque) drawMesh(d);
  glDepthMask(GL_FALSE);
  for (const MeshDraw& d : pass.transparent) drawMesh(d);

  // Particles and trails: world-space vertices, unlit.
  const Mat4 identity;
  const float nm[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  glUniformMatrix4fv(uniform(prog3d_, "u_model"), 1, GL_FALSE, identity.m);
  glUniformMatrix3fv(uniform(prog3d_, "u_normalMat"), 1, GL_FALSE, nm);
  glUniform4f(uniform(prog3d_, "u_color"), 1, 1, 1, 1);
  glUniform3f(uniform(prog3d_, "u_emission"), 0, 0, 0);
  glUniform4f(uniform(prog3d_, "u_uvST"), 1, 1, 0, 0);
  glUniform1i(uniform(prog3d_, "u_lit"), 0);
  glUniform1i(uniform(prog3d_, "u_screenSpace"), 0);
  glUniform1i(uniform(prog3d_, "u_fog"), 0);
  glUniform4f(uniform(prog3d_, "u_shine"), 1, 0, 0, 0);
  glBindVertexArray(dynVao_);
  lastMaterial_ = nullptr;
  lastVao_ = 0;
  glBindSampler(0, clampSampler_);
  for (const EffectBatch& b : pass.effects) {
    if (b.indices.empty()) continue;
    bindTexture(b.softDots ? softDot_ : nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, dynVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.vertices.size() * sizeof(MeshVertex)), b.vertices.data(),
                 GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, dynIbo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.indices.size() * sizeof(uint32_t)),
                 b.indices.data(), GL_STREAM_DRAW);
    setBlend(b.blend);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.indices.size()), GL_UNSIGNED_INT, nullptr);
  }
  glDepthMask(GL_TRUE);
}

namespace {

struct UiDraw {
  GLint first = 0;
  GLsizei count = 0;
  std::shared_ptr<Texture> texture;
  Vec2 size;  // screen pixels
  float radius = 0, outline = 0;
  Color outlineColor;
  int fillMethod = -1;
  float fillAmount = 1;
  int fillOrigin = 0;
  bool clockwise = true;
  float shine[4] = {1, 0, 0, 0};  // percent, lean, width (screen pixels), on
  Color shineColor = Color::clear();
  std::shared_ptr<const AlphaMask> mask;
  std::optional<Rect> scissor;  // screen pixels
};

// One quad: corners in the element's own space, local 0..1 coordinates, texture coordinates
// (already in GL's orientation), colours at the top and at the bottom.
void pushQuad(std::vector<UiVertex>& out, const Affine2& toScreen, Rect r, Rect uv, Color top, Color bottom) {
  Vec2 p0 = toScreen.apply({r.x, r.y}), p1 = toScreen.apply({r.xMax(), r.y});
  Vec2 p2 = toScreen.apply({r.xMax(), r.yMax()}), p3 = toScreen.apply({r.x, r.yMax()});
  UiVertex v0{p0.x, p0.y, uv.x, uv.y, 0, 0, bottom};
  UiVertex v1{p1.x, p1.y, uv.x + uv.w, uv.y, 1, 0, bottom};
  UiVertex v2{p2.x, p2.y, uv.x + uv.w, uv.y + uv.h, 1, 1, top};
  UiVertex v3{p3.x, p3.y, uv.x, uv.y + uv.h, 0, 1, top};
  out.insert(out.end(), {v0, v1, v2, v0, v2, v3});
}

}  // namespace

void GlRenderer::drawCanvas(const CanvasPass& pass) {
  std::vector<UiVertex> verts;
  std::vector<UiDraw> draws;
  verts.reserve(pass.items.size() * 6);
  const Affine2 canvasToScreen = Affine2::scale({pass.scale, pass.scale});
  for (const UiItem& it : pass.items) {
    const Affine2 toScreen = canvasToScreen * it.toCanvas;
    const float sx = std::sqrt(toScreen.a * toScreen.a + toScreen.b * toScreen.b);
    const float sy = std::sqrt(toScreen.c * toScreen.c + toScreen.d * toScreen.d);
    std::optional<Rect> scissor;
    if (it.clip)
      scissor =
          Rect{it.clip->x * pass.scale, it.clip->y * pass.scale, it.clip->w * pass.scale, it.clip->h * pass.scale};
    if (it.kind == UiKind::Image) {
      const Image& img = *it.image;
      UiDraw d;
      d.first = static_cast<GLint>(verts.size());
      Rect r = it.rect;
      Rect uv{0, 1, 1, -1};
      if (img.sprite && img.sprite->texture) {
        d.texture = img.sprite->texture;
        const Rect& s = img.sprite->uv;
        // Sprite rectangles count v upward from the image's bottom; the texture's first row
        // is its top.
        uv = {s.x, 1.f - s.y, s.w, -s.h};
        Vec2 ps = img.sprite->pixelSize();
        if (img.preserveAspect && ps.x > 0 && ps.y > 0 && r.w > 0 && r.h > 0) {
          float a = ps.x / ps.y;
          if (r.w / r.h > a) {
            float w = r.h * a;
            r = {r.x + (r.w - w) * 0.5f, r.y, w, r.h};
          } else {
            float h = r.w / a;
            r = {r.x, r.y + (r.h - h) * 0.5f, r.w, h};
          }
        }
      }
      Color top = it.color;
      Color bottom = top;
      if (img.gradientBottom.a > 0) {
        // The button tint and the group alpha reach the bottom colour as they reach the top.
        auto ratio = [](float shown, float own) { return own > 1e-6f ? shown / own : 1.f; };
        const Color shown = img.displayColor();
        const Color t{ratio(shown.r, img.color.r), ratio(shown.g, img.color.g), ratio(shown.b, img.color.b),
                      ratio(shown.a, img.color.a)};
        bottom = {img.gradientBottom.r * t.r, img.gradientBottom.g * t.g, img.gradientBottom.b * t.b,
                  img.gradientBottom.a * t.a * it.groupAlpha};
      }
      pushQuad(verts, toScreen, r, uv, top, bottom);
      d.count = 6;
      d.size = {r.w * sx, r.h * sy};
      d.radius = img.cornerRadius * pass.scale;
      d.outline = img.outlineWidth * pass.scale;
      d.outlineColor = img.outlineColor;
      d.outlineColor.a *= it.groupAlpha;
      if (img.type == ImageType::Filled && img.fillAmount < 1.f) {
        d.fillMethod = static_cast<int>(img.fillMethod);
        d.fillAmount = clamp01(img.fillAmount);
        d.fillOrigin = img.fillOrigin;
        d.clockwise = img.fillClockwise;
      }
      if (img.material && img.material->hasFloat(ShaderParams::kShinePercent)) {
        const ShaderParams& m = *img.material;
        d.shine[0] = m.getFloat(ShaderParams::kShinePercent, 1.f);
        d.shine[1] = m.getFloat(ShaderParams::kShineAngle, 30.f);
        d.shine[2] = m.getFloat(ShaderParams::kShineWidth, 30.f) * pass.scale;
        d.shine[3] = 1;
        d.shineColor = m.getColor(ShaderParams::kShineColor, Color::white());
        d.shineColor.a *= it.groupAlpha;
      }
      d.mask = img.alphaMask;
      d.scissor = scissor;
      draws.push_back(std::move(d));
    } else if (fonts_ && fonts_->ok()) {
      const Text& txt = *it.text;
      // Glyphs are rasterised at the on-screen size.
      TextLayout l = fonts_->layout(txt, it.rect, std::max(sx, sy));
      auto emit = [&](Vec2 offset, Color c) {
        UiDraw d;
        d.first = static_cast<GLint>(verts.size());
        for (const GlyphQuad& g : l.glyphs) {
          Rect pr{g.pos.x + offset.x, g.pos.y + offset.y, g.pos.w, g.pos.h};
          // Atlas v grows downward from the top row: the quad's bottom edge is at v + h.
          Rect uv{g.uv.x, g.uv.y + g.uv.h, g.uv.w, -g.uv.h};
          pushQuad(verts, toScreen, pr, uv, c, c);
        }
        d.count = static_cast<GLsizei>(verts.size()) - d.first;
        d.texture = fonts_->atlas();
        d.scissor = scissor;
        if (d.count > 0) draws.push_back(std::move(d));
      };
      if (txt.shadowColor.a > 0) {
        Color sc = txt.shadowColor;
        sc.a *= it.groupAlpha;
        emit(txt.shadowOffset, sc);
      }
      emit({0, 0}, it.color);
    }
  }
  if (draws.empty()) return;

  glUseProgram(progUi_);
  glUniform2f(uniform(progUi_, "u_screen"), static_cast<float>(frame_.width), static_cast<float>(frame_.height));
  glUniform1i(uniform(progUi_, "u_tex"), 0);
  glUniform1i(uniform(progUi_, "u_mask"), 1);
  glBindSampler(0, clampSampler_);
  glBindSampler(1, clampSampler_);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glBindVertexArray(uiVao_);
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(UiVertex)), verts.data(), GL_STREAM_DRAW);
  for (const UiDraw& d : draws) {
    if (d.scissor) {
      glEnable(GL_SCISSOR_TEST);
      auto x = static_cast<GLint>(std::floor(d.scissor->x)), y = static_cast<GLint>(std::floor(d.scissor->y));
      auto w = static_cast<GLsizei>(std::ceil(d.scissor->xMax()) - x),
           h = static_cast<GLsizei>(std::ceil(d.scissor->yMax()) - y);
      glScissor(x, y, std::max(0, w), std::max(0, h));
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    bindTexture(d.texture);
    if (d.mask) bindMask(d.mask);
    glUniform1i(uniform(progUi_, "u_useMask"), d.mask ? 1 : 0);
    glUniform2f(uniform(progUi_, "u_size"), d.size.x, d.size.y);
    glUniform1f(uniform(progUi_, "u_radius"), d.radius);
    glUniform1f(uniform(progUi_, "u_outline"), d.outline);
    glUniform4f(uniform(progUi_, "u_outlineColor"), d.outlineColor.r, d.outlineColor.g, d.outlineColor.b,
                d.outlineColor.a);
    glUniform1i(uniform(progUi_, "u_fillMethod"), d.fillMethod);
    glUniform1f(uniform(progUi_, "u_fillAmount"), d.fillAmount);
    glUniform1i(uniform(progUi_, "u_fillOrigin"), d.fillOrigin);
    glUniform1i(uniform(progUi_, "u_fillClockwise"), d.clockwise ? 1 : 0);
    glUniform4f(uniform(progUi_, "u_shine"), d.shine[0], d.shine[1], d.shine[2], d.shine[3]);
    glUniform4f(uniform(progUi_, "u_shineColor"), d.shineColor.r, d.shineColor.g, d.shineColor.b, d.shineColor.a);
    glDrawArrays(GL_TRIANGLES, d.first, d.count);
  }
  glDisable(GL_SCISSOR_TEST);
}

void GlRenderer::drawOverlay() {
  if (overlay_.empty() || !fonts_ || !fonts_->ok()) return;
  const float px = std::max(14.f, 0.025f * static_cast<float>(frame_.height));
  const float margin = px * 0.4f;
  TextLayout l = fonts_->layoutLine(overlay_, px, {margin, static_cast<float>(frame_.height) - margin});
  std::vector<UiVertex> verts;
  const Affine2 id;
  // A dark plate behind the text keeps it readable over any scene.
  float w = 0;
  for (const GlyphQuad& g : l.glyphs) w = std::max(w, g.pos.xMax() - margin);
  const Color plate{0, 0, 0, 0.55f};
  pushQuad(verts, id,
           {margin * 0.5f, static_cast<float>(frame_.height) - margin * 1.5f - l.size.y, w + margin, l.size.y + margin},
           {0, 0, 0, 0}, plate, plate);
  const GLsizei plateCount = static_cast<GLsizei>(verts.size());
  for (const GlyphQuad& g : l.glyphs)
    pushQuad(verts, id, g.pos, {g.uv.x, g.uv.y + g.uv.h, g.uv.w, -g.uv.h}, Color{1, 1, 0.6f, 1}, Color{1, 1, 0.6f, 1});
  glUseProgram(progUi_);
  glUniform2f(uniform(progUi_, "u_screen"), static_cast<float>(frame_.width), static_cast<float>(frame_.height));
  glUniform1i(uniform(progUi_, "u_tex"), 0);
  glBindSampler(0, clampSampler_);
  glUniform1f(uniform(progUi_, "u_radius"), 0);
  glUniform1f(uniform(progUi_, "u_outline"), 0);
  glUniform1i(uniform(progUi_, "u_fillMethod"), -1);
  glUniform4f(uniform(progUi_, "u_shine"), 1, 0, 0, 0);
  glUniform1i(uniform(progUi_, "u_useMask"), 0);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glBindVertexArray(uiVao_);
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(UiVertex)), verts.data(), GL_STREAM_DRAW);
  bindTexture(nullptr);
  glDrawArrays(GL_TRIANGLES, 0, plateCount);
  bindTexture(fonts_->atlas());
  glDrawArrays(GL_TRIANGLES, plateCount, static_cast<GLsizei>(verts.size()) - plateCount);
}

void GlRenderer::draw() {
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  // Cameras with a target texture come first, so the screen's materials can show them.
  const CameraPass* firstScreen = nullptr;
  for (const CameraPass& pass : frame_.cameras) {
    if (!pass.target) {
      if (!firstScreen) firstScreen = &pass;
      continue;
    }
    GpuTarget* t = target(pass.target);
    if (!t) continue;
    glBindFramebuffer(GL_FRAMEBUFFER, t->fbo);
    glViewport(0, 0, t->width, t->height);
    drawCamera(pass);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, frame_.width, frame_.height);
  glDepthMask(GL_TRUE);
  if (!firstScreen || firstScreen->clear != CameraClear::SolidColor) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  for (const CameraPass& pass : frame_.cameras)
    if (!pass.target) drawCamera(pass);
  for (const CanvasPass& pass : frame_.canvases) drawCanvas(pass);
  drawOverlay();
  glBindVertexArray(0);
}

void GlRenderer::prune() {
  // Drop GPU copies of meshes and textures that died or went unused for a while.
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    auto& m = *it->second;
    if (m.owner.expired() || frameNo_ - m.lastUsed > 600) {
      glDeleteVertexArrays(1, &m.vao);
      glDeleteBuffers(1, &m.vbo);
      glDeleteBuffers(1, &m.ibo);
      it = meshes_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = targets_.begin(); it != targets_.end();) {
    if (it->second->owner.expired() || frameNo_ - it->second->lastUsed > 600) {
      it->second->release();
      it = targets_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = textures_.begin(); it != textures_.end();) {
    auto& t = *it->second;
    if (t.owner.expired() || frameNo_ - t.lastUsed > 600) {
      glDeleteTextures(1, &t.tex);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = masks_.begin(); it != masks_.end();) {
    auto& m = *it->second;
    if (m.owner.expired() || frameNo_ - m.lastUsed > 600) {
      glDeleteTextures(1, &m.tex);
      it = masks_.erase(it);
    } else {
      ++it;
    }
  }
}

void GlRenderer::render(Engine& engine) {
  if (!ok_) return;
  window_.refreshSize();
  FrameBuilder::build(engine, frame_);
  ++frameNo_;
  draw();
  if (frameNo_ % 300 == 0) prune();
  if (present_) window_.swap();
  ++frames_;
}

void GlRenderer::finish() { glFinish(); }

std::vector<uint8_t> GlRenderer::readPixels(int& width, int& height) {
  width = frame_.width;
  height = frame_.height;
  std::vector<uint8_t> px;
  if (!ok_ || width <= 0 || height <= 0) return px;
  draw();
  glFinish();
  px.resize(static_cast<size_t>(width) * height * 4);
  std::vector<uint8_t> flipped(px.size());
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
  const size_t row = static_cast<size_t>(width) * 4;
  for (int y = 0; y < height; ++y)
    std::copy_n(flipped.data() + static_cast<size_t>(height - 1 - y) * row, row,
                px.data() + static_cast<size_t>(y) * row);
  for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
  return px;
}

Status GlRenderer::saveScreenshot(const std::string& path) {
  if (!ok_) return Status::failure("the renderer did not start: " + error_);
  if (frames_ == 0) return Status::failure("no frame was drawn; cannot write " + path);
  int w = 0, h = 0;
  std::vector<uint8_t> px = readPixels(w, h);
  return savePng(path, w, h, px);
}

}  // namespace rb
