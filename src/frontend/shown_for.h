// ShownFor: a UI object (a hint, a notice) that hides itself once it has been on screen for `seconds` of real
// time. Only the time it is shown counts, so a hint under a panel that comes and goes still gets its full
// time; once hidden by its own clock it stays hidden.
//
//   {"type": "ShownFor", "seconds": 6}
#pragma once

#include "platform/fields.h"
#include "platform/scene.h"

class ShownFor : public engine::Component {
 public:
  static void Describe(engine::FieldTable<ShownFor>& fields);
  float seconds = 5.0f;

  void Update() override;

  float shownFor() const { return shown_; }

 private:
  float shown_ = 0.0f;
};
