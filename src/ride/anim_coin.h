// AnimCoin: credits a level's reward to the wallet and flies a burst of coins from the win panel to the coin
// counter. The coins are cloned in advance into a pool when the win panel is switched on and reused.
#pragma once

#include <cstdint>
#include <deque>
#include <random>

#include "platform/scene.h"
#include "platform/tween.h"
#include "platform/ui.h"

class AnimCoin : public engine::Component {
 public:
  static void Describe(engine::FieldTable<AnimCoin>& fields);
  engine::Ref<engine::Text> coinUIText;             // the coin counter text
  engine::Ref<engine::GameObject> animatedCoinPrefab;  // one flying coin
  engine::Ref<engine::Transform> target;            // the coin counter
  std::int32_t maxCoins = 10;                       // coins added to the pool each time this is switched on
  std::int32_t indexCoin = 10;                      // coins that fly per reward
  float interval = 0.05f;                           // seconds between the starts of two coins
  float duration = 1.0f;                            // flight time of one coin (s)
  float spread = 40.0f;                             // half-width of the random start offset (canvas units)
  engine::Ease easeType = engine::Ease::InOutQuad;
  std::deque<engine::Ref<engine::GameObject>> coinsQueue;  // the pool of inactive coins
  engine::Vec3 targetPosition{0.0f};                // last position of target
  std::int32_t _c = 0;                              // the animated counter value

  std::int32_t Coins() const { return _c; }

  void OnEnable() override;
  void Start() override;
  void Update() override;

  void GetCoin();
  void GetCoinX3();
  void Animate(engine::Vec3 collectedCoinPosition, int amount, int addCoin, bool NextLevel);
  void AddCoins(engine::Vec3 collectedCoinPosition, int amount, int addCoin, bool nextLevel);

 private:
  void PrepareCoins();
  void Credit(bool bonus);
  std::mt19937 random_{20261225u};  // a fixed seed: the same burst on every run
};
