// Skidmarks: the one object of a level that draws every tyre mark. Emitters add ribbon points into a ring
// buffer of maxMarks sections allocated once; the mesh is rebuilt only in frames in which a point was added,
// sized to the live segments. The first frame also attaches a WheelSkidmarks emitter to every wheel collider.
//
//   {"name": "Skidmarks", "components": [{"type": "MeshFilter"},
//    {"type": "MeshRenderer", "material": {"color": [1,1,1,1], "transparent": true}}, {"type": "Skidmarks"}]}
#pragma once

#include <vector>

#include "bike/mark_section.h"
#include "platform/render.h"
#include "platform/scene.h"

class Skidmarks : public engine::Component {
 public:
  static void Describe(engine::FieldTable<Skidmarks>& fields);  // for scene data and cloning
  int maxMarks = 1024;        // ring-buffer size
  float markWidth = 0.275f;   // metres
  float groundOffset = 0.02f; // metres along the ground normal
  int numMarks = 0;           // points added so far, never reset
  std::vector<markSection> skidmarks;
  bool updated = false;       // the mesh must be rebuilt
  bool skidmake = false;      // emitters have been attached

  // Adds one ribbon point; returns its index for the next point of the same ribbon, or -1 (nothing added)
  // for a negative intensity. Intensities above 1 are stored as 1.
  int AddSkidMark(const engine::Vec3& pos, const engine::Vec3& normal, float intensity, int lastIndex);
  // Rebuilds the mesh from the ring buffer now (the frame does it when a point was added).
  void RebuildMesh();
  engine::Mesh* mesh() const;
  int liveSegments() const { return segments_; }

  void Awake() override;
  void Start() override;
  void LateUpdate() override;

 private:
  void AttachEmitters();
  std::vector<engine::Vec3> vertices_, normals_;
  std::vector<engine::Vec4> tangents_, colors_;
  std::vector<engine::Vec2> uv_;
  std::vector<int> triangles_;
  int segments_ = 0;
};
