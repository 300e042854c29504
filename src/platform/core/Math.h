// Small vector, quaternion and matrix types for the scene graph and the game rules.
// Conventions: left-handed world with +x right, +y up, +z forward (the track runs along +z);
// Euler angles are degrees, applied in the order z, x, y (roll, pitch, yaw).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace rb {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

// NaN fails both comparisons and passes through unchanged.
inline float clamp01(float v) { return v < 0.f ? 0.f : (v > 1.f ? 1.f : v); }
// Does not limit t: lerp(0, 10, 1.5) is 15.
inline float lerp(float a, float b, float t) { return a + (b - a) * t; }
inline float lerpClamped(float a, float b, float t) { return lerp(a, b, clamp01(t)); }
// Equal ends give 0 instead of dividing by zero. A descending range works too: a = 10, b = 0, v =
// 5 gives -5 / -10 = 0.5.
inline float inverseLerp(float a, float b, float v) { return a == b ? 0.f : clamp01((v - a) / (b - a)); }
// The tolerance is absolute, not relative. Near 1000 neighbouring floats are about 6e-5 apart, so
// the default there accepts exact equality only.
inline bool approx(float a, float b, float eps = 1e-5f) { return std::fabs(a - b) <= eps; }

struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  Vec2& operator+=(Vec2 o) {
    x += o.x;
    y += o.y;
    return *this;
  }
  Vec2& operator-=(Vec2 o) {
    x -= o.x;
    y -= o.y;
    return *this;
  }
  // Compares exactly, component by component; use approx() on the components for computed values.
  constexpr bool operator==(const Vec2&) const = default;
  float length() const { return std::sqrt(x * x + y * y); }
  // Extrapolates when t is outside 0..1, as the scalar lerp does.
  static Vec2 lerp(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  Vec3& operator+=(Vec3 o) {
    x += o.x;
    y += o.y;
    z += o.z;
    return *this;
  }
  Vec3& operator-=(Vec3 o) {
    x -= o.x;
    y -= o.y;
    z -= o.z;
    return *this;
  }
  Vec3& operator*=(float s) {
    x *= s;
    y *= s;
    z *= s;
    return *this;
  }
  constexpr bool operator==(const Vec3&) const = default;
  float length() const { return std::sqrt(x * x + y * y + z * z); }
  // Avoids the square root, for comparing lengths or testing for near zero.
  float sqrLength() const { return x * x + y * y + z * z; }
  Vec3 normalized() const {
    float l = length();
    // A vector too short to have a direction becomes zero instead of dividing by almost nothing.
    // Quat::lookRotation() relies on this to detect degenerate input.
    return l > 1e-12f ? *this / l : Vec3{};
  }
  static constexpr float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  // Order matters, as swapping the arguments negates the result. With these axes cross(up,
  // forward) is right, the order lookRotation() and lookTo() use.
  static constexpr Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  // Multiplies component by component, unlike dot() and cross().
  static constexpr Vec3 scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static Vec3 lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
  static float distance(Vec3 a, Vec3 b) { return (a - b).length(); }
  static constexpr Vec3 zero() { return {0, 0, 0}; }
  static constexpr Vec3 one() { return {1, 1, 1}; }
  static constexpr Vec3 forward() { return {0, 0, 1}; }
  static constexpr Vec3 up() { return {0, 1, 0}; }
  static constexpr Vec3 right() { return {1, 0, 0}; }
};
inline constexpr Vec3 operator*(float s, Vec3 v) { return v * s; }

// Linear RGBA colour, components 0..1.
struct Color {
  // The default colour is opaque white, which leaves whatever it multiplies unchanged.
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.f) : r(r_), g(g_), b(b_), a(a_) {}
  constexpr bool operator==(const Color&) const = default;
  constexpr Color withAlpha(float alpha) const { return {r, g, b, alpha}; }
  // Scales alpha along with the colour and does not clamp; follow with withAlpha() to keep the old
  // opacity.
  constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
  static Color lerp(Color x, Color y, float t) {
    // The rb:: prefix is needed because the member lerp hides the scalar one inside this struct.
    return {rb::lerp(x.r, y.r, t), rb::lerp(x.g, y.g, t), rb::lerp(x.b, y.b, t), rb::lerp(x.a, y.a, t)};
  }
  // 0xRRGGBB or 0xRRGGBBAA when hasAlpha.
  static constexpr Color hex(uint32_t v, bool hasAlpha = false) {
    // The caller has to say which form it is, since 0x00FF00FF could be either. Without alpha,
    // 0xFF8000 gives 1, 0.502, 0 and alpha 1.
    if (hasAlpha)
      return {((v >> 24) & 0xff) / 255.f, ((v >> 16) & 0xff) / 255.f, ((v >> 8) & 0xff) / 255.f, (v & 0xff) / 255.f};
    return {((v >> 16) & 0xff) / 255.f, ((v >> 8) & 0xff) / 255.f, (v & 0xff) / 255.f, 1.f};
  }
  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
};

// A rotation as a quaternion, the identity by default. Rotating vectors and inverse() assume unit
// length; call normalized() when long chains of products have let it drift.
struct Quat {
  float x = 0, y = 0, z = 0, w = 1;
  constexpr Quat() = default;
  constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  constexpr bool operator==(const Quat&) const = default;

  static constexpr Quat identity() { return {}; }
  // The axis may have any length but must not be zero. A quaternion holds half the angle: 90
  // degrees about +y gives (0, 0.707, 0, 0.707), which turns +z to +x.
  static Quat angleAxis(float degrees, Vec3 axis) {
    Vec3 n = axis.normalized();
    float h = degrees * kDeg2Rad * 0.5f;
    float s = std::sin(h);
    return {n.x * s, n.y * s, n.z * s, std::cos(h)};
  }
  // Rotation by z, then x, then y (degrees).
  static Quat euler(float ex, float ey, float ez) {
    // The rightmost factor acts first, so roll is written last. Reordering these breaks the match
    // with eulerAngles().
    return angleAxis(ey, {0, 1, 0}) * angleAxis(ex, {1, 0, 0}) * angleAxis(ez, {0, 0, 1});
  }
  static Quat euler(Vec3 e) { return euler(e.x, e.y, e.z); }
  // Euler angles in degrees (each in [0, 360)), the inverse of euler().
  Vec3 eulerAngles() const;

  // a * b rotates by b first and then by a, so the order matters.
  constexpr Quat operator*(const Quat& q) const {
    return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y - x * q.z + y * q.w + z * q.x,
            w * q.z + x * q.y - y * q.x + z * q.w, w * q.w - x * q.x - y * q.y - z * q.z};
  }
  // Gives the same result as q * v * inverse(q) with two cross products in place of two quaternion
  // products.
  Vec3 operator*(Vec3 v) const {
    Vec3 u{x, y, z};
    Vec3 t = Vec3::cross(u, v) * 2.f;
    return v + t * w + Vec3::cross(u, t);
  }
  // Flips the axis and keeps w, which undoes the rotation only for a unit quaternion.
  constexpr Quat inverse() const { return {-x, -y, -z, w}; }
  Quat normalized() const {
    float l = std::sqrt(x * x + y * y + z * z + w * w);
    // An all-zero quaternion becomes the identity.
    return l > 0 ? Quat{x / l, y / l, z / l, w / l} : Quat{};
  }
  static Quat slerp(Quat a, Quat b, float t);
  static Quat lookRotation(Vec3 forward, Vec3 up = {0, 1, 0});
};

// Column-major 4x4 matrix (m[col*4+row]) as OpenGL expects.
struct Mat4 {
  // Starts as the identity, and ortho() and lookTo() rely on that for the entries they do not set.
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  static Mat4 identity() { return {}; }
  static Mat4 trs(Vec3 t, Quat r, Vec3 s);
  static Mat4 perspective(float fovYDeg, float aspect, float zNear, float zFar);
  static Mat4 ortho(float left, float right, float bottom, float top, float zNear, float zFar);
  // View matrix of a camera at `eye` looking along `forward` (left-handed, +z into the screen).
  static Mat4 lookTo(Vec3 eye, Vec3 forward, Vec3 up);
  Mat4 operator*(const Mat4& o) const;
  Vec3 transformPoint(Vec3 p) const;
  Vec3 transformVector(Vec3 v) const;
  // Homogeneous transform; returns w in outW.
  Vec3 transformProject(Vec3 p, float* outW = nullptr) const;
  Mat4 inverse() const;
  // Takes row before column although storage runs by column: at(0, 3), the x translation, is
  // m[12].
  float& at(int row, int col) { return m[col * 4 + row]; }
  float at(int row, int col) const { return m[col * 4 + row]; }
};

// Axis-aligned rectangle in canvas pixels: x, y is the bottom-left corner (y grows upward).
struct Rect {
  float x = 0, y = 0, w = 0, h = 0;
  constexpr Rect() = default;
  constexpr Rect(float x_, float y_, float w_, float h_) : x(x_), y(y_), w(w_), h(h_) {}
  constexpr bool operator==(const Rect&) const = default;
  constexpr float xMax() const { return x + w; }
  constexpr float yMax() const { return y + h; }
  constexpr Vec2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }
  // All four edges count as inside, so a point on the border shared by two adjoining rectangles is
  // in both.
  constexpr bool contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
  Rect intersect(const Rect& o) const {
    float nx = std::max(x, o.x), ny = std::max(y, o.y);
    float mx = std::min(xMax(), o.xMax()), my = std::min(yMax(), o.yMax());
    // Rectangles that do not overlap give a zero width or height, never a negative one: (0, 0, 10,
    // 10) with (20, 0, 5, 5) gives (20, 0, 0, 5). Test w and h for emptiness, as contains() still
    // accepts points on that line.
    return {nx, ny, std::max(0.f, mx - nx), std::max(0.f, my - ny)};
  }
};

}  // namespace rb
