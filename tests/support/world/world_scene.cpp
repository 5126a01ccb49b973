/*
 * Builds a GL world once per process and draws frames of it off-screen for tests. On first use,
 * process() makes a shared Process: a context (the caller's or a hidden window's), shaders,
 * images, models, terrain, lights and a depth-only shadow framebuffer; a failure there is never
 * retried. Each WorldScene then sets up its map, its camera and a fresh Environment on its own
 * clock. drawFrame ticks that clock and runs shadowPass and then mainPass, both through drawWorld;
 * pixel, project and changeAround read the result back afterwards.
 */
#include "support/world/world_scene.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>

#include "core/config_mgr.h"
#include "gfx/image_pack.h"
#include "gfx/light_mgr.h"
#include "gfx/shader_mgr.h"
#include "models/model_mgr.h"
#include "models/model_table.h"
#include "platform/window/platform_window.h"
#include "scene/environment.h"
#include "scene/map_table.h"
#include "scene/terrain.h"
#include "support/common/private_data_home.h"
#include "support/gl/offscreen_target.h"

namespace worldscene {

namespace {

// The folder is joined directly to "pack5.zla" below, so it must end with a path separator.
const std::string kContentDir = EQ_WORLD_CONTENT_DIR;

// What every scene of the process shares: the context, the content and the
// shadow map the window would own.
struct Process {
    // Stays null when a context was already current; the program's own window is then drawn with.
    std::unique_ptr<PlatformWindow> window;
    bool ok = false;
    uint32_t shadowFbo = 0;
    uint32_t shadowMap = 0;
    int shadowWidth = 0;
    int shadowHeight = 0;
};

// Returns false so that callers can print and fail in one return statement.
bool fail(const char* what) {
    std::cerr << "world scene: " << what << std::endl;
    return false;
}

// A context the program made already (a benchmark's own window) is used as
// it is; otherwise the scene opens a hidden window of its own.
bool makeContext(Process& p) {
    // The image and model caches go to a private application-data folder,
    // never to the user's (nor one another run left behind).
    usePrivateDataHome();
    ConfigMgr::getInstance()->setValue(ConfigKey::CONTENT_DIR, kContentDir, false);
    // glGetString returns null when no context is current, which is how an existing context is
    // detected.
    if (glGetString(GL_VERSION) == nullptr) {
        p.window = std::make_unique<PlatformWindow>();
        if (p.window->open("Emberquill", 800, 450, 24, false) != PlatformWindow::OpenResult::Ok ||
            p.window->loadGlFunctions() != 0) {
            return fail("no OpenGL 4.5 core context (run under xvfb-run -a)");
        }
    }
    ShaderMgr* renderer = ShaderMgr::instance();
    renderer->loadShaders();
    if (!renderer->shadersLoaded) {
        return fail("no shader pack");
    }
    renderer->pushDepthTest(true);
    glDepthFunc(GL_LEQUAL);
    return true;
}

// Whatever the program has not loaded yet.
bool loadContent() {
    if (!allImagesLoaded()) {
        loadAndSendAllImages();
    }
    // Models count as read if any entry holds one, while maps below count as read only if every
    // row holds one.
    const bool modelsRead =
        std::any_of(modelTable.begin(), modelTable.end(),
                    [](const ModelTableEntry& e) { return e.model != nullptr; });
    if (!modelsRead) {
        modelMgr->installPack(kContentDir, usePrivateDataHome() + "/");
        if (!modelLoadError.empty()) {
            return fail("model pack failed");
        }
    }
    for (int id = 0; id < kModelCount; ++id) {
        if (!ModelMgr::isModelInitialized(id)) {
            modelMgr->initModel(id);
        }
    }
    const bool mapsRead = std::all_of(mapTable.begin(), mapTable.end(),
                                      [](const MapTableRow& row) { return row.map != nullptr; });
    if (!mapsRead) {
        loadTerrainPack(kContentDir + "pack5.zla");
        if (!terrainPackError.empty()) {
            return fail("terrain pack failed");
        }
    }
    LightMgr::instance()->initialize();
    return true;
}

// The window's shadow framebuffer: a depth texture of the configured size.
void makeShadowMap(Process& p) {
    const ConfigMgr& config = *ConfigMgr::getInstance();
    p.shadowWidth = static_cast<int>(config.getUnsigned(ConfigKey::SHADOW_MAP_WIDTH));
    p.shadowHeight = static_cast<int>(config.getUnsigned(ConfigKey::SHADOW_MAP_HEIGHT));
    glGenFramebuffers(1, &p.shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, p.shadowFbo);
    glGenTextures(1, &p.shadowMap);
    glBindTexture(GL_TEXTURE_2D, p.shadowMap);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, p.shadowWidth, p.shadowHeight, 0,
                 GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glFramebufferTexture(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, p.shadowMap, 0);
    // A depth-only framebuffer has no colour attachment, so drawing to a colour buffer is switched
    // off.
    glDrawBuffer(GL_NONE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

Process& process() {
    // Built once, by the first call, and shared by every scene; the shadow map is made only when
    // the context and the content were both made.
    static Process p = [] {
        Process made;
        made.ok = makeContext(made) && loadContent();
        if (made.ok) {
            makeShadowMap(made);
        }
        return made;
    }();
    return p;
}

}  // namespace

WorldScene::WorldScene(const Options& chosen)
    : options(chosen), view(&worldClock, 35.0, 38.0, 20.0), sunCamera(&worldClock, 0.0, 0.0, 10.0) {
    // Every early return leaves isReady false, which ready() reports.
    if (!process().ok) {
        return;
    }
    terrain = getMap(options.mapId);
    if (!terrain->isInitialized() && !initMap(options.mapId)) {
        fail("map not initialised");
        return;
    }
    offscreen = std::make_unique<OffscreenTarget>(options.width, options.height);
    const ConfigMgr& config = *ConfigMgr::getInstance();
    sunCamera.fovDeg = static_cast<double>(config.getFloat(ConfigKey::SUN_SHADOW_FOV));
    sunCamera.setViewport(2000, 2000);
    view.setViewport(options.width, options.height);
    const PointXZ home = terrain->getDefaultPosition();
    view.setTarget(groundAt(home.x, home.z));
    // Reset before init, so the environment runs on this scene's clock and map and not on a
    // previous scene's.
    Environment::resetForTesting();
    Environment::instance()->init(&worldClock, terrain);
    isReady = true;
}

WorldScene::~WorldScene() {
    // The environment's layers run on this scene's clock: it goes with it.
    Environment::resetForTesting();
}

Environment& WorldScene::environment() {
    return *Environment::instance();
}

Vec3d WorldScene::groundAt(double x, double z) const {
    return {x, terrain->getHeight(x, z), z};
}

void WorldScene::lookAt(const Vec3d& target, double yawDeg, double pitchDeg, double distance) {
    view.setTarget(target);
    // 0.017453292519943295 is pi / 180, turning degrees into radians: 90 degrees becomes about
    // 1.5708.
    view.setYaw(yawDeg * 0.017453292519943295);
    view.setPitch(pitchDeg * 0.017453292519943295);
    view.setDistance(distance);
    view.update();
}

void WorldScene::drawWorld() {
    Environment* env = Environment::instance();
    // Both passes update the environment against the main camera, not the sun camera.
    env->update(&view);
    terrain->draw(view);
    if (entityDraw) {
        entityDraw();
    }
    terrain->drawHoveredObject();
    env->draw();
}

void WorldScene::shadowPass() {
    const Process& p = process();
    ShaderMgr* renderer = ShaderMgr::instance();
    glBindFramebuffer(GL_FRAMEBUFFER, p.shadowFbo);
    glViewport(0, 0, p.shadowWidth, p.shadowHeight);
    glDrawBuffer(GL_NONE);
    // The depth is cleared even when no shadow is drawn, so the main pass never samples a previous
    // frame's shadows.
    glClear(GL_DEPTH_BUFFER_BIT);
    const Light* sun = LightMgr::instance()->sunLight;
    if (sun != nullptr && ConfigMgr::getInstance()->getFlag(ConfigKey::SHADOWS_ENABLED)) {
        renderer->setShadowPass(true);
        sunCamera.setTarget(view.target);
        sunCamera.setEye(sun->position);
        sunCamera.update();
        // Copied after the update, so that they are the sun camera's planes for this frame.
        renderer->shadowNear = static_cast<float>(sunCamera.zNear);
        renderer->shadowFar = static_cast<float>(sunCamera.zFar);
        drawWorld();
        renderer->setShadowPass(false);
    }
    // The shadow map is left bound on texture unit 1, and unit 0 is made active again for the main
    // pass's draws.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, p.shadowMap);
    glActiveTexture(GL_TEXTURE0);
}

void WorldScene::mainPass() {
    ShaderMgr* renderer = ShaderMgr::instance();
    view.update();
    renderer->selectModelStack();
    // The model matrix starts from identity, so nothing left on the model stack carries into this
    // frame.
    renderer->loadIdentity();
    offscreen->clear(options.clearColour[0], options.clearColour[1], options.clearColour[2], 1.0f);
    drawWorld();
}

void WorldScene::drawFrame() {
    // Ticked once before both passes, so the shadows and the main picture are drawn at the same
    // time.
    worldClock.tick();
    shadowPass();
    mainPass();
    // glFinish waits for the GPU, so pixels read straight afterwards come from this finished
    // frame.
    glFinish();
}

std::array<uint8_t, 4> WorldScene::pixel(int x, int y) const {
    return offscreen->pixel(x, y);
}

bool projectToViewport(const Vec3d& world, int left, int bottom, int width, int height, int& x,
                       int& y) {
    const ShaderMgr& renderer = *ShaderMgr::instance();
    // Uses whatever projection and view the renderer holds at the time of the call.
    const Matrix4x4 m = renderer.projectionStack.top() * renderer.viewMatrix;
    // The matrix is indexed column-major: v[0], v[4], v[8] and v[12] form the first row.
    const double* v = m.values;
    const double cx = v[0] * world.x + v[4] * world.y + v[8] * world.z + v[12];
    const double cy = v[1] * world.x + v[5] * world.y + v[9] * world.z + v[13];
    const double cw = v[3] * world.x + v[7] * world.y + v[11] * world.z + v[15];
    // Written as !(cw > 0) so that a NaN w is refused along with points on or behind the camera
    // plane.
    if (!(cw > 0.0)) {
        return false;
    }
    // Normalised x in [-1, 1] maps to [0, width]: cx / cw = 0 in a 640-wide viewport gives left +
    // 320.
    x = left + static_cast<int>((cx / cw * 0.5 + 0.5) * width);
    y = bottom + static_cast<int>((cy / cw * 0.5 + 0.5) * height);
    return true;
}

bool WorldScene::project(const Vec3d& world, int& x, int& y) const {
    return projectToViewport(world, 0, 0, options.width, options.height, x, y);
}

double WorldScene::changeAround(const std::vector<uint8_t>& before, const Vec3d& world,
                                int radius) const {
    int px = 0;
    int py = 0;
    if (!project(world, px, py)) {
        return 0.0;
    }
    const std::vector<uint8_t> now = offscreen->readColour();
    double total = 0.0;
    int count = 0;
    // The window is clipped to the target; a projection more than radius outside it leaves the
    // window empty and the result 0.
    for (int y = std::max(0, py - radius); y <= std::min(options.height - 1, py + radius); ++y) {
        for (int x = std::max(0, px - radius); x <= std::min(options.width - 1, px + radius); ++x) {
            for (int c = 0; c < 3; ++c) {
                // The rows are RGBA, four bytes a pixel, and only red, green and blue are
                // compared, so radius 1 at an inside pixel sums 27 differences.
                const size_t i = (static_cast<size_t>(y) * options.width + x) * 4 + c;
                total += std::abs(static_cast<int>(now[i]) - static_cast<int>(before[i]));
                ++count;
            }
        }
    }
    return count > 0 ? total / count : 0.0;
}

bool WorldScene::savePicture(const std::string& path) const {
    return offscreen->savePicture(path);
}

uint32_t WorldScene::takeGlError() {
    uint32_t first = 0;
    // At most 16 errors are read, keeping the first; any beyond that stay pending.
    for (int i = 0; i < 16; ++i) {
        const GLenum e = glGetError();
        if (e == GL_NO_ERROR) {
            break;
        }
        if (first == 0) {
            first = e;
        }
    }
    return first;
}

}  // namespace worldscene
