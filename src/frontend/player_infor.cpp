#include "frontend/player_infor.h"

#include "platform/component_registry.h"

REGISTER_COMPONENT(PlayerInfor) { fields.field("m_player", &PlayerInfor::m_player); }
