// The character creation screen on a real window, and its request against
// the stand-in login server (tests/peer/login_server.py), whose record kit
// tool writes the new character's record. One window, with fonts, shaders,
// images, models and maps loaded, serves the whole program; each test makes
// a fresh selection screen (which holds the creation screen) and drives it
// frame by frame on its own thread: each frame runs the window's mailbox one
// job at a time, noting every status text the creation screen shows,
// switches to a pending screen as the run loop does and draws the current
// screen. Controls are clicked by setting the picked object id as the
// window's picking would. Leaves create_character_screen.png in the working
// directory.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "core/binary_data.h"
#include "core/byte_array.h"
#include "core/config_mgr.h"
#include "core/timer.h"
#include "frontend/create_character_screen.h"
#include "frontend/select_char_screen.h"
#include "gfx/camera.h"
#include "gfx/font.h"
#include "gfx/gl_window.h"
#include "gfx/light_mgr.h"
#include "login_window_fixture.h"
#include "net/aes_key.h"
#include "net/msg/ack_msgs.h"
#include "net/msg/connection_msgs.h"
#include "net/msg/login_msgs.h"
#include "net/msg/world_entry_msgs.h"
#include "net/msg_type.h"
#include "net/private_rsa_key.h"
#include "net/public_rsa_key.h"
#include "net/socket.h"
#include "net/udp_socket.h"
#include "platform/window/platform_window.h"
#include "platform/window/virtual_keys.h"
#include "real_clock_wait.h"
#include "support/common/manual_clock.h"
#include "support/common/private_data_home.h"
#include "support/peer/hex_text.h"
#include "support/peer/python_peer.h"
#include "support/png/png_writer.h"
#include "support/world/world_scene.h"
#include "ui/screen.h"
#include "world/player.h"

namespace {

using Words = std::vector<std::string>;
using SteadyClock = std::chrono::steady_clock;

const std::string kLoginKey = std::string(EQ_SOURCE_DIR) + "/test-keys/login.pk8";
const char* const kPicture = "create_character_screen.png";
constexpr const char* kRequesting = "Requesting character creation...";

// --- One receive's meaning, without a socket ---------------------------------

NetAddress at(uint16_t port) {
    // A fixed host with the given port. The reply cases use 4000 as the server and 4001 as a
    // stranger, so the two addresses differ only in their port.
    return NetAddress{0x7F000001u, port};
}

// What the AES layer hands out for a datagram that decrypted.
struct Received {
    BinaryData record;
    BinaryData raw;
};
Received aes(const Msg& msg) {
    // A decrypted datagram: the packed message is the record and nothing is left raw.
    return {msg.pack(), BinaryData()};
}
// A datagram sent without the AES layer: the layer's failure, the bytes as
// a plain record.
Received plain(const Msg& msg) {
    // The record carries only the failure type, so whatever readCreationReply learns about the
    // message has to come from raw.
    return {BinaryData(TYPE_DECRYPT_FAILURE), msg.pack()};
}

// A NakMsg whose only content is the given refusal text.
NakMsg refusal(const std::string& text) {
    NakMsg nak;
    nak.text = text;
    return nak;
}

struct ReplyCase {
    const char* name;
    // Built on demand by each case, so every run packs a fresh message.
    std::function<Received()> received;
    // The sender is the server unless stated.
    bool fromStranger;
    // The kind the worker acts on, and the text it would show. The text is empty for every kind
    // but Refusal.
    CreationReplyKind kind;
    std::string text;
};

// A plain, undecrypted refusal counts only when it comes from the server's own address. A plain
// ack never counts. A record that has the ack type but does not read as an ack is treated as
// corrupt.
const ReplyCase kReplyCases[] = {
    {"nothingArrived",
     [] {
         // No datagram came within the wait: the timeout record with nothing raw reads as Silence.
         return Received{BinaryData(TYPE_TIMEOUT), BinaryData()};
     },
     false, CreationReplyKind::Silence, ""},
    {"anAck", [] { return aes(AckMsg()); }, false, CreationReplyKind::Ack, ""},
    {"anAesRefusal", [] { return aes(refusal("Name taken")); }, false, CreationReplyKind::Refusal,
     "Name taken"},
    {"aPlainRefusalFromTheServer", [] { return plain(refusal("Name taken")); }, false,
     CreationReplyKind::Refusal, "Name taken"},
    {"aPlainRefusalFromAStranger", [] { return plain(refusal("Name taken")); }, true,
     CreationReplyKind::Corrupt, ""},
    {"aPlainAckFromTheServer", [] { return plain(AckMsg()); }, false, CreationReplyKind::Corrupt,
     ""},
    {"aLogout", [] { return aes(AesLogoutMsg()); }, false, CreationReplyKind::Logout, ""},
    {"anotherMessage", [] { return aes(AesStartMsg("Ann")); }, false, CreationReplyKind::Corrupt,
     ""},
    {"anAckThatDoesNotRead",
     [] {
         // Only the ack's type, with none of the message after it.
         return Received{BinaryData(static_cast<uint32_t>(TYPE_ACK)), BinaryData()};
     },
     false, CreationReplyKind::Corrupt, ""},
};

// Lets gtest name a failing case by its name rather than by the bytes of the struct, which holds a
// std::function.
void PrintTo(const ReplyCase& c, std::ostream* os) {
    *os << c.name;
}

// Runs readCreationReply alone, with no socket or screen, once per row of kReplyCases.
class CreateCharacterReply : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(CreateCharacterReply, meansWhatTheWorkerActsOn) {
    const ReplyCase& c = GetParam();
    Received got = c.received();
    const NetAddress server = at(4000);
    // The sender is the stranger's address only for the case that says so; the expected server is
    // always at(4000).
    const CreationReply reply =
        readCreationReply(got.record, got.raw, c.fromStranger ? at(4001) : server, server);
    EXPECT_EQ(reply.kind, c.kind);
    EXPECT_EQ(reply.text, c.text);
}

// Each instantiated test is named after its case, for example
// CreateCharacterReply/meansWhatTheWorkerActsOn/anAck.
INSTANTIATE_TEST_SUITE_P(Frontend, CreateCharacterReply, ::testing::ValuesIn(kReplyCases),
                         [](const auto& i) { return std::string(i.param.name); });

// --- The screen on the window ---------------------------------------------------

// A fresh selection screen, built, with its creation screen; the window on
// the back screen.
class CreateCharacterScreenGl : public LoginWindowTest {
protected:
    void SetUp() override {
        // A non-empty failure means the shared window or its content did not load, so nothing here
        // could be drawn.
        ASSERT_EQ(env().failure, "");
        // The creation screen is a member of the selection screen, so a fresh selection gives
        // every test a fresh creation screen.
        selection = std::make_unique<SelectCharScreen>(&env().camera, &window(), &env().back);
        selection->build();
        // Build's GL errors are read here, so they are not blamed on the first frame.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    void TearDown() override {
        // The window goes back to the back screen first, so the next test starts there. The
        // selection is destroyed only after neither it nor its creation screen is current.
        if (!isCurrent(&env().back)) {
            window().pendingScreen = &env().back;
            frame();
        }
        EXPECT_TRUE(isCurrent(&env().back));
        selection.reset();
        window().pendingScreen = nullptr;
    }

    CreateCharacterScreen& create() { return selection->createCharacterScreen; }

    // Switches by the same pending-screen route the run loop uses, so onEnter runs as it would in
    // the program.
    void enterCreation() {
        window().pendingScreen = &create();
        frame();
        ASSERT_TRUE(isCurrent(&create()));
    }
    void leaveCreation() {
        window().pendingScreen = &env().back;
        frame();
        ASSERT_TRUE(isCurrent(&env().back));
    }

    // One pass of the run loop: the workers' jobs one at a time (each
    // status the creation screen shows noted), the switch, then the
    // current screen's update and both drawing passes.
    void frame() override {
        // The mailbox is drained one job at a time, with the status read after each job. Draining
        // everything at once would fold a run of posted texts such as "...1" and "...2" into the
        // last of them, and the tests that compare shown would miss them.
        GlWindow& w = window();
        while (w.mailbox.queued() > 0) {
            (void)w.mailbox.drain(1);
            noteStatus();
        }
        // onLeave may itself set a pending screen. When it does, that screen is entered instead of
        // the one first asked for, in the way a leave can redirect the run loop.
        if (ScreenBase* next = w.pendingScreen.exchange(nullptr)) {
            w.removeScreen(w.currentScreen);
            w.currentScreen->onLeave();
            if (ScreenBase* redirected = w.pendingScreen.exchange(nullptr)) {
                next = redirected;
            }
            w.currentScreen = next;
            next->onEnter();
            w.pushScreen(next);
            noteStatus();
        }
        // The window's clock ticks every frame, even when nothing is drawn.
        w.clock->tick();
        ScreenBase* current = w.currentScreen;
        // The back screen is only switched to, never updated or drawn here.
        if (current != selection.get() && current != &create()) {
            return;
        }
        current->update();
        // Shadow, scene, picking and overlay passes in the run loop's order. Picking comes after
        // the scene is drawn and before the overlay, so object ids come from the scene.
        w.shadowPass();
        w.beginScene();
        current->draw();
        w.pickAndResolve();
        current->drawOverlay();
        w.presentScene();
        w.platformWindow->swapBuffers();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "in a frame";
    }

    // Adds the current status only when it differs from the last one noted, so an unchanged text
    // is recorded once however many jobs run.
    void noteStatus() {
        const std::string now = status();
        if (shown.empty() || shown.back() != now) {
            shown.push_back(now);
        }
    }

    // A click on a control of the creation screen: the pointer's object id
    // as the window's picking leaves it, then the release.
    bool click(const ButtonGfx& control) {
        GlWindow& w = window();
        w.pickedObjId = static_cast<uint32_t>(control.getObjId());
        return create().mouseUp(w.mouse);
    }
    void clickTimes(const ButtonGfx& control, int n) {
        for (int i = 0; i < n; ++i) {
            (void)click(control);
        }
    }

    // Sends each character through charTyped with an empty key state, so it lands in whichever box
    // has focus, which is the name box on entry.
    void type(const std::string& text) {
        KeyState keys;
        for (const char c : text) {
            create().charTyped(c, keys);
        }
    }

    // The six stat values as shown, in row order.
    std::vector<std::string> shownStats() {
        // One label per stat row, in the rows' own order; this is the order that stats() builds.
        std::vector<std::string> values;
        for (const auto& row : create().statRows) {
            values.push_back(row.valueLabel.getText());
        }
        return values;
    }
    std::string shownPoints() { return create().statPointsLabel.getText(); }
    // Hit, mana and stamina points as shown, and as the preview has them.
    std::array<std::string, 3> shownVitals() {
        // Rows 0, 1 and 2 are hit, mana and stamina points, matching the getters previewVitals
        // reads.
        const auto& rows = create().vitalRows;
        return {rows[0].valueLabel.getText(), rows[1].valueLabel.getText(),
                rows[2].valueLabel.getText()};
    }
    std::array<std::string, 3> previewVitals() {
        const Player& p = create().preview;
        return {std::to_string(p.getMaxHp()), std::to_string(p.getMaxMp()),
                std::to_string(p.getMaxSp())};
    }

    // Arguments in row order: strength, vitality, dexterity, intelligence, magic, charisma.
    static std::vector<std::string> stats(int str, int vit, int dex, int intel, int mag, int chr) {
        return {std::to_string(str),   std::to_string(vit), std::to_string(dex),
                std::to_string(intel), std::to_string(mag), std::to_string(chr)};
    }

    // The last frame's colours, RGB, bottom row first.
    std::vector<uint8_t> colours() {
        const GlWindow& w = window();
        std::vector<uint8_t> rgb(static_cast<size_t>(w.width) * static_cast<size_t>(w.height) * 3);
        // A multisampled framebuffer cannot be read with glReadPixels, so the resolved copy is
        // read whenever multisampling is on.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, w.multisample ? w.resolveFbo : w.sceneFbo);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        // Packing alignment of 1 keeps each width*3-byte row unpadded, so pixel i's red byte sits
        // at i*3.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w.width, w.height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        // Unbinding the read framebuffer afterwards leaves the next frame's bindings as the window
        // expects them.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        return rgb;
    }

    [[nodiscard]] std::string status() { return create().statusText.getText(); }

    std::unique_ptr<SelectCharScreen> selection;
    // Every status text the creation screen showed, in order, repeats
    // folded.
    std::vector<std::string> shown;
};

}  // namespace

// The selection screen's own button, handled through the pending screen on the next frame.
TEST_F(CreateCharacterScreenGl, theSelectionsCreateButtonSwitchesHere) {
    selection->onButtonClicked(&selection->createButton);
    frame();
    EXPECT_TRUE(isCurrent(&create()));
}

TEST_F(CreateCharacterScreenGl, aFreshScreenShowsEveryStatAtTenAndTheWholeBudget) {
    enterCreation();
    EXPECT_EQ(shownStats(), stats(10, 10, 10, 10, 10, 10));
    EXPECT_EQ(shownPoints(), "Special stat points left: 10");
    // The hint's range is checked only as shown text; the plus buttons below raise a stat beyond
    // it.
    EXPECT_EQ(create().statHint.getText(), "You can have each value between 10~14");
    EXPECT_EQ(shownVitals(), previewVitals());
    EXPECT_EQ(status(), "");
    EXPECT_EQ(create().focusedWidget(), &create().nameBox) << "the name is typed at once";
    EXPECT_NE(create().light, nullptr);
}

// The budget is 10 points on top of six stats at 10. Ten clicks on strength take it to 20 and
// leave 0. The eleventh click is still taken, but it changes nothing, and neither does a click on
// any other row.
TEST_F(CreateCharacterScreenGl, plusStopsWhenTheBudgetIsSpentAndMinusStopsAtTen) {
    enterCreation();
    const auto& strength = create().statRows[CreateCharacterScreen::kStrengthRow];
    clickTimes(strength.incButton, 10);
    EXPECT_EQ(shownStats(), stats(20, 10, 10, 10, 10, 10));
    EXPECT_EQ(shownPoints(), "Special stat points left: 0");

    EXPECT_TRUE(click(strength.incButton)) << "the control is hit, though nothing changes";
    EXPECT_EQ(shownStats(), stats(20, 10, 10, 10, 10, 10));
    EXPECT_EQ(shownPoints(), "Special stat points left: 0");
    // Nor can another stat take a point.
    (void)click(create().statRows[CreateCharacterScreen::kCharismaRow].incButton);
    EXPECT_EQ(shownStats(), stats(20, 10, 10, 10, 10, 10));

    // Eleven minus clicks: ten give the points back, and the last one stops at the floor of 10.
    clickTimes(strength.decButton, 11);
    EXPECT_EQ(shownStats(), stats(10, 10, 10, 10, 10, 10));
    EXPECT_EQ(shownPoints(), "Special stat points left: 10");
    (void)click(create().statRows[CreateCharacterScreen::kMagicRow].decButton);
    EXPECT_EQ(shownStats(), stats(10, 10, 10, 10, 10, 10)) << "no stat goes below 10";
}

// Every preset spends the six stats' 60 plus the 10-point budget. Warrior, for example, is
// 14+12+14+10+10+10 = 70.
TEST_F(CreateCharacterScreenGl, eachPresetGivesExactlyItsValuesWhateverCameBefore) {
    enterCreation();
    CreateCharacterScreen& s = create();
    struct Case {
        const char* name;
        const ButtonGfx* before;
        const ButtonGfx* preset;
        std::vector<std::string> values;
    };
    // Rows: STR, VIT, DEX, INT, MAG, CHR.
    const Case cases[] = {
        {"Warrior after Magician", &s.magicianButton, &s.warriorButton,
         stats(14, 12, 14, 10, 10, 10)},
        {"Magician after Master", &s.masterButton, &s.magicianButton,
         stats(10, 12, 10, 14, 14, 10)},
        {"Master after Warrior", &s.warriorButton, &s.masterButton, stats(14, 10, 12, 10, 10, 14)},
        {"Warrior after the whole budget on Charisma",
         &s.statRows[CreateCharacterScreen::kCharismaRow].incButton, &s.warriorButton,
         stats(14, 12, 14, 10, 10, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Ten clicks on the before control move the stats away from any preset first. The preset
        // must then replace them outright rather than add to them.
        clickTimes(*c.before, 10);
        EXPECT_TRUE(click(*c.preset));
        EXPECT_EQ(shownStats(), c.values);
        EXPECT_EQ(shownPoints(), "Special stat points left: 0") << "a preset spends all 70";
        EXPECT_EQ(shownVitals(), previewVitals());
    }
}

TEST_F(CreateCharacterScreenGl, theLooksWrapAtBothEnds) {
    enterCreation();
    CreateCharacterScreen& s = create();
    struct Case {
        const char* name;
        size_t row;
        bool next;
        uint8_t from;
        uint8_t to;
    };
    // From/to pairs give each row's wrap points: skin colour runs 0..7, hair style, hair colour
    // and underwear colour 0..15. Underwear 3 to 4 is an ordinary step inside the range.
    const Case cases[] = {
        {"Skin Color <- at 0", CreateCharacterScreen::kSkinColourRow, false, 0, 7},
        {"Skin Color -> at 7", CreateCharacterScreen::kSkinColourRow, true, 7, 0},
        {"Hair Style -> at 15", CreateCharacterScreen::kHairStyleRow, true, 15, 0},
        {"Hair Style <- at 0", CreateCharacterScreen::kHairStyleRow, false, 0, 15},
        {"Hair Color -> at 15", CreateCharacterScreen::kHairColourRow, true, 15, 0},
        {"Underwear Color <- at 0", CreateCharacterScreen::kUnderwearColourRow, false, 0, 15},
        {"Underwear Color -> at 3", CreateCharacterScreen::kUnderwearColourRow, true, 3, 4},
    };
    // Each row's field, and its setter to start the case from.
    const std::array<std::pair<uint8_t Player::*, void (Player::*)(uint8_t)>, 5> looks{{
        {&Player::gender, &Player::setGender},
        {&Player::skinColour, &Player::setSkinColour},
        {&Player::hairStyle, &Player::setHairStyle},
        {&Player::hairColour, &Player::setHairColour},
        {&Player::underwearColour, &Player::setUnderwearColour},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The looks array is indexed by the same row constant as lookRows, so each case pairs its
        // row's arrows with that row's Player field and setter.
        const auto [field, set] = looks[c.row];
        (s.preview.*set)(c.from);
        const auto& row = s.lookRows[c.row];
        EXPECT_TRUE(click(c.next ? row.nextButton : row.prevButton));
        EXPECT_EQ(s.preview.*field, c.to);
    }
}

TEST_F(CreateCharacterScreenGl, eitherGenderArrowTogglesAndTwoTogglesReturn) {
    enterCreation();
    CreateCharacterScreen& s = create();
    const uint8_t first = s.preview.gender;
    const auto& gender = s.lookRows[CreateCharacterScreen::kGenderRow];
    EXPECT_TRUE(click(gender.nextButton));
    EXPECT_NE(s.preview.gender, first);
    EXPECT_TRUE(click(gender.nextButton));
    EXPECT_EQ(s.preview.gender, first);
    EXPECT_TRUE(click(gender.prevButton));
    EXPECT_NE(s.preview.gender, first) << "the left arrow toggles too";
    EXPECT_TRUE(click(gender.prevButton));
    EXPECT_EQ(s.preview.gender, first);
}

// Checks that the labels agree with the preview after every click and which vitals moved.
// Strength's first plus moves stamina alone; its second also moves hit points. This is the
// odd-step rule that the comment above the cases describes.
TEST_F(CreateCharacterScreenGl, theVitalsFollowEveryChange) {
    enterCreation();
    CreateCharacterScreen& s = create();
    std::array<std::string, 3> before = shownVitals();
    // Which of hit, mana and stamina points one "+" of the row moves (a
    // half-weighted stat moves nothing on an odd step).
    struct Case {
        const char* name;
        const ButtonGfx* control;
        std::array<bool, 3> moves;
    };
    const Case cases[] = {
        {"Vitality +",
         &s.statRows[CreateCharacterScreen::kVitalityRow].incButton,
         {true, false, false}},
        {"Magic +", &s.statRows[CreateCharacterScreen::kMagicRow].incButton, {false, true, false}},
        {"Strength +",
         &s.statRows[CreateCharacterScreen::kStrengthRow].incButton,
         {false, false, true}},
        {"Strength + again",
         &s.statRows[CreateCharacterScreen::kStrengthRow].incButton,
         {true, false, true}},
        {"Dexterity +",
         &s.statRows[CreateCharacterScreen::kDexterityRow].incButton,
         {false, false, false}},
        {"Vitality -",
         &s.statRows[CreateCharacterScreen::kVitalityRow].decButton,
         {true, false, false}},
        {"Master", &s.masterButton, {true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(click(*c.control));
        const std::array<std::string, 3> now = shownVitals();
        EXPECT_EQ(now, previewVitals());
        for (size_t v = 0; v < now.size(); ++v) {
            EXPECT_EQ(now[v] != before[v], c.moves[v]) << "vital " << v;
        }
        before = now;
    }
}

TEST_F(CreateCharacterScreenGl, reenteringResetsStatsAndNameButKeepsTheLooks) {
    enterCreation();
    CreateCharacterScreen& s = create();
    type("Nova");
    EXPECT_EQ(s.nameBox.getEnteredText(), "Nova");
    (void)click(s.warriorButton);
    (void)click(s.lookRows[CreateCharacterScreen::kGenderRow].nextButton);
    // Three clicks of the hair-style arrow on a fresh preview give 3, the value checked after
    // re-entering.
    clickTimes(s.lookRows[CreateCharacterScreen::kHairStyleRow].nextButton, 3);
    (void)click(s.lookRows[CreateCharacterScreen::kSkinColourRow].prevButton);
    const Player looks = s.preview;

    leaveCreation();
    // Leaving takes the screen's light away, and entering again makes a new one (checked below).
    EXPECT_EQ(s.light, nullptr) << "the light goes with the screen";
    enterCreation();
    EXPECT_EQ(s.nameBox.getEnteredText(), "");
    EXPECT_EQ(shownStats(), stats(10, 10, 10, 10, 10, 10));
    EXPECT_EQ(shownPoints(), "Special stat points left: 10");
    EXPECT_EQ(shownVitals(), previewVitals());
    EXPECT_EQ(s.preview.gender, looks.gender);
    EXPECT_EQ(s.preview.hairStyle, 3);
    EXPECT_EQ(s.preview.skinColour, looks.skinColour);
    EXPECT_EQ(s.preview.hairColour, looks.hairColour);
    EXPECT_EQ(s.preview.underwearColour, looks.underwearColour);
    EXPECT_NE(s.light, nullptr);
}

TEST_F(CreateCharacterScreenGl, thePreviewIsDrawnAndLitByItsOwnLight) {
    enterCreation();
    CreateCharacterScreen& s = create();
    type("Nova");
    (void)click(s.lookRows[CreateCharacterScreen::kHairColourRow].nextButton);
    clickTimes(s.lookRows[CreateCharacterScreen::kUnderwearColourRow].nextButton, 5);
    (void)click(s.warriorButton);
    // The 3D cursor away from the preview, in the bottom-right corner.
    pointAt(kWidth - 1, kHeight - 1);
    // A second of frames lets the preview settle before the picture and the readings are taken.
    framesFor(1.0);
    EXPECT_TRUE(savePicture(kPicture));

    // The preview's pixels, and how bright they are with and without the
    // screen's light.
    const std::vector<uint32_t> ids = objectIds();
    std::vector<size_t> onModel;
    for (size_t i = 0; i < ids.size(); ++i) {
        if (s.preview.isPickId(static_cast<int32_t>(ids[i]))) {
            onModel.push_back(i);
        }
    }
    ASSERT_GT(onModel.size(), 2000u) << "the preview stands in the window";
    // The mean of R+G+B over the preview's pixels alone, so the background cannot dilute the
    // comparison.
    const auto brightness = [&](const std::vector<uint8_t>& rgb) {
        double sum = 0.0;
        for (const size_t i : onModel) {
            sum += rgb[i * 3] + rgb[i * 3 + 1] + rgb[i * 3 + 2];
        }
        return sum / static_cast<double>(onModel.size());
    };
    const double lit = brightness(colours());
    ASSERT_NE(s.light, nullptr);
    // The screen's light is taken out of the manager and the pointer cleared. The next frame
    // therefore draws the preview without it, and the lit reading must exceed the unlit one by 20
    // %.
    LightMgr::instance()->removeLight(s.light);
    s.light = nullptr;
    frame();
    const double unlit = brightness(colours());
    EXPECT_GT(lit, unlit * 1.2) << "lit " << lit << ", unlit " << unlit;
}

class CreateCharacterExchange : public CreateCharacterScreenGl {
protected:
    // Logs in against the server as Ann, the one character the scripted response holds. The
    // selection is fed that response, then the test switches to it and clicks through to the
    // creation screen. shown is cleared so it notes only the test's own request.
    void SetUp() override {
        CreateCharacterScreenGl::SetUp();
        // An ASSERT in the base SetUp returns only from that function, so its failure is checked
        // before a server is started.
        if (HasFatalFailure()) {
            return;
        }
        server = std::make_unique<PythonPeer>("login_server.py",
                                              std::vector<std::string>{kLoginKey, kContentDir});
        ASSERT_TRUE(server->started());
        // The server's record tool writes the new character's record when creation succeeds.
        ASSERT_TRUE(told(std::string("tool ") + EQ_RECORDS_GEN));
        ASSERT_TRUE(told("response ann"));
        ASSERT_TRUE(login());
        selection->setup(response->serverVersionMajor, response->serverVersionMinor,
                         response->serverVersionPatch, response->noticeText, response->characters);
        window().pendingScreen = selection.get();
        frame();
        ASSERT_TRUE(isCurrent(selection.get()));
        selection->onButtonClicked(&selection->createButton);
        frame();
        ASSERT_TRUE(isCurrent(&create()));
        shown.clear();
        // Short waits, so a request a test leaves behind ends soon.
        create().times.receiveWait = 0.1;
    }
    void TearDown() override {
        // The screens are taken down while the server can still answer, and the server after them.
        CreateCharacterScreenGl::TearDown();
        server.reset();
    }

    Words ask(const std::string& command) { return server->ask(command); }
    bool told(const std::string& command) { return ask(command) == Words{"ok"}; }
    // -1 stands for any answer that is not "ok" followed by one number.
    int count(const std::string& what) {
        const Words got = ask("count " + what);
        return got.size() == 2 && got[0] == "ok" ? std::stoi(got[1]) : -1;
    }

    bool login() { return logInThroughLoginSocket(*server, response); }

    [[nodiscard]] std::vector<std::string> cardNames() const {
        std::vector<std::string> names;
        for (const CharButtonGfx& slot : selection->charSlots) {
            names.push_back(slot.nameLabel.getText());
        }
        return names;
    }

    std::unique_ptr<PythonPeer> server;
    std::optional<AesLoginRespMsg> response;
};

// Magician's stats are overwritten by Warrior's. The looks are gender 1, skin colour 3, hair style
// 4, hair colour 15 (one left of 0, wrapped) and underwear colour 2. The message orders the stats
// strength, vitality, dexterity, magic, intelligence, charisma, with magic before intelligence,
// unlike the rows.
TEST_F(CreateCharacterExchange, warriorGoesOutAsTheSixStatBytesAfterTheFiveLooks) {
    ASSERT_TRUE(told("create silent"));
    CreateCharacterScreen& s = create();
    type("Nova");
    (void)click(s.lookRows[CreateCharacterScreen::kGenderRow].nextButton);
    clickTimes(s.lookRows[CreateCharacterScreen::kSkinColourRow].nextButton, 3);
    clickTimes(s.lookRows[CreateCharacterScreen::kHairStyleRow].nextButton, 4);
    (void)click(s.lookRows[CreateCharacterScreen::kHairColourRow].prevButton);
    clickTimes(s.lookRows[CreateCharacterScreen::kUnderwearColourRow].nextButton, 2);
    (void)click(s.magicianButton);
    (void)click(s.warriorButton);
    EXPECT_TRUE(click(s.createButton));
    ASSERT_EQ(ask("wait AesCreateCharacterMsg 1 5"), (Words{"ok", "1"}));
    EXPECT_EQ(server->askLine("last AesCreateCharacterMsg"),
              "ok AesCreateCharacterMsg name=\"Nova\" gender=1 skinColour=3 hairStyle=4 "
              "hairColour=15 underwearColour=2 strength=14 vitality=12 dexterity=14 magic=10 "
              "intelligence=10 charisma=10");
}

TEST_F(CreateCharacterExchange, anAckAfterThreeSilentWaitsLeadsToTheNewCard) {
    // The answer lands halfway through the fourth wait, 0.3 s from either
    // end of it, so a loaded machine still sees three silent waits.
    create().times.receiveWait = 0.6;
    ASSERT_TRUE(told("delay create 2.1"));
    CreateCharacterScreen& s = create();
    type("Nova");
    clickTimes(s.lookRows[CreateCharacterScreen::kHairStyleRow].nextButton, 5);
    (void)click(s.lookRows[CreateCharacterScreen::kGenderRow].nextButton);
    EXPECT_TRUE(click(s.createButton));
    ASSERT_TRUE(framesUntil([&] { return isCurrent(selection.get()); }, 10.0));
    // One status per silent wait: the plain text, then the count 1, 2 and 3 appended to it.
    EXPECT_EQ(shown, (std::vector<std::string>{kRequesting, std::string(kRequesting) + "1",
                                               std::string(kRequesting) + "2",
                                               std::string(kRequesting) + "3"}));

    ASSERT_TRUE(
        framesUntil([&] { return selection->statusText.getText() == "Character created"; }, 5.0));
    // The new character takes the slot after Ann's, and the other slots stay empty.
    EXPECT_EQ(cardNames(), (std::vector<std::string>{"Ann", "Nova", "", ""}));
    const Player& made = selection->charSlots[1].character;
    EXPECT_EQ(made.hairStyle, 5) << "the record is made from the request's looks";
    EXPECT_EQ(made.gender, 1);
    EXPECT_EQ(count("AesCreateCharacterMsg"), 1) << "the request is sent once";
    EXPECT_FALSE(s.workerThread) << "joined on leaving";
}

TEST_F(CreateCharacterExchange, aRefusalIsShownAndCreateAgainClearsItAndSendsAnew) {
    ASSERT_TRUE(told("create refuse That name is taken"));
    type("Ann");
    EXPECT_TRUE(click(create().createButton));
    ASSERT_TRUE(framesUntil([&] { return status() == "That name is taken"; }, 5.0));
    EXPECT_TRUE(isCurrent(&create()));

    EXPECT_TRUE(click(create().createButton));
    // The click empties the earlier refusal at once, before any reply comes.
    EXPECT_EQ(status(), "") << "emptied by the click";
    ASSERT_EQ(ask("wait AesCreateCharacterMsg 2 5"), (Words{"ok", "2"}));
    ASSERT_TRUE(framesUntil([&] { return status() == "That name is taken"; }, 5.0));
    // Both requests carried the typed name, so the refusal came from the server each time, not
    // from a stale reply.
    EXPECT_EQ(ask("values AesCreateCharacterMsg name"), (Words{"ok", "\"Ann\"", "\"Ann\""}));
}

TEST_F(CreateCharacterExchange, tenSilentWaitsEndInNoResponse) {
    ASSERT_TRUE(told("create silent"));
    // Short waits: ten silent ones end within a fraction of a second.
    create().times.receiveWait = 0.05;
    EXPECT_TRUE(click(create().createButton));
    ASSERT_TRUE(framesUntil([&] { return status() == "No response from server"; }, 5.0));
    // The first status, then the counts 1 through 9. The tenth silent wait gives no count and ends
    // the request with no response.
    std::vector<std::string> expected{kRequesting};
    for (int n = 1; n <= 9; ++n) {
        expected.push_back(kRequesting + std::to_string(n));
    }
    expected.emplace_back("No response from server");
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(count("AesCreateCharacterMsg"), 1) << "no resend, only waits";
    EXPECT_TRUE(isCurrent(&create()));
}

TEST_F(CreateCharacterExchange, aLogoutFromTheServerLeadsToTheInitialScreen) {
    ASSERT_TRUE(told("create logout"));
    EXPECT_TRUE(click(create().createButton));
    ASSERT_TRUE(framesUntil([&] { return isCurrent(&env().back); }, 5.0));
    EXPECT_FALSE(create().workerThread) << "the leave stopped and joined the worker";
}

TEST_F(CreateCharacterExchange, anUnexpectedMessageIsACorruptReception) {
    ASSERT_TRUE(told("create type AesStartMsg"));
    EXPECT_TRUE(click(create().createButton));
    ASSERT_TRUE(framesUntil([&] { return status() == "CC corrupt reception"; }, 5.0));
    EXPECT_TRUE(isCurrent(&create()));
}

// A receive wait of 0.5 s. The cancel click returns within that plus a margin, so it waits at most
// for the receive in progress before joining the worker.
TEST_F(CreateCharacterExchange, cancelDuringARequestReturnsWithinOneReceive) {
    ASSERT_TRUE(told("create silent"));
    constexpr double kWait = 0.5;
    create().times.receiveWait = kWait;
    EXPECT_TRUE(click(create().createButton));
    ASSERT_TRUE(framesUntil([&] { return status() == std::string(kRequesting) + "1"; }, 5.0));

    const auto start = SteadyClock::now();
    EXPECT_TRUE(click(create().cancelButton));
    const double took = std::chrono::duration<double>(SteadyClock::now() - start).count();
    EXPECT_LT(took, kWait + 0.2);
    EXPECT_FALSE(create().workerThread);
    frame();
    // The cancel sends the window back to the selection screen on the next frame.
    EXPECT_TRUE(isCurrent(selection.get()));
    EXPECT_EQ(count("AesCreateCharacterMsg"), 1);
}

TEST_F(CreateCharacterExchange, enterInTheEmptyNameBoxSendsAnEmptyName) {
    ASSERT_TRUE(told("create silent"));
    create().times.receiveWait = 0.05;
    KeyState keys;
    // Return with the name box empty still sends the request; the client does not check the name.
    EXPECT_TRUE(create().keyDown(vk::Return, keys));
    ASSERT_EQ(ask("wait AesCreateCharacterMsg 1 5"), (Words{"ok", "1"}));
    EXPECT_EQ(ask("values AesCreateCharacterMsg name"), (Words{"ok", "\"\""}));
}

TEST_F(CreateCharacterExchange, pingsAtTheConfiguredPeriod) {
    ConfigMgr* config = ConfigMgr::getInstance();
    // A value that is not a number. After a frame the screen holds the default of 10 s, so the
    // period is read during the frame.
    config->setValue(ConfigKey::LOGIN_PING_PERIOD, "often", false);
    create().pingPeriod = 0.0f;
    frame();
    EXPECT_FLOAT_EQ(create().pingPeriod, 10.0f) << "no number gives the default";

    config->setValue(ConfigKey::LOGIN_PING_PERIOD, "0.2", false);
    create().pingPeriod = 0.0f;
    {
        // Every timer reads a clock that moves 10 ms a frame, so the count
        // does not hang on how fast frames are drawn.
        ManualClock ms(Timer::nowMs());
        // The ping timer restarts on the manual clock, so the count starts from the same moment as
        // the frames.
        create().pingTimer.restart();
        frame();
        // Clears what the server has counted so far, so only the 200 frames below are counted.
        ASSERT_TRUE(told("forget"));
        // 200 frames of 10 ms make 2 s. At 0.2 s per ping that is about 10 pings, and 9 to 11 are
        // allowed for where the period's edges fall.
        for (int i = 0; i < 200; ++i) {
            ms.advance(10);
            frame();
        }
        // The real clock is ahead again before the manual one goes.
        waitForRealClock(ms.nowMs());
    }
    // The period is put back to 10 s so nothing pings during the later checks.
    config->setValue(ConfigKey::LOGIN_PING_PERIOD, "10", false);
    EXPECT_FLOAT_EQ(create().pingPeriod, 0.2f);
    // Gives the last pings time to reach the server before counting.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const int pings = count("AesPingMsg");
    EXPECT_GE(pings, 9);
    EXPECT_LE(pings, 11);
}
