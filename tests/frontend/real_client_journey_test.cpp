// The normal start driven like a new player drives it, through the X server
// only: an account made on the account form and confirmed with the e-mailed
// code, the login with it, a first character made on the creation screen,
// its card on the selection and Start into the world. account_server.py
// and login_server.py stand in for the servers, the login server also for
// the game server after Start; what they took is checked against what was
// typed. A picture of each stage is left in the working directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "frontend/client_pictures.h"
#include "frontend/client_process.h"
#include "support/peer/python_peer.h"

namespace {

// The status texts of the screens, the character cards' labels: text in
// (0.8, 0.1, 0.1), drawn over backgrounds that have no strong red.
bool isTextRed(const uint8_t* c) {
    return c[0] > 140 && c[1] < 70 && c[2] < 70;
}

// The text-red pixels within a rectangle of window fractions (y upward).
size_t redTextPixels(const WindowPicture& p, double fx0, double fy0, double fx1, double fy1) {
    size_t count = 0;
    for (int y = windowY(p, fy1); y < windowY(p, fy0); ++y) {
        for (int x = windowX(p, fx0); x < windowX(p, fx1); ++x) {
            count += isTextRed(p.at(static_cast<uint32_t>(x), static_cast<uint32_t>(y))) ? 1 : 0;
        }
    }
    return count;
}

// The pixels within a rectangle where two pictures of one size differ.
size_t changedPixels(const WindowPicture& a, const WindowPicture& b, double fx0, double fy0,
                     double fx1, double fy1) {
    size_t count = 0;
    for (int y = windowY(a, fy1); y < windowY(a, fy0); ++y) {
        for (int x = windowX(a, fx0); x < windowX(a, fx1); ++x) {
            const auto px = static_cast<uint32_t>(x);
            const auto py = static_cast<uint32_t>(y);
            count += std::equal(a.at(px, py), a.at(px, py) + 3, b.at(px, py)) ? 0 : 1;
        }
    }
    return count;
}

// A line of status text: a short one in the window's font at its smallest
// size has a few hundred pixels of its colour.
constexpr size_t kTextPixels = 100;

// The account screen's code step: the code box on the account name's row,
// no second row, and Confirm where Create was (below its caption, which
// reaches further left than Create's).
bool showsCodeStep(const WindowPicture& p) {
    return isWidgetRed(pixelAt(p, 0.95, 0.94)) && !isWidgetRed(pixelAt(p, 0.95, 0.84)) &&
           isWidgetRed(pixelAt(p, 0.69, 0.035));
}

// The login form with a status text (x 0.05 to 0.8, y 0.2 to 0.4).
bool showsLoginFormWithStatus(const WindowPicture& p) {
    return showsLoginForm(p) && redTextPixels(p, 0.05, 0.2, 0.8, 0.4) > kTextPixels;
}

// The creation screen: Create and Cancel (x 0.7 and 0.8, 0.09 wide, y 0.06
// to 0.12) and the Warrior preset (x 0.1 to 0.19, y 0.06 to 0.09), where
// the selection has the frame of its card panel.
bool showsCreation(const WindowPicture& p) {
    return isWidgetRed(pixelAt(p, 0.72, 0.09)) && isWidgetRed(pixelAt(p, 0.82, 0.09)) &&
           isWidgetRed(pixelAt(p, 0.12, 0.075));
}

// Whether card `slot` (x 0.07 + 0.22 slot to 0.2 wider, y 0.46 to 0.86)
// shows a character: its name, level and experience labels (x 0.17 to 0.85
// and y 0.09 to 0.38 of the card) are empty on an empty card.
bool cardShowsACharacter(const WindowPicture& p, int slot) {
    const double x0 = 0.07 + 0.22 * slot;
    return redTextPixels(p, x0 + 0.2 * 0.17, 0.46 + 0.4 * 0.09, x0 + 0.2 * 0.85,
                         0.46 + 0.4 * 0.38) > kTextPixels / 2;
}

// The 3D cursor model, yellow; drawn where the pointer was until the
// frames after the pointer moved aside come.
bool isCursorYellow(const uint8_t* c) {
    return c[0] > 180 && c[1] > 150 && c[2] < 130;
}

// The creation screen's stats (the six values and the points left, x 0.14
// to 0.4, y 0.13 to 0.43) with no cursor over them.
bool showsCreationStats(const WindowPicture& p) {
    if (!showsCreation(p)) {
        return false;
    }
    for (int y = windowY(p, 0.43); y < windowY(p, 0.13); ++y) {
        for (int x = windowX(p, 0.14); x < windowX(p, 0.4); ++x) {
            if (isCursorYellow(p.at(static_cast<uint32_t>(x), static_cast<uint32_t>(y)))) {
                return false;
            }
        }
    }
    return true;
}
size_t statsChangedSince(const WindowPicture& before, const WindowPicture& p) {
    return changedPixels(before, p, 0.14, 0.13, 0.4, 0.43);
}

// The character the journey makes.
constexpr const char* kNewCharacter = "Wren";

// A field as the stand-in servers print it: text quoted, numbers bare.
struct Field {
    const char* name;
    std::string value;
};

class RealClientJourney : public StandInServersTest {
protected:
    void SetUp() override {
        StandInServersTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        // A new account has no character yet; the tool writes the one made.
        ASSERT_EQ(loginServer.askLine("response none"), "ok");
        ASSERT_EQ(loginServer.askLine(std::string("tool ") + EQ_RECORDS_GEN), "ok");
        ASSERT_EQ(loginServer.askLine("create ack"), "ok");
        ASSERT_EQ(loginServer.askLine("start handover"), "ok");
    }

    // Every field of the latest message of the class as the server read
    // it, against the expected values.
    static void expectFields(PythonPeer& server, const std::string& cls,
                             const std::vector<Field>& fields, const std::string& from = "") {
        for (const Field& field : fields) {
            EXPECT_EQ(server.askLine("values " + cls + " " + field.name +
                                     (from.empty() ? "" : " from=" + from)),
                      "ok " + field.value)
                << cls << " " << field.name;
        }
    }

    // A field of the latest creation request, as the server printed it.
    std::string createdField(const std::string& field) {
        const std::string line =
            loginServer.askLine("values AesCreateCharacterMsg " + field + " from=session");
        return line.rfind("ok ", 0) == 0 ? line.substr(3) : "";
    }

    // The new character's owner record, written by the record kit's tool
    // from the request's name and looks as the login server wrote the card's:
    // the game server's world entry brings the character that was made.
    bool enterTheWorldAsTheNewCharacter() {
        const std::string record = layout.file("made.51.rec");
        std::string command = std::string(EQ_RECORDS_GEN) + " --record 51 " + record;
        const char* looks[][2] = {{"gender", "gender"},
                                  {"skin", "skinColour"},
                                  {"hairStyle", "hairStyle"},
                                  {"hairColour", "hairColour"},
                                  {"underwear", "underwearColour"}};
        command += std::string(" name=") + kNewCharacter;
        for (const auto& look : looks) {
            command += std::string(" ") + look[0] + "=" + createdField(look[1]);
        }
        return std::system(command.c_str()) == 0 && loginServer.askLine("init " + record) == "ok";
    }
};

// Waits for the picture of a stage and leaves it in the working directory
// as journey_NAME.png (the last one taken when the stage did not come).
// The screens with a lit model draw slowly in software: the frames of a
// second pass first, so the cursor is drawn where the pointer was moved.
std::optional<WindowPicture> stage(unsigned long window, const char* name,
                                   const std::function<bool(const WindowPicture&)>& shown) {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    auto picture = captureWindowWhen(window, shown, kFirstFrameSeconds);
    if (picture) {
        EXPECT_TRUE(writePicture(std::string("journey_") + name + ".png", *picture));
    }
    return picture && shown(*picture) ? picture : std::nullopt;
}

}  // namespace

TEST_F(RealClientJourney, makesAnAccountLogsInMakesACharacterAndEntersTheWorld) {
    ClientProcess client(layout, "journey", ClientProgram::NormalStart);
    const unsigned long window = windowAside(client);
    ASSERT_NE(window, 0u) << client.err();
    const auto loaded = captureWindowServing({&loginServer, &accountServer}, window,
                                             showsTheLoadedScreen, kLoadSeconds);
    ASSERT_TRUE(loaded && showsTheLoadedScreen(*loaded)) << client.err();

    // The account form, filled row by row (the first box has the focus).
    const auto form = clickUntil(window, *loaded, 0.75, 0.54, showsAccountForm);
    ASSERT_TRUE(form && showsAccountForm(*form)) << client.err();
    ASSERT_TRUE(clickInWindow(window, windowX(*form, 0.6), windowY(*form, 0.94)));
    const std::vector<std::string> rows = {"wren",       "hunter2", "hunter2", "wren@example.org",
                                           "First pet?", "Rex"};
    for (size_t row = 0; row < rows.size(); ++row) {
        ASSERT_TRUE(row == 0 || pressKey("Tab"));
        ASSERT_TRUE(typeText(rows[row]));
    }
    ASSERT_TRUE(movePointerAside(window, *form));
    ASSERT_TRUE(stage(window, "account_form", showsAccountForm)) << client.err();
    ASSERT_TRUE(pressKey("Return"));
    ASSERT_EQ(waitForMessages(accountServer, "RsaCreateAcctInitMsg", 1, 60), "ok 1")
        << client.err();
    expectFields(accountServer, "RsaCreateAcctInitMsg",
                 {{"accountName", "\"wren\""},
                  {"password", "\"hunter2\""},
                  {"email", "\"wren@example.org\""},
                  {"secretQuestion", "\"First pet?\""},
                  {"secretAnswer", "\"Rex\""}});

    // The code step, the code box focused; Enter confirms.
    ASSERT_TRUE(stage(window, "code_step", showsCodeStep)) << client.err();
    ASSERT_TRUE(typeText("K7-31"));
    ASSERT_TRUE(pressKey("Return"));
    ASSERT_EQ(waitForMessages(accountServer, "RsaCreateAcctRobotCheckMsg", 1, 60), "ok 1")
        << client.err();
    expectFields(accountServer, "RsaCreateAcctRobotCheckMsg", {{"code", "\"K7-31\""}});

    // The login screen says the account was made; the new account logs in.
    const auto accountMade = stage(window, "account_created", showsLoginFormWithStatus);
    ASSERT_TRUE(accountMade) << client.err();
    ASSERT_TRUE(typeLogin(window, *accountMade, "wren", "hunter2"));
    ASSERT_TRUE(pressKey("Return"));
    ASSERT_EQ(waitForMessages(loginServer, "AesLoginInfoMsg", 1, 60, "session"), "ok 1")
        << client.err();
    expectFields(loginServer, "AesLoginInfoMsg",
                 {{"userName", "\"wren\""}, {"password", "\"hunter2\""}}, "session");

    // Four empty cards; Create leads to the creation screen.
    const auto selection = stage(window, "selection", showsSelection);
    ASSERT_TRUE(selection) << client.err();
    for (int slot = 0; slot < 4; ++slot) {
        EXPECT_FALSE(cardShowsACharacter(*selection, slot)) << "card " << slot;
    }
    const auto creation = clickUntil(window, *selection, 0.75, 0.335, showsCreationStats);
    ASSERT_TRUE(creation && showsCreationStats(*creation)) << client.err();

    // A name in the name box and the Magician preset. The preset sets the
    // same stats however often it is clicked.
    ASSERT_TRUE(clickInWindow(window, windowX(*creation, 0.34), windowY(*creation, 0.73)));
    ASSERT_TRUE(typeText(kNewCharacter));
    const auto magician = clickUntil(window, *creation, 0.245, 0.075, [&](const WindowPicture& p) {
        return showsCreationStats(p) && statsChangedSince(*creation, p) > kTextPixels;
    });
    ASSERT_TRUE(magician && statsChangedSince(*creation, *magician) > kTextPixels) << client.err();
    ASSERT_TRUE(stage(window, "character", showsCreationStats)) << client.err();
    ASSERT_TRUE(pressKey("Return"));
    ASSERT_EQ(waitForMessages(loginServer, "AesCreateCharacterMsg", 1, 60, "session"), "ok 1")
        << client.err();
    expectFields(loginServer, "AesCreateCharacterMsg",
                 {{"name", std::string("\"") + kNewCharacter + "\""},
                  {"strength", "10"},
                  {"dexterity", "10"},
                  {"vitality", "12"},
                  {"intelligence", "14"},
                  {"magic", "14"},
                  {"charisma", "10"}},
                 "session");

    // Back on the selection, the new character on the first card, selected.
    const auto made = stage(window, "new_character", [](const WindowPicture& p) {
        return showsSelection(p) && cardShowsACharacter(p, 0);
    });
    ASSERT_TRUE(made) << client.err();
    for (int slot = 1; slot < 4; ++slot) {
        EXPECT_FALSE(cardShowsACharacter(*made, slot)) << "card " << slot;
    }

    ASSERT_TRUE(enterTheWorldAsTheNewCharacter());
    ASSERT_EQ(startFromTheSelection(loginServer, window, *made), "ok 1") << client.err();
    EXPECT_EQ(loginServer.askLine("last AesStartMsg from=session"),
              "ok AesStartMsg name=\"" + std::string(kNewCharacter) + "\"");
    EXPECT_EQ(waitForMessages(loginServer, "AesReadyForInitMsg", 1, 60, "1"), "ok 1")
        << client.err();
    EXPECT_EQ(waitForMessages(loginServer, "AckIdMsg", 1, 60, "1"), "ok 1") << client.err();
    ASSERT_TRUE(movePointerAside(window, *made));
    // A few frames of the world.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const auto world = stage(window, "world", [](const WindowPicture& p) {
        return !showsSelection(p) && !showsCreation(p);
    });
    EXPECT_TRUE(world) << client.err();

    ASSERT_TRUE(askWindowToClose(window));
    EXPECT_EQ(client.waitForExit(60.0), std::optional<int>(0)) << client.err();
}
