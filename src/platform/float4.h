// Four floats worked on at once, for the per-frame arithmetic that repeats over bones and limbs (a rider's
// four limbs bend in one pass). The compilers' own vector types: GCC and Clang turn them into SSE on a desktop
// and NEON on a phone with no intrinsics header and no target flag. Each lane is rounded as the same scalar
// expression would be, so four lanes give bit for bit what four scalar passes give (no fused multiply-add:
// the build targets no processor that has one by default).
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/mathf.h"

namespace engine {

using Float4 = float __attribute__((vector_size(16)));
// A comparison's result: every bit set in a lane where it holds, none where it does not.
using Mask4 = int __attribute__((vector_size(16)));

[[gnu::always_inline]] inline Float4 Splat4(float v) { return Float4{v, v, v, v}; }

// a where the mask is set, b elsewhere.
[[gnu::always_inline]] inline Float4 Select(Mask4 mask, Float4 a, Float4 b) {
  return __builtin_bit_cast(Float4, (__builtin_bit_cast(Mask4, a) & mask) | (__builtin_bit_cast(Mask4, b) & ~mask));
}

// The lanes of a mask whose lanes are each all set or all clear (a comparison's, or lanes set to -1), as bits
// 0..3 of a number.
[[gnu::always_inline]] inline int LaneBits(Mask4 mask) {
#if defined(__SSE__)
  return __builtin_ia32_movmskps(__builtin_bit_cast(Float4, mask));
#else
  return (mask[0] ? 1 : 0) | (mask[1] ? 2 : 0) | (mask[2] ? 4 : 0) | (mask[3] ? 8 : 0);
#endif
}
[[gnu::always_inline]] inline bool AnyLane(Mask4 mask) { return LaneBits(mask) != 0; }

[[gnu::always_inline]] inline Float4 Abs4(Float4 v) {
  constexpr int kAllButSign = 0x7fffffff;
  return __builtin_bit_cast(Float4,
                            __builtin_bit_cast(Mask4, v) & Mask4{kAllButSign, kAllButSign, kAllButSign, kAllButSign});
}

// Correctly rounded, as std::sqrt is.
[[gnu::always_inline]] inline Float4 Sqrt4(Float4 v) {
#if defined(__SSE__)
  return __builtin_ia32_sqrtps(v);
#else
  return Float4{std::sqrt(v[0]), std::sqrt(v[1]), std::sqrt(v[2]), std::sqrt(v[3])};
#endif
}

// Four vectors and four rotations, a component to a Float4. The helpers are inlined: as calls, passing
// four-lane values through memory cost more than the arithmetic. Each is its scalar namesake's expression
// (glm's vec3 dot and length, mathf's cross, turn of a vector, product, dot and normalisation).
struct Vec3x4 {
  Float4 x, y, z;
};
struct Quatx4 {
  Float4 w, x, y, z;
};

[[gnu::always_inline]] inline Vec3x4 operator+(const Vec3x4& a, const Vec3x4& b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
[[gnu::always_inline]] inline Vec3x4 operator-(const Vec3x4& a, const Vec3x4& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
[[gnu::always_inline]] inline Vec3x4 operator*(const Vec3x4& a, Float4 s) { return {a.x * s, a.y * s, a.z * s}; }

[[gnu::always_inline]] inline Quatx4 operator+(const Quatx4& a, const Quatx4& b) {
  return {a.w + b.w, a.x + b.x, a.y + b.y, a.z + b.z};
}
[[gnu::always_inline]] inline Quatx4 operator-(const Quatx4& a, const Quatx4& b) {
  return {a.w - b.w, a.x - b.x, a.y - b.y, a.z - b.z};
}
[[gnu::always_inline]] inline Quatx4 operator-(const Quatx4& q) { return {-q.w, -q.x, -q.y, -q.z}; }
[[gnu::always_inline]] inline Quatx4 operator*(const Quatx4& q, Float4 s) {
  return {q.w * s, q.x * s, q.y * s, q.z * s};
}

[[gnu::always_inline]] inline Float4 Dot3x4(const Vec3x4& a, const Vec3x4& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
[[gnu::always_inline]] inline Float4 Length3x4(const Vec3x4& v) { return Sqrt4(Dot3x4(v, v)); }
[[gnu::always_inline]] inline Vec3x4 Cross3x4(const Vec3x4& a, const Vec3x4& b) {
  return {a.y * b.z - b.y * a.z, a.z * b.x - b.z * a.x, a.x * b.y - b.x * a.y};
}
[[gnu::always_inline]] inline Vec3x4 Rotate3x4(const Quatx4& q, const Vec3x4& v) {
  const Vec3x4 axis{q.x, q.y, q.z};
  const Vec3x4 uv = Cross3x4(axis, v);
  const Vec3x4 uuv = Cross3x4(axis, uv);
  return v + ((uv * q.w) + uuv) * Splat4(2.0f);
}
[[gnu::always_inline]] inline Quatx4 Mulx4(const Quatx4& p, const Quatx4& q) {
  return {p.w * q.w - p.x * q.x - p.y * q.y - p.z * q.z, p.w * q.x + p.x * q.w + p.y * q.z - p.z * q.y,
          p.w * q.y + p.y * q.w + p.z * q.x - p.x * q.z, p.w * q.z + p.z * q.w + p.x * q.y - p.y * q.x};
}
// q with its sign turned where the mask is set: what a select between -q and q gives, for fewer steps.
[[gnu::always_inline]] inline Quatx4 NegateWhere(Mask4 mask, const Quatx4& q) {
  const Mask4 sign = mask & Mask4{INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN};
  auto flip = [&](Float4 v) { return __builtin_bit_cast(Float4, __builtin_bit_cast(Mask4, v) ^ sign); };
  return {flip(q.w), flip(q.x), flip(q.y), flip(q.z)};
}
[[gnu::always_inline]] inline Float4 Dotx4(const Quatx4& a, const Quatx4& b) {
  return (a.w * b.w + a.x * b.x) + (a.y * b.y + a.z * b.z);
}
[[gnu::always_inline]] inline Quatx4 Conjugatex4(const Quatx4& q) { return {q.w, -q.x, -q.y, -q.z}; }
[[gnu::always_inline]] inline Quatx4 Selectx4(Mask4 m, const Quatx4& a, const Quatx4& b) {
  return {Select(m, a.w, b.w), Select(m, a.x, b.x), Select(m, a.y, b.y), Select(m, a.z, b.z)};
}
[[gnu::always_inline]] inline Quatx4 Normalizex4(const Quatx4& q) {
  Float4 length = Sqrt4(Dotx4(q, q));
  Mask4 none = length <= 0.0f;
  if (!AnyLane(none)) {
    Float4 inverse = 1.0f / length;
    return {q.w * inverse, q.x * inverse, q.y * inverse, q.z * inverse};
  }
  Float4 inverse = 1.0f / Select(none, Splat4(1.0f), length);
  Quatx4 unit{q.w * inverse, q.x * inverse, q.y * inverse, q.z * inverse};
  return Selectx4(none, Quatx4{Splat4(1.0f), Splat4(0.0f), Splat4(0.0f), Splat4(0.0f)}, unit);
}
// One lane in or out.
[[gnu::always_inline]] inline void Put(Vec3x4& lanes, int i, const Vec3& v) {
  lanes.x[i] = v.x;
  lanes.y[i] = v.y;
  lanes.z[i] = v.z;
}
[[gnu::always_inline]] inline void Put(Quatx4& lanes, int i, const Quat& q) {
  lanes.w[i] = q.w;
  lanes.x[i] = q.x;
  lanes.y[i] = q.y;
  lanes.z[i] = q.z;
}
// Four rotations into the lanes, each read whole (a Quat keeps x, y, z, w in that order) and the four
// turned about with shuffles.
[[gnu::always_inline]] inline Quatx4 Gatherx4(const Quat& a, const Quat& b, const Quat& c, const Quat& d) {
  static_assert(sizeof(Quat) == sizeof(Float4) && offsetof(Quat, x) == 0 && offsetof(Quat, w) == 12);
  Float4 r0, r1, r2, r3;
  std::memcpy(&r0, &a, sizeof r0);
  std::memcpy(&r1, &b, sizeof r1);
  std::memcpy(&r2, &c, sizeof r2);
  std::memcpy(&r3, &d, sizeof r3);
  const Float4 xy01 = __builtin_shufflevector(r0, r1, 0, 4, 1, 5), xy23 = __builtin_shufflevector(r2, r3, 0, 4, 1, 5),
               zw01 = __builtin_shufflevector(r0, r1, 2, 6, 3, 7), zw23 = __builtin_shufflevector(r2, r3, 2, 6, 3, 7);
  return {__builtin_shufflevector(zw01, zw23, 2, 3, 6, 7), __builtin_shufflevector(xy01, xy23, 0, 1, 4, 5),
          __builtin_shufflevector(xy01, xy23, 2, 3, 6, 7), __builtin_shufflevector(zw01, zw23, 0, 1, 4, 5)};
}
// The other way: the lanes' four rotations, each as a Quat keeps it.
[[gnu::always_inline]] inline void Scatterx4(const Quatx4& q, Quat (&out)[4]) {
  static_assert(sizeof(Quat) == sizeof(Float4) && offsetof(Quat, x) == 0 && offsetof(Quat, w) == 12);
  const Float4 xy01 = __builtin_shufflevector(q.x, q.y, 0, 4, 1, 5), zw01 = __builtin_shufflevector(q.z, q.w, 0, 4, 1, 5),
               xy23 = __builtin_shufflevector(q.x, q.y, 2, 6, 3, 7), zw23 = __builtin_shufflevector(q.z, q.w, 2, 6, 3, 7);
  const Float4 lanes[4] = {__builtin_shufflevector(xy01, zw01, 0, 1, 4, 5), __builtin_shufflevector(xy01, zw01, 2, 3, 6, 7),
                           __builtin_shufflevector(xy23, zw23, 0, 1, 4, 5), __builtin_shufflevector(xy23, zw23, 2, 3, 6, 7)};
  std::memcpy(out, lanes, sizeof lanes);
}
[[gnu::always_inline]] inline Vec3 LaneOf(const Vec3x4& lanes, int i) {
  return Vec3(lanes.x[i], lanes.y[i], lanes.z[i]);
}
[[gnu::always_inline]] inline Quat LaneOf(const Quatx4& lanes, int i) {
  return Quat(lanes.w[i], lanes.x[i], lanes.y[i], lanes.z[i]);
}

}  // namespace engine
