// Draws every ParticleSystem's live particles as camera-facing soft discs: one instanced draw for the
// covering ones and one for the glowing ones, whatever the number of systems.
#pragma once

#include <epoxy/gl.h>

#include <string>
#include <vector>

#include "platform/gl/gl_program.h"
#include "platform/mathf.h"

namespace engine::gl {

struct GlParticleView {
  Mat4 viewProj{1.0f};
  Vec3 cameraPosition{0.0f};
  Vec3 cameraRight{1, 0, 0};
  Vec3 cameraUp{0, 1, 0};
  Vec3 fogColor{0.0f};  // as the sky shows it
  float fogDensity = 0.0f;
  int cullingMask = ~0;
};

class GlParticlePass {
 public:
  GlParticlePass() = default;
  ~GlParticlePass();
  GlParticlePass(const GlParticlePass&) = delete;
  GlParticlePass& operator=(const GlParticlePass&) = delete;

  bool Init(std::string& error);
  void Draw(const GlParticleView& view);

 private:
  struct Instance {
    Vec4 positionSize;
    Vec4 color;
  };
  GlProgram program_;
  GLint viewProj_ = -1, right_ = -1, up_ = -1, cameraPos_ = -1, additive_ = -1, fogColor_ = -1, fogDensity_ = -1;
  GLuint vao_ = 0, quad_ = 0, instances_ = 0;
  size_t capacity_ = 0;
  std::vector<Instance> upload_;
};

}  // namespace engine::gl
