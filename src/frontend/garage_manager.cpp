/*
 * Places the chosen walking rider in the garage and runs the play and purchase buttons for the
 * bike stand the rider is at. InterractWithMotor records the stand, UIGetMotor shows or hides the
 * buttons by player state, and the unlock methods act on the recorded stand. Prices sit on the
 * stand, while ownership and video counts sit in the Manager's bike list, indexed by the stand's
 * ID. A coin unlock completes at once; a video unlock completes later, in a callback that carries
 * its own stand.
 */
#include "frontend/garage_manager.h"

#include <string>

#include "core/config.h"
#include "core/constant.h"
#include "core/manager.h"
#include "frontend/player_manager.h"
#include "frontend/ref_setters.h"
#include "frontend/ui_garage_manager.h"
#include "frontend/wallet.h"
#include "monetisation/ads_front.h"
#include "platform/engine.h"

void GarageManager::Describe(engine::FieldTable<GarageManager>& fields) {
  fields.field("LeftJoystick", &GarageManager::LeftJoystick)
      .field("CameraGarage", &GarageManager::CameraGarage)
      .field("ListChar", &GarageManager::ListChar)
      .field("TranChar", &GarageManager::TranChar)
      .method("UnlockByCoin", &GarageManager::UnlockByCoin)
      .method("UnlockByVideo", &GarageManager::UnlockByVideo);
}

namespace {

using ref_setters::SetActive;
using ref_setters::SetText;

std::string Progress(std::int32_t watched, std::int32_t needed) {
  return std::to_string(watched) + "/" + std::to_string(needed);
}

}  // namespace

void GarageManager::Awake() { Config::garageManager = this; }

void GarageManager::Start() { Default(); }

// The pointer leads into the manager's own list, so writes change the player data directly. A
// non-null result also means Manager::instance is set, which the unlock methods rely on.
_Motor* GarageManager::OwnershipOf(std::int32_t id) {
  Manager* manager = Manager::instance.get();
  if (!manager) {
    engine::Log("GarageManager: no player data is loaded");
    return nullptr;
  }
  auto& motos = manager->dataMotor.motos;
  if (id < 0 || id >= static_cast<std::int32_t>(motos.size())) {
    engine::Log("GarageManager: bike " + std::to_string(id) + " is not in the bike list (" + std::to_string(motos.size()) +
                " bikes)");
    return nullptr;
  }
  return &motos[static_cast<size_t>(id)];
}

// Prefers the recorded stand, then the bike the player object names. The final -1 is outside the
// list, so OwnershipOf turns it into nullptr.
std::int32_t GarageManager::CurrentBikeId() const {
  if (const PickMotor* stand = CurrentMotor.get()) return stand->ID;
  if (const PlayerManager* player = Config::playerManager.get()) return player->CurrentMotor;
  return -1;
}

void GarageManager::Default() {
  Manager* manager = Manager::instance.get();
  CunrrentChar = manager ? manager->dataCharacter.currentCharacter : 0;
  engine::Transform* spawn = TranChar.get();
  if (CunrrentChar < 0 || CunrrentChar >= static_cast<std::int32_t>(ListChar.size()) ||
      !ListChar[static_cast<size_t>(CunrrentChar)]) {
    engine::Log("GarageManager: there is no walking rider " + std::to_string(CunrrentChar) + "; rider 0 is placed");
    CunrrentChar = 0;
  }
  // Slot 0 is tested here because the fallback above may have just chosen it, and it can be empty
  // or the list can have no entries.
  if (!spawn || ListChar.empty() || !ListChar[0]) {
    engine::Log("GarageManager: the scene gives no rider or spawn point");
  } else {
    const engine::GameObject& original = *ListChar[static_cast<size_t>(CunrrentChar)];
    engine::GameObject* rider = engine::Instantiate(original, spawn->position(), engine::Quat(1, 0, 0, 0), spawn);
    // Local angles, so the rider is turned a quarter circle relative to the spawn point, its
    // parent, not to the world.
    rider->transform().setLocalEulerAngles(engine::Vec3(0.0f, -90.0f, 0.0f));
    // Switches the copy on explicitly, so it shows even when the rider in ListChar is kept
    // inactive.
    rider->SetActive(true);
    placedRider = rider;
    // The rider's first child serves as the point the camera follows, so the order of the children
    // in the rider object matters.
    if (rider->transform().childCount() > 0) CameraFollow = rider->transform().GetChild(0);
    if (GarageCamera* camera = CameraGarage.get()) camera->Follow(CameraFollow.get());
  }
  // The buttons start hidden even when no rider could be placed; UIGetMotor brings them up later.
  if (UIGarageManager* ui = Config::uigGarageManage.get()) {
    SetActive(ui->BtnPlay, false);
    SetActive(ui->BtnBuy, false);
    SetActive(ui->BtnReward, false);
  }
}

void GarageManager::InterractWithMotor(PickMotor* stand) {
  if (!stand) return;
  // Recorded before the buttons are refreshed, since the refresh reads its prices and ownership
  // from CurrentMotor.
  CurrentMotor = stand;
  UIGetMotor(Config::_StatePlayer);
}

void GarageManager::UIGetMotor(STATEPLAYER state) {
  UIGarageManager* ui = Config::uigGarageManage.get();
  if (!ui) return;
  if (state == STATEPLAYER::Getinmotor) {
    SetActive(ui->BtnPlay, true);
    ChangeInformMotor();
    InformationMotor();
  } else {
    // Only the buttons go away here; CurrentMotor keeps the last stand.
    SetActive(ui->BtnPlay, false);
    SetActive(ui->BtnBuy, false);
    SetActive(ui->BtnReward, false);
  }
}

void GarageManager::ChangeInformMotor() {
  UIGarageManager* ui = Config::uigGarageManage.get();
  const _Motor* entry = OwnershipOf(CurrentBikeId());
  if (!ui || !entry) return;
  const PickMotor* stand = CurrentMotor.get();
  // Without a stand there are no prices to offer, so a bike known only through the player object
  // hides both purchase buttons, just as an owned one does.
  if (entry->Active || !stand) {
    SetActive(ui->BtnBuy, false);
    SetActive(ui->BtnReward, false);
  } else {
    SetActive(ui->BtnBuy, stand->PriceToUnlock > 0);
    SetActive(ui->BtnReward, stand->PriceReward > 0);
  }
}

void GarageManager::InformationMotor() {
  UIGarageManager* ui = Config::uigGarageManage.get();
  const PickMotor* stand = CurrentMotor.get();
  const _Motor* entry = stand ? OwnershipOf(stand->ID) : nullptr;
  if (!ui || !entry) return;
  SetText(ui->txtReward, Progress(entry->Reward, stand->PriceReward));
  SetText(ui->txtCoin, std::to_string(stand->PriceToUnlock));
}

void GarageManager::UnlockByCoin() {
  PickMotor* stand = CurrentMotor.get();
  _Motor* entry = stand ? OwnershipOf(stand->ID) : nullptr;
  // Owned already, or not for sale: a second press must never charge again.
  if (!entry || entry->Active || stand->PriceToUnlock <= 0) return;
  UIGarageManager* ui = Config::uigGarageManage.get();
  // Ownership changes only after Spend succeeds; a refusal opens the coin panel and leaves the
  // bike list untouched.
  if (!Wallet::Spend(stand->PriceToUnlock)) {
    if (ui) SetActive(ui->UIGetCoin, true);
    return;
  }
  Manager* manager = Manager::instance.get();
  entry->Active = true;
  // The stand's ID is the bike's index in the list, so it can be stored as the current bike as it
  // is. It is set before the save so that both changes are stored together.
  manager->dataMotor.currentMotor = stand->ID;
  manager->SaveDataMotor();
  if (ui) ui->SetTextCash();
  // Runs after Active is set, so it hides both purchase buttons.
  ChangeInformMotor();
  manager->ShowMessage("Buy Successful!");
}

void GarageManager::UnlockByVideo() {
  PickMotor* stand = CurrentMotor.get();
  const _Motor* entry = stand ? OwnershipOf(stand->ID) : nullptr;
  // Checked before the video starts, so none is shown for a bike that is owned or has no video
  // price.
  if (!entry || entry->Active || stand->PriceReward <= 0) return;
  // The video pays for the stand the rider was at when it was asked for, wherever the rider is by then.
  engine::Ref<GarageManager> self(this);
  // The callback may run after the scene has changed, so it holds references and tests the garage
  // before using it.
  engine::Ref<PickMotor> target(stand);
  ads::ShowRewardVideo(
      [self, target] {
        if (GarageManager* garage = self.get()) garage->UnlockByVideoFor(target.get());
      },
      Constant::RW_UNLOCKBYCOIN);
}

void GarageManager::UnlockByVideoFor(PickMotor* stand) {
  _Motor* entry = stand ? OwnershipOf(stand->ID) : nullptr;
  // The conditions are tested again because time has passed since the request: the bike may have
  // been bought with coins while the video ran. A missing stand gives no entry and also stops
  // here.
  if (!entry || entry->Active || stand->PriceReward <= 0) return;
  Manager* manager = Manager::instance.get();
  // The rider may be at another stand by now. The count still goes to the stand that was asked
  // for, but the buttons and text are left alone unless it is the current one.
  bool shown = CurrentMotor.get() == stand;
  entry->Reward += 1;
  // With a PriceReward of 2, the first video makes Reward 1 and the text "1/2"; the second makes
  // it 2, which is no longer below the price, and unlocks the bike.
  if (entry->Reward < stand->PriceReward) {
    if (UIGarageManager* ui = Config::uigGarageManage.get(); ui && shown)
      SetText(ui->txtReward, Progress(entry->Reward, stand->PriceReward));
  } else {
    entry->Active = true;
    if (shown) ChangeInformMotor();
    manager->ShowMessage("Buy Successful!");
  }
  // Every counted video is kept at once, so none is lost to a restart.
  manager->SaveDataMotor();
}
