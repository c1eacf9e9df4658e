// The seven-day login sequence in the preference store: the login count, whether today's reward has been
// claimed, and the date on which the current day began. A new day begins at the first check on a later
// calendar date than the stored one, and only once the current day's reward has been claimed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/device.h"
#include "platform/fields.h"
#include "platform/scene.h"

class LoginManager : public engine::Component {
 public:
  static void Describe(engine::FieldTable<LoginManager>& fields);

  static inline engine::Ref<LoginManager> instance;
  static constexpr std::int32_t kCountAfterTheLastDay = 8;
  static constexpr std::int32_t kHighestCount = 14;

  std::int32_t countLogin = 0;  // the count as of this component's start

  void Awake() override;
  void Start() override;

  // The day rollover; true when today's reward has been claimed. Safe to repeat.
  static bool CheckClaimedLogin();
  static std::int32_t GetCountDayLogin();
  void SetCountLogin();

  // The stored form of a date: "YYYY-MM-DD HH:MM:SS", the same whatever the device's language.
  static std::string FormatDate(const engine::LocalDateTime& when);
  // Empty when the text is not a real date in that form.
  static std::optional<engine::LocalDateTime> ParseDate(const std::string& text);
};
