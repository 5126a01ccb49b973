// The terrain pack loader on arbitrary bytes: the input is a pack payload
// (nested map records), read through the pack loop and Terrain::reload into
// the map table, which is emptied again after each input.
#include <cstddef>
#include <cstdint>
#include <iostream>

#include "core/binary_data.h"
#include "scene/map_table.h"

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    // Every rejected record prints its line; the sanitizers report on their
    // own descriptor.
    std::cerr.rdbuf(nullptr);
    std::cout.rdbuf(nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    BinaryData pack(5, size, data);
    loadTerrainMaps(pack);
    releaseMaps();
    return 0;
}
