// The three outlets the ad manager reports through: plain events (dropped until analytics is ready), the
// ad_status record, and the player's toast.
#pragma once

#include <optional>
#include <string>

#include "monetisation/tracker_records.h"

namespace ad_events {

void Send(const std::string& name);
void Status(Feature_AD_STATUS::ACTION_NAME action, const std::optional<std::string>& position,
            Feature_AD_STATUS::STATUS_RESULT result, Feature_AD_STATUS::STATUS_INTERNET internet);
void Toast(const std::string& text);

}  // namespace ad_events
