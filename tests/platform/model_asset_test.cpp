// Reading glTF into the model record: what comes through, and what a broken or hostile file is refused for.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/model_asset.h"
#include "support/scene_fixture.h"
#include "support/test_model.h"

namespace {

using engine::AnimationChannel;
using engine::ModelAsset;
using engine::Vec3;
using testing_support::TestModelBuilder;

// Runs the reader on text held in memory, so a test can alter the JSON without touching the disk.
// The name passed here is the one the reader's errors must start with.
std::shared_ptr<ModelAsset> Read(const std::string& text, std::string& error) {
  std::vector<std::uint8_t> bytes(text.begin(), text.end());
  return engine::ReadGltfModelFromMemory(bytes, "test.gltf", error);
}

TEST(ModelAsset, NodesSkinMaterialsAndClipsComeThrough) {
  std::string error;
  auto model = Read(TestModelBuilder::Json(), error);
  ASSERT_TRUE(model) << error;

  ASSERT_EQ(model->nodes.size(), 5u);
  int knee = model->FindNode("Knee"), hip = model->FindNode("Hip"), lamp = model->FindNode("Lamp");
  // A failed lookup would be negative and, cast to size_t, become a huge index, so the test stops
  // here before the knee is used as one.
  ASSERT_GE(knee, 0);
  EXPECT_EQ(model->nodes[static_cast<size_t>(knee)].parent, hip);
  EXPECT_EQ(model->nodes[static_cast<size_t>(lamp)].parent, knee);
  EXPECT_EQ(model->roots, std::vector<int>{0});
  // x is mirrored into our left-handed world: the lamp at glTF x = +0.5 sits at -0.5.
  EXPECT_FLOAT_EQ(model->nodes[static_cast<size_t>(lamp)].translation.x, -0.5f);

  const auto& leg = model->meshes[0].primitives[0];
  ASSERT_TRUE(leg.skinned());
  // A vertex names its joint by position in the skin's list, not by node index. The third vertex's
  // 1 therefore means the second entry of the joints checked below, the knee.
  EXPECT_EQ(leg.joints[2][0], 1);
  EXPECT_EQ(leg.indices.size(), 6u);
  EXPECT_FLOAT_EQ(leg.boundsMax.y, 2.0f);

  ASSERT_EQ(model->skins.size(), 1u);
  EXPECT_EQ(model->skins[0].joints, (std::vector<int>{hip, knee}));
  // Column 3 of the matrix is its translation. The knee rests one unit up, so its inverse bind
  // moves a vertex down by one.
  EXPECT_FLOAT_EQ(model->skins[0].inverseBind[1][3].y, -1.0f);

  ASSERT_EQ(model->materials.size(), 2u);
  // Linear factors become sRGB: 0.25 is 0.5 on screen.
  EXPECT_NEAR(model->materials[0].baseColor.r, 0.5f, 1e-5f);
  EXPECT_NEAR(model->materials[0].roughness, 0.5f, 1e-6f);
  EXPECT_NEAR(model->materials[1].emissive.g, 0.5f, 1e-5f);
  EXPECT_FLOAT_EQ(model->materials[1].metallic, 1.0f);

  int bend = model->FindAnimation("Bend");
  ASSERT_GE(bend, 0);
  const auto& clip = model->animations[static_cast<size_t>(bend)];
  EXPECT_FLOAT_EQ(clip.duration, 1.0f);
  ASSERT_EQ(clip.channels.size(), 1u);
  EXPECT_EQ(clip.channels[0].node, knee);
  // The path decides how the channel's values are read, here as quaternions. These store the sine
  // of half the angle, so the 90 degree bend shows up as sin 45 = 0.7071 in the second key.
  EXPECT_EQ(clip.channels[0].path, AnimationChannel::Path::Rotation);
  // A turn about z in glTF is a turn the other way about z once x is mirrored.
  EXPECT_NEAR(clip.channels[0].values[1].z, -0.70710678f, 1e-6f);
  EXPECT_FLOAT_EQ(model->animations[static_cast<size_t>(model->FindAnimation("Lift"))].duration, 2.0f);
}

// Each broken file is refused with the phase and item at fault, never read out of bounds.
TEST(ModelAsset, BrokenFilesAreRefusedWithWhere) {
  struct Case {
    const char* what;
    // A plain function pointer, so the edits below must be lambdas without captures.
    void (*breakIt)(nlohmann::json&);
    const char* message;
  };
  // Each edit must reach the check it is meant for. The joint case also cuts accessor 5 to one
  // entry to go with its single joint, so that the joint number is what gets reported. In the loop
  // case node 1 already has a parent, so the loop surfaces as a second parent.
  const Case cases[] = {
      {"index past the vertices", [](nlohmann::json& g) { g["accessors"][4]["count"] = 9; }, "accessor 4"},
      {"accessor past its view", [](nlohmann::json& g) { g["accessors"][0]["count"] = 400; }, "reaches past"},
      {"joint not in the skin",
       [](nlohmann::json& g) { g["skins"][0]["joints"] = {1}; g["accessors"][5]["count"] = 1; }, "joint 1 of 1"},
      {"node loop", [](nlohmann::json& g) { g["nodes"][4]["children"] = {1}; }, "more than one parent"},
      {"missing mesh", [](nlohmann::json& g) { g["nodes"][3]["mesh"] = 7; }, "no mesh 7"},
      {"clip on a missing node",
       [](nlohmann::json& g) { g["animations"][0]["channels"][0]["target"]["node"] = 40; }, "animation 0 'Bend'"},
      {"keys and values disagree", [](nlohmann::json& g) { g["animations"][0]["samplers"][0]["output"] = 0; },
       "components"},
      {"buffer outside the assets",
       [](nlohmann::json& g) { g["buffers"][0]["uri"] = "../../../etc/passwd"; }, "buffers"},
  };
  for (const Case& c : cases) {
    // Parsed anew for each case, so one case's damage never carries over into the next.
    nlohmann::json gltf = nlohmann::json::parse(TestModelBuilder::Json());
    c.breakIt(gltf);
    std::string error;
    EXPECT_FALSE(Read(gltf.dump(), error)) << c.what;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    // Searching backwards from position 0 can match only at the very start, so this demands that
    // the error begins with the file's name.
    EXPECT_EQ(error.rfind("test.gltf", 0), 0u) << c.what << ": " << error;
  }
}

TEST(ModelAsset, PathsStayInsideTheAssetsFolder) {
  namespace fs = std::filesystem;
  // The process id keeps test processes running at the same time out of each other's folders.
  fs::path root = fs::temp_directory_path() / ("model_paths_" + std::to_string(::getpid()));
  fs::create_directories(root / "assets" / "models");
  // A valid model, placed outside the assets folder, so a refusal can only come from where it lies
  // and not from what it holds.
  std::ofstream(root / "secret.gltf") << TestModelBuilder::Json();
  std::ofstream(root / "assets" / "models" / "leg.gltf") << TestModelBuilder::Json();
  // The link's own path has no ".." and lies inside the folder. Only following it to its target
  // shows that it leads out.
  fs::create_symlink(root / "secret.gltf", root / "assets" / "models" / "link.gltf");
  std::string assets = (root / "assets").string();

  std::string resolved, error;
  EXPECT_TRUE(engine::ResolveAssetPath(assets, "models/leg.gltf", resolved, error)) << error;
  // One path for each way out: absolute, straight up, up by way of a subfolder, and through a
  // link. In the third, "models" is entered and two levels are left, which ends beside the assets
  // folder. The empty path names no file and is refused too.
  for (const char* bad : {"/etc/passwd", "../secret.gltf", "models/../../secret.gltf", "models/link.gltf", ""}) {
    EXPECT_FALSE(engine::ResolveAssetPath(assets, bad, resolved, error)) << bad;
  }

  engine::Engine engine(engine::EngineOptions{assets, true});
  // The engine takes ownership of the library. Get is given no folder or engine, so the library
  // has to be installed before it is called.
  engine.Install(std::make_unique<engine::ModelLibrary>(assets), {});
  auto& library = engine::ModelLibrary::Get();
  auto leg = library.Load("models/leg.gltf", error);
  ASSERT_TRUE(leg) << error;
  // Compares the handles and not the contents: a second read of the same file would give an equal
  // model but a different pointer.
  EXPECT_EQ(library.Load("models/leg.gltf", error), leg);  // read once, shared
  EXPECT_FALSE(library.Load("models/link.gltf", error));
  EXPECT_NE(error.find("outside"), std::string::npos) << error;
  // Comes last because the loads above read from this folder. Removing the link does not follow it
  // to its target.
  fs::remove_all(root);
}

}  // namespace

namespace {

// The shipped art reads back with the parts the templates, the rider and the effects name.
TEST(ModelAsset, ShippedBikesAndRidersHaveTheirNamedPartsSkinAndClips) {
  engine::Engine engine;
  // Uses the engine's default asset folder, so this test depends on the real model files being
  // there, unlike the ones above that build their own.
  engine.Install(std::make_unique<engine::ModelLibrary>(engine.options().assetDir), {});
  auto& library = engine::ModelLibrary::Get();
  std::string error;
  for (const char* bike : {"models/bike_sport.glb", "models/bike_dirt.glb", "models/bike_cruiser.glb",
                           "models/bike_street.glb", "models/bike_police.glb"}) {
    auto model = library.Load(bike, error);
    ASSERT_TRUE(model) << error;
    for (const char* part : {"Body", "Handlebar", "AxleFront", "WheelFront", "AxleBack", "WheelBack", "RightHand",
                             "LeftHand", "RightFoot", "LeftFoot", "Seat", "HeadlightPoint", "BrakeLightPoint",
                             "ExhaustLeft", "ExhaustRight"})
      EXPECT_GE(model->FindNode(part), 0) << bike << " has no " << part;
    int wheel = model->FindNode("WheelBack");
    ASSERT_GE(wheel, 0);
    // As a child of the axle, the wheel follows whatever moves the axle and can still turn by
    // itself.
    EXPECT_EQ(model->nodes[static_cast<size_t>(wheel)].parent, model->FindNode("AxleBack")) << bike;
    EXPECT_FALSE(model->meshes.empty()) << bike;
  }
  for (const char* rider : {"models/rider_0.glb", "models/rider_1.glb", "models/rider_2.glb"}) {
    auto model = library.Load(rider, error);
    ASSERT_TRUE(model) << error;
    // Stops here on a mismatch, because the next checks index the first skin.
    ASSERT_EQ(model->skins.size(), 1u) << rider;
    EXPECT_EQ(model->skins[0].joints.size(), 20u) << rider;
    int hips = model->FindNode("Hips");
    ASSERT_GE(hips, 0) << rider;
    // The skin lists node indices, so the hips are looked up by name first and that index is then
    // searched for among the joints.
    EXPECT_NE(std::find(model->skins[0].joints.begin(), model->skins[0].joints.end(), hips),
              model->skins[0].joints.end());
    for (const char* clip : {"Ride", "LeanLeft", "LeanRight", "FootDown", "Air", "LookBack", "Walk", "Idle"}) {
      int index = model->FindAnimation(clip);
      ASSERT_GE(index, 0) << rider << " has no clip " << clip;
      // Finding a clip by name does not show that it holds any motion; the length check catches
      // one that came through empty or as a single pose.
      EXPECT_GT(model->animations[static_cast<size_t>(index)].duration, 0.5f) << rider << " " << clip;
    }
    // A file can carry a skin that no mesh uses, so at least one primitive must have joint data of
    // its own.
    bool weighted = false;
    for (const auto& mesh : model->meshes)
      for (const auto& p : mesh.primitives) weighted = weighted || p.skinned();
    EXPECT_TRUE(weighted) << rider;
  }
  // Every file of the kit reads.
  for (const auto& entry : std::filesystem::directory_iterator(engine.options().assetDir + "/models")) {
    // Rebuilt relative to the assets folder, the form Load takes; the iterator's own path already
    // includes that folder.
    std::string name = "models/" + entry.path().filename().string();
    // Whatever lies directly in the folder is tried, so a file there that is not a readable model
    // fails the test.
    EXPECT_TRUE(library.Load(name, error)) << error;
  }
}

}  // namespace
