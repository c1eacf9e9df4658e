// How scene data names a ragdoll joint.
#include "platform/character_joint.h"

#include "platform/component_registry.h"

namespace engine {

void CharacterJoint::Describe(FieldTable<CharacterJoint>& fields) {
  fields.field("connectedBody", &CharacterJoint::connectedBody)
      .field("swingLimit", &CharacterJoint::swingLimit)
      .field("twistLimit", &CharacterJoint::twistLimit);
}

}  // namespace engine
