// The build scene list and scene switching, at once, at the end of the frame, or over several frames.
#include "platform/scenes.h"

#include <fstream>
#include <sstream>

#include "platform/engine.h"

namespace engine {
namespace {

bool ReadFile(const std::string& file, std::string& text) {
  std::ifstream in(file);
  if (!in) return false;
  std::stringstream buffer;
  buffer << in.rdbuf();
  text = buffer.str();
  return true;
}

// Builds the scene into a throw-away world that never wakes anything, so a refused file is found
// before the current scene is torn down.
void Validate(const Json& data, const std::string& file) {
  World scratch;
  int handle = scratch.CreateScene("validation", -1);
  scratch.BeginBatch();  // never ended: nothing in it wakes
  BuildSceneObjects(scratch, data, handle, file);
}

}  // namespace

bool SceneManager::LoadBuildList(const std::string& file) {
  std::string text;
  if (!ReadFile(file, text)) {
    Log("scenes: cannot open the build list " + file);
    return false;
  }
  Json list = Json::parse(text, nullptr, false);
  if (list.is_discarded() || !list.is_array()) {
    Log("scenes: " + file + " is not a JSON array of scene names");
    return false;
  }
  std::vector<std::string> names;
  for (const auto& n : list) {
    if (!n.is_string()) {
      Log("scenes: " + file + " holds an entry that is not a scene name");
      return false;
    }
    names.push_back(n.get<std::string>());
  }
  buildList_ = std::move(names);
  return true;
}

int SceneManager::BuildIndexOf(std::string_view name) const {
  for (size_t i = 0; i < buildList_.size(); ++i)
    if (buildList_[i] == name) return static_cast<int>(i);
  return -1;
}

std::optional<std::string> SceneManager::NameOf(int buildIndex) const {
  if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.size())) return std::nullopt;
  return buildList_[static_cast<size_t>(buildIndex)];
}

void SceneManager::LoadScene(std::string_view name) {
  auto op = std::make_shared<AsyncOperation>();
  pending_.emplace_back(std::string(name), op);
  pending_.back().stage = -1;  // all stages in the coming end of frame
}

void SceneManager::LoadScene(int buildIndex) {
  if (auto name = NameOf(buildIndex)) {
    LoadScene(*name);
  } else {
    Log("scenes: no scene at build position " + std::to_string(buildIndex));
  }
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name) {
  auto op = std::make_shared<AsyncOperation>();
  pending_.emplace_back(std::string(name), op);
  return op;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
  if (auto name = NameOf(buildIndex)) return LoadSceneAsync(*name);
  Log("scenes: no scene at build position " + std::to_string(buildIndex));
  auto op = std::make_shared<AsyncOperation>();
  op->done_ = op->failed_ = true;
  return op;
}

bool SceneManager::LoadSceneNow(std::string_view name) {
  std::string file = FileOf(name);
  std::string text;
  if (!ReadFile(file, text)) {
    Log("scenes: cannot open scene '" + std::string(name) + "' (" + file + ")");
    return false;
  }
  Json data = Json::parse(text, nullptr, false);
  if (data.is_discarded()) {
    Log("scenes: " + file + " is not valid JSON");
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

bool SceneManager::Activate(const std::string& name, const Json& data) {
  World& world = engine_.world();
  std::vector<SceneInfo> old;
  for (const auto& s : world.scenes())
    if (s.handle != World::kPersistentScene) old.push_back(s);
  for (const auto& s : old) {
    world.UnloadScene(s.handle);
    Notify(unloaded_, s);
  }
  int handle = world.CreateScene(name, BuildIndexOf(name));
  world.SetActiveScene(handle);
  engine_.clock().LevelLoaded();
  try {
    BuildSceneObjects(world, data, handle, FileOf(name));
  } catch (const DataError& e) {
    // Validation passed, so only something that changed since (a template file) gets here.
    Log(std::string("scenes: refused: ") + e.what());
    return false;
  }
  Notify(loaded_, world.activeScene());
  return true;
}

void SceneManager::Notify(std::vector<Listener>& listeners, const SceneInfo& scene) {
  std::erase_if(listeners, [](const Listener& l) { return l.gone(); });
  // A copy: a listener may add listeners, or its owner may go, while the list is being called.
  std::vector<Listener> now = listeners;
  for (const auto& l : now)
    if (!l.gone()) l.fn(scene);
}

void SceneManager::Tick() {
  if (pending_.empty()) return;
  Pending& p = pending_.front();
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
        if (!ReadFile(FileOf(p.name), p.text)) return fail("cannot open scene '" + p.name + "' (" + FileOf(p.name) + ")");
        p.operation->progress_ = 0.3f;
        break;
      case 1:
        p.data = Json::parse(p.text, nullptr, false);
        if (p.data.is_discarded()) return fail(FileOf(p.name) + " is not valid JSON");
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
        if (!p.operation->allowSceneActivation) return;
        auto op = p.operation;
        std::string name = p.name;
        Json data = std::move(p.data);
        pending_.erase(pending_.begin());
        bool ok = Activate(name, data);
        op->progress_ = 1.0f;
        op->done_ = true;
        op->failed_ = !ok;
        return;
      }
    }
    ++p.stage;
  } while (all);
}

SceneInfo SceneManager::activeScene() const { return engine_.world().activeScene(); }

void Scenes::LoadScene(std::string_view name) { Engine::current().scenes().LoadScene(name); }
void Scenes::LoadScene(int buildIndex) { Engine::current().scenes().LoadScene(buildIndex); }
std::shared_ptr<AsyncOperation> Scenes::LoadSceneAsync(std::string_view name) {
  return Engine::current().scenes().LoadSceneAsync(name);
}
std::shared_ptr<AsyncOperation> Scenes::LoadSceneAsync(int buildIndex) {
  return Engine::current().scenes().LoadSceneAsync(buildIndex);
}
SceneInfo Scenes::GetActiveScene() { return Engine::current().scenes().activeScene(); }
int Scenes::sceneCountInBuildSettings() { return static_cast<int>(Engine::current().scenes().buildList().size()); }
const Template* Scenes::GetTemplate(const std::string& name) { return Engine::current().templates().Get(name); }

}  // namespace engine
