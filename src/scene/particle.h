#pragma once

#include <cstddef>
#include <cstdint>

// One quad of a particle batch. Its layout is the GPU instance layout of
// every batch (stride 56), so fields and offsets are fixed.
struct Particle {
    float right[3];     // "InRightDir": unit vector along the quad's width
    float up[3];        // "InUpDir": unit vector along its height
    float position[3];  // "InPosition": world position of the centre
    float size[2];      // "InSize": width, height in world units
    uint8_t color[4];   // "InColor": R, G, B, A, normalised to 0..1 by GL
    float uv[2];        // "InUV": origin of the atlas cell, each 0..1
};

static_assert(sizeof(Particle) == 56);
static_assert(offsetof(Particle, right) == 0);
static_assert(offsetof(Particle, up) == 12);
static_assert(offsetof(Particle, position) == 24);
static_assert(offsetof(Particle, size) == 36);
static_assert(offsetof(Particle, color) == 44);
static_assert(offsetof(Particle, uv) == 48);

// A colour component c in [0, 1] as the byte an effect writes: the low
// 8 bits of the whole part of c x 255 (truncated, not clamped, so 5 gives
// 1275 & 0xFF = 251).
[[nodiscard]] uint8_t colorByte(double c);
// The low 8 bits of the whole part of v (truncated, not clamped), as effects
// write computed alphas; a value that is not finite gives 0.
[[nodiscard]] uint8_t wholeByte(double v);
