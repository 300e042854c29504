/*
 * Converts rotations between quaternions, Euler angles and view directions, and builds, combines,
 * inverts and applies 4x4 matrices. Matrices act on column vectors, so the right-hand factor of a
 * product applies first: projection * view * model takes a model point to clip space. No state is
 * kept between calls. trs() and slerp() expect unit quaternions and do not normalise what they are
 * given.
 */
#include "platform/core/Math.h"

namespace rb {

Vec3 Quat::eulerAngles() const {
  // Inverse of euler(): q = Ry * Rx * Rz.
  Quat q = normalized();
  // This is minus the matrix entry in row 1, column 2, which for Ry * Rx * Rz is sin(x) alone.
  // Rounding can push it just past 1, where asin would give NaN, hence the clamp.
  float sinX = 2.f * (q.w * q.x - q.y * q.z);
  sinX = std::clamp(sinX, -1.f, 1.f);
  float ex = std::asin(sinX);
  float ey, ez;
  // Near 90 degrees of pitch (from about 89.2) yaw and roll turn about the same axis and both
  // atan2 arguments shrink toward zero. The other branch puts the whole turn into yaw and sets
  // roll to 0.
  if (std::fabs(sinX) < 0.9999f) {
    ey = std::atan2(2.f * (q.x * q.z + q.w * q.y), 1.f - 2.f * (q.x * q.x + q.y * q.y));
    ez = std::atan2(2.f * (q.x * q.y + q.w * q.z), 1.f - 2.f * (q.x * q.x + q.z * q.z));
  } else {
    ey = std::atan2(-2.f * (q.x * q.z - q.w * q.y), 1.f - 2.f * (q.y * q.y + q.z * q.z));
    ez = 0.f;
  }
  auto wrap = [](float deg) {
    float d = std::fmod(deg, 360.f);
    if (d < 0) d += 360.f;
    // A tiny negative angle such as -0.0001 becomes 359.9999 after the shift, so values this close
    // to a full turn snap to 0.
    if (d >= 359.9995f) d = 0.f;
    return d;
  };
  return {wrap(ex * kRad2Deg), wrap(ey * kRad2Deg), wrap(ez * kRad2Deg)};
}

Quat Quat::slerp(Quat a, Quat b, float t) {
  float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  // q and -q are the same rotation. Flipping b when the dot product is negative makes the blend
  // take the shorter arc.
  if (d < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  // Below about 1.8 degrees between the two, sin(th) is too close to zero to divide by, so a
  // normalised straight blend stands in for the arc.
  if (d > 0.9995f) {
    Quat r{rb::lerp(a.x, b.x, t), rb::lerp(a.y, b.y, t), rb::lerp(a.z, b.z, t), rb::lerp(a.w, b.w, t)};
    return r.normalized();
  }
  float th = std::acos(d);
  float s = std::sin(th);
  // The weights keep the turning speed even. With d = 0 and t = 0.5, th is 90 degrees and both
  // weights are 0.707.
  float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
  return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

Quat Quat::lookRotation(Vec3 forward, Vec3 up) {
  Vec3 f = forward.normalized();
  // A zero forward has no direction, so the result is the identity.
  if (f.sqrLength() < 1e-12f) return {};
  Vec3 r = Vec3::cross(up, f).normalized();
  // The cross product vanishes when up is parallel to forward. Looking straight up with the
  // default up takes +x as right and gives a -90 degree pitch.
  if (r.sqrLength() < 1e-12f) r = {1, 0, 0};
  Vec3 u = Vec3::cross(f, r);
  // Rotation matrix with columns r, u, f.
  float m00 = r.x, m01 = u.x, m02 = f.x;
  float m10 = r.y, m11 = u.y, m12 = f.y;
  float m20 = r.z, m21 = u.z, m22 = f.z;
  float tr = m00 + m11 + m22;
  Quat q;
  // Each branch divides by four times a component known to be large: w when the trace is positive,
  // otherwise the largest of x, y and z. Turning to face -z has trace -1 and m11 = 1, so the third
  // branch runs with s = 4 and gives y = 1, w = 0.
  if (tr > 0) {
    float s = std::sqrt(tr + 1.f) * 2.f;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.f + m00 - m11 - m22) * 2.f;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.f + m11 - m00 - m22) * 2.f;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.f + m22 - m00 - m11) * 2.f;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.normalized();
}

// Scales first, then rotates, then translates: each rotation column is multiplied by its own axis
// scale, and the translation fills the last column unscaled.
Mat4 Mat4::trs(Vec3 t, Quat q, Vec3 s) {
  Mat4 r;
  float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  r.m[0] = (1 - 2 * (yy + zz)) * s.x;
  r.m[1] = (2 * (xy + wz)) * s.x;
  r.m[2] = (2 * (xz - wy)) * s.x;
  r.m[3] = 0;
  r.m[4] = (2 * (xy - wz)) * s.y;
  r.m[5] = (1 - 2 * (xx + zz)) * s.y;
  r.m[6] = (2 * (yz + wx)) * s.y;
  r.m[7] = 0;
  r.m[8] = (2 * (xz + wy)) * s.z;
  r.m[9] = (2 * (yz - wx)) * s.z;
  r.m[10] = (1 - 2 * (xx + yy)) * s.z;
  r.m[11] = 0;
  r.m[12] = t.x;
  r.m[13] = t.y;
  r.m[14] = t.z;
  r.m[15] = 1;
  return r;
}

Mat4 Mat4::perspective(float fovYDeg, float aspect, float n, float f) {
  // Left-handed view space (+z forward) to OpenGL clip space.
  Mat4 r;
  for (float& v : r.m) v = 0;
  float t = 1.f / std::tan(fovYDeg * kDeg2Rad * 0.5f);
  r.at(0, 0) = t / aspect;
  r.at(1, 1) = t;
  // These two terms map depth zNear to -1 and zFar to +1 after the divide by w. With n = 1 and f =
  // 3 they are 2 and -3: z = 1 gives -1/1 = -1, z = 3 gives 3/3 = 1.
  r.at(2, 2) = (f + n) / (f - n);
  r.at(2, 3) = -2.f * f * n / (f - n);
  // Copies view-space z into w, so the later divide makes distant things smaller.
  r.at(3, 2) = 1.f;
  return r;
}

// Maps each range onto -1..1 and leaves w at 1 from the default identity. With l = 0 and rt = 800,
// x = 800 gives 800 * 0.0025 - 1 = 1. The two ends of a range must differ.
Mat4 Mat4::ortho(float l, float rt, float b, float t, float n, float f) {
  Mat4 r;
  r.at(0, 0) = 2.f / (rt - l);
  r.at(1, 1) = 2.f / (t - b);
  r.at(2, 2) = 2.f / (f - n);
  r.at(0, 3) = -(rt + l) / (rt - l);
  r.at(1, 3) = -(t + b) / (t - b);
  r.at(2, 3) = -(f + n) / (f - n);
  return r;
}

// The camera axes go in as rows, which is the inverse of a rotation, and the dot products move the
// eye to the origin. An eye at z = 5 looking along +z sees a point at z = 7 at depth 2. Up must
// not be parallel to forward.
Mat4 Mat4::lookTo(Vec3 eye, Vec3 forward, Vec3 up) {
  Vec3 f = forward.normalized();
  Vec3 r = Vec3::cross(up, f).normalized();
  Vec3 u = Vec3::cross(f, r);
  Mat4 v;
  v.at(0, 0) = r.x;
  v.at(0, 1) = r.y;
  v.at(0, 2) = r.z;
  v.at(0, 3) = -Vec3::dot(r, eye);
  v.at(1, 0) = u.x;
  v.at(1, 1) = u.y;
  v.at(1, 2) = u.z;
  v.at(1, 3) = -Vec3::dot(u, eye);
  v.at(2, 0) = f.x;
  v.at(2, 1) = f.y;
  v.at(2, 2) = f.z;
  v.at(2, 3) = -Vec3::dot(f, eye);
  return v;
}

Mat4 Mat4::operator*(const Mat4& o) const {
  Mat4 r;
  for (int c = 0; c < 4; ++c)
    for (int rr = 0; rr < 4; ++rr) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += at(rr, k) * o.at(k, c);
      r.at(rr, c) = s;
    }
  return r;
}

// Ignores the bottom row, so it suits affine matrices; a projection needs transformProject().
Vec3 Mat4::transformPoint(Vec3 p) const {
  return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
          m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

Vec3 Mat4::transformVector(Vec3 v) const {
  return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
          m[2] * v.x + m[6] * v.y + m[10] * v.z};
}

// outW receives w before the divide. With a perspective() matrix w is the view depth, so zero or
// less means at or behind the camera. When w is nearly zero the point comes back undivided.
Vec3 Mat4::transformProject(Vec3 p, float* outW) const {
  Vec3 r = transformPoint(p);
  float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
  if (outW) *outW = w;
  if (std::fabs(w) > 1e-12f) r = r / w;
  return r;
}

// Builds the transposed cofactor matrix and divides it by the determinant, so it works for
// projections as well as affine matrices.
Mat4 Mat4::inverse() const {
  const float* a = m;
  float inv[16];
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
           a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
           a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
           a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
            a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
           a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
           a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
           a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
            a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] + a[13] * a[2] * a[7] -
           a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
           a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
            a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
            a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] - a[9] * a[2] * a[7] +
           a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] + a[8] * a[2] * a[7] -
           a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] - a[8] * a[1] * a[7] +
            a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] -
            a[8] * a[2] * a[5];
  float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
  Mat4 r;
  // A matrix treated as singular yields the identity. The limit is absolute: a uniform scale of
  // 1e-7 has determinant 1e-21 and falls under it.
  if (std::fabs(det) < 1e-20f) return r;
  det = 1.f / det;
  for (int i = 0; i < 16; ++i) r.m[i] = inv[i] * det;
  return r;
}

}  // namespace rb
