// Sampling glTF clips, mixing layers, and the Animate phase that writes poses to node objects.
#include "platform/animation.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/fields.h"
#include "platform/mathf.h"

namespace engine {
namespace {

using Interpolation = AnimationChannel::Interpolation;
using Path = AnimationChannel::Path;

Quat AsQuat(const Vec4& v) { return Quat(v.w, v.x, v.y, v.z); }

// Mixes b into a by t along the shorter way, at an even pace (keys may be far apart). Rotations a few
// degrees apart (neighbouring keys of a baked clip, layers of one posture) take the normalised straight
// line, which differs from the arc by far less than a skin can show and skips acos and sin: with a rider's
// twenty bones in six layers, sampling was most of what the rider cost.
[[gnu::noinline]] Quat FarSlerp(const Quat& a, const Quat& b, float t) { return glm::normalize(glm::slerp(a, b, t)); }
inline Quat Slerp(const Quat& a, const Quat& b, float t) {
  constexpr float kNearlySame = 0.998f;  // cos of half the angle: within about 7 degrees
  float d = mathf::Dot(a, b);
  Quat to = d < 0.0f ? -b : b;
  if (std::fabs(d) > kNearlySame) return mathf::Normalize(a + (to - a) * t);
  return FarSlerp(a, b, t);
}

// Mixes a layer's rotation over the pose below by weight: the normalised straight line, with no
// trigonometry. A weight says how much of a pose shows, not a pace to keep, and for postures of one rider
// (well under 90 degrees apart) the line bends from the arc by less than a skin can show.
inline Quat Blend(const Quat& a, const Quat& b, float t) {
  Quat to = mathf::Dot(a, b) < 0.0f ? -b : b;
  return mathf::Normalize(a + (to - a) * t);
}

// Finds where t falls among the timeline's keys (clamped to them). The key found last time and the one
// after it are tried before the search, when remembered is set.
void Locate(ClipCursor::Timeline& line, const std::vector<float>& times, float t, bool remembered) {
  if (times.size() == 1 || t <= times.front()) {
    line.at = line.next = 0;
    return;
  }
  if (t >= times.back()) {
    line.at = line.next = static_cast<std::uint32_t>(times.size() - 1);
    return;
  }
  // times.front() < t < times.back() here, so the key found lies before the last.
  auto within = [&](size_t k) { return k + 1 < times.size() && times[k] <= t && t < times[k + 1]; };
  size_t next;
  if (remembered && within(line.key)) {
    next = size_t{line.key} + 1;
  } else if (remembered && within(size_t{line.key} + 1)) {
    next = size_t{line.key} + 2;
  } else {
    next = static_cast<size_t>(std::upper_bound(times.begin(), times.end(), t) - times.begin());
  }
  size_t key = next - 1;
  line.key = line.at = static_cast<std::uint32_t>(key);
  line.next = static_cast<std::uint32_t>(next);
  float span = times[next] - times[key];
  line.share = span > 0.0f ? (t - times[key]) / span : 0.0f;
}

// The channel's value where its timeline was located.
Vec4 SampleChannel(const AnimationChannel& c, const ClipCursor::Timeline& line) {
  bool cubic = c.interpolation == Interpolation::CubicSpline;
  auto value = [&](size_t key) { return c.values[cubic ? key * 3 + 1 : key]; };
  size_t key = line.at, next = line.next;
  if (key == next) return value(key);
  float u = line.share;
  switch (c.interpolation) {
    case Interpolation::Step:
      return value(key);
    case Interpolation::Linear:
      if (c.path == Path::Rotation) {
        Quat q = Slerp(AsQuat(value(key)), AsQuat(value(next)), u);
        return Vec4(q.x, q.y, q.z, q.w);
      }
      return value(key) + (value(next) - value(key)) * u;
    case Interpolation::CubicSpline: {
      // Hermite between the keys; tangents are per second, so they scale by the gap.
      float span = c.times[next] - c.times[key];
      float u2 = u * u, u3 = u2 * u;
      Vec4 p0 = c.values[key * 3 + 1], m0 = c.values[key * 3 + 2] * span;
      Vec4 p1 = c.values[next * 3 + 1], m1 = c.values[next * 3] * span;
      Vec4 v = (2 * u3 - 3 * u2 + 1) * p0 + (u3 - 2 * u2 + u) * m0 + (-2 * u3 + 3 * u2) * p1 + (u3 - u2) * m1;
      if (c.path == Path::Rotation) {
        float length = glm::length(v);
        if (length > 1e-8f) v /= length;
      }
      return v;
    }
  }
  return value(key);
}

// The channel's value wherever it is sampled, if every key holds the same one (a bone a clip keeps still).
// What a prepared channel needs each frame (ClipCursor::kindOf).
enum ChannelKind : std::uint8_t { kNothing, kHeld, kTurn, kOther };

bool Steady(const AnimationChannel& c) {
  if (c.times.empty() || c.values.empty() || c.interpolation == Interpolation::CubicSpline) return false;
  for (const Vec4& v : c.values)
    if (v != c.values.front()) return false;
  return true;
}

// Mixes a channel's value into the node's pose by weight w (0..1].
[[gnu::always_inline]] inline void Mix(NodePose& p, Path path, const Vec4& v, float w) {
  switch (path) {
    case Path::Translation:
      p.position = glm::mix(p.position, Vec3(v), w);
      break;
    case Path::Rotation:
      p.rotation = w >= 1.0f ? AsQuat(v) : Blend(p.rotation, AsQuat(v), w);
      break;
    case Path::Scale:
      p.scale = glm::mix(p.scale, Vec3(v), w);
      break;
  }
}

// A prepared clip's channels, their timelines located: a baked clip's turns (nearly every channel a rider
// has) are read as quaternions and mixed straight in; the rest go the general way.
void MixPrepared(const ModelAnimation& clip, const ClipCursor& cursor, std::span<NodePose> pose, float w,
                 std::span<std::uint8_t> touched) {
  const bool whole = w >= 1.0f;
  for (size_t i = 0; i < clip.channels.size(); ++i) {
    const AnimationChannel& c = clip.channels[i];
    const std::uint8_t kind = cursor.kindOf[i];
    const size_t node = static_cast<size_t>(c.node);  // a negative node wraps past every pose
    if (kind == kNothing || node >= pose.size()) continue;
    NodePose& p = pose[node];
    if (kind == kTurn) {
      const ClipCursor::Timeline& line = cursor.timelines[cursor.timelineOf[i]];
      Quat q = AsQuat(c.values[line.at]);
      if (line.next != line.at) q = Slerp(q, AsQuat(c.values[line.next]), line.share);
      p.rotation = whole ? q : Blend(p.rotation, q, w);
    } else {
      Mix(p, c.path, kind == kHeld ? c.values.front() : SampleChannel(c, cursor.timelines[cursor.timelineOf[i]]), w);
    }
    if (node < touched.size()) touched[node] = 1;
  }
}

// Slerp and Blend above, four lanes at once; lanes mixed the long way round go one by one as there.
Quatx4 SlerpLanes(const Quatx4& a, const Quatx4& b, float t, Mask4 lanes) {
  constexpr float kNearlySame = 0.998f;
  Float4 d = Dotx4(a, b);
  Quatx4 to = NegateWhere(d < 0.0f, b);
  Quatx4 q = Normalizex4(a + (to - a) * Splat4(t));
  Mask4 far = lanes & ~(Abs4(d) > kNearlySame);
  if (AnyLane(far))
    for (int i = 0; i < 4; ++i)
      if (far[i]) Put(q, i, FarSlerp(LaneOf(a, i), LaneOf(b, i), t));
  return q;
}
Quatx4 BlendLanes(const Quatx4& a, const Quatx4& b, float t) {
  Quatx4 to = NegateWhere(Dotx4(a, b) < 0.0f, b);
  return Normalizex4(a + (to - a) * Splat4(t));
}

// A channel no block samples, mixed in as MixPrepared or a fresh search would; its rotation is kept in the
// lanes.
void MixOne(NodePose& p, Quatx4& turns, int lane, Path path, const Vec4& v, float w) {
  if (path != Path::Rotation) {
    Mix(p, path, v, w);
    return;
  }
  NodePose turned;
  turned.rotation = LaneOf(turns, lane);
  Mix(turned, path, v, w);
  Put(turns, lane, turned.rotation);
}

// The blocks of a prepared clip, their timelines located.
void MixBlocks(const ClipCursor& cursor, std::span<Quatx4> turns, float w, std::span<std::uint8_t> touched) {
  const bool whole = w >= 1.0f;
  for (const ClipCursor::TurnBlock& b : cursor.blocks) {
    if (b.group >= turns.size()) continue;
    const Quatx4* keys = cursor.turnKeys.data() + b.keys;
    Quatx4 q;
    if (b.timeline == ClipCursor::kSteady) {
      q = keys[0];
    } else {
      const ClipCursor::Timeline& line = cursor.timelines[b.timeline];
      q = keys[line.at];
      if (line.next != line.at) {
        const Quatx4 mixed = SlerpLanes(q, keys[line.next], line.share, b.lanes & ~b.held);
        q = AnyLane(b.held) ? Selectx4(b.held, q, mixed) : mixed;
      }
    }
    Quatx4& p = turns[b.group];
    if (!whole) q = BlendLanes(p, q, w);
    p = LaneBits(b.lanes) == 0xf ? q : Selectx4(b.lanes, q, p);
    const size_t first = size_t{b.group} * 4;
    if (first + 4 <= touched.size()) {
      std::uint32_t flags;
      std::memcpy(&flags, touched.data() + first, 4);
      flags |= b.marks;
      std::memcpy(touched.data() + first, &flags, 4);
    } else {
      for (size_t i = 0; i < 4; ++i)
        if (b.lanes[i] && first + i < touched.size()) touched[first + i] = 1;
    }
  }
}

// Any of the four touched flags from first on (touched_ is kept a whole number of groups long).
inline bool GroupTouched(const std::vector<std::uint8_t>& touched, size_t first) {
  std::uint32_t flags;
  std::memcpy(&flags, touched.data() + first, 4);
  return flags != 0;
}

}  // namespace

void ClipCursor::Prepare(const ModelAnimation& clip) {
  timelines.clear();
  blocks.clear();
  turnKeys.clear();
  inBlock.clear();
  unblocked.clear();
  timelineOf.assign(clip.channels.size(), kSteady);
  kindOf.assign(clip.channels.size(), kNothing);
  for (size_t i = 0; i < clip.channels.size(); ++i) {
    const AnimationChannel& c = clip.channels[i];
    if (c.times.empty()) continue;
    if (Steady(c)) {
      kindOf[i] = kHeld;
      continue;
    }
    kindOf[i] = c.path == Path::Rotation && c.interpolation == Interpolation::Linear ? kTurn : kOther;
    size_t line = 0;
    while (line < timelines.size() && clip.channels[timelines[line].channel].times != c.times) ++line;
    if (line == kSteady || i >= kSteady) {  // more than any clip has: every channel is searched alone
      timelineOf.clear();
      kindOf.clear();
      return;
    }
    if (line == timelines.size()) timelines.push_back(Timeline{static_cast<std::uint16_t>(i)});
    timelineOf[i] = static_cast<std::uint16_t>(line);
  }
  PrepareBlocks(clip);
}

// A rotation goes into a block when it is the first the clip gives its node (a later one for the same node
// is mixed after it, as the clip orders them), its keys are read straight (a linear turn or a held value)
// and there are as many values as keys. Turns on one timeline share blocks; held values join any block of
// their nodes, or one of their own.
void ClipCursor::PrepareBlocks(const ModelAnimation& clip) {
  blocks.clear();
  turnKeys.clear();
  inBlock.assign(clip.channels.size(), 0);
  constexpr size_t kMostGroups = 0xffffu;
  std::vector<std::uint8_t> turned;  // per node: some earlier channel rotates it
  auto firstTurn = [&](const AnimationChannel& c) {
    size_t node = static_cast<size_t>(c.node);
    if (c.node < 0 || node / 4 >= kMostGroups) return false;
    if (node >= turned.size()) turned.resize(node + 1, 0);
    bool first = !turned[node];
    turned[node] = 1;
    return first;
  };
  auto blockFor = [&](std::uint16_t timeline, std::uint16_t group, size_t keys) -> TurnBlock& {
    for (TurnBlock& b : blocks)
      if (b.timeline == timeline && b.group == group) return b;
    blocks.push_back(TurnBlock{timeline, group, Mask4{}, Mask4{}, static_cast<std::uint32_t>(turnKeys.size())});
    turnKeys.resize(turnKeys.size() + keys, Quatx4{});
    return blocks.back();
  };
  auto timelineKeys = [&](std::uint16_t line) { return clip.channels[timelines[line].channel].times.size(); };
  std::vector<size_t> held;
  for (size_t i = 0; i < clip.channels.size(); ++i) {
    const AnimationChannel& c = clip.channels[i];
    if (c.path != Path::Rotation || kindOf[i] == kNothing || !firstTurn(c)) continue;
    if (kindOf[i] == kHeld && !c.values.empty()) held.push_back(i);
    if (kindOf[i] != kTurn || c.values.size() < c.times.size()) continue;
    size_t node = static_cast<size_t>(c.node);
    TurnBlock& b = blockFor(timelineOf[i], static_cast<std::uint16_t>(node / 4), timelineKeys(timelineOf[i]));
    int lane = static_cast<int>(node % 4);
    b.lanes[lane] = -1;
    for (size_t k = 0; k < c.times.size(); ++k) Put(turnKeys[b.keys + k], lane, AsQuat(c.values[k]));
    inBlock[i] = 1;
  }
  for (size_t i : held) {
    const AnimationChannel& c = clip.channels[i];
    size_t node = static_cast<size_t>(c.node);
    auto group = static_cast<std::uint16_t>(node / 4);
    int lane = static_cast<int>(node % 4);
    TurnBlock* b = nullptr;
    for (TurnBlock& x : blocks)
      if (x.group == group && !x.lanes[lane]) b = &x;
    if (!b) b = &blockFor(kSteady, group, 1);
    size_t keys = b->timeline == kSteady ? 1 : timelineKeys(b->timeline);
    b->lanes[lane] = -1;
    b->held[lane] = -1;
    for (size_t k = 0; k < keys; ++k) Put(turnKeys[b->keys + k], lane, AsQuat(c.values.front()));
    inBlock[i] = 1;
  }
  for (TurnBlock& b : blocks) {
    std::uint8_t bytes[4];
    for (int lane = 0; lane < 4; ++lane) bytes[lane] = b.lanes[lane] ? 1 : 0;
    std::memcpy(&b.marks, bytes, 4);
  }
  unblocked.clear();
  for (size_t i = 0; i < clip.channels.size(); ++i)
    if (!inBlock[i] && kindOf[i] != kNothing) unblocked.push_back(static_cast<std::uint16_t>(i));
}

void SampleClip(const ModelAnimation& clip, float time, std::span<NodePose> pose, float weight,
                std::span<std::uint8_t> touched, ClipCursor* cursor) {
  float w = mathf::Clamp01(weight);
  if (w <= 0.0f) return;
  if (cursor && cursor->timelineOf.size() == clip.channels.size() && cursor->kindOf.size() == clip.channels.size()) {
    for (ClipCursor::Timeline& line : cursor->timelines) Locate(line, clip.channels[line.channel].times, time, true);
    MixPrepared(clip, *cursor, pose, w, touched);
    return;
  }
  for (size_t i = 0; i < clip.channels.size(); ++i) {
    const AnimationChannel& c = clip.channels[i];
    if (c.node < 0 || static_cast<size_t>(c.node) >= pose.size() || c.times.empty()) continue;
    ClipCursor::Timeline alone;
    Locate(alone, c.times, time, false);
    Mix(pose[static_cast<size_t>(c.node)], c.path, SampleChannel(c, alone), w);
    if (static_cast<size_t>(c.node) < touched.size()) touched[static_cast<size_t>(c.node)] = 1;
  }
}

void SampleClipLanes(const ModelAnimation& clip, float time, std::span<NodePose> pose, std::span<Quatx4> turns,
                     float weight, std::span<std::uint8_t> touched, ClipCursor* cursor) {
  float w = mathf::Clamp01(weight);
  if (w <= 0.0f) return;
  const bool prepared = cursor && cursor->timelineOf.size() == clip.channels.size() &&
                        cursor->kindOf.size() == clip.channels.size() &&
                        cursor->inBlock.size() == clip.channels.size() && clip.channels.size() <= ClipCursor::kSteady;
  if (prepared) {
    for (ClipCursor::Timeline& line : cursor->timelines) Locate(line, clip.channels[line.channel].times, time, true);
    MixBlocks(*cursor, turns, w, touched);
  }
  const size_t count = prepared ? cursor->unblocked.size() : clip.channels.size();
  for (size_t n = 0; n < count; ++n) {
    const size_t i = prepared ? cursor->unblocked[n] : n;
    const AnimationChannel& c = clip.channels[i];
    const size_t node = static_cast<size_t>(c.node);  // a negative node wraps past every pose
    if (node >= pose.size() || c.times.empty()) continue;
    Vec4 v;
    if (prepared) {
      v = cursor->kindOf[i] == kHeld ? c.values.front() : SampleChannel(c, cursor->timelines[cursor->timelineOf[i]]);
    } else {
      ClipCursor::Timeline alone;
      Locate(alone, c.times, time, false);
      v = SampleChannel(c, alone);
    }
    MixOne(pose[node], turns[node / 4], static_cast<int>(node % 4), c.path, v, w);
    if (node < touched.size()) touched[node] = 1;
  }
}

// ---- Animation -------------------------------------------------------------------------------------------

Animation::Layer* Animation::At(int layer) {
  return layer >= 0 && layer < kLayers ? &layers_[static_cast<size_t>(layer)] : nullptr;
}
const Animation::Layer* Animation::At(int layer) const {
  return layer >= 0 && layer < kLayers ? &layers_[static_cast<size_t>(layer)] : nullptr;
}

bool Animation::Bind() {
  if (model_ && model_->asset()) return true;
  Model* m = model ? model.get() : GetComponent<Model>();
  if (!m || !m->asset()) return false;
  model_ = m;
  pose_.clear();
  for (const ModelNode& n : m->asset()->nodes) pose_.push_back(NodePose{n.translation, n.rotation, n.scale});
  const Quatx4 identity{Splat4(1.0f), Splat4(0.0f), Splat4(0.0f), Splat4(0.0f)};
  restTurns_.assign((pose_.size() + 3) / 4, identity);
  for (size_t i = 0; i < pose_.size(); ++i) Put(restTurns_[i / 4], static_cast<int>(i % 4), pose_[i].rotation);
  turns_ = restTurns_;
  touched_.assign(restTurns_.size() * 4, 0);  // whole groups: a block marks its four at once
  poseTurnsStale_ = false;
  std::vector<std::uint8_t> movable(pose_.size(), 0);
  for (const ModelAnimation& clip : m->asset()->animations)
    for (const AnimationChannel& c : clip.channels)
      if (c.path != AnimationChannel::Path::Rotation && c.node >= 0 && static_cast<size_t>(c.node) < movable.size())
        movable[static_cast<size_t>(c.node)] = 1;
  movable_.clear();
  for (size_t i = 0; i < movable.size(); ++i)
    if (movable[i]) movable_.push_back(static_cast<std::uint16_t>(i));
  bonesAt_ = ~std::uint64_t{0};
  return true;
}

const std::vector<NodePose>& Animation::pose() const {
  if (poseTurnsStale_) {
    for (size_t i = 0; i < pose_.size(); ++i) pose_[i].rotation = LaneOf(turns_[i / 4], static_cast<int>(i % 4));
    poseTurnsStale_ = false;
  }
  return pose_;
}

bool Animation::Play(std::string_view clipName, WrapMode mode, float weight, int layer) {
  Layer* l = At(layer);
  if (!l) {
    Log("animation on '" + name() + "': no layer " + std::to_string(layer));
    return false;
  }
  int index = Bind() ? model_->asset()->FindAnimation(clipName) : -1;
  if (index < 0) {
    Log("animation on '" + name() + "': no clip '" + std::string(clipName) + "'");
    return false;
  }
  *l = Layer{index, 0.0f, 1.0f, mathf::Clamp01(weight), mode, false};
  cursors_[static_cast<size_t>(layer)].Prepare(model_->asset()->animations[static_cast<size_t>(index)]);
  return true;
}

void Animation::Stop(int layer) {
  if (Layer* l = At(layer)) *l = Layer{};
}
void Animation::StopAll() { layers_.fill(Layer{}); }
void Animation::SetSpeed(int layer, float s) {
  if (Layer* l = At(layer)) l->speed = s;
}
void Animation::SetTime(int layer, float seconds) {
  if (Layer* l = At(layer)) {
    l->time = std::max(seconds, 0.0f);
    l->ended = false;
  }
}
float Animation::weight(int layer) const { return At(layer) ? At(layer)->weight : 0.0f; }
float Animation::time(int layer) const { return At(layer) ? At(layer)->time : 0.0f; }
bool Animation::isPlaying(int layer) const { return At(layer) && At(layer)->clip >= 0 && !At(layer)->ended; }
int Animation::clipIndex(int layer) const { return At(layer) ? At(layer)->clip : -1; }

float Animation::ClipLength(std::string_view clipName) const {
  const Model* m = model_ ? model_.get() : (model ? model.get() : GetComponent<Model>());
  if (!m || !m->asset()) return 0.0f;
  int index = m->asset()->FindAnimation(clipName);
  return index < 0 ? 0.0f : m->asset()->animations[static_cast<size_t>(index)].duration;
}

void Animation::Evaluate(float dt) {
  if (!Bind()) return;
  const ModelAsset& asset = *model_->asset();
  bool any = false;
  for (Layer& l : layers_) {
    if (l.clip < 0) continue;
    any = true;
    float length = asset.animations[static_cast<size_t>(l.clip)].duration;
    if (l.ended) continue;
    l.time += dt * l.speed * speed;
    if (l.mode == WrapMode::Loop) {
      // Within the clip already, Repeat would give the time back as it is.
      if (!(l.time >= 0.0f && l.time / length < 1.0f)) l.time = length > 0.0f ? mathf::Repeat(l.time, length) : 0.0f;
    } else if (l.time >= length || l.time < 0.0f) {
      l.time = mathf::Clamp(l.time, 0.0f, length);
      l.ended = true;
    }
  }
  if (!any) return;
  // Every frame starts from the rest pose, so a layer fading out leaves nothing behind. Rotations start from
  // the rest turns; of the positions and scales, only those of nodes some clip moves can have left it.
  const size_t nodes = pose_.size();
  for (std::uint16_t i : movable_) {
    const ModelNode& n = asset.nodes[i];
    pose_[i].position = n.translation;
    pose_[i].scale = n.scale;
  }
  std::fill(touched_.begin(), touched_.end(), std::uint8_t{0});
  std::copy(restTurns_.begin(), restTurns_.end(), turns_.begin());
  for (size_t i = 0; i < layers_.size(); ++i) {
    const Layer& l = layers_[i];
    if (l.clip >= 0 && l.weight > 0.0f)
      SampleClipLanes(asset.animations[static_cast<size_t>(l.clip)], l.time, pose_, turns_, l.weight, touched_,
                      &cursors_[i]);
  }
  poseTurnsStale_ = true;
  const Model& model = *model_;
  if (const std::uint64_t destroyed = Object::destroyedCount(); destroyed != bonesAt_ || bones_.size() != nodes) {
    bones_.resize(nodes);
    for (size_t i = 0; i < nodes; ++i) bones_[i] = model.node(static_cast<int>(i));
    bonesAt_ = destroyed;
  }
  // The mixes leave every rotation of unit length, so the bones take them as they are. touched_ covers
  // whole groups of four, so a group nothing wrote is passed over at once.
  for (size_t first = 0; first < nodes; first += 4) {
    if (!GroupTouched(touched_, first)) continue;
    const Quatx4& turns = turns_[first / 4];
    std::uint32_t flags;
    std::memcpy(&flags, touched_.data() + first, 4);
    if (flags == 0x01010101u && first + 4 <= nodes) {
      // All four: the lanes turned into four rotations with shuffles.
      Quat rotations[4];
      Scatterx4(turns, rotations);
      for (size_t k = 0; k < 4; ++k) {
        Transform* t = bones_[first + k];
        if (!t) continue;
        const NodePose& p = pose_[first + k];
        t->setLocalPose(p.position, rotations[k], p.scale);
      }
      continue;
    }
    for (size_t i = first, end = std::min(first + 4, nodes); i < end; ++i) {
      if (!touched_[i]) continue;
      const NodePose& p = pose_[i];
      if (Transform* t = bones_[i]) t->setLocalPose(p.position, LaneOf(turns, static_cast<int>(i - first)), p.scale);
    }
  }
}

void Animation::Start() {
  if (!clip.empty() && !isPlaying(0) && clipIndex(0) < 0) Play(clip, wrapMode, 1.0f, 0);
}

void Animation::OnEnable() { AnimationSystem::Get().Add(*this); }
void Animation::OnDisable() {
  if (Engine::exists()) AnimationSystem::Get().Remove(*this);
}
Animation::~Animation() {
  if (Engine::exists())
    if (auto* system = Engine::current().subsystem<AnimationSystem>()) system->Remove(*this);
}

// ---- The Animate phase -----------------------------------------------------------------------------------

AnimationSystem& AnimationSystem::Get() { return Engine::current().Require<AnimationSystem>(); }

void AnimationSystem::RunPhase(FramePhase phase, Engine&) {
  if (phase == FramePhase::Animation) Animate();
}

void AnimationSystem::Add(Animation& animation) {
  if (std::find(animations_.begin(), animations_.end(), &animation) == animations_.end())
    animations_.push_back(&animation);
}

void AnimationSystem::Remove(Animation& animation) { std::erase(animations_, &animation); }

void AnimationSystem::Animate() {
  float dt = Time::deltaTime();
  // By index: a modifier may switch an animation off, which takes it out of the list.
  for (size_t i = 0; i < animations_.size(); ++i) {
    Animation* a = animations_[i];
    if (a->gameObject().isDestroyPending()) continue;
    a->Evaluate(dt);
    a->RunModifiers();
  }
}

void Animation::RunModifiers() {
  const auto& components = gameObject().components();
  bool same = components.size() == seenComponents_.size();
  for (size_t i = 0; same && i < components.size(); ++i) same = components[i].get() == seenComponents_[i].get();
  if (!same) {
    seenComponents_.clear();
    modifiers_.clear();
    for (const auto& c : components) {
      seenComponents_.emplace_back(c.get());
      if (auto* modifier = dynamic_cast<PoseModifier*>(c.get())) modifiers_.emplace_back(c.get(), modifier);
    }
  }
  // By index, as the components may change under a modifier; a changed list is looked at next frame.
  for (size_t i = 0; i < modifiers_.size(); ++i)
    if (modifiers_[i].first->isActiveAndEnabled()) modifiers_[i].second->ModifyPose(*this);
}

void Animation::Describe(FieldTable<Animation>& fields) {
  fields.field("clip", &Animation::clip)
      .field("wrapMode", &Animation::wrapMode)
      .field("speed", &Animation::speed)
      .field("model", &Animation::model);
}

}  // namespace engine
