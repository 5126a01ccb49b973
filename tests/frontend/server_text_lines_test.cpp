// Text that a server chose, printed in a diagnostic line: the web server's
// reply to the update check and the names and texts of the game session's
// messages and requests. Each stays one line with its control bytes, its
// escape sequences and its bytes above 126 written as \xNN, so a forged
// line end cannot start a line of its own.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "core/timer.h"
#include "frontend/version_check.h"
#include "gfx/camera.h"
#include "gfx/gl_window.h"
#include "net/msg/combat_msgs.h"
#include "net/msg/item_msgs.h"
#include "session/game_screen.h"
#include "support/common/private_data_home.h"
#include "ui/screen.h"
#include "world/npc.h"

namespace {

const bool kAppDataIsolated = (usePrivateDataHome(), true);

// The status effect that borrows another player's look.
constexpr uint16_t kIllusion = 19;
// A bag slot that holds nothing.
constexpr uint8_t kEmptySlot = 7;

// A creature that answers to a name, as only players do in play: what makes
// the session's handlers find a non-player under a player's name.
class NamedNpc : public Npc {
public:
    explicit NamedNpc(std::string called) { name = std::move(called); }
    [[nodiscard]] bool isNamed(const std::string& text) const override { return text == name; }
};

class FallBack : public Screen {
public:
    using Screen::Screen;
    void onButtonClicked(LabelGfx* /*widget*/) override {}
    bool onEnterPressed() override { return false; }
};

// A game screen without GL or connection, its own player "Ann".
struct Session {
    Session() { game.player.name = "Ann"; }
    ControlledTimer clock;
    Camera camera{&clock, 0.0, 0.0, 10.0};
    GlWindow window{&camera, &clock};
    FallBack back{&camera, &window};
    GameScreen game{&camera, &window, &back};
};

// One reply of the web server read by the update check's step.
void versionReply(const std::string& reply) {
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    ASSERT_EQ(write(ends[1], reply.data(), reply.size()), static_cast<ssize_t>(reply.size()));
    NetHandle socket = ends[0];
    Timer timer;
    timer.restart();
    EXPECT_EQ(versionCheckStep(socket, timer), UpdateNeed::None);
    EXPECT_EQ(socket, kNoNetHandle) << "the check ends after the reply";
    close(ends[1]);
}

struct LineCase {
    const char* name;
    // Makes the client print its line about text.
    std::function<void(Session& s, const std::string& text)> print;
    // The line around the escaped text.
    std::string before;
    std::string after;
};

const LineCase kLines[] = {
    {"versionReply", [](Session& /*s*/, const std::string& text) { versionReply(text); },
     "error: version not found in websock response: ", ""},
    {"pickUp",
     [](Session& s, const std::string& text) {
         s.game.entities.push_back(std::make_unique<NamedNpc>(text));
         AesPlayerPickedUpMsg picked(text);
         s.game.handleMessage(picked);
     },
     "error with pick: ", ""},
    {"give", [](Session& s, const std::string& text) { s.game.giveItem(text, kEmptySlot, 1); },
     "error requesting give ", " 7"},
    {"trade", [](Session& s, const std::string& text) { s.game.requestTrade(text, kEmptySlot, 1); },
     "error requesting trade ", " 7"},
    {"illusion",
     [](Session& s, const std::string& text) {
         s.game.entities.push_back(std::make_unique<NamedNpc>(text));
         AesEffectChangeMsg change("Ann", 0xFFFFFFFF);
         change.effect = kIllusion;
         change.seconds = 20.0f;
         change.text = text;
         s.game.handleMessage(change);
     },
     "error with ill: ", ""},
};

struct TextCase {
    const char* name;
    std::string text;
    std::string escaped;
};

const TextCase kTexts[] = {
    {"forgedLine", "Bo\nerror: forged line", "Bo\\x0aerror: forged line"},
    {"escapeSequence", "\x1b[2J\x1b[31mBo", "\\x1b[2J\\x1b[31mBo"},
    {"byteFF", "Bo\xff", "Bo\\xff"},
};

void PrintTo(const LineCase& c, std::ostream* out) {
    *out << c.name;
}

void PrintTo(const TextCase& c, std::ostream* out) {
    *out << c.name;
}

class ServerTextLine : public ::testing::TestWithParam<std::tuple<LineCase, TextCase>> {};

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

}  // namespace

TEST_P(ServerTextLine, staysOneLineWithItsBytesEscaped) {
    ASSERT_TRUE(kAppDataIsolated);
    const auto& [line, text] = GetParam();
    Session session;
    ::testing::internal::CaptureStderr();
    line.print(session, text.text);
    const std::string said = ::testing::internal::GetCapturedStderr();
    std::vector<std::string> ours;
    for (const std::string& l : linesOf(said)) {
        // A game screen without GL also reports the models it never loaded.
        if (l.rfind("error uninitialized model", 0) != 0) {
            ours.push_back(l);
        }
    }
    EXPECT_EQ(ours, std::vector<std::string>{line.before + text.escaped + line.after}) << said;
    EXPECT_EQ(said.find('\x1b'), std::string::npos);
    EXPECT_EQ(said.find('\xff'), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Frontend, ServerTextLine,
                         ::testing::Combine(::testing::ValuesIn(kLines),
                                            ::testing::ValuesIn(kTexts)),
                         [](const auto& i) {
                             return std::string(std::get<0>(i.param).name) + "_" +
                                    std::get<1>(i.param).name;
                         });
