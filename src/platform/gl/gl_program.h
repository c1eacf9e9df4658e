// A linked GLSL program and what the renderer needs of it: uniform locations by name, and the list of its
// uniforms for effect shaders whose inputs come from a material. Also the frame's draw statistics.
#pragma once

#include <epoxy/gl.h>

#include <string>
#include <string_view>
#include <vector>

namespace engine::gl {

struct RenderStats {
  int drawCalls = 0;  // every glDraw* of the frame, shadows, sky, particles, effects and UI included
  int instances = 0;  // shape pieces drawn by the camera passes
  int triangles = 0;  // sent to be drawn, shadow passes included
  int batches = 0;
  int shadowCasters = 0;
  int particles = 0;
  int lights = 0;  // point and spot lights the cameras shade with
};
RenderStats& Stats();
inline void CountDraw(int triangles = 1) {
  ++Stats().drawCalls;
  Stats().triangles += triangles;
}

class GlProgram {
 public:
  struct Uniform {
    std::string name;
    GLint location;
    GLenum type;
  };

  GlProgram() = default;
  ~GlProgram();
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;

  // Compiles and links; false with the compiler's words in error.
  bool Build(std::string_view vertex, std::string_view fragment, std::string& error);
  bool ok() const { return id_ != 0; }
  GLuint id() const { return id_; }
  void Use() const { glUseProgram(id_); }
  GLint Location(const char* name) const { return glGetUniformLocation(id_, name); }
  // Every active uniform, arrays by their first element's name without "[0]".
  const std::vector<Uniform>& uniforms() const { return uniforms_; }

 private:
  GLuint id_ = 0;
  std::vector<Uniform> uniforms_;
};

}  // namespace engine::gl
