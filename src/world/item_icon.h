#pragma once

#include <cstdint>

#include "core/vec3d.h"
#include "scene/particle_gfx.h"

class Item;

// Item icons: each item's cell in the item atlas (image 356, the armour,
// weapon and item sheets one below the other, 10 cells across and 29 down;
// cell n in column n mod 10, row n div 10). Armour icons are cells 0..99,
// weapons 100..189 (the bare hand 189), other items 190 + their icon number.

// The item's cell. An armour kind or weapon kind without an icon prints
// "error adding 2d armor <kind>" or "error adding 2d weapon <kind>", an item
// id outside 0..196 "error getting item offset for <id>"; each gives cell 0.
[[nodiscard]] uint64_t getItemIconFrame(const Item& item);
// The cell's rectangle in texture space; cell 0's after a failure above.
void getItemIconRect(const Item& item, float& uMin, float& vMin, float& uMax, float& vMax);

// Any number of item icons (up to 1000) drawn as one batch: a dialog clears
// it, adds the icons it shows and draws; the game screen draws the items on
// the ground with one lit batch. Main thread.
class Item2dGfx : public ParticleGfx {
public:
    static constexpr uint64_t kMaxIcons = 1000;
    static constexpr int32_t kAtlasImage = 356;

    Item2dGfx();

    void clear() { setDrawCount(0); }
    // The icon on the parallelogram with corners a, b, c and a + c - b,
    // tinted by the item. The 1001st prints the batch's count message and
    // is not added.
    void addIcon(const Item& item, const Vec3d& a, const Vec3d& b, const Vec3d& c);
};
