// The frame-rate counter: "FPS : " and the rate of the last real frame, green from 41, yellow from 31 to
// 40, red at 30 and below. The first counter registers and survives scene loads.
#pragma once

#include <string>

#include "platform/fields.h"
#include "platform/scene.h"
#include "platform/ui.h"

class DebugManager : public engine::Component {
 public:
  static void Describe(engine::FieldTable<DebugManager>& fields);

  static inline engine::Ref<DebugManager> instance;

  engine::Ref<engine::Text> FPS;

  void Awake() override;
  void Update() override;

  // Frames per second for a frame of frameSeconds (truncated); -1 for a frame of no duration.
  static int FramesPerSecond(float frameSeconds);
  static engine::Vec4 ColorFor(int fps);

 private:
  int shown_ = -1;
  std::string text_;  // kept, so rewriting the counter reuses its storage
};
