// Scene objects: GameObject with its Transform and Components, weak references, tags, layers, lookups,
// cloning and destruction. Everything here belongs to the main thread.
#pragma once

#include <array>
#include <atomic>
#include <cassert>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/mathf.h"

namespace engine {

class Component;
class GameObject;
class Template;
class Transform;
class World;
class Collider;     // physics.h
struct Collision;   // physics.h
struct MethodArgument;
template <class T>
class FieldTable;  // fields.h

// Base of everything a weak reference can point at. The life token dies with the object, which is what
// lets a Ref read as empty afterwards instead of dangling.
class Object {
 public:
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() { destroyed_.fetch_add(1, std::memory_order_relaxed); }

  std::weak_ptr<const int> lifeToken() const { return life_; }
  // How many objects have died so far, counting up with each: a reference found alive at one count is alive
  // for as long as the count stays (a life token dies only with its object).
  static std::uint64_t destroyedCount() { return destroyed_.load(std::memory_order_relaxed); }

 private:
  std::shared_ptr<const int> life_ = std::make_shared<const int>(0);
  static inline std::atomic<std::uint64_t> destroyed_{0};
};

// A weak reference to a scene object or component. Reads as empty once the target is gone (destroyed at the
// end of a frame, or unloaded with its scene), so a stale registry slot can never be used by mistake.
// Copyable, cheap, main thread only. T may be incomplete wherever a Ref is only stored.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}  // NOLINT(google-explicit-constructor)
  template <class U>
  Ref(U* target) : ptr_(target) {  // NOLINT(google-explicit-constructor)
    if (target) life_ = target->lifeToken();
  }

  // The life token is read again only once some object has died since it was last found alive: most frames
  // destroy nothing, and a game reads its references many times a frame.
  T* get() const {
    const std::uint64_t destroyed = Object::destroyedCount();
    if (aliveAt_ == destroyed) return ptr_;
    if (life_.expired()) return nullptr;
    aliveAt_ = destroyed;
    return ptr_;
  }
  T* operator->() const {
    T* p = get();
    assert(p && "Ref used after its object was destroyed");
    return p;
  }
  T& operator*() const { return *operator->(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& other) const { return get() == other.get(); }
  bool operator==(const T* other) const { return get() == other; }
  void reset() { *this = Ref(); }

 private:
  static constexpr std::uint64_t kNotSeen = ~std::uint64_t{0};
  T* ptr_ = nullptr;
  std::weak_ptr<const int> life_;
  mutable std::uint64_t aliveAt_ = kNotSeen;  // the destroyedCount at which the target was last found alive
};

enum class Space { Self, World };

// Position, rotation and scale of a GameObject relative to its parent. Owned by its GameObject.
class Transform : public Object {
 public:
  explicit Transform(GameObject& owner) : owner_(&owner) {}

  GameObject& gameObject() const { return *owner_; }

  Vec3 localPosition() const { return localPosition_; }
  void setLocalPosition(const Vec3& p) { localPosition_ = p; }
  Quat localRotation() const { return localRotation_; }
  void setLocalRotation(const Quat& q) { localRotation_ = mathf::Normalize(q); }
  // The rotation taken as it is: for one normalised already, as setLocalRotation would.
  void setLocalUnitRotation(const Quat& unit) { localRotation_ = unit; }
  Vec3 localScale() const { return localScale_; }
  void setLocalScale(const Vec3& s) { localScale_ = s; }
  // All three at once, the rotation taken as it is: for a pose whose rotations are of unit length already
  // (an animation writing a frame's bones).
  void setLocalPose(const Vec3& position, const Quat& unitRotation, const Vec3& scale) {
    localPosition_ = position;
    localRotation_ = unitRotation;
    localScale_ = scale;
  }
  Vec3 localEulerAngles() const { return mathf::ToEuler(localRotation_); }
  void setLocalEulerAngles(const Vec3& e) { localRotation_ = mathf::Euler(e); }

  Vec3 position() const;
  void setPosition(const Vec3& p);
  Quat rotation() const;
  void setRotation(const Quat& q);
  Vec3 eulerAngles() const { return mathf::ToEuler(rotation()); }
  void setEulerAngles(const Vec3& e) { setRotation(mathf::Euler(e)); }
  void SetPositionAndRotation(const Vec3& p, const Quat& q);
  Vec3 lossyScale() const;

  Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
  Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
  Vec3 up() const { return rotation() * Vec3(0, 1, 0); }

  Mat4 localToWorldMatrix() const;
  Vec3 TransformPoint(const Vec3& p) const;
  Vec3 InverseTransformPoint(const Vec3& p) const;
  Vec3 TransformDirection(const Vec3& d) const { return rotation() * d; }
  Vec3 InverseTransformDirection(const Vec3& d) const { return glm::inverse(rotation()) * d; }

  void Rotate(const Vec3& eulerDegrees, Space relativeTo = Space::Self);
  void Translate(const Vec3& delta, Space relativeTo = Space::Self);
  void LookAt(const Vec3& target, const Vec3& up = Vec3(0, 1, 0));

  Transform* parent() const { return parent_; }
  // Keeps the world pose when worldPositionStays, else keeps the local values.
  void SetParent(Transform* newParent, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const { return children_.at(static_cast<size_t>(index)); }
  const std::vector<Transform*>& children() const { return children_; }
  // "A/B/C" below this transform; nullptr when any step is missing.
  Transform* Find(std::string_view path) const;
  Transform* root();
  bool IsChildOf(const Transform& ancestor) const;  // true for itself too
  int GetSiblingIndex() const;

 private:
  friend class World;
  GameObject* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vec3 localPosition_{0.0f};
  Quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  Vec3 localScale_{1.0f};
};

// Layers are 0..31; a mask has bit (1 << layer) set for each layer it takes in. The names belong to the
// current Engine (Engine::layerNames()): the built-in ones until the program loads settings/layers.json.
namespace layers {
using LayerNames = std::array<std::string, 32>;
LayerNames BuiltInNames();
int NameToLayer(std::string_view name);  // -1 when unknown
std::string LayerToName(int layer);
void SetName(int layer, std::string name);
// Reads {"8": "Bike", ...} from a settings file; false (and a log line) when it is there but unreadable.
bool LoadNames(const std::string& file);
int Mask(std::initializer_list<std::string_view> names);
inline constexpr int kDefault = 0;
inline constexpr int kIgnoreRaycast = 2;
inline constexpr int kEverything = ~0;
}  // namespace layers

// A scene object. Created and owned by the World; use Destroy, never delete.
class GameObject : public Object {
 public:
  GameObject(World& world, std::string name, int scene);
  ~GameObject() override;

  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string t) { tag_ = std::move(t); }
  bool CompareTag(std::string_view t) const { return tag_ == t; }
  int layer() const { return layer_; }
  void setLayer(int l) { layer_ = l; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  // Runs OnEnable/OnDisable (and a first Awake) on every component whose active state changes.
  void SetActive(bool active);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  World& world() const { return *world_; }
  int scene() const;  // scene handle of the root
  bool isDestroyPending() const { return destroyPending_; }
  // Made by a component of an ancestor (a model's node tree) rather than by scene data. Scene data that
  // names such a child adds its fields, components and children to it instead of making a second one.
  bool madeByComponent() const { return madeByComponent_; }
  void MarkMadeByComponent() { madeByComponent_ = true; }
  // Full path from the scene root, "Root/Child/This".
  std::string path() const;

  template <class T, class... Args>
  T& AddComponent(Args&&... args);
  // Adds a component of a registered type by its name; nullptr when the name is unknown.
  Component* AddComponent(std::string_view typeName);
  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Scene lookups over every loaded scene; only active objects are found, as the game expects.
  static GameObject* Find(std::string_view nameOrPath);
  static GameObject* FindWithTag(std::string_view tag);
  static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

 private:
  friend class World;
  friend class Transform;
  Component& Attach(std::unique_ptr<Component> component);

  World* world_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool destroyPending_ = false;
  bool madeByComponent_ = false;
  int scene_;
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
};

// Game behaviour attached to a GameObject. The engine calls the hooks below at fixed moments of the tick
// (see platform/README.md); every hook runs on the main thread.
class Component : public Object {
 public:
  ~Component() override;

  GameObject& gameObject() const { return *gameObject_; }
  Transform& transform() const { return gameObject_->transform(); }
  const std::string& name() const { return gameObject_->name(); }
  bool enabled() const { return enabled_; }
  void setEnabled(bool e);
  bool isActiveAndEnabled() const { return enabled_ && gameObject_->activeInHierarchy(); }
  // Destroyed this frame (it or its object); freed at the end of the frame.
  bool isDestroyPending() const { return destroyPending_; }
  bool CompareTag(std::string_view t) const { return gameObject_->CompareTag(t); }

  template <class T>
  T* GetComponent() const { return gameObject_->GetComponent<T>(); }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    return gameObject_->GetComponentInChildren<T>(includeInactive);
  }
  template <class T>
  T* GetComponentInParent() const { return gameObject_->GetComponentInParent<T>(); }

  // Calls a method from this type's method table (the one buttons and Invoke use). False when unknown.
  bool CallMethod(std::string_view method, const MethodArgument& argument);
  bool CallMethod(std::string_view method);
  // Calls the named method after delay seconds of game time; cancelled with the component.
  void Invoke(std::string_view method, float delay);
  void CancelInvoke();
  bool IsInvoking() const;
  void StopAllCoroutines();

  // After scene data (a scene, template, clone or overrides) has set this component's fields, before the
  // file's references resolve and before Awake: a component that builds child objects from its fields (a
  // model's node tree) does it here, so the same data can name them. May throw DataError for bad data.
  virtual void OnDataRead() {}
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnTriggerExit(Collider& /*other*/) {}
  virtual void OnCollisionEnter(const Collision& /*collision*/) {}
  virtual void OnCollisionExit(const Collision& /*collision*/) {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}

 private:
  friend class World;
  friend class GameObject;
  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enableDelivered_ = false;  // OnEnable ran and OnDisable has not
  bool destroyPending_ = false;
  size_t passSlot_ = 0;
  // Places in the World's lists of components awaiting Start and of those with each per-frame hook;
  // kNoSlot when not listed there.
  static constexpr size_t kNoSlot = static_cast<size_t>(-1);
  size_t hookSlots_[4] = {kNoSlot, kNoSlot, kNoSlot, kNoSlot};
  // Which of the per-frame hooks (kFixedUpdateHook, ...) the component's type overrides: a pass skips
  // the others without walking up their hierarchy. All set unless the type is known when it is added.
  unsigned char frameHooks_ = 0xff;

 public:
  static constexpr unsigned char kFixedUpdateHook = 1, kUpdateHook = 2, kLateUpdateHook = 4;
  template <class T>
  static constexpr unsigned char FrameHooksOf() {
    unsigned char hooks = 0;
    if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) hooks |= kFixedUpdateHook;
    if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) hooks |= kUpdateHook;
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) hooks |= kLateUpdateHook;
    return hooks;
  }
};

// Clones. Every Awake of the copy runs before these return; Start waits for the copy's first frame.
GameObject* Instantiate(const GameObject& original, const Vec3& position, const Quat& rotation,
                        Transform* parent = nullptr);
GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);
GameObject* Instantiate(const Template& original, const Vec3& position, const Quat& rotation,
                        Transform* parent = nullptr);
// Removed at the end of the frame, children included.
void Destroy(GameObject* object);
void Destroy(Component* component);
// Moves the object's root into the scene that survives every scene load.
void DontDestroyOnLoad(GameObject* object);

template <class T, class... Args>
T& GameObject::AddComponent(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>);
  auto component = std::make_unique<T>(std::forward<Args>(args)...);
  component->frameHooks_ = Component::FrameHooksOf<T>();
  return static_cast<T&>(Attach(std::move(component)));
}

template <class T>
T* GameObject::GetComponent() const {
  for (const auto& c : components_) {
    if (c->destroyPending_) continue;
    if (auto* t = dynamic_cast<T*>(c.get())) return t;
  }
  return nullptr;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy()) return nullptr;
  if (T* own = GetComponent<T>()) return own;
  for (Transform* child : transform_.children()) {
    if (T* found = child->gameObject().GetComponentInChildren<T>(includeInactive)) return found;
  }
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  if (!includeInactive && !activeInHierarchy()) return out;
  for (const auto& c : components_) {
    if (c->destroyPending_) continue;
    if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  }
  for (Transform* child : transform_.children()) {
    auto more = child->gameObject().GetComponentsInChildren<T>(includeInactive);
    out.insert(out.end(), more.begin(), more.end());
  }
  return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
  for (const Transform* t = &transform_; t; t = t->parent()) {
    if (T* found = t->gameObject().GetComponent<T>()) return found;
  }
  return nullptr;
}

}  // namespace engine
