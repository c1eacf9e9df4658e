// Hides the banner while its object is active; shows it again when the object closes, if Active is set.
#pragma once

#include "platform/fields.h"
#include "platform/scene.h"

class BannerComponent : public engine::Component {
 public:
  static void Describe(engine::FieldTable<BannerComponent>& fields);

  bool Active = false;

  void OnEnable() override;
  void OnDisable() override;
};
