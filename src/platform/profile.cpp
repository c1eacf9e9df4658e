// Profile zone totals, keyed by the zone's name (a string literal, so the key is built once per name).
#include "platform/profile.h"

namespace engine {
namespace {
std::map<std::string, ProfileTotal, std::less<>>& Store() {
  static std::map<std::string, ProfileTotal, std::less<>> totals;
  return totals;
}
}  // namespace

ProfileZone::~ProfileZone() {
  auto& store = Store();
  auto it = store.find(std::string_view(name_));
  if (it == store.end()) it = store.emplace(name_, ProfileTotal{}).first;  // once per zone name
  auto& total = it->second;
  total.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  ++total.count;
}

const std::map<std::string, ProfileTotal, std::less<>>& ProfileZone::Totals() { return Store(); }
void ProfileZone::Reset() { Store().clear(); }

}  // namespace engine
