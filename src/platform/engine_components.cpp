// One line per engine component type; scene data names them by these names.
#include "platform/engine_components.h"

#include "platform/animation.h"
#include "platform/animator.h"
#include "platform/audio.h"
#include "platform/character_controller.h"
#include "platform/character_joint.h"
#include "platform/component_registry.h"
#include "platform/model.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "platform/wheel_collider.h"

namespace engine {

// Fills the given registry with the engine's own component types, pairing each C++ class with the
// text name scene data uses for it. An Engine's registry starts empty, so this has to run before
// scene data naming these types is loaded. The names are separate string literals: renaming a
// class leaves existing scene data valid, while changing a string breaks data that uses the old
// one.
void RegisterEngineComponents(ComponentRegistry& registry) {
  // render.h
  registry.Add<Camera>("Camera");
  registry.Add<MeshRenderer>("MeshRenderer");
  // NoFields takes the place of a field description, so a member added to this type does not
  // become settable from scene data by itself.
  registry.Add<MeshFilter>("MeshFilter", NoFields);
  registry.Add<Light>("Light");
  registry.Add<RenderSettings>("RenderSettings");
  registry.Add<ParticleSystem>("ParticleSystem");
  // model.h, animation.h
  registry.Add<Model>("Model");
  registry.Add<Animation>("Animation");
  // physics.h, wheel_collider.h
  registry.Add<Rigidbody>("Rigidbody");
  registry.Add<BoxCollider>("BoxCollider");
  registry.Add<SphereCollider>("SphereCollider");
  registry.Add<CapsuleCollider>("CapsuleCollider");
  registry.Add<MeshCollider>("MeshCollider");
  registry.Add<WheelCollider>("WheelCollider");
  registry.Add<CharacterJoint>("CharacterJoint");
  registry.Add<CharacterController>("CharacterController");
  // animator.h
  registry.Add<Animator>("Animator");
  // audio.h
  registry.Add<AudioSource>("AudioSource");
  registry.Add<AudioListener>("AudioListener", NoFields);
  // ui.h
  registry.Add<Canvas>("Canvas");
  registry.Add<RectTransform>("RectTransform");
  registry.Add<Image>("Image");
  registry.Add<Text>("Text");
  registry.Add<Button>("Button");
  // Nothing here discovers types, so a new engine component needs its own line in this function.
  registry.Add<Joystick>("Joystick");
}

}  // namespace engine
