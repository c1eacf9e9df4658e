/*
 * Holds the panel through a Ref, since the ad's callback may run after the panel is destroyed. A
 * null panel is logged and no ad is requested.
 */
#include "frontend/popup_actions.h"

#include <string>

#include "platform/engine.h"

namespace popup_actions {

void CloseAfterAd(engine::GameObject* panel, std::string_view screen) {
  if (!panel) {
    engine::Log(std::string(screen) + ": OnClickCloseUI names no panel");
    return;
  }
  engine::Ref<engine::GameObject> target(panel);
  ads::ShowAdUnit(
      [target] {
        if (engine::GameObject* p = target.get()) p->SetActive(false);
      },
      Constant::FA_CLOSEPOPUP);
}

}  // namespace popup_actions
