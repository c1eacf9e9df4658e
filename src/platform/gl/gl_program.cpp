// Compiling and linking GLSL, with the log kept for the message, and uniform reflection.
#include "platform/gl/gl_program.h"

namespace engine::gl {
namespace {

// Turns a pair of GLSL sources into a linked program, lists its active uniforms and holds the
// shared draw counters. Build passes each stage through Compile, where 0 means failure with the
// log in error, and replaces the current program only after a successful link. A failed rebuild
// therefore leaves the earlier program and uniform list usable. A GL context must be current
// throughout.
GLuint Compile(GLenum stage, std::string_view source, std::string& error) {
  GLuint shader = glCreateShader(stage);
  const char* text = source.data();
  // The length is passed because a string_view need not end in a null character.
  GLint length = static_cast<GLint>(source.size());
  glShaderSource(shader, 1, &text, &length);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok) return shader;
  GLint logLength = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &logLength);
  // At least one zeroed character, so an absent log reads as an empty string.
  std::string log(static_cast<size_t>(logLength > 1 ? logLength : 1), '\0');
  glGetShaderInfoLog(shader, logLength, nullptr, log.data());
  error = std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log.c_str();
  glDeleteShader(shader);
  return 0;
}

}  // namespace

RenderStats& Stats() {
  static RenderStats stats;
  return stats;
}

GlProgram::~GlProgram() {
  if (id_) glDeleteProgram(id_);
}

bool GlProgram::Build(std::string_view vertex, std::string_view fragment, std::string& error) {
  GLuint vs = Compile(GL_VERTEX_SHADER, vertex, error);
  if (!vs) return false;
  GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment, error);
  if (!fs) {
    glDeleteShader(vs);
    return false;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // Attached shaders are only marked here and go away with the program, so the failure path below
  // has just the program to delete.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint logLength = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &logLength);
    std::string log(static_cast<size_t>(logLength > 1 ? logLength : 1), '\0');
    glGetProgramInfoLog(program, logLength, nullptr, log.data());
    error = std::string("link: ") + log.c_str();
    glDeleteProgram(program);
    return false;
  }
  // Locations fetched from the old program must be looked up again after this.
  if (id_) glDeleteProgram(id_);
  id_ = program;
  uniforms_.clear();
  GLint count = 0;
  glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
  for (GLint i = 0; i < count; ++i) {
    char name[256];
    GLsizei length = 0;
    GLint size = 0;
    GLenum type = 0;
    glGetActiveUniform(program, static_cast<GLuint>(i), sizeof(name), &length, &size, &type, name);
    std::string n(name, static_cast<size_t>(length));
    // "uLights[0]" is listed as "uLights"; the location is still asked for under the full reported
    // name.
    if (n.size() > 3 && n.compare(n.size() - 3, 3, "[0]") == 0) n.resize(n.size() - 3);
    uniforms_.push_back({n, glGetUniformLocation(program, name), type});
  }
  return true;
}

}  // namespace engine::gl
