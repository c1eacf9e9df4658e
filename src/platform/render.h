// What the renderer draws, as scene components: cameras, procedural and run-time meshes with simple lit
// materials, lights, particles, sky and fog settings, and the image-effect hook. These are plain data (and
// the particles' CPU simulation); a render backend (gl/, or none headless) draws them each frame.
#pragma once

#include "platform/enum_range.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/mathf.h"
#include "platform/scene.h"

namespace engine {

class Texture;
class RenderTexture;
class Model;  // model.h

// The size of what is drawn, in pixels. The renderer sets it every frame; headless it stays 1280x720.
struct Screen {
  static int width();
  static int height();
  static void SetSize(int width, int height);
};

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

class Camera : public Component {
 public:
  static void Describe(FieldTable<Camera>& fields);  // for scene data and cloning
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClipPlane = 0.1f;
  float farClipPlane = 1000.0f;
  Vec4 backgroundColor{0.53f, 0.72f, 0.92f, 1.0f};  // the clear colour with SolidColor
  float depth = 0.0f;  // the enabled camera with the highest depth draws last (on top)
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  int cullingMask = layers::kEverything;  // layers this camera draws

  // The camera that draws the frame: the enabled one with the highest depth; nullptr when none.
  static Camera* main();

  float aspect() const;
  // World to camera space. Camera space follows OpenGL: the camera looks down its -z.
  Mat4 worldToCameraMatrix() const;
  // Camera space to OpenGL clip space (depth -1..1), for the screen's aspect.
  Mat4 projectionMatrix() const;
  // Pixels from the bottom left of the screen; z is the distance in front of the camera (negative behind).
  Vec3 WorldToScreenPoint(const Vec3& world) const;

  void OnEnable() override;
  void OnDisable() override;
  ~Camera() override;
};

// Shapes built in code, so bikes, riders and tracks need no art files. "size" is the full extent along x, y
// and z (a cylinder's axis is its local y; a wedge rises from y = 0 at -z to y = size.y at +z).
enum class MeshShape { Box, Cylinder, Sphere, Capsule, Wedge, Plane };

// A value a material hands to a shader by property id (Shader::PropertyToID).
struct MaterialProperty {
  enum class Kind { Float, Vector, Matrix, Texture };
  int id = -1;
  Kind kind = Kind::Float;
  Mat4 value{0.0f};  // a float is value[0][0], a vector value[0]
  Ref<Texture> texture;
};

struct Material {
  Vec4 color{1.0f};
  Vec3 emissive{0.0f};
  // A generated texture's name ("checker", "asphalt", "grass", "stripes") or a picture in the assets folder
  // ("textures/grass.png"); empty for none.
  std::string texture;
  float smoothness = 0.2f;
  Vec2 tiling{1.0f};         // texture repeats per metre of surface
  bool transparent = false;  // blended by the alpha of the colour and the vertex colours, drawn after opaque
  // Image effects only: the effect shader whose passes Graphics::Blit runs (assets/shaders/<name>.glsl or
  // one added with Shader::AddSource). Meshes are always drawn with the standard lit shading.
  std::string shader;

  static void Describe(FieldTable<Material>& fields);

  // Shader inputs set at run time; setting an id that is there already overwrites it without allocating.
  void SetFloat(int id, float v);
  void SetVector(int id, const Vec4& v);
  void SetMatrix(int id, const Mat4& m);
  void SetTexture(int id, Texture* texture);
  void SetFloat(std::string_view name, float v);
  void SetVector(std::string_view name, const Vec4& v);
  void SetMatrix(std::string_view name, const Mat4& m);
  void SetTexture(std::string_view name, Texture* texture);
  const MaterialProperty* FindProperty(int id) const;
  float GetFloat(int id) const;  // 0 when not set
  const std::vector<MaterialProperty>& properties() const { return properties_; }

 private:
  MaterialProperty& Slot(int id, MaterialProperty::Kind kind);
  std::vector<MaterialProperty> properties_;
};

// Names of shader inputs, resolved once to ids, and values every effect shader sees unless its material
// sets its own. Main thread only.
struct Shader {
  static int PropertyToID(std::string_view name);
  static const std::string& PropertyName(int id);
  static void SetGlobalFloat(int id, float v) { MutableGlobals().SetFloat(id, v); }
  static void SetGlobalVector(int id, const Vec4& v) { MutableGlobals().SetVector(id, v); }
  static void SetGlobalMatrix(int id, const Mat4& m) { MutableGlobals().SetMatrix(id, m); }
  static void SetGlobalTexture(int id, Texture* texture) { MutableGlobals().SetTexture(id, texture); }
  static void SetGlobalTexture(std::string_view name, Texture* texture) { MutableGlobals().SetTexture(name, texture); }
  static const Material& globals() { return MutableGlobals(); }
  // An effect shader held in memory (tests, tools), found before assets/shaders/<name>.glsl. Its passes are
  // GLSL fragment bodies separated by lines that start with "#pass"; each reads _MainTex at uv and writes
  // fragColor. A pass whose line reads "#pass overlay <texture>" must do only that: lay the texture over
  // _MainTex by its alpha. The renderer may then lay it on in its edge filter instead of running the pass.
  static void AddSource(std::string name, std::string source);
  static const std::string* FindSource(std::string_view name);

 private:
  static Material& MutableGlobals();
};

// A picture the renderer can sample. Owned by the renderer; a Ref to one reads empty once it is gone.
class Texture : public Object {
 public:
  virtual int width() const = 0;
  virtual int height() const = 0;
  // Plain white (for masks that are not set); nullptr without a renderer.
  static Texture* white();
};

// A picture the renderer can draw into: a camera's image, or a temporary target of an image effect.
class RenderTexture : public Texture {
 public:
  // A target for this frame's image effects; give it back with ReleaseTemporary. nullptr without a renderer.
  static RenderTexture* GetTemporary(int width, int height, int depthBits = 0);
  static void ReleaseTemporary(RenderTexture* texture);
};

struct Graphics {
  // Copies source into destination, plainly or through one pass of the material's effect shader (a
  // missing or broken shader copies plainly and logs once). Does nothing without a renderer.
  static void Blit(const Texture& source, RenderTexture& destination);
  static void Blit(const Texture& source, RenderTexture& destination, const Material& material, int pass = 0);
};

// A component on a camera's object that works on the camera's finished image: once per drawn frame, after
// the 3D scene and before the UI, in component order. It must write its result into destination, which is
// the next effect's source or the screen. Never called headless.
class ImageEffect : public Component {
 public:
  virtual void OnRenderImage(RenderTexture& source, RenderTexture& destination) = 0;
};

// What a render backend offers to the static helpers above. The backend registers itself while it lives.
class RenderDevice {
 public:
  virtual ~RenderDevice() = default;
  virtual RenderTexture* GetTemporary(int width, int height, int depthBits) = 0;
  virtual void ReleaseTemporary(RenderTexture* texture) = 0;
  virtual void Blit(const Texture& source, RenderTexture& destination, const Material* material, int pass) = 0;
  virtual Texture* WhiteTexture() = 0;

  static RenderDevice* current();
  static void SetCurrent(RenderDevice* device);
};

// Geometry built at run time (skid marks, ribbons). Setting an array copies into the mesh's own and keeps its
// capacity, so rebuilding a mesh no larger than before allocates nothing. The renderer uploads it again when
// its version changes. Vertex colours multiply the material's colour; a mesh without normals faces up.
class Mesh {
 public:
  Mesh();
  void Clear();
  void SetVertices(std::span<const Vec3> v);
  void SetNormals(std::span<const Vec3> v);
  void SetTangents(std::span<const Vec4> v);
  void SetColors(std::span<const Vec4> v);
  void SetUVs(std::span<const Vec2> v);
  void SetTriangles(std::span<const int> indices);

  const std::vector<Vec3>& vertices() const { return vertices_; }
  const std::vector<Vec3>& normals() const { return normals_; }
  const std::vector<Vec4>& tangents() const { return tangents_; }
  const std::vector<Vec4>& colors() const { return colors_; }
  const std::vector<Vec2>& uv() const { return uv_; }
  const std::vector<int>& triangles() const { return triangles_; }
  int vertexCount() const { return static_cast<int>(vertices_.size()); }
  // Every attribute that is set has one entry per vertex; indices come in threes and name vertices.
  bool IsValid() const;
  std::uint64_t id() const { return id_; }
  std::uint64_t version() const { return version_; }

 private:
  std::vector<Vec3> vertices_, normals_;
  std::vector<Vec4> tangents_, colors_;
  std::vector<Vec2> uv_;
  std::vector<int> triangles_;
  std::uint64_t id_;
  std::uint64_t version_ = 0;
};

// Holds the mesh a MeshRenderer on the same object draws instead of its shape.
class MeshFilter : public Component {
 public:
  std::shared_ptr<Mesh> mesh;
};

class MeshRenderer : public Component {
 public:
  static void Describe(FieldTable<MeshRenderer>& fields);  // for scene data and cloning
  MeshShape shape = MeshShape::Box;
  Vec3 size{1.0f};
  Vec3 offset{0.0f};     // of the shape's centre, in the object's local space
  Material material;
  bool castShadows = true;

  void OnEnable() override;
  void OnDisable() override;
  ~MeshRenderer() override;
};

enum class LightType { Directional, Point, Spot };

// A directional light shines along its object's forward (+z), as does a spot light.
class Light : public Component {
 public:
  static void Describe(FieldTable<Light>& fields);  // for scene data and cloning
  LightType type = LightType::Directional;
  Vec3 color{1.0f};
  float intensity = 1.0f;
  float range = 10.0f;      // point and spot
  float spotAngle = 30.0f;  // degrees, spot: the full angle of the cone
  bool shadows = false;     // directional: the sun casts them

  void OnEnable() override;
  void OnDisable() override;
  ~Light() override;
};

// Sky, fog and ambient light of a scene; the first enabled one counts, and a scene without one gets these
// defaults.
class RenderSettings : public Component {
 public:
  static void Describe(FieldTable<RenderSettings>& fields);  // for scene data and cloning
  Vec3 skyColor{0.30f, 0.52f, 0.86f};      // straight up
  Vec3 horizonColor{0.74f, 0.84f, 0.93f};  // at the horizon; also the fog's colour
  Vec3 groundColor{0.42f, 0.40f, 0.37f};   // below the horizon, and the ambient light from below
  float ambientIntensity = 0.45f;
  bool fog = true;
  float fogDensity = 0.006f;  // exponential squared, per metre
  float sunSize = 1.5f;       // degrees of the sun's disc in the sky
  float shadowDistance = 60.0f;  // metres in front of the camera that receive sun shadows

  static const RenderSettings& Active();  // the scene's, or the defaults

  void OnEnable() override;
  void OnDisable() override;
  ~RenderSettings() override;
};

struct Particle {
  Vec3 position{0.0f};
  Vec3 velocity{0.0f};
  Vec4 color{1.0f};
  float size = 1.0f;
  float age = 0.0f;
  float lifetime = 1.0f;
};

// CPU particles in world space, simulated on the game clock after the frame's other updates (so slow
// motion slows them too), headless as well. Particles leave along the object's forward (+z) within a cone,
// fade out and change size over their life. The buffer is sized once from maxParticles.
class ParticleSystem : public Component {
 public:
  static void Describe(FieldTable<ParticleSystem>& fields);  // for scene data and cloning
  bool playOnAwake = true;
  bool emissionEnabled = true;  // a playing system emits only while this is set
  float emissionRate = 10.0f;   // particles per second
  Vec4 startColor{1.0f};
  float startSize = 0.25f;      // metres
  float endSizeFactor = 1.0f;   // size at the end of a particle's life, times its start size
  float startLifetime = 1.0f;   // seconds
  float startSpeed = 1.0f;      // metres per second
  float coneAngle = 20.0f;      // degrees off the forward axis, at most
  float gravityModifier = 0.0f; // times 9.81 m/s^2 downwards
  static constexpr int kMaxParticles = 100000;  // a sane cap on the buffer, whatever data or code asks for
  int maxParticles = 100;
  bool additive = false;        // glowing (flames) rather than covering (dust)

  void Play();
  // Stops emitting; live particles finish their life unless clear is set.
  void Stop(bool clear = false);
  void Clear();
  void Emit(int count);
  bool isPlaying() const { return playing_; }
  int particleCount() const { return count_; }
  std::span<const Particle> particles() const { return {particles_.data(), static_cast<size_t>(count_)}; }
  // Advances the simulation by dt seconds (the frame does this itself).
  void Simulate(float dt);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;
  ~ParticleSystem() override;

 private:
  void Spawn();
  float Random01();
  std::vector<Particle> particles_;
  int count_ = 0;
  float emitDebt_ = 0.0f;
  std::uint32_t rng_ = 0x9E3779B9u;
  bool playing_ = false;
};

// What is enabled for drawing right now. The components keep it themselves, so a backend walks no scene
// and allocates nothing per frame. Main thread only.
struct RenderScene {
  static const std::vector<Camera*>& cameras();
  static const std::vector<MeshRenderer*>& renderers();
  static const std::vector<Light*>& lights();
  static const std::vector<ParticleSystem*>& particleSystems();
  static const std::vector<RenderSettings*>& settings();
  static const std::vector<Model*>& models();
};

// Members scene data may name.
template <>
struct EnumRange<MeshShape> : EnumSpan<MeshShape::Box, MeshShape::Plane> {};
template <>
struct EnumRange<LightType> : EnumSpan<LightType::Directional, LightType::Spot> {};
template <>
struct EnumRange<CameraClearFlags> : EnumSpan<CameraClearFlags::Skybox, CameraClearFlags::Nothing> {};

}  // namespace engine
