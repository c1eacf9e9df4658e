// Funnel milestones over the life of the install: launches, interstitials closed, rewards granted and
// level-number wins, each sent as a plain analytics event. Persistent; only the registered one counts.
#pragma once

#include <cstdint>

#include "platform/fields.h"
#include "platform/scene.h"

class TrackingEvent : public engine::Component {
 public:
  static void Describe(engine::FieldTable<TrackingEvent>& fields);

  static inline engine::Ref<TrackingEvent> instance;
  std::int32_t coutSession = 1;  // launch number of this run

  void Awake() override;
  void Start() override;

  void TrackingSession();
  void CountFullAds();
  void CountRewad();
  void CountLevelFree(std::int32_t level);
  void CountLevelStunt(std::int32_t level);

  void CaculatorSession_1();
  void CaculatorSession_2();
  void CaculatorSession_3();
  void CaculatorSession_4();
  void CaculatorSession_5();
  void CaculatorSession_7();
};
