// The build scene list and scene switching, at once, at the end of the frame, or over several frames.
#include "platform/scenes.h"

#include <fstream>
#include <sstream>

#include "platform/asset_files.h"
#include "platform/engine.h"

namespace engine {
namespace {

// Fills text only on success. The build list is read with this, while scene files go through
// ReadSceneText, which limits them to the scenes folder.
bool ReadFile(const std::string& file, std::string& text) {
  std::ifstream in(file);
  if (!in) return false;
  std::stringstream buffer;
  buffer << in.rdbuf();
  text = buffer.str();
  return true;
}

// A scene's text, from the scenes folder only; false and why when the name or the file is refused.
bool ReadSceneText(const std::string& dir, std::string_view name, std::string& text, std::string& why) {
  auto file = AssetFile(dir, name, ".json", why);
  // The reason from AssetFile is wrapped with the scene's name, because callers log why as it is.
  if (!file) {
    why = "scene '" + std::string(name) + "' refused: " + why;
    return false;
  }
  if (ReadAssetText(*file, text, why)) return true;
  why = "cannot open scene '" + std::string(name) + "': " + why;
  return false;
}

// Parsed scene text; false and why (file, line and column) on a syntax error.
bool ParseSceneText(const std::string& file, const std::string& text, Json& data, std::string& why) {
  // An empty why is the sign of success, so data must not be used after a false return.
  data = ParseJsonText(text, why);
  if (why.empty()) return true;
  why = file + ": " + why;
  return false;
}

// Builds the scene into a throw-away world that never wakes anything, so a refused file is found
// before the current scene is torn down.
void Validate(const Json& data, const std::string& file) {
  // Being local, the world goes away with everything built in it, also when BuildSceneObjects
  // throws. The DataError is left for the caller to report.
  World scratch;
  int handle = scratch.CreateScene("validation", -1);
  scratch.BeginBatch();  // never ended: nothing in it wakes
  BuildSceneObjects(scratch, data, handle, file);
}

}  // namespace

// All or nothing: names are gathered in a local list and stored only when the last entry has
// passed, so a bad file leaves the previous list in force.
bool SceneManager::LoadBuildList(const std::string& file) {
  std::string text;
  if (!ReadFile(file, text)) {
    Log("scenes: cannot open the build list " + file);
    return false;
  }
  std::string why;
  Json list = ParseJsonText(text, why);
  if (!why.empty()) {
    Log("scenes: " + file + ": " + why);
    return false;
  }
  if (!list.is_array()) {
    Log("scenes: " + file + " is not a JSON array of scene names");
    return false;
  }
  if (list.empty()) {
    Log("scenes: " + file + " names no scene; the game has nothing to start with");
    return false;
  }
  std::vector<std::string> names;
  for (size_t i = 0; i < list.size(); ++i) {
    const Json& n = list[i];
    if (!n.is_string() || !AssetFile(dir_, n.get<std::string>(), ".json", why)) {
      Log("scenes: " + file + ": entry " + std::to_string(i) + " is not a scene name" +
          (n.is_string() ? " (" + why + ")" : ""));
      return false;
    }
    names.push_back(n.get<std::string>());
  }
  buildList_ = std::move(names);
  return true;
}

// Gives -1 for a scene that is not listed, which does not stop it from being loaded by name. With
// duplicates the first position counts.
int SceneManager::BuildIndexOf(std::string_view name) const {
  for (size_t i = 0; i < buildList_.size(); ++i)
    if (buildList_[i] == name) return static_cast<int>(i);
  return -1;
}

std::optional<std::string> SceneManager::NameOf(int buildIndex) const {
  if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.size())) return std::nullopt;
  return buildList_[static_cast<size_t>(buildIndex)];
}

// Keeps at most one load waiting. The returned reference points into pending_, so it is good only
// until that list changes.
SceneManager::Pending& SceneManager::Enqueue(std::string_view name, bool atOnce, const Object* owner) {
  DropCancelled();
  if (!pending_.empty()) {
    Pending& queued = pending_.front();
    bool queuedAtOnce = queued.stage == -1;
    // Asking twice for the same scene in the same way shares one load, so two LoadScene calls in a
    // frame switch once. Owned loads are not shared, as the end of one owner would cancel the
    // other caller's load.
    if (queued.name == name && queuedAtOnce == atOnce && !queued.owned && !owner) return queued;
    // Replaced: two loads would switch twice, and a held one would block every later load.
    queued.operation->cancelled_ = true;
    DropCancelled();
  }
  pending_.emplace_back(std::string(name), std::make_shared<AsyncOperation>());
  Pending& p = pending_.back();
  if (atOnce) p.stage = -1;  // all stages in the coming end of frame
  if (owner) {
    p.owned = true;
    p.ownerLife = owner->lifeToken();
  }
  return p;
}

// Removes loads that were cancelled or whose owner is gone. Marking them done as well as failed
// lets code that waits on the operation stop waiting.
void SceneManager::DropCancelled() {
  std::erase_if(pending_, [](const Pending& p) {
    bool drop = p.operation->cancelled_ || (p.owned && p.ownerLife.expired());
    if (drop) {
      p.operation->cancelled_ = true;
      p.operation->done_ = p.operation->failed_ = true;
    }
    return drop;
  });
}

void SceneManager::LoadScene(std::string_view name) { Enqueue(name, true, nullptr); }

void SceneManager::LoadScene(int buildIndex) {
  if (auto name = NameOf(buildIndex)) {
    LoadScene(*name);
  } else {
    Log("scenes: no scene at build position " + std::to_string(buildIndex));
  }
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name, const Object* owner) {
  return Enqueue(name, false, owner).operation;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex, const Object* owner) {
  if (auto name = NameOf(buildIndex)) return LoadSceneAsync(*name, owner);
  Log("scenes: no scene at build position " + std::to_string(buildIndex));
  // An operation that has already failed is returned instead of null, so callers can look at done
  // and failed in the usual way.
  auto op = std::make_shared<AsyncOperation>();
  op->done_ = op->failed_ = true;
  return op;
}

// Switches during this call, without the queue. Reading, parsing and checking come first, so a
// failure in them leaves the current scene running.
bool SceneManager::LoadSceneNow(std::string_view name) {
  std::string file = FileOf(name);
  std::string text, why;
  Json data;
  if (!ReadSceneText(dir_, name, text, why) || !ParseSceneText(file, text, data, why)) {
    Log("scenes: " + why);
    return false;
  }
  try {
    Validate(data, file);
  } catch (const DataError& e) {
    Log(std::string("scenes: refused: ") + e.what());
    return false;
  }
  return Activate(std::string(name), data);
}

// Unloads the old scenes, makes the new one active, then fills it. By the time this runs there is
// no way back to the old scene, so callers validate the data first.
bool SceneManager::Activate(const std::string& name, const Json& data) {
  World& world = engine_.world();
  // Collected in a list of its own because unloading changes the world's scenes while they would
  // be walked. The persistent scene is left out and survives the switch.
  std::vector<SceneInfo> old;
  for (const auto& s : world.scenes())
    if (s.handle != World::kPersistentScene) old.push_back(s);
  for (const auto& s : old) {
    world.UnloadScene(s.handle);
    Notify(unloaded_, s);
  }
  int handle = world.CreateScene(name, BuildIndexOf(name));
  // Set before the objects are built, because their hooks run at the end of that build and may ask
  // for the active scene or instantiate into it.
  world.SetActiveScene(handle);
  engine_.clock().LevelLoaded();
  try {
    BuildSceneObjects(world, data, handle, FileOf(name));
  } catch (const DataError& e) {
    // Validation passed, so only something that changed since (a template file) gets here.
    Log(std::string("scenes: refused: ") + e.what());
    // The new scene stays active without these objects, and the loaded listeners are not called.
    return false;
  }
  Notify(loaded_, world.activeScene());
  return true;
}

void SceneManager::Notify(std::vector<Listener>& listeners, const SceneInfo& scene) {
  // Listeners whose owner is gone are cleared out here. The second gone() check below covers an
  // owner destroyed by a listener called earlier in the same round.
  std::erase_if(listeners, [](const Listener& l) { return l.gone(); });
  // A copy: a listener may add listeners, or its owner may go, while the list is being called.
  std::vector<Listener> now = listeners;
  for (const auto& l : now)
    if (!l.gone()) l.fn(scene);
}

// Advances the front load. An async one moves one stage per call: 0.3, 0.6, 0.9, then activation
// on the fourth. A LoadScene request starts at -1 and runs all the stages in one call.
void SceneManager::Tick() {
  DropCancelled();
  if (pending_.empty()) return;
  Pending& p = pending_.front();
  // Erasing the entry ends the life of p, so the operation is updated first and each caller
  // returns straight after.
  auto fail = [&](const std::string& why) {
    Log("scenes: " + why);
    p.operation->failed_ = p.operation->done_ = true;
    pending_.erase(pending_.begin());
  };
  bool all = p.stage == -1;
  if (all) p.stage = 0;
  // One stage a frame: read (0.3), parse (0.6), check (0.9), then activation once it is allowed (1.0).
  do {
    switch (p.stage) {
      case 0:
        if (std::string why; !ReadSceneText(dir_, p.name, p.text, why)) return fail(why);
        p.operation->progress_ = 0.3f;
        break;
      case 1:
        if (std::string why; !ParseSceneText(FileOf(p.name), p.text, p.data, why)) return fail(why);
        p.operation->progress_ = 0.6f;
        break;
      case 2:
        try {
          Validate(p.data, FileOf(p.name));
        } catch (const DataError& e) {
          return fail(std::string("refused: ") + e.what());
        }
        p.operation->progress_ = 0.9f;
        break;
      default: {
        // Leaves the stage unchanged, so a held load stays at 0.9 and comes back to this test on
        // each Tick until it is allowed or dropped.
        if (!p.operation->allowSceneActivation) return;
        // What is needed later is taken out before the erase, which invalidates p. The erase comes
        // before Activate because hooks there may request another scene, and Enqueue would cancel
        // this load if it were still in the list.
        auto op = p.operation;
        std::string name = p.name;
        Json data = std::move(p.data);
        pending_.erase(pending_.begin());
        bool ok = Activate(name, data);
        op->progress_ = 1.0f;
        // Set after the switch, so code that sees done finds the outcome settled. Progress reaches
        // 1.0 even when activation fails, and only failed_ tells the two apart.
        op->done_ = true;
        op->failed_ = !ok;
        return;
      }
    }
    ++p.stage;
  } while (all);
}

SceneInfo SceneManager::activeScene() const { return engine_.world().activeScene(); }

// These static forms let game code switch scenes without holding the engine. They go to the
// current engine's manager, so one must exist when they are called.
void Scenes::LoadScene(std::string_view name) { Engine::current().scenes().LoadScene(name); }
void Scenes::LoadScene(int buildIndex) { Engine::current().scenes().LoadScene(buildIndex); }
std::shared_ptr<AsyncOperation> Scenes::LoadSceneAsync(std::string_view name, const Object* owner) {
  return Engine::current().scenes().LoadSceneAsync(name, owner);
}
std::shared_ptr<AsyncOperation> Scenes::LoadSceneAsync(int buildIndex, const Object* owner) {
  return Engine::current().scenes().LoadSceneAsync(buildIndex, owner);
}
SceneInfo Scenes::GetActiveScene() { return Engine::current().scenes().activeScene(); }
int Scenes::sceneCountInBuildSettings() { return static_cast<int>(Engine::current().scenes().buildList().size()); }
const Template* Scenes::GetTemplate(const std::string& name) { return Engine::current().templates().Get(name); }

}  // namespace engine
