// SolveTwoBoneIK's steps, written once for four lanes: every product and sum in the same order as there, so
// each lane rounds as the scalar solve does; its branches become masks, and the two rare ones (a limb
// swung nearly half a turn, an end turned only part of the way) are done lane by lane as there.
#include "platform/two_bone_ik_lanes.h"

#include "platform/float4.h"

namespace engine {
namespace {

[[gnu::always_inline]] inline Float4 Clampx4(Float4 v, Float4 lo, Float4 hi) {
  return Select(v < lo, lo, Select(v > hi, hi, v));
}

// Cos and sin of half the angle whose cosine is c, and the turn about axis from the angle with cosine now to
// the one with cosine wanted.
[[gnu::always_inline]] inline Quatx4 TurnBetweenx4(Float4 now, Float4 wanted, const Vec3x4& axis) {
  const Float4 minusOne = Splat4(-1.0f), one = Splat4(1.0f);
  Float4 n = Clampx4(now, minusOne, one), w = Clampx4(wanted, minusOne, one);
  Float4 nCos = Sqrt4(0.5f * (1.0f + n)), nSin = Sqrt4(0.5f * (1.0f - n));
  Float4 wCos = Sqrt4(0.5f * (1.0f + w)), wSin = Sqrt4(0.5f * (1.0f - w));
  Float4 s = wSin * nCos - wCos * nSin;
  return {wCos * nCos + wSin * nSin, axis.x * s, axis.y * s, axis.z * s};
}

}  // namespace

void SolveTwoBoneIKLanes(const std::array<TwoBoneIKLimb, 4>& limbs) {
  // Lanes left alone keep an identity pose and no weight: they run through harmlessly and are not written.
  const Quatx4 identity{Splat4(1.0f), Splat4(0.0f), Splat4(0.0f), Splat4(0.0f)};
  Vec3x4 origin{}, a{}, lowerOffset{}, endOffset{}, target{};
  Float4 weight{}, rotationWeight{};
  Mask4 active{};
  // The rotations are gathered whole, four at a time, after the lanes are known.
  const Quat none(1.0f, 0.0f, 0.0f, 0.0f);
  std::array<Quat, 4> frames, goals, upperNow, lowerNow, endNow;
  for (int i = 0; i < 4; ++i) {
    const TwoBoneIKLimb& l = limbs[static_cast<size_t>(i)];
    const size_t k = static_cast<size_t>(i);
    frames[k] = goals[k] = upperNow[k] = lowerNow[k] = endNow[k] = none;
    float w = mathf::Clamp01(l.weight), rw = mathf::Clamp01(l.rotationWeight);
    if (!l.upper || !l.lower || !l.end || (w <= 0.0f && rw <= 0.0f)) continue;
    active[i] = -1;
    weight[i] = w;
    rotationWeight[i] = rw;
    Put(origin, i, l.parentPosition);
    Put(target, i, l.target);
    Put(a, i, l.upper->localPosition());
    Put(lowerOffset, i, l.lower->localPosition());
    Put(endOffset, i, l.end->localPosition());
    frames[k] = l.parentRotation;
    goals[k] = l.endRotation;
    upperNow[k] = l.upper->localRotation();
    lowerNow[k] = l.lower->localRotation();
    endNow[k] = l.end->localRotation();
  }
  if (!AnyLane(active)) return;
  const Quatx4 frame = Gatherx4(frames[0], frames[1], frames[2], frames[3]),
               endGoal = Gatherx4(goals[0], goals[1], goals[2], goals[3]),
               upperRotation = Gatherx4(upperNow[0], upperNow[1], upperNow[2], upperNow[3]),
               lowerRotation = Gatherx4(lowerNow[0], lowerNow[1], lowerNow[2], lowerNow[3]),
               endRotation = Gatherx4(endNow[0], endNow[1], endNow[2], endNow[3]);

  const Quatx4 toParent = Conjugatex4(frame);
  Quatx4 qa = upperRotation;
  Quatx4 qb = Mulx4(qa, lowerRotation);
  Vec3x4 ab = Rotate3x4(qa, lowerOffset), bc = Rotate3x4(qb, endOffset);
  Vec3x4 ac = ab + bc;
  Float4 lab = Length3x4(ab), lcb = Length3x4(bc);
  const Mask4 solve = active & (weight > 0.0f) & (lab > 1e-5f) & (lcb > 1e-5f);
  Quatx4 upperTurned = qa, lowerTurned = lowerRotation;
  if (AnyLane(solve)) {
    Vec3x4 c = a + ac;
    Vec3x4 goal = Rotate3x4(toParent, target - origin);
    Vec3x4 at = (c + (goal - c) * weight) - a;
    Float4 reachWanted = Length3x4(at);
    constexpr float kSlack = 1e-4f;
    Float4 lat = Clampx4(reachWanted, Abs4(lab - lcb) + kSlack, lab + lcb - kSlack);
    Vec3x4 axis = Cross3x4(ac, ab);
    Float4 axisLength = Length3x4(axis);
    Mask4 straight = axisLength < 1e-6f;
    if (AnyLane(straight & solve)) {
      Vec3x4 across = Rotate3x4(qb, Vec3x4{Splat4(1.0f), Splat4(0.0f), Splat4(0.0f)});
      axis = {Select(straight, across.x, axis.x), Select(straight, across.y, axis.y),
              Select(straight, across.z, axis.z)};
      axisLength = Select(straight, Length3x4(across), axisLength);
    }
    axis = {axis.x / axisLength, axis.y / axisLength, axis.z / axisLength};
    Float4 lac = Length3x4(ac);
    Float4 rootNow = Select(lac > 1e-6f, Dot3x4(ac, ab) / (lac * lab), Splat4(1.0f));
    Float4 midNow = -Dot3x4(ab, bc) / (lab * lcb);
    Float4 rootWanted = (lcb * lcb - lab * lab - lat * lat) / (-2.0f * lab * lat);
    Float4 midWanted = (lat * lat - lab * lab - lcb * lcb) / (-2.0f * lab * lcb);
    Quatx4 bend = TurnBetweenx4(midNow, midWanted, axis);
    Quatx4 swing = TurnBetweenx4(rootNow, rootWanted, axis);
    // Then the whole limb onto the target: the shortest turn from the half-way vector, none at all within a
    // quarter of a degree.
    Vec3x4 reach = Rotate3x4(swing, ab + Rotate3x4(bend, bc));
    Float4 reachLength = Length3x4(reach);
    Mask4 onto = solve & (reachLength > 1e-6f) & (reachWanted > 1e-6f);
    Float4 lengths = reachLength * reachWanted;
    Float4 d = Dot3x4(reach, at);
    Mask4 aligned = d > 0.99999f * lengths;
    Mask4 opposite = d < -0.999f * lengths;
    Vec3x4 across = Cross3x4(reach, at);
    Quatx4 toTarget = Normalizex4(Quatx4{lengths + d, across.x, across.y, across.z});
    toTarget = Selectx4(aligned, identity, toTarget);
    if (AnyLane(onto & opposite & ~aligned)) {
      // Nearly opposite, the half-way vector says nothing about the axis.
      for (int i = 0; i < 4; ++i)
        if (onto[i] && opposite[i] && !aligned[i])
          Put(toTarget, i, mathf::FromToRotation(LaneOf(reach, i), LaneOf(at, i)));
    }
    Quatx4 turn = Selectx4(onto, Mulx4(toTarget, swing), swing);
    Vec3x4 bendAxisInUpper = Rotate3x4(Conjugatex4(qa), Vec3x4{bend.x, bend.y, bend.z});
    Quatx4 bendInUpper{bend.w, bendAxisInUpper.x, bendAxisInUpper.y, bendAxisInUpper.z};
    Quatx4 lowerTurn = Mulx4(bendInUpper, lowerRotation);
    Quatx4 upperTurn = Mulx4(turn, qa);
    // The bones keep their rotations normalised (these are what they keep), and the end's turn below starts
    // from them.
    upperTurned = Normalizex4(upperTurn);
    lowerTurned = Normalizex4(lowerTurn);
    qb = Selectx4(solve, Mulx4(upperTurned, lowerTurned), qb);
  }
  const Mask4 turnEnd = active & (rotationWeight > 0.0f);
  Quatx4 endTurned = endRotation;
  if (AnyLane(turnEnd)) {
    Quatx4 wanted = Mulx4(toParent, endGoal);
    for (int i = 0; i < 4; ++i)
      if (turnEnd[i] && !(rotationWeight[i] >= 1.0f))
        Put(wanted, i,
            mathf::Slerp(mathf::Mul(LaneOf(qb, i), LaneOf(endRotation, i)), LaneOf(wanted, i), rotationWeight[i]));
    endTurned = Normalizex4(Mulx4(Conjugatex4(qb), wanted));
  }
  // Normalised above as setLocalRotation would, four at once.
  Quat uppers[4], lowers[4], ends[4];
  Scatterx4(upperTurned, uppers);
  Scatterx4(lowerTurned, lowers);
  Scatterx4(endTurned, ends);
  for (int i = 0; i < 4; ++i) {
    const TwoBoneIKLimb& l = limbs[static_cast<size_t>(i)];
    if (solve[i]) {
      l.upper->setLocalUnitRotation(uppers[i]);
      l.lower->setLocalUnitRotation(lowers[i]);
    }
    if (turnEnd[i]) l.end->setLocalUnitRotation(ends[i]);
  }
}

}  // namespace engine
