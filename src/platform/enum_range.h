// The members an enumeration read from data (scene files, stored records) may take. A number outside them
// is refused instead of becoming a value no switch expects. An enumeration opts in with
//   template <> struct engine::EnumRange<LightType> : engine::EnumSpan<LightType::Directional, LightType::Spot> {};
// one without a range is still refused any number its underlying type cannot hold.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>

namespace engine {

template <class E>
struct EnumRange;

template <auto First, auto Last>
struct EnumSpan {
  static constexpr auto first = First;
  static constexpr auto last = Last;
};

// True when n names a member; otherwise `allowed` says which numbers would.
template <class E>
bool EnumFromNumber(std::int64_t n, E& out, std::string& allowed) {
  using U = std::underlying_type_t<E>;
  std::int64_t low = std::numeric_limits<U>::min(), high = static_cast<std::int64_t>(std::numeric_limits<U>::max());
  if constexpr (requires { EnumRange<E>::first; }) {
    low = static_cast<std::int64_t>(EnumRange<E>::first);
    high = static_cast<std::int64_t>(EnumRange<E>::last);
  }
  if (n < low || n > high) {
    allowed = "a whole number from " + std::to_string(low) + " to " + std::to_string(high);
    return false;
  }
  out = static_cast<E>(n);
  return true;
}

}  // namespace engine
