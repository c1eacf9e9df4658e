// Building the UI picture programs and feeding them for one picture.
#include "platform/gl/gl_ui_materials.h"

#include <imgui.h>

#include <cmath>

#include "platform/engine.h"
#include "platform/gl/gl_effects.h"

namespace engine::gl {
namespace {

// ImGui's vertex inputs at the locations its own program has them, so its vertex array feeds ours too.
std::string VertexSource(GLint position, GLint uv, GLint color) {
  return "#version 330 core\n"
         "layout(location = " + std::to_string(position) + ") in vec2 Position;\n"
         "layout(location = " + std::to_string(uv) + ") in vec2 UV;\n"
         "layout(location = " + std::to_string(color) + ") in vec4 Color;\n"
         R"(uniform mat4 ProjMtx;
uniform vec2 uPictureOrigin;   // the picture's top-left corner on the screen
uniform mat2 uScreenToPicture; // from the screen to the picture's 0..1 across and down
out vec2 Frag_UV;
out vec4 Frag_Color;
out vec2 uv;
void main() {
  Frag_UV = UV;
  Frag_Color = Color;
  vec2 picture = uScreenToPicture * (Position - uPictureOrigin);
  uv = vec2(picture.x, 1.0 - picture.y);  // as a texture's: 0 at the bottom
  gl_Position = ProjMtx * vec4(Position, 0.0, 1.0);
}
)";
}

// What an effect pass reads as its picture, here: the colour ImGui would have drawn.
constexpr const char* kFragmentPrelude = R"(#version 330 core
uniform sampler2D Texture;
in vec2 Frag_UV;
in vec4 Frag_Color;
in vec2 uv;
out vec4 fragColor;
#define PICTURE (Frag_Color * texture(Texture, Frag_UV))
#line 1
)";

}  // namespace

GlUiMaterials::GlUiMaterials(const GlEffects& effects, TextureLibrary& textures) : effects_(effects), textures_(textures) {
  ui::SetMaterialHook([](void* self, const ui::MaterialDraw& draw) { static_cast<GlUiMaterials*>(self)->Begin(draw); },
                      this);
}

GlUiMaterials::~GlUiMaterials() { ui::RemoveMaterialHook(this); }

GlUiMaterials::Program& GlUiMaterials::Find(const std::string& shader) {
  if (auto it = programs_.find(shader); it != programs_.end()) return it->second;
  Program& entry = programs_[shader];
  std::string source;
  if (!effects_.LoadSource(shader, source)) return entry;
  // Built while ImGui's program is the current one, whose attribute locations ours must match.
  GLint imgui = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &imgui);
  GLint position = glGetAttribLocation(static_cast<GLuint>(imgui), "Position");
  GLint uv = glGetAttribLocation(static_cast<GLuint>(imgui), "UV");
  GLint color = glGetAttribLocation(static_cast<GLuint>(imgui), "Color");
  if (position < 0 || uv < 0 || color < 0) {
    Log("ui: ImGui's program has no Position, UV and Color inputs; '" + shader + "' pictures draw plainly");
    return entry;
  }
  auto program = std::make_unique<GlProgram>();
  std::string error;
  if (!program->Build(VertexSource(position, uv, color), std::string(kFragmentPrelude) + SplitPasses(source).front(),
                      error)) {
    Log("ui: effect shader '" + shader + "' on a picture: " + error + "; drawing plainly");
    return entry;
  }
  entry.projection = program->Location("ProjMtx");
  entry.texture = program->Location("Texture");
  entry.origin = program->Location("uPictureOrigin");
  entry.toPicture = program->Location("uScreenToPicture");
  entry.bindings = EffectBindings(*program, {"ProjMtx", "Texture", "uPictureOrigin", "uScreenToPicture"});
  entry.program = std::move(program);
  return entry;
}

void GlUiMaterials::Begin(const ui::MaterialDraw& draw) {
  const ImDrawData* data = ImGui::GetDrawData();
  if (!draw.material || !data) return;
  float det = draw.axisX.x * draw.axisY.y - draw.axisX.y * draw.axisY.x;
  if (std::abs(det) < 1e-6f) return;  // a picture of no area: nothing of it is drawn anyway
  Program& p = Find(draw.material->shader);
  if (!p.program) return;
  p.program->Use();
  // ImGui's own projection: its display rectangle to clip space, y down.
  float l = data->DisplayPos.x, r = l + data->DisplaySize.x, t = data->DisplayPos.y, b = t + data->DisplaySize.y;
  const float projection[16] = {2.0f / (r - l), 0, 0, 0, 0, 2.0f / (t - b), 0, 0, 0, 0, -1, 0,
                                (r + l) / (l - r), (t + b) / (b - t), 0, 1};
  glUniformMatrix4fv(p.projection, 1, GL_FALSE, projection);
  glUniform1i(p.texture, 0);
  glUniform2f(p.origin, draw.origin.x, draw.origin.y);
  // The inverse of the picture's edges [axisX axisY], by columns.
  const float toPicture[4] = {draw.axisY.y / det, -draw.axisX.y / det, -draw.axisY.x / det, draw.axisX.x / det};
  glUniformMatrix2fv(p.toPicture, 1, GL_FALSE, toPicture);
  BindEffectInputs(p.bindings, draw.material, textures_, 1);
}

}  // namespace engine::gl
