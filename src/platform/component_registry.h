// The catalogue of component types that scene data may name. A type registers once, from its own .cpp:
//
//   REGISTER_COMPONENT(BikeControl) {
//     fields.field("maxSpeed", &BikeControl::maxSpeed).method("OnClickPlay", &BikeControl::OnClickPlay);
//   }
#pragma once

#include <functional>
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

class ComponentRegistry {
 public:
  static ComponentRegistry& Get();
  void Add(ComponentType type);
  const ComponentType* Find(std::string_view name) const;
  const ComponentType* Find(std::type_index type) const;
  std::vector<std::string> Names() const;

 private:
  std::vector<ComponentType> types_;
};

// Keys of a component entry in scene data that are not fields.
inline const std::vector<std::string>& ReservedComponentKeys() {
  static const std::vector<std::string> keys = {"type", "enabled"};
  return keys;
}

template <class T>
bool RegisterComponent(const char* name, void (*describe)(FieldTable<T>&)) {
  static FieldTable<T> table;
  describe(table);
  ComponentType type;
  type.name = name;
  type.type = typeid(T);
  type.add = [](GameObject& object) -> Component& { return object.AddComponent<T>(); };
  type.read = [](Component& c, const Json& j, ReadContext& ctx) {
    table.Read(static_cast<T&>(c), j, ctx, ReservedComponentKeys());
  };
  type.write = [](const Component& c, WriteContext& ctx) { return table.Write(static_cast<const T&>(c), ctx); };
  type.call = [](Component& c, const std::string& method, const MethodArgument& argument) {
    return table.Call(static_cast<T&>(c), method, argument);
  };
  type.hasMethod = [](const std::string& method) { return table.HasMethod(method); };
  ComponentRegistry::Get().Add(std::move(type));
  return true;
}

}  // namespace engine

#define REGISTER_COMPONENT_AS(Type, Name)                                                        \
  static void Describe_##Name(::engine::FieldTable<Type>& fields);                               \
  [[maybe_unused]] static const bool registered_##Name =                                         \
      ::engine::RegisterComponent<Type>(#Name, &Describe_##Name);                                \
  static void Describe_##Name([[maybe_unused]] ::engine::FieldTable<Type>& fields)

#define REGISTER_COMPONENT(Type) REGISTER_COMPONENT_AS(Type, Type)
