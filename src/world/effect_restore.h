#pragma once

#include <cstdint>

#include "world/entity.h"

// The protections that have a ground visual: 5, 6, 8, 9 and 10.
[[nodiscard]] inline bool isProtectionKind(uint32_t kind) {
    return kind == 5 || kind == 6 || kind == 8 || kind == 9 || kind == 10;
}

// Brings back what a copied or loaded entity still has running, so the
// ground visuals appear under it: a protection of the five kinds and
// poison, each for the time left on its end. Any other protection kind
// (only a record can bring one) means none, so it cannot poison, dispel or
// light through the effect table.
inline void reapplyRunningEffects(Entity& entity) {
    if (!isProtectionKind(entity.protectionKind)) {
        entity.protectionKind = 0;
        entity.protectionEnd = 0.0;
    }
    const double now = entity.effectClock.getSeconds();
    if (const uint32_t kind = entity.getProtectionKind(); kind != 0) {
        entity.applyEffect(kind, entity.protectionEnd - now);
    }
    if (entity.isPoisoned()) {
        entity.applyEffect(2, entity.poisonEnd - now);
    }
}
