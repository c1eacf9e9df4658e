/*
 * Fetches the session from the engine that holds it as a subsystem.
 */
#include "ride/ride_session.h"

RideSession& RideSession::Of(engine::Engine& engine) { return engine.Require<RideSession>(); }
