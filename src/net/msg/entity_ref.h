#pragma once

#include <cstdint>

// A message names a creature by an entity ref: a player by its character
// name with this entity id, an NPC by its entity id with an empty name.
inline constexpr uint32_t kPlayerEntityId = 0xFFFFFFFF;
