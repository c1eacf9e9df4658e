/*
 * Scales the turn by the frame's duration, so the speed is independent of frame rate.
 */
#include "effects/spinner.h"

#include "platform/component_registry.h"
#include "platform/time.h"

void Spinner::Describe(engine::FieldTable<Spinner>& fields) { fields.field("degreesPerSecond", &Spinner::degreesPerSecond); }

void Spinner::Update() { transform().Rotate(degreesPerSecond * engine::Time::deltaTime()); }
