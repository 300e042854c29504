/*
 * Draws a FrameData with OpenGL: cameras as instanced mesh batches, canvases as textured quads,
 * then a line of overlay text. render() builds the frame, returns early if the last picture still
 * stands, and otherwise has planPasses choose the camera targets that are due before draw()
 * batches the meshes and issues the calls. GPU copies live in maps keyed by the CPU object's
 * address, with a weak owner that reveals a reused address and a version that reveals new
 * contents. The GL context must be current from construction to destruction.
 */
#include "platform/render/GlRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "platform/core/Log.h"
#include "platform/render/ImageIo.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Window.h"
#include "platform/scene/AlphaMask.h"
#include "platform/scene/Node.h"

namespace rb {

// Vertex and index buffers on the GPU. Meshes with the same contents share one (a scene
// that makes a cube per box still draws all its boxes as one batch).
struct GlRenderer::GpuGeometry {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei count = 0;
  bool lines = false;
  bool vertexColors = false;  // some vertex is not white, so the shader multiplies them in
  // The key this geometry has in geometries_, kept so that the entry can be found and removed when
  // the buffers are refilled.
  uint64_t hash = 0;
  // A mesh that held these contents at `sourceVersion`: what a newcomer is compared with.
  std::weak_ptr<Mesh> source;
  uint64_t sourceVersion = 0;
  GpuGeometry() {
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glGenBuffers(1, &ibo);
  }
  ~GpuGeometry() {
    glDeleteVertexArrays(1, &vao);
    glDeleteBuffers(1, &vbo);
    glDeleteBuffers(1, &ibo);
  }
  // A copy would delete the same GL names a second time.
  GpuGeometry(const GpuGeometry&) = delete;
  GpuGeometry& operator=(const GpuGeometry&) = delete;
};

// One mesh's entry: its share in a geometry and the mesh version that share was found for. Several
// entries can hold the same geometry, and its buffers go with the last of them, because
// geometries_ keeps weak pointers.
struct GlRenderer::GpuMesh {
  std::shared_ptr<GpuGeometry> geometry;
  uint64_t version = 0;
  std::weak_ptr<Mesh> owner;
  int64_t lastUsed = 0;
};

struct GlRenderer::GpuTarget {
  GLuint fbo = 0, color = 0, depth = 0;
  int width = 0, height = 0;
  std::weak_ptr<Texture> owner;
  int64_t lastUsed = 0;
  int64_t drawnFrame = -1;  // none yet: its texels are undefined
  // The first screen camera's view-projection in the frame the picture was drawn, if there
  // was one: where a screen-space material finds each point in it on later frames.
  bool hasScreenViewProj = false;
  Mat4 screenViewProj;
  // Must be called before an entry is dropped, since the struct has no destructor. GL ignores the
  // name 0 when deleting, so a second call does nothing.
  void release() {
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &color);
    glDeleteRenderbuffers(1, &depth);
    fbo = color = depth = 0;
  }
};

// Has no destructor: whoever removes an entry deletes the GL texture first, as bindTexture, prune
// and the renderer's destructor do.
struct GlRenderer::GpuTexture {
  GLuint tex = 0;
  uint64_t version = 0;
  std::weak_ptr<Texture> owner;
  int64_t lastUsed = 0;
};

// The size is kept because later uploads write into the existing storage, which fits only a mask
// of the same width and height.
struct GlRenderer::GpuMask {
  GLuint tex = 0;
  int width = 0, height = 0;
  uint64_t version = 0;
  std::weak_ptr<const AlphaMask> owner;
  int64_t lastUsed = 0;
};

namespace {

// Material features a 3D shader variant is built for; each names a #define of the shaders.
enum Feature : uint32_t {
  kTextured = 1,       // samples the material's texture (none: white, which changes nothing)
  kLit = 2,            // directional light and ambient
  kFogged = 4,         // linear fog by distance from the eye
  kScreenSpace = 8,    // the texture is laid over the screen (with kTextured)
  kShine = 16,         // the UI shine's band
  kVertexColors = 32,  // the mesh's vertex colours multiply in
  kEmissive = 64,      // emission is added
  kLerped = 128,       // blends from a grey cast of the surface to its own colours (a showcase)
  kFeatureCount = 256
};
// Entry n belongs to the feature bit 1 << n, so both lists must keep the same order, and
// kFeatureCount must stay twice the highest bit because the bits index programs3d_ directly. For
// example kLit | kFogged is 6, which defines RB_LIT and RB_FOG.
constexpr const char* kFeatureDefines[] = {"RB_TEXTURE", "RB_LIT",          "RB_FOG",      "RB_SCREEN",
                                           "RB_SHINE",   "RB_VERTEX_COLOR", "RB_EMISSION", "RB_LERP"};

}  // namespace

// A 3D shader variant and its uniform locations, looked up once when it is linked.
struct GlRenderer::Program3d {
  // An id of 0 marks a variant that failed to build. Locations stay -1 for uniforms a variant does
  // not have, and GL ignores writes to -1, so callers can set the common uniforms without asking
  // which features are in.
  GLuint id = 0;
  GLint viewProj = -1, eye = -1, ambient = -1, lightColor = -1, lightDir = -1, fogRange = -1, fogColor = -1,
        texViewProj = -1, shine = -1, shineColor = -1;
  // Uniform values stay with the program object, so comparing this with passNo_ tells whether they
  // must be sent again.
  uint64_t pass = 0;  // the camera pass whose uniforms it holds
  int fogBlack = -1;  // fog colour it holds: 1 black (additive), 0 the scene's, -1 unknown
};

// Meshes drawn by one instanced call.
struct GlRenderer::Batch {
  GpuGeometry* mesh = nullptr;
  const Material* material = nullptr;  // the first instance's: texture, blend and shine
  uint32_t features = 0;
  BlendMode blend = BlendMode::Opaque;
  // Counted in whole instance records of the buffer shared by all passes, not in floats or bytes.
  // While batchPass fills the records, count also serves as the write position.
  uint32_t first = 0, count = 0;  // instance records
  float rect[4] = {0, 0, 0, 0};   // transparent: what its meshes may cover, x0 y0 x1 y1 in clip space
};

namespace {

// Per instance: the model matrix (four columns), colour, emission (rgb) with the share of the
// surface's own colours (a: the material's _Lerp, 1 unless it has one) and the texture's
// tiling and offset.
constexpr size_t kInstanceFloats = 16 + 4 + 4 + 4;
// Locations 0 to 3 belong to MeshVertex. The 28 instance floats fill seven vec4 attributes,
// locations 4 to 10, which must match the layout lines in k3dVertex and the order in
// writeInstance.
constexpr GLuint kInstanceAttrib = 4;  // the model's first column; the rest follow

// The shader bodies are shared between desktop GL 3.3 core and OpenGL ES 3.0; only this
// header differs.
constexpr const char* kDesktopHeader = "#version 330 core\n";
// GLSL ES gives fragment shaders no default float precision, so without these lines they would not
// compile there.
constexpr const char* kEsHeader = "#version 300 es\nprecision highp float;\nprecision highp int;\n";

// Tiling and offset apply before v is turned over, because textures are stored with their top row
// first. The normal matrix keeps the determinant's sign: for a model scaled by (-1, 1, 1) the
// cofactors are diag(1, -1, -1) and the determinant is -1, so the product is diag(-1, 1, 1) and a
// normal along +x turns to -x with the surface. v_screen is passed on undivided, so that the
// perspective division happens per pixel.
constexpr const char* k3dVertex = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
layout(location = 4) in vec4 i_model0;
layout(location = 5) in vec4 i_model1;
layout(location = 6) in vec4 i_model2;
layout(location = 7) in vec4 i_model3;
layout(location = 8) in vec4 i_color;
layout(location = 9) in vec4 i_emission;
layout(location = 10) in vec4 i_uvST;
uniform mat4 u_viewProj;
#if (defined(RB_TEXTURE) && !defined(RB_SCREEN)) || defined(RB_SHINE)
#define RB_UV
out vec2 v_uv;
#endif
#ifdef RB_VERTEX_COLOR
out vec4 v_tint;
#else
flat out vec4 v_tint;
#endif
#ifdef RB_EMISSION
flat out vec3 v_emission;
#endif
#ifdef RB_LERP
flat out float v_lerp;
#endif
#ifdef RB_LIT
out vec3 v_normal;
#endif
#ifdef RB_FOG
uniform vec3 u_eye;
out vec3 v_fromEye;
#endif
#if defined(RB_TEXTURE) && defined(RB_SCREEN)
uniform mat4 u_texViewProj;
out vec4 v_screen;
#endif
void main() {
  vec4 w = mat4(i_model0, i_model1, i_model2, i_model3) * vec4(a_pos, 1.0);
#ifdef RB_UV
  vec2 uv = a_uv * i_uvST.xy + i_uvST.zw;
  v_uv = vec2(uv.x, 1.0 - uv.y);
#endif
#ifdef RB_VERTEX_COLOR
  v_tint = i_color * a_color;
#else
  v_tint = i_color;
#endif
#ifdef RB_EMISSION
  v_emission = i_emission.rgb;
#endif
#ifdef RB_LERP
  v_lerp = i_emission.a;
#endif
#ifdef RB_LIT
  // The cofactors of the model's 3x3: its inverse transpose times its determinant, which
  // the fragment's normalize takes out but for the sign, kept so mirrored normals face out.
  vec3 c0 = i_model0.xyz, c1 = i_model1.xyz, c2 = i_model2.xyz;
  vec3 x12 = cross(c1, c2);
  v_normal = mat3(x12, cross(c2, c0), cross(c0, c1)) * a_normal * (dot(c0, x12) < 0.0 ? -1.0 : 1.0);
#endif
#ifdef RB_FOG
  v_fromEye = w.xyz - u_eye;
#endif
#if defined(RB_TEXTURE) && defined(RB_SCREEN)
  v_screen = u_texViewProj * w;
#endif
  gl_Position = u_viewProj * w;
}
)";

// The order of the steps matters. The grey cast works on tint times texture, before light; it maps
// black to 0.35 and white to 0.75. Emission comes after the light, so shade does not dim it, and
// fog comes last, so it covers glow and shine too. Alpha is that of tint and texture and is
// untouched by the rest. The shine band runs from one width outside one edge to one width outside
// the other: with no lean and a width of 30 its centre goes from -0.3 to 1.3.
constexpr const char* k3dFragment = R"(
#if (defined(RB_TEXTURE) && !defined(RB_SCREEN)) || defined(RB_SHINE)
in vec2 v_uv;
#endif
#ifdef RB_VERTEX_COLOR
in vec4 v_tint;
#else
flat in vec4 v_tint;
#endif
#ifdef RB_EMISSION
flat in vec3 v_emission;
#endif
#ifdef RB_LERP
flat in float v_lerp;
#endif
#ifdef RB_TEXTURE
uniform sampler2D u_tex;
#endif
#ifdef RB_LIT
in vec3 v_normal;
uniform vec3 u_ambient;
uniform vec3 u_lightColor;
uniform vec3 u_lightDir;
#endif
#ifdef RB_FOG
in vec3 v_fromEye;
uniform vec3 u_fogColor;
uniform vec2 u_fogRange;  // start, 1 / (end - start)
#endif
#if defined(RB_TEXTURE) && defined(RB_SCREEN)
in vec4 v_screen;
#endif
#ifdef RB_SHINE
uniform vec4 u_shine;  // percent, lean (degrees), width (texture hundredths)
uniform vec4 u_shineColor;
#endif
layout(location = 0) out vec4 o_color;
void main() {
#ifdef RB_TEXTURE
#ifdef RB_SCREEN
  // Where the screen showed this point when the texture was drawn (its first row at the top).
  vec2 ndc = v_screen.xy / v_screen.w;
  vec2 uv = vec2(ndc.x * 0.5 + 0.5, 0.5 - ndc.y * 0.5);
#else
  vec2 uv = v_uv;
#endif
  vec4 base = v_tint * texture(u_tex, uv);
#else
  vec4 base = v_tint;
#endif
#ifdef RB_LERP
  // 0: a grey cast of the surface, 1: its own colours.
  base.rgb = mix(vec3(0.35 + 0.4 * dot(base.rgb, vec3(0.299, 0.587, 0.114))), base.rgb, v_lerp);
#endif
  vec3 c = base.rgb;
#ifdef RB_LIT
  vec3 n = normalize(v_normal);
  float d = max(dot(n, -u_lightDir), 0.0);
  c = c * (u_ambient + u_lightColor * d);
#endif
#ifdef RB_EMISSION
#ifdef RB_LERP
  c += v_emission * v_lerp;
#else
  c += v_emission;
#endif
#endif
#ifdef RB_SHINE
  // The UI shine's band in the texture's own square.
  float lean = tan(radians(u_shine.y));
  float w = u_shine.z * 0.01;
  float along = v_uv.x - (1.0 - v_uv.y) * lean;
  float from = min(0.0, -lean) - w;
  float to = max(1.0, 1.0 - lean) + w;
  float k = 1.0 - smoothstep(0.0, max(w * 0.5, 0.001), abs(along - mix(from, to, u_shine.x)));
  c += u_shineColor.rgb * u_shineColor.a * k;
#endif
#ifdef RB_FOG
  float f = clamp((length(v_fromEye) - u_fogRange.x) * u_fogRange.y, 0.0, 1.0);
  c = mix(c, u_fogColor, f);
#endif
  o_color = vec4(c, base.a);
}
)";

// Positions arrive in screen pixels with y up and are mapped to -1..1: on a screen 1920 wide, x =
// 480 becomes -0.5. a_local passes through unchanged for the fill, corner, mask and shine steps of
// the fragment shader.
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
// 1 vertical, 2 radial (origin 0 bottom, 1 right, 2 top, 3 left). Each feature is built
// in only where an element uses it (UI_FILL, UI_ROUND for corners and outlines, UI_MASK,
// UI_SHINE), so a plain image or a text costs a texture read and a multiply per pixel.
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
layout(location = 0) out vec4 o_color;
const float TAU = 6.28318530718;
void main() {
  vec2 f = v_local;
#ifdef UI_FILL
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
#endif
  vec4 c = v_color * texture(u_tex, v_uv);
#ifdef UI_ROUND
  {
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
#endif
#ifdef UI_MASK
  c.a *= texture(u_mask, vec2(f.x, 1.0 - f.y)).r;
#endif
  if (c.a <= 0.0) discard;
#ifdef UI_SHINE
  {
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
#endif
  o_color = c;
}
)";

// `defines` go between the version line and the body.
GLuint compile(GLenum type, const std::string& defines, const char* body, std::string& err) {
  GLuint s = glCreateShader(type);
  // GLSL wants the #version line before anything else, so the header comes first and the defines
  // follow it.
  const char* parts[3] = {epoxy_is_desktop_gl() ? kDesktopHeader : kEsHeader, defines.c_str(), body};
  glShaderSource(s, 3, parts, nullptr);
  glCompileShader(s);
  GLint okv = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &okv);
  if (!okv) {
    char buf[2048];
    glGetShaderInfoLog(s, sizeof buf, nullptr, buf);
    err = buf;
    // The failed shader is deleted here, so a caller that gets 0 has nothing to clean up but the
    // message in err.
    glDeleteShader(s);
    return 0;
  }
  return s;
}

GLuint link(const std::string& defines, const char* vs, const char* fs, std::string& err) {
  // Both stages get the same defines, because the features decide which varyings exist and the two
  // sides have to agree on them.
  GLuint v = compile(GL_VERTEX_SHADER, defines, vs, err);
  if (!v) return 0;
  GLuint f = compile(GL_FRAGMENT_SHADER, defines, fs, err);
  if (!f) {
    glDeleteShader(v);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // A deleted shader that is still attached lives on until its program goes, so the names can be
  // given up right after linking, whether that worked or not.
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

// The mesh's own vertex attributes, and the instance attributes read once per instance
// (their buffer and offset are set for each batch).
void setupMeshAttribs() {
  // The mesh's vertex array and vertex buffer must be bound before the call: glVertexAttribPointer
  // records the bound GL_ARRAY_BUFFER in the vertex array.
  const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, color)));
  // Only enabled and given a divisor here. Their pointers stay unset until pointInstances runs, so
  // it has to be called before such a vertex array is drawn.
  for (GLuint a = kInstanceAttrib; a < kInstanceAttrib + kInstanceFloats / 4; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribDivisor(a, 1);
  }
}

// x and y are screen pixels, u and v texture coordinates in GL's orientation, and lx and ly run
// 0..1 across the quad. setupUiAttribs takes the offsets from this layout, with lx and ly feeding
// a_local.
struct UiVertex {
  float x, y, u, v, lx, ly;
  Color c;
};

// Like setupMeshAttribs, this needs the vertex array and its buffer bound first.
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
      // Alpha has its own factors so that an opaque destination stays opaque: a source alpha of
      // 0.25 over 1 gives 0.25 + 0.75 = 1, whereas the colour factors would leave 0.8125. This
      // shows in camera targets, whose alpha is read when they are used as textures.
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      break;
    case BlendMode::Additive:
      glEnable(GL_BLEND);
      // Adds light and leaves the destination's alpha as it was.
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
      break;
  }
}

// The features a mesh drawn with `m` needs.
uint32_t featuresOf(const Material& m, bool lines, bool vertexColors, bool sceneFog) {
  // A feature that would change nothing is left out, which gives cheaper shaders and lets more
  // meshes share a batch, since batches must agree on the whole mask.
  uint32_t f = 0;
  if (m.texture) {
    f |= kTextured;
    // Set only along with kTextured, because the shader's screen-space path has no meaning without
    // a texture to sample.
    if (m.getFloat(Material::kScreenSpace, 0.f) > 0.5f) f |= kScreenSpace;
  }
  if (m.lit && !lines) f |= kLit;
  if (m.fog && sceneFog) f |= kFogged;
  if (m.hasFloat(ShaderParams::kShinePercent)) f |= kShine;
  if (vertexColors) f |= kVertexColors;
  // Tests the same product of alpha and kEmission that writeInstance multiplies into the record.
  // The two must stay in step, or a glow would be computed and then not drawn.
  if (m.emission.a * m.getFloat(Material::kEmission, 1.f) != 0.f &&
      (m.emission.r != 0.f || m.emission.g != 0.f || m.emission.b != 0.f))
    f |= kEmissive;
  if (m.hasFloat(Material::kLerp) && m.getFloat(Material::kLerp, 1.f) < 1.f) f |= kLerped;
  return f;
}

// One instance record, kInstanceFloats long.
void writeInstance(float* p, const Mat4& model, const Material& m) {
  // The matrix is copied as it lies in memory, and its four runs of four floats become the columns
  // i_model0 to i_model3.
  std::memcpy(p, model.m, sizeof model.m);
  p[16] = m.color.r;
  p[17] = m.color.g;
  p[18] = m.color.b;
  p[19] = m.color.a;
  // The emission colour's alpha acts as a strength on top of kEmission: alpha 0.5 with kEmission 2
  // gives a factor of 1. The product goes in here, so the shader just adds the result.
  const float e = m.emission.a * m.getFloat(Material::kEmission, 1.f);
  p[20] = m.emission.r * e;
  p[21] = m.emission.g * e;
  p[22] = m.emission.b * e;
  p[23] = clamp01(m.getFloat(Material::kLerp, 1.f));
  p[24] = m.getFloat(Material::kTilingX, 1.f);
  p[25] = m.getFloat(Material::kTilingY, 1.f);
  p[26] = m.getFloat(Material::kOffsetX, 0.f);
  p[27] = m.getFloat(Material::kOffsetY, 0.f);
}

const Material& defaultMaterial() {
  // One lasting instance, because batches keep a pointer to their material until they are drawn.
  static const Material m;
  return m;
}

}  // namespace

GlRenderer::GlRenderer(Window& window, FontLibrary* fonts) : window_(window), fonts_(fonts) {
  // The slots are indexed by feature mask and filled on demand by program3d.
  programs3d_.resize(kFeatureCount);
  // Every line of the shaders is built here once, with all features and with none, so a
  // context that cannot take them is known at once; the other variants follow on first use.
  if (!uiProgram(kUiFeatureCount - 1) || !uiProgram(0) || !program3d(kFeatureCount - 1) || !program3d(0)) {
    error_ = "shader build failed: " + error_;
    log::error(error_);
    return;
  }

  glGenTextures(1, &white_);
  // A single white texel stands in wherever a texture is missing. The shaders multiply by the
  // texture, so white leaves the tint as it is and the UI needs no variant without one.
  glBindTexture(GL_TEXTURE_2D, white_);
  const uint8_t px[4] = {255, 255, 255, 255};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

  // A white disc whose alpha alone shapes it. With r the distance from the centre and a = 1 - r,
  // alpha is min(1, 2a²): full out to about r = 0.29, 0.5 at r = 0.5, and 0 from r = 1, so the
  // quad's corners vanish.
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
  // A bound sampler overrides the filter and wrap settings of the texture itself. That lets one
  // texture repeat on meshes, which may tile it, and clamp in the UI, where repeating would bleed
  // the opposite edge in.
  for (GLuint smp : {repeatSampler_, clampSampler_}) {
    const GLint wrap = smp == repeatSampler_ ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glSamplerParameteri(smp, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(smp, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(smp, GL_TEXTURE_WRAP_S, wrap);
    glSamplerParameteri(smp, GL_TEXTURE_WRAP_T, wrap);
  }

  glGenBuffers(1, &instanceVbo_);
  glGenVertexArrays(1, &dynVao_);
  glGenBuffers(1, &dynVbo_);
  glGenBuffers(1, &dynIbo_);
  glBindVertexArray(dynVao_);
  glBindBuffer(GL_ARRAY_BUFFER, dynVbo_);
  // The index buffer binding is part of the vertex array's state, so it is made while dynVao_ is
  // bound.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, dynIbo_);
  setupMeshAttribs();

  glGenVertexArrays(1, &uiVao_);
  glGenBuffers(1, &uiVbo_);
  glBindVertexArray(uiVao_);
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
  setupUiAttribs();
  // Unbound so that a later index buffer binding cannot change uiVao_ by accident.
  glBindVertexArray(0);
  // Set last: after the early return above it stays false, and render, readPixels and
  // saveScreenshot give up on that.
  ok_ = true;
}

GlRenderer::~GlRenderer() {
  meshes_.clear();  // their buffers go while the context is still current
  // Texture, mask and target entries own GL names without a destructor, so they are released by
  // hand before the maps go.
  for (auto& [k, t] : textures_) glDeleteTextures(1, &t->tex);
  for (auto& [k, m] : masks_) glDeleteTextures(1, &m->tex);
  for (auto& [k, t] : targets_) t->release();
  if (white_) glDeleteTextures(1, &white_);
  GLuint samplers[2] = {repeatSampler_, clampSampler_};
  glDeleteSamplers(2, samplers);
  if (dynVao_) glDeleteVertexArrays(1, &dynVao_);
  if (uiVao_) glDeleteVertexArrays(1, &uiVao_);
  GLuint bufs[4] = {dynVbo_, dynIbo_, uiVbo_, instanceVbo_};
  glDeleteBuffers(4, bufs);
  for (auto& p : programs3d_)
    if (p && p->id) glDeleteProgram(p->id);
  for (auto& p : programsUi_)
    if (p && p->id) glDeleteProgram(p->id);
}

// Builds a variant on first use and remembers the outcome. A failed build leaves a slot with id 0,
// so later calls return null at once instead of compiling and logging again for every element.
// Callers must be ready for null.
GlRenderer::UiProgram* GlRenderer::uiProgram(uint32_t features) {
  std::unique_ptr<UiProgram>& slot = programsUi_[features];
  if (slot) return slot->id ? slot.get() : nullptr;
  slot = std::make_unique<UiProgram>();
  static constexpr const char* kDefines[] = {"UI_FILL", "UI_ROUND", "UI_MASK", "UI_SHINE"};
  std::string defines;
  for (uint32_t bit = 0; (1u << bit) < kUiFeatureCount; ++bit)
    if (features & (1u << bit)) defines += std::string("#define ") + kDefines[bit] + "\n";
  std::string err;
  slot->id = link(defines, kUiVertex, kUiFragment, err);
  if (!slot->id) {
    error_ = err;
    log::error("UI shader variant ", features, " did not build: ", err);
    return nullptr;
  }
  const GLuint id = slot->id;
  UiLocations& u = slot->at;
  u.screen = glGetUniformLocation(id, "u_screen");
  u.tex = glGetUniformLocation(id, "u_tex");
  u.mask = glGetUniformLocation(id, "u_mask");
  u.size = glGetUniformLocation(id, "u_size");
  u.radius = glGetUniformLocation(id, "u_radius");
  u.outline = glGetUniformLocation(id, "u_outline");
  u.outlineColor = glGetUniformLocation(id, "u_outlineColor");
  u.fillMethod = glGetUniformLocation(id, "u_fillMethod");
  u.fillAmount = glGetUniformLocation(id, "u_fillAmount");
  u.fillOrigin = glGetUniformLocation(id, "u_fillOrigin");
  u.fillClockwise = glGetUniformLocation(id, "u_fillClockwise");
  u.shine = glGetUniformLocation(id, "u_shine");
  u.shineColor = glGetUniformLocation(id, "u_shineColor");
  // Sampler units are program state and keep their value, so they are set once here. A variant
  // without the mask has location -1 for it, which GL ignores.
  glUseProgram(id);
  glUniform1i(u.tex, 0);
  glUniform1i(u.mask, 1);
  ++stats_.shaderVariants;
  return slot.get();
}

GlRenderer::Program3d* GlRenderer::program3d(uint32_t features) {
  std::unique_ptr<Program3d>& slot = programs3d_[features];
  if (slot) return slot->id ? slot.get() : nullptr;
  slot = std::make_unique<Program3d>();
  std::string defines;
  for (uint32_t bit = 0; (1u << bit) < kFeatureCount; ++bit)
    if (features & (1u << bit)) defines += std::string("#define ") + kFeatureDefines[bit] + "\n";
  std::string err;
  slot->id = link(defines, k3dVertex, k3dFragment, err);
  if (!slot->id) {
    // Kept as a failed slot: the meshes that need it are left out, and the log says so once.
    error_ = err;
    log::error("3D shader variant ", features, " did not build: ", err);
    return nullptr;
  }
  const GLuint id = slot->id;
  slot->viewProj = glGetUniformLocation(id, "u_viewProj");
  slot->eye = glGetUniformLocation(id, "u_eye");
  slot->ambient = glGetUniformLocation(id, "u_ambient");
  slot->lightColor = glGetUniformLocation(id, "u_lightColor");
  slot->lightDir = glGetUniformLocation(id, "u_lightDir");
  slot->fogRange = glGetUniformLocation(id, "u_fogRange");
  slot->fogColor = glGetUniformLocation(id, "u_fogColor");
  slot->texViewProj = glGetUniformLocation(id, "u_texViewProj");
  slot->shine = glGetUniformLocation(id, "u_shine");
  slot->shineColor = glGetUniformLocation(id, "u_shineColor");
  // This binds the new program without telling currentProgram_. drawBatch and drawEffects go
  // straight on to useProgram3d, which sees a different id and records it.
  glUseProgram(id);
  glUniform1i(glGetUniformLocation(id, "u_tex"), 0);
  ++stats_.shaderVariants;
  return slot.get();
}

// Three cases: a texture without pixels may be a camera target and is then bound from targets_;
// one whose pixels are missing or too few becomes the white texel; the rest is uploaded when its
// version differs from the copy's. Leaves the given unit active.
void GlRenderer::bindTexture(const std::shared_ptr<Texture>& t, int unit) {
  glActiveTexture(GL_TEXTURE0 + unit);
  if (t && t->rgba.empty()) {
    // A camera's target: its pixels live on the GPU.
    auto it = targets_.find(t.get());
    // The owner is compared as well as the address, because a new texture can be allocated where a
    // dead one was.
    if (it != targets_.end() && it->second->owner.lock() == t) {
      glBindTexture(GL_TEXTURE_2D, it->second->color);
      // Showing a target counts as using it, so prune keeps it even while its camera is not
      // drawing.
      it->second->lastUsed = frameNo_;
      return;
    }
  }
  // The size test keeps glTexImage2D from reading past the pixels: 64 x 64 needs 4096 bytes for an
  // alpha-only texture and 16384 otherwise.
  if (!t || t->width <= 0 || t->height <= 0 ||
      t->rgba.size() < static_cast<size_t>(t->width) * t->height * (t->alphaOnly ? 1 : 4)) {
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
    // GL's default minifying filter expects mipmaps, and without them the texture would count as
    // incomplete when sampled without a sampler.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  }
  glBindTexture(GL_TEXTURE_2D, slot->tex);
  if (slot->version != t->version) {
    // Rows are tightly packed. With GL's default alignment of 4, a one-byte-per-pixel row of width
    // 30 would be read as 32 bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (t->alphaOnly) {
      // One channel, read as white with that alpha.
      const GLint swizzle[] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, swizzle[0]);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, swizzle[1]);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, swizzle[2]);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, swizzle[3]);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, t->width, t->height, 0, GL_RED, GL_UNSIGNED_BYTE, t->rgba.data());
    } else {
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width, t->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, t->rgba.data());
    }
    slot->version = t->version;
  }
  slot->lastUsed = frameNo_;
}

// The mask must not be null. It is bound to unit 1, and unit 0 is made active again at the end,
// because later calls assume it.
void GlRenderer::bindMask(const std::shared_ptr<const AlphaMask>& m) {
  glActiveTexture(GL_TEXTURE1);
  auto& slot = masks_[m.get()];
  // A changed size needs a new texture, since the updates further down write into storage of the
  // old size.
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
      // With dirtySince() at 7, a copy at version 7 or later takes just the rectangle, while one
      // at 5 has missed earlier changes and takes everything. An empty rectangle also falls back
      // to the whole mask.
      if (slot->version >= m->dirtySince() && !r.empty()) {
        // The source rows are w texels apart although only part of each is read: for w = 256 and a
        // corner at (10, 2) reading starts at texel 522 and steps 256 per row. The row length must
        // go back to 0, or later uploads would use the wrong step.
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

namespace {

// Used as a key for finding candidates. Before two meshes share buffers on the strength of it,
// meshSlot compares their contents with sameContent.
uint64_t contentHash(const Mesh& mesh) {
  // FNV-1a over the raw vertex and index bytes, and the topology.
  uint64_t h = 1469598103934665603ull ^ static_cast<uint64_t>(mesh.topology);
  auto mix = [&h](const void* data, size_t n) {
    const auto* b = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  };
  mix(mesh.vertices.data(), mesh.vertices.size() * sizeof(MeshVertex));
  mix(mesh.indices.data(), mesh.indices.size() * sizeof(uint32_t));
  return h;
}

bool sameContent(const Mesh& a, const Mesh& b) {
  // The sizes are compared first, which keeps the memory comparisons within both meshes. Comparing
  // bytes treats 0.0 and -0.0 as different, which costs a shared buffer at worst.
  return a.topology == b.topology && a.vertices.size() == b.vertices.size() && a.indices.size() == b.indices.size() &&
         std::memcmp(a.vertices.data(), b.vertices.data(), a.vertices.size() * sizeof(MeshVertex)) == 0 &&
         std::equal(a.indices.begin(), a.indices.end(), b.indices.begin());
}

}  // namespace

// Finds or uploads the geometry of a mesh. batchPass asks for each mesh of each pass it batches,
// so the usual path is a map lookup and a version check, and hashing and uploading happen only
// when the version has changed. The draw must have a renderer, whose shared pointer serves as the
// owner.
GlRenderer::GpuGeometry* GlRenderer::meshSlot(const MeshDraw& d) {
  const std::shared_ptr<Mesh>& owner = d.renderer->mesh;
  auto& slot = meshes_[d.mesh];
  // A dead or different owner means the address was reused. Dropping the entry gives up its share
  // in the geometry and leaves other meshes' shares alone.
  if (slot && (slot->owner.expired() || slot->owner.lock() != owner)) slot.reset();
  if (!slot) {
    slot = std::make_unique<GpuMesh>();
    slot->owner = owner;
  }
  slot->lastUsed = frameNo_;
  if (slot->version == d.mesh->version) return slot->geometry.get();
  slot->version = d.mesh->version;
  const Mesh& mesh = *d.mesh;
  const uint64_t hash = contentHash(mesh);
  // The same contents already on the GPU, and known to be (compared with a mesh that still
  // holds them): shared.
  if (auto it = geometries_.find(hash); it != geometries_.end()) {
    if (std::shared_ptr<GpuGeometry> g = it->second.lock()) {
      const std::shared_ptr<Mesh> source = g->source.lock();
      // Two ways to trust the hash: it leads back to this slot's own geometry, or the recorded
      // source is still alive, unchanged since its upload, and equal to this mesh byte for byte.
      if (g == slot->geometry || (source && source->version == g->sourceVersion && sameContent(*source, mesh))) {
        slot->geometry = std::move(g);
        // The newcomer becomes the source, because it is alive and current now, while the earlier
        // source may change or die and leave nothing to compare the next mesh with.
        slot->geometry->source = owner;
        slot->geometry->sourceVersion = mesh.version;
        return slot->geometry.get();
      }
    }
  }
  // A mesh that changes often keeps its own buffers and refills them.
  std::shared_ptr<GpuGeometry> g = slot->geometry && slot->geometry.use_count() == 1 ? slot->geometry : nullptr;
  // Buffers are refilled only when this slot is their sole holder, otherwise the other meshes
  // would change shape with it. The entry under the old hash is removed, as the buffers stop
  // holding those contents, but only if it still points here: another geometry may have taken that
  // key.
  if (g) {
    if (auto it = geometries_.find(g->hash); it != geometries_.end() && it->second.lock() == g) geometries_.erase(it);
  } else {
    g = std::make_shared<GpuGeometry>();
    glBindVertexArray(g->vao);
    glBindBuffer(GL_ARRAY_BUFFER, g->vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g->ibo);
    // Done once per geometry. The vertex array remembers the buffer objects, so refilling them
    // later with glBufferData keeps these attributes valid.
    setupMeshAttribs();
  }
  // Bound before the index upload below, since GL_ELEMENT_ARRAY_BUFFER names the index buffer of
  // whichever vertex array is current.
  glBindVertexArray(g->vao);
  glBindBuffer(GL_ARRAY_BUFFER, g->vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(MeshVertex)),
               mesh.vertices.data(), GL_STATIC_DRAW);
  // Indices that point past the vertices would read out of bounds: drop such a mesh.
  bool valid = true;
  for (uint32_t i : mesh.indices)
    if (i >= mesh.vertices.size()) valid = false;
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint32_t)),
               mesh.indices.data(), GL_STATIC_DRAW);
  // A count of 0 makes batchPass leave the mesh out. The slot already carries this version, so the
  // warning appears once per version and not once per frame.
  g->count = valid ? static_cast<GLsizei>(mesh.indices.size()) : 0;
  if (!valid) log::warn("mesh '", mesh.name, "' has indices past its vertices; not drawn");
  g->lines = mesh.topology == MeshTopology::LineStrip;
  g->vertexColors = std::any_of(mesh.vertices.begin(), mesh.vertices.end(),
                                [](const MeshVertex& v) { return v.color != Color::white(); });
  g->hash = hash;
  g->source = owner;
  g->sourceVersion = mesh.version;
  // Replaces an entry that could not be confirmed as equal. The geometry it pointed to lives on in
  // the slots that hold it and merely stops being found for sharing.
  geometries_[hash] = g;
  slot->geometry = std::move(g);
  return slot->geometry.get();
}

GlRenderer::GpuTarget* GlRenderer::target(const std::shared_ptr<Texture>& t) {
  auto& slot = targets_[t.get()];
  // A target of another size is built anew, and its drawnFrame starts at -1 again, so planPasses
  // draws it at once. All pointers into the old entry become invalid.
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
    // Null pixels reserve the storage without filling it; the contents are undefined until the
    // camera draws.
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
    // Checked here so that callers get a usable framebuffer or null. On failure the entry is
    // erased, after which slot refers to nothing, and the next call tries again.
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
      log::warn("camera target '", t->name, "' (", t->width, "x", t->height, ") cannot be drawn into");
      slot->release();
      slot.reset();
      targets_.erase(t.get());
      return nullptr;
    }
  }
  slot->lastUsed = frameNo_;
  return slot.get();
}

// Decides which cameras draw this frame. It must run after frameNo_ is raised and before
// buildBatches, which batches only the passes marked here. allTargetsDrawn_ turns false when a
// target is not due yet, which stops render() from keeping the picture on the next call.
void GlRenderer::planPasses() {
  passBatches_.assign(frame_.cameras.size(), {});
  allTargetsDrawn_ = true;
  const CameraPass* screen = nullptr;
  for (const CameraPass& pass : frame_.cameras)
    if (!pass.target) {
      screen = &pass;
      break;
    }
  for (size_t i = 0; i < frame_.cameras.size(); ++i) {
    const CameraPass& pass = frame_.cameras[i];
    if (!pass.target) {
      passBatches_[i].draw = true;
      continue;
    }
    GpuTarget* t = target(pass.target);
    if (!t) continue;
    // A new or resized target has no picture yet: it is drawn whatever its interval.
    const int interval = std::max(1, pass.renderInterval);
    // With an interval of 3, a target drawn in frame 10 is skipped in 11 and 12 and drawn again in
    // 13.
    if (t->drawnFrame >= 0 && frameNo_ - t->drawnFrame < interval) {
      allTargetsDrawn_ = false;
      continue;
    }
    passBatches_[i].draw = true;
    // Noted when planned, so in drawBatch drawnFrame == frameNo_ means that the target's picture
    // belongs to this frame.
    t->drawnFrame = frameNo_;
    t->hasScreenViewProj = screen != nullptr;
    // Kept with the picture: on the frames when the target is skipped, the screen camera may have
    // moved on, and drawBatch then projects with this older matrix.
    if (screen) t->screenViewProj = screen->projection * screen->view;
  }
}

// Groups the meshes of the passes to be drawn and uploads all their instance records in one
// buffer. This has to come before the first draw call, because a batch refers to its records by
// index in that buffer.
void GlRenderer::buildBatches() {
  batches_.clear();
  instances_.clear();
  for (size_t i = 0; i < frame_.cameras.size(); ++i)
    if (passBatches_[i].draw) batchPass(frame_.cameras[i], passBatches_[i]);
  // Particles and trails are already in world space, white and unlit.
  effectInstance_ = instances_.size() / kInstanceFloats;
  // One extra record at the end serves every effect batch of every pass. The effect shaders take
  // all instance attributes too, so they need a record even though it changes nothing.
  instances_.resize(instances_.size() + kInstanceFloats);
  writeInstance(instances_.data() + effectInstance_ * kInstanceFloats, Mat4{}, defaultMaterial());
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances_.size() * sizeof(float)), instances_.data(),
               GL_STREAM_DRAW);
}

namespace {

// A clip-space rectangle holding what a bounding sphere may cover on screen: the corners of
// the cube round it, projected; the whole screen once a corner reaches behind the eye.
void screenRect(const Mat4& vp, Vec3 c, float r, float out[4]) {
  // Starts inside out, so the first corner sets all four sides.
  out[0] = out[1] = 1e30f;
  out[2] = out[3] = -1e30f;
  for (int i = 0; i < 8; ++i) {
    // The three bits of i choose the signs: i = 5 is the corner at +x, -y, +z.
    const Vec3 p{c.x + (i & 1 ? r : -r), c.y + (i & 2 ? r : -r), c.z + (i & 4 ? r : -r)};
    float clip[4];
    for (int row = 0; row < 4; ++row)
      clip[row] = vp.at(row, 0) * p.x + vp.at(row, 1) * p.y + vp.at(row, 2) * p.z + vp.at(row, 3);
    // Dividing by a w near or below zero would throw the corner to a wrong place on screen, so the
    // mesh is taken to cover everything, which at worst costs a merged batch.
    if (clip[3] <= 1e-5f) {
      out[0] = out[1] = -1e30f;
      out[2] = out[3] = 1e30f;
      return;
    }
    const float x = clip[0] / clip[3], y = clip[1] / clip[3];
    out[0] = std::min(out[0], x);
    out[1] = std::min(out[1], y);
    out[2] = std::max(out[2], x);
    out[3] = std::max(out[3], y);
  }
}

bool overlap(const float a[4], const float b[4]) {
  // Touching edges count as overlapping, which keeps the drawing order in doubtful cases.
  return a[0] <= b[2] && b[0] <= a[2] && a[1] <= b[3] && b[1] <= a[3];
}

}  // namespace

// Works in two stages. First each mesh is assigned to a batch, and drawBatch_ notes the batch's
// index, or kNone, in list order: opaque meshes, then transparent ones. Then the records are laid
// out so that each batch's lie side by side, as one instanced call needs. Batches are searched
// from out.begin on, so none spans two passes.
void GlRenderer::batchPass(const CameraPass& pass, PassBatches& out) {
  constexpr uint32_t kNone = ~0u;
  drawBatch_.clear();
  out.begin = batches_.size();
  struct Key {
    GpuGeometry* mesh;
    const Material* material;
    uint32_t features;
  };
  auto keyOf = [&](const MeshDraw& d, Key& k) {
    k.mesh = meshSlot(d);
    if (!k.mesh || k.mesh->count == 0) return false;
    k.material = d.material ? d.material : &defaultMaterial();
    k.features = featuresOf(*k.material, k.mesh->lines, k.mesh->vertexColors, frame_.fog);
    return true;
  };
  auto matches = [](const Batch& b, const Key& k) {
    // Colour, emission, tiling and lerp may differ within a batch, because they travel in the
    // instance records. Texture and blend are state of the whole call, and so are the shine's
    // uniforms, which drawBatch reads from the first instance's material; hence shiny meshes must
    // share the material itself.
    return b.mesh == k.mesh && b.features == k.features && b.blend == k.material->blend &&
           b.material->texture == k.material->texture && (!(k.features & kShine) || b.material == k.material);
  };
  auto open = [&](const Key& k) {
    batches_.push_back({k.mesh, k.material, k.features, k.material->blend, 0, 0});
    return static_cast<uint32_t>(batches_.size() - 1);
  };
  // Opaque meshes meet only through the depth test: any of them may join any batch, and
  // each batch keeps them front to back.
  for (const MeshDraw& d : pass.opaque) {
    Key k;
    uint32_t j = kNone;
    if (keyOf(d, k)) {
      for (size_t b = out.begin; b < batches_.size() && j == kNone; ++b)
        if (matches(batches_[b], k)) j = static_cast<uint32_t>(b);
      if (j == kNone) j = open(k);
    }
    drawBatch_.push_back(j);
  }
  // Marks where transparent batches begin: drawCamera stops writing depth at this index.
  out.transparent = batches_.size();
  // A transparent mesh joins an earlier batch when nothing drawn in between has to stay
  // before it: additive meshes add up in any order, and an alpha-blended one only has to keep
  // its place among the meshes that may overlap it on screen.
  const Mat4 vp = pass.projection * pass.view;
  for (const MeshDraw& d : pass.transparent) {
    Key k;
    uint32_t j = kNone;
    if (keyOf(d, k)) {
      float rect[4];
      screenRect(vp, d.centre, d.radius, rect);
      const bool alpha = k.material->blend != BlendMode::Additive;
      // Walks back from the newest batch, since joining an older one means being drawn before all
      // those in between. Take alpha-blended A1, B and A2, where A1 and A2 match: A2 joins A1 if
      // its rectangle misses B's, and opens a new batch if it touches it. The match is tested
      // before the overlap, because within a batch the records keep the drawing order anyway.
      for (size_t b = batches_.size(); b-- > out.transparent;) {
        Batch& other = batches_[b];
        if (matches(other, k)) {
          j = static_cast<uint32_t>(b);
          break;
        }
        if ((alpha || other.blend != BlendMode::Additive) && overlap(rect, other.rect)) break;
      }
      if (j == kNone) {
        j = open(k);
        std::copy(rect, rect + 4, batches_[j].rect);
      } else {
        // The rectangle grows to cover the new member, because later meshes test against the batch
        // as a whole.
        float* r = batches_[j].rect;
        r[0] = std::min(r[0], rect[0]);
        r[1] = std::min(r[1], rect[1]);
        r[2] = std::max(r[2], rect[2]);
        r[3] = std::max(r[3], rect[3]);
      }
    }
    drawBatch_.push_back(j);
  }
  out.end = batches_.size();
  // Instance records: each batch's in one run, in drawing order.
  const size_t base = instances_.size() / kInstanceFloats;
  for (uint32_t j : drawBatch_)
    if (j != kNone) ++batches_[j].count;
  size_t next = base;
  for (size_t j = out.begin; j < out.end; ++j) {
    batches_[j].first = static_cast<uint32_t>(next);
    next += batches_[j].count;
    // Reset to serve as the write position; after the last write it is the full count again.
    batches_[j].count = 0;
  }
  instances_.resize(next * kInstanceFloats);
  // Runs on across both loops below, as drawBatch_ lists the opaque and transparent meshes in one
  // sequence. The loops must therefore visit them in the order of the assignment above.
  size_t i = 0;
  auto write = [&](const MeshDraw& d, uint32_t j) {
    if (j == kNone) return;
    Batch& b = batches_[j];
    writeInstance(instances_.data() + (b.first + b.count++) * kInstanceFloats, d.model,
                  d.material ? *d.material : defaultMaterial());
  };
  for (const MeshDraw& d : pass.opaque) write(d, drawBatch_[i++]);
  for (const MeshDraw& d : pass.transparent) write(d, drawBatch_[i++]);
}

void GlRenderer::useProgram3d(Program3d& p, const CameraPass& pass) {
  if (p.id != currentProgram_) {
    glUseProgram(p.id);
    currentProgram_ = p.id;
  }
  if (p.pass == passNo_) return;
  // The pass's uniforms reach each variant the first time the pass uses it.
  p.pass = passNo_;
  // Unknown again, so drawBatch sends the fog colour the first time it needs it in this pass.
  p.fogBlack = -1;
  glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, passViewProj_.m);
  glUniform3f(p.eye, pass.eye.x, pass.eye.y, pass.eye.z);
  glUniform3f(p.ambient, frame_.ambient.r, frame_.ambient.g, frame_.ambient.b);
  glUniform3f(p.lightColor, frame_.lightColor.r, frame_.lightColor.g, frame_.lightColor.b);
  glUniform3f(p.lightDir, frame_.lightDirection.x, frame_.lightDirection.y, frame_.lightDirection.z);
  // The shader multiplies by the inverse length: with start 10 and end 30 it is 0.05, so a point
  // 20 away gets (20 - 10) * 0.05 = 0.5 fog. The lower bound avoids dividing by zero when start
  // and end coincide.
  glUniform2f(p.fogRange, frame_.fogStart, 1.f / std::max(frame_.fogEnd - frame_.fogStart, 0.0001f));
}

// Moves the instance attributes of the bound vertex array to a given record, because the GL
// versions the shaders are written for have no draw call with a base instance. A record is 112
// bytes, so the colour of record 3, the fifth attribute, starts at 3 * 112 + 64 = 400.
void GlRenderer::pointInstances(size_t first) {
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  const auto stride = static_cast<GLsizei>(kInstanceFloats * sizeof(float));
  for (GLuint a = 0; a < kInstanceFloats / 4; ++a)
    glVertexAttribPointer(kInstanceAttrib + a, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(first * stride + a * 4 * sizeof(float)));
}

void GlRenderer::drawBatch(const Batch& b, const CameraPass& pass) {
  Program3d* p = program3d(b.features);
  // A variant that failed to build leaves its meshes out and the rest of the pass goes on.
  if (!p) return;
  useProgram3d(*p, pass);
  const Material& m = *b.material;
  if (b.features & kFogged) {
    // Glow fades out into the fog rather than taking on its colour.
    const int black = b.blend == BlendMode::Additive ? 1 : 0;
    // A variant can serve both additive and other batches within a pass, so the colour is sent
    // whenever the kind changes.
    if (p->fogBlack != black) {
      const Color fc = black ? Color::black() : frame_.fogColor;
      glUniform3f(p->fogColor, fc.r, fc.g, fc.b);
      p->fogBlack = black;
    }
  }
  if (b.features & kTextured) {
    bindTexture(m.texture);
    if (b.features & kScreenSpace) {
      // A camera's picture not drawn this frame is laid where the screen showed it then.
      const Mat4* shown = &passViewProj_;
      if (auto it = targets_.find(m.texture.get()); it != targets_.end()) {
        const GpuTarget& t = *it->second;
        // A target drawn this frame was drawn with the current cameras, so the pass's own matrix
        // fits it. The stored one is used only for an older picture that recorded a screen camera.
        if (t.drawnFrame != frameNo_ && t.hasScreenViewProj && t.owner.lock() == m.texture) shown = &t.screenViewProj;
      }
      glUniformMatrix4fv(p->texViewProj, 1, GL_FALSE, shown->m);
    }
  }
  if (b.features & kShine) {
    glUniform4f(p->shine, m.getFloat(ShaderParams::kShinePercent, 1.f), m.getFloat(ShaderParams::kShineAngle, 30.f),
                m.getFloat(ShaderParams::kShineWidth, 30.f), 1.f);
    const Color sc = m.getColor(ShaderParams::kShineColor, Color::white());
    glUniform4f(p->shineColor, sc.r, sc.g, sc.b, sc.a);
  }
  // Skips repeated blend changes. This holds only while every change in the pass is recorded in
  // boundBlend_, which is why drawEffects updates it as well.
  if (static_cast<int>(b.blend) != boundBlend_) {
    setBlend(b.blend);
    boundBlend_ = static_cast<int>(b.blend);
  }
  // Must come before pointInstances, which writes into whichever vertex array is bound.
  glBindVertexArray(b.mesh->vao);
  pointInstances(b.first);
  glDrawElementsInstanced(b.mesh->lines ? GL_LINE_STRIP : GL_TRIANGLES, b.mesh->count, GL_UNSIGNED_INT, nullptr,
                          static_cast<GLsizei>(b.count));
  ++stats_.drawCalls;
  stats_.meshes += static_cast<int>(b.count);
}

// Draws particles and trails one batch at a time in their given order, through the shared dynamic
// buffers. They use the vertex colour and, for soft dots, the dot texture; light and fog are not
// among their features. The clamping sampler stays bound afterwards, and drawCamera sets the
// repeating one for the next pass.
void GlRenderer::drawEffects(const CameraPass& pass) {
  glBindSampler(0, clampSampler_);
  for (const EffectBatch& e : pass.effects) {
    if (e.indices.empty()) continue;
    Program3d* p = program3d(kVertexColors | (e.softDots ? kTextured : 0u));
    if (!p) continue;
    useProgram3d(*p, pass);
    if (e.softDots) bindTexture(softDot_);
    glBindVertexArray(dynVao_);
    glBindBuffer(GL_ARRAY_BUFFER, dynVbo_);
    // Each batch replaces the whole buffer. Draws already issued keep the data they were given, so
    // one pair of buffers serves them all.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(e.vertices.size() * sizeof(MeshVertex)), e.vertices.data(),
                 GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, dynIbo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(e.indices.size() * sizeof(uint32_t)),
                 e.indices.data(), GL_STREAM_DRAW);
    pointInstances(effectInstance_);
    setBlend(e.blend);
    boundBlend_ = static_cast<int>(e.blend);
    glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(e.indices.size()), GL_UNSIGNED_INT, nullptr, 1);
    ++stats_.drawCalls;
  }
}

void GlRenderer::drawCamera(const CameraPass& pass, const PassBatches& batches) {
  if (pass.clear == CameraClear::SolidColor) {
    glClearColor(pass.background.r, pass.background.g, pass.background.b, 1);
    // glClear obeys the depth mask, so depth would not be cleared if an earlier step had left
    // writing off.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else if (pass.clear == CameraClear::DepthOnly) {
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
  }
  // A new number makes each variant's uniforms stale, and useProgram3d sends them again on first
  // use in this pass.
  ++passNo_;
  // Into a texture the picture is drawn upside down, so its first row is its top like every
  // other texture's.
  Mat4 flip;
  if (pass.target) flip.at(1, 1) = -1;
  passViewProj_ = flip * pass.projection * pass.view;
  // Forgotten on purpose: canvases, the overlay and shader builds bind programs and blend modes
  // without recording them here.
  currentProgram_ = 0;
  boundBlend_ = -1;
  glBindSampler(0, repeatSampler_);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_TRUE);
  for (size_t j = batches.begin; j < batches.transparent; ++j) drawBatch(batches_[j], pass);
  // Transparent meshes are still hidden by opaque ones but write no depth, so they do not hide
  // each other.
  glDepthMask(GL_FALSE);
  for (size_t j = batches.transparent; j < batches.end; ++j) drawBatch(batches_[j], pass);
  // Particles and trails: world-space vertices, unlit.
  drawEffects(pass);
  glDepthMask(GL_TRUE);
}

namespace {

// One queued UI draw: a run of vertices in the shared buffer plus the state it needs. The defaults
// mean no feature at all, so a text sets little more than its run, texture and scissor.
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
  // r.y is the lower edge, as y points up, so it takes the bottom colour and local y 0. A negative
  // uv.h turns the picture over. The local coordinates span the rectangle passed in, so masks and
  // fills follow an image shrunk to keep its aspect.
  UiVertex v0{p0.x, p0.y, uv.x, uv.y, 0, 0, bottom};
  UiVertex v1{p1.x, p1.y, uv.x + uv.w, uv.y, 1, 0, bottom};
  UiVertex v2{p2.x, p2.y, uv.x + uv.w, uv.y + uv.h, 1, 1, top};
  UiVertex v3{p3.x, p3.y, uv.x, uv.y + uv.h, 0, 1, top};
  out.insert(out.end(), {v0, v1, v2, v0, v2, v3});
}

}  // namespace

// First turns all items into vertices and queued draws, then uploads the vertices once and issues
// the draws in the items' order, so later elements cover earlier ones. The font atlas is bound
// only in the second half, after every text has been laid out.
void GlRenderer::drawCanvas(const CanvasPass& pass) {
  std::vector<UiVertex> verts;
  std::vector<UiDraw> draws;
  verts.reserve(pass.items.size() * 6);
  const Affine2 canvasToScreen = Affine2::scale({pass.scale, pass.scale});
  for (const UiItem& it : pass.items) {
    const Affine2 toScreen = canvasToScreen * it.toCanvas;
    // The lengths of the transformed unit axes give the scale even under rotation: with a = 0 and
    // b = 2, a quarter turn at double size, sx is 2.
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
        // For a sprite rectangle with y = 0.5 and h = 0.25, the quad's bottom lands at v = 0.5 and
        // its top at 0.25.
        const Rect& s = img.sprite->uv;
        // Sprite rectangles count v upward from the image's bottom; the texture's first row
        // is its top.
        uv = {s.x, 1.f - s.y, s.w, -s.h};
        Vec2 ps = img.sprite->pixelSize();
        if (img.preserveAspect && ps.x > 0 && ps.y > 0 && r.w > 0 && r.h > 0) {
          float a = ps.x / ps.y;
          // The rectangle is wider than the picture, so it narrows and stays centred: a square
          // sprite in 200 x 100 becomes 100 wide and moves 50 to the right. The other branch does
          // the same for the height.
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
        // The tint is recovered as shown colour over own colour: an own red of 0.5 shown as 0.4
        // gives 0.8, which then scales the bottom red. A channel whose own value is about zero
        // yields no ratio and counts as untinted.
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
      // A fill of 1 or more hides nothing, so such an image keeps the plain shader.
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
        // The UI shader measures the band in screen pixels, hence the scaling; the 3D one takes
        // the same parameter as hundredths of the texture.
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
      // Queues one copy of the laid-out glyphs as a single draw, shifted and in one colour. A text
      // without visible glyphs adds no vertices and queues nothing.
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
      // The shadow is queued first so that the text covers it. Its colour comes straight from the
      // element and still needs the group alpha, which it.color already contains.
      if (txt.shadowColor.a > 0) {
        Color sc = txt.shadowColor;
        sc.a *= it.groupAlpha;
        emit(txt.shadowOffset, sc);
      }
      emit({0, 0}, it.color);
    }
  }
  // Leaves before any GL state is changed.
  if (draws.empty()) return;

  UiProgram* current = nullptr;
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
      // Rounded outwards so that partly covered pixels stay visible: x from 10.4 to 15.6 becomes
      // 10 to 16, a width of 6. The widths are held at 0 or more because glScissor rejects
      // negative ones.
      auto x = static_cast<GLint>(std::floor(d.scissor->x)), y = static_cast<GLint>(std::floor(d.scissor->y));
      auto w = static_cast<GLsizei>(std::ceil(d.scissor->xMax()) - x),
           h = static_cast<GLsizei>(std::ceil(d.scissor->yMax()) - y);
      glScissor(x, y, std::max(0, w), std::max(0, h));
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    // Chosen per element, so a plain image or a text runs variant 0 and pays for none of the
    // extras.
    uint32_t features = 0;
    if (d.fillMethod >= 0 && d.fillMethod <= 2) features |= kUiFill;
    if (d.radius > 0 || d.outline > 0) features |= kUiRound;
    if (d.mask) features |= kUiMask;
    if (d.shine[3] > 0.5f) features |= kUiShine;
    UiProgram* p = uiProgram(features);
    if (!p) continue;
    if (p != current) {
      current = p;
      glUseProgram(p->id);
      // Sent on each switch, since every variant holds its own copy of the uniform.
      glUniform2f(p->at.screen, static_cast<float>(frame_.width), static_cast<float>(frame_.height));
    }
    const UiLocations& u = p->at;
    bindTexture(d.texture);
    if (d.mask) bindMask(d.mask);
    if (features & kUiRound) {
      // The shader measures the distance to the rounded outline in these pixels. For 100 x 40 with
      // radius 10, the middle of the right edge has distance 0 and half coverage, while the corner
      // lies about 4.14 outside and is cut away.
      glUniform2f(u.size, d.size.x, d.size.y);
      glUniform1f(u.radius, d.radius);
      glUniform1f(u.outline, d.outline);
      glUniform4f(u.outlineColor, d.outlineColor.r, d.outlineColor.g, d.outlineColor.b, d.outlineColor.a);
    }
    if (features & kUiFill) {
      // Radial fills start at the origin side and turn about the centre: origin 0, clockwise, with
      // an amount of 0.25 shows the lower left quarter.
      glUniform1i(u.fillMethod, d.fillMethod);
      glUniform1f(u.fillAmount, d.fillAmount);
      glUniform1i(u.fillOrigin, d.fillOrigin);
      glUniform1i(u.fillClockwise, d.clockwise ? 1 : 0);
    }
    if (features & kUiShine) {
      // Sent here as well, because an element can have a shine without rounded corners or an
      // outline.
      glUniform2f(u.size, d.size.x, d.size.y);
      glUniform4f(u.shine, d.shine[0], d.shine[1], d.shine[2], d.shine[3]);
      glUniform4f(u.shineColor, d.shineColor.r, d.shineColor.g, d.shineColor.b, d.shineColor.a);
    }
    glDrawArrays(GL_TRIANGLES, d.first, d.count);
    ++stats_.drawCalls;
  }
  // Clears obey the scissor too, so a rectangle left on would limit whatever is drawn next.
  glDisable(GL_SCISSOR_TEST);
}

void GlRenderer::drawOverlay() {
  if (overlay_.empty() || !fonts_ || !fonts_->ok()) return;
  // The text is 27 pixels high on a 1080-line screen and stops shrinking at 14, reached at 560
  // lines.
  const float px = std::max(14.f, 0.025f * static_cast<float>(frame_.height));
  const float margin = px * 0.4f;
  TextLayout l = fonts_->layoutLine(overlay_, px, {margin, static_cast<float>(frame_.height) - margin});
  std::vector<UiVertex> verts;
  const Affine2 id;
  // A dark plate behind the text keeps it readable over any scene.
  float w = 0;
  // The plate is as wide as the rightmost glyph reaches, measured from the left margin.
  for (const GlyphQuad& g : l.glyphs) w = std::max(w, g.pos.xMax() - margin);
  const Color plate{0, 0, 0, 0.55f};
  pushQuad(verts, id,
           {margin * 0.5f, static_cast<float>(frame_.height) - margin * 1.5f - l.size.y, w + margin, l.size.y + margin},
           {0, 0, 0, 0}, plate, plate);
  const GLsizei plateCount = static_cast<GLsizei>(verts.size());
  for (const GlyphQuad& g : l.glyphs)
    pushQuad(verts, id, g.pos, {g.uv.x, g.uv.y + g.uv.h, g.uv.w, -g.uv.h}, Color{1, 1, 0.6f, 1}, Color{1, 1, 0.6f, 1});
  UiProgram* plain = uiProgram(0);
  if (!plain) return;
  glUseProgram(plain->id);
  glUniform2f(plain->at.screen, static_cast<float>(frame_.width), static_cast<float>(frame_.height));
  glBindSampler(0, clampSampler_);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glBindVertexArray(uiVao_);
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(UiVertex)), verts.data(), GL_STREAM_DRAW);
  // No texture means the white texel, so the plate shows its plain colour. Plate and glyphs share
  // one upload but need two draws because their textures differ.
  bindTexture(nullptr);
  glDrawArrays(GL_TRIANGLES, 0, plateCount);
  bindTexture(fonts_->atlas());
  glDrawArrays(GL_TRIANGLES, plateCount, static_cast<GLsizei>(verts.size()) - plateCount);
  stats_.drawCalls += 2;
}

// Draws frame_ as it stands, without building or presenting it, so that readPixels can repeat it.
// Targets come first, then the screen's cameras, the canvases and the overlay.
void GlRenderer::draw() {
  // The variant count covers the renderer's whole life and is carried over, while the other
  // figures restart with each draw.
  const int variants = stats_.shaderVariants;
  stats_ = {};
  stats_.shaderVariants = variants;
  // The plan must have one entry per camera, as the loops below index both lists together.
  // render() makes it beforehand; this covers a frame whose camera count differs from the plan's.
  if (passBatches_.size() != frame_.cameras.size()) planPasses();
  buildBatches();
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  // Cameras with a target texture come first, so the screen's materials can show them.
  const CameraPass* firstScreen = nullptr;
  for (size_t i = 0; i < frame_.cameras.size(); ++i) {
    const CameraPass& pass = frame_.cameras[i];
    if (!pass.target) {
      if (!firstScreen) firstScreen = &pass;
      continue;
    }
    if (!passBatches_[i].draw) continue;
    GpuTarget* t = target(pass.target);
    if (!t) continue;
    glBindFramebuffer(GL_FRAMEBUFFER, t->fbo);
    glViewport(0, 0, t->width, t->height);
    drawCamera(pass, passBatches_[i]);
    ++stats_.targetPasses;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, frame_.width, frame_.height);
  glDepthMask(GL_TRUE);
  // When no screen camera clears the colour first, the back buffer would show whatever it last
  // held, so it is cleared to black here.
  if (!firstScreen || firstScreen->clear != CameraClear::SolidColor) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  for (size_t i = 0; i < frame_.cameras.size(); ++i)
    if (!frame_.cameras[i].target) drawCamera(frame_.cameras[i], passBatches_[i]);
  for (const CanvasPass& pass : frame_.canvases) drawCanvas(pass);
  drawOverlay();
  glBindVertexArray(0);
}

void GlRenderer::prune() {
  // Drop GPU copies of meshes and textures that died or went unused for a while.
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    auto& m = *it->second;
    if (m.owner.expired() || frameNo_ - m.lastUsed > 600)
      it = meshes_.erase(it);
    else
      ++it;
  }
  // Runs after the meshes are dropped, because that is what frees the last share of a geometry and
  // makes its entry expire.
  std::erase_if(geometries_, [](const auto& g) { return g.second.expired(); });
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
  // A still screen (a menu nobody touches) is drawn once: a software rasteriser would spend
  // whole cores drawing the same picture again. A kept frame counts for nothing, so GPU copies
  // are not pruned as unused while the picture stands and camera targets are not due.
  const uint64_t signature = present_ ? frame_.signature() : 0;
  // The picture is kept only if nothing asked for a redraw, one was drawn before, every target was
  // drawn in the last frame, and neither the frame nor the overlay text changed. The target
  // condition matters for longer intervals: a skipped target shows an older picture, so frames go
  // on until one draws them all.
  kept_ = present_ && !redraw_ && frames_ > 0 && allTargetsDrawn_ && signature == drawnSignature_ &&
          overlay_ == drawnOverlay_;
  if (kept_) return;
  redraw_ = false;
  drawnSignature_ = signature;
  drawnOverlay_ = overlay_;
  // Raised before planning, which measures the targets' intervals against it. Everything drawn in
  // this frame is stamped with the new number.
  ++frameNo_;
  planPasses();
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
  // The frame is drawn again because the back buffer's contents are undefined after a swap. The
  // plan of the last render still stands, so the same targets are drawn.
  draw();
  glFinish();
  px.resize(static_cast<size_t>(width) * height * 4);
  std::vector<uint8_t> flipped(px.size());
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
  const size_t row = static_cast<size_t>(width) * 4;
  // GL returns the bottom row first, while the result starts at the top: with a height of 3, row 0
  // comes from row 2.
  for (int y = 0; y < height; ++y)
    std::copy_n(flipped.data() + static_cast<size_t>(height - 1 - y) * row, row,
                px.data() + static_cast<size_t>(y) * row);
  // Blending may have left any alpha in the frame, so it is forced to opaque to save the picture
  // as it looked on screen.
  for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
  return px;
}

Status GlRenderer::saveScreenshot(const std::string& path) {
  if (!ok_) return Status::failure("the renderer did not start: " + error_);
  // Before the first drawn frame there is no picture to repeat, so this is reported as a failure
  // and no file is written.
  if (frames_ == 0) return Status::failure("no frame was drawn; cannot write " + path);
  int w = 0, h = 0;
  std::vector<uint8_t> px = readPixels(w, h);
  return savePng(path, w, h, px);
}

}  // namespace rb
