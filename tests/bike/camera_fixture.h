// A bike from the real templates with the ride camera and a dashboard, set up as a ride does it.
#pragma once

#include <string>

#include "bike/bike_camera.h"
#include "bike/bike_fixture.h"
#include "platform/input.h"
#include "platform/ui.h"

namespace testing_support {

// Writes keys the way an input source does, at the start of the frame, so "pressed this frame" works.
class KeyScript final : public engine::Subsystem {
 public:
  void Set(engine::Key key, bool down) { pending_.push_back({key, down}); }
  void RunPhase(engine::FramePhase phase, engine::Engine& engine) override {
    if (phase != engine::FramePhase::Input) return;
    for (auto [key, down] : pending_) engine.input().SetKey(key, down);
    pending_.clear();
  }

 private:
  std::vector<std::pair<engine::Key, bool>> pending_;
};

class CameraFixture : public BikeFixture {
 protected:
  // The main camera with its dashboard and the riding controls, pointed at a freshly spawned bike.
  CameraFixture() : keys_(engine().Install(std::make_unique<KeyScript>(), {engine::FramePhase::Input})) {}

  BikeCamera* SpawnBikeAndCamera(const std::string& templ = "bikes/Bike0", const std::string& cameraFields = "") {
    if (!SpawnBike(templ)) return nullptr;
    bike().controlMode = ControlMode::touch;
    bike().activeControl = true;
    std::string json = R"({"objects":[
      {"name":"Main Camera","position":[-5006,2,0],"components":[{"type":"Camera"},
        {"type":"BikeCamera")" + cameraFields + R"(,"BikeUI":{"tachometerNeedle":"Dash/Gauge/Needle",
         "barShiftGUI":"Dash/Nitro","speedText":"Dash/Speed","GearText":"Dash/Gear"}},{"type":"RidingKeys"}]},
      {"name":"Dash","components":[{"type":"Canvas"}],"children":[
        {"name":"Gauge","components":[{"type":"RectTransform"},{"type":"Image","sprite":"gauge"}],"children":[
          {"name":"Needle","components":[{"type":"RectTransform"},{"type":"Image","sprite":"needle"}]}]},
        {"name":"Nitro","components":[{"type":"RectTransform"},{"type":"Image","imageType":1,"fillAmount":0}]},
        {"name":"Speed","components":[{"type":"RectTransform"},{"type":"Text"}]},
        {"name":"Gear","components":[{"type":"RectTransform"},{"type":"Text"}]},
        {"name":"Gas","components":[{"type":"RectTransform"},{"type":"Image"},{"type":"Button",
          "onDown":[{"target":"Main Camera","component":"BikeCamera","method":"BikeAccelForward","argument":1}],
          "onUp":[{"target":"Main Camera","component":"BikeCamera","method":"BikeAccelForward","argument":0}]}]}
      ]}]})";
    auto roots = AddObjects(json);
    if (roots.empty()) return nullptr;
    camera_ = roots[0]->GetComponent<BikeCamera>();
    camera_->SetupCamera(&bike().transform(), nullptr);
    return camera_;
  }

  // More objects in the scene that is already loaded.
  std::vector<engine::GameObject*> AddObjects(const std::string& json) {
    try {
      return engine::BuildSceneObjects(world(), engine::Json::parse(json), world().activeScene().handle, "Extra.json");
    } catch (const engine::DataError& e) {
      ADD_FAILURE() << e.what();
      return {};
    }
  }

  BikeCamera& cam() { return *camera_; }
  engine::Transform& camTransform() { return camera_->transform(); }

  // A key held down for one frame, then let go for one frame.
  void Tap(engine::Key key) {
    Hold(key, true);
    Step();
    Hold(key, false);
    Step();
  }
  // From the next frame on.
  void Hold(engine::Key key, bool down) { keys_.Set(key, down); }

 private:
  KeyScript& keys_;
  BikeCamera* camera_ = nullptr;
};

}  // namespace testing_support
