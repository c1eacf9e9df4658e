// Ad-info text forms, the ads.json reader and the scripted network of the tests.
#include "platform/ads.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/engine.h"
#include "platform/fields.h"

namespace engine {

// The revenue is printed with the stream's default six significant digits, so 0.0123456789 appears
// as 0.0123457.
std::string AdInfo::ToString() const {
  std::ostringstream out;
  out << "[AdInfo adUnitIdentifier: " << adUnitId << ", networkName: " << networkName
      << ", placement: " << placement << ", revenue: " << revenue << ", revenuePrecision: " << revenuePrecision
      << "]";
  return out.str();
}

std::string AdError::ToString() const { return std::to_string(code) + " (" + message + ")"; }

// An id that matches none of the three falls back to the interstitial settings, so this never
// fails. If two units shared an id, the earlier test would win.
const SimulatedUnitSettings& AdSettings::ForUnit(const std::string& unitId) const {
  if (unitId == interstitialStartAdsUnitId) return interstitialStartAds;
  if (unitId == rewardedAdUnitId) return rewarded;
  if (unitId == bannerAdUnitId) return banner;
  return interstitial;
}

namespace {

bool IsSdkKey(const std::string& key) {
  // The cast to unsigned char is needed because std::isalnum is undefined for negative char
  // values, which bytes outside ASCII can have.
  return key.size() == 86 && std::all_of(key.begin(), key.end(), [](char c) {
           return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
         });
}

// Upper-case A to F are refused, so an id has a single spelling and can be compared as plain text.
bool IsUnitId(const std::string& id) {
  return id.size() == 16 &&
         std::all_of(id.begin(), id.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Reads a number within [low, high] when the key is present; the error names the field.
bool Number(const Json& object, const char* key, double low, double high, double& out, std::string& where,
            std::string& error) {
  // An absent key counts as success and leaves out unchanged, which is how the built-in defaults
  // survive a partial file.
  if (!object.contains(key)) return true;
  const Json& v = object[key];
  // Both bounds are allowed. NaN would pass the two comparisons, since each is false for it, so
  // finiteness is tested separately.
  if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < low || v.get<double>() > high) {
    error = where + "." + key + ": expected a number from " + std::to_string(low) + " to " + std::to_string(high);
    return false;
  }
  out = v.get<double>();
  return true;
}

// Fields are written as they are read, so a failure can leave unit half filled. LoadAdSettings
// passes parts of a local object and discards it in that case.
bool ReadUnit(const Json& units, const char* name, SimulatedUnitSettings& unit, std::string& error) {
  if (!units.contains(name)) return true;
  const Json& u = units[name];
  std::string where = std::string("units.") + name;
  if (!u.is_object()) {
    error = where + ": expected an object";
    return false;
  }
  if (!Number(u, "load_seconds", 0, 600, unit.loadSeconds, where, error) ||
      !Number(u, "fill_rate", 0, 1, unit.fillRate, where, error) ||
      !Number(u, "watch_seconds", 0, 600, unit.watchSeconds, where, error) ||
      !Number(u, "revenue_per_impression", 0, 100, unit.revenuePerImpression, where, error))
    return false;
  if (u.contains("failure_codes")) {
    const Json& codes = u["failure_codes"];
    if (!codes.is_array() || codes.empty() || codes.size() > 32) {
      error = where + ".failure_codes: expected a list of 1 to 32 whole numbers";
      return false;
    }
    // Cleared only after the list's shape has been accepted, so a list in the file replaces the
    // default codes instead of extending them.
    unit.failureCodes.clear();
    for (const Json& c : codes) {
      // A number written as 3.0 is refused too, because the parser stores it as floating point.
      if (!c.is_number_integer()) {
        error = where + ".failure_codes: expected whole numbers";
        return false;
      }
      unit.failureCodes.push_back(c.get<int>());
    }
  }
  return true;
}

AdSettings& Current() { return Engine::current().adSettings(); }

}  // namespace

// All or nothing: the values collect in s and reach out only after the last check, so a failed
// load leaves the caller's settings as they were. The key and the four unit ids are required,
// while timings, seed and units may be missing.
bool LoadAdSettings(const std::string& file, AdSettings& out, std::string& error) {
  std::ifstream in(file);
  if (!in) {
    error = file + ": cannot be read";
    return false;
  }
  // The last argument turns exceptions off: malformed text gives a discarded value, which the
  // object test below rejects like any other wrong document.
  Json doc = Json::parse(in, nullptr, false);
  auto fail = [&](const std::string& why) {
    error = file + ": " + why;
    return false;
  };
  if (!doc.is_object()) return fail("expected a JSON object");
  AdSettings s;
  auto text = [&](const char* key, std::string& v, bool (*valid)(const std::string&), const char* what) {
    // contains must come first, because operator[] on this non-const document would insert a
    // missing key.
    if (!doc.contains(key) || !doc[key].is_string() || !valid(doc[key].get<std::string>())) {
      error = file + ": " + key + ": expected " + what;
      return false;
    }
    v = doc[key].get<std::string>();
    return true;
  };
  if (!text("sdk_key", s.sdkKey, IsSdkKey, "86 letters, digits, '-' or '_'") ||
      !text("InterstitialAdUnitId", s.interstitialAdUnitId, IsUnitId, "16 lower-case hexadecimal digits") ||
      !text("InterstitialAdUnitId_StartAds", s.interstitialStartAdsUnitId, IsUnitId,
            "16 lower-case hexadecimal digits") ||
      !text("RewardedAdUnitId", s.rewardedAdUnitId, IsUnitId, "16 lower-case hexadecimal digits") ||
      !text("BannerAdUnitId", s.bannerAdUnitId, IsUnitId, "16 lower-case hexadecimal digits"))
    return false;
  std::string top = "settings";
  // Read as a double, which holds each 32-bit unsigned value exactly; the upper bound of
  // 4294967295 keeps the later cast in range. A fraction is dropped, so 7.9 gives seed 7.
  double seed = s.seed;
  // Kept apart from error so that fail can put the file's name in front, as in the file name
  // followed by "settings.init_seconds: expected a number".
  std::string why;
  if (!Number(doc, "init_seconds", 0, 600, s.initSeconds, top, why) ||
      !Number(doc, "seed", 0, 4294967295.0, seed, top, why))
    return fail(why);
  s.seed = static_cast<std::uint32_t>(seed);
  if (doc.contains("units")) {
    const Json& units = doc["units"];
    if (!units.is_object()) return fail("units: expected an object");
    // The chain stops at the first unit that fails, so why describes that one.
    if (!ReadUnit(units, "interstitial", s.interstitial, why) ||
        !ReadUnit(units, "interstitial_start_ads", s.interstitialStartAds, why) ||
        !ReadUnit(units, "rewarded", s.rewarded, why) || !ReadUnit(units, "banner", s.banner, why))
      return fail(why);
  }
  out = std::move(s);
  return true;
}

const AdSettings& CurrentAdSettings() { return Current(); }
// Assigns to the engine's own object, so a reference obtained earlier from CurrentAdSettings sees
// the new values.
void SetCurrentAdSettings(AdSettings settings) { Current() = std::move(settings); }

// The scripted network.

void ScriptedAdNetwork::LoadAd(AdFormat, const std::string& unitId) { calls.push_back("Load " + unitId); }

bool ScriptedAdNetwork::IsAdReady(AdFormat, const std::string& unitId) const {
  return std::find(ready.begin(), ready.end(), unitId) != ready.end();
}

// Showing uses the ad up: its id leaves ready, and IsAdReady stays false until Loaded is called
// again. No listener call is made here; a test raises Displayed, Hidden and the others itself, in
// the order it wants to try.
void ScriptedAdNetwork::ShowAd(AdFormat, const std::string& unitId, const std::string&, const std::string&) {
  calls.push_back("Show " + unitId);
  ready.erase(std::remove(ready.begin(), ready.end(), unitId), ready.end());
}

void ScriptedAdNetwork::CreateBanner(const std::string& unitId, BannerPosition) {
  calls.push_back("CreateBanner " + unitId);
}

// Matches the whole text, so a test must pass the verb and the unit id together, such as "Load "
// followed by the id.
size_t ScriptedAdNetwork::Count(const std::string& call) const {
  return static_cast<size_t>(std::count(calls.begin(), calls.end(), call));
}

AdInfo ScriptedAdNetwork::Info(const std::string& unitId, double revenue) const {
  return {unitId, "Scripted", "", revenue, "exact"};
}

void ScriptedAdNetwork::FinishInitialization() {
  // Set before the listener is told, so a handler that looks at the flag finds it true.
  initialized = true;
  if (listener) listener->OnSdkInitialized();
}

void ScriptedAdNetwork::Loaded(AdFormat format, const std::string& unitId) {
  // The id is entered before the listener is told, so a handler may show the ad at once. The test
  // keeps an id from being listed twice, even when Loaded is called again without a show between.
  if (!IsAdReady(format, unitId)) ready.push_back(unitId);
  if (listener) listener->OnAdLoaded(format, unitId, Info(unitId));
}

// Leaves ready alone, so an ad loaded earlier can still be shown. The message is the same for
// whatever code is passed.
void ScriptedAdNetwork::LoadFailed(AdFormat format, const std::string& unitId, int code) {
  if (listener) listener->OnAdLoadFailed(format, unitId, {code, "No Fill"});
}

void ScriptedAdNetwork::Displayed(AdFormat format, const std::string& unitId) {
  if (listener) listener->OnAdDisplayed(format, unitId, Info(unitId));
}

// Does not put the id back into ready: after ShowAd removed it, another Loaded is needed before
// the next show.
void ScriptedAdNetwork::DisplayFailed(AdFormat format, const std::string& unitId, int code) {
  if (listener) listener->OnAdDisplayFailed(format, unitId, {code, "Display failed"}, Info(unitId));
}

void ScriptedAdNetwork::Clicked(AdFormat format, const std::string& unitId) {
  if (listener) listener->OnAdClicked(format, unitId, Info(unitId));
}

void ScriptedAdNetwork::Hidden(AdFormat format, const std::string& unitId) {
  if (listener) listener->OnAdHidden(format, unitId, Info(unitId));
}

// Carries the amount given by the test in the ad info, so revenue handling can be checked with
// exact figures.
void ScriptedAdNetwork::RevenuePaid(AdFormat format, const std::string& unitId, double revenue) {
  if (listener) listener->OnAdRevenuePaid(format, unitId, Info(unitId, revenue));
}

// Grants one fixed reward and is separate from Hidden, so a test can deliver the reward before or
// after the ad closes.
void ScriptedAdNetwork::Rewarded(const std::string& unitId) {
  if (listener) listener->OnAdReceivedReward(AdFormat::Rewarded, unitId, {"coins", 1}, Info(unitId));
}

}  // namespace engine
