#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/timer.h"
#include "core/vec3d.h"
#include "gfx/camera.h"

class Environment;
class OffscreenTarget;
class Terrain;

// A world frame for GL tests, tools and benchmarks: a generated map under the
// environment, drawn as the game window draws it. No GoogleTest inside.
//
// The first scene of a process makes, on the calling thread (which must stay
// the only one to draw): a hidden window with an OpenGL 4.5 core context, the
// shader pack, every image, the model pack with every model initialised
// (its cache in a private application-data folder), the terrain pack and
// the lights. Each scene then initialises its map, starts the environment
// afresh on its own world clock over that map (Environment::resetForTesting,
// then Environment::init) and places the camera over the map's default
// position. Install a ManualClock before making a scene to drive time.
//
// A frame (drawFrame) ticks the world clock, then draws the shadow pass from
// the environment's sun into a shadow map and the main pass into an
// off-screen target, each pass in the game's order: Environment::update,
// Terrain::draw, the entities (setEntityDraw), the hovered object,
// Environment::draw. Pixels and pictures are read back from the target.
namespace worldscene {

struct Options {
    int width = 640;
    int height = 360;
    // A map id of the generated terrain pack (28: a wooded outdoor map).
    int mapId = 28;
    // The sky behind the scene.
    std::array<float, 3> clearColour{0.45f, 0.6f, 0.8f};
};

// Where a world point lands in the last main pass drawn through a viewport
// at (left, bottom) of width x height pixels (x from the left, y from the
// bottom of the target); false behind the camera.
[[nodiscard]] bool projectToViewport(const Vec3d& world, int left, int bottom, int width,
                                     int height, int& x, int& y);

class WorldScene {
public:
    explicit WorldScene(const Options& options = {});
    ~WorldScene();
    WorldScene(const WorldScene&) = delete;
    WorldScene& operator=(const WorldScene&) = delete;

    // False when the context or the content could not be made (the reason
    // was printed); nothing else may be called then.
    [[nodiscard]] bool ready() const { return isReady; }

    // The world clock every effect of the scene should run on.
    [[nodiscard]] ControlledTimer& clock() { return worldClock; }
    [[nodiscard]] Camera& camera() { return view; }
    [[nodiscard]] Terrain& map() { return *terrain; }
    [[nodiscard]] Environment& environment();
    // A point on the ground of the map.
    [[nodiscard]] Vec3d groundAt(double x, double z) const;

    // Points the camera at the target from yaw and pitch (degrees) and distance.
    void lookAt(const Vec3d& target, double yawDeg, double pitchDeg, double distance);
    // What the game session draws between the terrain and the environment's
    // draw, in both passes (model handles of entities).
    void setEntityDraw(std::function<void()> draw) { entityDraw = std::move(draw); }

    // One frame: clock tick, shadow pass, main pass, glFinish.
    void drawFrame();

    [[nodiscard]] const OffscreenTarget& target() const { return *offscreen; }
    // Colour at a pixel, x from the left and y from the bottom.
    [[nodiscard]] std::array<uint8_t, 4> pixel(int x, int y) const;
    // Where a world point lands in the last main pass (x from the left, y
    // from the bottom); false behind the camera.
    [[nodiscard]] bool project(const Vec3d& world, int& x, int& y) const;
    // How far the last frame changed around a world point since the colours
    // before (as readColour gives them) were taken: the mean absolute
    // difference per channel over the pixels within radius of its projection.
    [[nodiscard]] double changeAround(const std::vector<uint8_t>& before, const Vec3d& world,
                                      int radius) const;
    // Saves the last frame as an RGB PNG and prints its path.
    bool savePicture(const std::string& path) const;
    // Reads and clears pending GL errors: the first, or 0.
    [[nodiscard]] static uint32_t takeGlError();

private:
    void shadowPass();
    void mainPass();
    void drawWorld();

    Options options;
    bool isReady = false;
    ControlledTimer worldClock;
    Camera view;
    Camera sunCamera;
    Terrain* terrain = nullptr;
    std::unique_ptr<OffscreenTarget> offscreen;
    std::function<void()> entityDraw;
};

}  // namespace worldscene
