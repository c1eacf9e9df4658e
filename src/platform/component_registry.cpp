// The catalogue of component types; one per Engine, filled by the program at start-up.
#include "platform/component_registry.h"

#include <stdexcept>

namespace engine {

void ComponentRegistry::Insert(ComponentType type) {
  // Two types under one name would make scene data mean whichever came first: a programming error.
  if (Find(type.name)) throw std::logic_error("component type '" + type.name + "' registered twice");
  if (Find(type.type)) throw std::logic_error("component type '" + type.name + "' registered under two names");
  types_.push_back(std::move(type));
}

const ComponentType* ComponentRegistry::Find(std::string_view name) const {
  for (const auto& t : types_)
    if (t.name == name) return &t;
  return nullptr;
}

const ComponentType* ComponentRegistry::Find(std::type_index type) const {
  for (const auto& t : types_)
    if (t.type == type) return &t;
  return nullptr;
}

std::vector<std::string> ComponentRegistry::Names() const {
  std::vector<std::string> names;
  for (const auto& t : types_) names.push_back(t.name);
  return names;
}

}  // namespace engine
