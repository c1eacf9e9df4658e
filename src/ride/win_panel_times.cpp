/*
 * Turns the RideSession subsystem's last FinishResult into texts, star sprites and a badge.
 * OnEnable rewrites each bound widget from that one result, and a missing session or finish falls
 * back to zero times and no stars, so nothing from an earlier showing remains.
 */
#include "ride/win_panel_times.h"

#include <string>

#include "platform/component_registry.h"
#include "platform/engine.h"
#include "ride/best_times.h"
#include "ride/ride_session.h"

void WinPanelTimes::Describe(engine::FieldTable<WinPanelTimes>& fields) {
  fields.field("textTime", &WinPanelTimes::textTime)
      .field("textBest", &WinPanelTimes::textBest)
      .field("stars", &WinPanelTimes::stars)
      .field("newBest", &WinPanelTimes::newBest)
      .field("textNextStar", &WinPanelTimes::textNextStar);
}

void WinPanelTimes::OnEnable() {
  const RideSession* session = engine::Engine::current().subsystem<RideSession>();
  const FinishResult* finish = session && session->lastFinish ? &*session->lastFinish : nullptr;
  if (textTime) textTime->text = finish ? BestTimes::Format(finish->time) : BestTimes::Format(0.0f);
  if (textBest) textBest->text = finish ? BestTimes::Format(finish->best) : BestTimes::Format(0.0f);
  const int earned = finish ? finish->stars : 0;
  for (int i = 0; i < 3; ++i) {
    // With 2 stars earned, indexes 0 and 1 are lit and index 2 is empty.
    if (stars[static_cast<size_t>(i)]) stars[static_cast<size_t>(i)]->sprite = i < earned ? "star" : "star_empty";
  }
  if (newBest) newBest->SetActive(finish && finish->newBest);
  // A reason to ride it again: how fast the star still missing is.
  if (textNextStar) {
    const float next = finish ? finish->nextStar : 0.0f;
    const int wanted = earned + 1;
    // With 1 star earned and a nextStar above zero this reads "2 STARS UNDER" and the time; a
    // nextStar of zero clears the text.
    textNextStar->text = next > 0.0f ? std::to_string(wanted) + (wanted == 1 ? " STAR" : " STARS") + " UNDER " +
                                           BestTimes::Format(next)
                                     : std::string();
  }
}
