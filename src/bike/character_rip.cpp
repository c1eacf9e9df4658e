// Registration of the rider attachment points.
#include "bike/character_rip.h"

#include "platform/component_registry.h"

// Lists the three members under the names scene data uses, so a changed string no longer matches
// existing data.
void CharacterRip::Describe(engine::FieldTable<CharacterRip>& fields) {
  fields.field("AllTranform", &CharacterRip::AllTranform)
      .field("audioSource", &CharacterRip::audioSource)
      .field("sitUp", &CharacterRip::sitUp);
}
