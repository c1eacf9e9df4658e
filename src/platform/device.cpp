// Toast bookkeeping shared by every device backend, the scripted device, and calendar arithmetic.
#include "platform/device.h"

#include <iostream>

namespace engine {

void Device::ShowToast(const std::string& text, double realNow) {
  toasts_.push_back({text, realNow});
  // Only recent toasts matter to the screen; keep the record bounded for long sessions.
  if (toasts_.size() > 256) toasts_.erase(toasts_.begin(), toasts_.begin() + 128);
}

std::vector<Toast> Device::VisibleToasts(double realNow) const {
  std::vector<Toast> out;
  for (const auto& t : toasts_)
    if (realNow >= t.shownAt && realNow < t.shownAt + Toast::kShortSeconds) out.push_back(t);
  return out;
}

void ScriptedDevice::Log(const std::string& line) {
  logLines.push_back(line);
  if (echoLog) std::cerr << line << '\n';
}

long LocalDateTime::daysSinceEpoch() const {
  // Howard Hinnant's days_from_civil.
  int y = year - (month <= 2 ? 1 : 0);
  long era = (y >= 0 ? y : y - 399) / 400;
  long yoe = y - era * 400;
  long doy = (153L * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

int LocalDateTime::dayOfYear() const {
  LocalDateTime jan1{year, 1, 1, 0, 0, 0};
  return static_cast<int>(daysSinceEpoch() - jan1.daysSinceEpoch()) + 1;
}

}  // namespace engine
