// DeadZone: marks a dead-zone volume in level data. The bike's contact handler recognises dead zones by
// their tag, so the component carries nothing.
#pragma once

#include "platform/scene.h"

class DeadZone : public engine::Component {};
