#pragma once

#include <array>
#include <cstdint>

// Number of terrain object kinds: 0 to 167.
inline constexpr int kTerrainKindCount = 168;

// One terrain object kind: its model, the low-resolution model drawn at the
// lowest detail level (the same id where the kind has none), the shadow
// settings of its instances, and how far it reaches from its placement point
// in world units (the largest reach widens the object culling rectangle).
struct TerrainKindInfo {
    int16_t modelId;
    int16_t lowDetailModelId;
    float shadowDegrade;
    bool castsShadow;
    float extent;
};

// Indexed by kind; constant-initialised, so usable from any thread at any time.
extern const std::array<TerrainKindInfo, kTerrainKindCount> terrainKinds;

// Trees carry object ids so the player can pick them: kinds 0 to 15 and 145.
[[nodiscard]] constexpr bool isPickableKind(int kind) {
    return (kind >= 0 && kind < 16) || kind == 145;
}
// The next or previous kind, wrapping between 167 and 0.
[[nodiscard]] int nextKind(int kind);
[[nodiscard]] int previousKind(int kind);
