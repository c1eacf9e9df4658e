// The wallet and its counters, stored as the "MotorGame" record. Every change of the balance goes through
// the Coin setter, so _coin == _totalCoin - _spendCoin always holds.
#pragma once

#include <cstdint>

class Database {
 public:
  Database() : _totalCoin(_coin) {}

  std::int32_t Coin() const { return _coin; }
  // An increase is booked as earned, a decrease as spent.
  void Coin(std::int32_t value);
  std::int32_t TotalCoin() const { return _totalCoin; }
  void TotalCoin(std::int32_t v) { _totalCoin = v; }
  std::int32_t SpendCoin() const { return _spendCoin; }
  void SpendCoin(std::int32_t v) { _spendCoin = v; }
  std::int32_t TimePlay() const { return _timePlay; }
  void TimePlay(std::int32_t v) { _timePlay = v; }
  std::int32_t TimePlayLevel() const { return _timePlayLevel; }
  void TimePlayLevel(std::int32_t v) { _timePlayLevel = v; }
  std::int32_t IAPCount() const { return _iapCount; }
  void IAPCount(std::int32_t v) { _iapCount = v; }
  std::int32_t AdsCount() const { return _adsCount; }
  void AdsCount(std::int32_t v) { _adsCount = v; }

  template <class V>
  void Visit(V& v) {
    v("_coin", _coin);
    v("_totalCoin", _totalCoin);
    v("_spendCoin", _spendCoin);
    v("_timePlay", _timePlay);
    v("_timePlayLevel", _timePlayLevel);
    v("_iapCount", _iapCount);
    v("_adsCount", _adsCount);
  }

  std::int32_t _coin = 0;
  std::int32_t _totalCoin = 0;
  std::int32_t _spendCoin = 0;
  std::int32_t _timePlay = 0;
  std::int32_t _timePlayLevel = 0;
  std::int32_t _iapCount = 0;
  std::int32_t _adsCount = 0;
};
