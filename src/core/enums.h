// The game's global enumerations. Values are stored and compared as 32-bit integers.
#pragma once

#include <cstdint>

enum class MODE : std::int32_t { FreeMode = 0, StuntMode = 1, MissionMode = 2 };
enum class STATEGAME : std::int32_t { Play = 0, Pause = 1, Win = 2, Lose = 3, Idle = 4 };
enum class STATEPLAYER : std::int32_t { Getoutmotor = 0, Getinmotor = 1 };
enum class STATES : std::int32_t { HomeMenu = 0, GaraMotor = 1, GaraCharacter = 2 };
enum class StateMenu : std::int32_t { Menu = 0, Selection = 1, Setting = 2 };
enum class StateSceneMotor : std::int32_t { Home = 0, Menu = 1, SelecLevel = 2 };
enum class StateItem : std::int32_t { Lock = 0, Select = 1, Unlock = 2 };
enum class PlayerControlEnum : std::int32_t { Motor = 0, Ragdoll = 1, None = 2 };
// No member 0: a bike starts in simple and the ride set-up switches it to touch.
enum class ControlMode : std::int32_t { simple = 1, touch = 2 };
