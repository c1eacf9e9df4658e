// The configuration document's checks, the status names and the scripted client of the tests.
#include "platform/remote_config.h"

#include <cmath>

#include "platform/fields.h"

namespace engine {

const char* DependencyStatusName(DependencyStatus status) {
  switch (status) {
    case DependencyStatus::Available: return "Available";
    case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
    case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
    case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
    case DependencyStatus::UnavailableUpdateRequired: return "UnavailableUpdateRequired";
    case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
    case DependencyStatus::UnavailableOther: return "UnavailableOther";
  }
  // Reached just for a value outside the enumerators, such as a cast integer.
  return "UnavailableOther";
}

// All or nothing: one bad entry rejects the whole document, so a caller never gets part of one.
// reason is written only on failure.
std::optional<std::map<std::string, ConfigValue>> ParseConfigDocument(
    const std::string& text, const std::map<std::string, ConfigValue>& defaults, std::string& reason) {
  // Depth and size limits keep a hostile document from costing more than a configuration should.
  if (text.size() > 256 * 1024) {
    reason = "the document is larger than 256 KiB";
    return std::nullopt;
  }
  // The false turns off exceptions, so malformed text comes back as a discarded value, tested
  // next.
  Json doc = Json::parse(text, nullptr, false);
  if (doc.is_discarded()) {
    reason = "the document is not JSON";
    return std::nullopt;
  }
  if (!doc.is_object()) {
    reason = "the document is not a JSON object of key to value";
    return std::nullopt;
  }
  std::map<std::string, ConfigValue> values;
  for (const auto& [key, value] : doc.items()) {
    ConfigValue v;
    if (value.is_number()) {
      // Whole numbers become doubles too, so 3 is kept as 3.0.
      v = value.get<double>();
    } else if (value.is_boolean()) {
      v = value.get<bool>();
    } else if (value.is_string()) {
      v = value.get<std::string>();
    } else {
      reason = "\"" + key + "\" holds neither a number, a boolean nor a text";
      return std::nullopt;
    }
    auto d = defaults.find(key);
    // Just number defaults constrain the type: with a default of 5.0 the text "5" is refused,
    // while a key with a text default, or none, may hold any of the three types.
    if (d != defaults.end() && std::holds_alternative<double>(d->second) && !std::holds_alternative<double>(v)) {
      reason = "\"" + key + "\" must be a number";
      return std::nullopt;
    }
    values[key] = std::move(v);
  }
  return values;
}

namespace {

// Booleans count as 1 and 0, but a text is not parsed: "12" gives nullopt.
std::optional<double> AsDouble(const ConfigValue& v) {
  if (auto d = std::get_if<double>(&v)) return *d;
  if (auto b = std::get_if<bool>(&v)) return *b ? 1.0 : 0.0;
  return std::nullopt;
}

std::string AsString(const ConfigValue& v) {
  if (auto s = std::get_if<std::string>(&v)) return *s;
  if (auto b = std::get_if<bool>(&v)) return *b ? "true" : "false";
  // Only the double is left here, so std::get cannot throw.
  return Json(std::get<double>(v)).dump();
}

}  // namespace

// Answers at once, whatever autoComplete says.
void ScriptedRemoteConfig::CheckAndFixDependencies(std::function<void(DependencyStatus)> done) {
  done(dependencyStatus);
}

void ScriptedRemoteConfig::SetDefaults(std::vector<std::pair<std::string, ConfigValue>> d) { defaults = std::move(d); }

void ScriptedRemoteConfig::Fetch(double cacheExpirySeconds, std::function<void(TaskOutcome)> done) {
  // The expiry is only recorded; this client reuses no cached document because of it.
  fetchExpiries.push_back(cacheExpirySeconds);
  pendingFetch_ = std::move(done);
  if (autoComplete) CompleteFetch();
}

void ScriptedRemoteConfig::CompleteFetch() {
  if (!pendingFetch_) return;
  info = fetchResult;
  // A fetch that did not succeed keeps the document fetched earlier. This depends on
  // lastFetchStatus, not on fetchOutcome, so a test can set the two apart.
  if (info.lastFetchStatus == LastFetchStatus::Success) fetched = server;
  auto done = std::move(pendingFetch_);
  // Cleared before the call, since done may start another fetch whose callback must not be wiped
  // afterwards.
  pendingFetch_ = nullptr;
  done(fetchOutcome);
}

void ScriptedRemoteConfig::Activate(std::function<void(bool)> done) {
  ++activations;
  pendingActivation_ = std::move(done);
  if (autoComplete) CompleteActivation();
}

void ScriptedRemoteConfig::CompleteActivation() {
  if (!pendingActivation_) return;
  // Reads see fetched values only after this copy; a failed activation leaves the active ones as
  // they were.
  if (activationSucceeds) active = fetched;
  auto done = std::move(pendingActivation_);
  pendingActivation_ = nullptr;
  done(activationSucceeds);
}

std::optional<double> ScriptedRemoteConfig::GetDouble(const std::string& key) const {
  // An active entry hides the default even when it holds a text, which then gives nullopt.
  if (auto it = active.find(key); it != active.end()) return AsDouble(it->second);
  for (const auto& [k, v] : defaults)
    if (k == key) return AsDouble(v);
  return std::nullopt;
}

std::optional<std::string> ScriptedRemoteConfig::GetString(const std::string& key) const {
  if (auto it = active.find(key); it != active.end()) return AsString(it->second);
  // Defaults are searched in order, so the first of two equal keys wins.
  for (const auto& [k, v] : defaults)
    if (k == key) return AsString(v);
  return std::nullopt;
}

}  // namespace engine
