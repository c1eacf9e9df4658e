#include "ride/ride_session.h"

#include <memory>

RideSession& RideSession::Of(engine::Engine& engine) {
  if (RideSession* found = engine.subsystem<RideSession>()) return *found;
  return engine.AddSubsystem(std::make_unique<RideSession>());
}
