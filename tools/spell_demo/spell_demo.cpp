// The 64 spells, one after another, on a generated outdoor map at noon: each
// is cast through the spell factory with its cast sound (on SDL's dummy
// audio driver), photographed at the frame of its life that differs most
// from the empty map, and left to finish (effects gone, ground marks
// expired); then an 8 x 8 contact sheet of the pictures is written. The
// world clock, the effects' timer and the camera shake run on a manual clock
// that moves 1/30 s per frame, and both random sources are seeded, so every
// run draws the same pictures.
//
// spell_demo OUT_DIR SHEET_PATH: the pictures go to OUT_DIR (spell_NNN.png
// and empty.png), the sheet to SHEET_PATH. Exits non-zero when a frame left
// a GL error, a spell's picture equals the empty map's, a spell's effects or
// marks did not end, or a light other than the default one is left.
#include <GL/glew.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "audio/sound_pack.h"
#include "core/config_mgr.h"
#include "gfx/light_mgr.h"
#include "scene/base/effect_random.h"
#include "scene/base/rand15.h"
#include "scene/environment.h"
#include "scene/spell/spell.h"
#include "scene/spell_effect_factory.h"
#include "support/common/manual_clock.h"
#include "support/gl/offscreen_target.h"
#include "support/png/png_writer.h"
#include "support/world/world_scene.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 450;
constexpr float kGroundSeconds = 3.0f;
// The longest any spell may take to end, in frames (30 s).
constexpr int kMaxFrames = 900;
constexpr int kTiles = 8;
constexpr int kTileWidth = kWidth / kTiles;
constexpr int kTileHeight = 56;
// Pixels a spell's picture must change to count as showing it.
constexpr int kMinDifference = 200;

using Picture = std::vector<uint8_t>;

bool isAreaSpell(int id) {
    return id == 50 || id == 54 || id == 55 || id == 63 || id == 64 || id == 86;
}

// Rows top first, RGB.
Picture topFirstRgb(const OffscreenTarget& target) {
    const std::vector<uint8_t> rgba = target.readColour();
    Picture rgb(static_cast<size_t>(kWidth * kHeight * 3));
    for (int y = 0; y < kHeight; ++y) {
        const uint8_t* src = &rgba[static_cast<size_t>((kHeight - 1 - y) * kWidth * 4)];
        uint8_t* dst = &rgb[static_cast<size_t>(y * kWidth * 3)];
        for (int x = 0; x < kWidth; ++x) {
            dst[x * 3] = src[x * 4];
            dst[x * 3 + 1] = src[x * 4 + 1];
            dst[x * 3 + 2] = src[x * 4 + 2];
        }
    }
    return rgb;
}

// Pixels whose colour differs by more than a little in any channel.
int differingPixels(const Picture& a, const Picture& b) {
    int n = 0;
    for (size_t i = 0; i + 2 < a.size(); i += 3) {
        for (size_t c = 0; c < 3; ++c) {
            if (std::abs(a[i + c] - b[i + c]) > 8) {
                ++n;
                break;
            }
        }
    }
    return n;
}

// Each picture shrunk to a tile (nearest texel), 8 to a row.
Picture contactSheet(const std::vector<Picture>& pictures) {
    const int width = kTileWidth * kTiles;
    const int height = kTileHeight * kTiles;
    Picture sheet(static_cast<size_t>(width * height * 3), 0);
    for (size_t k = 0; k < pictures.size() && k < kTiles * kTiles; ++k) {
        const int ox = static_cast<int>(k % kTiles) * kTileWidth;
        const int oy = static_cast<int>(k / kTiles) * kTileHeight;
        for (int y = 0; y < kTileHeight; ++y) {
            const int sy = y * kHeight / kTileHeight;
            for (int x = 0; x < kTileWidth; ++x) {
                const int sx = x * kWidth / kTileWidth;
                for (int c = 0; c < 3; ++c) {
                    sheet[static_cast<size_t>(((oy + y) * width + ox + x) * 3 + c)] =
                        pictures[k][static_cast<size_t>((sy * kWidth + sx) * 3 + c)];
                }
            }
        }
    }
    return sheet;
}

bool save(const std::string& path, const Picture& rgb, int width, int height) {
    if (!writePng(path, static_cast<uint32_t>(width), static_cast<uint32_t>(height), 3,
                  rgb.data())) {
        std::cerr << "cannot write " << path << std::endl;
        return false;
    }
    return true;
}

// Hands every sound of the pack to the engine (the first starts it).
void loadSounds() {
    loadSoundPack();
    for (int32_t i = 0; i < 400; ++i) {
        if (!initSoundFromPack(i)) {
            std::cerr << "sound " << i << " did not load" << std::endl;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: spell_demo OUT_DIR SHEET_PATH" << std::endl;
        return 2;
    }
    const std::string outDir = std::string(argv[1]) + "/";
    const std::string sheetPath = argv[2];
    setenv("SDL_AUDIODRIVER", "dummy", 1);

    ManualClock manual;
    uint64_t frameCount = 0;
    worldscene::Options options;
    options.width = kWidth;
    options.height = kHeight;
    options.mapId = 0;
    worldscene::WorldScene scene(options);
    if (!scene.ready()) {
        return 1;
    }
    ConfigMgr::getInstance()->setValue(ConfigKey::CONTENT_DIR, EQ_DEMO_CONTENT_DIR, false);
    loadSounds();
    seedRand15(1);
    effectRandomEngine().seed(1);
    std::srand(1);

    Environment& env = scene.environment();
    env.setClock(12 * 3600.0, 1.0, 6.0, 2.0, 20.0, 2.0, 0.25, 0.75);
    // Open ground at the map's default position.
    const Vec3d centre = scene.camera().target;
    const Vec3d to = scene.groundAt(centre.x + 3.0, centre.z);
    const Vec3d from = scene.groundAt(centre.x - 3.0, centre.z);
    scene.lookAt(scene.groundAt(centre.x, centre.z) + Vec3d(0, 0.5, 0), 20.0, 45.0, 8.5);

    int failures = 0;
    auto frame = [&] {
        ++frameCount;
        manual.set(1000 + frameCount * 1000 / 30);
        scene.drawFrame();
        if (const uint32_t err = worldscene::WorldScene::takeGlError(); err != 0) {
            std::cerr << "GL error " << err << " at frame " << frameCount << std::endl;
            ++failures;
        }
    };

    frame();
    frame();
    const Picture empty = topFirstRgb(scene.target());
    save(outDir + "empty.png", empty, kWidth, kHeight);

    std::vector<Picture> pictures;
    for (int id = 1; id <= 120; ++id) {
        const Spell spell(id);
        if (!spell.isUsed()) {
            continue;
        }
        spellEffectFactory(spell, &scene.map(), &scene.camera(), &scene.clock(), kGroundSeconds,
                           from, to);
        spell.playCastSound();
        // Marks live their seconds on the environment's own clock: wait them
        // out too, with a frame to spare.
        const int marksEnd = isAreaSpell(id) ? static_cast<int>(kGroundSeconds * 30.0f) + 2 : 0;
        // The picture: the frame of the spell's life that differs most from
        // the empty map.
        Picture best;
        int bestDifference = -1;
        int n = 0;
        for (; n < kMaxFrames; ++n) {
            frame();
            Picture now = topFirstRgb(scene.target());
            if (const int d = differingPixels(now, empty); d > bestDifference) {
                bestDifference = d;
                best = std::move(now);
            }
            if (n + 1 >= marksEnd && env.getEffectCount() == 0) {
                break;
            }
        }
        char name[32];
        std::snprintf(name, sizeof name, "spell_%03d.png", id);
        save(outDir + name, best, kWidth, kHeight);
        pictures.push_back(std::move(best));
        if (bestDifference < kMinDifference) {
            std::cerr << "spell " << id << " looks like the empty map" << std::endl;
            ++failures;
        }
        if (n == kMaxFrames) {
            std::cerr << "spell " << id << " did not end" << std::endl;
            ++failures;
            env.deleteAllEffects();
        }
        std::printf("spell %3d %-24s %4d frames\n", id, spell.getName().c_str(), n + 1);
    }
    if (pictures.size() != 64) {
        std::cerr << pictures.size() << " spells were photographed, not 64" << std::endl;
        ++failures;
    }
    save(sheetPath, contactSheet(pictures), kTileWidth * kTiles, kTileHeight * kTiles);
    const size_t lights = LightMgr::instance()->lights.size();
    if (lights != 1) {
        std::cerr << lights << " lights are left, not only the default one" << std::endl;
        ++failures;
    }
    std::printf("%d failures\n", failures);
    return failures == 0 ? 0 : 1;
}
