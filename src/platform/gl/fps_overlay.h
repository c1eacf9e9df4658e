// The frame-rate counter in the window's corner: frames per second and milliseconds per frame of real
// time, averaged over half a second. F3 shows and hides it.
#pragma once

namespace engine::gl {

// The arithmetic of the counter: feed it every frame's real duration.
class FpsMeter {
 public:
  static constexpr double kWindow = 0.5;  // seconds averaged over
  void Tick(double seconds);
  int fps() const { return fps_; }
  double milliseconds() const { return milliseconds_; }

 private:
  double elapsed_ = 0.0;
  int frames_ = 0;
  int fps_ = 0;
  double milliseconds_ = 0.0;
};

class FpsOverlay {
 public:
  FpsOverlay();  // registers itself as an overlay
  ~FpsOverlay();
  FpsOverlay(const FpsOverlay&) = delete;
  FpsOverlay& operator=(const FpsOverlay&) = delete;

  bool visible = false;  // a developer's tool: the game draws its own counter

 private:
  void Draw(float scale);
  int id_;
  FpsMeter meter_;
  double last_ = -1.0;
};

}  // namespace engine::gl
