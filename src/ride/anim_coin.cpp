/*
 * Pays the current level's coins into the wallet at once, then lets a burst of pooled coins show
 * it. Each switch-on adds inactive clones to the queue, a burst takes them from the front, and a
 * coin goes back when its flight ends. The tweens never change the wallet, so a coin skipped for
 * lack of clones costs the player nothing. Their callbacks run long after the call that made them,
 * so they hold Refs and test them before use.
 */
#include "ride/anim_coin.h"

#include <algorithm>
#include <string>

#include "core/config.h"
#include "core/manager.h"
#include "platform/component_registry.h"
#include "ride/level_free_manager.h"
#include "ride/ui_game_manager.h"

void AnimCoin::Describe(engine::FieldTable<AnimCoin>& fields) {
  fields.field("coinUIText", &AnimCoin::coinUIText)
      .field("animatedCoinPrefab", &AnimCoin::animatedCoinPrefab)
      .field("target", &AnimCoin::target)
      .field("maxCoins", &AnimCoin::maxCoins)
      .field("indexCoin", &AnimCoin::indexCoin)
      .field("interval", &AnimCoin::interval)
      .field("duration", &AnimCoin::duration)
      .field("spread", &AnimCoin::spread)
      .field("easeType", &AnimCoin::easeType)
      .method("GetCoin", &AnimCoin::GetCoin)
      .method("GetCoinX3", &AnimCoin::GetCoinX3);
}

void AnimCoin::OnEnable() { PrepareCoins(); }

void AnimCoin::Start() { Config::animCoin = this; }

void AnimCoin::Update() {
  // Flights aim at this copy, so the last known place still serves when target is gone.
  if (target) targetPosition = target->position();
}

void AnimCoin::PrepareCoins() {
  if (!animatedCoinPrefab) return;
  for (int i = 0; i < maxCoins; ++i) {
    engine::GameObject* coin = engine::Instantiate(*animatedCoinPrefab, &transform());
    coin->SetActive(false);
    coinsQueue.push_back(coin);
  }
}

void AnimCoin::GetCoin() { Credit(false); }
void AnimCoin::GetCoinX3() { Credit(true); }

void AnimCoin::Credit(bool bonus) {
  LevelFreeManager* levels = Config::levelManager.get();
  if (!levels || !Manager::database) return;
  Itemlevel* level = levels->CurrentItemlevel();
  if (!level) return;
  const std::int32_t amount = bonus ? level->informationLevel.CoinBonus : level->informationLevel.Coin;
  Manager::database->Coin(Manager::database->Coin() + amount);
  UIGameManager* ui = Config::uiGameManager.get();
  engine::Vec3 from = ui && ui->TranCoin ? ui->TranCoin->position() : transform().position();
  // The plain reward switches the loading view on as its coins land, the bonus one switches it
  // off.
  Animate(from, indexCoin, amount, !bonus);
}

void AnimCoin::AddCoins(engine::Vec3 collectedCoinPosition, int amount, int addCoin, bool nextLevel) {
  Animate(collectedCoinPosition, amount, addCoin, nextLevel);
}

void AnimCoin::Animate(engine::Vec3 collectedCoinPosition, int amount, int addCoin, bool NextLevel) {
  std::uniform_real_distribution<float> offset(-spread, spread);
  for (int i = 0; i < amount; ++i) {
    if (coinsQueue.empty()) continue;  // more coins asked for than the pool holds: the rest are skipped
    engine::Ref<engine::GameObject> coin = coinsQueue.front();
    coinsQueue.pop_front();
    // A clone destroyed while it was queued is dropped from the pool here.
    if (!coin) continue;
    coin->SetActive(true);
    const float dx = offset(random_);
    const float dy = offset(random_);
    coin->transform().setPosition(collectedCoinPosition + engine::Vec3(dx, dy, 0.0f));
    engine::Ref<AnimCoin> self(this);
    // With the defaults coin 0 leaves after 0.5 s and lands at 1.5 s; coin 9 leaves after 0.95 s
    // and lands at 1.95 s.
    engine::Tweens::Move(*coin, targetPosition, duration)
        .setDelay(interval * static_cast<float>(i) + 0.5f)
        .setEase(easeType)
        .setOnComplete([self, coin, NextLevel] {
          // A coin stays out of the queue while it flies, so a second burst cannot take it in
          // mid-air.
          if (self && coin) self->coinsQueue.push_back(coin);
          if (coin) coin->SetActive(false);
          UIGameManager* ui = Config::uiGameManager.get();
          if (ui && ui->UILoading) ui->UILoading->SetActive(NextLevel);
        });
  }
  engine::Ref<AnimCoin> self(this);
  // Counts from the first landing to the last: 10 coins with the defaults give a wait of 1.5 s and
  // a run of 9 * 0.05 = 0.45 s. The max keeps the length from going negative when amount is 0.
  engine::Tweens::ValueInt(*this, _c, _c + addCoin, interval * static_cast<float>(std::max(0, amount - 1)), [self](int value) {
    if (!self) return;
    self->_c = value;
    if (self->coinUIText && Manager::database) self->coinUIText->text = std::to_string(Manager::database->Coin());
  }).setDelay(duration + 0.5f);
}
