// A scene fixture with the real renderer: a small hidden window through SDL's offscreen driver, so it runs
// without a display. Tests skip (and say why) only when no OpenGL 3.3 context can be made at all.
//
// Mesa and SDL keep a few small allocations of their own until the process ends, which LeakSanitizer calls
// leaks; allocations made while a GL test runs are left out of its leak check (every other check stays).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gl/gl_renderer.h"
#include "platform/render.h"
#include "platform/sdl/sdl_window.h"
#include "support/sanitizer.h"
#include "support/scene_fixture.h"

namespace testing_support {

class GlSceneFixture : public SceneFixture {
 protected:
  // Settings that light every face alike, without fog: a colour drawn is the colour given.
  static constexpr const char* kFlatLight = R"({"name":"Look","components":[{"type":"RenderSettings","fog":false,
    "ambientIntensity":1,"skyColor":[1,1,1],"groundColor":[1,1,1]}]})";
  static constexpr int kWidth = 320;
  static constexpr int kHeight = 180;

  void SetUp() override {
#if defined(MOTORBIKE_ASAN)
    if (!leakCheckPaused_) __lsan_disable();
    leakCheckPaused_ = true;
#endif
    engine::WindowSettings settings;
    settings.width = kWidth;
    settings.height = kHeight;
    settings.hidden = true;
    settings.videoDriver = "offscreen";
    std::string error;
    auto window = engine::SdlWindow::Open(settings, error);
    if (!window) GTEST_SKIP() << "no OpenGL 3.3 core context: " << error;
    SkipExitLeakCheck();
    app::SubsystemChoices choices;
    choices.window = std::move(window);
    choices.windowInput = false;  // the tests write the input state themselves
    Restart(std::move(choices));
    renderer_ = &engine().Require<engine::gl::GlRenderer>();
    ASSERT_TRUE(renderer_->ok()) << renderer_->error();
    renderer_->fpsOverlay().visible = false;  // its corner would get in the way of the pixels looked at
    // Pixels are read as drawn; smoothing is tested on its own.
    renderer_->SetAntiAliasing(engine::gl::AntiAliasing::None);
  }

  void TearDown() override {
    Restart();  // the window and its driver go now, while the leak check is still paused
    renderer_ = nullptr;
#if defined(MOTORBIKE_ASAN)
    if (leakCheckPaused_) __lsan_enable();
    leakCheckPaused_ = false;
#endif
  }

  // A fresh world and window for the next case of a table.
  void Reopen() {
    Restart();
    SetUp();
  }

  engine::gl::GlRenderer& renderer() { return *renderer_; }

  // Draws frames and keeps the last one's pixels.
  void Draw(int frames = 1) {
    Step(frames);
    int w = 0, h = 0;
    ASSERT_TRUE(renderer_->ReadPixels(pixels_, w, h));
    ASSERT_EQ(w, kWidth);
    ASSERT_EQ(h, kHeight);
  }

  // 0..255 per channel, from the top left.
  engine::Vec3 Pixel(int x, int y) const {
    size_t i = (static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 3;
    return {pixels_[i], pixels_[i + 1], pixels_[i + 2]};
  }
  // The pixel a world point shows up at, seen by the main camera.
  engine::Vec3 PixelAt(const engine::Vec3& world) const {
    engine::Vec3 p = engine::Camera::main()->WorldToScreenPoint(world);
    return Pixel(static_cast<int>(p.x), kHeight - 1 - static_cast<int>(p.y));
  }
  static float Brightness(const engine::Vec3& rgb) { return rgb.r + rgb.g + rgb.b; }

 private:
  engine::gl::GlRenderer* renderer_ = nullptr;
  std::vector<std::uint8_t> pixels_;
#if defined(MOTORBIKE_ASAN)
  bool leakCheckPaused_ = false;
#endif
};

}  // namespace testing_support
