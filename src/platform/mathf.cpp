// Scalar and rotation helpers; see mathf.h for the conventions.
#include "platform/mathf.h"

#include <algorithm>
#include <cmath>

namespace engine::mathf {

// Stateless helpers for interpolation, angles, damping and rotations; the caller of SmoothDamp
// keeps the velocity between calls. Public angles are in degrees and become radians only around
// the trigonometric calls. Repeat carries the angle code: DeltaAngle uses it to find the shorter
// way round, and the other angle helpers build on that. Vector helpers test a length before
// dividing by it, so degenerate input gives a defined result instead of NaN.
float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }

float InverseLerp(float a, float b, float v) {
  // An empty range has no fraction to return and would divide by zero. A reversed range works:
  // from 10 to 0, 2.5 gives 0.75.
  if (a == b) return 0.0f;
  return Clamp01((v - a) / (b - a));
}

float Repeat(float t, float length) {
  if (length <= 0.0f) return 0.0f;
  // floor, unlike truncation, wraps negative input upwards: -30 with length 360 gives 330. The
  // clamp absorbs rounding, which can still leave length itself as the result.
  return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float PingPong(float t, float length) {
  if (length <= 0.0f) return 0.0f;
  t = Repeat(t, length * 2.0f);
  // Folds the second half of the double period back down: with length 3, t = 4 gives 2.
  return length - std::fabs(t - length);
}

float DeltaAngle(float a, float b) {
  // From 350 to 10 the difference -340 wraps to 20; from 10 to 350 it wraps to 340 and then
  // becomes -20. Exactly half a turn stays +180.
  float d = Repeat(b - a, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  return d;
}

// The result is not wrapped: halfway from 350 to 10 is 360.
float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }

float MoveTowardsAngle(float a, float b, float maxDelta) {
  float d = DeltaAngle(a, b);
  // Within reach it returns b as given, since a + d may differ from b by whole turns.
  if (-maxDelta < d && d < maxDelta) return b;
  return MoveTowards(a, a + d, maxDelta);
}

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime, float maxSpeed) {
  // Game Programming Gems 4, ch. 1.10: a critically damped spring solved with a cheap exponential fit.
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float x = omega * deltaTime;
  float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float originalTarget = target;
  float maxChange = maxSpeed * smoothTime;
  // Limiting the distance is what limits the speed. The target moves with it, so the overshoot
  // test below needs the original one.
  change = Clamp(change, -maxChange, maxChange);
  target = current - change;
  float temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * exp;
  float output = target + (change + temp) * exp;
  // Never overshoot the target.
  if ((originalTarget - current > 0.0f) == (output > originalTarget)) {
    output = originalTarget;
    velocity = deltaTime > 0.0f ? (output - originalTarget) / deltaTime : 0.0f;
  }
  return output;
}

float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float deltaTime,
                      float maxSpeed) {
  // Moves the target to within half a turn of current, so 350 towards 10 damps towards 370 and the
  // result may pass 360.
  target = current + DeltaAngle(current, target);
  return SmoothDamp(current, target, velocity, smoothTime, deltaTime, maxSpeed);
}

float Sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }

bool Approximately(float a, float b) {
  // The tolerance is relative for large values, with a floor of 8e-6 that takes over below a
  // magnitude of 8.
  return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f * 8.0f);
}

Vec3 Lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * Clamp01(t); }

Vec3 MoveTowards(const Vec3& a, const Vec3& b, float maxDistance) {
  Vec3 d = b - a;
  float len = glm::length(d);
  // The zero test matters when maxDistance is negative: coincident points would otherwise divide
  // by zero.
  if (len <= maxDistance || len == 0.0f) return b;
  return a + d / len * maxDistance;
}

Vec3 SmoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime, float deltaTime) {
  return {SmoothDamp(current.x, target.x, velocity.x, smoothTime, deltaTime),
          SmoothDamp(current.y, target.y, velocity.y, smoothTime, deltaTime),
          SmoothDamp(current.z, target.z, velocity.z, smoothTime, deltaTime)};
}

Quat Identity() { return Quat(1, 0, 0, 0); }

Quat AngleAxis(float degrees, const Vec3& axis) {
  float len = glm::length(axis);
  if (len == 0.0f) return Identity();
  return glm::angleAxis(degrees * kDeg2Rad, axis / len);
}

Quat Euler(float x, float y, float z) {
  // The rightmost factor acts first: z, then x, then y. ToEuler relies on this order.
  return AngleAxis(y, {0, 1, 0}) * AngleAxis(x, {1, 0, 0}) * AngleAxis(z, {0, 0, 1});
}

Quat Euler(const Vec3& degrees) { return Euler(degrees.x, degrees.y, degrees.z); }

namespace {
// Radians as degrees in [0, 360): Repeat can round a value just under 0 up to 360 itself.
float WrapToDegrees(float rad) {
  float degrees = Repeat(rad * kRad2Deg, 360.0f);
  return degrees >= 360.0f ? 0.0f : degrees;
}
}  // namespace

Vec3 ToEuler(const Quat& qIn) {
  // Decompose R = Ry * Rx * Rz. Row/column names follow glm's column-major mat3 (m[col][row]).
  glm::mat3 m = glm::mat3_cast(glm::normalize(qIn));
  float sinX = -m[2][1];
  // Rounding can push the sine just past 1, where asin would return NaN.
  sinX = Clamp(sinX, -1.0f, 1.0f);
  float x = std::asin(sinX);
  float y, z;
  // Near a pitch of 90 degrees both atan2 arguments shrink towards zero and the yaw drawn from
  // them would be noise. The limit is reached at about 89.7 degrees.
  if (std::fabs(sinX) < 0.99999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock: fold the whole yaw into y.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.0f;
  }
  return {WrapToDegrees(x), WrapToDegrees(y), WrapToDegrees(z)};
}

// The same sines, cosines and products as AngleAxis(y, up) * AngleAxis(x, right) * AngleAxis(0, forward),
// the last being the identity (1, 0, 0, 0) exactly.
Quat EulerPitchYaw(float x, float y) {
  float halfX = x * kDeg2Rad * 0.5f, halfY = y * kDeg2Rad * 0.5f;
  float sx = std::sin(halfX), cx = std::cos(halfX);
  float sy = std::sin(halfY), cy = std::cos(halfY);
  Quat yaw(cy, 0.0f * sy, 1.0f * sy, 0.0f * sy);
  Quat pitch(cx, 1.0f * sx, 0.0f * sx, 0.0f * sx);
  return Mul(Mul(yaw, pitch), Quat(1.0f, 0.0f, 0.0f, 0.0f));
}

Vec2 ToEulerPitchYaw(const Quat& qIn) {
  glm::mat3 m = glm::mat3_cast(glm::normalize(qIn));
  float sinX = Clamp(-m[2][1], -1.0f, 1.0f);
  float x = std::asin(sinX);
  // Uses the same branches as ToEuler, so x and y agree with it; only the roll is left out.
  float y = std::fabs(sinX) < 0.99999f ? std::atan2(m[2][0], m[2][2]) : std::atan2(-m[0][2], m[0][0]);
  return {WrapToDegrees(x), WrapToDegrees(y)};
}

Quat LookRotation(const Vec3& direction, const Vec3& up) {
  float len = glm::length(direction);
  if (len < 1e-6f) return Identity();
  Vec3 f = direction / len;
  Vec3 r = glm::cross(up, f);
  // Catches a zero up as well. The fallback axis is chosen to be well away from f, so the new
  // cross product has a usable length.
  if (glm::length(r) < 1e-6f) {
    // Looking straight along up: any right vector perpendicular to f will do.
    r = glm::cross(std::fabs(f.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 0, 1), f);
  }
  r = glm::normalize(r);
  // f and r are perpendicular unit vectors, so u needs no normalizing.
  Vec3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);  // columns: right, up, forward
  return glm::normalize(glm::quat_cast(m));
}

Quat Slerp(const Quat& a, const Quat& b, float t) {
  // b and -b are the same rotation; flipping the sign on a negative dot takes the shorter arc.
  Quat bb = glm::dot(a, b) < 0.0f ? -b : b;
  return glm::normalize(glm::slerp(a, bb, Clamp01(t)));
}

Quat Lerp(const Quat& a, const Quat& b, float t) {
  t = Clamp01(t);
  Quat bb = glm::dot(a, b) < 0.0f ? -b : b;
  // Blending the components shortens the quaternion, hence the normalize. Unlike Slerp, the turn
  // does not run at constant speed.
  Quat q(a.w + (bb.w - a.w) * t, a.x + (bb.x - a.x) * t, a.y + (bb.y - a.y) * t, a.z + (bb.z - a.z) * t);
  return glm::normalize(q);
}

float Angle(const Quat& a, const Quat& b) {
  // The absolute value treats q and -q as equal, and the cap keeps acos in its domain. The dot is
  // the cosine of half the angle, so 0.7071 gives about 90 degrees.
  float d = std::min(std::fabs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
  return 2.0f * std::acos(d) * kRad2Deg;
}

float Angle(const Vec3& a, const Vec3& b) {
  float denom = glm::length(a) * glm::length(b);
  if (denom < 1e-12f) return 0.0f;
  return std::acos(Clamp(glm::dot(a, b) / denom, -1.0f, 1.0f)) * kRad2Deg;
}

Quat FromToRotation(const Vec3& from, const Vec3& to) {
  float lf = glm::length(from), lt = glm::length(to);
  if (lf < 1e-8f || lt < 1e-8f) return Quat(1, 0, 0, 0);
  Vec3 f = from / lf, t = to / lt;
  float d = glm::dot(f, t);
  if (d > 0.99999f) return Quat(1, 0, 0, 0);
  Vec3 axis = glm::cross(f, t);
  // With opposite vectors the cross product vanishes; any axis perpendicular to f then serves for
  // the half turn.
  if (glm::length(axis) < 1e-6f) axis = glm::cross(f, std::fabs(f.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 1, 0));
  return glm::angleAxis(std::acos(Clamp(d, -1.0f, 1.0f)), glm::normalize(axis));
}

Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
  float angle = Angle(from, to);
  // Avoids dividing by zero below. With 90 degrees between them and a limit of 30, t is one third;
  // the cap at 1 prevents passing the goal.
  if (angle == 0.0f) return to;
  return Slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

}  // namespace engine::mathf
