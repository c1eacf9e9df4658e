// The catalogue of component types that scene data may name. Each running Engine has its own
// (Engine::components()), filled at start-up by the program's written list of folder functions, so no
// type registers itself from a static initialiser and a second Engine starts with what it is given.
//
// A component describes its fields and methods in a static member beside it:
//
//   class BikeControl : public engine::Component {
//     ...
//     static void Describe(engine::FieldTable<BikeControl>& fields);
//   };
//   void BikeControl::Describe(engine::FieldTable<BikeControl>& fields) {
//     fields.field("maxSpeed", &BikeControl::maxSpeed).method("OnClickPlay", &BikeControl::OnClickPlay);
//   }
//
// and its folder's one function lists it: `registry.Add<BikeControl>("BikeControl");` (README.md).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/fields.h"

namespace engine {

struct ComponentType {
  std::string name;
  std::type_index type = typeid(void);
  std::function<Component&(GameObject&)> add;
  std::function<void(Component&, const Json&, ReadContext&)> read;
  std::function<Json(const Component&, WriteContext&)> write;
  std::function<bool(Component&, const std::string&, const MethodArgument&)> call;
  std::function<bool(const std::string&)> hasMethod;  // lets data that names a method be checked on load
};

// For a type with nothing for scene data to set: `registry.Add<MeshFilter>("MeshFilter", NoFields);`
inline constexpr auto NoFields = [](auto&) {};

// Keys of a component entry in scene data that are not fields.
inline const std::vector<std::string>& ReservedComponentKeys() {
  static const std::vector<std::string> keys = {"type", "enabled"};
  return keys;
}

class ComponentRegistry {
 public:
  // The type's fields come from T::Describe.
  template <class T>
  void Add(std::string name) {
    Add<T>(std::move(name), [](FieldTable<T>& fields) { T::Describe(fields); });
  }
  // The type's fields come from `describe(FieldTable<T>&)`, run once, now.
  template <class T, class Describe>
  void Add(std::string name, Describe&& describe);

  const ComponentType* Find(std::string_view name) const;
  const ComponentType* Find(std::type_index type) const;
  std::vector<std::string> Names() const;
  bool empty() const { return types_.empty(); }

 private:
  void Insert(ComponentType type);
  std::vector<ComponentType> types_;
};

template <class T, class Describe>
void ComponentRegistry::Add(std::string name, Describe&& describe) {
  auto table = std::make_shared<FieldTable<T>>();
  describe(*table);
  ComponentType type;
  type.name = std::move(name);
  type.type = typeid(T);
  type.add = [](GameObject& object) -> Component& { return object.AddComponent<T>(); };
  type.read = [table](Component& c, const Json& j, ReadContext& ctx) {
    table->Read(static_cast<T&>(c), j, ctx, ReservedComponentKeys());
  };
  type.write = [table](const Component& c, WriteContext& ctx) { return table->Write(static_cast<const T&>(c), ctx); };
  type.call = [table](Component& c, const std::string& method, const MethodArgument& argument) {
    return table->Call(static_cast<T&>(c), method, argument);
  };
  type.hasMethod = [table](const std::string& method) { return table->HasMethod(method); };
  Insert(std::move(type));
}

}  // namespace engine
