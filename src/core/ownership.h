// Bike and rider ownership records ("data_Motor", "data_character"). Entry i has ID i; entry 0 is owned
// from the start and selected.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/fields.h"

// One bike or rider of the list; _Motor and _Character are the same record under two names.
struct OwnedItem {
  std::int32_t ID = 0;
  std::int32_t Reward = 0;  // unlock videos watched so far
  bool Active = false;      // owned

  OwnedItem() = default;
  OwnedItem(std::int32_t id, bool isUnlock) : ID(id), Active(isUnlock) {}
  explicit OwnedItem(bool isUnlock) : Active(isUnlock) {}

  template <class V>
  void Visit(V& v) {
    v("ID", ID);
    v("Reward", Reward);
    v("Active", Active);
  }
};

struct _Motor : OwnedItem {
  using OwnedItem::OwnedItem;
};

struct _Character : OwnedItem {
  using OwnedItem::OwnedItem;
};

// A list of count entries, built as the game's constructors build it. A count below 1 gives an empty list
// (there is no entry 0 to own) and a log line instead of a crash.
template <class Item>
std::vector<Item> MakeOwnershipList(std::int32_t count, const char* what);

// Fits a stored list to the shipped catalogue: an update that adds bikes or riders makes the stored list
// shorter, so the missing entries are taken from the shipped list, not owned. A current index outside the list
// reads as the first owned entry (0 when none is). Returns the index to use.
template <class Item>
std::int32_t FitToCatalogue(std::vector<Item>& stored, const std::vector<Item>& shipped, std::int32_t current) {
  for (size_t i = stored.size(); i < shipped.size(); ++i) {
    Item added = shipped[i];
    added.Active = false;
    added.Reward = 0;
    stored.push_back(added);
  }
  if (current >= 0 && static_cast<size_t>(current) < stored.size()) return current;
  for (size_t i = 0; i < stored.size(); ++i)
    if (stored[i].Active) return static_cast<std::int32_t>(i);
  return 0;
}

class DataMotor {
 public:
  DataMotor() = default;
  explicit DataMotor(std::int32_t countMotor) : motos(MakeOwnershipList<_Motor>(countMotor, "DataMotor")) {}

  std::int32_t currentMotor = 0;
  std::vector<_Motor> motos;

  void FitTo(const DataMotor& shipped) { currentMotor = FitToCatalogue(motos, shipped.motos, currentMotor); }

  template <class V>
  void Visit(V& v) {
    v("currentMotor", currentMotor);
    v("motos", motos);
  }
};

class DataCharacter {
 public:
  DataCharacter() = default;
  explicit DataCharacter(std::int32_t countCharacter)
      : characters(MakeOwnershipList<_Character>(countCharacter, "DataCharacter")) {}

  std::int32_t currentCharacter = 0;
  std::vector<_Character> characters;

  void FitTo(const DataCharacter& shipped) {
    currentCharacter = FitToCatalogue(characters, shipped.characters, currentCharacter);
  }

  template <class V>
  void Visit(V& v) {
    v("currentCharacter", currentCharacter);
    v("characters", characters);
  }
};

// The shipped default lists are scene data.
template <>
struct engine::Codec<_Motor> : engine::VisitedCodec<_Motor> {};
template <>
struct engine::Codec<_Character> : engine::VisitedCodec<_Character> {};
template <>
struct engine::Codec<DataMotor> : engine::VisitedCodec<DataMotor> {};
template <>
struct engine::Codec<DataCharacter> : engine::VisitedCodec<DataCharacter> {};
