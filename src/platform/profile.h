// Named profile zones. Each zone adds its wall time to a per-name total that a benchmark or the report reads.
#pragma once

#include <chrono>
#include <map>
#include <string>

namespace engine {

struct ProfileTotal {
  double seconds = 0.0;
  long count = 0;
};

class ProfileZone {
 public:
  explicit ProfileZone(const char* name) : name_(name), start_(std::chrono::steady_clock::now()) {}
  ~ProfileZone();
  ProfileZone(const ProfileZone&) = delete;
  ProfileZone& operator=(const ProfileZone&) = delete;

  static const std::map<std::string, ProfileTotal, std::less<>>& Totals();
  static void Reset();

 private:
  const char* name_;
  std::chrono::steady_clock::time_point start_;
};

}  // namespace engine
