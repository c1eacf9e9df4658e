// The desktop configuration client against a server on the loopback: each kind of answer, a timeout, a
// file document, and what is kept between launches.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "platform/post_queue.h"
#include "platform/remote_config.h"
#include "support/loopback_server.h"

namespace {

using namespace std::chrono_literals;

// Runs the real desktop client in-process against a small HTTP server that each test scripts with
// a lambda. A test builds a client with Client(), lets Fetch() pump the queue until the callback
// has run, may call Activate() to put the fetched values in force, and then checks Info() and the
// getters. Clients made within one test share the post queue and the cache file in the fixture's
// directory, so what one client leaves there is seen by the next.
struct Outcome {
  // Starts as Canceled so that a fetch whose callback never ran cannot pass for Completed or
  // Faulted.
  engine::TaskOutcome task = engine::TaskOutcome::Canceled;
  engine::FetchInfo info;
};

class RemoteConfigHttpTest : public ::testing::Test {
 protected:
  // The process id keeps test processes running side by side out of each other's cache. Tests
  // within one process get the same path, so the destructor has to empty it between them.
  RemoteConfigHttpTest() : dir_(std::filesystem::temp_directory_path() / ("rc_" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(dir_);
  }
  ~RemoteConfigHttpTest() override { std::filesystem::remove_all(dir_); }

  std::unique_ptr<engine::RemoteConfigClient> Client(const std::string& url, double timeout = 2.0) {
    engine::DesktopRemoteConfigSettings s;
    s.url = url;
    // The same file for every client of a test: this is what lets a second client find the first
    // one's document.
    s.cacheFile = (dir_ / "cache.json").string();
    s.timeoutSeconds = timeout;
    auto client = engine::MakeDesktopRemoteConfig(s, queue_);
    // The 20 here is what the failing rows of the answer table expect to read back.
    client->SetDefaults({{"ads_interval", 20.0}, {"fullads_enable", 1.0}});
    return client;
  }

  // Fetches and drains the queue until the answer is in (bounded in time).
  Outcome Fetch(engine::RemoteConfigClient& client) {
    bool done = false;
    Outcome out;
    client.Fetch(0.0, [&](engine::TaskOutcome t) {
      out.task = t;
      done = true;
    });
    auto until = std::chrono::steady_clock::now() + 10s;
    // The answer comes in through the queue, so this thread has to keep draining it; only sleeping
    // would run into the 10 s limit.
    while (!done && std::chrono::steady_clock::now() < until) {
      queue_.Drain();
      std::this_thread::sleep_for(2ms);
    }
    EXPECT_TRUE(done) << "no answer within 10 s";
    out.info = client.Info();
    return out;
  }

  // Drains once and does not wait: an answer not yet posted by then reads as false.
  bool Activate(engine::RemoteConfigClient& client) {
    bool result = false;
    client.Activate([&](bool ok) { result = ok; });
    queue_.Drain();
    return result;
  }

  std::filesystem::path dir_;
  engine::PostQueue queue_;
};

TEST_F(RemoteConfigHttpTest, EachAnswerIsReportedWithItsReasonAndOnlyAGoodDocumentIsTaken) {
  struct Case {
    const char* what;
    int status;
    std::string body;
    std::string retryAfter;
    engine::LastFetchStatus last;
    engine::FetchFailureReason reason;
    // Success sends 20.9, not the default 20, so a document that was taken can be told from one
    // that was ignored.
    double adsInterval;  // after activation
  };
  const std::vector<Case> cases = {
      {"success", 200, R"({"ads_interval": 20.9, "fullads_enable": 0})", "", engine::LastFetchStatus::Success,
       engine::FetchFailureReason::Invalid, 20.9},
      {"not found", 404, "", "", engine::LastFetchStatus::Failure, engine::FetchFailureReason::Error, 20},
      {"server error", 500, "oops", "", engine::LastFetchStatus::Failure, engine::FetchFailureReason::Error, 20},
      {"throttled", 429, "", "120", engine::LastFetchStatus::Failure, engine::FetchFailureReason::Throttled, 20},
      {"malformed", 200, R"({"ads_interval": 20,)", "", engine::LastFetchStatus::Failure,
       engine::FetchFailureReason::Error, 20},
      {"not an object", 200, "[1, 2]", "", engine::LastFetchStatus::Failure, engine::FetchFailureReason::Error, 20},
      {"wrong type", 200, R"({"ads_interval": "soon"})", "", engine::LastFetchStatus::Failure,
       engine::FetchFailureReason::Error, 20},
  };
  for (const auto& c : cases) {
    // Without this the 20.9 kept by the success row would be active in the later rows, which
    // expect the default 20.
    std::filesystem::remove(dir_ / "cache.json");
    testing_support::LoopbackServer server([&](const httplib::Request&, httplib::Response& res) {
      res.status = c.status;
      res.set_content(c.body, "application/json");
      if (!c.retryAfter.empty()) res.set_header("Retry-After", c.retryAfter);
    });
    auto client = Client(server.Url());
    // Read before the request, so the expected throttle end is this moment plus the 120 s of
    // Retry-After, with 5 s allowed for the round trip.
    auto before = std::chrono::system_clock::now();
    Outcome out = Fetch(*client);
    EXPECT_EQ(out.info.lastFetchStatus, c.last) << c.what;
    EXPECT_EQ(out.task, c.last == engine::LastFetchStatus::Success ? engine::TaskOutcome::Completed
                                                                   : engine::TaskOutcome::Faulted)
        << c.what;
    // The reason is compared for failures only; the one in the success row is a filler.
    if (c.last == engine::LastFetchStatus::Failure) {
      EXPECT_EQ(out.info.failureReason, c.reason) << c.what;
      EXPECT_FALSE(out.info.failureDetail.empty()) << c.what;
    }
    if (c.status == 429) {
      double start = std::chrono::duration<double>(before.time_since_epoch()).count();
      EXPECT_NEAR(out.info.throttledEndTime, start + 120.0, 5.0) << c.what;
    }
    // The result is ignored because failing rows pass here too; what counts is the value read
    // next.
    Activate(*client);
    EXPECT_DOUBLE_EQ(client->GetDouble("ads_interval").value_or(-1), c.adsInterval) << c.what;
    // One request per fetch: a failed answer is not retried behind the caller's back.
    EXPECT_EQ(server.requests, 1) << c.what;
  }
}

TEST_F(RemoteConfigHttpTest, AServerThatNeverAnswersTimesOut) {
  testing_support::LoopbackServer server([](const httplib::Request&, httplib::Response& res) {
    std::this_thread::sleep_for(1500ms);
    res.set_content("{}", "application/json");
  });
  auto client = Client(server.Url(), 0.3);
  auto start = std::chrono::steady_clock::now();
  Outcome out = Fetch(*client);
  // The client gives up after 0.3 s and the server answers after 1.5 s. A limit of 1.4 s leaves
  // room for a slow machine, yet cannot be met by waiting for the answer.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1400ms);
  EXPECT_EQ(out.info.lastFetchStatus, engine::LastFetchStatus::Failure);
  EXPECT_EQ(out.info.failureReason, engine::FetchFailureReason::Error);
}

TEST_F(RemoteConfigHttpTest, TheLastGoodDocumentAndAThrottleOutliveTheLaunch) {
  // The handler captures this by reference, so changing it below changes the next answer.
  int status = 200;
  testing_support::LoopbackServer server([&](const httplib::Request&, httplib::Response& res) {
    res.status = status;
    if (status == 429) res.set_header("Retry-After", "600");
    res.set_content(R"({"ads_interval": 45})", "application/json");
  });
  {
    // The inner scope destroys the first client before the second is built, which stands in for a
    // new launch.
    auto first = Client(server.Url());
    Fetch(*first);
    ASSERT_TRUE(Activate(*first));
    status = 429;
    Fetch(*first);
  }
  auto second = Client(server.Url());
  // Read before any Fetch or Activate on this client, so the value can only come from the cache
  // file.
  EXPECT_EQ(second->GetDouble("ads_interval"), 45.0) << "the kept document is active from the start";
  Outcome out = Fetch(*second);
  EXPECT_EQ(out.info.failureReason, engine::FetchFailureReason::Throttled);
  // Both requests are the first client's. The second reports Throttled from the kept end time, 600
  // s ahead, without reaching the server.
  EXPECT_EQ(server.requests, 2) << "a throttled client does not ask again before the end";
}

TEST_F(RemoteConfigHttpTest, FileDocumentsAndBadAddresses) {
  // The stream is a temporary, closed at the end of this statement, so the document is fully
  // written before the client reads it.
  std::ofstream(dir_ / "doc.json") << R"({"ads_interval": 7, "name": "x"})";
  auto file = Client("file://" + (dir_ / "doc.json").string());
  EXPECT_EQ(Fetch(*file).info.lastFetchStatus, engine::LastFetchStatus::Success);
  Activate(*file);
  EXPECT_EQ(file->GetDouble("ads_interval"), 7.0);
  EXPECT_EQ(file->GetString("name"), "x");
  EXPECT_EQ(file->GetDouble("missing"), std::nullopt);

  auto bad = Client("gopher://example");
  // Starts at the value the check rules out, so a callback that never runs fails the test.
  engine::DependencyStatus status = engine::DependencyStatus::Available;
  bad->CheckAndFixDependencies([&](engine::DependencyStatus s) { status = s; });
  queue_.Drain();
  EXPECT_NE(status, engine::DependencyStatus::Available);
  EXPECT_EQ(Fetch(*bad).info.lastFetchStatus, engine::LastFetchStatus::Failure);
}

}  // namespace
