// Whole frames of the client drawn through the window's own frame steps
// (shadow pass, main pass, picking, overlay) on the generated content under
// Xvfb, compared with reference pictures of the same frames: the world on
// map 28 with Ann, sixteen kinds of creature, rain and a fireball in
// flight; the character selection; the loading screen; the bag, the
// character sheet and the spell book over the world. Every frame runs on
// the manual clock and the effects' random numbers start from one seed, so
// the same code draws the same pixels.
//
// The references are PNG files in the folder EQ_FRAME_PICTURES_DIR names,
// else "frame_pictures" in the working directory. A missing reference is
// written from the frame drawn (the test passes and says so), and
// EQ_WRITE_FRAME_PICTURES=1 rewrites them all: make them from the code
// whose pictures are to be kept, then change the code and run again. A
// frame that differs is left beside its reference as "<name>.new.png".
// The comparison is of the PNG files' bytes, which the writer makes the
// same for the same pixels.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/binary_data.h"
#include "frontend/initial_screen.h"
#include "frontend/select_char_screen.h"
#include "gameui/dialog_gl_fixture.h"
#include "gfx/light_mgr.h"
#include "scene/base/effect_random.h"
#include "scene/environment.h"
#include "scene/spell_effect_factory.h"
#include "ui/label_gfx.h"
#include "world/npc.h"
#include "world/player.h"

namespace {

using namespace gamewindow;
namespace fs = std::filesystem;

constexpr uint32_t kEffectSeed = 7;
constexpr int32_t kFireball = 27;

fs::path referenceFolder() {
    const char* chosen = std::getenv("EQ_FRAME_PICTURES_DIR");
    return chosen != nullptr && *chosen != '\0' ? fs::path(chosen) : fs::path("frame_pictures");
}

bool rewriteReferences() {
    const char* flag = std::getenv("EQ_WRITE_FRAME_PICTURES");
    return flag != nullptr && std::string(flag) == "1";
}

std::vector<char> fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The last frame, saved by `save` to a new file, has the same bytes as the
// reference of that name; a missing reference is written instead.
::testing::AssertionResult matchesReference(const std::string& name,
                                            bool (*save)(const std::string&)) {
    const fs::path folder = referenceFolder();
    std::error_code error;
    fs::create_directories(folder, error);
    const fs::path reference = folder / (name + ".png");
    const fs::path drawn = folder / (name + ".new.png");
    if (!save(drawn.string())) {
        return ::testing::AssertionFailure() << "cannot write " << drawn;
    }
    if (rewriteReferences() || !fs::exists(reference)) {
        fs::rename(drawn, reference, error);
        if (error) {
            return ::testing::AssertionFailure() << "cannot write " << reference;
        }
        std::printf("reference written: %s\n", fs::absolute(reference).c_str());
        return ::testing::AssertionSuccess();
    }
    if (fileBytes(drawn) != fileBytes(reference)) {
        return ::testing::AssertionFailure()
               << fs::absolute(drawn) << " differs from " << fs::absolute(reference);
    }
    fs::remove(drawn, error);
    return ::testing::AssertionSuccess();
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
        effectRandomEngine().seed(kEffectSeed);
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

    static bool save(const std::string& path) { return savePicture(path); }
};

// The window fixture's picture of the last frame, for fixtures of their own.
struct WindowPicture : GameWindowFixture {
    static bool save(const std::string& path) { return savePicture(path); }
};

// The character selection and the loading screen on the window of the game
// screen's tests, each current while drawn; frames on the manual clock.
class ScreenPictures : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(process().ready) << "no window or content (run under xvfb-run -a)";
        (void)takeGlError();
        Environment::resetForTesting();
        effectRandomEngine().seed(kEffectSeed);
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

    static bool save(const std::string& path) { return WindowPicture::save(path); }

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
    EXPECT_TRUE(matchesReference("world", save));
}

TEST_F(WorldPictures, theBagOverTheWorldIsDrawnAsBefore) {
    ui().bagDialog.show();
    frame();
    frame();
    EXPECT_TRUE(matchesReference("dialog_bag", save));
}

TEST_F(WorldPictures, theCharacterSheetOverTheWorldIsDrawnAsBefore) {
    ui().characterDialog.show();
    frame();
    frame();
    EXPECT_TRUE(matchesReference("dialog_character", save));
}

TEST_F(WorldPictures, theSpellBookOverTheWorldIsDrawnAsBefore) {
    game->player.learnSpell(13);
    game->player.learnSpell(15);
    game->player.learnSpell(kFireball);
    ui().spellsDialog.show();
    ui().spellsDialog.setCircle(2);
    frame();
    frame();
    EXPECT_TRUE(matchesReference("dialog_spells", save));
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
    EXPECT_TRUE(matchesReference("selection", save));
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
    EXPECT_TRUE(matchesReference("loading", save));
}
