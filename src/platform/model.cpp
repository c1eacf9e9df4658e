// Building a model's node tree as objects, and the list of models enabled for drawing.
#include "platform/model.h"

#include <algorithm>

#include "platform/fields.h"
#include "platform/engine.h"
#include "platform/render.h"
#include "platform/render_state.h"

namespace engine {
namespace {
// Turns a loaded asset's nodes into a tree of scene objects under the model's own object, and
// keeps the list of models to be drawn. Build runs from OnDataRead or from Awake, takes the asset
// from ModelLibrary and fills nodes_, which node() and FindNode then read by node index. Glow
// overrides sit in emission_ by material index, with overrides_ counting the ones that are set.
// OnEnable and OnDisable add the model to and take it from the current Engine's list, which this
// function returns.
std::vector<Model*>& Enabled() { return Engine::current().render().models; }
}  // namespace

const std::vector<Model*>& RenderScene::models() { return Enabled(); }

void Model::Build() {
  // Awake calls Build again after OnDataRead has; the second call ends here, and logs only when
  // the two paths differ.
  if (asset_) {
    if (builtFrom_ != model) Log("model on '" + name() + "': already built from '" + builtFrom_ + "'; '" + model +
                                 "' is not loaded in its place");
    return;
  }
  if (model.empty()) return;
  std::string error;
  std::shared_ptr<const ModelAsset> asset = ModelLibrary::Get().Load(model, error);
  if (!asset) throw DataError("field 'model': " + error);
  Build(std::move(asset));
}

void Model::Build(std::shared_ptr<const ModelAsset> asset) {
  if (asset_ || !asset) return;
  asset_ = std::move(asset);
  builtFrom_ = model.empty() ? asset_->file : model;
  // Sized before the recursion, so BuildNode can store by index; a node not reached from the roots
  // keeps an empty Ref.
  nodes_.assign(asset_->nodes.size(), Ref<Transform>());
  for (int root : asset_->roots) BuildNode(root, transform());
  // Comes after asset_ is set, because SetEmission looks the names up in its materials.
  for (const std::string& material : darkMaterials)
    if (!SetEmission(material, Vec3(0.0f)))
      Log("model on '" + name() + "': '" + builtFrom_ + "' has no material '" + material + "' to darken");
}

void Model::BuildNode(int index, Transform& parent) {
  const ModelNode& n = asset_->nodes[static_cast<size_t>(index)];
  GameObject& object = gameObject().world().CreateObject(n.name, gameObject().scene());
  object.MarkMadeByComponent();
  object.setLayer(gameObject().layer());
  object.setTag(gameObject().tag());
  Transform& t = object.transform();
  t.SetParent(&parent, false);
  t.setLocalPosition(n.translation);
  t.setLocalRotation(n.rotation);
  t.setLocalScale(n.scale);
  nodes_[static_cast<size_t>(index)] = &t;
  for (int child : n.children) BuildNode(child, t);
}

Transform* Model::FindNode(std::string_view nodeName) const {
  return asset_ ? node(asset_->FindNode(nodeName)) : nullptr;
}

void Model::Awake() {
  try {
    // A model that cannot be read is logged here and the object goes on without nodes, whereas the
    // same error from OnDataRead reaches the caller.
    Build();
  } catch (const DataError& e) {
    Log("model on '" + name() + "': " + e.what());
  }
}

void Model::OnEnable() {
  auto& list = Enabled();
  if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
}
void Model::OnDisable() { std::erase(Enabled(), this); }
Model::~Model() {
  // The list belongs to the Engine, so it is touched only while one exists.
  if (Engine::exists()) std::erase(Enabled(), this);
}

int Model::MaterialIndex(std::string_view materialName) const {
  if (!asset_) return -1;
  for (size_t i = 0; i < asset_->materials.size(); ++i)
    if (asset_->materials[i].name == materialName) return static_cast<int>(i);
  return -1;
}

bool Model::SetEmission(std::string_view materialName, const Vec3& color) {
  int index = MaterialIndex(materialName);
  if (index < 0) return false;
  SetEmission(index, color);
  return true;
}

void Model::SetEmission(int material, const Vec3& color) {
  if (!asset_ || material < 0 || static_cast<size_t>(material) >= asset_->materials.size()) return;
  // Filled to one entry per material at the first override and not resized again, so pointers from
  // EmissionOverride stay valid while the model lives.
  if (emission_.empty()) emission_.resize(asset_->materials.size());
  Emission& e = emission_[static_cast<size_t>(material)];
  // Only a change from unset to set counts: setting material 2 twice leaves overrides_ at 1, and
  // one ClearEmission brings it back to 0.
  if (!e.set) ++overrides_;
  e = {true, color};
}

void Model::ClearEmission(int material) {
  if (material < 0 || static_cast<size_t>(material) >= emission_.size()) return;
  Emission& e = emission_[static_cast<size_t>(material)];
  if (e.set) --overrides_;
  e.set = false;
}

const Vec3* Model::EmissionOverride(int material) const {
  if (material < 0 || static_cast<size_t>(material) >= emission_.size()) return nullptr;
  const Emission& e = emission_[static_cast<size_t>(material)];
  return e.set ? &e.color : nullptr;
}

void Model::Describe(FieldTable<Model>& fields) {
  fields.field("model", &Model::model).field("castShadows", &Model::castShadows)
      .field("drawDistance", &Model::drawDistance)
      .field("sky", &Model::sky)
      .field("tint", &Model::tint)
      .field("darkMaterials", &Model::darkMaterials);
}

}  // namespace engine
