// Loading: the loading panel of the menu, the garage and the ride. Shown, it loads its target scene in the
// background with activation held back, shows the progress as a bar and a percentage, and lets the new
// scene take over as soon as only activation remains. While it is up the banner is hidden.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/scene.h"
#include "platform/scenes.h"
#include "platform/ui.h"

class Loading : public engine::Component {
 public:
  static void Describe(engine::FieldTable<Loading>& fields);
  // Entry 0 is the target; with ActiveMode, entry 0 is the free-ride scene and entry 1 the stunt scene.
  std::vector<std::string> NameSecne;
  bool ActiveMode = false;  // choose the target by the global mode
  engine::Ref<engine::Image> LoadingFiller;
  engine::Ref<engine::Text> LoadingPercentage;
  std::shared_ptr<engine::AsyncOperation> asynchOperation;  // empty until the load starts

  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Update() override;

  void LoadScene(const std::string& name);

  // "45.5 %": progress x 100 in single precision, rounded to 2 places in double (half to even), shortest form.
  static std::string PercentText(float progress);

 private:
  static constexpr const char* kMenuScene = "Character";
  void LoadFailed();
  std::string target_;  // the scene asked for last
};
