// The render components: registration, the list of what is enabled for drawing, camera matrices, material
// properties, run-time meshes and the particle simulation. Drawing is the backend's.
#include "platform/render.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <map>

#include "platform/component_registry.h"
#include "platform/engine.h"
#include "platform/render_state.h"

namespace engine {
namespace {

// Keeps lists of the enabled cameras, mesh renderers, lights, particle systems and settings, and
// does the sums and bookkeeping a backend needs to draw them. A component joins its list in
// OnEnable and leaves it in OnDisable, and once more in its destructor. The lists, screen size,
// shader globals and device belong to the current Engine and are reached through State(), so code
// that may run without an Engine checks Engine::exists() first. Property ids and mesh ids are
// process-wide statics instead. Particle systems advance themselves in LateUpdate, while texture
// and blit calls pass to the registered device, if there is one.
RenderState& State() { return Engine::current().render(); }
// The existence check must come before State(), which asks for the current Engine. Callers get
// nullptr both without an Engine and without a backend, so one test covers both cases.
RenderDevice* CurrentDevice() { return Engine::exists() ? State().device : nullptr; }

// Resolves to a specialisation in render_state.h. The primary template there has no body, so a new
// kind of listed component needs its own specialisation.
template <class T>
std::vector<T*>& List() {
  return State().List<T>();
}
template <class T>
void Enlist(T* item) {
  auto& list = List<T>();
  // Enlisting twice has no effect, so an item is listed once. Appending keeps the order of
  // enabling, which Camera::main() and RenderSettings::Active() use to settle ties.
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}
// Also from destructors, which may run after the Engine is gone (a component never added to a world).
template <class T>
void Delist(T* item) {
  // Erasing an item that is not listed does nothing, so OnDisable followed by the destructor is
  // fine. The order of the remaining items is kept.
  if (Engine::exists()) std::erase(List<T>(), item);
}

// Property ids are handed out once per process, not per Engine: code keeps them in constants, and the
// table only ever maps a name to its number.
std::vector<std::string>& PropertyNames() {
  static std::vector<std::string> names;
  return names;
}
std::map<std::string, int, std::less<>>& PropertyIds() {
  // The transparent comparison lets find() take a string_view without building a std::string for
  // each lookup.
  static std::map<std::string, int, std::less<>> ids;
  return ids;
}
// Mesh ids only tell meshes apart for the backend's upload cache; counting on across Engines keeps them
// unique for as long as the process lives.
std::uint64_t NextMeshId() {
  static std::uint64_t next = 0;
  // Incremented before it is returned, so the first mesh gets id 1.
  return ++next;
}

}  // namespace

int Screen::width() { return State().screenWidth; }
int Screen::height() { return State().screenHeight; }
void Screen::SetSize(int width, int height) {
  // At least one pixel each way, so aspect() never divides by zero: a 0x0 window is stored as 1x1.
  State().screenWidth = std::max(width, 1);
  State().screenHeight = std::max(height, 1);
}

// --- Camera ---

Camera* Camera::main() {
  Camera* best = nullptr;
  // The comparison is strict, so among equal depths the camera enabled first wins: with depths 0,
  // 5, 5 the second is chosen. A camera waiting to be destroyed can still be listed and is passed
  // over.
  for (Camera* c : List<Camera>())
    if (!c->gameObject().isDestroyPending() && (!best || c->depth > best->depth)) best = c;
  return best;
}

float Camera::aspect() const { return static_cast<float>(Screen::width()) / static_cast<float>(Screen::height()); }

Mat4 Camera::worldToCameraMatrix() const {
  const Transform& t = transform();
  // The inverse of the object's placement: move the camera to the origin, then undo its rotation.
  // The conjugate is the inverse only for a unit quaternion. Scale is left out, so scaling the
  // camera's object does not distort the view.
  Mat4 worldToLocal = glm::mat4_cast(glm::conjugate(t.rotation())) * glm::translate(Mat4(1.0f), -t.position());
  // Objects face +z but OpenGL cameras look down -z, so z is flipped last: a point 5 units ahead
  // goes from z = 5 to z = -5.
  return glm::scale(Mat4(1.0f), Vec3(1.0f, 1.0f, -1.0f)) * worldToLocal;
}

Mat4 Camera::projectionMatrix() const {
  // The clamps keep the matrix finite whatever the fields hold: the angle stays inside 0 to 180
  // degrees, the near plane above zero and the far plane beyond the near one. Near 0.5 with far
  // 0.1 gives a far plane of 0.5005.
  float fov = mathf::Clamp(fieldOfView, 0.01f, 179.0f) * mathf::kDeg2Rad;
  float nearPlane = std::max(nearClipPlane, 1e-4f);
  float farPlane = std::max(farClipPlane, nearPlane * 1.001f);
  return glm::perspective(fov, aspect(), nearPlane, farPlane);
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
  Vec4 view = worldToCameraMatrix() * Vec4(world, 1.0f);
  Vec4 clip = projectionMatrix() * view;
  float w = std::fabs(clip.w) < 1e-8f ? 1e-8f : clip.w;
  Vec2 ndc(clip.x / w, clip.y / w);
  // Maps -1..1 to pixels: x = 0 on a 1280 wide screen gives 640. A point behind the camera still
  // gets an x and y, so callers must check that z is positive before using them.
  return {(ndc.x * 0.5f + 0.5f) * static_cast<float>(Screen::width()),
          (ndc.y * 0.5f + 0.5f) * static_cast<float>(Screen::height()), -view.z};
}

void Camera::OnEnable() { Enlist(this); }
void Camera::OnDisable() { Delist(this); }
// Covers a camera destroyed while still listed, which would otherwise leave a dangling pointer in
// the list.
Camera::~Camera() { Delist(this); }

// --- Materials and shader properties ---

void Material::Describe(FieldTable<Material>& fields) {
  // Only these fixed fields are registered; the values in properties_ set by id are not.
  fields.field("color", &Material::color)
      .field("emissive", &Material::emissive)
      .field("texture", &Material::texture)
      .field("smoothness", &Material::smoothness)
      .field("tiling", &Material::tiling)
      .field("transparent", &Material::transparent)
      .field("shader", &Material::shader);
}

// Finds the entry for an id or appends one, so an id occurs once per material. A linear search
// suits short lists. The reference holds only until another new id is added, as that may move the
// vector's storage.
MaterialProperty& Material::Slot(int id, MaterialProperty::Kind kind) {
  for (auto& p : properties_)
    if (p.id == id) {
      // The kind follows the latest setter but the old value is not wiped: a float 9 set over the
      // vector (1, 2, 3, 4) leaves (9, 2, 3, 4). Readers must go by kind.
      p.kind = kind;
      return p;
    }
  MaterialProperty& p = properties_.emplace_back();
  p.id = id;
  p.kind = kind;
  return p;
}

void Material::SetFloat(int id, float v) { Slot(id, MaterialProperty::Kind::Float).value[0][0] = v; }
void Material::SetVector(int id, const Vec4& v) { Slot(id, MaterialProperty::Kind::Vector).value[0] = v; }
void Material::SetMatrix(int id, const Mat4& m) { Slot(id, MaterialProperty::Kind::Matrix).value = m; }
void Material::SetTexture(int id, Texture* texture) { Slot(id, MaterialProperty::Kind::Texture).texture = texture; }
// The name overloads look the name up on each call and register it if it is new; code that runs
// every frame does better to keep the id.
void Material::SetFloat(std::string_view name, float v) { SetFloat(Shader::PropertyToID(name), v); }
void Material::SetVector(std::string_view name, const Vec4& v) { SetVector(Shader::PropertyToID(name), v); }
void Material::SetMatrix(std::string_view name, const Mat4& m) { SetMatrix(Shader::PropertyToID(name), m); }
void Material::SetTexture(std::string_view name, Texture* texture) { SetTexture(Shader::PropertyToID(name), texture); }

const MaterialProperty* Material::FindProperty(int id) const {
  for (const auto& p : properties_)
    if (p.id == id) return &p;
  return nullptr;
}

float Material::GetFloat(int id) const {
  const MaterialProperty* p = FindProperty(id);
  // The kind is not checked: for a vector this returns its first component.
  return p ? p->value[0][0] : 0.0f;
}

int Shader::PropertyToID(std::string_view name) {
  auto& ids = PropertyIds();
  if (auto it = ids.find(name); it != ids.end()) return it->second;
  // An id is the name's position in PropertyNames(), so it is taken before the append: the first
  // name gets 0, the next 1. Both tables must grow together, and names must never be removed or
  // reordered.
  int id = static_cast<int>(PropertyNames().size());
  PropertyNames().emplace_back(name);
  ids.emplace(std::string(name), id);
  return id;
}

const std::string& Shader::PropertyName(int id) {
  // Returned for ids that were never handed out, such as the -1 of a fresh MaterialProperty;
  // static so that the reference outlives the call.
  static const std::string none;
  auto& names = PropertyNames();
  return id >= 0 && static_cast<size_t>(id) < names.size() ? names[static_cast<size_t>(id)] : none;
}

Material& Shader::MutableGlobals() { return State().globals; }

// Adding a name again replaces its source.
void Shader::AddSource(std::string name, std::string source) { State().shaderSources[std::move(name)] = std::move(source); }

const std::string* Shader::FindSource(std::string_view name) {
  auto& sources = State().shaderSources;
  auto it = sources.find(name);
  // Points into the map, where it stays valid while other sources are added.
  return it == sources.end() ? nullptr : &it->second;
}

// --- Textures, targets and blits: forwarded to the backend ---

RenderDevice* RenderDevice::current() { return CurrentDevice(); }
void RenderDevice::SetCurrent(RenderDevice* device) {
  // Passing nullptr unregisters the backend. Without an Engine the call is ignored, so a backend
  // that outlives the Engine may still make it.
  if (Engine::exists()) State().device = device;
}

Texture* Texture::white() {
  RenderDevice* device = CurrentDevice();
  return device ? device->WhiteTexture() : nullptr;
}

RenderTexture* RenderTexture::GetTemporary(int width, int height, int depthBits) {
  RenderDevice* device = CurrentDevice();
  // The device is only asked for positive sizes; callers must be ready for nullptr.
  if (!device || width <= 0 || height <= 0) return nullptr;
  return device->GetTemporary(width, height, depthBits);
}

void RenderTexture::ReleaseTemporary(RenderTexture* texture) {
  if (RenderDevice* device = CurrentDevice(); device && texture) device->ReleaseTemporary(texture);
}

void Graphics::Blit(const Texture& source, RenderTexture& destination) {
  // A null material asks the device for the plain copy.
  if (RenderDevice* device = CurrentDevice()) device->Blit(source, destination, nullptr, 0);
}

void Graphics::Blit(const Texture& source, RenderTexture& destination, const Material& material, int pass) {
  if (RenderDevice* device = CurrentDevice()) device->Blit(source, destination, &material, pass);
}

// --- Run-time meshes ---

Mesh::Mesh() : id_(NextMeshId()) {}

// Empties the arrays but keeps their capacity and the mesh's id; the version step tells the
// backend that its copy is out of date.
void Mesh::Clear() {
  vertices_.clear();
  normals_.clear();
  tangents_.clear();
  colors_.clear();
  uv_.clear();
  triangles_.clear();
  ++version_;
}

// Lengths are not compared here, so arrays can be set in any order and may disagree until the last
// one is in; IsValid() checks the result. The span must not view this mesh's own vector, since
// assign() overwrites it.
void Mesh::SetVertices(std::span<const Vec3> v) {
  vertices_.assign(v.begin(), v.end());
  ++version_;
}
void Mesh::SetNormals(std::span<const Vec3> v) {
  normals_.assign(v.begin(), v.end());
  ++version_;
}
void Mesh::SetTangents(std::span<const Vec4> v) {
  tangents_.assign(v.begin(), v.end());
  ++version_;
}
void Mesh::SetColors(std::span<const Vec4> v) {
  colors_.assign(v.begin(), v.end());
  ++version_;
}
void Mesh::SetUVs(std::span<const Vec2> v) {
  uv_.assign(v.begin(), v.end());
  ++version_;
}
void Mesh::SetTriangles(std::span<const int> indices) {
  triangles_.assign(indices.begin(), indices.end());
  ++version_;
}

bool Mesh::IsValid() const {
  size_t n = vertices_.size();
  // An empty attribute counts as not set and passes.
  auto fits = [n](size_t count) { return count == 0 || count == n; };
  if (!fits(normals_.size()) || !fits(tangents_.size()) || !fits(colors_.size()) || !fits(uv_.size())) return false;
  // With 4 vertices, 0 1 2 0 2 3 is valid, while an index of 4 or a list of five indices is not. A
  // mesh with nothing in it is valid too.
  if (triangles_.size() % 3 != 0) return false;
  return std::all_of(triangles_.begin(), triangles_.end(),
                     [n](int i) { return i >= 0 && static_cast<size_t>(i) < n; });
}

// --- Renderers, lights and settings enlist themselves while enabled ---

void MeshRenderer::OnEnable() { Enlist(this); }
void MeshRenderer::OnDisable() { Delist(this); }
MeshRenderer::~MeshRenderer() { Delist(this); }

void Light::OnEnable() { Enlist(this); }
void Light::OnDisable() { Delist(this); }
Light::~Light() { Delist(this); }

void RenderSettings::OnEnable() { Enlist(this); }
void RenderSettings::OnDisable() { Delist(this); }
RenderSettings::~RenderSettings() { Delist(this); }

const RenderSettings& RenderSettings::Active() {
  // Never enabled, so it does not appear in the list itself.
  static const RenderSettings defaults;
  const auto& list = List<RenderSettings>();
  // The list is in order of enabling, so settings that are disabled and enabled again go behind
  // the others.
  return list.empty() ? defaults : *list.front();
}

// --- Particles ---

void ParticleSystem::Awake() {
  // The vector is a pool whose first count_ entries are alive. A negative maxParticles gives an
  // empty pool.
  particles_.resize(static_cast<size_t>(std::clamp(maxParticles, 0, kMaxParticles)));
  if (playOnAwake) Play();
}

void ParticleSystem::OnEnable() { Enlist(this); }
void ParticleSystem::OnDisable() { Delist(this); }
ParticleSystem::~ParticleSystem() { Delist(this); }

void ParticleSystem::Play() { playing_ = true; }

void ParticleSystem::Stop(bool clear) {
  playing_ = false;
  // Drops the fraction of a particle still owed, so the next Play() starts from zero.
  emitDebt_ = 0.0f;
  if (clear) Clear();
}

// Only the count is reset; the pool keeps its memory and Spawn() overwrites the old entries.
void ParticleSystem::Clear() { count_ = 0; }

// Works whether or not the system is playing. Particles beyond the capacity are dropped, and a
// count of zero or less emits none.
void ParticleSystem::Emit(int count) {
  for (int i = 0; i < count; ++i) Spawn();
}

// The state must never be 0, as xorshift would then return 0 for ever; from a nonzero seed it
// cannot get there.
float ParticleSystem::Random01() {
  // xorshift32: each system repeats its own sequence, so headless runs repeat too.
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  // Keeps the top 24 bits and divides by 2^24. A float holds 24 bits exactly, so the result is at
  // least 0 and always below 1.
  return static_cast<float>(rng_ >> 8) * (1.0f / 16777216.0f);
}

void ParticleSystem::Spawn() {
  // maxParticles may have been changed after Awake; the buffer never grows on its own per frame.
  int capacity = std::clamp(maxParticles, 0, kMaxParticles);
  if (particles_.size() != static_cast<size_t>(capacity)) {
    particles_.resize(static_cast<size_t>(capacity));
    // The live count must shrink with the pool: 80 live particles and a new capacity of 50 leave
    // the first 50.
    count_ = std::min(count_, capacity);
  }
  // A full pool drops the new particle before any random number is drawn, so the sequence does not
  // advance.
  if (count_ >= capacity) return;
  const Transform& t = transform();
  // A direction inside the cone around local +z, spread evenly over the cone's cap.
  float maxAngle = mathf::Clamp(coneAngle, 0.0f, 180.0f) * mathf::kDeg2Rad;
  // Equal steps in the cosine cover equal areas of the sphere, whereas equal steps in the angle
  // would crowd the axis. For a 20 degree cone the cosine runs from 1 to 0.94, and a draw of 0.5
  // gives about 14 degrees. At 180 degrees the whole sphere is covered.
  float cosTheta = 1.0f - Random01() * (1.0f - std::cos(maxAngle));
  // Rounding could take the difference just below zero, and the square root would then be NaN.
  float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
  float phi = Random01() * 2.0f * mathf::kPi;
  Vec3 local(sinTheta * std::cos(phi), sinTheta * std::sin(phi), cosTheta);
  Particle& p = particles_[static_cast<size_t>(count_++)];
  p.position = t.position();
  p.velocity = t.rotation() * local * startSpeed;
  p.color = startColor;
  p.size = startSize;
  p.age = 0.0f;
  // The floor of a millisecond keeps age / lifetime finite in Simulate().
  p.lifetime = std::max(startLifetime, 1e-3f);
}

void ParticleSystem::Simulate(float dt) {
  // With the clock stopped nothing changes, not even the emission owed.
  if (dt <= 0.0f) return;
  Vec3 gravity(0.0f, -9.81f * gravityModifier, 0.0f);
  for (int i = 0; i < count_;) {
    Particle& p = particles_[static_cast<size_t>(i)];
    p.age += dt;
    if (p.age >= p.lifetime) {
      p = particles_[static_cast<size_t>(--count_)];  // order does not matter: the last one takes the slot
      // i stays put because the particle moved into this slot has not been stepped yet. If the
      // dead one was the last, the lower count ends the loop.
      continue;
    }
    // Velocity changes first and the move uses the new value: from rest, at normal gravity with dt
    // = 0.1, the velocity becomes -0.981 and the particle falls 0.0981.
    p.velocity += gravity * dt;
    p.position += p.velocity * dt;
    float life = p.age / p.lifetime;
    // Size and alpha are worked out afresh from the current start values, so changing those
    // affects live particles, while their red, green and blue stay as spawned. With startSize 0.25
    // and endSizeFactor 3, a particle halfway through its life measures 0.5.
    p.size = startSize * mathf::LerpUnclamped(1.0f, endSizeFactor, life);
    p.color.a = startColor.a * (1.0f - life);
    ++i;
  }
  // Emission comes after the loop, so new particles are first aged and moved in the next step.
  if (playing_ && emissionEnabled && emissionRate > 0.0f) {
    // Carries fractions between frames: at 10 per second and dt = 0.016 each frame adds 0.16, so
    // the seventh reaches 1.12, spawns one and keeps 0.12.
    emitDebt_ += emissionRate * dt;
    while (emitDebt_ >= 1.0f) {
      // Paid off even when Spawn() finds the pool full, so no backlog bursts out once slots free
      // up.
      emitDebt_ -= 1.0f;
      Spawn();
    }
  } else {
    emitDebt_ = 0.0f;
  }
}

void ParticleSystem::LateUpdate() { Simulate(Time::deltaTime()); }

// --- The list of what is enabled ---

const std::vector<Camera*>& RenderScene::cameras() { return List<Camera>(); }
// These return the live lists, not copies, so enabling or disabling a component of that type while
// looping over one can invalidate the loop.
const std::vector<MeshRenderer*>& RenderScene::renderers() { return List<MeshRenderer>(); }
const std::vector<Light*>& RenderScene::lights() { return List<Light>(); }
const std::vector<ParticleSystem*>& RenderScene::particleSystems() { return List<ParticleSystem>(); }
const std::vector<RenderSettings*>& RenderScene::settings() { return List<RenderSettings>(); }

void Camera::Describe(FieldTable<Camera>& fields) {
  fields.field("fieldOfView", &Camera::fieldOfView)
      .field("nearClipPlane", &Camera::nearClipPlane)
      .field("farClipPlane", &Camera::farClipPlane)
      .field("backgroundColor", &Camera::backgroundColor)
      .field("depth", &Camera::depth)
      .field("clearFlags", &Camera::clearFlags)
      .field("cullingMask", &Camera::cullingMask);
}

void MeshRenderer::Describe(FieldTable<MeshRenderer>& fields) {
  fields.field("shape", &MeshRenderer::shape)
      .field("size", &MeshRenderer::size)
      .field("offset", &MeshRenderer::offset)
      .field("material", &MeshRenderer::material)
      .field("castShadows", &MeshRenderer::castShadows);
}

void Light::Describe(FieldTable<Light>& fields) {
  // "type" names the component in scene data, so the kind of light is "lightType" there.
  fields.field("lightType", &Light::type)
      .field("color", &Light::color)
      .field("intensity", &Light::intensity)
      .field("range", &Light::range)
      .field("spotAngle", &Light::spotAngle)
      .field("shadows", &Light::shadows);
}

void RenderSettings::Describe(FieldTable<RenderSettings>& fields) {
  fields.field("skyColor", &RenderSettings::skyColor)
      .field("horizonColor", &RenderSettings::horizonColor)
      .field("groundColor", &RenderSettings::groundColor)
      .field("ambientIntensity", &RenderSettings::ambientIntensity)
      .field("fog", &RenderSettings::fog)
      .field("fogDensity", &RenderSettings::fogDensity)
      .field("sunSize", &RenderSettings::sunSize)
      .field("shadowDistance", &RenderSettings::shadowDistance);
}

// maxParticles is registered with the same bounds that Awake() and Spawn() clamp to; they clamp
// again because code can assign the field directly.
void ParticleSystem::Describe(FieldTable<ParticleSystem>& fields) {
  fields.field("playOnAwake", &ParticleSystem::playOnAwake)
      .field("emissionEnabled", &ParticleSystem::emissionEnabled)
      .field("emissionRate", &ParticleSystem::emissionRate)
      .field("startColor", &ParticleSystem::startColor)
      .field("startSize", &ParticleSystem::startSize)
      .field("endSizeFactor", &ParticleSystem::endSizeFactor)
      .field("startLifetime", &ParticleSystem::startLifetime)
      .field("startSpeed", &ParticleSystem::startSpeed)
      .field("coneAngle", &ParticleSystem::coneAngle)
      .field("gravityModifier", &ParticleSystem::gravityModifier)
      .field("maxParticles", &ParticleSystem::maxParticles, 0, ParticleSystem::kMaxParticles)
      .field("additive", &ParticleSystem::additive)
      .method("Play", &ParticleSystem::Play)
      .method("Stop", &ParticleSystem::Stop);
}

}  // namespace engine
