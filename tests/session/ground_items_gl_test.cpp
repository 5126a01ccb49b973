// The ground items drawn with the world, frame by frame in a window under
// Xvfb on the generated content (map 28), with a manual clock and sounds on
// a recording engine: a grid and a drop around the own player lie as icons
// on the terrain, the grid's fire is started and a single tile's is not. A
// picture goes to the working directory.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "audio/recording_audio_engine.h"
#include "audio/sound_system.h"
#include "core/config_mgr.h"
#include "gfx/camera.h"
#include "gfx/font.h"
#include "gfx/gl_window.h"
#include "gfx/shader_mgr.h"
#include "net/msg/ground_info_msg.h"
#include "net/msg/item_msgs.h"
#include "return_screen.h"
#include "scene/environment.h"
#include "scene/map_table.h"
#include "scene/terrain.h"
#include "session/game_screen.h"
#include "support/common/manual_clock.h"
#include "support/common/private_data_home.h"
#include "support/png/png_writer.h"
#include "support/world/world_scene.h"
#include "world/armor.h"
#include "world/item.h"
#include "world/weapon.h"

namespace {

const bool kAppDataIsolated = (usePrivateDataHome(), true);

constexpr int kMap = 28;
// The own player's place: a flat stretch of the map.
constexpr double kHomeX = 42.5;
constexpr double kHomeZ = 57.5;

// One window, its content, a manual clock and a recording sound engine for
// the whole program; never torn down (the window outlives every test).
struct Process {
    ManualClock manual;
    ControlledTimer clock;
    Camera camera{&clock, 0.0, 0.0, 10.0};
    GlWindow window{&camera, &clock};
    bool ready = false;
};

Process& process() {
    static Process* p = [] {
        auto* made = new Process();
        ConfigMgr* config = ConfigMgr::getInstance();
        config->setValue(ConfigKey::FULL_SCREEN_EXCLUSIVE, "0", false);
        config->setValue(ConfigKey::CONTENT_DIR, EQ_CONTENT_DIR, false);
        config->setValue(ConfigKey::SHADOW_MAP_WIDTH, "512", false);
        config->setValue(ConfigKey::SHADOW_MAP_HEIGHT, "512", false);
        if (!kAppDataIsolated || !made->window.create("Emberquill", 800, 450, 24)) {
            return made;
        }
        SoundSystem::reset([] { return std::make_unique<RecordingAudioEngine>(); });
        (void)SoundSystem::instance().createSources();
        SoundSystem::instance().startEngine("test start: ");
        loadFontPack();
        {
            const worldscene::WorldScene scene;
            made->ready = scene.ready();
        }
        made->window.setMultisample(false);
        return made;
    }();
    return *p;
}

uint32_t takeGlError() {
    const GLenum first = glGetError();
    while (glGetError() != GL_NO_ERROR) {
    }
    return first;
}

class GroundItemsGl : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(process().ready) << "no window or content (run under xvfb-run -a)";
        (void)takeGlError();
        Environment::resetForTesting();
        game = std::make_unique<GameScreen>(&camera(), &window(), &back);
        game->build();
        game->Screen::onEnter();
        game->player.name = "Ann";
        game->terrain = getMap(kMap);
        game->player.setPosition(ground(kHomeX, kHomeZ));
        game->player.setTerrain(game->terrain);
        game->inWorld = true;
        game->environment->setClock(43200.0, 1.0, 6, 2, 18, 2, 0.4, 0.6);
        window().currentScreen = game.get();
        window().mouse = MouseState{};
        game->cursorShown = false;
    }

    void TearDown() override {
        if (game != nullptr) {
            EXPECT_EQ(takeGlError(), 0u);
            game->releaseFrameLock();
            for (Sound* ambient : {&game->fireAmbient, &game->rainAmbient}) {
                ambient->stop();
            }
            game->Screen::onLeave();
            window().currentScreen = nullptr;
            game.reset();
        }
        Environment::resetForTesting();
    }

    static GlWindow& window() { return process().window; }
    static Camera& camera() { return process().camera; }

    static Vec3d ground(double x, double z) { return {x, getMap(kMap)->getHeight(x, z), z}; }

    // One pass of the run loop, the clocks moved on by ms first; the frame
    // step pumps what was queued. No GL error may be left.
    void frame(uint64_t ms = 100) {
        process().manual.advance(ms);
        process().clock.tick();
        game->update();
        window().shadowPass();
        window().renderFrame();
        ASSERT_EQ(takeGlError(), 0u) << "GL error in a frame";
    }

    template <typename M>
    void post(const M& msg) {
        std::get<MsgQueue<M>>(game->queues.list).messages.push_back(msg);
    }

    // The colours of the last frame as RGBA bytes, bottom row first.
    static std::vector<uint8_t> colours() {
        const GlWindow& w = window();
        std::vector<uint8_t> out(static_cast<size_t>(w.width) * static_cast<size_t>(w.height) * 4);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, w.multisample ? w.resolveFbo : w.sceneFbo);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w.width, w.height, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        return out;
    }

    // Where a world point landed in the last main pass (y from the bottom).
    static bool project(const Vec3d& world, int& x, int& y) {
        const ShaderMgr& renderer = *ShaderMgr::instance();
        const Matrix4x4 m = renderer.projectionStack.top() * renderer.viewMatrix;
        const double* v = m.values;
        const double cx = v[0] * world.x + v[4] * world.y + v[8] * world.z + v[12];
        const double cy = v[1] * world.x + v[5] * world.y + v[9] * world.z + v[13];
        const double cw = v[3] * world.x + v[7] * world.y + v[11] * world.z + v[15];
        if (!(cw > 0.0)) {
            return false;
        }
        x = window().viewportX + static_cast<int>((cx / cw * 0.5 + 0.5) * camera().viewportWidth);
        y = window().viewportY + static_cast<int>((cy / cw * 0.5 + 0.5) * camera().viewportHeight);
        return true;
    }

    // Pixels of a square of half side `half` around a world point that
    // differ between two frames.
    static int changedAround(const Vec3d& world, int half, const std::vector<uint8_t>& a,
                             const std::vector<uint8_t>& b) {
        int cx = 0;
        int cy = 0;
        EXPECT_TRUE(project(world, cx, cy));
        const int w = window().width;
        const int h = window().height;
        int n = 0;
        for (int y = std::max(0, cy - half); y <= std::min(h - 1, cy + half); ++y) {
            for (int x = std::max(0, cx - half); x <= std::min(w - 1, cx + half); ++x) {
                const size_t at =
                    (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
                int difference = 0;
                for (size_t c = 0; c < 3; ++c) {
                    difference += std::abs(int{a[at + c]} - int{b[at + c]});
                }
                n += difference > 24 ? 1 : 0;
            }
        }
        return n;
    }

    // Saves the last frame as a PNG, top row first.
    static bool savePicture(const std::string& path) {
        const GlWindow& w = window();
        const std::vector<uint8_t> rgba = colours();
        std::vector<uint8_t> rgb(static_cast<size_t>(w.width) * static_cast<size_t>(w.height) * 3);
        for (int y = 0; y < w.height; ++y) {
            for (int x = 0; x < w.width; ++x) {
                const size_t from =
                    (static_cast<size_t>(w.height - 1 - y) * static_cast<size_t>(w.width) +
                     static_cast<size_t>(x)) *
                    4;
                const size_t to = (static_cast<size_t>(y) * static_cast<size_t>(w.width) +
                                   static_cast<size_t>(x)) *
                                  3;
                std::copy_n(rgba.begin() + static_cast<std::ptrdiff_t>(from), 3,
                            rgb.begin() + static_cast<std::ptrdiff_t>(to));
            }
        }
        return writePng(path, static_cast<uint32_t>(w.width), static_cast<uint32_t>(w.height), 3,
                        rgb.data());
    }

    ReturnScreen back{&camera(), &window()};
    std::unique_ptr<GameScreen> game;
};

TEST_F(GroundItemsGl, aGridAndADropLieOnTheTerrainAndTheGridsFireBurns) {
    frame();
    frame();
    const std::vector<uint8_t> bare = colours();

    // A 3 x 3 grid beside the own player, z fastest: items on four tiles,
    // fire on one without an item.
    const Item potion(7);
    const Weapon sword(1005);
    const Armor helmet(3);
    const Item* items[9] = {&potion, nullptr, &sword,  nullptr, nullptr,
                            nullptr, &helmet, nullptr, &potion};
    std::vector<GroundEntry> entries;
    for (int i = 0; i < 9; ++i) {
        const double x = 41 + i / 3;
        const double z = 53 + i % 3;
        entries.push_back(
            {Vec3d(x, 0, z), items[i],
             i == 4 ? AesGroundInfoMsg::effectEntry(Environment::kFire, 60) : uint16_t{0}});
    }
    BinaryData packed = AesGroundInfoMsg(entries).pack();
    AesGroundInfoMsg grid;
    ASSERT_TRUE(grid.unpack(packed));
    post(grid);
    post(AesDropItemMsg(sword, Vec3d(44.3, 0, 55.6)));
    frame();
    // A single tile with fire and no item: the fire is not started.
    post(AesGroundInfoMsg(
        {{Vec3d(44.5, 0, 53.5), nullptr, AesGroundInfoMsg::effectEntry(Environment::kFire, 60)}}));
    frame();
    frame();
    const std::vector<uint8_t> drawn = colours();
    ASSERT_TRUE(savePicture("ground_items.png"));

    ASSERT_EQ(game->groundItems.size(), 5u);
    ASSERT_EQ(game->groundItemGfx.getDrawCount(), 5u);
    for (size_t i = 0; i < game->groundItems.size(); ++i) {
        SCOPED_TRACE(i);
        const Particle& p = game->groundItemGfx.particles[i];
        const Vec3d centre(p.position[0], p.position[1], p.position[2]);
        // On the middle of the item's square, just above its highest corner.
        const Vec3d& at = game->groundItemPositions[i];
        EXPECT_NEAR(centre.x, std::floor(at.x) + 0.5, 0.06);
        EXPECT_NEAR(centre.z, std::floor(at.z) + 0.5, 0.06);
        const auto corners = game->terrain->getSquareCorners(at.x, at.z);
        double highest = corners[0].y;
        for (const Vec3d& c : corners) {
            highest = std::max(highest, c.y);
        }
        EXPECT_GE(centre.y, game->terrain->getHeight(centre.x, centre.z));
        EXPECT_LE(centre.y, highest + 0.051);
        // And seen: the icon changed the picture where it lies.
        EXPECT_GT(changedAround(centre, 4, bare, drawn), 40);
    }
    EXPECT_EQ(game->environment->getGroundKind(42.5, 54.5), Environment::kFire);
    EXPECT_EQ(game->environment->getGroundKind(44.5, 53.5), Environment::kNone);
}

}  // namespace
