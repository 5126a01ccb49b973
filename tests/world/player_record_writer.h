#pragma once

#include <cstdint>

#include "core/binary_data.h"
#include "world/player.h"

// The four player record types: visible, visible with protection, owner
// and full.
inline constexpr uint64_t kPlayerRecordTypes[] = {PlayerVisibleRecordType,
                                                  PlayerProtectedRecordType,
                                                  PlayerOwnerRecordType, PlayerFullRecordType};

// The record of the type that the player writes.
[[nodiscard]] inline BinaryData writePlayerRecord(Player& p, uint64_t type) {
    switch (type) {
        case PlayerVisibleRecordType:
            return p.getBaseBinary();
        case PlayerProtectedRecordType:
            return p.getBinary();
        case PlayerOwnerRecordType:
            return p.getOwnerBinary();
        default:
            return p.getFullBinary();
    }
}
