/*
 * Keeps the index of the rider on show and refreshes the model, texts, stat bars and buttons from
 * it. Two lists share that index: Character holds the models with their prices, and the Manager's
 * dataCharacter holds ownership and video counts, so the unlock methods check the index against
 * both. An unlock changes the ownership entry in place, saves it and refreshes through
 * InfomationCharacter, which also makes an owned rider the current one.
 */
#include "frontend/character_manager.h"

#include <algorithm>

#include "core/config.h"
#include "core/manager.h"
#include "frontend/rate_game.h"
#include "frontend/ref_setters.h"
#include "frontend/ui_menu_controller.h"
#include "frontend/wallet.h"
#include "frontend/panel_switch.h"
#include "platform/fields.h"
#include "platform/engine.h"

void CharacterManager::Describe(engine::FieldTable<CharacterManager>& fields) {
  fields.field("Character", &CharacterManager::Character)
      .field("characterName", &CharacterManager::characterName)
      .field("characterType", &CharacterManager::characterType)
      .field("characterDes", &CharacterManager::characterDes)
      .field("textPriceVideo", &CharacterManager::textPriceVideo)
      .field("textPriceCoin", &CharacterManager::textPriceCoin)
      .field("characterSP", &CharacterManager::characterSP)
      .field("characterEN", &CharacterManager::characterEN)
      .field("characterST", &CharacterManager::characterST)
      .field("indexSelect", &CharacterManager::indexSelect)
      .method("ClickCharacter", &CharacterManager::ClickCharacter)
      .method("ShowCharacter", &CharacterManager::ShowCharacter)
      .method("InfomationCharacter", &CharacterManager::InfomationCharacter)
      .method("ChangeInformationCharacter", &CharacterManager::ChangeInformationCharacter)
      .method("UnlockByCoin", &CharacterManager::UnlockByCoin)
      .method("UnlockByVideo", &CharacterManager::UnlockByVideo);
}

namespace {

using ref_setters::SetText;

}  // namespace

void CharacterManager::Awake() { Config::characterManager = this; }

void CharacterManager::Start() {
  Manager* manager = Manager::instance.get();
  std::int32_t current = manager ? manager->dataCharacter.currentCharacter : 0;
  if (!IsValidIndex(current)) {
    engine::Log("CharacterManager: the stored current rider " + std::to_string(current) + " is not in the shop; showing rider 0");
    current = 0;
  }
  indexSelect = current;
  ShowCharacter(indexSelect);
  InfomationCharacter();
}

// The result points into the manager's own list, so a write through it changes the player data
// directly, but reaches the save only through SaveDataCharacter. A non-null result also proves
// that Manager::instance is set, which the callers rely on.
_Character* CharacterManager::OwnershipOf(std::int32_t index) {
  Manager* manager = Manager::instance.get();
  if (!manager) {
    engine::Log("CharacterManager: no player data is loaded");
    return nullptr;
  }
  auto& riders = manager->dataCharacter.characters;
  if (index < 0 || index >= static_cast<std::int32_t>(riders.size())) {
    engine::Log("CharacterManager: rider " + std::to_string(index) + " is not in the ownership list (" +
                std::to_string(riders.size()) + " riders)");
    return nullptr;
  }
  return &riders[static_cast<size_t>(index)];
}

// An empty slot counts as invalid too, so Character[index] may be dereferenced once this returns
// true.
bool CharacterManager::IsValidIndex(std::int32_t index) const {
  return index >= 0 && index < static_cast<std::int32_t>(Character.size()) && Character[static_cast<size_t>(index)];
}

void CharacterManager::ClickCharacter(std::int32_t index) {
  if (!IsValidIndex(index)) {
    engine::Log("CharacterManager: there is no rider " + std::to_string(index) + " to show");
    return;
  }
  indexSelect = index;
  ShowCharacter(index);
  InfomationCharacter();
  WritePriceTexts(index);
}

// Shows progress as counted/needed: a Reward of 2 with a priceVideo of 5 reads "2/5".
void CharacterManager::WritePriceTexts(std::int32_t index) {
  const _Character* entry = OwnershipOf(index);
  if (!IsValidIndex(index) || !entry) return;
  const auto& rider = Character[static_cast<size_t>(index)]->m_player;
  SetText(textPriceVideo, std::to_string(entry->Reward) + "/" + std::to_string(rider.priceVideo));
  SetText(textPriceCoin, std::to_string(rider.price));
}

void CharacterManager::ShowCharacter(std::int32_t index) {
  // Without this check an index outside the list would match no model, and the loop below would
  // switch them all off.
  if (!IsValidIndex(index)) {
    engine::Log("CharacterManager: there is no rider model " + std::to_string(index));
    return;
  }
  for (size_t i = 0; i < Character.size(); ++i)
    if (PlayerInfor* model = Character[i].get()) model->gameObject().SetActive(static_cast<std::int32_t>(i) == index);
}

void CharacterManager::TweenBar(size_t bar, const engine::Ref<engine::Image>& image, float stat) {
  // The last tween of this bar stops first, so two clicks never fight over the fill.
  if (barTweens_[bar]) engine::Tweens::Cancel(barTweens_[bar]);
  // Cleared before the null check, so a bar without an image does not keep the id of a cancelled
  // tween.
  barTweens_[bar] = 0;
  engine::Image* fill = image.get();
  if (!fill) return;
  // The callback outlives this call by up to kBarSeconds, so it holds a reference and tests it at
  // each step instead of keeping the raw pointer.
  engine::Ref<engine::Image> target(fill);
  // Stats run on a scale of 0 to 100: 75 fills 0.75 of the bar, and 130 is held at 1.
  float to = std::clamp(stat / 100.0f, 0.0f, 1.0f);
  // Starts from the present fill, so switching riders in mid-tween carries on from where the bar
  // stands instead of jumping.
  barTweens_[bar] = engine::Tweens::Value(fill->gameObject(), fill->fillAmount, to, kBarSeconds,
                                          [target](float v) {
                                            if (engine::Image* f = target.get()) f->fillAmount = v;
                                          })
                        .setEase(engine::Ease::OutQuad)
                        .id();
}

void CharacterManager::ChangeInformationCharacter() {
  if (!IsValidIndex(indexSelect)) return;
  const auto& rider = Character[static_cast<size_t>(indexSelect)]->m_player;
  SetText(characterName, rider.Name);
  SetText(characterDes, rider.Des);
  SetText(characterType, "Type: <color=" + engine::ui::ColorToHex(rider.typeColor) + ">" + rider.Type + "</color>");
  TweenBar(0, characterSP, rider.Speed);
  TweenBar(1, characterEN, rider.Energy);
  TweenBar(2, characterST, rider.Stamina);
}

// Refreshes the whole view of indexSelect. For an owned rider it also changes currentCharacter, in
// memory only, since nothing here saves; without a menu it returns before that step.
void CharacterManager::InfomationCharacter() {
  if (!IsValidIndex(indexSelect)) {
    engine::Log("CharacterManager: the rider shown (" + std::to_string(indexSelect) + ") is not in the shop");
    return;
  }
  ChangeInformationCharacter();
  UIMenuController* menu = Config::menuController.get();
  if (menu) panel_switch::SetShown(menu->BtnSelect, true);
  _Character* entry = OwnershipOf(indexSelect);
  if (!entry || !menu) return;
  if (entry->Active) {
    Manager::instance->dataCharacter.currentCharacter = indexSelect;
    panel_switch::SetShown(menu->BtnReward, false);
    panel_switch::SetShown(menu->BtnBuy, false);
  } else {
    const auto& rider = Character[static_cast<size_t>(indexSelect)]->m_player;
    // Each button follows its own price: a rider with price 0 and priceVideo 3 shows only the
    // video button.
    panel_switch::SetShown(menu->BtnBuy, rider.price > 0);
    panel_switch::SetShown(menu->BtnReward, rider.priceVideo > 0);
  }
}

void CharacterManager::UnlockByCoin() {
  _Character* entry = OwnershipOf(indexSelect);
  if (!entry || !IsValidIndex(indexSelect)) return;
  const auto& rider = Character[static_cast<size_t>(indexSelect)]->m_player;
  // Owned already, or not for sale: a second press must never charge again.
  if (entry->Active || rider.price <= 0) return;
  UIMenuController* menu = Config::menuController.get();
  // The entry is touched only after Spend succeeds. A refusal opens the coin panel and leaves
  // ownership and selection as they were.
  if (!Wallet::Spend(rider.price)) {
    if (menu) panel_switch::SetShown(menu->UIGetCoin, true);
    return;
  }
  Manager* manager = Manager::instance.get();
  entry->Active = true;
  // Set before the save, so ownership and the new current rider are stored together.
  manager->dataCharacter.currentCharacter = indexSelect;
  manager->SaveDataCharacter();
  if (menu) menu->SetTextCash();
  // Must follow the change to Active: the refresh then takes the owned branch and hides both
  // purchase buttons.
  InfomationCharacter();
  manager->ShowMessage("Buy Successful!");
  if (menu) RateGame::OfferRating(menu->UIRate.get());
}

void CharacterManager::UnlockByVideo() { UnlockByVideoFor(indexSelect); }

// Adds one video and unlocks when the count reaches priceVideo. With a priceVideo of 3 and Reward
// at 0, two calls only raise the count to 1 and 2; the third makes it 3 and sets Active. Later
// calls stop at the Active check, so the count does not grow further.
void CharacterManager::UnlockByVideoFor(std::int32_t index) {
  _Character* entry = OwnershipOf(index);
  if (!entry || !IsValidIndex(index)) return;
  const auto& rider = Character[static_cast<size_t>(index)]->m_player;
  if (entry->Active || rider.priceVideo <= 0) return;
  entry->Reward += 1;
  if (entry->Reward < rider.priceVideo) {
    // The player may have moved on to another rider since the request; writing then would put this
    // rider's progress under the other one.
    if (index == indexSelect) WritePriceTexts(index);
  } else {
    entry->Active = true;
    // Refreshes the rider on show, which need not be the one unlocked. It runs before the save, so
    // if they are the same, the save also carries the new current rider.
    InfomationCharacter();
  }
  Manager::instance->SaveDataCharacter();
}
