// The run-script reader: any script text is parsed into steps or refused with a message, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/script_runner.h"
#include "platform/fields.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  engine::Json json = engine::ParseJsonText(text, error);
  if (!error.empty()) return 0;
  auto steps = app::ParseScript(json, error);
  for (const auto& step : steps) (void)step.Describe();
  return 0;
}
