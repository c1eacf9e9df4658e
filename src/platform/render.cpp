// Registration of the render components; drawing is the backend's.
#include "platform/render.h"

#include "platform/component_registry.h"
#include "platform/engine.h"

namespace engine {

void Material::Describe(FieldTable<Material>& fields) {
  fields.field("color", &Material::color)
      .field("emissive", &Material::emissive)
      .field("texture", &Material::texture)
      .field("smoothness", &Material::smoothness);
}

Camera* Camera::main() {
  Camera* best = nullptr;
  for (Camera* c : Engine::current().world().FindObjectsOfType<Camera>())
    if (!best || c->depth > best->depth) best = c;
  return best;
}

}  // namespace engine

using engine::Camera;
using engine::Light;
using engine::MeshRenderer;

REGISTER_COMPONENT(Camera) {
  fields.field("fieldOfView", &Camera::fieldOfView)
      .field("nearClipPlane", &Camera::nearClipPlane)
      .field("farClipPlane", &Camera::farClipPlane)
      .field("backgroundColor", &Camera::backgroundColor)
      .field("depth", &Camera::depth);
}

REGISTER_COMPONENT(MeshRenderer) {
  fields.field("shape", &MeshRenderer::shape)
      .field("size", &MeshRenderer::size)
      .field("offset", &MeshRenderer::offset)
      .field("material", &MeshRenderer::material)
      .field("castShadows", &MeshRenderer::castShadows);
}

REGISTER_COMPONENT(Light) {
  fields.field("type", &Light::type)
      .field("color", &Light::color)
      .field("intensity", &Light::intensity)
      .field("range", &Light::range)
      .field("spotAngle", &Light::spotAngle)
      .field("shadows", &Light::shadows);
}
