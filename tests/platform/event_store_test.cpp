// The desktop analytics store: what it keeps, how it prints it, and what a collector's answers do to it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/analytics.h"
#include "platform/post_queue.h"
#include "support/loopback_server.h"

namespace {

using namespace std::chrono_literals;
using Ordered = nlohmann::ordered_json;

// Writes events through the desktop analytics client into a SQLite file, then reads them back as
// JSON lines to see what was stored and whether it was marked sent. Each test gets a fresh folder,
// and every store it opens there uses the same file, so a second store finds what the first one
// left. Tests close a store by ending its scope before dumping the file. Sending runs against a
// loopback collector whose answer the test can change, with the post queue drained by hand because
// no Engine is running.
class EventStoreTest : public ::testing::Test {
 protected:
  // The process id keeps test processes running side by side out of each other's folder.
  EventStoreTest() : dir_(std::filesystem::temp_directory_path() / ("events_" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(dir_);
  }
  ~EventStoreTest() override { std::filesystem::remove_all(dir_); }

  std::unique_ptr<engine::AnalyticsClient> Store(const std::string& collector = "") {
    engine::EventStoreSettings s;
    s.databaseFile = file();
    s.collectorUrl = collector;
    s.flushSeconds = 0.0;  // every event tries to send
    // Room for two events in a request, which the resend test needs to see the refused event and
    // the new one travel together.
    s.batchSize = 2;
    s.timeoutSeconds = 2.0;
    s.waitForAnswers = true;
    return engine::MakeDesktopAnalytics(s, queue_);
  }
  std::vector<Ordered> Dump() {
    std::string out, error;
    EXPECT_TRUE(engine::DumpEventStore(file(), out, error)) << error;
    // Parsed as ordered JSON so that the keys keep the order in the file; the plain nlohmann type
    // would sort them and hide a change of order.
    std::vector<Ordered> rows;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) rows.push_back(Ordered::parse(line));
    return rows;
  }
  std::string file() const { return (dir_ / "analytics.sqlite3").string(); }

  std::filesystem::path dir_;
  engine::PostQueue queue_;
};

TEST_F(EventStoreTest, EventsAreKeptInOrderWithTheirParametersAsGiven) {
  {
    auto store = Store();
    ASSERT_TRUE(store);
    store->SetUserId("device-1");
    store->SetUserProperty("time_play", "60");
    store->LogEvent({"ad_status", {{"status_result", std::string("_fail")}, {"action_name", std::string("_force_ads")}}});
    store->LogEvent({"ad_revenue_with_threshold", {{"currency", std::string("usd")}, {"value", 0.011}}});
    store->LogEvent({"fs_total_session_1", {}});
  }
  auto rows = Dump();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0]["seq"], 1);
  EXPECT_EQ(rows[0]["name"], "ad_status");
  EXPECT_EQ(rows[0]["parameters"].dump(), R"({"status_result":"_fail","action_name":"_force_ads"})")
      << "the order given, not sorted";
  EXPECT_EQ(rows[0]["user_properties"]["time_play"], "60");
  EXPECT_EQ(rows[0]["user_id"], "device-1");
  EXPECT_DOUBLE_EQ(rows[1]["parameters"]["value"].get<double>(), 0.011);
  EXPECT_EQ(rows[2]["name"], "fs_total_session_1");
  // This store was given no collector, so nothing can have been accepted.
  EXPECT_FALSE(rows[2]["sent"].get<bool>());
  // Seconds since 1970 are past 1.7e9 from late 2023 on, so a clock counting from process start
  // would fail here.
  EXPECT_GT(rows[2]["time"].get<double>(), 1.7e9);
}

TEST_F(EventStoreTest, BatchesAreMarkedSentOnlyOnASuccessfulAnswer) {
  // Captured by reference, so changing it later changes the answer of the same running collector.
  int status = 500;
  std::vector<Ordered> received;
  testing_support::LoopbackServer collector(
      [](const httplib::Request&, httplib::Response& res) { res.status = 405; },
      [&](const httplib::Request& req, httplib::Response& res) {
        received.push_back(Ordered::parse(req.body));
        res.status = status;
      });
  {
    auto store = Store(collector.Url("/collect"));
    store->LogEvent({"first", {}});
    // Draining after each event finishes one round before the next: the first request carries
    // "first", the second carries "first" and "second".
    queue_.Drain();
    store->LogEvent({"second", {}});
    queue_.Drain();
  }
  ASSERT_EQ(received.size(), 2u) << "refused, so the first event is offered again with the second";
  EXPECT_EQ(received[1].size(), 2u);
  for (const auto& row : Dump()) EXPECT_FALSE(row["sent"].get<bool>()) << row["name"];

  status = 204;
  {
    // No event is logged here, so the third request can only come from rows the earlier store left
    // unsent.
    auto store = Store(collector.Url("/collect"));  // sends what is waiting when it opens
    queue_.Drain();
  }
  ASSERT_EQ(received.size(), 3u);
  EXPECT_EQ(received[2][0]["name"], "first");
  // An event without parameters is sent with an empty object, not null or a missing key.
  EXPECT_EQ(received[2][0]["parameters"], Ordered::object());
  for (const auto& row : Dump()) EXPECT_TRUE(row["sent"].get<bool>()) << row["name"];
}

TEST_F(EventStoreTest, TheDependencyCheckAnswersFromAnotherThread) {
  auto store = Store();
  std::thread::id answeredOn;
  store->CheckAndFixDependencies([&](engine::DependencyStatus) { answeredOn = std::this_thread::get_id(); });
  EXPECT_NE(answeredOn, std::this_thread::get_id());
  // A default id belongs to no thread, so this fails if the callback had not run by the time the
  // call returned.
  EXPECT_NE(answeredOn, std::thread::id());
}

TEST_F(EventStoreTest, AStoreThatCannotOpenIsRefused) {
  engine::EventStoreSettings s;
  // SQLite creates a missing file but not missing folders, so opening this path has to fail.
  s.databaseFile = (dir_ / "no" / "such" / "folder" / "a.sqlite3").string();
  EXPECT_EQ(engine::MakeDesktopAnalytics(s, queue_), nullptr);
  std::string out, error;
  EXPECT_FALSE(engine::DumpEventStore(s.databaseFile, out, error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
