#pragma once

#include <string>
#include <vector>

class Terrain;

// How a generated map looks.
enum class MapStyle {
    Outdoor,   // hills, water, rocks, trees
    Town,      // walls with a gate, houses and halls, streets, trees
    Interior,  // a flat floor with furniture
    Dungeon,   // pillars, bones, coffins, cages
    Graveyard  // gravestones among trees
};

// One generated map file: its look, its size in grid points, its object
// kinds (every one of them is placed at least once), the heights of its
// hills and how much of it lies under water (outdoor looks only).
struct MapDesign {
    std::string fileName;
    MapStyle style;
    int size;
    std::vector<int> kinds;
    double hillHeight;
    double waterShare;
};

// The design of every file name of the map table.
[[nodiscard]] MapDesign designFor(const std::string& fileName);

// Builds the map of a design into an empty map, deterministically from the
// seed (rand15 is re-seeded with it). Towns, outdoor maps and dungeons carry
// their "<name>_map.jpg" picture as the second image id when the image table
// has one; rooms carry 132 (none). Needs the model pack installed so
// every object gets its kind's model.
void buildMap(const MapDesign& design, unsigned seed, Terrain& map);
