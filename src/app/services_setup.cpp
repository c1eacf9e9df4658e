// The outside services of a run: the simulated ad network (assets/settings/ads.json), the remote
// configuration (--remote-config-url, by default the shipped document), the analytics event store in the
// data folder (--analytics-url sends it on to a collector, --analytics-dump prints it), and the switches
// that take fill or the whole network away (--ad-fill off, --network off; script steps "switch").
#include <iostream>

#include "app/command_line.h"
#include "app/data_dir.h"
#include "app/program.h"
#include "app/service_switches.h"
#include "platform/ads.h"
#include "platform/analytics.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/remote_config.h"

namespace {

// The device as the network switch leaves it: everything passes through but reachability.
class SwitchableNetworkDevice final : public engine::Device {
 public:
  // Takes ownership of the wrapped device, which lives as long as this wrapper and answers nearly
  // everything.
  explicit SwitchableNetworkDevice(std::unique_ptr<engine::Device> inner) : inner_(std::move(inner)) {}
  void Log(const std::string& line) override { inner_->Log(line); }
  void OpenUrl(const std::string& url) override { inner_->OpenUrl(url); }
  std::string ApplicationId() const override { return inner_->ApplicationId(); }
  std::string DeviceId() const override { return inner_->DeviceId(); }
  // The switch can only take reachability away: with networkOn true the answer is still the
  // wrapped device's own, so a machine that is really offline stays unreachable.
  bool IsNetworkReachable() const override { return networkOn && inner_->IsNetworkReachable(); }
  engine::LocalDateTime Now() const override { return inner_->Now(); }
  // The wrapper and the wrapped device are two separate Device objects, so the call goes to both;
  // forwarding alone would leave this object's base part untold.
  void SetScreenNeverSleeps(bool never) override {
    Device::SetScreenNeverSleeps(never);
    inner_->SetScreenNeverSleeps(never);
  }
  bool networkOn = true;

 private:
  std::unique_ptr<engine::Device> inner_;
};

// Shared by the dump command and the set-up hook, so that what is printed comes from the file the
// run writes to.
std::string AnalyticsFile(const std::string& dataDir) { return dataDir + "/analytics.sqlite3"; }

// "on" or "off"; anything else is refused before the run starts.
bool Switch(const app::Options& options, const char* name, bool& out) {
  auto v = options.Value(name);
  // An absent option counts as valid and leaves out untouched, so the caller's initial value is
  // the default.
  if (!v) return true;
  if (*v != "on" && *v != "off") return false;
  out = *v == "on";
  return true;
}

}  // namespace

// Reaches the ads and the device only; the remote configuration and the event store keep the
// network setting they were given at set-up.
void app::SetNetworkOn(engine::Engine& engine, bool on) {
  engine.ads().SetNetworkEnabled(on);
  // A device of another type is left as it is, and then only the ads are switched.
  if (auto* device = dynamic_cast<SwitchableNetworkDevice*>(&engine.device())) device->networkOn = on;
}

void app::AddServices(Program& program) {
  // The second value says whether the option takes an argument: those with true are read through
  // Value, the plain flag through HasFlag.
  program.options.push_back({"--remote-config-url", true,
                       "fetch the ad policy from this http://, https:// or file:// address (default: the shipped "
                       "assets/settings/remote_config.json)"});
  program.options.push_back({"--analytics-url", true, "send the stored analytics events to this http(s) collector in batches"});
  program.options.push_back({"--analytics-dump", false, "print the analytics events stored in the data folder as JSON lines"});
  program.options.push_back({"--ad-fill", true, "on or off: off makes every ad load fail for want of fill"});
  program.options.push_back({"--network", true, "on or off: off takes the network away from ads and configuration"});

  // Returns an exit code when the program should end here (2 for a bad switch, 1 for a failed
  // dump, 0 after a printed one) and nullopt to carry on.
  program.earlyCommands.push_back([](const app::Options& options, const std::string& dataDir) -> std::optional<int> {
    bool dummy = true;
    // Only the validity matters here, so the parsed value is dropped; the set-up hook parses the
    // same options again for their values.
    if (!Switch(options, "--ad-fill", dummy) || !Switch(options, "--network", dummy)) {
      std::cerr << "motorbike: --ad-fill and --network take on or off\n";
      return 2;
    }
    if (!options.HasFlag("--analytics-dump")) return std::nullopt;
    std::string out, error;
    if (!engine::DumpEventStore(AnalyticsFile(dataDir), out, error)) {
      std::cerr << "motorbike: no analytics events to show: " << error << '\n';
      return 1;
    }
    std::cout << out;
    return 0;
  });

  program.setupHooks.push_back([](const app::Options& options, engine::Engine& engine) {
    std::string dataDir = options.dataDir.empty() ? app::DefaultDataDir() : options.dataDir;
    // Both are on unless an option says off. The results of Switch can be ignored below because
    // the early command has already refused other words.
    bool fill = true, network = true;
    Switch(options, "--ad-fill", fill);
    Switch(options, "--network", network);
    std::string settingsDir = engine.options().assetDir + "/settings";

    engine::AdSettings ads;
    std::string error;
    // A refused file is logged and does not stop the run, which goes on with whatever the settings
    // object then holds.
    if (!engine::LoadAdSettings(settingsDir + "/ads.json", ads, error)) engine::Log("ads: refused: " + error);
    engine::SetCurrentAdSettings(ads);
    engine.SetAds(engine::MakeSimulatedAdNetwork(ads, engine.clock(), engine.posts(), !options.headless));
    // These must follow SetAds, since they act on the ad network installed at that moment.
    engine.ads().SetFillEnabled(fill);
    engine.ads().SetNetworkEnabled(network);

    engine::DesktopRemoteConfigSettings config;
    config.url = options.Value("--remote-config-url").value_or("file://" + settingsDir + "/remote_config.json");
    config.cacheFile = dataDir + "/remote_config_cache.json";
    config.networkEnabled = network;
    config.waitForAnswers = options.headless;
    engine.SetRemoteConfig(engine::MakeDesktopRemoteConfig(config, engine.posts()));

    engine::EventStoreSettings store;
    store.databaseFile = AnalyticsFile(dataDir);
    store.waitForAnswers = options.headless;
    // With the network off the collector address is not set, even if --analytics-url was given;
    // the database file is configured either way.
    if (network) store.collectorUrl = options.Value("--analytics-url").value_or("");
    engine.SetAnalytics(engine::MakeDesktopAnalytics(store, engine.posts()));

    // The application id is read from the device still installed, so the new one has to be built
    // before SetDevice replaces it.
    auto device = std::make_unique<SwitchableNetworkDevice>(engine::MakeDesktopDevice(dataDir, engine.device().ApplicationId()));
    // Set before the move below, which leaves this pointer empty; later changes go through
    // SetNetworkOn, which finds the wrapper by its type.
    device->networkOn = network;
    engine.SetDevice(std::move(device));
  });
}
