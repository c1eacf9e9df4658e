// The ad policy as a launch gets it: stored values, defaults handed over, the fetched document taken over
// once activated, and every failure keeping what is stored.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "monetisation/services_fixture.h"

namespace {

// The tests script the server's document and the outcome of each stage, then launch and read the
// component. Values can come from four places: the component's initial values, the stored
// preferences, the defaults and the fetched document. Many checks use numbers that tell these
// sources apart.
class RemoteConfigControlTest : public testing_support::ServicesFixture {
 protected:
  // Reads the live component, so it needs a launch first. The order must match Defaults(), since
  // the two lists are compared position by position.
  std::vector<double> Fields() {
    auto& c = *RemoteConfigControl::instance;
    return {double(c.fullads_enable), double(c.banner_enable), double(c.startapp_enable), double(c.ads_interval),
            double(c.first_startapp_enable), double(c.level_no_ads), double(c.time_load_startapp), c.taichi_threshold};
  }
  // The threshold is written as a float on purpose: widened to double it equals the component's
  // float exactly, while a double 0.01 would not.
  static std::vector<double> Defaults() { return {1, 1, 1, 20, 0, 3, 6, 0.01f}; }
};

TEST_F(RemoteConfigControlTest, FirstLaunchEndsOnTheStoredDefaultsAndStoresThem) {
  Launch();
  EXPECT_EQ(Fields(), Defaults());
  std::vector<std::string> keys;
  for (const auto& [k, v] : config->defaults) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"fullads_enable", "banner_enable", "startapp_enable", "level_no_ads",
                                             "first_startapp_enable", "time_load_startapp", "ads_interval",
                                             "taichi_threshold"}));
  EXPECT_EQ(config->fetchExpiries, std::vector<double>{0.0});
  // The component itself starts at 7, so 6 shows that the default was taken over and also written
  // to storage. The fallback of -1 would reveal a missing key.
  EXPECT_EQ(engine().prefs().GetInt("time_load_startapp", -1), 6);
  EXPECT_TRUE(RemoteConfigControl::instance->isDataFetched);
  EXPECT_TRUE(Manager::instance->loadRemoveConfigSuccess);
  EXPECT_TRUE(Manager::instance->analyticsIsReady);
}

TEST_F(RemoteConfigControlTest, ServerValuesAreTruncatedClampedOrRefusedOneByOne) {
  const double big = 1e12, nan = std::numeric_limits<double>::quiet_NaN();
  // Each value takes its own path: 20.9 is cut to 20 and -3.7 to -3, 1e12 and its negative stop at
  // the ends of the 32-bit range, and NaN leaves the field alone. One bad value does not hold up
  // the others.
  config->server = {{"ads_interval", 20.9}, {"taichi_threshold", 0.05}, {"fullads_enable", -3.7},
                    {"level_no_ads", big}, {"banner_enable", -big}, {"startapp_enable", nan},
                    {"time_load_startapp", 0.0}};
  Launch();
  auto& c = *RemoteConfigControl::instance;
  EXPECT_EQ(c.ads_interval, 20);
  EXPECT_FLOAT_EQ(c.taichi_threshold, 0.05f);
  EXPECT_EQ(c.fullads_enable, -3) << "toward zero";
  EXPECT_EQ(c.level_no_ads, std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(c.banner_enable, std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(c.startapp_enable, 1) << "not a number: the current value stays";
  // The field keeps the 0 as sent; it is the splash wait that treats 0 as 6 seconds.
  EXPECT_EQ(c.time_load_startapp, 0);
  Relaunch();
  config->dependencyStatus = engine::DependencyStatus::Available;
  // The second launch gets nothing from the server, so its values must come from storage. The
  // threshold 0.05 differs from the default 0.01 and so shows that the first launch saved it.
  config->fetchResult.lastFetchStatus = engine::LastFetchStatus::Failure;
  Launch();
  EXPECT_EQ(RemoteConfigControl::instance->ads_interval, 20) << "the stored copy of the last launch";
  EXPECT_FLOAT_EQ(RemoteConfigControl::instance->taichi_threshold, 0.05f);
}

TEST_F(RemoteConfigControlTest, FailuresKeepTheStoredValuesAndSayWhy) {
  struct Case {
    const char* what;
    engine::LastFetchStatus status;
    engine::FetchFailureReason reason;
    engine::TaskOutcome outcome;
    bool activates;
    std::string line;
  };
  // The first three rows fail in the fetch. The last one fetches successfully and fails only when
  // activating, which must be treated as a failure too.
  const std::vector<Case> cases = {
      {"throttled", engine::LastFetchStatus::Failure, engine::FetchFailureReason::Throttled,
       engine::TaskOutcome::Faulted, true, "Fetch throttled until "},
      {"error", engine::LastFetchStatus::Failure, engine::FetchFailureReason::Error, engine::TaskOutcome::Faulted,
       true, "Fetch failed for unknown reason"},
      {"pending", engine::LastFetchStatus::Pending, engine::FetchFailureReason::Invalid,
       engine::TaskOutcome::Canceled, true, "Latest Fetch call still pending."},
      {"activation fails", engine::LastFetchStatus::Success, engine::FetchFailureReason::Invalid,
       engine::TaskOutcome::Completed, false, "RemoteConfig: activation failed; the stored values stay in force"},
  };
  for (const auto& c : cases) {
    // Stored before the scene loads, so the launch picks it up. The server offers 5 instead, and
    // 33 at the end means the fetched document was not used.
    engine().prefs().SetInt("ads_interval", 33);
    config->server = {{"ads_interval", 5.0}};
    config->fetchResult.lastFetchStatus = c.status;
    config->fetchResult.failureReason = c.reason;
    config->fetchOutcome = c.outcome;
    config->activationSucceeds = c.activates;
    int done = 0;
    // Loaded directly rather than through Launch, because the callback has to be attached before
    // the first step lets the fetch finish.
    Load(testing_support::kServicesScene, "Splash");
    RemoteConfigControl::instance->OnFetchDone = [&] { ++done; };
    Step(1);
    EXPECT_EQ(RemoteConfigControl::instance->ads_interval, 33) << c.what;
    EXPECT_FALSE(RemoteConfigControl::instance->isDataFetched) << c.what;
    EXPECT_FALSE(Manager::instance->loadRemoveConfigSuccess) << c.what;
    // Completion is announced once on failure as well, so whoever waits for the fetch is not left
    // waiting.
    EXPECT_EQ(done, 1) << c.what;
    bool found = false;
    // Compares only the start of each line, since the throttling message continues after the
    // expected text.
    for (const auto& l : device().logLines) found = found || l.rfind(c.line, 0) == 0;
    EXPECT_TRUE(found) << c.what;
    Relaunch();
  }
}

TEST_F(RemoteConfigControlTest, TakeOverWaitsForTheActivation) {
  // Splits the fetch from its activation so the state between them can be seen: the document with
  // 45 has arrived, but the field still has the default 20 until activation completes.
  config->autoComplete = false;
  config->server = {{"ads_interval", 45.0}};
  Launch();
  config->CompleteFetch();
  EXPECT_EQ(RemoteConfigControl::instance->ads_interval, 20) << "fetched, not yet active";
  config->CompleteActivation();
  EXPECT_EQ(RemoteConfigControl::instance->ads_interval, 45);
}

TEST_F(RemoteConfigControlTest, WithoutItsDependenciesNothingIsLoadedFetchedOrSent) {
  engine().prefs().SetInt("ads_interval", 33);
  config->dependencyStatus = engine::DependencyStatus::UnavailableMissing;
  Launch();
  EXPECT_EQ(RemoteConfigControl::instance->ads_interval, 20) << "the component's initial value";
  // The default is 6, so 7 shows that the defaults were not applied; 20 above, in place of the
  // stored 33, shows that the preferences were not read either.
  EXPECT_EQ(RemoteConfigControl::instance->time_load_startapp, 7);
  EXPECT_TRUE(config->fetchExpiries.empty());
  EXPECT_FALSE(Manager::instance->analyticsIsReady);
  EXPECT_TRUE(Logged("Could not resolve all remote configuration dependencies: UnavailableMissing"));
}

TEST_F(RemoteConfigControlTest, TheFetchedPolicyOutlivesTheSplashSceneAndALaterCopyChangesNothing) {
  config->server = {{"banner_enable", 0.0}, {"ads_interval", 45.0}};
  Launch();
  // Replaces the splash scene that held the component. The static readers must go on returning the
  // fetched 0 and 45, not the defaults 1 and 20.
  Load(R"({"objects":[{"name":"Menu"}]})", "Character");
  Step(1);
  EXPECT_EQ(RemoteConfigControl::BannerEnable(), 0) << "a remote banner-off holds after the splash is gone";
  EXPECT_EQ(RemoteConfigControl::AdsInterval(), 45);
  const size_t fetches = config->fetchExpiries.size();
  // A second component appears when a splash scene is loaded again. It must neither become the
  // instance nor start a fetch, or its initial interval of 20 would replace the fetched 45.
  Load(R"({"objects":[{"name":"Again","components":[{"type":"RemoteConfigControl"}]}]})", "Splash");
  Step(2);
  EXPECT_EQ(RemoteConfigControl::AdsInterval(), 45) << "the copy does not take over with its initial values";
  EXPECT_EQ(config->fetchExpiries.size(), fetches) << "nor fetch again";
}

TEST_F(RemoteConfigControlTest, ReadersWithoutAComponentUseTheDefaultsAndTheSplashWaitIsBounded) {
  // Nothing is launched yet, so there is no instance to read; the static readers have to answer
  // with the defaults instead of dereferencing it.
  EXPECT_EQ(RemoteConfigControl::FullAdsEnable(), 1);
  EXPECT_EQ(RemoteConfigControl::BannerEnable(), 1);
  EXPECT_EQ(RemoteConfigControl::StartappEnable(), 1);
  EXPECT_EQ(RemoteConfigControl::AdsInterval(), 20);
  EXPECT_EQ(RemoteConfigControl::TimeLoadStartapp(), 6);
  EXPECT_FLOAT_EQ(RemoteConfigControl::TaichiThreshold(), 0.01f);
  config->server = {{"time_load_startapp", 3600.0}};
  Launch();
  // The reader cuts 3600 to 30, so a wrong server value cannot keep the player on the splash for
  // an hour.
  EXPECT_EQ(RemoteConfigControl::TimeLoadStartapp(), 30);
}

}  // namespace
