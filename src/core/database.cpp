/*
 * Books the difference from the old balance before replacing it: 100 to 70 adds 30 to _spendCoin.
 */
#include "core/database.h"

void Database::Coin(std::int32_t value) {
  if (value > _coin) {
    _totalCoin += value - _coin;
  } else {
    _spendCoin += _coin - value;
  }
  _coin = value;
}
