#include "ride/itemlevel.h"

#include "core/config.h"
#include "platform/component_registry.h"

void Itemlevel::Describe(engine::FieldTable<Itemlevel>& fields) { fields.field("InformationLevel", &Itemlevel::informationLevel); }

// A level registers when it is first switched on, which happens only to the level being played.
void Itemlevel::Awake() { Config::itemlevel = this; }

std::string Itemlevel::TextForm() const { return name() + " (Itemlevel)"; }
