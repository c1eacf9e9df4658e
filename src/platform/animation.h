// The animation base: clips sampled from a Model's glTF animations, looped or played once, blended by
// weights in layers, and written to the model's node objects once a frame in the Animate phase (after
// LateUpdate, before rendering; headless too, so game code may read bone positions). Then the pose
// modifiers on the same object (IK goals, look-at) run, in component order. Animator parameters, IK and
// the ragdoll are built on top of this in their own files. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/float4.h"
#include "platform/model.h"
#include "platform/scene.h"

namespace engine {

// A node's local placement.
struct NodePose {
  Vec3 position{0.0f};
  Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  Vec3 scale{1.0f};
};

// Where a clip is being played from: the keys each channel was last found at, kept between frames so a
// clip played on moves a key at a time. Channels that share their key times (a baked clip keys every bone
// at once) share one timeline, so each frame finds a key and the share between keys once per timeline,
// not once per channel; a channel whose keys all hold one value is read as it is.
struct ClipCursor {
  static constexpr std::uint16_t kSteady = 0xffffu;
  struct Timeline {
    std::uint16_t channel = 0;  // the first channel keyed at these times (an index: the clip may be rebuilt)
    std::uint32_t key = 0;  // the key found last
    // This frame's: the keys to mix between and the share of the second (0..1); next == key when clamped.
    std::uint32_t at = 0, next = 0;
    float share = 0.0f;
  };
  std::vector<Timeline> timelines;
  std::vector<std::uint16_t> timelineOf;  // per channel: index into timelines, or kSteady
  std::vector<std::uint8_t> kindOf;       // per channel: how it is read (none, held, a turn, other)
  // The clip's rotations four nodes at a time, nodes 4 * group .. 4 * group + 3 of the asset in the lanes:
  // each block's keys hold its lanes' values side by side, so a frame mixes four turns with each product.
  struct TurnBlock {
    std::uint16_t timeline = kSteady;  // kSteady: every lane holds one value
    std::uint16_t group = 0;
    Mask4 lanes{};  // the lanes the clip turns
    Mask4 held{};   // those that keep one value, taken as it is rather than mixed between keys
    std::uint32_t keys = 0;  // index into turnKeys of the block's first key (one per key of its timeline)
    std::uint32_t marks = 0;  // the lanes as touched flags, a byte of 1 per lane, as they lie in memory
  };
  std::vector<TurnBlock> blocks;
  std::vector<Quatx4> turnKeys;
  std::vector<std::uint8_t> inBlock;  // per channel: 1 when a block samples it
  std::vector<std::uint16_t> unblocked;  // the channels no block samples and that write something, in order
  // Made once when a clip starts playing.
  void Prepare(const ModelAnimation& clip);

 private:
  void PrepareBlocks(const ModelAnimation& clip);
};

// Samples clip at time seconds (clamped to the clip's keys) and mixes it into pose by weight (0..1), only on
// the nodes the clip animates: pose = mix(pose, clip, weight), rotations along the shorter way. pose has
// one entry per node of the asset; touched, when given, gets 1 for every node written. cursor, when given,
// must be prepared for this clip; without one every channel's key is searched for afresh.
void SampleClip(const ModelAnimation& clip, float time, std::span<NodePose> pose, float weight = 1.0f,
                std::span<std::uint8_t> touched = {}, ClipCursor* cursor = nullptr);

// SampleClip for a pose whose rotations are kept four nodes to a Float4 lane (turns[n / 4], lane n % 4, and
// the rotations in pose unused): the same results, with a prepared clip's rotations sampled and mixed four at
// a time. turns must cover the nodes of pose.
void SampleClipLanes(const ModelAnimation& clip, float time, std::span<NodePose> pose, std::span<Quatx4> turns,
                     float weight = 1.0f, std::span<std::uint8_t> touched = {}, ClipCursor* cursor = nullptr);

enum class WrapMode { Loop, Once };

class Animation;

// A component that changes the pose after the clips: the rider's IK goals, a head that looks at something.
// The Animation on the same object calls every enabled one, in component order, once its clips are
// written to the node objects; a modifier moves node objects itself.
class PoseModifier {
 public:
  virtual ~PoseModifier() = default;
  virtual void ModifyPose(Animation& animation) = 0;
};

// Plays clips of the Model on this object (or the one `model` names). Each of up to kLayers layers plays one
// clip at its own time, speed and weight; layers mix in order, each over the ones below it on the nodes its
// clip animates (layer 0 at weight 1 is the clip itself; a second layer whose weight rises from 0 to 1 is a
// cross-fade). Nodes no playing clip animates are left as code put them.
class Animation : public Component {
 public:
  static constexpr int kLayers = 8;

  // Fields from data: a clip played on layer 0 from Start, and how.
  std::string clip;  // "" for none
  WrapMode wrapMode = WrapMode::Loop;
  float speed = 1.0f;  // times the game clock
  Ref<Model> model;    // empty: the Model on this object
  static void Describe(FieldTable<Animation>& fields);

  // Starts the clip on the layer from its beginning at speed 1; false (and a log line) when the model has no
  // such clip.
  bool Play(std::string_view clipName, WrapMode mode = WrapMode::Loop, float weight = 1.0f, int layer = 0);
  void Stop(int layer);
  void StopAll();
  // Clamped to 0..1. Inline: an animator sets every layer's each frame.
  void SetWeight(int layer, float weight) {
    if (layer >= 0 && layer < kLayers) layers_[static_cast<size_t>(layer)].weight = mathf::Clamp01(weight);
  }
  void SetSpeed(int layer, float speed);
  void SetTime(int layer, float seconds);
  float weight(int layer) const;
  float time(int layer) const;  // seconds into the clip
  // The clip on the layer is running: false when stopped, and once a clip played Once has reached its end
  // (its last pose holds until it is stopped).
  bool isPlaying(int layer) const;
  // Index of the layer's clip in the model's animations; -1 when none.
  int clipIndex(int layer) const;
  // Length of a clip of the model in seconds; 0 when there is none.
  float ClipLength(std::string_view clipName) const;

  // Moves every layer on by dt seconds of game time and writes the mixed pose to the node objects. The
  // Animate phase calls it every frame with the frame step; tests and tools may call it directly.
  void Evaluate(float dt);
  // The pose written last, by node index.
  const std::vector<NodePose>& pose() const;
  Model* boundModel() const { return model_.get(); }

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  ~Animation() override;

 private:
  struct Layer {
    int clip = -1;
    float time = 0.0f;
    float speed = 1.0f;
    float weight = 1.0f;
    WrapMode mode = WrapMode::Loop;
    bool ended = false;
  };
  bool Bind();
  Layer* At(int layer);
  const Layer* At(int layer) const;
  // Calls the enabled pose modifiers among this object's components, which are found again only when the
  // components change (the Animate phase would otherwise look through every component each frame).
  friend class AnimationSystem;
  void RunModifiers();

  Ref<Model> model_;
  std::array<Layer, kLayers> layers_{};
  std::array<ClipCursor, kLayers> cursors_;  // per layer: where its clip was last sampled
  std::vector<Ref<Component>> seenComponents_;  // Refs: a component made where a destroyed one was is new
  std::vector<std::pair<Component*, PoseModifier*>> modifiers_;
  // Positions and scales; the rotations are kept in turns_ and copied here only when pose() is asked for.
  mutable std::vector<NodePose> pose_;
  mutable bool poseTurnsStale_ = false;
  std::vector<Quatx4> turns_, restTurns_;  // the pose's rotations four nodes to a lane, and the rest pose's
  std::vector<std::uint8_t> touched_;
  std::vector<std::uint16_t> movable_;  // the nodes some clip of the model moves or scales
  // The node objects by index, as the model had them when no object had died since bonesAt_ (each frame
  // writes every animated bone, and looking each up through the model reads its reference).
  std::vector<Transform*> bones_;
  std::uint64_t bonesAt_ = ~std::uint64_t{0};
};

// The Animation phase: every enabled Animation, in the order they were enabled. The program installs it.
class AnimationSystem : public Subsystem {
 public:
  static AnimationSystem& Get();  // MissingSubsystem when none was installed
  void RunPhase(FramePhase phase, Engine& engine) override;
  void Animate();
  void Add(Animation& animation);
  void Remove(Animation& animation);

 private:
  std::vector<Animation*> animations_;
};

}  // namespace engine
