// Reading scene files and templates into objects, describing live objects for cloning, and Instantiate.
#include <fstream>
#include <sstream>

#include "platform/asset_files.h"
#include "platform/component_registry.h"
#include "platform/engine.h"
#include "platform/scenes.h"

namespace engine {
namespace {

// The closed set of keys an object entry may use, for plain objects and template instances alike.
// DescribeObject writes its output with these same names and that output is built again through
// Build, so a new key there must be added here too or cloning is refused.
const std::vector<std::string> kObjectKeys = {"name", "tag", "layer", "active", "position", "rotation",
                                               "scale", "components", "children", "template", "overrides"};

// Turns a misspelt key such as "postion" into an error instead of a silently ignored field. The
// error carries no location, so callers run it inside the try block that adds one.
void CheckKeys(const Json& j) {
  for (auto it = j.begin(); it != j.end(); ++it)
    if (std::find(kObjectKeys.begin(), kObjectKeys.end(), it.key()) == kObjectKeys.end())
      throw DataError("field '" + it.key() + "': no such field of an object");
}

// A missing key yields the fallback, while a key that is present must decode or the read fails.
// Callers pass the object's current value as fallback, so leaving a field out means "keep what is
// there".
template <class T>
T ReadValue(const Json& j, const char* key, T fallback, ReadContext& ctx) {
  auto it = j.find(key);
  if (it == j.end()) return fallback;
  T value = fallback;
  try {
    Codec<T>::Read(*it, value, ctx);
  } catch (const DataError& e) {
    // Codecs know only the value they were given, so the field name is put in front here, on the
    // message's way up to the code that knows object and file.
    throw DataError(std::string("field '") + key + "': " + e.what());
  }
  return value;
}

// Accepts a number from 0 to 31 or a known layer name. The default of 0 for a missing key is not
// reached from ApplyObjectFields, which asks first, so an instance without the key keeps its
// template's layer.
int ReadLayer(const Json& j) {
  auto it = j.find("layer");
  if (it == j.end()) return 0;
  if (it->is_number_integer()) {
    int layer = it->get<int>();
    if (layer < 0 || layer > 31) throw DataError("field 'layer': must be 0..31");
    return layer;
  }
  if (it->is_string()) {
    int layer = layers::NameToLayer(it->get<std::string>());
    if (layer < 0) throw DataError("field 'layer': unknown layer '" + it->get<std::string>() + "'");
    return layer;
  }
  throw DataError("field 'layer': expected a layer name or number");
}

// A name as a message can show it: an embedded NUL would cut the line short.
std::string Printable(std::string text) {
  for (size_t at = text.find('\0'); at != std::string::npos; at = text.find('\0', at + 2)) text.replace(at, 1, "\\0");
  return text;
}

// Data nested deeper than this is refused before anything recursive (building, describing, destroying)
// could run out of stack on it.
constexpr int kMaxObjectDepth = 100;

// How deep the objects being built are, and the templates being instantiated, across nested builders.
thread_local int t_depth = 0;
// Ordered from outermost to innermost. It lives outside Builder because each template is built by
// a Builder of its own, and a member would start empty there and miss a cycle.
thread_local std::vector<std::string> t_templates;

// Counts one level for as long as it is in scope. The constructor throws before it increments, and
// a constructor that throws gets no destructor call, so the count stays balanced.
struct DepthScope {
  DepthScope(const std::string& file, const std::string& path) {
    // The test comes before the increment, so level 100 is accepted and level 101 refused. A
    // template instance uses two levels, one for its own entry and one for the template's root
    // object. The path is cut to 200 characters because it grows with the nesting.
    if (t_depth >= kMaxObjectDepth)
      throw LocatedDataError(file + ": object '" + (path.size() > 200 ? path.substr(0, 200) + "..." : path) + "': objects nested more than " +
                             std::to_string(kMaxObjectDepth) + " deep");
    ++t_depth;
  }
  ~DepthScope() { --t_depth; }
};

// Keeps a template's name on the chain while an instance of it is being built. As in DepthScope,
// the check throws before the push, so there is nothing to pop for a refused name.
struct TemplateScope {
  TemplateScope(const std::string& file, const std::string& path, const std::string& name) {
    if (std::find(t_templates.begin(), t_templates.end(), name) != t_templates.end()) {
      std::string chain;
      // With A and B on the chain and A asked for again, the message ends in "(A > B > A)", which
      // shows the route of the cycle and not just its last step.
      for (const auto& t : t_templates) chain += t + " > ";
      throw LocatedDataError(file + ": object '" + path + "': field 'template': '" + name + "' includes itself (" +
                             chain + name + ")");
    }
    t_templates.push_back(name);
  }
  ~TemplateScope() { t_templates.pop_back(); }
};

// Builds one object tree. Location of errors: "file: object 'A/B': component 'T': field 'f': what".
class Builder {
 public:
  Builder(World& world, int scene, std::string file) : world_(world), scene_(scene), file_(std::move(file)) {}

  // Makes the object, then its fields, then its components, and only then its children. That order
  // matters: a component may create child objects while it is read, and listed children of the
  // same names are meant to add to those.
  GameObject* Build(const Json& j, Transform* parent, ReadContext& ctx, const std::string& parentPath) {
    if (!j.is_object()) throw LocatedDataError(file_ + ": object under '" + parentPath + "': expected an object");
    std::string name = j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : "GameObject";
    std::string path = parentPath.empty() ? name : parentPath + "/" + name;
    // Held until this call returns, so the recursion into children and templates below counts on
    // top of it.
    DepthScope depth(file_, path);
    // Instances take their own route because their object comes from the template's data, and the
    // fields given here are applied over it.
    if (j.contains("template")) return BuildInstance(j, parent, path, ctx);

    GameObject* object = nullptr;
    ctx.Push(file_ + ": object '" + path + "'");
    try {
      CheckKeys(j);
      // An entry without a parent always makes a new object, so two scene roots may share a name.
      object = parent ? ExistingChild(*parent, name) : nullptr;
      if (!object) {
        object = &world_.CreateObject(name, scene_);
        // Recorded before anything below can throw, so the caller can find and discard a tree
        // whose building stopped halfway.
        if (!top_) top_ = object;
        if (parent) object->transform().SetParent(parent, false);
        // Only parentless objects are listed, as the others hang below one of them.
        if (!parent) roots_.push_back(object);
      }
      ApplyObjectFields(*object, j, ctx);
      if (auto it = j.find("components"); it != j.end()) {
        if (!it->is_array()) throw DataError("field 'components': expected an array");
        for (const Json& entry : *it) ReadComponent(*object, entry, ctx);
      }
    } catch (const LocatedDataError&) {
      // An error from a component already names its place, so it passes unchanged. A plain
      // DataError gets file, object and component from the context, once only.
      throw;
    } catch (const DataError& e) {
      throw LocatedDataError(ctx.Where() + ": " + e.what());
    }
    // Popped before the children are built, because each child pushes its own full path. Left in
    // place, a child's error would name the parent's location as well.
    ctx.Pop();
    if (auto it = j.find("children"); it != j.end()) {
      if (!it->is_array()) throw LocatedDataError(file_ + ": object '" + path + "': field 'children': expected an array");
      for (const Json& child : *it) Build(child, &object->transform(), ctx, path);
    }
    return object;
  }

  // Objects made so far, for discarding when the file is refused.
  const std::vector<GameObject*>& roots() const { return roots_; }
  // The first object made: the root of a template or clone, also when a child of it was refused.
  GameObject* top() const { return top_; }

 private:
  // The child of that name that data adds to rather than making another: one a component made (a model's
  // node), or, inside the children an instance adds, one its template made.
  GameObject* ExistingChild(Transform& parent, const std::string& name) const {
    // Looks at direct children only and takes the first match. Outside the two cases, equal names
    // stay separate: a plain object listing two children called "Wheel" gets two objects.
    for (Transform* child : parent.children()) {
      GameObject& c = child->gameObject();
      if ((c.madeByComponent() || intoInstance_ > 0) && c.name() == name) return &c;
    }
    return nullptr;
  }

  // Shared by new objects and instances. Since each fallback is the present value, an instance
  // that gives only "position" keeps the template's rotation, scale, tag and active state.
  void ApplyObjectFields(GameObject& object, const Json& j, ReadContext& ctx) {
    object.setTag(ReadValue<std::string>(j, "tag", object.tag(), ctx));
    if (j.contains("layer")) object.setLayer(ReadLayer(j));
    Transform& t = object.transform();
    t.setLocalPosition(ReadValue<Vec3>(j, "position", t.localPosition(), ctx));
    t.setLocalRotation(ReadValue<Quat>(j, "rotation", t.localRotation(), ctx));
    t.setLocalScale(ReadValue<Vec3>(j, "scale", t.localScale(), ctx));
    // Inside a batch nothing wakes yet, so switching off here only decides what wakes later.
    object.SetActive(ReadValue<bool>(j, "active", object.activeSelf(), ctx));
  }

  // The component is attached first and filled afterwards. When a field is refused it stays
  // attached, and goes away when the caller discards the whole tree.
  void ReadComponent(GameObject& object, const Json& entry, ReadContext& ctx) {
    if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string())
      throw DataError("a component entry needs a \"type\" text");
    std::string typeName = entry["type"].get<std::string>();
    const ComponentType* type = Engine::current().components().Find(typeName);
    if (!type) throw DataError("component '" + typeName + "': unknown component type");
    // Pushed only after the type lookup, because the "unknown component type" message already
    // contains the name.
    ctx.Push("component '" + typeName + "'");
    Component& component = type->add(object);
    try {
      component.setEnabled(ReadValue<bool>(entry, "enabled", true, ctx));
      type->read(component, entry, ctx);
      // Called when all fields have been read. References to other objects may still be unset
      // here, since a path to an object further down the file can only be resolved later.
      component.OnDataRead();
    } catch (const LocatedDataError&) {
      throw;
    } catch (const DataError& e) {
      throw LocatedDataError(ctx.Where() + ": " + e.what());
    }
    ctx.Pop();
  }

  // Builds the template's object first, then lays the entry's own fields, overrides and extra
  // children over it, in that order. Later steps win over earlier ones.
  GameObject* BuildInstance(const Json& j, Transform* parent, const std::string& path, ReadContext& outer) {
    std::string name = j["template"].is_string() ? j["template"].get<std::string>() : "";
    const Template* tpl = Engine::current().templates().Get(name);
    if (!tpl)
      throw LocatedDataError(file_ + ": object '" + path + "': field 'template': no template '" + Printable(name) + "' (" +
                             Engine::current().templates().lastError() + ")");
    // Must be in place before the template's data is built, since the nested instances inside that
    // data are checked against it.
    TemplateScope chain(file_, path, name);
    // Uses a separate Builder and context, so references in the template resolve from the
    // template's root and errors name the template's file. If it throws, it has already discarded
    // its own objects.
    GameObject* object = BuildTemplateObject(world_, tpl->data(), scene_, parent, tpl->file());
    if (!top_) top_ = object;
    if (!parent) roots_.push_back(object);
    // The fields read through this context hold no object references, so its resolver finds
    // nothing. Overrides bring a context of their own.
    ReadContext local([](const Json&) -> GameObject* { return nullptr; });
    local.Push(file_ + ": object '" + path + "'");
    try {
      CheckKeys(j);
      // Without a "name" the object keeps the one the template gave it.
      if (j.contains("name")) object->setName(ReadValue<std::string>(j, "name", object->name(), local));
      ApplyObjectFields(*object, j, local);
      if (auto it = j.find("overrides"); it != j.end()) ApplyOverrides(*object, *it, tpl);
    } catch (const LocatedDataError&) {
      throw;
    } catch (const DataError& e) {
      throw LocatedDataError(local.Where() + ": " + e.what());
    }
    // Children an instance lists add to the template's children of the same names, or are new; their
    // references are the file's, from its root.
    if (auto it = j.find("children"); it != j.end()) {
      if (!it->is_array()) throw LocatedDataError(file_ + ": object '" + path + "': field 'children': expected an array");
      // A counter and not a flag, because an added child can be an instance with children of its
      // own. Leaving the inner list goes from 2 back to 1, and the outer list still matches by
      // name.
      ++intoInstance_;
      for (const Json& child : *it) Build(child, &object->transform(), outer, path);
      --intoInstance_;
    }
    return object;
  }

  // {"BikeControl": {"activeControl": true}}: fields of the instance's root components, references
  // relative to the instance.
  void ApplyOverrides(GameObject& object, const Json& overrides, const Template* tpl) {
    if (!overrides.is_object()) throw DataError("field 'overrides': expected an object");
    // Here "." is the instance itself and other text is a path below it. A reference that is not
    // text resolves to nothing.
    ReadContext ctx([&object](const Json& ref) -> GameObject* {
      if (!ref.is_string()) return nullptr;
      std::string p = ref.get<std::string>();
      if (p == ".") return &object;
      Transform* t = object.transform().Find(p);
      return t ? &t->gameObject() : nullptr;
    });
    ctx.Push("overrides of '" + tpl->name() + "'");
    for (auto it = overrides.begin(); it != overrides.end(); ++it) {
      const ComponentType* type = Engine::current().components().Find(it.key());
      Component* target = nullptr;
      // Compares the exact dynamic type, so a component of a derived class does not match its
      // base's name. The loop does not stop at a match: of two components of the same type, the
      // last one takes the fields.
      if (type)
        for (const auto& c : object.components())
          if (const Component& held = *c; std::type_index(typeid(held)) == type->type) target = c.get();
      if (!target) throw DataError("overrides: the template has no component '" + it.key() + "'");
      type->read(*target, it.value(), ctx);
      // The hook has already run once for this component, when the template was built. OnDataRead
      // must therefore cope with being called again on the same object.
      target->OnDataRead();
    }
    ctx.Finish();
  }

  World& world_;
  int scene_;
  std::string file_;
  std::vector<GameObject*> roots_;
  int intoInstance_ = 0;  // building the children an instance adds
  GameObject* top_ = nullptr;
};

void DiscardAll(World& world, const std::vector<GameObject*>& roots) {
  for (GameObject* root : roots) world.DiscardUnawoken(*root);
}

}  // namespace

// Returns the root objects that are still alive after waking. On bad data it throws, having
// discarded what it made, so the caller has no objects to clean up.
std::vector<GameObject*> BuildSceneObjects(World& world, const Json& sceneData, int scene, const std::string& file) {
  if (!sceneData.is_object() || !sceneData.contains("objects") || !sceneData["objects"].is_array())
    throw LocatedDataError(file + ": expected {\"objects\": [...]}");
  Builder builder(world, scene, file);
  // The text before the first slash names a root and the rest is searched below it:
  // "Car/Body/Wheel" looks for "Body/Wheel" under "Car". If that root lacks the path, the next
  // root of the same name is tried.
  ReadContext ctx([&world, scene](const Json& ref) -> GameObject* {
    if (!ref.is_string()) return nullptr;
    std::string path = ref.get<std::string>();
    size_t slash = path.find('/');
    std::string rootName = path.substr(0, slash);
    for (GameObject* root : world.RootObjects(scene)) {
      if (root->name() != rootName) continue;
      if (slash == std::string::npos) return root;
      if (Transform* t = root->transform().Find(path.substr(slash + 1))) return &t->gameObject();
    }
    return nullptr;
  });
  // The batch keeps objects asleep until the whole scene stands and Finish has run, so no hook
  // sees a half-read scene.
  world.BeginBatch();
  try {
    for (const Json& object : sceneData["objects"]) builder.Build(object, nullptr, ctx, "");
    ctx.Finish();
  } catch (...) {
    // Discarding has to come before EndBatch, which would otherwise wake the half-built objects.
    DiscardAll(world, builder.roots());
    world.EndBatch();
    throw;
  }
  // Tokens are taken while the objects surely exist. After EndBatch the raw pointers may dangle,
  // and only the tokens can tell which may still be used.
  std::vector<std::weak_ptr<const int>> lives;
  for (GameObject* root : builder.roots()) lives.push_back(root->lifeToken());
  world.EndBatch();
  // A hook that switched scene at once has freed them; return only what is still there.
  std::vector<GameObject*> roots;
  for (size_t i = 0; i < lives.size(); ++i)
    if (!lives[i].expired()) roots.push_back(builder.roots()[i]);
  return roots;
}

// Builds one tree from template data or from a clone's description, below parent or at the top of
// the scene when parent is null. It cleans up after itself and rethrows on bad data.
GameObject* BuildTemplateObject(World& world, const Json& objectData, int scene, Transform* parent,
                                const std::string& file, const std::vector<GameObject*>& externals) {
  Builder builder(world, scene, file);
  GameObject* root = nullptr;
  // Captures root by reference, as it is still null while Build runs. Paths can therefore be found
  // only once Build has returned and Finish asks for them.
  ReadContext ctx([&root, &externals](const Json& ref) -> GameObject* {
    if (ref.is_object()) {
      // An object outside the cloned tree is given by its index: with three externals,
      // {"$external": 2} is the last one, and index 3 or a negative number resolves to nothing.
      auto it = ref.find("$external");
      if (it == ref.end() || !it->is_number_unsigned() || it->get<size_t>() >= externals.size()) return nullptr;
      return externals[it->get<size_t>()];
    }
    if (!ref.is_string() || !root) return nullptr;
    std::string path = ref.get<std::string>();
    if (path == "." || path.empty()) return root;
    Transform* t = root->transform().Find(path);
    return t ? &t->gameObject() : nullptr;
  });
  world.BeginBatch();
  try {
    // Starting from the parent's path makes error messages show the full place in the scene.
    root = builder.Build(objectData, parent, ctx, parent ? parent->gameObject().path() : "");
    ctx.Finish();
  } catch (...) {
    // Nothing of a refused clone remains: a child's bad field leaves no half-built parent behind.
    if (GameObject* made = root ? root : builder.top()) world.DiscardUnawoken(*made);
    // Both ways out end the batch, or the world would stay in it and wake nothing more.
    world.EndBatch();
    throw;
  }
  std::weak_ptr<const int> life = root->lifeToken();
  world.EndBatch();
  return life.expired() ? nullptr : root;  // nullptr when one of its own Awakes switched scene at once
}

// Writes a live tree in the form Build reads. Description and externals belong together, because
// "$external" entries are positions in that list.
Json DescribeObject(const GameObject& object, std::vector<GameObject*>& externals) {
  WriteContext ctx(&object);
  // A std::function, so that the lambda can call itself by name for the children.
  std::function<Json(const GameObject&)> describe = [&](const GameObject& o) {
    const Transform& t = o.transform();
    Quat q = t.localRotation();
    Json j{{"name", o.name()},
           {"tag", o.tag()},
           {"layer", o.layer()},
           {"active", o.activeSelf()},
           {"position", Json::array({t.localPosition().x, t.localPosition().y, t.localPosition().z})},
           {"rotation", Json::array({q.x, q.y, q.z, q.w})},
           {"scale", Json::array({t.localScale().x, t.localScale().y, t.localScale().z})}};
    Json components = Json::array();
    for (const auto& c : o.components()) {
      const Component& component = *c;
      const ComponentType* type = Engine::current().components().Find(typeid(component));
      // An unregistered type could not be built again by name, so it costs the copy one component
      // and not the whole clone.
      if (!type) {
        Log("clone: a component of '" + o.name() + "' has no registered type and is left out");
        continue;
      }
      Json entry = type->write(*c, ctx);
      entry["type"] = type->name;
      entry["enabled"] = c->enabled();
      components.push_back(std::move(entry));
    }
    j["components"] = std::move(components);
    Json children = Json::array();
    for (const Transform* child : t.children()) children.push_back(describe(child->gameObject()));
    j["children"] = std::move(children);
    return j;
  };
  Json out = describe(object);
  externals = ctx.externals();
  return out;
}

namespace {
// Shared end of all Instantiate forms. Refused data is logged and gives nullptr instead of an
// exception, so callers have to check the result.
GameObject* CloneFrom(const Json& description, const std::string& file, const std::vector<GameObject*>& externals,
                      Transform* parent, const Vec3* position, const Quat* rotation) {
  World& world = Engine::current().world();
  // The copy joins its parent's scene, or else the active one. A negative handle falls back to the
  // persistent scene.
  int scene = parent ? parent->gameObject().scene() : world.activeScene().handle;
  if (scene < 0) scene = World::kPersistentScene;
  // The pose is set inside the batch so every Awake of the copy sees where it stands.
  world.BeginBatch();
  GameObject* copy = nullptr;
  try {
    copy = BuildTemplateObject(world, description, scene, parent, file, externals);
    // Applied after parenting and through setPosition and setRotation, not the local setters the
    // data fields use. Null pointers leave the described pose alone.
    if (position) copy->transform().setPosition(*position);
    if (rotation) copy->transform().setRotation(*rotation);
  } catch (const DataError& e) {
    Log(std::string("clone refused: ") + e.what());
  }
  // An empty weak_ptr counts as expired, so a refused clone also takes the nullptr return below.
  std::weak_ptr<const int> life = copy ? copy->lifeToken() : std::weak_ptr<const int>();
  world.EndBatch();
  return life.expired() ? nullptr : copy;  // nullptr too when one of its Awakes switched scene at once
}
}  // namespace

namespace {
GameObject* CloneLive(const GameObject& original, Transform* parent, const Vec3* position, const Quat* rotation) {
  std::vector<GameObject*> externals;
  Json description = DescribeObject(original, externals);
  // Renaming the root breaks no reference inside the copy, because those paths start below the
  // root and do not contain its name.
  description["name"] = original.name() + "(Clone)";
  return CloneFrom(description, "clone of '" + original.name() + "'", externals, parent, position, rotation);
}
}  // namespace

// With no pose given, the copy takes over the original's local position and rotation, now relative
// to the new parent.
GameObject* Instantiate(const GameObject& original, Transform* parent) {
  return CloneLive(original, parent, nullptr, nullptr);
}

GameObject* Instantiate(const GameObject& original, const Vec3& position, const Quat& rotation, Transform* parent) {
  return CloneLive(original, parent, &position, &rotation);
}

GameObject* Instantiate(const Template& original, const Vec3& position, const Quat& rotation, Transform* parent) {
  // A copy, so the suffix does not get into the library's data. "Bike" becomes "Bike(Clone)",
  // while data without a text name gets no suffix.
  Json description = original.data();
  if (description.is_object() && description.contains("name") && description["name"].is_string())
    description["name"] = description["name"].get<std::string>() + "(Clone)";
  return CloneFrom(description, original.file(), {}, parent, &position, &rotation);
}

// ---- Layer names -----------------------------------------------------------------------------------------

bool layers::LoadNames(const std::string& file) {
  std::ifstream in(file);
  if (!in) return true;  // no settings file: the built-in names stand
  std::stringstream text;
  text << in.rdbuf();
  // Parsing without exceptions gives a discarded value on a syntax error. That is not an object
  // either, so the next check catches both cases.
  Json names = Json::parse(text.str(), nullptr, false);
  if (!names.is_object()) {
    Log("settings: " + file + " is not a JSON object of layer names");
    return false;
  }
  for (auto it = names.begin(); it != names.end(); ++it) {
    int layer = std::atoi(it.key().c_str());
    // Entries that do not fit are skipped without failing the file: "8": "Enemy" names layer 8,
    // while "32": "Enemy" is ignored.
    if (it.value().is_string() && layer >= 0 && layer < 32) SetName(layer, it.value().get<std::string>());
  }
  return true;
}

// ---- Templates -------------------------------------------------------------------------------------------

const Template* TemplateLibrary::Get(const std::string& name) {
  // A template is read from disk once and served from the map afterwards. Failures are not stored,
  // so a later call tries the file again.
  if (auto it = templates_.find(name); it != templates_.end()) return it->second.get();
  std::string why, text;
  auto file = AssetFile(dir_, name, ".json", why);
  if (!file) {
    lastError_ = "refused: " + why;
    Log("template '" + name + "' " + lastError_);
    return nullptr;
  }
  if (!ReadAssetText(*file, text, why)) {
    lastError_ = why;
    Log("template '" + name + "': " + why);
    return nullptr;
  }
  Json data = ParseJsonText(text, why);
  if (!why.empty() || !data.is_object()) {
    lastError_ = *file + (why.empty() ? " is not a JSON object" : ": " + why);
    Log("template '" + name + "': " + lastError_);
    return nullptr;
  }
  // The slot is created only once the data is known to be good, so the map holds no empty entries.
  // The library owns the template and callers get a plain pointer.
  auto& slot = templates_[name];
  slot = std::make_unique<Template>(name, *file, std::move(data));
  return slot.get();
}

// Replaces a template of the same name. The old one is destroyed, so pointers to it from an
// earlier Get or Add must no longer be used.
const Template* TemplateLibrary::Add(const std::string& name, Json data) {
  auto& slot = templates_[name];
  // There is no file behind this data, so this text stands in its place in error messages.
  slot = std::make_unique<Template>(name, "template '" + name + "'", std::move(data));
  return slot.get();
}

// An explicit null means "no template" and is accepted. A name that cannot be loaded is an error,
// so the data naming it is refused when it is read and not when the template is first used.
void Codec<const Template*>::Read(const Json& j, const Template*& v, ReadContext&) {
  if (j.is_null()) {
    v = nullptr;
    return;
  }
  if (!j.is_string()) throw DataError("expected a template name");
  v = Engine::current().templates().Get(j.get<std::string>());
  if (!v) throw DataError("no template '" + j.get<std::string>() + "' (" + Engine::current().templates().lastError() + ")");
}

}  // namespace engine
