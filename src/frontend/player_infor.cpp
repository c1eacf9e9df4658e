/*
 * Registers m_player as a single field; its members go through the codec declared in the header.
 */
#include "frontend/player_infor.h"

#include "platform/fields.h"

void PlayerInfor::Describe(engine::FieldTable<PlayerInfor>& fields) { fields.field("m_player", &PlayerInfor::m_player); }
