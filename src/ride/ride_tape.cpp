/*
 * Converts a tape to and from JSON text and files. ToJson folds equal neighbouring steps into
 * counted runs and FromJson checks and unfolds them; Save and Load wrap the two with file access.
 * Failures come back as false with a reason in error.
 */
#include "ride/ride_tape.h"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace {
// 50 * 60 * 30 gives 90000 steps.
constexpr size_t kMaxSteps = 50u * 60u * 30u;  // half an hour at 50 steps a second
constexpr int kMaxLevel = 1000;
}  // namespace

// 0.12345 becomes 123 thousandths, so 0.123; 1.7 is clamped to 1, and NaN or infinity becomes 0.
float RideTape::Quantise(float v) {
  if (!std::isfinite(v)) return 0.0f;
  v = std::fmax(-1.0f, std::fmin(1.0f, v));
  return static_cast<float>(std::lround(v * 1000.0f)) / 1000.0f;
}

std::string RideTape::ToJson() const {
  nlohmann::json runs = nlohmann::json::array();
  // Steps A, A, A, B give two runs with counts 3 and 1. The inner loop passes at least step i
  // itself, so i moves on each round.
  for (size_t i = 0; i < steps.size();) {
    size_t j = i;
    while (j < steps.size() && steps[j] == steps[i]) ++j;
    runs.push_back({j - i, steps[i].accelFwd, steps[i].accelBack, steps[i].steerAmount});
    i = j;
  }
  nlohmann::json doc{{"mode", mode}, {"level", level}, {"fixedStep", fixedStep}, {"runs", runs}};
  return doc.dump();
}

bool RideTape::FromJson(const std::string& text, std::string& error) {
  // With exceptions turned off, bad text yields a discarded value, tested on the next line.
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return error = "not a JSON object", false;
  auto need = [&](const char* key, auto check) {
    if (!doc.contains(key) || !check(doc[key])) {
      error = std::string("field '") + key + "' is missing or of the wrong kind";
      return false;
    }
    return true;
  };
  if (!need("mode", [](const nlohmann::json& j) { return j.is_string(); }) ||
      !need("level", [](const nlohmann::json& j) { return j.is_number_integer(); }) ||
      !need("fixedStep", [](const nlohmann::json& j) { return j.is_number(); }) ||
      !need("runs", [](const nlohmann::json& j) { return j.is_array(); }))
    return false;
  // Filled apart from this object, so a refusal halfway leaves the current tape unchanged.
  RideTape tape;
  tape.mode = doc["mode"].get<std::string>();
  if (tape.mode != "free" && tape.mode != "stunt") return error = "field 'mode' must be \"free\" or \"stunt\"", false;
  tape.level = doc["level"].get<int>();
  if (tape.level < 1 || tape.level > kMaxLevel) return error = "field 'level' is out of range", false;
  tape.fixedStep = doc["fixedStep"].get<float>();
  // Written as a negated range so that NaN is refused too.
  if (!(tape.fixedStep > 0.0f && tape.fixedStep < 1.0f)) return error = "field 'fixedStep' is out of range", false;
  size_t index = 0;
  for (const auto& run : doc["runs"]) {
    const std::string where = "runs[" + std::to_string(index++) + "]";
    if (!run.is_array() || run.size() != 4 || !run[0].is_number_unsigned() || !run[1].is_number() ||
        !run[2].is_number() || !run[3].is_number())
      return error = where + ": expected [count, accelFwd, accelBack, steerAmount]", false;
    size_t count = run[0].get<size_t>();
    // Testing count alone first keeps the sum from overflowing. With 89990 steps held, a run of 10
    // still fits and one of 11 is refused.
    if (count > kMaxSteps || tape.steps.size() + count > kMaxSteps) return error = where + ": the tape is too long", false;
    TapeStep step{Quantise(run[1].get<float>()), Quantise(run[2].get<float>()), Quantise(run[3].get<float>())};
    tape.steps.insert(tape.steps.end(), count, step);
  }
  *this = std::move(tape);
  return true;
}

bool RideTape::Save(const std::string& file, std::string& error) const {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) return error = "cannot write " + file, false;
  out << ToJson() << '\n';
  // Closing flushes the buffer, so a late write error shows in the test below.
  out.close();
  if (!out) return error = "writing " + file + " failed", false;
  return true;
}

bool RideTape::Load(const std::string& file, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return error = "cannot open " + file, false;
  std::ostringstream text;
  text << in.rdbuf();
  if (!FromJson(text.str(), error)) return error = file + ": " + error, false;
  return true;
}
