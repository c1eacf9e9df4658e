/*
 * A star press paints the row, then a short coroutine decides between the store page and simply
 * closing. Two preferences are kept apart: kRated is set by every press, RATE5 only after four or
 * five stars, and OfferRating reads only RATE5. A player who gave three stars can therefore be
 * asked again.
 */
#include "frontend/rate_game.h"

#include <algorithm>

#include "core/constant.h"
#include "platform/fields.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/prefs.h"

void RateGame::Describe(engine::FieldTable<RateGame>& fields) {
  fields.field("star", &RateGame::star)
      .field("starGold", &RateGame::starGold)
      .field("starFail", &RateGame::starFail)
      .field("main", &RateGame::main)
      .method("ButtonStar", &RateGame::ButtonStar)
      .method("OpenPopUp", &RateGame::OpenPopUp);
}

void RateGame::Awake() {
  if (!instance) instance = this;
}

void RateGame::Start() { Paint(0); }

void RateGame::Paint(std::int32_t gold) {
  // With gold at 3, indices 0 to 2 get starGold and 3 and 4 get starFail.
  for (std::int32_t i = 0; i < static_cast<std::int32_t>(star.size()); ++i)
    if (engine::Image* image = star[static_cast<size_t>(i)].get()) image->sprite = i < gold ? starGold : starFail;
}

void RateGame::ButtonStar(std::int32_t stars) {
  stars = std::clamp(stars, 1, 5);
  engine::Prefs::SetInt(kRated, 1);
  Paint(stars);
  if (waiting_) engine::StopCoroutine(waiting_);
  waiting_ = engine::StartCoroutine(*this, CloseAfterWait(stars));
}

engine::Routine RateGame::CloseAfterWait(std::int32_t stars) {
  // Real time lets the wait finish even while the game clock is paused.
  co_await engine::WaitForSecondsRealtime{kCloseDelay};
  // Cleared once the wait is over, so a later press does not try to stop a routine that has moved
  // on.
  waiting_ = 0;
  if (stars >= 4) {
    engine::Device& device = engine::Engine::current().device();
    device.OpenUrl(kStorePrefix + device.ApplicationId());
    engine::Prefs::SetInt(Constant::RATE5, 1);
  }
  OpenPopUp(false);
}

void RateGame::OpenPopUp(bool show) {
  if (engine::GameObject* panel = main.get()) panel->SetActive(show);
}

void RateGame::OfferRating(engine::GameObject* panel) {
  if (panel) panel->SetActive(engine::Prefs::GetInt(Constant::RATE5, 0) != 1);
}
