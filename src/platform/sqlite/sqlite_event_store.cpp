// The desktop's analytics: a local event store on SQLite (sequence, time, name, ordered parameters, the
// user's properties and id), sent on in batches to an HTTP collector when one is configured. A batch is
// marked sent only on a 2xx answer; anything else keeps it for the next try. The HTTP exchange runs on a
// worker thread and its answer comes back through the post queue; the database is used on the main thread.
#include <sqlite3.h>

#include <chrono>
#include <cmath>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/analytics.h"
#include "platform/desktop/http_get.h"
#include "platform/engine.h"
#include "platform/post_queue.h"
#include "platform/wall_clock.h"

namespace engine {
namespace {

using Ordered = nlohmann::ordered_json;

// Stores analytics events in SQLite and forwards them in batches. LogEvent inserts a row and may
// call Flush, which reads the oldest unsent rows and gives them to a worker thread; the answer
// returns through the post queue, where MarkSent closes the batch. inFlight_ allows one batch at a
// time, and the worker itself never touches the database. DumpEventStore reads the same table
// through a read-only connection of its own.
constexpr const char* kEventsSchema =
    "CREATE TABLE IF NOT EXISTS events(seq INTEGER PRIMARY KEY AUTOINCREMENT, time REAL NOT NULL, "
    "name TEXT NOT NULL, parameters TEXT NOT NULL, user_properties TEXT NOT NULL, user_id TEXT NOT NULL, "
    "sent INTEGER NOT NULL DEFAULT 0);"
    "CREATE TABLE IF NOT EXISTS user_properties(name TEXT PRIMARY KEY, value TEXT NOT NULL);";

// A NULL column yields a null pointer, which a std::string cannot be built from, so it becomes
// empty text.
std::string Column(sqlite3_stmt* s, int i) {
  const unsigned char* text = sqlite3_column_text(s, i);
  return text ? reinterpret_cast<const char*>(text) : "";
}

// Events come from the game's code, but a text parameter may carry anything: never let a broken byte
// stop the store.
std::string Dump(const Ordered& j) { return j.dump(-1, ' ', false, Ordered::error_handler_t::replace); }

class SqliteEventStore final : public AnalyticsClient {
 public:
  SqliteEventStore(sqlite3* db, EventStoreSettings settings, PostQueue& queue)
      : db_(db), settings_(std::move(settings)), queue_(queue) {
    sqlite3_prepare_v2(db_,
                       "INSERT INTO events(time, name, parameters, user_properties, user_id) VALUES(?1, ?2, ?3, ?4, ?5)",
                       -1, &insert_, nullptr);
    sqlite3_stmt* s = nullptr;
    // Properties saved by earlier launches are loaded first, so events logged before any
    // SetUserProperty call still carry them.
    sqlite3_prepare_v2(db_, "SELECT name, value FROM user_properties", -1, &s, nullptr);
    while (s && sqlite3_step(s) == SQLITE_ROW) properties_[Column(s, 0)] = Column(s, 1);
    sqlite3_finalize(s);
    if (!settings_.collectorUrl.empty()) {
      collector_ = desktop::ParseUrl(settings_.collectorUrl);
      if (!collector_ || collector_->scheme == "file") {
        Log("analytics: the collector address " + settings_.collectorUrl + " is not http or https; events stay local");
        collector_.reset();
      }
    }
    // Has to come after collector_ is settled, because Flush returns at once without one.
    Flush();  // what an earlier launch could not send
  }

  // Both threads are joined first, since the worker uses this object to reach queue_. An answer
  // still waiting in the queue later finds life_ expired and does nothing, so its rows stay unsent
  // in the table. Statements are finalized before the close because sqlite3_close refuses a
  // connection that still has some.
  ~SqliteEventStore() override {
    if (worker_.joinable()) worker_.join();
    if (checker_.joinable()) checker_.join();
    sqlite3_finalize(insert_);
    sqlite3_close(db_);
  }

  void CheckAndFixDependencies(std::function<void(DependencyStatus)> done) override {
    // As on a phone, the answer comes from a thread of the service's own.
    if (checker_.joinable()) checker_.join();
    // Assigning over a joinable thread would terminate the program, hence the join before it. The
    // callback runs on this new thread, not on the caller's.
    checker_ = std::thread([done = std::move(done)] { done(DependencyStatus::Available); });
    if (settings_.waitForAnswers) checker_.join();
  }

  void SetUserId(const std::string& id) override { userId_ = id; }

  void LogEvent(const AnalyticsEvent& event) override {
    Ordered parameters = Ordered::object();
    for (const auto& [name, value] : event.parameters) {
      if (auto d = std::get_if<double>(&value)) {
        // JSON has no NaN or infinity; such a value is stored as null and the parameter keeps its
        // name.
        parameters[name] = std::isfinite(*d) ? Ordered(*d) : Ordered(nullptr);
      } else {
        parameters[name] = std::get<std::string>(value);
      }
    }
    // The row gets the properties as they stand now, so a later change does not alter events
    // already stored but not yet sent.
    Ordered properties = Ordered::object();
    for (const auto& [name, value] : properties_) properties[name] = value;
    std::string p = Dump(parameters), u = Dump(properties);
    // A statement that has been stepped must be reset before it accepts new bindings; without this
    // the second event would fail to bind.
    sqlite3_reset(insert_);
    sqlite3_bind_double(insert_, 1, WallClockSeconds());
    sqlite3_bind_text(insert_, 2, event.name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert_, 3, p.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert_, 4, u.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert_, 5, userId_.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(insert_) != SQLITE_DONE) Log(std::string("analytics: an event was not stored: ") + sqlite3_errmsg(db_));
    // A failed batch is not retried at once: lastFlush_ was set when the attempt began. With
    // flushSeconds at 30 and an attempt at 100, an event at 120 is only stored, while one at 130
    // starts the next attempt.
    if (collector_ && WallClockSeconds() - lastFlush_ >= settings_.flushSeconds) Flush();
  }

  void SetUserProperty(const std::string& name, const std::string& value) override {
    properties_[name] = value;
    sqlite3_stmt* s = nullptr;
    // The name is the primary key, so setting a property again updates its row instead of adding
    // another.
    sqlite3_prepare_v2(db_, "INSERT INTO user_properties(name, value) VALUES(?1, ?2) ON CONFLICT(name) DO UPDATE SET value = ?2",
                       -1, &s, nullptr);
    sqlite3_bind_text(s, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 2, value.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(s);
    sqlite3_finalize(s);
  }

 private:
  // Sends the oldest unsent events, one batch at a time.
  void Flush() {
    // Rows being sent still have sent = 0, so a second Flush during the exchange would read and
    // send the same ones again.
    if (!collector_ || inFlight_) return;
    lastFlush_ = WallClockSeconds();
    Ordered batch = Ordered::array();
    std::vector<long long> seqs;
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db_,
                       "SELECT seq, time, name, parameters, user_properties, user_id FROM events WHERE sent = 0 "
                       "ORDER BY seq LIMIT ?1",
                       -1, &s, nullptr);
    // With a batchSize of 50 and 120 events waiting, three successful flushes send 50, 50 and 20.
    sqlite3_bind_int(s, 1, settings_.batchSize);
    while (s && sqlite3_step(s) == SQLITE_ROW) {
      seqs.push_back(sqlite3_column_int64(s, 0));
      batch.push_back(Row(s));
    }
    sqlite3_finalize(s);
    if (seqs.empty()) return;
    inFlight_ = true;
    // The previous worker has already posted its answer, as only that answer clears inFlight_, so
    // this wait is short. It is needed before worker_ can be assigned again.
    if (worker_.joinable()) worker_.join();
    // The posted answer may run after this object is gone; the weak pointer lets it notice that
    // without keeping anything alive.
    std::weak_ptr<const int> life = life_;
    // The URL, body, sequence numbers and timeout are copied into the thread, so it shares no
    // changing state with the main thread.
    worker_ = std::thread([this, life, url = *collector_, body = Dump(batch), seqs, timeout = settings_.timeoutSeconds] {
      desktop::HttpAnswer answer = desktop::HttpPostJson(url, body, timeout);
      queue_.Post([this, life, answer, seqs] {
        // Must stay ahead of the first member access, because the object may no longer exist here.
        if (life.expired()) return;
        inFlight_ = false;
        if (answer.status >= 200 && answer.status < 300) {
          MarkSent(seqs);
        } else {
          // A status of 0 means there was no HTTP answer to report, so the error text is logged
          // instead.
          Log("analytics: the collector did not take " + std::to_string(seqs.size()) + " events (" +
              (answer.status ? "answer " + std::to_string(answer.status) : answer.error) + "); kept for the next try");
        }
      });
    });
    // This waits for the exchange and the posting of its answer; the rows are marked when the
    // queue runs that answer.
    if (settings_.waitForAnswers) worker_.join();
  }

  // One transaction covers the whole batch, which costs a single commit instead of one per row.
  void MarkSent(const std::vector<long long>& seqs) {
    sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db_, "UPDATE events SET sent = 1 WHERE seq = ?1", -1, &s, nullptr);
    for (long long seq : seqs) {
      sqlite3_reset(s);
      sqlite3_bind_int64(s, 1, seq);
      sqlite3_step(s);
    }
    sqlite3_finalize(s);
    sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
  }

 public:
  // Flush and DumpEventStore both use this, so their SELECTs must list these six columns in the
  // same order.
  static Ordered Row(sqlite3_stmt* s) {
    Ordered row = Ordered::object();
    row["seq"] = sqlite3_column_int64(s, 0);
    row["time"] = sqlite3_column_double(s, 1);
    row["name"] = Column(s, 2);
    // The stored text is parsed back so that it nests as an object rather than as a quoted string.
    // Exceptions are turned off, so malformed text does not throw.
    row["parameters"] = Ordered::parse(Column(s, 3), nullptr, false);
    row["user_properties"] = Ordered::parse(Column(s, 4), nullptr, false);
    row["user_id"] = Column(s, 5);
    return row;
  }

 private:
  sqlite3* db_;
  EventStoreSettings settings_;
  PostQueue& queue_;
  sqlite3_stmt* insert_ = nullptr;
  std::map<std::string, std::string> properties_;
  std::string userId_;
  std::optional<desktop::Url> collector_;
  double lastFlush_ = 0.0;
  bool inFlight_ = false;
  std::thread worker_;
  std::thread checker_;
  // Only its lifetime matters, not its value: it expires with the store.
  std::shared_ptr<const int> life_ = std::make_shared<const int>(0);
};

sqlite3* Open(const std::string& file, int flags, std::string& error) {
  sqlite3* db = nullptr;
  // SQLite usually hands back a connection even when opening fails. It carries the error message,
  // so the message is read first and the connection closed after.
  if (sqlite3_open_v2(file.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    error = file + ": " + (db ? sqlite3_errmsg(db) : "cannot open");
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, 2000);
  return db;
}

}  // namespace

std::unique_ptr<AnalyticsClient> MakeDesktopAnalytics(EventStoreSettings settings, PostQueue& queue) {
  std::string error;
  sqlite3* db = Open(settings.databaseFile, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, error);
  if (db && sqlite3_exec(db, kEventsSchema, nullptr, nullptr, nullptr) != SQLITE_OK) {
    error = settings.databaseFile + ": " + sqlite3_errmsg(db);
    sqlite3_close(db);
    db = nullptr;
  }
  if (!db) {
    Log("analytics: the event store cannot be opened (" + error + "); events are not kept");
    return nullptr;
  }
  // From here the client owns the connection and closes it in its destructor.
  return std::make_unique<SqliteEventStore>(db, std::move(settings), queue);
}

// Appends one JSON object per line to out, sent and unsent events alike, without clearing what out
// already holds.
bool DumpEventStore(const std::string& databaseFile, std::string& out, std::string& error) {
  sqlite3* db = Open(databaseFile, SQLITE_OPEN_READONLY, error);
  if (!db) return false;
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT seq, time, name, parameters, user_properties, user_id, sent FROM events ORDER BY seq",
                         -1, &s, nullptr) != SQLITE_OK) {
    error = databaseFile + ": " + sqlite3_errmsg(db);
    sqlite3_close(db);
    return false;
  }
  while (sqlite3_step(s) == SQLITE_ROW) {
    Ordered row = SqliteEventStore::Row(s);
    row["sent"] = sqlite3_column_int(s, 6) != 0;
    out += Dump(row) + "\n";
  }
  sqlite3_finalize(s);
  sqlite3_close(db);
  return true;
}

}  // namespace engine
