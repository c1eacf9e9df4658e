// A rider model's shop data in the menu scene: name, type and its colour, description, three stats and
// the two ways to unlock it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/fields.h"
#include "platform/scene.h"

class PlayerInfor : public engine::Component {
 public:
  static void Describe(engine::FieldTable<PlayerInfor>& fields);

  struct _player {
    std::string Name;
    std::string Type;
    std::string Des;
    engine::Vec4 typeColor{1.0f};  // red, green, blue, alpha in 0..1
    float Speed = 0.0f;            // 0..100
    float Energy = 0.0f;           // 0..100
    float Stamina = 0.0f;          // 0..100
    std::int32_t price = 0;        // coins; 0: not for sale
    std::int32_t priceVideo = 0;   // rewarded videos to unlock; 0: no video unlock

    template <class V>
    void Visit(V& v) {
      v("Name", Name);
      v("Type", Type);
      v("Des", Des);
      v("typeColor", typeColor);
      v("Speed", Speed);
      v("Energy", Energy);
      v("Stamina", Stamina);
      v("price", price);
      v("priceVideo", priceVideo);
    }
  };

  _player m_player;
};

template <>
struct engine::Codec<PlayerInfor::_player> : engine::VisitedCodec<PlayerInfor::_player> {};
