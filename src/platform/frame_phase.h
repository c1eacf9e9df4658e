// The named phases of a frame, shared by the engine, its subsystems and the profiler.
#pragma once

namespace engine {

// The named phases of one frame, in the order Engine::Frame runs them (README.md). Physics and Contacts
// run once per fixed step, between that step's FixedStep pass and the next.
enum class FramePhase {
  Input,       // the clock starts the frame; input sources write the new state; the axes ease
  FixedStep,   // per fixed step: Start for new components, then the FixedUpdate pass
  Physics,     // per fixed step: the physics step
  Contacts,    // per fixed step: trigger and collision notifications queued during the step
  Update,      // Start for components made during the fixed steps, then the Update pass
  Routines,    // timed routines resume and delayed calls run
  Tweens,      // tweens advance
  LateUpdate,  // the LateUpdate pass
  PostQueue,   // the services' results: work posted from other threads runs, on the main thread
  Animation,   // poses for drawing: clips sampled and blended, then pose modifiers (IK)
  Render,      // cameras and image effects
  Ui,          // the UI is laid out and drawn over the frame
  EndOfFrame,  // removals, a pending scene switch, then the subsystems' end of frame
};
inline constexpr int kFramePhaseCount = static_cast<int>(FramePhase::EndOfFrame) + 1;
// "input", "fixed_step", ... (the names the --profile report uses).
const char* FramePhaseName(FramePhase phase);

}  // namespace engine
