// What the renderer draws, as scene components: cameras, procedural meshes with simple lit materials, and
// lights. These are plain data; a render backend (gl/, or none headless) draws them each frame.
#pragma once

#include <string>

#include "platform/mathf.h"
#include "platform/scene.h"

namespace engine {

class Camera : public Component {
 public:
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClipPlane = 0.1f;
  float farClipPlane = 1000.0f;
  Vec4 backgroundColor{0.53f, 0.72f, 0.92f, 1.0f};
  float depth = 0.0f;  // the enabled camera with the highest depth draws last (on top)

  // The camera that draws the frame: the enabled one with the highest depth; nullptr when none.
  static Camera* main();
};

// Shapes built in code, so bikes, riders and tracks need no art files. "size" is the full extent along x, y
// and z (a cylinder's axis is its local y; a wedge rises from y = 0 at -z to y = size.y at +z).
enum class MeshShape { Box, Cylinder, Sphere, Capsule, Wedge, Plane };

struct Material {
  Vec4 color{1.0f};
  Vec3 emissive{0.0f};
  std::string texture;  // a generated texture's name ("checker", "asphalt", ...); empty for none
  float smoothness = 0.2f;
  static void Describe(FieldTable<Material>& fields);
};

class MeshRenderer : public Component {
 public:
  MeshShape shape = MeshShape::Box;
  Vec3 size{1.0f};
  Vec3 offset{0.0f};     // of the shape's centre, in the object's local space
  Material material;
  bool castShadows = true;
};

enum class LightType { Directional, Point, Spot };

class Light : public Component {
 public:
  LightType type = LightType::Directional;
  Vec3 color{1.0f};
  float intensity = 1.0f;
  float range = 10.0f;      // point and spot
  float spotAngle = 30.0f;  // degrees, spot
  bool shadows = false;     // directional: the sun casts them
};

}  // namespace engine
