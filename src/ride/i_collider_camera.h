// What a camera zone on the track offers the bike's contact handler: a slow-motion camera switch.
#pragma once

class IColliderCamera {
 public:
  virtual ~IColliderCamera() = default;
  virtual void CameraSlow() = 0;
};
