// Transforms, game objects and components; the lifecycle itself is run by the World.
#include "platform/scene.h"

#include <algorithm>
#include <array>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/component_registry.h"
#include "platform/engine.h"
#include "platform/routines.h"
#include "platform/world.h"

namespace engine {

// ---- Transform -------------------------------------------------------------------------------------------

Vec3 Transform::position() const {
  return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

// World position is turned into the parent's local space before it is stored. Under an unrotated,
// unscaled parent at (10,0,0), setting (12,0,0) stores (2,0,0).
void Transform::setPosition(const Vec3& p) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
}

Quat Transform::rotation() const {
  return parent_ ? glm::normalize(parent_->rotation() * localRotation_) : localRotation_;
}

void Transform::setRotation(const Quat& q) {
  // rotation() is parent times local, so the local part is the parent's inverse times q, in that
  // order. Normalising keeps rounding errors from building up over repeated sets.
  localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}

void Transform::SetPositionAndRotation(const Vec3& p, const Quat& q) {
  setPosition(p);
  setRotation(q);
}

// Multiplies scales axis by axis up the chain and leaves rotations out, so below a rotated,
// unevenly scaled parent it only approximates the true world scale.
Vec3 Transform::lossyScale() const {
  return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

Mat4 Transform::localToWorldMatrix() const {
  // Read right to left: scale, then rotate, then translate. TransformPoint applies the same order
  // and the two must agree.
  Mat4 local = glm::translate(Mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
               glm::scale(Mat4(1.0f), localScale_);
  return parent_ ? parent_->localToWorldMatrix() * local : local;
}

Vec3 Transform::TransformPoint(const Vec3& p) const {
  Vec3 local = localRotation_ * (localScale_ * p) + localPosition_;
  return parent_ ? parent_->TransformPoint(local) : local;
}

Vec3 Transform::InverseTransformPoint(const Vec3& p) const {
  // The recursion reaches the root first, then each level undoes TransformPoint backwards:
  // translation, rotation, scale.
  Vec3 inParent = parent_ ? parent_->InverseTransformPoint(p) : p;
  Vec3 unrotated = glm::inverse(localRotation_) * (inParent - localPosition_);
  // A zero scale has no inverse. Dividing that axis by 1 keeps the result finite instead of
  // infinite or NaN.
  auto safe = [](float s) { return s == 0.0f ? 1.0f : s; };
  return unrotated / Vec3(safe(localScale_.x), safe(localScale_.y), safe(localScale_.z));
}

void Transform::Rotate(const Vec3& eulerDegrees, Space relativeTo) {
  Quat delta = mathf::Euler(eulerDegrees);
  // Multiplying on the right turns about the object's own axes. The other branch multiplies the
  // world rotation on the left, which turns about the world axes.
  if (relativeTo == Space::Self) {
    setLocalRotation(localRotation_ * delta);
  } else {
    setRotation(delta * rotation());
  }
}

void Transform::Translate(const Vec3& delta, Space relativeTo) {
  // TransformDirection only rotates, so a Self move covers the length of delta in world units
  // whatever the scale.
  setPosition(position() + (relativeTo == Space::Self ? TransformDirection(delta) : delta));
}

void Transform::LookAt(const Vec3& target, const Vec3& up) {
  Vec3 direction = target - position();
  // A target at nearly the same position gives no direction to look in, so the rotation stays as
  // it was.
  if (glm::length(direction) > 1e-6f) setRotation(mathf::LookRotation(direction, up));
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  // IsChildOf is true for the transform itself as well, so this covers both self-parenting and
  // loops. In a loop, the walks up parent_ in root() and scene() would not end.
  assert(!newParent || !newParent->IsChildOf(*this));
  // Read before parent_ changes, because these getters walk the old parent chain.
  Vec3 worldPosition = position();
  Quat worldRotation = rotation();
  Vec3 worldScale = lossyScale();
  // A child belongs to its root's scene; taken off, it stays a root of that scene (its root may have
  // moved to the persistent scene since the child was made).
  int scene = owner_->scene();
  if (parent_) std::erase(parent_->children_, this);
  parent_ = newParent;
  if (parent_) {
    parent_->children_.push_back(this);
    scene = parent_->owner_->scene();
  }
  // scene() reads only the root's scene_, so descendants need no update here.
  owner_->scene_ = scene;
  if (worldPositionStays) {
    setPosition(worldPosition);
    setRotation(worldRotation);
    // From here on, parent_ is the new parent. A world scale of 6 under a parent scale of 2 is
    // stored as 3; an axis where the parent's scale is 0 is divided by 1.
    Vec3 parentScale = parent_ ? parent_->lossyScale() : Vec3(1.0f);
    auto safe = [](float s) { return s == 0.0f ? 1.0f : s; };
    localScale_ = worldScale / Vec3(safe(parentScale.x), safe(parentScale.y), safe(parentScale.z));
  }
  // Active state depends on the ancestors, so a new parent can change it. This comes last, once
  // the links, scene and pose are in place.
  owner_->world().RefreshActivation(*owner_);
}

// Takes the first match at each level and does not go back: with two children named "A", "A/B"
// fails if only the second has a "B". Inactive children are found too, and an empty path returns
// this transform.
Transform* Transform::Find(std::string_view path) const {
  const Transform* current = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view step = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* child : current->children_) {
      if (child->owner_->name() == step && !child->owner_->isDestroyPending()) {
        next = child;
        break;
      }
    }
    if (!next) return nullptr;
    current = next;
    // "A/B" leaves "B" for the next round; "A" and "A/" both leave nothing, which ends the loop.
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return const_cast<Transform*>(current);
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &ancestor) return true;
  return false;
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
  return static_cast<int>(it - parent_->children_.begin());
}

// ---- Layers ----------------------------------------------------------------------------------------------

namespace {
layers::LayerNames& Names() { return Engine::current().layerNames(); }
}  // namespace

namespace layers {
LayerNames BuiltInNames() {
  LayerNames n;
  n[0] = "Default";
  n[1] = "TransparentFX";
  n[2] = "Ignore Raycast";
  n[4] = "Water";
  n[5] = "UI";
  return n;
}

int NameToLayer(std::string_view name) {
  auto& names = Names();
  // Unnamed layers are skipped, so an empty name gives -1 rather than the first unnamed slot. If
  // two layers share a name, the lower index wins.
  for (size_t i = 0; i < names.size(); ++i)
    if (!names[i].empty() && names[i] == name) return static_cast<int>(i);
  return -1;
}
std::string LayerToName(int layer) {
  return layer >= 0 && layer < 32 ? Names()[static_cast<size_t>(layer)] : std::string();
}
void SetName(int layer, std::string name) {
  if (layer >= 0 && layer < 32) Names()[static_cast<size_t>(layer)] = std::move(name);
}
int Mask(std::initializer_list<std::string_view> names) {
  int mask = 0;
  for (auto n : names) {
    int l = NameToLayer(n);
    // Unknown names add nothing, and shifting by -1 would be undefined. With the built-in names,
    // "Default" and "Water" give 1 | 16 = 17.
    if (l >= 0) mask |= 1 << l;
  }
  return mask;
}
}  // namespace layers

// ---- GameObject ------------------------------------------------------------------------------------------

GameObject::GameObject(World& world, std::string name, int scene)
    : world_(&world), name_(std::move(name)), scene_(scene), transform_(*this) {}

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
  for (const Transform* t = &transform_; t; t = t->parent())
    if (!t->gameObject().activeSelf_) return false;
  return true;
}

// Only this object's own flag changes, so a child switched off by itself stays off when its parent
// comes back on.
void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  world_->RefreshActivation(*this);
}

int GameObject::scene() const {
  const Transform* t = &transform_;
  while (t->parent()) t = t->parent();
  return t->gameObject().scene_;
}

std::string GameObject::path() const {
  std::string p = name_;
  for (const Transform* t = transform_.parent(); t; t = t->parent()) p = t->gameObject().name() + "/" + p;
  return p;
}

Component& GameObject::Attach(std::unique_ptr<Component> component) {
  // Set before the World is told, since a component reaches its transform, name and world through
  // this pointer.
  component->gameObject_ = this;
  components_.push_back(std::move(component));
  // The component lives on the heap, so this reference stays valid even if components_ grows
  // during the next call.
  Component& c = *components_.back();
  world_->ComponentAttached(c);
  return c;
}

Component* GameObject::AddComponent(std::string_view typeName) {
  const ComponentType* type = Engine::current().components().Find(typeName);
  return type ? &type->add(*this) : nullptr;
}

GameObject* GameObject::Find(std::string_view nameOrPath) { return Engine::current().world().Find(nameOrPath); }
GameObject* GameObject::FindWithTag(std::string_view tag) { return Engine::current().world().FindWithTag(tag); }
std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
  return Engine::current().world().FindAllWithTag(tag);
}

// ---- Component -------------------------------------------------------------------------------------------

Component::~Component() = default;

void Component::setEnabled(bool e) {
  if (enabled_ == e) return;
  enabled_ = e;
  // gameObject_ is null until the component is attached, so a component's constructor must not
  // change the flag through this method.
  gameObject_->world().RefreshActivation(*this);
}

bool Component::CallMethod(std::string_view method, const MethodArgument& argument) {
  // typeid on a polymorphic object gives its most derived type, so the lookup uses the concrete
  // class's method table.
  const ComponentType* type = Engine::current().components().Find(typeid(*this));
  return type && type->call(*this, std::string(method), argument);
}

bool Component::CallMethod(std::string_view method) { return CallMethod(method, MethodArgument{}); }

// The name is looked up only when the call falls due, so an unknown one goes unreported here. A
// call that falls due while the component is inactive is dropped, not postponed.
void Component::Invoke(std::string_view method, float delay) {
  Engine::current().routines().Invoke(*this, std::string(method), delay);
}

void Component::CancelInvoke() { Engine::current().routines().CancelInvoke(*this); }
bool Component::IsInvoking() const { return Engine::current().routines().IsInvoking(*this); }
// Leaves delayed calls pending; they sit in a separate list that CancelInvoke clears.
void Component::StopAllCoroutines() { Engine::current().routines().StopAll(*this); }

// ---- Clone and destroy -----------------------------------------------------------------------------------


void Destroy(GameObject* object) {
  if (object) object->world().MarkDestroyed(*object);
}

void Destroy(Component* component) {
  if (component) component->gameObject().world().MarkDestroyed(*component);
}

void DontDestroyOnLoad(GameObject* object) {
  // The whole tree moves, because an object's scene is read from its root.
  if (object) object->world().MoveToPersistent(object->transform().root()->gameObject());
}

}  // namespace engine
