// A model that moves every frame (a bike, a rider) is drawn only into the shadow cascades its shadow can be
// read from. Its shadow must still show wherever it falls: cast from beyond the near cascade's reach back
// into it, and from inside the reach out beyond it.
#include <string>

#include "platform/model.h"
#include "render_gl_fixture.h"
#include "support/flat_model.h"

namespace {

using engine::Vec3;

struct MoverCase {
  const char* what;
  float sunYaw;  // degrees: 180 shines towards the camera, 0 away from it
  float sunPitch;
  float half;  // the cube's half size, metres; it stands on the ground at z
  float z;
  Vec3 shaded;  // a ground point in its shadow
  Vec3 sunny;   // one beside it, in the sun
};

// The camera 4 m up and 8 m back reads the near cascade out to 10 m.
std::string Yard(const MoverCase& c) {
  return std::string(R"({"objects":[
    {"name":"Sun","rotation":[)") + std::to_string(c.sunPitch) + "," + std::to_string(c.sunYaw) +
         R"(,0],"components":[{"type":"Light","intensity":1,"shadows":true}]},
    {"name":"Cam","position":[0,4,-8],"rotation":[20,0,0],"components":[{"type":"Camera"}]},
    {"name":"Ground","components":[{"type":"MeshRenderer","shape":5,"size":[80,1,80],"castShadows":false,
      "material":{"color":[0.3,0.7,0.3,1]}}]},
    {"name":"Cube","components":[{"type":"Model","model":"models/cube.gltf"}]}]})";
}

class RenderMoverShadowTest : public testing_support::GlSceneFixture {};

TEST_F(RenderMoverShadowTest, AMovingModelsShadowShowsInEitherCascade) {
  const MoverCase cases[] = {
      // 13 m off, but a low sun in front throws its shadow back to 9.7 m from the camera.
      {"cast from beyond the near reach into it", 180, 30, 1.0f, 5.0f, Vec3(0, 0, 0.8f), Vec3(3, 0, 0.8f)},
      // 8.8 m off, with the sun low behind the camera: the shadow runs out to 10.7 m.
      {"cast from inside the near reach out of it", 0, 15, 0.25f, 0.0f, Vec3(0, 0, 1.9f), Vec3(1.2f, 0, 1.9f)},
  };
  for (const MoverCase& c : cases) {
    SCOPED_TRACE(c.what);
    Reopen();
    if (IsSkipped()) return;
    testing_support::AddGreyCube("models/cube.gltf", c.half);
    auto roots = Load(Yard(c));
    ASSERT_EQ(roots.size(), 4u);
    engine::Transform& cube = roots[3]->transform();
    // Nudged every frame, it is drawn as a moving caster from the second frame on.
    for (int frame = 0; frame < 4; ++frame) {
      cube.setPosition(Vec3(frame % 2 ? 0.002f : 0.0f, c.half, c.z));
      Draw(1);
    }
    float sunny = Brightness(PixelAt(c.sunny));
    EXPECT_GT(sunny, 60.0f);
    EXPECT_LT(Brightness(PixelAt(c.shaded)) / sunny, 0.75f);
  }
}

}  // namespace
