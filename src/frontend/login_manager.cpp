/*
 * Keeps the login count in preferences and moves it on by at most one step per check. Start goes
 * through SetCountLogin, which runs the rollover in CheckClaimedLogin and then copies the count
 * into countLogin. The rollover compares the stored date with the device's local date, and
 * BeginDay writes the claimed flag, date and count for the new day. Nothing here sets the claimed
 * flag to 1; until that happens the count stands still.
 */
#include "frontend/login_manager.h"

#include <cstdio>

#include "core/constant.h"
#include "platform/fields.h"
#include "platform/engine.h"
#include "platform/prefs.h"

void LoginManager::Describe(engine::FieldTable<LoginManager>& fields) { fields.method("SetCountLogin", &LoginManager::SetCountLogin); }

using engine::Prefs;

namespace {

engine::LocalDateTime Now() { return engine::Engine::current().device().Now(); }

bool SameDate(const engine::LocalDateTime& a, const engine::LocalDateTime& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day;
}

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

void BeginDay(std::int32_t count) {
  Prefs::SetInt(Constant::LOGIN7DAY_CLAIMED, 0);
  Prefs::SetString(Constant::LOGIN7DAY_LAST_DAY_PLAY, LoginManager::FormatDate(Now()));
  Prefs::SetInt(Constant::LOGIN7DAY_COUNT, count);
}

}  // namespace

void LoginManager::Awake() {
  if (!instance) instance = this;
}

void LoginManager::Start() { SetCountLogin(); }

std::string LoginManager::FormatDate(const engine::LocalDateTime& when) {
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", when.year, when.month, when.day, when.hour,
                when.minute, when.second);
  return text;
}

std::optional<engine::LocalDateTime> LoginManager::ParseDate(const std::string& text) {
  engine::LocalDateTime d;
  int consumed = 0;
  if (text.size() != 19 ||
      std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%n", &d.year, &d.month, &d.day, &d.hour, &d.minute, &d.second,
                  &consumed) != 6 ||
      consumed != 19)
    return std::nullopt;
  // The month is checked before DaysInMonth runs, because that function indexes its table with
  // month - 1 unchecked. A second of 60 is accepted as a leap second.
  if (d.year < 1 || d.month < 1 || d.month > 12 || d.day < 1 || d.day > DaysInMonth(d.year, d.month) || d.hour < 0 ||
      d.hour > 23 || d.minute < 0 || d.minute > 59 || d.second < 0 || d.second > 60)
    return std::nullopt;
  return d;
}

std::int32_t LoginManager::GetCountDayLogin() { return Prefs::GetInt(Constant::LOGIN7DAY_COUNT, 0); }

bool LoginManager::CheckClaimedLogin() {
  if (!Prefs::HasKey(Constant::LOGIN7DAY_LAST_DAY_PLAY)) {
    BeginDay(0);
    return false;
  }
  // The count waits for the current day's reward, however many days pass.
  if (Prefs::GetInt(Constant::LOGIN7DAY_CLAIMED, 0) != 1) return false;
  std::string stored = Prefs::GetString(Constant::LOGIN7DAY_LAST_DAY_PLAY, "");
  auto began = ParseDate(stored);
  // Only year, month and day count: a day begun at 23:59 is over two minutes later, at 00:01.
  if (began && SameDate(*began, Now())) return true;
  // An unreadable date would otherwise hold the sequence for ever: it counts as a new day and is rewritten.
  if (!began) engine::Log("LoginManager: the stored \"last_day_play\" \"" + stored + "\" is not a date; a new day begins");
  std::int32_t count = GetCountDayLogin();
  if (count < 0) count = 0;
  // The count climbs to 14 and then goes back to 8, so 13 gives 14, 14 gives 8, and 0 to 7 are
  // never repeated. A negative stored count was raised to 0 above and becomes 1.
  BeginDay(count >= kHighestCount ? kCountAfterTheLastDay : count + 1);
  return false;
}

void LoginManager::SetCountLogin() {
  // The rollover has to come first, or countLogin would keep the previous day's count.
  CheckClaimedLogin();
  countLogin = GetCountDayLogin();
  engine::Log("count login :" + std::to_string(countLogin));
}
