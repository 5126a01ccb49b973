#pragma once

#include <array>
#include <cstdint>

// The look of a player character as the model rebuild applies it: the body
// and hair models by gender and style, and the three colour tables. Pure
// lookups, any thread; an index past its table takes the last row.

// Model-table ids of the bodies.
inline constexpr int kMaleBodyModelId = 147;
inline constexpr int kFemaleBodyModelId = 41;

// Attach points of the body model.
inline constexpr int kHairPoint = 13;
inline constexpr int kHelmetPoint = 4;
inline constexpr int kChestPoint = 5;
inline constexpr int kHauberkPoint = 6;
inline constexpr int kWeaponPoint = 0;
inline constexpr int kShieldPoint = 3;
// A bow is held in the other hand, the shield moving to the first.
inline constexpr int kBowPoint = 2;
inline constexpr int kBowShieldPoint = 1;
inline constexpr int kLegsPoint = 8;
inline constexpr int kFeetPoint = 9;
inline constexpr int kCapePoint = 7;

inline constexpr uint8_t kLastSkinColour = 7;
// Also the last hair style, hair colour and underwear colour.
inline constexpr uint8_t kLastLookChoice = 15;

using Rgba = std::array<float, 4>;
using Rgb = std::array<float, 3>;

// gender 0 male, anything else female.
[[nodiscard]] int bodyModelId(uint8_t gender);
[[nodiscard]] int hairModelId(uint8_t gender, uint8_t hairStyle);
[[nodiscard]] const Rgba& skinColourOf(uint8_t skinColour);
[[nodiscard]] const Rgb& hairColourOf(uint8_t hairColour);
[[nodiscard]] const Rgb& underwearColourOf(uint8_t underwearColour);

// The wrapping steps of the appearance choices 0..last: next wraps last to
// 0, prev wraps 0 to last; a value already above last becomes 0 (next) or
// last (prev).
[[nodiscard]] uint8_t nextChoice(uint8_t value, uint8_t last);
[[nodiscard]] uint8_t prevChoice(uint8_t value, uint8_t last);

// Glows draw from the effects' shared random engine, which belongs to the
// thread that draws. prepareDraw marks that thread (main thread); a rebuild
// elsewhere leaves the glow to the next rebuild on it. Before any player was
// prepared for drawing every thread counts as the drawing thread.
void markPlayerDrawingThread();
[[nodiscard]] bool onPlayerDrawingThread();
