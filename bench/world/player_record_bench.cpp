// Cost of the player's full record (type 16) for a character with 50 bag
// and 100 warehouse items of every class: building a Player from it and
// copying that player, against plain BinaryData reads of the same bytes
// (every field read at its width, every nested item record read out whole)
// that build nothing. Prints the ratio of the two after the runs. Headless:
// the model pack is loaded (no display needed), so the players' model
// rebuilds find their models as in the client.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "core/binary_data.h"
#include "models/model_mgr.h"
#include "support/default_flags.h"
#include "support/ratio_reporter.h"
#include "world/armor.h"
#include "world/gold.h"
#include "world/item.h"
#include "world/player.h"
#include "world/weapon.h"

namespace {

constexpr int kBagItems = 50;
constexpr int kWarehouseItems = 100;

// The i-th item of a rotation through the four classes.
std::unique_ptr<Item> itemOfClass(int i) {
    switch (i % 4) {
        case 0: {
            std::unique_ptr<Item> potion = createItem(4);
            potion->setCount(1 + i % 20);
            return potion;
        }
        case 1:
            return std::make_unique<Gold>(1000 + i);
        case 2: {
            auto armor = std::make_unique<Armor>(i % 8 == 2 ? 10 : 3001);
            armor->setPrefix(static_cast<int32_t>(ArmorPrefix::Strong), 20.0f);
            return armor;
        }
        default: {
            auto weapon = std::make_unique<Weapon>(1004);
            weapon->setPrefix(static_cast<int32_t>(WeaponPrefix::Sharp), 10.0f);
            return weapon;
        }
    }
}

BinaryData fullRecord() {
    Player p("Benchmark");
    p.guildName = "Wardens";
    p.recordText = "kept by the server";
    for (int i = 0; i < kBagItems; ++i) {
        p.bag[i] = itemOfClass(i);
    }
    p.equipment[equipIndex(EquipSlot::Chest)] = 2;
    p.equipment[equipIndex(EquipSlot::Weapon)] = 3;
    for (int i = 0; i < kWarehouseItems; ++i) {
        p.warehouse.push_back(itemOfClass(i));
    }
    p.applyEffect(8, 60.0);
    p.activeQuests[0] = 101;
    return p.getFullBinary();
}

const BinaryData& record() {
    static const BinaryData r = fullRecord();
    return r;
}

void readAndCopyPlayer(benchmark::State& state) {
    BinaryData bytes = record();
    for (auto _ : state) {
        bool ok = false;
        Player read(bytes, ok);
        Player copy(read);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(copy.warehouse.data());
    }
}

// The full record's fields at their widths, in wire order, into scratch.
bool plainReads(BinaryData& b) {
    bool ok = true;
    uint8_t u8 = 0;
    uint16_t u16 = 0;
    uint32_t u32 = 0;
    uint64_t u64 = 0;
    std::string text;
    auto bytes = [&](int n) {
        for (int i = 0; i < n; ++i) {
            ok = b.read(u8) && ok;
        }
    };
    auto words = [&](int n) {
        for (int i = 0; i < n; ++i) {
            ok = b.read(u16) && ok;
        }
    };
    auto nested = [&] {
        BinaryData item;
        ok = b.readData(item) && ok;
        benchmark::DoNotOptimize(item.payload());
    };
    b.rewind();
    ok = b.readString(text, 100) && ok;
    bytes(2);
    words(1);
    ok = b.read(u32) && ok;
    ok = b.readString(text, 100) && ok;
    ok = b.readString(text, 100) && ok;
    bytes(3);
    words(3);
    ok = b.read(u32) && ok;
    bytes(2 + 8);
    ok = b.read(u64) && ok;
    words(8);
    bytes(4 + 27);
    words(27);
    bytes(1 + 15);
    for (int i = 0; i < 3; ++i) {
        ok = b.read(u32) && ok;
    }
    uint8_t bagCount = 0;
    ok = b.read(bagCount) && ok;
    for (int i = 0; i < bagCount; ++i) {
        bytes(1);
        nested();
    }
    uint16_t warehouseCount = 0;
    ok = b.read(warehouseCount) && ok;
    for (int i = 0; i < warehouseCount; ++i) {
        nested();
    }
    bytes(3 + 12 + 200);
    words(10);
    bytes(4);
    return ok && b.bytesLeft() == 0;
}

void plainBinaryDataReads(benchmark::State& state) {
    BinaryData bytes = record();
    if (!plainReads(bytes)) {
        state.SkipWithError("the plain reads do not follow the record");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(plainReads(bytes));
    }
}

BENCHMARK(readAndCopyPlayer)->Unit(benchmark::kMicrosecond);
BENCHMARK(plainBinaryDataReads)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // The pack's uncompressed copy goes to the run's own data folder.
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const std::string cache = (std::filesystem::path(dataHome != nullptr
                                                         ? dataHome
                                                         : std::filesystem::temp_directory_path()) /
                               "eq_player_record_bench")
                                  .string();
    std::filesystem::create_directories(cache);
    modelMgr->installPack(EQ_BENCH_CONTENT_DIR, cache + "/");
    if (!modelLoadError.empty()) {
        std::fprintf(stderr, "model pack: %s\n", modelLoadError.get().c_str());
        return 1;
    }
    initializeWithDefaults(argc, argv,
                           {"--benchmark_repetitions=5", "--benchmark_report_aggregates_only=true"});
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const auto r = reporter.medianRatio("readAndCopyPlayer", "plainBinaryDataReads")) {
        std::printf("full record of %d bag and %d warehouse items (%llu bytes), "
                    "Player built and copied / plain BinaryData reads: %.2f\n",
                    kBagItems, kWarehouseItems,
                    static_cast<unsigned long long>(record().fullSize()), *r);
    }
    benchmark::Shutdown();
    return reporter.failedRuns == 0 ? 0 : 1;
}
