// The analytics records: small value types whose fields, in declaration order, become the event name and
// its text parameters. Each names its fields through ForEachField, which hands the field's name and its
// value as text (nullopt when absent); the member names of the nested enumerations are the values sent.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace records {

using FieldValue = std::optional<std::string_view>;

// The member's number is the index, so names must list the members in declaration order. A number
// past the end gives "NONE", which LogEvent leaves out of the event; a negative one turns into a
// huge size_t and fails the same test.
template <class E, size_t N>
constexpr std::string_view NameOf(E value, const std::array<std::string_view, N>& names) {
  auto i = static_cast<size_t>(value);
  return i < N ? names[i] : std::string_view("NONE");
}

// The view points into the caller's string, so it must be copied before the record goes away; the
// tracker's callbacks do that at once. An empty string counts as present, and only a missing one
// gives nullopt.
inline FieldValue Text(const std::optional<std::string>& s) {
  return s ? FieldValue(std::string_view(*s)) : std::nullopt;
}

}  // namespace records

// eventName has to be handed over first, because the sender takes the first collected value as the
// event's name. With _force_ads, no position, _succeed and NONE, the event is ad_status with the
// two parameters action_name and status_result.
struct Feature_AD_STATUS {
  enum class EVENT_NAME { ad_status };
  enum class ACTION_NAME { NONE, _ads_reward, _force_ads, _ };
  enum class STATUS_RESULT { NONE, _fail, _succeed };
  enum class STATUS_INTERNET { NONE, _yes, _no };

  EVENT_NAME eventName = EVENT_NAME::ad_status;
  ACTION_NAME action_name = ACTION_NAME::NONE;
  std::optional<std::string> status_Ad_position;
  STATUS_RESULT status_result = STATUS_RESULT::NONE;
  STATUS_INTERNET status_internet = STATUS_INTERNET::NONE;

  template <class F>
  void ForEachField(F&& f) const {
    using records::NameOf;
    // The array is a temporary, but the returned view points to a string literal, so it stays
    // valid after this statement.
    f("eventName", NameOf(eventName, std::array<std::string_view, 1>{"ad_status"}));
    f("action_name", NameOf(action_name, std::array<std::string_view, 4>{"NONE", "_ads_reward", "_force_ads", "_"}));
    f("status_Ad_position", records::Text(status_Ad_position));
    f("status_result", NameOf(status_result, std::array<std::string_view, 3>{"NONE", "_fail", "_succeed"}));
    f("status_internet", NameOf(status_internet, std::array<std::string_view, 3>{"NONE", "_yes", "_no"}));
  }
};

// The two enumerations start at NONE and level starts absent, so a record left at its defaults
// sends level_status without parameters.
struct Feature_LEVEL_STATUS {
  enum class EVENT_NAME { level_status };
  enum class ACTION_NAME { NONE, _start, _finish };
  enum class USE_HELP { NONE, _yes, _no };

  EVENT_NAME eventName = EVENT_NAME::level_status;
  ACTION_NAME action_name = ACTION_NAME::NONE;
  USE_HELP use_help = USE_HELP::NONE;
  std::optional<std::string> level;

  template <class F>
  void ForEachField(F&& f) const {
    using records::NameOf;
    f("eventName", NameOf(eventName, std::array<std::string_view, 1>{"level_status"}));
    f("action_name", NameOf(action_name, std::array<std::string_view, 3>{"NONE", "_start", "_finish"}));
    f("use_help", NameOf(use_help, std::array<std::string_view, 3>{"NONE", "_yes", "_no"}));
    f("level", records::Text(level));
  }
};

// Has no field besides the name, so its event carries no parameters.
struct Feature_AD_IMPRESSION_IRON {
  enum class EVENT_NAME { ad_impression_iron };
  EVENT_NAME eventName = EVENT_NAME::ad_impression_iron;

  template <class F>
  void ForEachField(F&& f) const {
    f("eventName", records::NameOf(eventName, std::array<std::string_view, 1>{"ad_impression_iron"}));
  }
};

enum class USER_PROPERTIES_TYPE { unlock_level, time_play, status_remove_ads };

// The tracker reads these two fields by position, the property's name first and its value second,
// so their order in ForEachField must stay.
struct USER_PROPERTIES {
  USER_PROPERTIES_TYPE user_properties = USER_PROPERTIES_TYPE::unlock_level;
  std::optional<std::string> value;

  template <class F>
  void ForEachField(F&& f) const {
    f("user_properties", records::NameOf(user_properties, std::array<std::string_view, 3>{
                                                              "unlock_level", "time_play", "status_remove_ads"}));
    f("value", records::Text(value));
  }
};

// Predefined event names, numbered 0 to 39 in this order; sent as the member's name.
enum class ML_EVENT_TYPE {
  // A member inserted in the middle shifts the numbers after it, so the name table needs the same
  // insertion at the same place.
  fs3_force_ad_success_8_s1, fs3_level_up_8_s1, fs3_level_up_11_s1, fs3_force_ad_success_8, fs3_level_up_8,
  fs3_level_up_11, session_1, session_3, session_5, session_7, session_9, session_11, level_complete_1,
  level_complete_2, level_complete_3, level_complete_4, level_complete_5, level_complete_6, level_complete_7,
  level_complete_8, level_complete_9, level_complete_10, fullads_3, fullads_5, fullads_7, fullads_9, fullads_11,
  rewardads_1, rewardads_3, level_complete_12_s1, level_complete_13_s1, level_complete_14_s1,
  level_complete_16_d0, level_complete_17_d0, level_complete_18_d0, fullads_4_d0, fullads_5_d0, fullads_6_d0,
  rewardads_1_d0, rewardads_2_d0,
};
// Sizes the name table; it must equal the last member's number plus one, 39 + 1.
constexpr size_t kMlEventTypeCount = 40;
std::string_view MlEventTypeName(ML_EVENT_TYPE type);
