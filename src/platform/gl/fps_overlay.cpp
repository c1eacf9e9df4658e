// The frame-rate counter, drawn with ImGui as an overlay that takes no input.
#include "platform/gl/fps_overlay.h"

#include <imgui.h>

#include <chrono>
#include <cstdio>

#include "platform/input.h"
#include "platform/overlay.h"

namespace engine::gl {
namespace {
// Measures the time between successive overlay draws and, when switched on, shows the averages as
// coloured text. The constructor registers Draw as an overlay callback; each call hands the time
// since the previous one to FpsMeter::Tick, reads the toggle key, then draws the meter's latest
// figures. The clock is monotonic, so a change of system time cannot yield a negative duration.
double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }
}  // namespace

void FpsMeter::Tick(double seconds) {
  elapsed_ += seconds;
  ++frames_;
  if (elapsed_ < kWindow) return;
  // Dividing by the measured time, not kWindow, allows for the last frame's overshoot: 26 frames
  // in 0.52 s give 50 fps and 20 ms.
  fps_ = static_cast<int>(frames_ / elapsed_ + 0.5);
  milliseconds_ = elapsed_ * 1000.0 / frames_;
  elapsed_ = 0.0;
  frames_ = 0;
}

FpsOverlay::FpsOverlay() : id_(overlay::Register([this](const overlay::OverlayFrame& f) { Draw(f.scale); })) {}

FpsOverlay::~FpsOverlay() { overlay::Unregister(id_); }

void FpsOverlay::Draw(float scale) {
  double now = Now();
  // A negative last_ marks the first call, which has no earlier time to subtract. Ticking precedes
  // the visibility test, so the averages are current as soon as F3 shows them.
  if (last_ >= 0.0) meter_.Tick(now - last_);
  last_ = now;
  if (Input::GetKeyDown(Key::F3)) visible = !visible;
  if (!visible) return;
  int fps = meter_.fps();
  // The same bands as the game's own counter: red at 30 and below, yellow to 40, green above.
  ImVec4 color = fps <= 30   ? ImVec4(1.0f, 0.3f, 0.25f, 1.0f)
                 : fps <= 40 ? ImVec4(1.0f, 0.9f, 0.2f, 1.0f)
                             : ImVec4(0.4f, 1.0f, 0.4f, 1.0f);
  ImGui::SetNextWindowPos(ImVec2(8.0f * scale, 8.0f * scale));
  ImGui::SetNextWindowBgAlpha(0.45f);
  ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_NoNav |
                           ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoFocusOnAppearing |
                           ImGuiWindowFlags_NoSavedSettings;
  if (ImGui::Begin("##fps", nullptr, flags)) {
    char text[48];
    std::snprintf(text, sizeof(text), "FPS %d  %.1f ms", fps, meter_.milliseconds());
    ImGui::TextColored(color, "%s", text);
  }
  // ImGui requires End even when Begin returns false.
  ImGui::End();
}

}  // namespace engine::gl
