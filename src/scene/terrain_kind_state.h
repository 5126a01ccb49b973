#pragma once

#include <array>
#include <atomic>
#include <mutex>

#include "scene/terrain_object_kinds.h"

class ModelAccess;

using KindTable = std::array<ModelAccess*, kTerrainKindCount>;

// The process-wide kind tables and their one-time GL set-up. The tables are
// published once under tablesMutex and never changed or freed afterwards;
// initMutex guards the main thread's one-time initialisation of their models
// (taken before tablesMutex when both are held).
struct TerrainKindState {
    std::mutex tablesMutex;
    std::mutex initMutex;
    KindTable* normal = nullptr;
    KindTable* lowDetail = nullptr;
    bool kindsInitialized = false;
    // The widening of the object culling rectangle; a huge value until the
    // kind models are initialised.
    std::atomic<double> cullMargin{999999.9};
};

[[nodiscard]] TerrainKindState& terrainKindState();
