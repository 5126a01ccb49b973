// The 64 spells, one after another, on a generated outdoor map at noon: each
// is cast through the spell factory with its cast sound (on SDL's dummy
// audio driver) from a caster two units from its target, and left to finish
// (effects gone, ground marks expired). Its picture is the frame of its life
// with the most sharp changes from the empty map, with the sharp changes of
// every other frame laid over it, so a bolt shows its path and a burst its
// spread. The contact sheet shows each picture cropped to the caster, the
// target and the changes, under the spell's name, eight to a row in spell
// id order. The world clock, the effects' timer and the camera shake run on
// a manual clock that moves 1/30 s per frame, and both random sources are
// seeded, so every run draws the same pictures.
//
// spell_demo OUT_DIR SHEET_PATH: the whole-frame pictures go to OUT_DIR
// (spell_NNN.png and empty.png), the sheet to SHEET_PATH. Exits non-zero when
// a frame left a GL error, no frame of a spell differs from the empty map, a
// spell's effects or marks did not end, the font pack did not load, or a
// light other than the default one is left.
#include <GL/glew.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "contact_sheet.h"

#include "audio/sound_pack.h"
#include "core/config_mgr.h"
#include "gfx/font.h"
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
constexpr int kColumns = 8;
constexpr int kCellWidth = 160;
constexpr int kCellHeight = 120;
constexpr int kCaptionHeight = 18;
// No crop narrower than this many frame pixels: a smaller one would only
// enlarge the terrain's texels around a tiny effect.
constexpr int kMinCropWidth = 200;
// How much a channel must change for a pixel to count towards the test's
// check: a faint glow is enough.
constexpr int kFaintChange = 8;
// What the sheet's frame and crop go by: pixels that change at least this
// much more than the pixels within kSharpRadius around them.
constexpr int kSharpChange = 28;
constexpr int kSharpRadius = 12;
// Frames of the empty map watched for what changes without a spell (3 s).
constexpr int kQuietFrames = 90;
// Font 1 of the pack, the plainest, for the spells' names.
constexpr int kCaptionFont = 1;
// Pixels some frame of a spell must change (by kFaintChange) to count as
// showing it.
constexpr int kMinDifference = 200;
// How far above the caster's and the target's ground every crop reaches, in
// world units, so the pair is in view even when the changes are elsewhere.
constexpr double kFigureHeight = 1.0;
// Half the distance from the caster to the target and the camera's distance
// from the point between them, in world units: close enough that a bolt
// or a burst is a fair part of the cell while the pair stays in it.
constexpr double kHalfSpan = 1.0;
constexpr double kCameraDistance = 4.0;

bool isAreaSpell(int id) {
    return id == 50 || id == 54 || id == 55 || id == 63 || id == 64 || id == 86;
}

Picture topFirstRgb(const OffscreenTarget& target) {
    const std::vector<uint8_t> rgba = target.readColour();
    Picture picture{kWidth, kHeight,
                    std::vector<uint8_t>(static_cast<size_t>(kWidth * kHeight * 3))};
    for (int y = 0; y < kHeight; ++y) {
        const uint8_t* src = &rgba[static_cast<size_t>((kHeight - 1 - y) * kWidth * 4)];
        uint8_t* dst = &picture.rgb[static_cast<size_t>(y * kWidth * 3)];
        for (int x = 0; x < kWidth; ++x) {
            dst[x * 3] = src[x * 4];
            dst[x * 3 + 1] = src[x * 4 + 1];
            dst[x * 3 + 2] = src[x * 4 + 2];
        }
    }
    return picture;
}

bool save(const std::string& path, const Picture& picture) {
    if (!writePng(path, static_cast<uint32_t>(picture.width), static_cast<uint32_t>(picture.height),
                  3, picture.rgb.data())) {
        std::cerr << "cannot write " << path << std::endl;
        return false;
    }
    return true;
}

// Where the caster and the target stand, and kFigureHeight above each, in
// the last frame's pixels (rows top first).
PixelBox castersBox(const worldscene::WorldScene& scene, const Vec3d& from, const Vec3d& to) {
    PixelBox box;
    for (const Vec3d& ground : {from, to}) {
        for (const double up : {0.0, kFigureHeight}) {
            int x = 0;
            int y = 0;
            if (!scene.project(ground + Vec3d(0, up, 0), x, y)) {
                continue;
            }
            y = kHeight - 1 - y;
            box = box.joined({x, y, x + 1, y + 1});
        }
    }
    return box;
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
    const Vec3d to = scene.groundAt(centre.x + kHalfSpan, centre.z);
    const Vec3d from = scene.groundAt(centre.x - kHalfSpan, centre.z);
    scene.lookAt(scene.groundAt(centre.x, centre.z) + Vec3d(0, 0.5, 0), 20.0, 45.0,
                 kCameraDistance);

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
    save(outDir + "empty.png", empty);
    // The camera stays put, so the caster's and target's place is the same
    // for every spell.
    const PixelBox casters = castersBox(scene, from, to);
    // What the map changes by itself, so a spell is not blamed for it.
    std::vector<uint8_t> floor(static_cast<size_t>(kWidth * kHeight), 0);
    for (int n = 0; n < kQuietFrames; ++n) {
        frame();
        const std::vector<uint8_t> sharp =
            sharpChange(topFirstRgb(scene.target()), empty, kSharpRadius);
        for (size_t i = 0; i < floor.size(); ++i) {
            floor[i] = std::max(floor[i], sharp[i]);
        }
    }
    if (readFontPack(std::string(EQ_DEMO_CONTENT_DIR) + "pack2.zla") != kFontPackGood) {
        std::cerr << "the font pack did not load" << std::endl;
        ++failures;
    }
    ContactSheet sheet(kColumns, 64 / kColumns, kCellWidth, kCellHeight, kCaptionHeight,
                       fontTable[kCaptionFont].font);

    int photographed = 0;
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
        // The picture: the frame of the spell's life with the most sharp
        // changes, under the trail of every frame's; the check: the most
        // pixels any frame changes at all.
        Picture best;
        Trail trail(empty);
        int bestSharp = -1;
        int mostFaint = 0;
        int n = 0;
        for (; n < kMaxFrames; ++n) {
            frame();
            Picture now = topFirstRgb(scene.target());
            mostFaint = std::max(mostFaint, differingPixels(now, empty, kFaintChange));
            std::vector<uint8_t> sharp = sharpChange(now, empty, kSharpRadius);
            subtractFloor(sharp, floor);
            trail.add(now, sharp);
            const auto d = static_cast<int>(std::count_if(
                sharp.begin(), sharp.end(), [](uint8_t s) { return s > kSharpChange; }));
            if (d > bestSharp) {
                bestSharp = d;
                best = std::move(now);
            }
            if (n + 1 >= marksEnd && env.getEffectCount() == 0) {
                break;
            }
        }
        const Picture shown = trail.over(best, kSharpChange);
        char name[32];
        std::snprintf(name, sizeof name, "spell_%03d.png", id);
        save(outDir + name, shown);
        const PixelBox crop =
            cellCrop(casters.joined(maskExtent(trail.mask(kSharpChange), kWidth, kHeight)), kWidth,
                     kHeight, kCellWidth, kCellHeight, kMinCropWidth);
        sheet.place(photographed, shown, crop, spell.getName());
        ++photographed;
        if (mostFaint < kMinDifference) {
            std::cerr << "spell " << id << " looks like the empty map" << std::endl;
            ++failures;
        }
        if (n == kMaxFrames) {
            std::cerr << "spell " << id << " did not end" << std::endl;
            ++failures;
            env.deleteAllEffects();
        }
        std::printf("spell %3d %-24s %4d frames, crop %d,%d %dx%d\n", id, spell.getName().c_str(),
                    n + 1, crop.left, crop.top, crop.width(), crop.height());
    }
    if (photographed != 64) {
        std::cerr << photographed << " spells were photographed, not 64" << std::endl;
        ++failures;
    }
    save(sheetPath, sheet.picture());
    const size_t lights = LightMgr::instance()->lights.size();
    if (lights != 1) {
        std::cerr << lights << " lights are left, not only the default one" << std::endl;
        ++failures;
    }
    std::printf("%d failures\n", failures);
    return failures == 0 ? 0 : 1;
}
