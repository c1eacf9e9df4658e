// The skid-mark ring buffer and its mesh. Buffers are sized once for a full ring, so neither adding a point
// nor rebuilding the mesh allocates.
#include "bike/skidmarks.h"

#include <algorithm>

#include "bike/wheel_skidmarks.h"
#include "platform/engine.h"
#include "platform/wheel_collider.h"

// Stores tyre marks as points that link back to the previous point of their ribbon, and turns each
// usable link into one quad. AddSkidMark writes a point and sets a flag; LateUpdate sees the flag
// and rebuilds the mesh once, however many points the frame brought. Point indices keep counting
// up and are reduced modulo the ring size only to find a slot, which lets RebuildMesh tell an old
// link from a live one. Awake must size the ring before points can be stored.
void Skidmarks::Describe(engine::FieldTable<Skidmarks>& fields) {
  fields.field("maxMarks", &Skidmarks::maxMarks)
      .field("markWidth", &Skidmarks::markWidth)
      .field("groundOffset", &Skidmarks::groundOffset);
}

void Skidmarks::Awake() {
  if (maxMarks < 1) {
    engine::Log("Skidmarks '" + gameObject().path() + "': maxMarks " + std::to_string(maxMarks) +
                " is not positive; using 1024");
    maxMarks = 1024;
  }
  skidmarks.assign(static_cast<size_t>(maxMarks), markSection{});
  size_t vertices = static_cast<size_t>(maxMarks) * 4;
  vertices_.reserve(vertices);
  normals_.reserve(vertices);
  tangents_.reserve(vertices);
  colors_.reserve(vertices);
  uv_.reserve(vertices);
  triangles_.reserve(static_cast<size_t>(maxMarks) * 6);
  auto* filter = GetComponent<engine::MeshFilter>();
  if (!filter) filter = &gameObject().AddComponent<engine::MeshFilter>();
  if (!filter->mesh) filter->mesh = std::make_shared<engine::Mesh>();
  // Grow the mesh's own arrays to a full ring once; later rebuilds then copy into kept capacity.
  engine::Mesh& m = *filter->mesh;
  m.SetVertices(std::vector<engine::Vec3>(vertices));
  m.SetNormals(std::vector<engine::Vec3>(vertices));
  m.SetTangents(std::vector<engine::Vec4>(vertices));
  m.SetColors(std::vector<engine::Vec4>(vertices));
  m.SetUVs(std::vector<engine::Vec2>(vertices));
  m.SetTriangles(std::vector<int>(static_cast<size_t>(maxMarks) * 6));
  m.Clear();
}

void Skidmarks::Start() {
  // Ribbon vertices are world positions, so the object that draws them sits at the origin.
  if (transform().position() != engine::Vec3(0.0f)) transform().setPosition(engine::Vec3(0.0f));
}

engine::Mesh* Skidmarks::mesh() const {
  auto* filter = GetComponent<engine::MeshFilter>();
  return filter ? filter->mesh.get() : nullptr;
}

int Skidmarks::AddSkidMark(const engine::Vec3& pos, const engine::Vec3& normal, float intensity, int lastIndex) {
  intensity = std::min(intensity, 1.0f);
  // An empty ring, as before Awake, would make the modulo below divide by zero. The returned -1,
  // passed back as lastIndex, starts a new ribbon.
  if (intensity < 0.0f || skidmarks.empty()) return -1;
  int size = static_cast<int>(skidmarks.size());
  // A ribbon's first point leaves the slot's old edges and tangent in place. They are not read
  // until a second point links to it and fills them in below.
  markSection& cur = skidmarks[static_cast<size_t>(numMarks % size)];
  cur.pos = pos + normal * groundOffset;
  cur.normal = normal;
  cur.intensity = intensity;
  cur.lastIndex = lastIndex;
  if (lastIndex != -1) {
    markSection& last = skidmarks[static_cast<size_t>(lastIndex % size)];
    engine::Vec3 dir = cur.pos - last.pos;
    engine::Vec3 side = glm::cross(dir, normal);
    float length = glm::length(side);
    side = length > 1e-6f ? side / length : engine::Vec3(0.0f);  // two points on one spot: no width
    // Half the width goes to either side: 0.275 m puts each edge 0.1375 m from the centre.
    cur.posl = cur.pos + side * markWidth * 0.5f;
    cur.posr = cur.pos - side * markWidth * 0.5f;
    cur.tangent = engine::Vec4(side, 1.0f);
    // A ribbon's first point had no direction when it was added, so it takes its edges from the
    // second.
    if (last.lastIndex == -1) {
      last.tangent = cur.tangent;
      last.posl = cur.posl;
      last.posr = cur.posr;
    }
  }
  updated = true;
  return numMarks++;
}

void Skidmarks::RebuildMesh() {
  engine::Mesh* m = mesh();
  vertices_.clear();
  normals_.clear();
  tangents_.clear();
  colors_.clear();
  uv_.clear();
  triangles_.clear();
  int size = static_cast<int>(skidmarks.size());
  int live = std::min(numMarks, size);
  int s = 0;
  for (int i = 0; i < live; ++i) {
    const markSection& cur = skidmarks[static_cast<size_t>(i)];
    // With 1024 slots and 1030 points added, slot 5 holds point 1029. A link to point 5 would
    // stretch a quad to an unrelated mark; 5 <= 6 drops it.
    if (cur.lastIndex == -1 || cur.lastIndex <= numMarks - size) continue;  // its start was overwritten
    const markSection& prev = skidmarks[static_cast<size_t>(cur.lastIndex % size)];
    vertices_.insert(vertices_.end(), {prev.posl, prev.posr, cur.posl, cur.posr});
    normals_.insert(normals_.end(), {prev.normal, prev.normal, cur.normal, cur.normal});
    tangents_.insert(tangents_.end(), {prev.tangent, prev.tangent, cur.tangent, cur.tangent});
    engine::Vec4 a(0.0f, 0.0f, 0.0f, prev.intensity), b(0.0f, 0.0f, 0.0f, cur.intensity);
    colors_.insert(colors_.end(), {a, a, b, b});
    uv_.insert(uv_.end(), {engine::Vec2(0, 0), engine::Vec2(1, 0), engine::Vec2(0, 1), engine::Vec2(1, 1)});
    // Counts by s, not i, because skipped points leave no vertices. The second quad has v = 4 and
    // the triangles 4, 6, 5 and 6, 7, 5.
    int v = 4 * s;
    triangles_.insert(triangles_.end(), {v, v + 2, v + 1, v + 2, v + 3, v + 1});
    ++s;
  }
  segments_ = s;
  if (!m) return;
  m->Clear();
  m->SetVertices(vertices_);
  m->SetNormals(normals_);
  m->SetTangents(tangents_);
  m->SetTriangles(triangles_);
  m->SetColors(colors_);
  m->SetUVs(uv_);
}

// Runs once, so wheel colliders created after this pass get no emitter from here.
void Skidmarks::AttachEmitters() {
  for (engine::WheelCollider* wheel : gameObject().world().FindObjectsOfType<engine::WheelCollider>())
    if (!wheel->GetComponent<WheelSkidmarks>()) wheel->gameObject().AddComponent<WheelSkidmarks>();
  skidmake = true;
}

void Skidmarks::LateUpdate() {
  if (!skidmake) AttachEmitters();
  if (!updated) return;
  // Only this clears the flag; a direct call to RebuildMesh leaves it set, and the frame rebuilds
  // again.
  updated = false;
  RebuildMesh();
}
