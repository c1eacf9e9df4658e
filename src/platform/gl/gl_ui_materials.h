// UI pictures drawn through their material's effect shader (a light sweep over a menu button): the first
// pass of the shader, compiled once per shader over ImGui's own vertex layout, with the picture's
// coordinates handed to it as uv and the drawn picture (ImGui's vertex colour times its texture) as
// PICTURE. Installed as the UI drawer's material hook for as long as it lives.
#pragma once

#include <epoxy/gl.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/gl/gl_effects.h"
#include "platform/gl/gl_program.h"
#include "platform/gl/gl_texture.h"
#include "platform/ui/ui_material_hook.h"

namespace engine::gl {

class GlUiMaterials {
 public:
  GlUiMaterials(const GlEffects& effects, TextureLibrary& textures);
  ~GlUiMaterials();
  GlUiMaterials(const GlUiMaterials&) = delete;
  GlUiMaterials& operator=(const GlUiMaterials&) = delete;

  // Binds the picture's program and inputs; ImGui's backend then draws the picture's triangles with it.
  // A shader that cannot be built leaves ImGui's program in place (the picture draws plainly), logged once.
  void Begin(const ui::MaterialDraw& draw);

 private:
  struct Program {
    std::unique_ptr<GlProgram> program;  // null: the shader could not be built
    GLint projection = -1, texture = -1, origin = -1, toPicture = -1;
    std::vector<EffectBinding> bindings;
  };
  Program& Find(const std::string& shader);

  const GlEffects& effects_;
  TextureLibrary& textures_;
  std::map<std::string, Program, std::less<>> programs_;
};

}  // namespace engine::gl
