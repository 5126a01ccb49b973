// Writes the terrain pack: the 35 maps of the map table in id order, built
// with the client's own map code. Rows that share a file name share one
// record. Usage: eq_pack5_gen <output> <content folder> <cache folder>; the
// model pack is read from the content folder (its uncompressed copy is kept
// in the cache folder) so every object gets its kind's model.
#include <iostream>
#include <map>
#include <string>

#include "core/binary_data.h"
#include "map_builder.h"
#include "models/model_mgr.h"
#include "scene/map_table.h"
#include "scene/terrain.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: eq_pack5_gen <output> <content folder> <cache folder>" << std::endl;
        return 2;
    }
    modelMgr->installPack(argv[2], argv[3]);
    if (!modelLoadError.empty()) {
        return 1;
    }
    BinaryData pack(5);
    std::map<std::string, BinaryData> records;
    for (int id = 0; id < kMapCount; ++id) {
        const std::string fileName(mapTable[static_cast<size_t>(id)].fileName);
        auto it = records.find(fileName);
        if (it == records.end()) {
            Terrain map(false);
            // One fixed seed per file: the pack is the same on every run.
            buildMap(designFor(fileName), 7919u * static_cast<unsigned>(id + 1), map);
            BinaryData record;
            map.getBinary(record);
            it = records.emplace(fileName, std::move(record)).first;
        }
        pack.appendData(it->second);
    }
    return pack.save(argv[1], true) ? 0 : 1;
}
