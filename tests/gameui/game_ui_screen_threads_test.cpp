// The interface screen on the real receive thread: the stand-in game server
// sends pings, logout notices and stops, party lists and hand-overs while
// the main thread runs frames with the clock and ping texts shown. Every
// notice reaches the interface on the main thread; built for
// ThreadSanitizer too.

#include <chrono>
#include <string>
#include <thread>

#include "gameui/ui_peer_fixture.h"

namespace {

constexpr int kRounds = 12;

class GameUiScreenThreads : public UiPeerTest {
protected:
    bool shown(const std::string& line) {
        for (const TimedMessage& m : screen().systemMessages) {
            if (m.text == line) {
                return true;
            }
        }
        return false;
    }
};

TEST_F(GameUiScreenThreads, noticesArriveWhileFramesRunWithClockAndPingShown) {
    GameUiScreen& ui = screen();
    ui.clockText.show();
    ui.pingText.show();
    ui.fpsText.show();

    const auto orders = [](int round, const Order& ok) {
        ok("send AesPingMsg time=" + std::to_string(100 + round) + ".25");
        ok("send AesLogoutNoticeMsg seconds=5.0");
        ok("send AesPingMsg time=" + std::to_string(130 + round) + ".5");
        // The stop overtakes a notice still waiting in its queue (it
        // reaches the interface ahead of the queues), so it follows after
        // a few frames.
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        ok("send AesLogoutStoppedMsg");
        ok("send AesPartyListMsg partyId=7 members=[[\"Bob\",200,100,50]]");
        ok("handover 1 28 " + std::to_string(2 + round) + ".0");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    };
    EXPECT_EQ(directWhileFraming(kRounds, orders), 0);

    EXPECT_TRUE(settleUntil([&] {
        return ui.logoutDeadline.load() == 0.0 &&
               shown("You left the party due to leaving the map");
    })) << [&] {
        std::string all = "inWorld " + std::to_string(game->inWorld.load()) + " party " +
                          std::to_string(game->player.partyId) + " deadline " +
                          std::to_string(ui.logoutDeadline.load()) + ":";
        for (const TimedMessage& m : ui.systemMessages) {
            all += " [" + m.text + "]";
        }
        return all;
    }();
    // At least one countdown was told before its stop arrived.
    ui.systemMessages.clear();
    ask("send AesLogoutNoticeMsg seconds=5.0");
    EXPECT_TRUE(settleUntil([&] { return shown("Logging out...5"); }));
    ask("send AesLogoutStoppedMsg");
    EXPECT_TRUE(settleUntil([&] { return ui.logoutDeadline.load() == 0.0; }));

    ask("send AesPingMsg time=75.5");
    manual.advance(600);
    EXPECT_TRUE(settleUntil([&] { return ui.clockText.getText() == "16"; }))
        << ui.clockText.getText();
    EXPECT_EQ(ui.pingText.getText().rfind("ping: ", 0), 0u) << ui.pingText.getText();
}

}  // namespace
