// Buttons and their bound handlers: a target object, a component type, a method and at most one argument,
// checked against the component registry when the scene is read.
#include "platform/component_registry.h"
#include "platform/ui.h"

namespace engine {
namespace {

Component* FindHandler(GameObject& target, const ButtonCall& call) {
  for (const auto& c : target.components()) {
    const Component& component = *c;
    const ComponentType* type = Engine::current().components().Find(typeid(component));
    if (!type) continue;
    if (call.component.empty() ? type->hasMethod(call.method) : type->name == call.component) return c.get();
  }
  return nullptr;
}

}  // namespace

void ButtonCall::Describe(FieldTable<ButtonCall>& fields) {
  fields.field("target", &ButtonCall::target)
      .field("component", &ButtonCall::component)
      .field("method", &ButtonCall::method)
      .field("argument", &ButtonCall::argument)
      .field("object", &ButtonCall::object);
}

void Codec<ButtonCall>::Read(const Json& j, ButtonCall& v, ReadContext& ctx) {
  FieldsOf<ButtonCall>().Read(v, j, ctx);
  if (!j.contains("target") || j["target"].is_null()) throw DataError("a handler needs a \"target\" object");
  if (v.method.empty()) throw DataError("a handler needs a \"method\"");
  if (!v.argument.is_null() && !v.argument.is_primitive()) throw DataError("\"argument\": expected a number, true/false or a text");
  if (!v.argument.is_null() && j.contains("object") && !j["object"].is_null())
    throw DataError("a handler takes one argument: \"argument\" or \"object\", not both");
  if (!v.component.empty()) {
    const ComponentType* type = Engine::current().components().Find(v.component);
    if (!type) throw DataError("\"component\": no component type '" + v.component + "'");
    if (!type->hasMethod(v.method)) throw DataError("\"method\": '" + v.component + "' has no method '" + v.method + "'");
    return;
  }
  for (const std::string& name : Engine::current().components().Names())
    if (Engine::current().components().Find(name)->hasMethod(v.method)) return;
  throw DataError("\"method\": no component type has a method '" + v.method + "'");
}

void Button::Run(const std::vector<ButtonCall>& calls) {
  for (const ButtonCall& call : calls) {
    GameObject* target = call.target.get();
    if (!target) {
      Log("ui: button '" + gameObject().path() + "': the target of '" + call.method + "' is gone");
      continue;
    }
    Component* handler = FindHandler(*target, call);
    if (!handler) {
      Log("ui: button '" + gameObject().path() + "': '" + target->path() + "' has no " +
          (call.component.empty() ? "component with '" + call.method + "'" : "'" + call.component + "'"));
      continue;
    }
    try {
      handler->CallMethod(call.method, MethodArgument{call.argument, call.object});
    } catch (const DataError& e) {
      // The argument does not fit the method (a text for a number, ...): a data fault, not a reason to stop.
      Log("ui: button '" + gameObject().path() + "': '" + call.method + "' refused its argument: " + e.what());
    }
  }
  // Copied: a listener may add or clear listeners.
  auto listeners = listeners_;
  for (auto& listener : listeners) listener();
}

bool Button::Click() {
  if (!CanBePressed()) return false;
  Run(onClick);
  return true;
}

bool Button::PointerDown() {
  if (!CanBePressed() || pressed_) return false;
  pressed_ = true;
  Run(onDown);
  return true;
}

bool Button::PointerUp() {
  if (!pressed_) return false;
  pressed_ = false;
  // A hold control that was let go must hear it even if it was switched off meanwhile.
  Run(onUp);
  return true;
}

void Button::OnDisable() {
  if (pressed_) PointerUp();
}

}  // namespace engine
