// Registration of the rider attachment points.
#include "bike/character_rip.h"

#include "platform/component_registry.h"

REGISTER_COMPONENT(CharacterRip) {
  fields.field("AllTranform", &CharacterRip::AllTranform).field("audioSource", &CharacterRip::audioSource);
}
