// The generated maps loaded, initialised and drawn under Xvfb: ground,
// objects, detail levels, the hovered tree, culling and the shadow pass.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <atomic>
#include <functional>
#include <map>
#include <optional>
#include <thread>

#include "core/timer.h"
#include "gfx/camera.h"
#include "gfx/light_mgr.h"
#include "gfx/shader_mgr.h"
#include "models/mesh.h"
#include "models/model_table.h"
#include "scene/map_table.h"
#include "scene/particle_gfx.h"
#include "scene/terrain.h"
#include "scene/terrain_gfx.h"
#include "scene_gl_support.h"
#include "support/gl/gl_test_env.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr int kOutdoorMap = 28;

struct LoadRun {
    int framesWhileLoading = 0;
    bool progressNeverFell = true;
    bool readyBeforeTheLast = false;
    bool readyAfterwards = false;
};

// Loads the generated pack on a loader thread while this thread keeps
// drawing a small map of its own with trees (the kind tables are shared)
// and a particle batch, reading nothing of the loader's but its progress;
// then initialises the maps one per frame: 34 first (too early for
// mapsReady), then 0 to 34.
LoadRun loadWhileDrawing(OffscreenTarget& target) {
    LoadRun run;
    releaseMaps();
    Terrain scratch(false);
    scratch.createFlat(0.0, 0.0, 12, 12, 0.0);
    for (int i = 0; i < 6; ++i) {
        scratch.addObject(i, Vec3d(2.0 + i, 0.0, 5.5), Vec3d(1, 1, 1), Vec3d(), {1, 1, 1, 1});
    }
    scratch.initialize();
    ParticleGfx sparks(200, 503, 13, 13);
    sparks.initialize();
    for (uint64_t i = 0; i < sparks.getCapacity(); ++i) {
        sparks.particles[i] = Particle{{1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {0.3f, 0.3f}, {255, 200, 0, 255}, {0, 0}};
        sparks.particles[i].position[0] = static_cast<float>(i % 12);
        sparks.particles[i].position[1] = 1.0f;
        sparks.particles[i].position[2] = static_cast<float>(i / 12);
    }
    Timer clock;
    Camera camera(&clock, 20.0, 40.0, 20.0);
    camera.setViewport(kWidth, kHeight);
    camera.setTarget(Vec3d(6, 0, 6));
    auto frame = [&] {
        target.clear(0.4f, 0.5f, 0.7f, 1.0f);
        glEnable(GL_DEPTH_TEST);
        camera.update();
        LightMgr::instance()->upload();
        scratch.draw(camera);
        sparks.draw();
        glDisable(GL_DEPTH_TEST);
        glFinish();
    };
    std::atomic<bool> done{false};
    std::thread loader([&] {
        loadTerrainPack(std::string(EQ_CONTENT_DIR) + "pack5.zla");
        done = true;
    });
    float last = 0.0f;
    while (!done) {
        frame();
        const float progress = terrainLoadProgress.load();
        run.progressNeverFell = run.progressNeverFell && progress >= last;
        last = progress;
        ++run.framesWhileLoading;
    }
    loader.join();
    EXPECT_TRUE(terrainPackError.empty()) << terrainPackError.get();
    EXPECT_EQ(terrainLoadProgress.load(), 1.0f);
    EXPECT_TRUE(initMap(kMapCount - 1));
    run.readyBeforeTheLast = mapsReady();
    for (int id = 0; id < kMapCount; ++id) {
        frame();
        EXPECT_TRUE(initMap(id)) << id;
    }
    run.readyAfterwards = mapsReady();
    return run;
}

class WorldDraw : public SceneGlTest {
protected:
    WorldDraw() : SceneGlTest(kWidth, kHeight) {}
    void SetUp() override {
        SceneGlTest::SetUp();
        if (!mapsReady()) {
            loadWhileDrawing(*target);
        }
        ASSERT_TRUE(mapsReady());
        map = getMap(kOutdoorMap);
        camera.setViewport(kWidth, kHeight);
        camera.setTarget(Vec3d(40.0, map->getHeight(40.0, 40.0), 40.0));
    }
    void TearDown() override {
        if (map != nullptr) {
            map->setLowDetailModels(false);
            map->setHoveredObjectId(static_cast<int32_t>(ShaderMgr::kNoObjId));
        }
        SceneGlTest::TearDown();
    }

    // One main pass of the map as the game draws it.
    void render() {
        target->clear(0.45f, 0.6f, 0.8f, 1.0f);
        glEnable(GL_DEPTH_TEST);
        camera.update();
        LightMgr::instance()->upload();
        map->draw(camera);
        map->drawHoveredObject();
        glDisable(GL_DEPTH_TEST);
        glFinish();
    }

    // Pixels showing each object id.
    std::map<uint32_t, int> idCounts() const {
        std::map<uint32_t, int> counts;
        for (const uint32_t id : scenegl::readIds(*target)) {
            if (id != ShaderMgr::kNoObjId) {
                ++counts[id];
            }
        }
        return counts;
    }

    const TerrainObject* firstOfKind(int kind) const {
        for (const auto& [x, column] : map->getObjects()) {
            for (const auto& [z, list] : column) {
                for (const TerrainObject& o : list) {
                    if (o.kind == kind) {
                        return &o;
                    }
                }
            }
        }
        return nullptr;
    }

    Camera camera{&clock, 35.0, 38.0, 42.0};
    Terrain* map = nullptr;
};

// Run under the thread sanitizer too: the loader fills the table while this
// thread draws.
TEST_F(WorldDraw, thePackLoadsOnAThreadWhileTheMainThreadDraws) {
    const LoadRun run = loadWhileDrawing(*target);
    map = getMap(kOutdoorMap);  // the maps were made again
    EXPECT_GE(run.framesWhileLoading, 1);
    EXPECT_TRUE(run.progressNeverFell);
    EXPECT_FALSE(run.readyBeforeTheLast);
    EXPECT_TRUE(run.readyAfterwards);
    for (const MapTableRow& row : mapTable) {
        ASSERT_NE(row.map, nullptr);
        EXPECT_TRUE(row.map->isInitialized()) << row.fileName;
    }
}

TEST_F(WorldDraw, anOutdoorMapShowsItsGroundAndObjects) {
    render();
    ASSERT_TRUE(scenegl::savePicture(*target, "scene_outdoor_map.png"));
    const std::vector<uint8_t> colour = scenegl::readColour(*target);
    int sky = 0;
    for (size_t i = 0; i < colour.size(); i += 4) {
        sky += colour[i] == 115 && colour[i + 1] == 153 && colour[i + 2] == 204 ? 1 : 0;
    }
    EXPECT_LT(sky, kWidth * kHeight / 2) << "the ground fills most of the view";
    const std::map<uint32_t, int> ids = idCounts();
    EXPECT_GE(ids.size(), 3u) << "trees carry their ids into the pick buffer";
    EXPECT_EQ(map->getHoveredObject(), nullptr);
}

// At the lowest detail trees and rocks switch to their low-resolution models
// on the next draw; a kind without one keeps its model.
TEST_F(WorldDraw, lowDetailSwitchesTreesAndRocksToTheirLowModels) {
    map->setLowDetailModels(true);
    render();
    ASSERT_TRUE(scenegl::savePicture(*target, "scene_outdoor_map_low_detail.png"));
    const struct {
        int kind;
        int low;
        int normal;
    } kinds[] = {{0, 219, 218}, {3, 224, 224}, {28, 181, 180}};
    // Objects are pointed at their models only when drawn: look from above
    // at the whole map once.
    Camera whole(&clock, 0.0, 89.0, 150.0);
    whole.setViewport(kWidth, kHeight);
    whole.setTarget(Vec3d(40.0, 0.0, 40.0));
    whole.update();
    map->drawObjects(whole);
    for (const auto& k : kinds) {
        const TerrainObject* o = firstOfKind(k.kind);
        ASSERT_NE(o, nullptr) << k.kind;
        EXPECT_EQ(o->model.getModel(), modelTable[static_cast<size_t>(k.low)].model) << k.kind;
    }
    map->setLowDetailModels(false);
    map->drawObjects(whole);
    for (const auto& k : kinds) {
        EXPECT_EQ(firstOfKind(k.kind)->model.getModel(),
                  modelTable[static_cast<size_t>(k.normal)].model)
            << k.kind;
    }
}

// The tree under the mouse is held back from the object pass and drawn last,
// at alpha 0.3; a rock (no object id) is never held back.
TEST_F(WorldDraw, theHoveredTreeIsDrawnTranslucentLast) {
    render();
    const std::map<uint32_t, int> ids = idCounts();
    ASSERT_FALSE(ids.empty());
    const auto biggest = std::max_element(ids.begin(), ids.end(), [](const auto& a, const auto& b) {
        return a.second < b.second;
    });
    const uint32_t tree = biggest->first;
    const std::vector<uint8_t> opaque = scenegl::readColour(*target);
    const std::vector<uint32_t> opaqueIds = scenegl::readIds(*target);

    map->setHoveredObjectId(static_cast<int32_t>(tree));
    target->clear(0.45f, 0.6f, 0.8f, 1.0f);
    glEnable(GL_DEPTH_TEST);
    camera.update();
    LightMgr::instance()->upload();
    map->draw(camera);
    ASSERT_NE(map->getHoveredObject(), nullptr);
    EXPECT_TRUE(isPickableKind(map->getHoveredObject()->kind));
    EXPECT_EQ(idCounts().count(tree), 0u) << "held back from the object pass";
    const std::vector<uint8_t> without = scenegl::readColour(*target);
    map->drawHoveredObject();
    glDisable(GL_DEPTH_TEST);
    glFinish();
    ASSERT_TRUE(scenegl::savePicture(*target, "scene_outdoor_map_hovered_tree.png"));
    EXPECT_FLOAT_EQ(map->getHoveredObject()->model.colour[3], 1.0f);
    EXPECT_FALSE(map->getHoveredObject()->model.blend);

    // Where the tree was in front, the picture is 0.3 of the tree over 0.7
    // of what stands behind it (except where the tree overlaps itself).
    const std::vector<uint8_t> translucent = scenegl::readColour(*target);
    int blended = 0;
    int treePixels = 0;
    for (size_t i = 0; i < opaqueIds.size(); ++i) {
        if (opaqueIds[i] != tree) {
            continue;
        }
        ++treePixels;
        bool matches = true;
        for (size_t c = 0; c < 3; ++c) {
            const double want = 0.3 * opaque[i * 4 + c] + 0.7 * without[i * 4 + c];
            matches = matches && std::abs(translucent[i * 4 + c] - want) <= 8.0;
        }
        blended += matches ? 1 : 0;
    }
    EXPECT_GT(blended, treePixels * 6 / 10) << blended << " of " << treePixels;

    map->setHoveredObjectId(-1);
    render();
    EXPECT_EQ(map->getHoveredObject(), nullptr) << "rocks carry id -1 and are drawn normally";
}

TEST_F(WorldDraw, objectsUpToEighteenUnitsOutsideTheViewAreVisited) {
    render();
    EXPECT_EQ(objectCullMargin(), 18.0);
    Camera close(&clock, 0.0, 85.0, 12.0);
    close.setViewport(kWidth, kHeight);
    close.setTarget(Vec3d(40.0, 0.0, 40.0));
    close.update();
    double lo = 1e9;
    double hi = -1e9;
    for (const Vec3d* corners : {close.nearCorners, close.farCorners}) {
        for (int i = 0; i < 4; ++i) {
            lo = std::min(lo, corners[i].x);
            hi = std::max(hi, corners[i].x);
        }
    }
    const Terrain::TileRange tiles = map->visibleTiles(close);
    EXPECT_EQ(tiles.firstColumn, static_cast<uint64_t>(lo - 18.0));
    EXPECT_EQ(tiles.lastColumn, static_cast<uint64_t>(hi + 18.0));
    EXPECT_LT(tiles.lastColumn - tiles.firstColumn, 79u);
}

TEST_F(WorldDraw, aCameraFacingAwayDrawsNoLeaf) {
    camera.update();
    const GLuint facing = scenegl::primitivesOf([&] { map->getGfx()->draw(&camera, false); });
    EXPECT_GT(facing, 1000u);
    Camera away(&clock, 90.0, 10.0, 10.0);
    away.setViewport(kWidth, kHeight);
    away.setTarget(Vec3d(-40.0, 20.0, 40.0));
    away.update();
    EXPECT_EQ(scenegl::primitivesOf([&] { map->getGfx()->draw(&away, false); }), 0u);
}

// The ground casts no shadow but keeps the shadow matrix for the main pass.
TEST_F(WorldDraw, theGroundDrawsNothingInTheShadowPass) {
    camera.update();
    renderer->setShadowPass(true);
    renderer->pushMatrix();
    renderer->translate(0.0, 1.0, 0.0);
    EXPECT_EQ(scenegl::primitivesOf([&] { map->getGfx()->draw(&camera, false); }), 0u);
    const Matrix4x4 expected = renderer->getShadowMatrix();
    renderer->popMatrix();
    renderer->setShadowPass(false);
    const Matrix4x4& kept = map->getGfx()->getMesh()->getDepthBiasMatrix();
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(kept.values[i], expected.values[i]) << i;
    }
}

}  // namespace
