#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "net/msg/chat_msgs.h"
#include "net/msg/combat_msgs.h"
#include "net/msg/movement_msgs.h"
#include "net/msg/msg_factory.h"
#include "net/msg/world_entry_msgs.h"
#include "world/player.h"

// Texts and names in a printed message come from the server. A line end in
// one must not start a line of its own in a log, so every control byte
// prints escaped and the message stays on one line.

namespace {

struct PrintCase {
    const char* name;
    std::function<std::unique_ptr<Msg>()> make;
    // How the server's text shows in the printed line.
    const char* shown;
};

void PrintTo(const PrintCase& c, std::ostream* out) {
    *out << c.name;
}

const PrintCase kPrintCases[] = {
    {"chatText",
     [] {
         return std::make_unique<AesChatMsg>("x\ry\x7fz\t", "Bob", "", true, false, false, false,
                                             false);
     },
     R"x(text="x\x0dy\x7fz\x09")x"},
    {"chatSender",
     [] {
         return std::make_unique<AesChatMsg>("hi", "a\nb", "", true, false, false, false, false);
     },
     R"x(sender="a\x0ab")x"},
    {"addedPlayer", [] { return std::make_unique<AesAddEntityMsg>(Player("a\nb"), 0); },
     R"x(Player(a\x0ab))x"},
    {"swingingPlayer",
     [] {
         return std::make_unique<AesSwingMsg>(Player("a\nb"), 0.5f, true, 0, false, Vec3d{}, false,
                                              Vec3d{}, false, false);
     },
     R"x(Player(a\x0ab))x"},
    {"ownPlayer",
     [] {
         auto m = std::make_unique<AesGameInitMsg>();
         m->player = Player("a\r\nb");
         return m;
     },
     R"x(player=Player(a\x0d\x0ab))x"},
    // A name that holds what looks like an escape cannot pass for one.
    {"backslashInAName", [] { return std::make_unique<AesAddEntityMsg>(Player("a\\x0ab"), 0); },
     R"x(Player(a\\x0ab))x"},
};

class PrintedMessage : public ::testing::TestWithParam<PrintCase> {};

TEST_P(PrintedMessage, escapesControlBytesAndStaysOnOneLine) {
    std::ostringstream out;
    out << *GetParam().make();
    const std::string text = out.str();
    const auto control = [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    };
    EXPECT_EQ(std::find_if(text.begin(), text.end(), control), text.end()) << text;
    EXPECT_NE(text.find(GetParam().shown), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(Net, PrintedMessage, ::testing::ValuesIn(kPrintCases),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
