// The one installed material hook and the ImGui callback that reaches it.
#include "platform/ui/ui_material_hook.h"

namespace engine::ui {
namespace {
// Holds one material hook and its context in a function-local static, and calls the hook from an
// ImGui draw callback.
struct Installed {
  MaterialHook hook = nullptr;
  void* context = nullptr;
};
Installed& Current() {
  static Installed installed;
  return installed;
}
}  // namespace

void SetMaterialHook(MaterialHook hook, void* context) { Current() = {hook, hook ? context : nullptr}; }
void RemoveMaterialHook(void* context) {
  if (Current().context == context) Current() = {};
}
bool HasMaterialHook() { return Current().hook != nullptr; }

void RunMaterialHook(const ImDrawList*, const ImDrawCmd* command) {
  const Installed& installed = Current();
  // The hook is looked up when the callback runs, so one removed after the drawing is not called.
  if (installed.hook && command->UserCallbackData)
    installed.hook(installed.context, *static_cast<const MaterialDraw*>(command->UserCallbackData));
}

}  // namespace engine::ui
