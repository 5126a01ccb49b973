// A map's GL side: building the ground renderer and drawing ground and
// objects. Main thread only.
#include <algorithm>
#include <cstdint>
#include <iostream>
#include <mutex>

#include "gfx/camera.h"
#include "gfx/shader_mgr.h"
#include "scene/terrain.h"
#include "scene/terrain_gfx.h"
#include "scene/terrain_kind_state.h"

// Returns without building when the grid is under two points on a side, there is no renderer, the
// stride is zero, or it already ran. `initialized` is set only after a build, so a call that
// returns early can be repeated later.
void Terrain::initialize() {
    const uint64_t columns = getNumColumns();
    const uint64_t rows = getNumRows();
    if (columns <= 1 || rows < 2 || !gfx || stride == 0.0 || initialized) {
        return;
    }
    // The renderer reads rows x columns vertices; a grid with holes would
    // send it past the end of the list.
    if (points.size() < columns * rows || columns * rows > UINT32_MAX) {
        std::cerr << "Terrain error: cannot initialize " << points.size() << " points as "
                  << rows << " x " << columns << std::endl;
        return;
    }
    const uint64_t squares = getNumSquares();
    // The per-square flags are made zeroed, one per square, only when absent, so flags that
    // already exist are kept.
    if (!walkableSquares) {
        walkableSquares.emplace(squares, 0);
    }
    if (!fishableSquares) {
        fishableSquares.emplace(squares, 0);
    }
    groundProgram = shaderMgr->getProgram(SHADER_DEFAULT);
    TerrainGrid grid;
    grid.rows = static_cast<uint32_t>(rows);
    grid.cols = static_cast<uint32_t>(columns);
    grid.tiles = tiles;
    grid.vertices.reserve(rows * columns * 3);
    // Points go into the grid in the container's iteration order, and the renderer takes the k-th
    // point as index k = r x cols + c. The cap drops any extra points: a 3 x 2 grid takes the
    // first 6 points, which is 18 floats.
    for (const auto& [key, height] : points) {
        if (grid.vertices.size() >= rows * columns * 3) {
            break;
        }
        grid.vertices.insert(grid.vertices.end(), {static_cast<float>(key.x),
                                                   static_cast<float>(height),
                                                   static_cast<float>(key.z)});
    }
    gfx->build(grid);
    initialized = true;
}

void Terrain::draw(Camera& camera) {
    if (gfxEnabled && gfx) {
        // The previous shader is restored so that the caller's program is unchanged after the
        // ground is drawn.
        const int saved = shaderMgr->currentShader();
        shaderMgr->useShader(SHADER_DEFAULT);
        gfx->draw(&camera, false);
        shaderMgr->useShader(saved);
    } else {
        std::cerr << "Terrain error: tried to draw with bad gfx" << std::endl;
    }
    // Objects are drawn even when the ground could not be drawn.
    if (objectsEnabled) {
        drawObjects(camera);
    }
}

// initMutex is held for the whole set-up, so a second caller waits and then sees kindsInitialized.
// If the tables are not published yet, it returns false and leaves the flag clear, so a later
// frame tries again.
bool Terrain::initializeKindModels() {
    TerrainKindState& state = terrainKindState();
    const std::lock_guard<std::mutex> init(state.initMutex);
    if (state.kindsInitialized) {
        return true;
    }
    KindTable* normal = nullptr;
    KindTable* low = nullptr;
    {
        const std::lock_guard<std::mutex> tables(state.tablesMutex);
        normal = state.normal;
        low = state.lowDetail;
    }
    if (normal == nullptr || low == nullptr) {
        return false;
    }
    // The margin starts at 1.5 and rises to the largest kind extent. With extents 0.8 and 3.0 it
    // ends at 3.0.
    double margin = 1.5;
    for (int kind = 0; kind < kTerrainKindCount; ++kind) {
        (*normal)[static_cast<size_t>(kind)]->initialize();
        (*low)[static_cast<size_t>(kind)]->initialize();
        margin = std::max(margin, static_cast<double>(terrainKinds[static_cast<size_t>(kind)].extent));
    }
    state.cullMargin = margin;
    state.kindsInitialized = true;
    return true;
}

void Terrain::drawObjects(Camera& camera) {
    if (!initializeKindModels()) {
        return;
    }
    // The hovered object is reset every frame. It stays null unless a drawn object's id matches
    // hoveredObjectId below.
    hoveredObject = nullptr;
    if (objects.empty()) {
        return;
    }
    const KindTable* table = nullptr;
    {
        TerrainKindState& state = terrainKindState();
        const std::lock_guard<std::mutex> lock(state.tablesMutex);
        table = lowDetailModels ? state.lowDetail : state.normal;
    }
    const TileRange tilesSeen = visibleTiles(camera);
    if (tilesSeen.firstColumn > tilesSeen.lastColumn || tilesSeen.firstRow > tilesSeen.lastRow) {
        return;
    }
    // Objects are keyed by column and then by row. lower_bound and upper_bound give the inclusive
    // key span: visible columns 3..5 visit keys 3, 4 and 5 only.
    const auto columnsEnd = objects.upper_bound(tilesSeen.lastColumn);
    for (auto column = objects.lower_bound(tilesSeen.firstColumn); column != columnsEnd; ++column) {
        auto& rowsOfColumn = column->second;
        const auto rowsEnd = rowsOfColumn.upper_bound(tilesSeen.lastRow);
        for (auto row = rowsOfColumn.lower_bound(tilesSeen.firstRow); row != rowsEnd; ++row) {
            for (TerrainObject& o : row->second) {
                const Vec3d position = objectPosition(column->first, row->first, o);
                // Every draw points the instance at its kind's model in the
                // table of the current detail level.
                o.model.setModel((*table)[static_cast<size_t>(o.kind)]->getModel());
                // The hovered pickable object is skipped here and only its position is saved.
                // drawHoveredObject draws it afterwards as a see-through copy.
                if (isPickableKind(o.kind) && o.model.getObjectId() == hoveredObjectId) {
                    hoveredObject = &o;
                    hoveredPosition = position;
                    continue;
                }
                o.model.setPosition(position);
                o.model.draw();
            }
        }
    }
}

// Draws the hovered object blended at alpha 0.3 at the position saved by drawObjects. It then puts
// back the model's own alpha (its colour[3]) and its blend flag, so the next frame draws it
// normally.
void Terrain::drawHoveredObject() {
    if (!objectsEnabled || hoveredObject == nullptr) {
        return;
    }
    ModelAccess& model = hoveredObject->model;
    const bool blend = model.blend;
    const double alpha = model.colour[3];
    model.blend = true;
    model.setAlphaRecursive(0.3);
    model.setPosition(hoveredPosition);
    model.draw();
    model.setAlphaRecursive(alpha);
    model.blend = blend;
}
