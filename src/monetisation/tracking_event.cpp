/*
 * Counts launches, full ads and rewards in Prefs and sends an event through Manager when a count
 * reaches a chosen number. Awake registers the first copy, and Start counts the launch and
 * schedules its event through Invoke. The counts outlive the run, so milestones are spread over
 * many launches. Level wins keep no count and are judged by the level number alone.
 */
#include "monetisation/tracking_event.h"

#include <cstdint>
#include <string>

#include "core/constant.h"
#include "core/manager.h"
#include "platform/fields.h"
#include "platform/engine.h"
#include "platform/prefs.h"

using engine::Prefs;

// The CaculatorSession names are the same texts that TrackingSession passes to Invoke, so both
// places must change together.
void TrackingEvent::Describe([[maybe_unused]] engine::FieldTable<TrackingEvent>& fields) {
  fields.field("coutSession", &TrackingEvent::coutSession)
      .method("CaculatorSession_1", &TrackingEvent::CaculatorSession_1)
      .method("CaculatorSession_2", &TrackingEvent::CaculatorSession_2)
      .method("CaculatorSession_3", &TrackingEvent::CaculatorSession_3)
      .method("CaculatorSession_4", &TrackingEvent::CaculatorSession_4)
      .method("CaculatorSession_5", &TrackingEvent::CaculatorSession_5)
      .method("CaculatorSession_7", &TrackingEvent::CaculatorSession_7)
      .method("CountFullAds", &TrackingEvent::CountFullAds)
      .method("CountRewad", &TrackingEvent::CountRewad)
      .method("CountLevelFree", &TrackingEvent::CountLevelFree)
      .method("CountLevelStunt", &TrackingEvent::CountLevelStunt);
}

namespace {

// With no Manager the event is dropped. The counters still advance, so a milestone missed this way
// is not sent later.
void Send(const char* name) {
  if (Manager::instance) Manager::instance->LogEventAnalytics(name);
}

// Nothing is remembered between calls: winning level 10 twice sends its event twice, and a level
// not listed sends nothing.
void CountLevel(std::int32_t level) {
  switch (level) {
    case 5: Send("fs_level_win_5_Free"); engine::Log("fs_level_win_5"); break;
    case 10: Send("fs_level_win_10_Free"); engine::Log("fs_level_win_10"); break;
    case 15: Send("fs_level_win_15_Free"); engine::Log("fs_level_win_15"); break;
    case 20: Send("fs_level_win_20_Free"); break;
    case 25: Send("fs_level_win_25_Free"); break;
    case 30: Send("fs_level_win_30_Free"); break;
    default: break;
  }
}

}  // namespace

void TrackingEvent::Awake() {
  if (!instance) {
    instance = this;
    engine::DontDestroyOnLoad(&gameObject());
  }
}

void TrackingEvent::Start() {
  // A second copy counting too would store two launches for one and send each milestone twice.
  if (instance.get() != this) return;
  TrackingSession();
}

void TrackingEvent::TrackingSession() {
  // The key is first written by the delayed CaculatorSession_1, so a first run that ends before
  // the delay is over counts as the first again next time.
  if (!Prefs::HasKey(Constant::SESSION)) {
    Invoke("CaculatorSession_1", 10.0f);
    return;
  }
  std::int32_t stored = Prefs::GetInt(Constant::SESSION, 0);
  // Stops at the maximum because adding one there would overflow. A stored 2 gives launch 3.
  std::int32_t n = stored < INT32_MAX ? stored + 1 : stored;
  coutSession = n;
  // Stored at once, ahead of the delayed event, so a later launch that ends early is counted
  // although its event is not sent.
  Prefs::SetInt(Constant::SESSION, n);
  switch (n) {
    case 2: Invoke("CaculatorSession_2", 10.0f); break;
    case 3: Invoke("CaculatorSession_3", 10.0f); break;
    case 4: Invoke("CaculatorSession_4", 10.0f); break;
    case 5: Invoke("CaculatorSession_5", 10.0f); break;
    case 7: Invoke("CaculatorSession_7", 10.0f); break;
    default: break;
  }
}

void TrackingEvent::CaculatorSession_1() {
  Send("fs_total_session_1");
  engine::Log("Ss_1");
  // On this path coutSession has not been recomputed; with its initial 1 stored, the next launch
  // becomes number 2.
  Prefs::SetInt(Constant::SESSION, coutSession);
}
void TrackingEvent::CaculatorSession_2() {
  Send("fs_total_session_2");
  engine::Log("Ss_2");
}
void TrackingEvent::CaculatorSession_3() {
  Send("fs_force_ad_success_3");
  engine::Log("Ss_3");
}
void TrackingEvent::CaculatorSession_4() { Send("fs_total_session_4"); }
void TrackingEvent::CaculatorSession_5() { Send("fs_force_ad_success_5"); }
void TrackingEvent::CaculatorSession_7() { Send("fs_total_session_7"); }

// c is the count before this ad, so the cases lie one below the number in the event name: the
// third ad finds 2, stores 3 and sends fs_force_ad_success_3. The new count is stored before
// sending.
void TrackingEvent::CountFullAds() {
  std::int32_t c = Prefs::GetInt(Constant::CPA_COUNT_FULLADS, 0);
  engine::Log(std::to_string(c));
  Prefs::SetInt(Constant::CPA_COUNT_FULLADS, c < INT32_MAX ? c + 1 : c);
  switch (c) {
    case 2: Send("fs_force_ad_success_3"); engine::Log("fs_force_ad_success_3"); break;
    case 4: Send("fs_force_ad_success_5"); break;
    case 6: Send("fs_force_ad_success_7"); break;
    case 9: Send("fs_force_ad_success_10"); break;
    case 11: Send("fs_force_ad_success_12"); break;
    default: break;
  }
}

// Uses the previous count as CountFullAds does: the first reward finds 0, stores 1 and sends
// fs_reward_ad_success_1.
void TrackingEvent::CountRewad() {
  std::int32_t c = Prefs::GetInt(Constant::CPA_COUNT_REWARDADS, 0);
  engine::Log(std::to_string(c));
  Prefs::SetInt(Constant::CPA_COUNT_REWARDADS, c < INT32_MAX ? c + 1 : c);
  switch (c) {
    case 0: Send("fs_reward_ad_success_1"); break;
    case 2: Send("fs_reward_ad_success_3"); engine::Log("fs_reward_ad_success_3"); break;
    case 4: Send("fs_reward_ad_success_5"); break;
    case 6: Send("fs_reward_ad_success_7"); break;
    default: break;
  }
}

void TrackingEvent::CountLevelFree(std::int32_t level) { CountLevel(level); }
void TrackingEvent::CountLevelStunt(std::int32_t level) { CountLevel(level); }
