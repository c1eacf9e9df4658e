// The stored-record reader: any text the store may hold is read or refused, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/database.h"
#include "core/ownership.h"
#include "platform/json_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  if (auto wallet = engine::FromJson<Database>(text)) (void)engine::ToJson(*wallet);
  if (auto bikes = engine::FromJson<DataMotor>(text)) {
    DataMotor shipped(3);
    bikes->FitTo(shipped);
    // A fitted list is always safe to index with its current entry.
    if (!bikes->motos.empty() && static_cast<std::size_t>(bikes->currentMotor) >= bikes->motos.size()) __builtin_trap();
    (void)engine::ToJson(*bikes);
  }
  if (auto riders = engine::FromJson<DataCharacter>(text)) (void)engine::ToJson(*riders);
  return 0;
}
