// A bike and a rider from the real templates on flat ground, spawned and linked as a ride's start does,
// with the ride camera pointed at them; the real physics world, stepped headless.
#pragma once

#include <string>

#include "bike/bike_animation.h"
#include "bike/camera_fixture.h"
#include "bike/ride_test_setup.h"

namespace testing_support {

class RiderFixture : public CameraFixture {
 protected:
  // extra: more scene objects (walls) as JSON object entries, each followed by a comma.
  bool SpawnRider(const std::string& extra = "", const std::string& rider = "riders/Rider0",
                  const std::string& bike = "bikes/Bike0") {
    Clear();
    auto roots = Load(R"({"objects":[)" + extra + R"(
        {"name":"Ground","tag":"street","layer":"Track","position":[0,-0.5,0],
         "components":[{"type":"BoxCollider","size":[400,1,60]}]},
        {"name":"Main Camera","position":[-106,2,0],"components":[{"type":"Camera"},{"type":"BikeCamera"}]},
        {"name":"Ride","position":[-100,0.9,0],"components":[{"type":"RideTestSetup","bikeTemplate":")" + bike + R"(",
         "riderTemplate":")" + rider + R"(","timeReset":0}]}]})");
    if (roots.empty()) return false;
    for (auto* r : roots) spawned_.push_back(r);
    setup_ = roots.back()->GetComponent<RideTestSetup>();
    if (!setup_ || !setup_->bike || !setup_->rider) return false;
    spawned_.push_back(&setup_->bike->gameObject());
    spawned_.push_back(&setup_->rider->gameObject());
    rider_ = setup_->rider.get();
    riderBike_ = setup_->bike.get();
    return true;
  }

  // Removes what the last spawn made, so the next one rides alone.
  void Clear() {
    for (auto& o : spawned_)
      if (o) engine::Destroy(o.get());
    spawned_.clear();
    Step();
  }

  BikeAnimation& rider() { return *rider_; }
  BikeControl& riderBike() { return *riderBike_; }
  engine::Animator& animator() { return *rider_->animator; }
  engine::Transform* Bone(const std::string& path) { return rider_->transform().Find(path); }
  std::vector<engine::Rigidbody*> RagdollBodies() {
    return rider_->gameObject().GetComponentsInChildren<engine::Rigidbody>(true);
  }
  bool RagdollLive() {
    for (auto* b : RagdollBodies())
      if (b->isKinematic) return false;
    return true;
  }

 private:
  std::vector<engine::Ref<engine::GameObject>> spawned_;
  RideTestSetup* setup_ = nullptr;
  BikeAnimation* rider_ = nullptr;
  BikeControl* riderBike_ = nullptr;
};

}  // namespace testing_support
