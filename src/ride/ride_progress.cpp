#include "ride/ride_progress.h"

#include "bike/bike_control.h"
#include "bike/ride_stats.h"
#include "core/config.h"
#include "platform/component_registry.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "platform/routines.h"
#include "platform/time.h"
#include "ride/best_times.h"
#include "ride/finish_zone.h"
#include "ride/gameplay_manager.h"
#include "ride/ghost_ride.h"
#include "ride/ghost_store.h"
#include "ride/level_free_manager.h"
#include "ride/level_par.h"
#include "ride/physic_motor.h"
#include "ride/ride_session.h"
#include "ride/ride_tape_deck.h"

namespace {
// The checkpoint trigger stands 2 m above the road and the spawn 0.9 m: a respawned bike is put where a
// spawn at the checkpoint would put it.
constexpr float kCheckpointToSpawnHeight = -1.1f;

const char* ModeName(MODE mode) { return mode == MODE::StuntMode ? "stunt" : "free"; }
}  // namespace

void RideProgress::Describe(engine::FieldTable<RideProgress>& fields) {
  fields.field("groundProbe", &RideProgress::groundProbe)
      .method("OnClickRespawn", &RideProgress::OnClickRespawn);
}

// Runs after the ride set-up (it sits after the GameplayManager), so the bike is there. The try's inputs
// are taped from the first step, the way --record tapes them, so a best ride can be replayed as a ghost;
// a --record or --replay run brings its own deck, which is used instead.
void RideProgress::Start() { Attach(); }

void RideProgress::Attach() {
  GameplayManager* gameplay = Config::gameplayManager.get();
  bike_ = gameplay ? gameplay->Bike.get() : nullptr;
  if (!bike_) return;
  // The best ride's ghost, and this ride's poses in case it becomes the best.
  if (!GetComponent<GhostRide>()) gameObject().AddComponent<GhostRide>();
  deck_ = bike_->GetComponent<RideTapeDeck>();
  if (!deck_) {
    deck_ = &bike_->gameObject().AddComponent<RideTapeDeck>();
    deck_->tape = &ownTape_;
    deck_->position = &ownPosition_;
    deck_->recording = true;
    ownTape_.steps.reserve(50u * 60u * 5u);
  }
}

void RideProgress::Begin() {
  LevelFreeManager* levels = Config::levelManager.get();
  if (!bike_ || !levels) return;
  begun_ = true;
  const MODE mode = levels->_Mode;
  const int index = levels->CurrentIndex();
  ownTape_.mode = ModeName(mode);
  ownTape_.level = index + 1;
  ownTape_.fixedStep = engine::Time::fixedDeltaTime();
  RideSession& session = RideSession::Of(engine::Engine::current());
  std::optional<RideSession::Resume> resume = std::move(session.resume);
  session.resume.reset();
  if (!resume || resume->mode != mode || resume->levelIndex != index) {
    session.respawned = false;  // a fresh try: a dead zone, Replay, Next or a new level
    session.lastFinish.reset();
    return;
  }
  steps_ = resume->steps;
  if (!resume->checkpoint) return;
  const engine::Vec3 at = *resume->checkpoint + engine::Vec3(0.0f, kCheckpointToSpawnHeight, 0.0f);
  bike_->transform().setPosition(at);
  if (bike_->myRigidbody) bike_->myRigidbody->setPosition(at);
  // The level's later checkpoints still count; the one we are at is the respawn point until then.
  if (Config::physicMotor) {
    for (engine::Transform* child : levels->CurrentItemlevel()->transform().children()) {
      if (glm::length(child->position() - *resume->checkpoint) < 0.01f) Config::physicMotor->CurrentPosition = child;
    }
  }
}

void RideProgress::FixedUpdate() {
  if (!bike_) Attach();
  if (!begun_) Begin();
  if (!bike_ || finished_) return;
  if (Config::finishZone && Config::finishZone->Win) return Finish();
  if (Config::physicMotor && Config::physicMotor->Dead) return;
  if (!bike_->activeControl || respawning_) return;
  ++steps_;
  const float upDot = glm::dot(bike_->transform().rotation() * engine::Vec3(0, 1, 0), engine::Vec3(0, 1, 0));
  const bool pushing = bike_->accelFwd > 0.0f || bike_->accelBack != 0.0f;
  if (watch_.Step(engine::Time::fixedDeltaTime(), upDot, airborne(), Along(), pushing)) {
    engine::Log("RideProgress: the bike is stuck; back to the last checkpoint");
    Respawn();
  }
}

void RideProgress::Update() {
  if (engine::Input::GetKeyDown(engine::Key::R)) OnClickRespawn();
}

void RideProgress::OnClickRespawn() { Respawn(); }

bool RideProgress::airborne() const {
  if (!bike_) return false;
  if (bike_->grounded) return false;
  // Wheels off the ground is not enough: a bike lying on its side has none on it either.
  const int track = engine::layers::Mask({"Track"});
  return !engine::Physics::Raycast(bike_->transform().position(), engine::Vec3(0, -1, 0), groundProbe, track);
}

// The levels run along +x from the spawn.
float RideProgress::Along() const { return bike_ ? bike_->transform().position().x : 0.0f; }

bool RideProgress::Respawn() {
  LevelFreeManager* levels = Config::levelManager.get();
  PhysicMotor* contacts = Config::physicMotor.get();
  if (!bike_ || !levels || !contacts || finished_ || respawning_ || contacts->Dead) return false;
  if (Config::finishZone && Config::finishZone->Win) return false;
  if (airborne()) return false;
  RideSession& session = RideSession::Of(engine::Engine::current());
  RideSession::Resume resume;
  resume.mode = levels->_Mode;
  resume.levelIndex = levels->CurrentIndex();
  resume.steps = steps_;
  Itemlevel* level = levels->CurrentItemlevel();
  engine::Transform* spawn = level ? level->informationLevel.SpawnMotor.get() : nullptr;
  if (contacts->CurrentPosition && contacts->CurrentPosition.get() != spawn)
    resume.checkpoint = contacts->CurrentPosition->position();
  session.resume = resume;
  session.respawned = true;
  respawning_ = true;
  engine::StartCoroutine(*contacts, contacts->ReSpawn(0.0f));
  return true;
}

void RideProgress::Finish() {
  finished_ = true;
  LevelFreeManager* levels = Config::levelManager.get();
  if (!levels) return;
  const MODE mode = levels->_Mode;
  const int index = levels->CurrentIndex();
  Itemlevel* level = levels->CurrentItemlevel();
  const float time = static_cast<float>(steps_) * engine::Time::fixedDeltaTime();
  RideSession& session = RideSession::Of(engine::Engine::current());
  GhostStore ghosts(session.ghostFolder);
  // A --record run may have set the ride's own deck aside for its own; the one that ran holds the tape.
  for (RideTapeDeck* deck : bike_->gameObject().GetComponentsInChildren<RideTapeDeck>())
    if (deck->enabled() && &deck->gameObject() == &bike_->gameObject()) deck_ = deck;
  RideTape tape;
  tape.mode = ModeName(mode);
  tape.level = index + 1;
  tape.fixedStep = engine::Time::fixedDeltaTime();
  if (!session.respawned && deck_ && deck_->tape && deck_->position) {
    const std::size_t from = deck_->startPosition, to = *deck_->position;
    if (from <= to && to <= deck_->tape->steps.size())
      tape.steps.assign(deck_->tape->steps.begin() + static_cast<long>(from),
                        deck_->tape->steps.begin() + static_cast<long>(to));
  }
  const GhostEnd end{static_cast<long>(tape.steps.size()), BikeStateHash(*bike_)};
  // This ride was the stored best ride's inputs again: it must have ended where that one did.
  RideTape stored;
  if (!tape.steps.empty() && ghosts.Load(mode, index, stored) && stored.steps == tape.steps) ghosts.Check(mode, index, end);
  FinishResult result = BestTimes::Submit(mode, index, time, LevelPar::Of(level ? &level->gameObject() : nullptr));
  session.lastFinish = result;
  engine::Log("RideProgress: finished in " + BestTimes::Format(time) + (result.newBest ? ", a new best" : ""));
  if (!result.newBest) return;
  if (tape.steps.empty()) {
    // The best is no longer the recorded ride; a ride with a respawn cannot be replayed from the spawn.
    if (ghosts.Load(mode, index, stored)) ghosts.Drop(mode, index, "the new best was ridden with a respawn");
    return;
  }
  if (ghosts.Save(mode, index, tape, end))
    if (const GhostRide* ghost = GetComponent<GhostRide>()) ghost->KeepAsBest(ghosts, mode, index);
}
