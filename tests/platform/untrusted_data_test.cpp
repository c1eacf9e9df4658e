// Scenes, templates and build lists from a modder or a broken download: each bad file is refused with a
// message naming the file, the object and the field, and nothing of it remains; nothing crashes or escapes the
// assets folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/game_components.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/json_record.h"
#include "platform/render.h"
#include "platform/scenes.h"

namespace {

// Each test writes damaged files into a folder of its own, has a headless engine load them, and
// judges the outcome by what comes back and by the last line in the scripted device's log. The
// constructor makes the folder and the engine, and the destructor takes both away. Scene and
// Template put text where the engine looks for a name. ExpectRefused then loads the scene, looks
// for every expected part in that one log line and demands an empty world. So a refusal has to be
// the last thing logged.
class UntrustedDataTest : public ::testing::Test {
 protected:
  UntrustedDataTest() : dir_(std::filesystem::temp_directory_path() / ("untrusted_" + std::to_string(::getpid()))) {
    // Process ids come round again, so files left by an earlier run under the same number are
    // cleared before the engine can see them.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "scenes");
    std::filesystem::create_directories(dir_ / "templates");
    engine::EngineOptions options;
    options.assetDir = dir_.string();
    options.headless = true;
    engine_ = std::make_unique<engine::Engine>(options);
    app::RegisterGameComponents(engine_->components());
    engine_->SetDevice(std::make_unique<engine::ScriptedDevice>());
  }
  ~UntrustedDataTest() override {
    // Members outlive the destructor's body, so without this reset the folder would vanish while
    // the engine still exists.
    engine_.reset();
    std::filesystem::remove_all(dir_);
  }
  // The temporary stream closes at the end of its statement, so the whole text is on disk when the
  // engine reads it. Binary mode keeps line ends as given, which the line and column checks rely
  // on.
  void WriteFile(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }
  void Scene(const std::string& name, const std::string& text) { WriteFile(dir_ / "scenes" / (name + ".json"), text); }
  void Template(const std::string& name, const std::string& text) {
    WriteFile(dir_ / "templates" / (name + ".json"), text);
  }
  // The cast holds because the constructor installs a ScriptedDevice. The reference points into
  // the device's own list, so fetch it again after anything that may log. The empty string is
  // static so that a reference to it stays valid.
  const std::string& LastLog() {
    static const std::string none;
    auto& lines = static_cast<engine::ScriptedDevice&>(engine_->device()).logLines;
    return lines.empty() ? none : lines.back();
  }
  // Refused with a message holding every part, and nothing of the file left in the world.
  void ExpectRefused(const std::string& scene, std::initializer_list<const char*> parts) {
    EXPECT_FALSE(engine_->scenes().LoadSceneNow(scene)) << scene;
    for (const char* part : parts) EXPECT_NE(LastLog().find(part), std::string::npos) << part << " in: " << LastLog();
    EXPECT_EQ(engine_->world().objectCount(), 0u) << scene;
  }

  std::filesystem::path dir_;
  std::unique_ptr<engine::Engine> engine_;
};

// Pastes the component text in unparsed, two objects deep, so that a message has a real path,
// Bike/Part, to give.
std::string WithComponent(const std::string& component) {
  return R"({"objects":[{"name":"Bike","children":[{"name":"Part","components":[)" + component + "]}]}]}";
}

TEST_F(UntrustedDataTest, ComponentDataOutsideWhatTheEngineCanBuildIsRefused) {
  struct Case {
    const char* component;
    std::initializer_list<const char*> parts;
  };
  // 4294967296 is 2^32: cut to 32 bits it would become 0, a valid shape, so the check must come
  // before any narrowing. 2147483647 fits an int and fails only on the field's own limit. The last
  // case fills in wheelFront and must still be refused for AxleBack.
  const Case cases[] = {
      {R"({"type":"MeshCollider","shape":99})", {"Bike/Part", "MeshCollider", "field 'shape'", "from 0 to 5"}},
      {R"({"type":"MeshCollider","shape":-1})", {"field 'shape'", "from 0 to 5"}},
      {R"({"type":"MeshRenderer","shape":4294967296})", {"field 'shape'"}},
      {R"({"type":"Light","lightType":7})", {"field 'lightType'"}},
      {R"({"type":"ParticleSystem","maxParticles":2147483647})", {"field 'maxParticles'", "from 0 to 100000"}},
      {R"({"type":"BikeControl"})", {"Bike/Part", "BikeControl", "wheelFront"}},
      {R"({"type":"BikeControl","bikeWheels":{"wheels":{"wheelFront":"Bike/Part"}}})", {"AxleBack"}},
  };
  for (const auto& c : cases) {
    Scene("Case", WithComponent(c.component));
    ExpectRefused("Case", c.parts);
    EXPECT_NE(LastLog().find("Case.json"), std::string::npos) << LastLog();
  }
}

TEST_F(UntrustedDataTest, AFieldsNameIsGivenOnce) {
  Scene("Case", WithComponent(R"({"type":"ParticleSystem","maxParticles":"many"})"));
  ExpectRefused("Case", {"field 'maxParticles'"});
  const std::string& line = LastLog();
  // The first and last places found are the same only when the name occurs once. ExpectRefused has
  // already shown that it occurs, otherwise two npos results would compare equal.
  EXPECT_EQ(line.find("maxParticles"), line.rfind("maxParticles")) << line;
}

TEST_F(UntrustedDataTest, TemplatesThatIncludeThemselvesAndDeepNestingAreRefused) {
  Template("Loop", R"({"name":"Loop","children":[{"template":"Loop"}]})");
  Template("Ping", R"({"name":"Ping","children":[{"template":"Pong"}]})");
  Template("Pong", R"({"name":"Pong","children":[{"template":"Ping"}]})");
  Scene("Direct", R"({"objects":[{"template":"Loop"}]})");
  // The child has a template but no name, and the message lists it as GameObject under Loop.
  ExpectRefused("Direct", {"Loop.json", "object 'Loop/GameObject'", "field 'template'", "'Loop' includes itself"});
  Scene("Indirect", R"({"objects":[{"template":"Ping"}]})");
  ExpectRefused("Indirect", {"'Ping' includes itself", "Ping > Pong > Ping"});

  // 20,000 levels of children: refused by the file's reader and, for data built in memory, by the builder.
  std::string deep;
  // Each level opens an object and an array, so the brackets nest 40,000 deep around the innermost
  // empty object.
  for (int i = 0; i < 20000; ++i) deep += R"({"name":"n","children":[)";
  deep += "{}";
  for (int i = 0; i < 20000; ++i) deep += "]}";
  Scene("Deep", R"({"objects":[)" + deep + "]}");
  ExpectRefused("Deep", {"Deep.json", "nested more than"});
  // Parsed directly and not through a scene file, so the data reaches the builder and meets the
  // builder's own depth limit.
  engine::Json inMemory = engine::Json::parse(R"({"objects":[)" + deep + "]}");
  int handle = engine_->world().CreateScene("Deep", -1);
  try {
    engine::BuildSceneObjects(engine_->world(), inMemory, handle, "deep.json");
    ADD_FAILURE() << "20,000 levels were built";
  } catch (const engine::DataError& e) {
    EXPECT_NE(std::string(e.what()).find("nested more than 100 deep"), std::string::npos) << e.what();
  }
  EXPECT_EQ(engine_->world().objectCount(), 0u);
}

TEST_F(UntrustedDataTest, NamesFromDataStayInsideTheAssetsFolder) {
  // The targets really exist, so a refusal comes from the check on the name and not from a file
  // that isn't there.
  WriteFile(dir_ / "outside.json", R"({"name":"Outside"})");
  WriteFile(dir_ / "scenes" / "outside.json", R"({"objects":[]})");
  std::filesystem::create_symlink("/dev/zero", dir_ / "templates" / "zero.json");
  // The target lies in the asset root, one level above templates, and still counts as outside.
  std::filesystem::create_symlink(dir_ / "outside.json", dir_ / "templates" / "link.json");
  ASSERT_EQ(mkfifo((dir_ / "templates" / "pipe.json").c_str(), 0600), 0);  // reading it would wait for ever
  struct Case {
    std::string name;
    const char* why;
  };
  // The length 17 keeps the NUL and the text behind it; built from the bare literal, the string
  // would end at "ok".
  const Case cases[] = {
      {"../outside", "leads out of the assets folder"},
      {"../../templates/../outside", "leads out of the assets folder"},
      {(dir_ / "outside").string(), "absolute path"},
      {std::string("ok\0/../../outside", 17), "NUL"},
      {"", "empty name"},
      {"zero", "leads out of the assets folder"},
      {"pipe", "not a regular file"},
      {"link", "leads out of the assets folder"},
  };
  for (const auto& c : cases) {
    // Built as data and dumped, so the NUL is written as an escape and reaches the loader intact.
    engine::Json scene{{"objects", engine::Json::array({engine::Json{{"template", c.name}}})}};
    Scene("Case", scene.dump());
    ExpectRefused("Case", {"Case.json", c.why});
    EXPECT_EQ(engine_->templates().Get(c.name), nullptr);
  }
  // Scene names take the same road, from the build list and from code.
  EXPECT_FALSE(engine_->scenes().LoadSceneNow("../outside"));
  EXPECT_NE(LastLog().find("leads out"), std::string::npos) << LastLog();
  // Menu is entry 0. Entry 1 leaves the scenes folder and comes back to a file that exists, and is
  // refused all the same.
  WriteFile(dir_ / "build.json", R"(["Menu", "../scenes/outside"])");
  EXPECT_FALSE(engine_->scenes().LoadBuildList((dir_ / "build.json").string()));
  EXPECT_NE(LastLog().find("entry 1"), std::string::npos) << LastLog();
}

TEST_F(UntrustedDataTest, SyntaxErrorsGiveLineAndColumnAndAnEmptyBuildListNamesItsFile) {
  // Columns count from 1: on the third line the 2 stands in column 20 and the 3, where a comma or
  // bracket was due, in column 22.
  Scene("Typo", "{\"objects\": [\n  {\"name\": \"A\",\n   \"position\": [1, 2 3]}\n]}");
  ExpectRefused("Typo", {"Typo.json", "line 3, column 22"});
  Template("Typo", "{\"name\": \"T\",\n\"children\": [}");
  EXPECT_EQ(engine_->templates().Get("Typo"), nullptr);
  EXPECT_NE(LastLog().find("line 2, column 14"), std::string::npos) << LastLog();
  // A number no type can hold (found by the script fuzz target) is a refusal too, not an escaped exception.
  std::string error;
  // The largest double is about 1.8e308, so 1e400 overflows. The caller gets a null value and a
  // filled error text.
  EXPECT_TRUE(engine::ParseJsonText(R"([{"wait": 1e400}])", error).is_null());
  EXPECT_NE(error.find("1e400"), std::string::npos) << error;
  WriteFile(dir_ / "build.json", "[]");
  EXPECT_FALSE(engine_->scenes().LoadBuildList((dir_ / "build.json").string()));
  EXPECT_NE(LastLog().find("build.json names no scene"), std::string::npos) << LastLog();
  // The second line has six characters, so column 7 is the end of the text, where the closing
  // bracket is missing.
  WriteFile(dir_ / "build.json", "[\"Menu\",\n\"Ride\"");
  EXPECT_FALSE(engine_->scenes().LoadBuildList((dir_ / "build.json").string()));
  EXPECT_NE(LastLog().find("line 2, column 7"), std::string::npos) << LastLog();
}

struct StoredShape {
  engine::MeshShape shape = engine::MeshShape::Box;
  template <class V>
  void Visit(V& v) {
    v("shape", shape);
  }
};

TEST_F(UntrustedDataTest, StoredEnumerationsAreRangeChecked) {
  using Stored = StoredShape;
  // 5 is the last value accepted and 6 the first refused; 4294967296 again catches a cut to 32
  // bits.
  EXPECT_TRUE(engine::FromJson<Stored>(R"({"shape":5})"));
  for (const char* bad : {R"({"shape":6})", R"({"shape":-1})", R"({"shape":4294967296})", R"({"shape":1e3})"})
    EXPECT_FALSE(engine::FromJson<Stored>(bad)) << bad;
}

}  // namespace
