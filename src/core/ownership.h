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

class DataMotor {
 public:
  DataMotor() = default;
  explicit DataMotor(std::int32_t countMotor) : motos(MakeOwnershipList<_Motor>(countMotor, "DataMotor")) {}

  std::int32_t currentMotor = 0;
  std::vector<_Motor> motos;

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
