#include "monetisation/banner_component.h"

#include "monetisation/ads_front.h"
#include "platform/component_registry.h"

REGISTER_COMPONENT(BannerComponent) { fields.field("Active", &BannerComponent::Active); }

void BannerComponent::OnEnable() { ads::HideBanner(); }

void BannerComponent::OnDisable() {
  if (Active) ads::ShowBanner();
}
