// Scenes as data: the build scene list, loading by name or build position (at once, at the end of the frame,
// or asynchronously with progress and held activation), templates to clone, and the scene-file reader.
//
// A scene file is {"objects": [object, ...]}; an object is
//   {"name": "Bike", "tag": "Player", "layer": "Bike" or 8, "active": true,
//    "position": [x, y, z], "rotation": [x, y, z] (Euler degrees) or [x, y, z, w], "scale": [x, y, z],
//    "components": [{"type": "BikeControl", "enabled": true, <fields>}], "children": [object, ...]}
// or an instance of a template: {"template": "bikes/Bike1", "name": ..., "position": ..., "rotation": ...,
// "overrides": {"BikeControl": {...}}, "children": [...]}, whose children add to the template's children of
// the same names (their components and children too) or are new.
// References between objects are paths from the scene root ("Bike/Wheels/Front"); inside a template they
// are relative to the template's root ("." is the root itself).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fields.h"
#include "platform/world.h"

namespace engine {

// A clonable object description loaded from assets/templates/<name>.json. Owned by the TemplateLibrary;
// lives as long as the Engine.
class Template {
 public:
  Template(std::string name, std::string file, Json data)
      : name_(std::move(name)), file_(std::move(file)), data_(std::move(data)) {}
  const std::string& name() const { return name_; }
  const std::string& file() const { return file_; }
  const Json& data() const { return data_; }

 private:
  std::string name_;
  std::string file_;
  Json data_;
};

class TemplateLibrary {
 public:
  explicit TemplateLibrary(std::string templateDir) : dir_(std::move(templateDir)) {}
  // Loads on first use; nullptr (and one log line) when the file is missing or not JSON.
  const Template* Get(const std::string& name);
  // Why the last Get found nothing (the name refused, the file missing or malformed).
  const std::string& lastError() const { return lastError_; }
  // Registers a template from memory (tests, tools).
  const Template* Add(const std::string& name, Json data);

 private:
  std::string dir_;
  std::string lastError_;
  std::map<std::string, std::unique_ptr<Template>> templates_;
};

template <>
struct Codec<const Template*> {
  static void Read(const Json& j, const Template*& v, ReadContext&);
  static Json Write(const Template* const& v, WriteContext&) { return v ? Json(v->name()) : Json(nullptr); }
};

// Builds objects from scene data into a scene. Awake/OnEnable run after the whole list is built and every
// reference resolved. Throws DataError naming file, object and field; nothing of a refused file remains.
std::vector<GameObject*> BuildSceneObjects(World& world, const Json& sceneData, int scene, const std::string& file);
// Builds one object tree (a template or a clone's description) under parent or as a root of scene.
GameObject* BuildTemplateObject(World& world, const Json& objectData, int scene, Transform* parent,
                                const std::string& file, const std::vector<GameObject*>& externals = {});
// The description of a live object tree, in the template format, for cloning.
Json DescribeObject(const GameObject& object, std::vector<GameObject*>& externals);

class AsyncOperation {
 public:
  float progress() const { return progress_; }
  bool isDone() const { return done_; }
  bool failed() const { return failed_; }
  // While false, the load stops at progress 0.9 and the scene is not switched.
  bool allowSceneActivation = true;
  // Drops the load (held or not) at the next end of frame; it then reads as done and failed.
  void Cancel() { cancelled_ = true; }
  bool cancelled() const { return cancelled_; }

 private:
  friend class SceneManager;
  bool cancelled_ = false;
  float progress_ = 0.0f;
  bool done_ = false;
  bool failed_ = false;
};

class Engine;

class SceneManager {
 public:
  SceneManager(Engine& engine, std::string sceneDir) : engine_(engine), dir_(std::move(sceneDir)) {}

  void SetBuildList(std::vector<std::string> sceneNames) { buildList_ = std::move(sceneNames); }
  // Reads ["Splash", "Character", ...] from a JSON file; false (and a log line) when unreadable.
  bool LoadBuildList(const std::string& file);
  const std::vector<std::string>& buildList() const { return buildList_; }
  int BuildIndexOf(std::string_view name) const;

  // One load is queued at a time: a later request replaces a queued one, and the same request again is the
  // same load.
  // Replaces every non-persistent scene with the named one at the end of this frame.
  void LoadScene(std::string_view name);
  void LoadScene(int buildIndex);
  // Reads and prepares the scene over the next frames; activates once allowSceneActivation is set. A load
  // given an owner (the loading panel holding it) is cancelled when the owner goes.
  std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name, const Object* owner = nullptr);
  std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex, const Object* owner = nullptr);
  // Switches now; false (and a log line) when the scene is unknown or its file is refused.
  bool LoadSceneNow(std::string_view name);

  SceneInfo activeScene() const;
  // A listener given an owner (the component that listens, say) is dropped once the owner is gone.
  // Listeners may add listeners; those hear the next switch.
  void OnSceneUnloaded(std::function<void(const SceneInfo&)> listener, const Object* owner = nullptr) {
    unloaded_.push_back(Listener(std::move(listener), owner));
  }
  void OnSceneLoaded(std::function<void(const SceneInfo&)> listener, const Object* owner = nullptr) {
    loaded_.push_back(Listener(std::move(listener), owner));
  }

  // End of frame: advances asynchronous loads and performs a pending switch.
  void Tick();

 private:
  struct Pending {
    Pending(std::string sceneName, std::shared_ptr<AsyncOperation> op) : name(std::move(sceneName)), operation(std::move(op)) {}
    std::string name;
    std::shared_ptr<AsyncOperation> operation;
    std::weak_ptr<const int> ownerLife;
    bool owned = false;
    int stage = 0;
    std::string text;
    Json data;
  };
  std::string FileOf(std::string_view name) const { return dir_ + "/" + std::string(name) + ".json"; }
  bool Activate(const std::string& name, const Json& data);
  // The queued load for this request: the same one again, or a new one in place of what was queued.
  Pending& Enqueue(std::string_view name, bool atOnce, const Object* owner);
  void DropCancelled();
  std::optional<std::string> NameOf(int buildIndex) const;

  Engine& engine_;
  std::string dir_;
  std::vector<std::string> buildList_;
  std::vector<Pending> pending_;
  struct Listener {
    Listener(std::function<void(const SceneInfo&)> f, const Object* owner)
        : fn(std::move(f)), owned(owner != nullptr), life(owner ? owner->lifeToken() : std::weak_ptr<const int>()) {}
    std::function<void(const SceneInfo&)> fn;
    bool owned;
    std::weak_ptr<const int> life;
    bool gone() const { return owned && life.expired(); }
  };
  static void Notify(std::vector<Listener>& listeners, const SceneInfo& scene);
  std::vector<Listener> unloaded_;
  std::vector<Listener> loaded_;
};

// The current Engine's scene manager, as the game's components call it.
struct Scenes {
  static void LoadScene(std::string_view name);
  static void LoadScene(int buildIndex);
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name, const Object* owner = nullptr);
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex, const Object* owner = nullptr);
  static SceneInfo GetActiveScene();
  static int sceneCountInBuildSettings();
  static const Template* GetTemplate(const std::string& name);
};

}  // namespace engine
