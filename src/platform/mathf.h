// Scalar and rotation helpers shared by the whole game. The world is Y-up, Z-forward, X-right; Euler angles
// are degrees applied Z, then X, then Y, which is the order the scene data and the tuning were written in.
#pragma once

#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

namespace mathf {

inline constexpr float kPi = 3.14159265358979f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

// Inline: the rider's clips and IK clamp hundreds of times a frame.
inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
// a + (b - a) * t with t clamped to 0..1.
float Lerp(float a, float b, float t);
float LerpUnclamped(float a, float b, float t);
float InverseLerp(float a, float b, float v);
// Like Lerp, but along the shortest arc between two angles in degrees.
float LerpAngle(float a, float b, float t);
// Moves a towards b by at most maxDelta, never past b. Inline: an animator moves each layer's weight with it
// every frame.
inline float MoveTowards(float a, float b, float maxDelta) {
  if (std::fabs(b - a) <= maxDelta) return b;
  return a + (b - a >= 0.0f ? maxDelta : -maxDelta);
}
float MoveTowardsAngle(float a, float b, float maxDelta);
// t wrapped into 0..length (always non-negative for length > 0).
float Repeat(float t, float length);
// t folded back and forth between 0 and length.
float PingPong(float t, float length);
// Signed shortest difference b - a in degrees, in -180..180.
float DeltaAngle(float a, float b);
// Critically damped approach; velocity is the caller's state between calls. deltaTime must be > 0.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = 1e30f);
float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float deltaTime,
                      float maxSpeed = 1e30f);
float Sign(float v);  // 1 for v >= 0, else -1
bool Approximately(float a, float b);

Vec3 Lerp(const Vec3& a, const Vec3& b, float t);
Vec3 MoveTowards(const Vec3& a, const Vec3& b, float maxDistance);
Vec3 SmoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime, float deltaTime);

Quat Identity();
// Degrees, applied Z, then X, then Y.
Quat Euler(float x, float y, float z);
Quat Euler(const Vec3& degrees);
// Inverse of Euler: each component in 0..360.
Vec3 ToEuler(const Quat& q);
// Euler(x, y, 0) and ToEuler(q)'s x and y, to the bit, without the roll's trigonometry: for views that
// only pitch and turn, every frame.
Quat EulerPitchYaw(float x, float y);
Vec2 ToEulerPitchYaw(const Quat& q);
Quat AngleAxis(float degrees, const Vec3& axis);
// Rotation whose forward (+Z) looks along direction with up as close to the given up as possible.
Quat LookRotation(const Vec3& direction, const Vec3& up = Vec3(0, 1, 0));
Quat Slerp(const Quat& a, const Quat& b, float t);  // t clamped to 0..1
Quat Lerp(const Quat& a, const Quat& b, float t);   // normalised, shortest way, t clamped
Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees);
// The shortest rotation turning direction from onto direction to (neither need be unit length; a half
// turn picks an axis across from).
Quat FromToRotation(const Vec3& from, const Vec3& to);
float Angle(const Quat& a, const Quat& b);  // degrees between two rotations
float Angle(const Vec3& a, const Vec3& b);  // degrees between two directions

// glm's own quaternion product, turn of a vector, dot product and normalisation, to the bit, written
// out so that they are inlined: at -O2 the compiler keeps glm's as calls, which in the rider's clips and
// IK (hundreds a frame) cost more than the arithmetic.
[[gnu::always_inline]] inline Quat Mul(const Quat& p, const Quat& q) {
  return Quat(p.w * q.w - p.x * q.x - p.y * q.y - p.z * q.z, p.w * q.x + p.x * q.w + p.y * q.z - p.z * q.y,
              p.w * q.y + p.y * q.w + p.z * q.x - p.x * q.z, p.w * q.z + p.z * q.w + p.x * q.y - p.y * q.x);
}
[[gnu::always_inline]] inline Vec3 Cross(const Vec3& a, const Vec3& b) {
  return Vec3(a.y * b.z - b.y * a.z, a.z * b.x - b.z * a.x, a.x * b.y - b.x * a.y);
}
[[gnu::always_inline]] inline Vec3 Rotate(const Quat& q, const Vec3& v) {
  const Vec3 axis(q.x, q.y, q.z);
  const Vec3 uv = Cross(axis, v);
  const Vec3 uuv = Cross(axis, uv);
  return v + ((uv * q.w) + uuv) * 2.0f;
}
[[gnu::always_inline]] inline float Dot(const Quat& a, const Quat& b) {
  return (a.w * b.w + a.x * b.x) + (a.y * b.y + a.z * b.z);
}
[[gnu::always_inline]] inline Quat Normalize(const Quat& q) {
  float length = std::sqrt(Dot(q, q));
  if (length <= 0.0f) return Quat(1.0f, 0.0f, 0.0f, 0.0f);
  float inverse = 1.0f / length;
  return Quat(q.w * inverse, q.x * inverse, q.y * inverse, q.z * inverse);
}

}  // namespace mathf
}  // namespace engine
