#include "frontend/shown_for.h"

#include "platform/time.h"

void ShownFor::Describe(engine::FieldTable<ShownFor>& fields) { fields.field("seconds", &ShownFor::seconds); }

// Real time: slow motion or a pause of the game clock does not hold a hint up longer.
void ShownFor::Update() {
  shown_ += engine::Time::unscaledDeltaTime();
  if (shown_ >= seconds) gameObject().SetActive(false);
}
