// The coin balance as the menu's screens change it: through the Coin setter (so every change is booked as
// earned or spent), never past the largest 32-bit balance, and saved at once, so a purchase or a paid
// reward is never lost to a crash and never disagrees with the ownership record saved beside it.
#pragma once

#include <cstdint>

struct Wallet {
  // The balance; 0 while the player data is not loaded.
  static std::int32_t Balance();
  // Adds a positive amount, saturating at the largest balance. False (and a log line) when the amount is
  // not positive or there is no wallet.
  static bool Add(std::int32_t amount);
  // Takes price off the balance when it covers it. False when it does not or there is no wallet.
  static bool Spend(std::int32_t price);
};
