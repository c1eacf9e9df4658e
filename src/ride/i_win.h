// What the finish offers the bike's contact handler: the win shot and the end of the level.
#pragma once

class IWin {
 public:
  virtual ~IWin() = default;
  virtual void CameraWin() = 0;
};
