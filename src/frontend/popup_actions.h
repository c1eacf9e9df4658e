// What the menu's and the garage's pop-ups do alike: a close button that may show an interstitial first,
// and the coin offer paid by a rewarded video. Each screen keeps its own handler names and placements.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/constant.h"
#include "frontend/panel_switch.h"
#include "frontend/rate_game.h"
#include "frontend/wallet.h"
#include "monetisation/ads_front.h"
#include "platform/scene.h"

namespace popup_actions {

// Hides the panel once the interstitial (if one shows) is over; a panel gone by then is left alone.
void CloseAfterAd(engine::GameObject* panel, std::string_view screen);

// The coin offer: the video pays the amount, may offer the rating, hides the offer and refreshes the
// screen's coin counter, unless the screen is gone by then (the coins are paid all the same).
template <class Screen>
void GetCoinByVideo(Screen& screen, std::int32_t amount) {
  engine::Ref<Screen> self(&screen);
  ads::ShowRewardVideo(
      [self, amount] {
        Wallet::Add(amount);
        Screen* s = self.get();
        if (!s) return;
        RateGame::OfferRating(s->UIRate.get());
        panel_switch::SetShown(s->UIGetCoin, false);
        s->SetTextCash();
      },
      Constant::RW_GETCOIN);
}

}  // namespace popup_actions
