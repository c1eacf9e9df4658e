/*
 * Maps enabling and disabling onto the ads front; Active is read at disable time, so a late change
 * counts.
 */
#include "monetisation/banner_component.h"

#include "monetisation/ads_front.h"
#include "platform/fields.h"

void BannerComponent::Describe([[maybe_unused]] engine::FieldTable<BannerComponent>& fields) { fields.field("Active", &BannerComponent::Active); }

void BannerComponent::OnEnable() { ads::HideBanner(); }

void BannerComponent::OnDisable() {
  if (Active) ads::ShowBanner();
}
