// The rating prompt: five stars; four or five send the player to the store page and retire the prompt for
// good, fewer only close it. The screens that open the prompt share one rule (OfferRating).
#pragma once

#include <array>
#include <cstdint>

#include "platform/routines.h"
#include "platform/fields.h"
#include "platform/scene.h"
#include "platform/ui.h"

class RateGame : public engine::Component {
 public:
  static void Describe(engine::FieldTable<RateGame>& fields);

  // The first live prompt. It stays with its panel: a later scene's prompt registers once this one is gone.
  static inline engine::Ref<RateGame> instance;
  static constexpr const char* kRated = "rated";
  static constexpr const char* kStorePrefix = "market://details?id=";
  static constexpr float kCloseDelay = 0.2f;  // seconds of real time

  std::array<engine::Ref<engine::Image>, 5> star;  // left to right
  engine::Picture starGold = "star";
  engine::Picture starFail = "star_empty";
  engine::Ref<engine::GameObject> main;  // the panel that closes

  void Awake() override;
  void Start() override;

  // A count outside 1..5 is taken as the nearest of them. A second press while the first waits starts the
  // wait again, so the store page opens at most once.
  void ButtonStar(std::int32_t stars);
  void OpenPopUp(bool show);

  // The opening rule of every screen: the panel shows while "Rate Game" is not 1, and hides otherwise.
  static void OfferRating(engine::GameObject* panel);

 private:
  engine::Routine CloseAfterWait(std::int32_t stars);
  void Paint(std::int32_t gold);
  engine::RoutineId waiting_ = 0;
};
