// The render side of one Engine (Engine::render()): what is enabled for drawing, the screen size, the
// values every effect shader sees, the effect shaders held in memory and the backend drawing it all. A new
// Engine starts with none of the last one's.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/render.h"

namespace engine {

class Model;

struct RenderState {
  // Insertion order is kept, so ties (two cameras of the same depth) resolve the same way every run.
  std::vector<Camera*> cameras;
  std::vector<MeshRenderer*> renderers;
  std::vector<Light*> lights;
  std::vector<ParticleSystem*> particleSystems;
  std::vector<RenderSettings*> settings;
  std::vector<Model*> models;

  int screenWidth = 1280;  // pixels
  int screenHeight = 720;
  RenderDevice* device = nullptr;
  Material globals;
  std::map<std::string, std::string, std::less<>> shaderSources;

  template <class T>
  std::vector<T*>& List();
};

template <>
inline std::vector<Camera*>& RenderState::List<Camera>() { return cameras; }
template <>
inline std::vector<MeshRenderer*>& RenderState::List<MeshRenderer>() { return renderers; }
template <>
inline std::vector<Light*>& RenderState::List<Light>() { return lights; }
template <>
inline std::vector<ParticleSystem*>& RenderState::List<ParticleSystem>() { return particleSystems; }
template <>
inline std::vector<RenderSettings*>& RenderState::List<RenderSettings>() { return settings; }

}  // namespace engine
