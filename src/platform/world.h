// The World owns every live GameObject of every loaded scene and runs the lifecycle passes over their
// components. One World per Engine; main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene.h"

namespace engine {

// A loaded scene as the game sees it: a handle, its name and its place in the build list.
struct SceneInfo {
  int handle = -1;
  std::string name;
  int buildIndex = -1;
  bool isValid() const { return handle >= 0; }
};

class World {
 public:
  static constexpr int kPersistentScene = 0;  // DontDestroyOnLoad lives here

  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // A new root object in the given scene (the active one by default).
  GameObject& CreateObject(std::string name, int scene = -1);
  // Components created inside a batch wait for EndBatch before their Awake and OnEnable run, so a scene
  // file or a clone is fully built and its references resolved first. Batches nest.
  void BeginBatch();
  void EndBatch();
  // Removes objects of a failed build at once, without any lifecycle calls (nothing of them ever woke).
  void DiscardUnawoken(GameObject& root);

  void MarkDestroyed(GameObject& object);
  void MarkDestroyed(Component& component);
  void MoveToPersistent(GameObject& object);

  int CreateScene(std::string name, int buildIndex);
  // Destroys every object of the scene now (OnDisable, OnDestroy) and forgets the scene. Called from a
  // farewell hook, while destroyed objects are being removed, its objects go in that same removal.
  void UnloadScene(int handle);
  SceneInfo activeScene() const;
  void SetActiveScene(int handle);
  const std::vector<SceneInfo>& scenes() const { return scenes_; }
  std::vector<GameObject*> RootObjects(int scene) const;
  size_t objectCount() const { return objects_.size(); }

  // The passes of one frame, in the order the Engine calls them.
  void RunPendingStarts();
  void FixedUpdatePass();
  void UpdatePass();
  void LateUpdatePass();
  void FlushDestroyed();
  void BroadcastApplicationPause(bool paused);
  void BroadcastApplicationQuit();

  GameObject* Find(std::string_view nameOrPath) const;
  GameObject* FindWithTag(std::string_view tag) const;
  std::vector<GameObject*> FindAllWithTag(std::string_view tag) const;
  template <class T>
  std::vector<T*> FindObjectsOfType() const {
    std::vector<T*> out;
    for (Component* c : passList_) {
      if (c && !c->destroyPending_ && c->isActiveAndEnabled())
        if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
    }
    return out;
  }

  // Called by GameObject and Component when their active or enabled state may have changed.
  void RefreshActivation(GameObject& object);
  void RefreshActivation(Component& component);
  void ComponentAttached(Component& component);

 private:
  enum class Hook { Awake, OnEnable, Start, FixedUpdate, Update, LateUpdate, OnDisable, OnDestroy };
  static void Dispatch(Component& c, Hook hook);
  void Wake(Component& c);
  void DestroyNow(GameObject& object);
  void Release(GameObject& object);

  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Component*> passList_;  // slots go null when a component dies; compacted between frames
  // The few components still awaiting Start, and those whose type has FixedUpdate, Update or LateUpdate,
  // each in the order of passList_: a pass walks only its own list instead of every component. Slots go
  // null like passList_'s; the Start list also drops the started ones after its pass.
  enum HookList { kStartList, kFixedUpdateList, kUpdateList, kLateUpdateList, kHookLists };
  std::vector<Component*> hookLists_[kHookLists];
  bool listsHoleSeen_ = false;  // a slot went null since the lists were last compacted
  void Unlist(Component& c);
  void CompactList(HookList list);
  template <class Eligible>
  void RunHookPass(HookList list, Hook hook, Eligible eligible);
  std::vector<Component*> awaitingBatch_;
  int batchDepth_ = 0;
  int passDepth_ = 0;  // passes running now: the pass list is only compacted when none is
  void CompactPassList();
  bool destroyQueued_ = false;
  bool flushing_ = false;
  std::vector<SceneInfo> scenes_;
  int activeScene_ = kPersistentScene;
  int nextSceneHandle_ = 1;
};

}  // namespace engine
