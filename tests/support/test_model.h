// A tiny skinned glTF made in code, so model, skinning and clip tests need no art files: a root node
// "Rig" with a two-bone chain ("Hip" then "Knee", 1 m apart along +y), a skinned strip "Leg" of four
// vertices (the lower pair on Hip, the upper pair on Knee), a second, rigid mesh "Box" on a child node
// "Lamp" with an emissive material, and two clips: "Bend" turns Knee 90 degrees about z over one second
// (linear), "Lift" moves Hip up 1 m over two seconds. The buffer is embedded as base64.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/model_asset.h"

namespace testing_support {

class TestModelBuilder {
 public:
  // The glTF as JSON text, with the buffer embedded.
  static std::string Json() {
    TestModelBuilder b;
    return b.Build().dump();
  }

 private:
  std::vector<std::uint8_t> bytes_;
  nlohmann::json views_ = nlohmann::json::array();
  nlohmann::json accessors_ = nlohmann::json::array();

  template <class T>
  int View(const std::vector<T>& data) {
    while (bytes_.size() % 4) bytes_.push_back(0);
    size_t offset = bytes_.size();
    bytes_.resize(offset + data.size() * sizeof(T));
    std::memcpy(bytes_.data() + offset, data.data(), data.size() * sizeof(T));
    views_.push_back({{"buffer", 0}, {"byteOffset", offset}, {"byteLength", data.size() * sizeof(T)}});
    return static_cast<int>(views_.size()) - 1;
  }
  template <class T>
  int Accessor(const std::vector<T>& data, int componentType, const char* type, size_t count) {
    int view = View(data);
    accessors_.push_back({{"bufferView", view}, {"componentType", componentType}, {"count", count}, {"type", type}});
    return static_cast<int>(accessors_.size()) - 1;
  }

  static std::string Base64(const std::vector<std::uint8_t>& in) {
    static const char* kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < in.size(); i += 3) {
      std::uint32_t v = static_cast<std::uint32_t>(in[i]) << 16;
      if (i + 1 < in.size()) v |= static_cast<std::uint32_t>(in[i + 1]) << 8;
      if (i + 2 < in.size()) v |= in[i + 2];
      out += kDigits[(v >> 18) & 63];
      out += kDigits[(v >> 12) & 63];
      out += i + 1 < in.size() ? kDigits[(v >> 6) & 63] : '=';
      out += i + 2 < in.size() ? kDigits[v & 63] : '=';
    }
    return out;
  }

  nlohmann::json Build() {
    constexpr int kFloat = 5126, kUShort = 5123, kUByte = 5121;
    // The leg: a strip 0.2 m wide from y = 0 to y = 2, in the xy plane facing -z.
    std::vector<float> legPositions = {-0.1f, 0, 0, 0.1f, 0, 0, -0.1f, 2, 0, 0.1f, 2, 0};
    std::vector<float> legNormals = {0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1};
    std::vector<std::uint8_t> legJoints = {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    std::vector<float> legWeights = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    std::vector<std::uint16_t> legIndices = {0, 2, 1, 1, 2, 3};
    // Inverse bind: Hip at the origin, Knee 1 m up.
    std::vector<float> inverseBind = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1,
                                      1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1, 0, 1};
    std::vector<float> boxPositions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    std::vector<std::uint16_t> boxIndices = {0, 1, 2};
    // Bend: Knee about z from 0 to 90 degrees in 1 s. Lift: Hip from y 0 to 1 in 2 s.
    std::vector<float> bendTimes = {0, 1};
    std::vector<float> bendRotations = {0, 0, 0, 1, 0, 0, 0.70710678f, 0.70710678f};
    std::vector<float> liftTimes = {0, 2};
    std::vector<float> liftTranslations = {0, 0, 0, 0, 1, 0};

    int pos = Accessor(legPositions, kFloat, "VEC3", 4);
    accessors_[pos]["min"] = {-0.1, 0, 0};
    accessors_[pos]["max"] = {0.1, 2, 0};
    int nrm = Accessor(legNormals, kFloat, "VEC3", 4);
    int jnt = Accessor(legJoints, kUByte, "VEC4", 4);
    int wgt = Accessor(legWeights, kFloat, "VEC4", 4);
    int idx = Accessor(legIndices, kUShort, "SCALAR", 6);
    int ibm = Accessor(inverseBind, kFloat, "MAT4", 2);
    int boxPos = Accessor(boxPositions, kFloat, "VEC3", 3);
    accessors_[boxPos]["min"] = {0, 0, 0};
    accessors_[boxPos]["max"] = {1, 1, 0};
    int boxIdx = Accessor(boxIndices, kUShort, "SCALAR", 3);
    int bendIn = Accessor(bendTimes, kFloat, "SCALAR", 2);
    accessors_[bendIn]["min"] = {0};
    accessors_[bendIn]["max"] = {1};
    int bendOut = Accessor(bendRotations, kFloat, "VEC4", 2);
    int liftIn = Accessor(liftTimes, kFloat, "SCALAR", 2);
    accessors_[liftIn]["min"] = {0};
    accessors_[liftIn]["max"] = {2};
    int liftOut = Accessor(liftTranslations, kFloat, "VEC3", 2);

    nlohmann::json gltf;
    gltf["asset"] = {{"version", "2.0"}};
    gltf["scene"] = 0;
    gltf["scenes"] = {{{"nodes", {0}}}};
    // 0 Rig, 1 Hip, 2 Knee, 3 Leg (skinned mesh), 4 Lamp (rigid mesh, child of Knee).
    gltf["nodes"] = {
        {{"name", "Rig"}, {"children", {1, 3}}},
        {{"name", "Hip"}, {"children", {2}}},
        {{"name", "Knee"}, {"translation", {0, 1, 0}}, {"children", {4}}},
        {{"name", "Leg"}, {"mesh", 0}, {"skin", 0}},
        {{"name", "Lamp"}, {"translation", {0.5, 0, 0}}, {"mesh", 1}},
    };
    gltf["meshes"] = {
        {{"name", "LegMesh"},
         {"primitives",
          {{{"attributes", {{"POSITION", pos}, {"NORMAL", nrm}, {"JOINTS_0", jnt}, {"WEIGHTS_0", wgt}}},
            {"indices", idx},
            {"material", 0}}}}},
        {{"name", "BoxMesh"}, {"primitives", {{{"attributes", {{"POSITION", boxPos}}}, {"indices", boxIdx}, {"material", 1}}}}},
    };
    gltf["materials"] = {
        {{"name", "Suit"}, {"pbrMetallicRoughness", {{"baseColorFactor", {0.25, 0.25, 1.0, 1.0}}, {"metallicFactor", 0.0}, {"roughnessFactor", 0.5}}}},
        {{"name", "Glow"}, {"emissiveFactor", {1.0, 0.25, 0.0}}, {"pbrMetallicRoughness", {{"metallicFactor", 1.0}}}},
    };
    gltf["skins"] = {{{"name", "Body"}, {"joints", {1, 2}}, {"inverseBindMatrices", ibm}, {"skeleton", 1}}};
    gltf["animations"] = {
        {{"name", "Bend"},
         {"samplers", {{{"input", bendIn}, {"output", bendOut}, {"interpolation", "LINEAR"}}}},
         {"channels", {{{"sampler", 0}, {"target", {{"node", 2}, {"path", "rotation"}}}}}}},
        {{"name", "Lift"},
         {"samplers", {{{"input", liftIn}, {"output", liftOut}, {"interpolation", "LINEAR"}}}},
         {"channels", {{{"sampler", 0}, {"target", {{"node", 1}, {"path", "translation"}}}}}}},
    };
    gltf["bufferViews"] = views_;
    gltf["accessors"] = accessors_;
    gltf["buffers"] = {{{"byteLength", bytes_.size()}, {"uri", "data:application/octet-stream;base64," + Base64(bytes_)}}};
    return gltf;
  }
};

// Reads the test model and adds it to the current Engine's model library under path, so scene data can name
// it; false, with the reader's words in error, when it does not read.
inline bool AddTestModel(const std::string& path, std::string& error) {
  std::string text = TestModelBuilder::Json();
  std::vector<std::uint8_t> bytes(text.begin(), text.end());
  auto asset = engine::ReadGltfModelFromMemory(bytes, path, error);
  if (!asset) return false;
  engine::ModelLibrary::Get().Add(path, asset);
  return true;
}

}  // namespace testing_support
