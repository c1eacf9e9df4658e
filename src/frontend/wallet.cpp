/*
 * Changes the coin balance kept in Manager::database and saves straight after each change. A
 * refused call returns before touching either the balance or the save.
 */
#include "frontend/wallet.h"

#include <limits>
#include <string>

#include "core/manager.h"
#include "platform/engine.h"

namespace {

void Save() {
  if (Manager* manager = Manager::instance.get()) manager->SaveData();
}

}  // namespace

std::int32_t Wallet::Balance() { return Manager::database ? Manager::database->Coin() : 0; }

bool Wallet::Add(std::int32_t amount) {
  if (amount <= 0) {
    engine::Log("Wallet: refused to add " + std::to_string(amount) + " coins");
    return false;
  }
  if (!Manager::database) {
    engine::Log("Wallet: no player data loaded; " + std::to_string(amount) + " coins not added");
    return false;
  }
  Database& wallet = *Manager::database;
  // The sum is taken in 64 bits because 32 could overflow: 2147483600 + 100 gives 2147483700,
  // which is then stored as 2147483647.
  std::int64_t sum = static_cast<std::int64_t>(wallet.Coin()) + amount;
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  wallet.Coin(static_cast<std::int32_t>(sum > kMax ? kMax : sum));
  Save();
  return true;
}

bool Wallet::Spend(std::int32_t price) {
  if (!Manager::database || price < 0 || Manager::database->Coin() < price) return false;
  Manager::database->Coin(Manager::database->Coin() - price);
  Save();
  return true;
}
