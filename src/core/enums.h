// The game's global enumerations. Values are stored and compared as 32-bit integers.
#pragma once

#include <cstdint>

#include "platform/enum_range.h"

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

// The members scene data and stored records may name.
template <> struct engine::EnumRange<MODE> : engine::EnumSpan<MODE::FreeMode, MODE::MissionMode> {};
template <> struct engine::EnumRange<STATEGAME> : engine::EnumSpan<STATEGAME::Play, STATEGAME::Idle> {};
template <> struct engine::EnumRange<STATEPLAYER> : engine::EnumSpan<STATEPLAYER::Getoutmotor, STATEPLAYER::Getinmotor> {};
template <> struct engine::EnumRange<STATES> : engine::EnumSpan<STATES::HomeMenu, STATES::GaraCharacter> {};
template <> struct engine::EnumRange<StateMenu> : engine::EnumSpan<StateMenu::Menu, StateMenu::Setting> {};
template <> struct engine::EnumRange<StateSceneMotor> : engine::EnumSpan<StateSceneMotor::Home, StateSceneMotor::SelecLevel> {};
template <> struct engine::EnumRange<StateItem> : engine::EnumSpan<StateItem::Lock, StateItem::Unlock> {};
template <> struct engine::EnumRange<PlayerControlEnum> : engine::EnumSpan<PlayerControlEnum::Motor, PlayerControlEnum::None> {};
template <> struct engine::EnumRange<ControlMode> : engine::EnumSpan<ControlMode::simple, ControlMode::touch> {};
