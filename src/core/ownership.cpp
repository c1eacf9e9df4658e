/*
 * Builds a starting ownership list whose IDs match their positions: a count of 3 gives IDs 0, 1
 * and 2, with 0 alone owned.
 */
#include "core/ownership.h"

#include "platform/engine.h"

template <class Item>
std::vector<Item> MakeOwnershipList(std::int32_t count, const char* what) {
  std::vector<Item> list;
  if (count < 1) {
    engine::Log(std::string(what) + ": a list of " + std::to_string(count) + " entries has no first entry to own");
    return list;
  }
  list.reserve(static_cast<size_t>(count));
  for (std::int32_t i = 0; i < count; ++i) list.emplace_back(i, false);
  list[0].Active = true;
  return list;
}

// The template's body is visible only here, so another item type needs its own instantiation line
// to link.
template std::vector<_Motor> MakeOwnershipList<_Motor>(std::int32_t, const char*);
template std::vector<_Character> MakeOwnershipList<_Character>(std::int32_t, const char*);
