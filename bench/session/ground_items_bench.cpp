// Cost of redrawing the ground items' icons against the item reads inside
// it, for 1000 ground items (potions, swords and helmets by turns)
// scattered over a flat 64 x 64 map:
// - rebuildGroundItemIcons: per item the terrain square under it, four
//   corner normals and the choice among them, readItem of its record into a
//   temporary item and the icon's quad;
// - bareReadItem: readItem of each of the same records, the item deleted.
// Prints the first's time over the second's after the runs. No threshold:
// the figures depend on the machine, whose load is printed before and
// after.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <random>

#include "core/timer.h"
#include "gfx/camera.h"
#include "gfx/gl_window.h"
#include "scene/terrain.h"
#include "session/game_screen.h"
#include "support/ratio_main.h"
#include "world/armor.h"
#include "world/item.h"
#include "world/item_record.h"
#include "world/weapon.h"

namespace {

constexpr int kItems = 1000;

struct Ground {
    ControlledTimer clock;
    Camera camera{&clock, 0.0, 65.0, 14.0};
    GlWindow window{&camera, &clock};
    Terrain map{true};
    std::unique_ptr<GameScreen> game;
};

Ground& ground() {
    static Ground* g = [] {
        auto* made = new Ground();
        made->map.createFlat(0, 0, 65, 65, 2.0);
        made->game = std::make_unique<GameScreen>(&made->camera, &made->window, nullptr);
        made->game->terrain = &made->map;
        const Item potion(7);
        const Weapon sword(1005);
        const Armor helmet(3);
        const Item* kinds[] = {&potion, &sword, &helmet};
        std::mt19937 random(7);
        std::uniform_real_distribution<double> place(0.0, 64.0);
        for (int i = 0; i < kItems; ++i) {
            made->game->groundItems.push_back(kinds[i % 3]->getIdBinary());
            made->game->groundItemPositions.emplace_back(place(random), 0.0, place(random));
        }
        return made;
    }();
    return *g;
}

void rebuildGroundItemIcons(benchmark::State& state) {
    GameScreen& game = *ground().game;
    for (auto _ : state) {
        game.rebuildGroundItemIcons();
        benchmark::DoNotOptimize(game.groundItemGfx.particles.get());
    }
    state.counters["icons"] = static_cast<double>(game.groundItemGfx.getDrawCount());
}

void bareReadItem(benchmark::State& state) {
    GameScreen& game = *ground().game;
    for (auto _ : state) {
        for (BinaryData& record : game.groundItems) {
            record.rewind();
            bool ok = false;
            const std::unique_ptr<Item> item = readItem(record, ok);
            benchmark::DoNotOptimize(item.get());
        }
    }
}

BENCHMARK(rebuildGroundItemIcons);
BENCHMARK(bareReadItem);

}  // namespace

int main(int argc, char** argv) {
    return runAndPrintRatio(argc, argv, "rebuildGroundItemIcons", "bareReadItem",
                            "icons of " + std::to_string(kItems) +
                                " ground items / bare readItem of their records");
}
