// Shows a glTF model on an object: the model's node tree becomes child objects named after the nodes, so
// a template can name its parts ("Body/Fork/WheelFront") for physics, lights and effects, and moving those
// objects moves what is drawn. The renderer draws the meshes of enabled models; skinned meshes follow
// their joint objects. Main thread only.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fields.h"
#include "platform/model_asset.h"
#include "platform/scene.h"

namespace engine {

class Model : public Component {
 public:
  // Fields from data.
  std::string model;         // path in the assets folder ("models/bike_sport.glb")
  bool castShadows = true;
  // Left out beyond this distance from the camera (metres; 0: only where the fog hides it wholly), so the
  // small things along a track cost nothing far away.
  float drawDistance = 0.0f;
  // Drawn as the sky instead of the plain one: kept centred on the camera (across the ground, not in
  // height), behind everything, unlit where its material glows, and faded into the fog's colour towards the
  // horizon so distant ground and sky meet without a step.
  bool sky = false;
  // With alpha below 1 the model is drawn see-through (a ghost), every material's colour multiplied by this:
  // after everything opaque, farthest first, writing no depth and throwing no shadow. At alpha 1 it is unused.
  Vec4 tint{1.0f};
  // Materials of the asset that do not glow on this copy, by name: a parked police bike's light bar, whose
  // glass glows only while its lights flash. Applied when the model is built.
  std::vector<std::string> darkMaterials;
  static void Describe(FieldTable<Model>& fields);

  // Loads the model and builds its node tree under this object, once. Scene data calls it as soon as its
  // fields are read (so the rest of the file can name the nodes); code that adds a Model calls it after
  // setting `model`, or Awake does. Throws DataError when the model cannot be read.
  void Build();
  // Uses a model already in memory (tests, tools); builds at once.
  void Build(std::shared_ptr<const ModelAsset> asset);

  const ModelAsset* asset() const { return asset_.get(); }
  const std::shared_ptr<const ModelAsset>& sharedAsset() const { return asset_; }
  // The object made for a node of the asset, by node index; nullptr when it is gone or out of range.
  // Inline: the Animate phase asks for every animated bone each frame.
  Transform* node(int index) const {
    return index >= 0 && static_cast<size_t>(index) < nodes_.size() ? nodes_[static_cast<size_t>(index)].get()
                                                                      : nullptr;
  }
  // The object made for the node of that name; nullptr when there is none.
  Transform* FindNode(std::string_view name) const;
  int nodeCount() const { return static_cast<int>(nodes_.size()); }

  // A material's glow on this model alone, in place of the asset's own (sRGB): how a light bar flashes its
  // glass. Other copies of the asset keep their glow. By name, false (and nothing set) when the model has no
  // such material; by index (MaterialIndex), an index out of range is ignored. Setting allocates only the
  // first time on a model.
  bool SetEmission(std::string_view materialName, const Vec3& color);
  void SetEmission(int material, const Vec3& color);
  void ClearEmission(int material);
  int MaterialIndex(std::string_view materialName) const;  // -1 when the model has none of that name
  // The glow set for a material, nullptr when it draws with its own.
  const Vec3* EmissionOverride(int material) const;
  bool hasEmissionOverrides() const { return overrides_ > 0; }

  void OnDataRead() override { Build(); }
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  ~Model() override;

 private:
  void BuildNode(int index, Transform& parent);

  std::shared_ptr<const ModelAsset> asset_;
  std::string builtFrom_;
  std::vector<Ref<Transform>> nodes_;  // by node index
  struct Emission {
    bool set = false;
    Vec3 color{0.0f};
  };
  std::vector<Emission> emission_;  // by material index, once one is set
  int overrides_ = 0;               // materials with a glow of their own
};

}  // namespace engine
