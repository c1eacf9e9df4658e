// Particle drawing: gather, upload once, draw the covering group then the glowing group.
#include "platform/gl/gl_particle_pass.h"

#include <algorithm>

#include "platform/gl/gl_shader_sources.h"
#include "platform/render.h"

namespace engine::gl {

// Draws live particles as instanced quads, using one CPU array and one GPU buffer for both blend
// groups. Init has to succeed before Draw, since it builds the program, looks up the uniforms and
// records the quad in the vertex array. Draw then fills upload_, copies it to the GPU and issues
// at most two draws, each reading its own range of the buffer. upload_ and capacity_ last between
// calls, so a steady particle count needs no new CPU memory.
GlParticlePass::~GlParticlePass() {
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (quad_) glDeleteBuffers(1, &quad_);
  if (instances_) glDeleteBuffers(1, &instances_);
}

bool GlParticlePass::Init(std::string& error) {
  if (!program_.Build(shaders::kParticleVertex, shaders::kParticleFragment, error)) return false;
  viewProj_ = program_.Location("uViewProj");
  right_ = program_.Location("uCameraRight");
  up_ = program_.Location("uCameraUp");
  cameraPos_ = program_.Location("uCameraPos");
  additive_ = program_.Location("uAdditive");
  fogColor_ = program_.Location("uFogColor");
  fogDensity_ = program_.Location("uFogDensity");
  // Ordered for a triangle strip: the first three corners make one triangle, the last three the
  // other.
  const float corners[] = {-1, -1, 1, -1, -1, 1, 1, 1};
  glGenVertexArrays(1, &vao_);
  glBindVertexArray(vao_);
  glGenBuffers(1, &quad_);
  glBindBuffer(GL_ARRAY_BUFFER, quad_);
  glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
  glGenBuffers(1, &instances_);
  glBindBuffer(GL_ARRAY_BUFFER, instances_);
  for (GLuint a : {1u, 2u}) {
    glEnableVertexAttribArray(a);
    // Steps once per instance, so all four corners read the same particle. The pointers are left
    // to Draw, because their offset depends on the group.
    glVertexAttribDivisor(a, 1);
  }
  glBindVertexArray(0);
  return true;
}

void GlParticlePass::Draw(const GlParticleView& view) {
  upload_.clear();
  size_t covering = 0;
  // Covering particles first, glowing ones after, each group in one piece of the buffer.
  for (int pass = 0; pass < 2; ++pass) {
    for (const ParticleSystem* system : RenderScene::particleSystems()) {
      const GameObject& object = system->gameObject();
      // The mask holds one bit per layer: with mask 8, only layer 3 passes.
      if (system->additive != (pass == 1) || object.isDestroyPending() ||
          ((view.cullingMask >> object.layer()) & 1) == 0)
        continue;
      for (const Particle& p : system->particles()) upload_.push_back({Vec4(p.position, p.size), p.color});
    }
    if (pass == 0) covering = upload_.size();
  }
  if (upload_.empty()) return;
  Stats().particles += static_cast<int>(upload_.size());

  glBindBuffer(GL_ARRAY_BUFFER, instances_);
  size_t bytes = upload_.size() * sizeof(Instance);
  // Growing at least twofold keeps size changes rare: at 32 bytes an instance, going from 100 to
  // 101 particles takes 3200 bytes to 6400.
  if (bytes > capacity_) capacity_ = std::max(bytes, capacity_ * 2);
  // Null data asks for fresh storage, so the driver need not wait for earlier draws still reading
  // the old contents.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_), nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), upload_.data());

  program_.Use();
  glUniformMatrix4fv(viewProj_, 1, GL_FALSE, &view.viewProj[0][0]);
  glUniform3fv(right_, 1, &view.cameraRight.x);
  glUniform3fv(up_, 1, &view.cameraUp.x);
  glUniform3fv(cameraPos_, 1, &view.cameraPosition.x);
  glUniform3fv(fogColor_, 1, &view.fogColor.x);
  glUniform1f(fogDensity_, view.fogDensity);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  // Particles are hidden by nearer solid things but write no depth, so one disc cannot cut away
  // another behind it.
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBindVertexArray(vao_);
  auto draw = [&](size_t first, size_t count, bool additive) {
    if (count == 0) return;
    glUniform1i(additive_, additive ? 1 : 0);
    if (additive) {
      glBlendFunc(GL_ONE, GL_ONE);
    } else {
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    // The group's start is set by moving the pointers: after 10 covering particles, glowing
    // positions begin at byte 320 and colours at 336. instances_ must still be bound to
    // GL_ARRAY_BUFFER, as each pointer call records that binding.
    size_t base = first * sizeof(Instance);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<const void*>(base));
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<const void*>(base + sizeof(Vec4)));
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(count));
    CountDraw();
  };
  draw(0, covering, false);
  draw(covering, upload_.size() - covering, true);
  glBindVertexArray(0);
  glDisable(GL_BLEND);
  // Depth writes must come back on, or later opaque draws and depth clears would leave the depth
  // buffer untouched.
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
}

}  // namespace engine::gl
