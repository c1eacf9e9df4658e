// Object ownership, activation and the lifecycle passes. The hooks are dispatched from one switch so the
// order of a component's life can be read in one place.
#include "platform/world.h"

#include <algorithm>
#include <unordered_set>

#include "platform/engine.h"
#include "platform/routines.h"

namespace engine {

World::World() { scenes_.push_back({kPersistentScene, "DontDestroyOnLoad", -1}); }

World::~World() {
  // Tear down without lifecycle calls: the Engine is going away and game code must not run against it.
  objects_.clear();
}

void World::Dispatch(Component& c, Hook hook) {
  switch (hook) {
    case Hook::Awake:
      c.awoken_ = true;
      c.Awake();
      break;
    case Hook::OnEnable:
      c.enableDelivered_ = true;
      c.OnEnable();
      break;
    case Hook::Start:
      c.started_ = true;
      c.Start();
      break;
    case Hook::FixedUpdate: c.FixedUpdate(); break;
    case Hook::Update: c.Update(); break;
    case Hook::LateUpdate: c.LateUpdate(); break;
    case Hook::OnDisable:
      c.enableDelivered_ = false;
      c.OnDisable();
      break;
    case Hook::OnDestroy: c.OnDestroy(); break;
  }
}

GameObject& World::CreateObject(std::string name, int scene) {
  objects_.push_back(std::make_unique<GameObject>(*this, std::move(name), scene < 0 ? activeScene_ : scene));
  return *objects_.back();
}

void World::ComponentAttached(Component& c) {
  c.passSlot_ = passList_.size();
  passList_.push_back(&c);
  auto list = [&c, this](HookList which) {
    c.hookSlots_[which] = hookLists_[which].size();
    hookLists_[which].push_back(&c);
  };
  list(kStartList);
  if (c.frameHooks_ & Component::kFixedUpdateHook) list(kFixedUpdateList);
  if (c.frameHooks_ & Component::kUpdateHook) list(kUpdateList);
  if (c.frameHooks_ & Component::kLateUpdateHook) list(kLateUpdateList);
  if (c.gameObject().destroyPending_) {
    c.destroyPending_ = true;  // added to an object on its way out (from a farewell hook): it goes unwoken
  } else if (batchDepth_ > 0) {
    awaitingBatch_.push_back(&c);
  } else {
    Wake(c);
  }
}

void World::BeginBatch() { ++batchDepth_; }

void World::EndBatch() {
  assert(batchDepth_ > 0);
  if (--batchDepth_ > 0) return;
  std::vector<Component*> waking;
  waking.swap(awaitingBatch_);
  // An earlier Awake of the batch may destroy later ones, or free them outright by switching scene at once.
  std::vector<std::weak_ptr<const int>> lives;
  lives.reserve(waking.size());
  for (Component* c : waking) lives.push_back(c ? c->lifeToken() : std::weak_ptr<const int>());
  for (size_t i = 0; i < waking.size(); ++i) {
    Component* c = waking[i];
    if (!lives[i].expired() && passList_[c->passSlot_] == c && !c->destroyPending_) Wake(*c);
  }
}

void World::Wake(Component& c) {
  if (!c.awoken_ && c.gameObject().activeInHierarchy()) {
    std::weak_ptr<const int> life = c.lifeToken();
    Dispatch(c, Hook::Awake);
    if (life.expired()) return;  // its Awake switched scene at once and took it along
  }
  if (c.awoken_ && !c.enableDelivered_ && c.isActiveAndEnabled() && !c.destroyPending_) Dispatch(c, Hook::OnEnable);
}

void World::RefreshActivation(Component& c) {
  if (batchDepth_ > 0 && std::find(awaitingBatch_.begin(), awaitingBatch_.end(), &c) != awaitingBatch_.end()) return;
  if (c.destroyPending_) return;
  bool shouldBeEnabled = c.isActiveAndEnabled();
  if (shouldBeEnabled) {
    Wake(c);
  } else if (c.enableDelivered_) {
    Dispatch(c, Hook::OnDisable);
  } else if (!c.awoken_ && c.gameObject().activeInHierarchy()) {
    Dispatch(c, Hook::Awake);  // an active object wakes its disabled components too
  }
}

void World::RefreshActivation(GameObject& object) {
  // Components may switch objects on or off from their hooks, so the tree is read as a snapshot.
  std::vector<Component*> affected;
  std::vector<GameObject*> stack{&object};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    for (auto& c : o->components_) affected.push_back(c.get());
    for (auto it = o->transform_.children().rbegin(); it != o->transform_.children().rend(); ++it)
      stack.push_back(&(*it)->gameObject());
  }
  std::vector<std::weak_ptr<const int>> lives;
  lives.reserve(affected.size());
  for (Component* c : affected) lives.push_back(c->lifeToken());
  // Routines end with their object's activity, even when something switches it back on before they run.
  RoutineScheduler* routines = Engine::exists() && &Engine::current().world() == this ? &Engine::current().routines()
                                                                                       : nullptr;
  for (size_t i = 0; i < affected.size(); ++i) {
    if (lives[i].expired()) continue;
    RefreshActivation(*affected[i]);
    if (routines && !lives[i].expired() && !affected[i]->gameObject().activeInHierarchy())
      routines->StopAll(*affected[i]);
  }
}

void World::MarkDestroyed(GameObject& object) {
  if (object.destroyPending_) return;
  object.destroyPending_ = true;
  for (auto& c : object.components_) c->destroyPending_ = true;
  for (Transform* child : object.transform_.children()) MarkDestroyed(child->gameObject());
  destroyQueued_ = true;
}

void World::MarkDestroyed(Component& component) {
  component.destroyPending_ = true;
  destroyQueued_ = true;
}

void World::MoveToPersistent(GameObject& root) {
  if (root.transform().parent()) return;
  root.scene_ = kPersistentScene;
}

namespace {
// Counts a running pass: a scene switched at once from inside it must not compact the list it walks.
struct PassScope {
  explicit PassScope(int& depth) : depth_(depth) { ++depth_; }
  ~PassScope() { --depth_; }
  int& depth_;
};
}  // namespace

void World::Unlist(Component& c) {
  passList_[c.passSlot_] = nullptr;
  for (int list = 0; list < kHookLists; ++list)
    if (size_t& slot = c.hookSlots_[list]; slot != Component::kNoSlot) {
      hookLists_[list][slot] = nullptr;
      slot = Component::kNoSlot;
    }
  listsHoleSeen_ = true;
}

void World::CompactList(HookList list) {
  std::vector<Component*>& components = hookLists_[list];
  size_t kept = 0;
  for (Component* c : components) {
    if (!c) continue;
    if (list == kStartList && c->started_) {
      c->hookSlots_[list] = Component::kNoSlot;
      continue;
    }
    c->hookSlots_[list] = kept;
    components[kept++] = c;
  }
  components.resize(kept);
}

void World::CompactPassList() {
  // Most frames nothing died: then there is nothing to close up.
  if (passDepth_ > 0 || !listsHoleSeen_) return;
  listsHoleSeen_ = false;
  std::erase(passList_, nullptr);
  for (size_t i = 0; i < passList_.size(); ++i) passList_[i]->passSlot_ = i;
  for (int list = 0; list < kHookLists; ++list) CompactList(static_cast<HookList>(list));
}

void World::FlushDestroyed() {
  // A farewell hook that unloads a scene lands here again: the running removal takes those objects on
  // its next round instead of freeing what it is walking.
  if (flushing_) return;
  flushing_ = true;
  while (destroyQueued_) {
    destroyQueued_ = false;
    // An object parented (or cloned) onto one destroyed earlier in the frame goes with it.
    for (size_t i = 0; i < objects_.size(); ++i)
      if (objects_[i]->destroyPending_)
        for (Transform* child : objects_[i]->transform_.children())
          if (!child->gameObject().destroyPending_) MarkDestroyed(child->gameObject());
    std::vector<GameObject*> dying;
    std::vector<Component*> dyingComponents;
    for (auto& o : objects_) {
      if (o->destroyPending_) {
        dying.push_back(o.get());
        continue;
      }
      for (auto& c : o->components_)
        if (c->destroyPending_) dyingComponents.push_back(c.get());
    }
    // Callbacks first (they may create or destroy more; those are handled in the next round).
    for (Component* c : dyingComponents) {
      if (c->enableDelivered_) Dispatch(*c, Hook::OnDisable);
      if (c->awoken_) Dispatch(*c, Hook::OnDestroy);
    }
    // By index: a hook may add components to its own object.
    for (GameObject* o : dying)
      for (size_t i = 0; i < o->components_.size(); ++i)
        if (Component& c = *o->components_[i]; c.enableDelivered_) Dispatch(c, Hook::OnDisable);
    for (GameObject* o : dying)
      for (size_t i = 0; i < o->components_.size(); ++i)
        if (Component& c = *o->components_[i]; c.awoken_) Dispatch(c, Hook::OnDestroy);

    for (Component* c : dyingComponents) {
      Unlist(*c);
      std::erase_if(c->gameObject_->components_, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
    }
    std::unordered_set<GameObject*> gone(dying.begin(), dying.end());
    for (GameObject* o : dying) Release(*o);
    std::erase_if(objects_, [&](const std::unique_ptr<GameObject>& p) { return gone.count(p.get()) != 0; });
  }
  flushing_ = false;
  CompactPassList();
}

void World::Release(GameObject& o) {
  for (auto& c : o.components_) {
    Unlist(*c);
    std::replace(awaitingBatch_.begin(), awaitingBatch_.end(), c.get(), static_cast<Component*>(nullptr));
  }
  Transform* parent = o.transform_.parent();
  if (parent && !parent->gameObject().destroyPending_) std::erase(parent->children_, &o.transform_);
}

void World::DiscardUnawoken(GameObject& root) {
  std::vector<GameObject*> tree{&root};
  for (size_t i = 0; i < tree.size(); ++i)
    for (Transform* child : tree[i]->transform_.children()) tree.push_back(&child->gameObject());
  for (GameObject* o : tree) o->destroyPending_ = true;
  std::unordered_set<GameObject*> gone(tree.begin(), tree.end());
  for (GameObject* o : tree) Release(*o);
  std::erase_if(objects_, [&](const std::unique_ptr<GameObject>& p) { return gone.count(p.get()) != 0; });
  CompactPassList();
}

int World::CreateScene(std::string name, int buildIndex) {
  int handle = nextSceneHandle_++;
  scenes_.push_back({handle, std::move(name), buildIndex});
  return handle;
}

void World::UnloadScene(int handle) {
  for (auto& o : objects_)
    if (!o->transform_.parent() && o->scene_ == handle) MarkDestroyed(*o);
  FlushDestroyed();
  std::erase_if(scenes_, [handle](const SceneInfo& s) { return s.handle == handle; });
  if (activeScene_ == handle) activeScene_ = kPersistentScene;
}

SceneInfo World::activeScene() const {
  for (const auto& s : scenes_)
    if (s.handle == activeScene_) return s;
  return {};
}

void World::SetActiveScene(int handle) { activeScene_ = handle; }

std::vector<GameObject*> World::RootObjects(int scene) const {
  std::vector<GameObject*> roots;
  for (const auto& o : objects_)
    if (!o->transform_.parent() && o->scene_ == scene && !o->destroyPending_) roots.push_back(o.get());
  return roots;
}

template <class Eligible>
void World::RunHookPass(HookList list, Hook hook, Eligible eligible) {
  PassScope scope(passDepth_);
  // By index and up to the length it had: what is added during the pass waits for the next one.
  for (size_t i = 0, n = hookLists_[list].size(); i < n; ++i) {
    Component* c = hookLists_[list][i];
    if (c && eligible(*c) && !c->destroyPending_ && c->isActiveAndEnabled()) Dispatch(*c, hook);
  }
}

void World::RunPendingStarts() {
  RunHookPass(kStartList, Hook::Start, [](const Component& c) { return c.awoken_ && !c.started_; });
  if (passDepth_ == 0) CompactList(kStartList);
}

void World::FixedUpdatePass() {
  RunHookPass(kFixedUpdateList, Hook::FixedUpdate, [](const Component& c) { return c.started_; });
}
void World::UpdatePass() {
  RunHookPass(kUpdateList, Hook::Update, [](const Component& c) { return c.started_; });
}
void World::LateUpdatePass() {
  RunHookPass(kLateUpdateList, Hook::LateUpdate, [](const Component& c) { return c.started_; });
}

void World::BroadcastApplicationPause(bool paused) {
  PassScope scope(passDepth_);
  for (size_t i = 0, n = passList_.size(); i < n; ++i)
    if (Component* c = passList_[i]; c && c->awoken_ && !c->destroyPending_) c->OnApplicationPause(paused);
}

void World::BroadcastApplicationQuit() {
  PassScope scope(passDepth_);
  for (size_t i = 0, n = passList_.size(); i < n; ++i)
    if (Component* c = passList_[i]; c && c->awoken_ && !c->destroyPending_) c->OnApplicationQuit();
}

GameObject* World::Find(std::string_view nameOrPath) const {
  size_t slash = nameOrPath.find('/');
  if (slash != std::string_view::npos) {
    std::string_view rootName = nameOrPath.substr(0, slash);
    for (const auto& o : objects_) {
      if (o->transform_.parent() || o->destroyPending_ || o->name() != rootName) continue;
      Transform* t = o->transform_.Find(nameOrPath.substr(slash + 1));
      if (t && t->gameObject().activeInHierarchy()) return &t->gameObject();
    }
    return nullptr;
  }
  for (const auto& o : objects_)
    if (o->name() == nameOrPath && !o->destroyPending_ && o->activeInHierarchy()) return o.get();
  return nullptr;
}

GameObject* World::FindWithTag(std::string_view tag) const {
  for (const auto& o : objects_)
    if (o->tag() == tag && !o->destroyPending_ && o->activeInHierarchy()) return o.get();
  return nullptr;
}

std::vector<GameObject*> World::FindAllWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  for (const auto& o : objects_)
    if (o->tag() == tag && !o->destroyPending_ && o->activeInHierarchy()) out.push_back(o.get());
  return out;
}

}  // namespace engine
