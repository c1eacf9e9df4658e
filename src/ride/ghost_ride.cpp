#include "ride/ghost_ride.h"

#include <algorithm>
#include <cstring>
#include <typeinfo>

#include "bike/bike_control.h"
#include "core/config.h"
#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/physics.h"
#include "platform/prefs.h"
#include "platform/time.h"
#include "ride/finish_zone.h"
#include "ride/gameplay_manager.h"
#include "ride/ghost_store.h"
#include "ride/ghost_switch.h"
#include "ride/level_free_manager.h"
#include "ride/physic_motor.h"
#include "ride/ride_progress.h"
#include "ride/ride_session.h"
#include "ride/ui_game_manager.h"

bool GhostRide::ShownSetting() { return engine::Prefs::GetInt(kShownKey, 1) != 0; }
void GhostRide::SetShownSetting(bool shown) { engine::Prefs::SetInt(kShownKey, shown ? 1 : 0); }

std::uint64_t GhostRide::LevelStamp(const engine::GameObject& level) {
  std::uint64_t h = 1469598103934665603ull;  // FNV-1a over the bytes of each collider's placement
  auto mix = [&h](const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
  };
  for (const engine::Collider* c : level.GetComponentsInChildren<engine::Collider>(true)) {
    // Things that move (bottles to knock over) are not the track, and stand wherever the clock left them.
    if (c->gameObject().GetComponentInParent<engine::Rigidbody>()) continue;
    const engine::Transform& t = c->transform();
    const float placement[] = {t.position().x, t.position().y, t.position().z, t.rotation().w, t.rotation().x,
                               t.rotation().y, t.rotation().z, t.lossyScale().x, t.lossyScale().y, t.lossyScale().z};
    mix(placement, sizeof placement);
    const char* kind = typeid(*c).name();
    mix(kind, std::strlen(kind));
    mix(&c->center, sizeof c->center);
    if (const auto* box = dynamic_cast<const engine::BoxCollider*>(c)) mix(&box->size, sizeof box->size);
    const bool trigger = c->isTrigger;
    mix(&trigger, sizeof trigger);
  }
  return h;
}

void GhostRide::Start() {
  shown_ = ShownSetting();
  Attach();
  LoadBest();
  if (UIGameManager* hud = Config::uiGameManager.get(); hud && hud->UISetting) GhostSwitch::AddTo(*hud->UISetting, *this);
}

void GhostRide::Attach() {
  GameplayManager* gameplay = Config::gameplayManager.get();
  bike_ = gameplay ? gameplay->Bike.get() : nullptr;
  progress_ = GetComponent<RideProgress>();
  if (!bike_) return;
  // The bike's model and the rider seated on it (and anything else drawn on the bike).
  for (engine::Model* m : bike_->gameObject().GetComponentsInChildren<engine::Model>()) {
    if (!m->asset() || m->model.empty()) continue;
    tracked_.push_back(m);
    recorded_.tracks.push_back({m->model, m->nodeCount()});
  }
  recorded_.fixedStep = engine::Time::fixedDeltaTime();
  if (LevelFreeManager* levels = Config::levelManager.get(); levels && levels->CurrentItemlevel())
    recorded_.levelStamp = LevelStamp(levels->CurrentItemlevel()->gameObject());
  const auto steps = static_cast<std::size_t>(kRecordSeconds / recorded_.fixedStep);
  recorded_.poses.reserve(steps * recorded_.stride());
}

void GhostRide::Record() {
  const std::size_t stride = recorded_.stride(), start = recorded_.poses.size();
  // A model that has gone (a rider thrown off) keeps its last pose, so every step holds every track.
  auto kept = [&](std::size_t entry) { return start >= stride ? recorded_.poses[start - stride + entry] : GhostPose{}; };
  std::size_t e = 0;
  for (std::size_t t = 0; t < tracked_.size(); ++t) {
    const engine::Model* m = tracked_[t].get();
    recorded_.poses.push_back(m ? GhostPose{m->transform().position(), m->transform().rotation()} : kept(e));
    ++e;
    for (int i = 0; i < recorded_.tracks[t].nodes; ++i, ++e) {
      const engine::Transform* node = m ? m->node(i) : nullptr;
      recorded_.poses.push_back(node ? GhostPose{node->localPosition(), node->localRotation()} : kept(e));
    }
  }
}

// At each physics step, before it is simulated: the player's bike stands as the last step left it, and the
// ghost is set to head for the best ride's pose after the coming step.
void GhostRide::FixedUpdate() {
  const long clock = progress_ ? progress_->steps() : 0;
  if (bike_ && !tracked_.empty() && recorded_.steps() < GhostPoses::kMaxSteps) {
    if (!clockSeen_ && clock > 0) {
      clockSeen_ = true;
      recorded_.clockOffset = static_cast<long>(stepsSeen_) - clock;
    }
    Record();
  }
  if (ghost_) {
    // Before the clock runs the ghost waits at the start as the best ride did; with the clock it keeps to
    // the clock, so a ride resumed at a checkpoint finds it where it was at that time. Once this ride is
    // over (the finish or a dead zone stops the clock) it rides on to its own finish.
    const bool over = (Config::finishZone && Config::finishZone->Win) || (Config::physicMotor && Config::physicMotor->Dead);
    long at = over        ? static_cast<long>(ghostStep_)
              : clock > 0 ? best_.clockOffset + clock
                          : std::min(static_cast<long>(stepsSeen_), best_.clockOffset);
    const std::size_t next = static_cast<std::size_t>(std::max(at, 0L)) + 1;
    ghostMoved_ = next != ghostStep_;
    ghostStep_ = next;
  }
  ++stepsSeen_;
}

void GhostRide::LateUpdate() {
  if (!ghost_) return;
  const bool visible = ghostVisible();
  if (ghost_->activeSelf() != visible) ghost_->SetActive(visible);
  if (!visible) return;
  const engine::Clock& clock = engine::Engine::current().clock();
  float alpha = static_cast<float>((clock.time() - clock.fixedTime()) / clock.fixedDeltaTime());
  alpha = ghostMoved_ ? std::clamp(alpha, 0.0f, 1.0f) : 1.0f;
  Place(ghostStep_ > 0 ? ghostStep_ - 1 : 0, ghostStep_, alpha);
}

bool GhostRide::ghostVisible() const { return ghost_ && shown_ && ghostStep_ < best_.steps(); }

void GhostRide::SetShown(bool shown) {
  shown_ = shown;
  SetShownSetting(shown);
  LateUpdate();
}

void GhostRide::Place(std::size_t from, std::size_t to, float alpha) {
  std::span<const GhostPose> a = best_.Step(from), b = best_.Step(to);
  if (a.empty() || b.empty()) return;
  auto mix = [alpha](const GhostPose& p, const GhostPose& q) {
    return GhostPose{glm::mix(p.position, q.position, alpha), glm::normalize(glm::slerp(p.rotation, q.rotation, alpha))};
  };
  std::size_t e = 0;
  for (std::size_t t = 0; t < ghostModels_.size(); ++t) {
    engine::Model& m = *ghostModels_[t];
    const GhostPose root = mix(a[e], b[e]);
    m.transform().SetPositionAndRotation(root.position, root.rotation);
    ++e;
    for (int i = 0; i < best_.tracks[t].nodes; ++i, ++e) {
      if (engine::Transform* node = m.node(i)) {
        const GhostPose local = mix(a[e], b[e]);
        node->setLocalPosition(local.position);
        node->setLocalRotation(local.rotation);
      }
    }
  }
}

void GhostRide::LoadBest() {
  LevelFreeManager* levels = Config::levelManager.get();
  if (!bike_ || !levels || ghost_) return;
  const MODE mode = levels->_Mode;
  const int index = levels->CurrentIndex();
  GhostStore store(RideSession::Of(engine::Engine::current()).ghostFolder);
  std::optional<GhostPoses> poses = store.LoadPoses(mode, index);
  if (!poses) return;
  if (poses->levelStamp != recorded_.levelStamp) {
    store.Drop(mode, index, "the level has been changed since that ride");
    return;
  }
  if (poses->fixedStep != engine::Time::fixedDeltaTime()) {
    engine::Log("Ghost: the best ride was ridden at another physics step; not shown");
    return;
  }
  best_ = std::move(*poses);
  engine::World& world = gameObject().world();
  ghost_ = &world.CreateObject("Ghost", gameObject().scene());
  ghost_->SetActive(false);  // shown from its first placement on
  for (const GhostPoses::Track& track : best_.tracks) {
    engine::GameObject& part = world.CreateObject("Ghost " + track.model, gameObject().scene());
    part.transform().SetParent(&ghost_->transform(), false);
    engine::Model& model = part.AddComponent<engine::Model>();
    model.model = track.model;
    model.castShadows = false;
    model.tint = tint;
    std::string why;
    try {
      model.Build();
      if (model.nodeCount() != track.nodes)
        why = track.model + " has " + std::to_string(model.nodeCount()) + " nodes, the ride was kept with " +
              std::to_string(track.nodes);
    } catch (const engine::DataError& e) {
      why = std::string("its model cannot be shown: ") + e.what();
    }
    if (!why.empty()) {
      store.Drop(mode, index, why);
      engine::Destroy(ghost_);
      ghost_ = nullptr;
      ghostModels_.clear();
      return;
    }
    ghostModels_.push_back(&model);
  }
  engine::Log("Ghost: the best ride rides along (" + std::to_string(best_.steps()) + " steps)");
}

void GhostRide::KeepAsBest(const GhostStore& store, MODE mode, int levelIndex) const {
  const bool keep = !tracked_.empty() && recorded_.steps() > 0 && recorded_.steps() < GhostPoses::kMaxSteps;
  if (keep && store.SavePoses(mode, levelIndex, recorded_)) return;
  if (!keep) engine::Log("Ghost: the ride was too long to keep how it looked; it has no ghost");
  // An earlier best's poses must not be shown for this one.
  store.DropPoses(mode, levelIndex);
}
