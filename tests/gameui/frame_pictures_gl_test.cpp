// Whole frames of the client drawn through the window's own frame steps
// (shadow pass, main pass, picking, overlay) on the generated content under
// Xvfb, compared with the frames kept for them: the world on map 28 with
// Ann, sixteen kinds of creature, rain and a fireball in flight; the
// character selection; the loading screen; the bag, the character sheet and
// the spell book over the world. Every frame runs on the manual clock and
// the world scene's random numbers start from fixed seeds at every picture,
// so the same code draws the same pixels, whatever ran before in the
// process.
//
// A frame is kept as a digest, not as a picture: tests/gameui/frame_pictures/
// <name>.digest of the checkout holds one line "WIDTHxHEIGHT SHA256", the
// frame's size and the SHA-256 of its RGB bytes, top row first (the pixels
// of the frame's PNG), so every checkout compares the pixels. The digests
// state the pixels Mesa's llvmpipe (Debian 12) draws under Xvfb. A frame
// whose size or digest differs, or that has no digest, fails and names the
// picture and both digests, and the frame drawn is left beside the digest
// as <name>.new.png (ignored by git) to look at.
//
// After a change meant to alter a picture (or for a new one), rewrite the
// digests from the new code and look at what they now state:
//   cmake --build build --target gameui_frame_pictures_gl_tests
//   EQ_WRITE_FRAME_PICTURES=1 xvfb-run -a -s "-screen 0 1280x1024x24"
//       build/tests/gameui/gameui_frame_pictures_gl_tests
// (the second command on one line, in the checkout's folder).
// That writes every <name>.digest and <name>.new.png; look at each
// .new.png, then commit the .digest files (never the pictures).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/binary_data.h"
#include "frontend/initial_screen.h"
#include "frontend/select_char_screen.h"
#include "gameui/dialog_gl_fixture.h"
#include "gfx/light_mgr.h"
#include "scene/base/effect_random.h"
#include "scene/base/rand15.h"
#include "scene/environment.h"
#include "scene/spell_effect_factory.h"
#include "support/pictures/picture_digest.h"
#include "support/png/png_writer.h"
#include "ui/label_gfx.h"
#include "world/npc.h"
#include "world/player.h"

namespace {

using namespace gamewindow;
namespace fs = std::filesystem;

constexpr uint32_t kEffectSeed = 7;
// The small generator's seed: the state it starts a process in.
constexpr uint32_t kRand15Seed = 1;
constexpr int32_t kFireball = 27;

// Where the digests are kept: in the checkout, so that every build tree of
// it compares with the same ones.
fs::path digestFolder() {
    return fs::path(EQ_SOURCE_DIR) / "tests" / "gameui" / "frame_pictures";
}

bool writeDigests() {
    const char* flag = std::getenv("EQ_WRITE_FRAME_PICTURES");
    return flag != nullptr && std::string(flag) == "1";
}

std::string fileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool writeFileText(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

// The last frame (RGBA bytes, bottom row first, as big as the window) has
// the size and digest kept under the picture's name. When it has not, or
// when the digests are being written, the frame is left as
// "<name>.new.png" beside the digest; a frame that matches removes one left
// by an earlier run.
::testing::AssertionResult matchesDigest(const std::string& name,
                                         const std::vector<uint8_t>& bottomUpRgba) {
    const GlWindow& w = process().window;
    const auto width = static_cast<uint32_t>(w.width);
    const auto height = static_cast<uint32_t>(w.height);
    const std::vector<uint8_t> rgb = topDownRgb(width, height, bottomUpRgba);
    if (rgb.empty()) {
        return ::testing::AssertionFailure()
               << name << ": the frame read back is not " << width << "x" << height;
    }
    const PictureDigest drawn = digestOfRgb(width, height, rgb);
    const fs::path folder = digestFolder();
    const fs::path digestFile = folder / (name + ".digest");
    const fs::path picture = folder / (name + ".new.png");
    const auto leaveFrame = [&] {
        std::error_code error;
        fs::create_directories(folder, error);
        return writePng(picture.string(), width, height, 3, rgb.data());
    };
    if (writeDigests()) {
        if (!leaveFrame() || !writeFileText(digestFile, digestLine(drawn) + "\n")) {
            return ::testing::AssertionFailure()
                   << "cannot write " << digestFile << " or " << picture;
        }
        std::printf("digest written: %s %s\npicture: %s\n", digestFile.c_str(),
                    digestLine(drawn).c_str(), picture.c_str());
        return ::testing::AssertionSuccess();
    }
    const bool kept = fs::exists(digestFile);
    const std::optional<PictureDigest> expected =
        kept ? parseDigestLine(fileText(digestFile)) : std::nullopt;
    if (expected == drawn) {
        std::error_code error;
        fs::remove(picture, error);
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    failure << "picture \"" << name << "\": expected ";
    if (expected) {
        failure << digestLine(*expected) << " (" << digestFile.string() << ")";
    } else {
        failure << "a digest, but " << digestFile.string()
                << (kept ? " holds no digest line" : " is missing")
                << " (EQ_WRITE_FRAME_PICTURES=1 writes it)";
    }
    failure << ", drawn " << digestLine(drawn) << "; ";
    if (leaveFrame()) {
        failure << "the frame drawn is " << picture.string();
    } else {
        failure << "cannot write " << picture.string();
    }
    return failure;
}

// The world scene's two generators (the effects' engine and the small one
// of the rain and the particles) restart, so that a picture takes the same
// numbers whatever drew before it in the process.
void seedRandomNumbers() {
    effectRandomEngine().seed(kEffectSeed);
    seedRand15(kRand15Seed);
}

// Every picture starts at the same reading of the frame clock and picks at
// its first frame, whatever the tests before it drew.
void restartFrameClock() {
    process().clock.tick();
    process().clock.restart();
    process().window.lastPickTime = -1.0;
}

// The game screen in the world at noon with the real interface and Ann of
// the record kit at home, every dialog closed, multisampled as the client
// draws.
class WorldPictures : public DialogGlFixture {
protected:
    void SetUp() override {
        DialogGlFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        seedRandomNumbers();
        restartFrameClock();
        BinaryData record(std::string(EQ_CONTENT_DIR) + "records/ann.51.rec");
        const Vec3d home = game->player.position;
        ASSERT_TRUE(game->player.loadRecord(record));
        game->player.setPosition(home);
        game->player.setTerrain(game->terrain);
        game->gameInitReceived = true;
        resetWithoutHelp();
        for (DialogGfx* dialog : ui().allDialogs()) {
            dialog->hide();
        }
        window().setMultisample(true);
    }

    void TearDown() override {
        DialogGlFixture::TearDown();
        window().setMultisample(false);
    }
};

// The window fixture's read-back of the last frame, for fixtures of their
// own.
struct WindowPicture : GameWindowFixture {
    using GameWindowFixture::colours;
};

// The character selection and the loading screen on the window of the game
// screen's tests, each current while drawn; frames on the manual clock.
class ScreenPictures : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(process().ready) << "no window or content (run under xvfb-run -a)";
        (void)takeGlError();
        Environment::resetForTesting();
        seedRandomNumbers();
        restartFrameClock();
        window().setMultisample(true);
        // The camera and the default light as a start leaves them, whatever
        // an earlier world frame made of them.
        Camera& view = process().camera;
        view.setTarget(Vec3d());
        view.setYaw(0.0);
        view.setPitch(0.0);
        view.setDistance(10.0);
        view.update();
        Light& light = *LightMgr::instance()->defaultLight;
        light = Light{};
        light.position = Vec3d(0.0, 100.0, 0.0);
        // The 3D cursor in the bottom-right corner, where it covers least.
        MouseState& mouse = window().mouse;
        mouse = MouseState{};
        mouse.clientX = window().width - 1;
        mouse.clientY = window().height - 1;
        mouse.x = mouse.clientX - window().viewportX;
        mouse.y = mouse.clientY - window().viewportY;
        window().pickInterval = 0.05;
    }

    void TearDown() override {
        if (current != nullptr) {
            current->onLeave();
            window().removeScreen(current.get());
            window().currentScreen = nullptr;
            current.reset();
        }
        window().setMultisample(false);
        EXPECT_EQ(takeGlError(), 0u);
    }

    static GlWindow& window() { return process().window; }

    // The screen, built, becomes the window's current one as the run loop's
    // switch makes it; the fixture leaves and destroys it at the end.
    void enter(std::unique_ptr<Screen> screen) {
        current = std::move(screen);
        window().currentScreen = current.get();
        window().pushScreen(current.get());
        current->onEnter();
    }

    // One pass of the run loop on the current screen, the clocks moved on
    // by ms first.
    void frame(uint64_t ms = 100) {
        process().manual.advance(ms);
        process().clock.tick();
        current->update();
        window().shadowPass();
        window().renderFrame();
        ASSERT_EQ(takeGlError(), 0u) << "GL error in a frame";
    }

    static std::vector<uint8_t> colours() { return WindowPicture::colours(); }

    ReturnScreen back{&process().camera, &window()};
    std::unique_ptr<Screen> current;
};

// A player of the record kit, by file stem.
Player recordedCharacter(const std::string& stem) {
    BinaryData record(std::string(EQ_CONTENT_DIR) + "records/" + stem + ".51.rec");
    Player p;
    EXPECT_TRUE(p.loadRecord(record)) << stem;
    return p;
}

}  // namespace

TEST_F(WorldPictures, theWorldWithCreaturesRainAndAFireballIsDrawnAsBefore) {
    const uint16_t types[] = {2, 3, 5, 6, 11, 12, 13, 15, 16, 17, 19, 20, 23, 25, 29, 30};
    Npc* target = nullptr;
    for (size_t i = 0; i < std::size(types); ++i) {
        std::unique_ptr<Npc> npc(createNpc(types[i]));
        npc->setPosition(ground(kHomeX - 5.25 + 1.5 * static_cast<double>(i % 8),
                                kHomeZ - 2.0 + 3.5 * static_cast<double>(i / 8)));
        npc->setTerrain(game->terrain);
        npc->setFacing(Entity::kPi);
        target = npc.get();
        game->entities.push_back(std::move(npc));
    }
    game->entitiesNeedPrepare = true;
    game->environment->setRainLevel(1.0);
    for (int i = 0; i < 8; ++i) {
        frame();
    }
    game->environment->addEffect(makeSpellEffect(kFireball, game->terrain, &camera(),
                                                 &game->worldClock, game->player.position,
                                                 target->position));
    frame();
    frame();
    EXPECT_TRUE(matchesDigest("world", colours()));
}

TEST_F(WorldPictures, theBagOverTheWorldIsDrawnAsBefore) {
    ui().bagDialog.show();
    frame();
    frame();
    EXPECT_TRUE(matchesDigest("dialog_bag", colours()));
}

TEST_F(WorldPictures, theCharacterSheetOverTheWorldIsDrawnAsBefore) {
    ui().characterDialog.show();
    frame();
    frame();
    EXPECT_TRUE(matchesDigest("dialog_character", colours()));
}

TEST_F(WorldPictures, theSpellBookOverTheWorldIsDrawnAsBefore) {
    game->player.learnSpell(13);
    game->player.learnSpell(15);
    game->player.learnSpell(kFireball);
    ui().spellsDialog.show();
    ui().spellsDialog.setCircle(2);
    frame();
    frame();
    EXPECT_TRUE(matchesDigest("dialog_spells", colours()));
}

TEST_F(ScreenPictures, theCharacterSelectionIsDrawnAsBefore) {
    auto selection = std::make_unique<SelectCharScreen>(&process().camera, &window(), &back);
    selection->build();
    selection->setup(2, 6, 7, "Welcome",
                     {recordedCharacter("dain"), recordedCharacter("ann"),
                      recordedCharacter("bram"), recordedCharacter("cora")});
    enter(std::move(selection));
    for (int i = 0; i < 5; ++i) {
        frame();
    }
    EXPECT_TRUE(matchesDigest("selection", colours()));
}

TEST_F(ScreenPictures, theLoadingScreenIsDrawnAsBefore) {
    auto screen = std::make_unique<InitialScreen>(&process().camera, &window());
    InitialScreen& loading = *screen;
    // Stages that stand still part of the way, so the bar shows the same
    // share in every run: the first two read and initialised, the third
    // read halfway.
    for (size_t i = 0; i < loading.stages.size(); ++i) {
        LoadStage& stage = loading.stages[i];
        stage.loader = [] {};
        stage.initStep = [](int) { return true; };
        stage.entries = 0;
        stage.ready = [i] { return i < 2; };
        stage.errorText = [] { return std::string(); };
        stage.loadFraction = [i] { return i < 2 ? 1.0f : i == 2 ? 0.5f : 0.0f; };
    }
    soundInitProgress = 1.0f;
    imageInitProgress = 1.0f;
    modelInitProgress = 0.0f;
    mapInitProgress = 0.0f;
    loading.modelsLoaded = true;
    loading.terrainLoaded = true;
    loading.build();
    // The update check is not part of the picture: its wait ends at once.
    process().manual.advance(5000);
    enter(std::move(screen));
    for (int i = 0; i < 3; ++i) {
        frame();
    }
    ASSERT_EQ(loading.versionSocket, kNoNetHandle);
    EXPECT_TRUE(matchesDigest("loading", colours()));
}
