// The in-game interface in the real client (the normal start) under X:
// Ann enters the world through the stand-in login server, which after the
// start stands in for the game server too; keys are typed with xdotool.
#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "frontend/client_pictures.h"

namespace {

class GameUiClient : public StandInServersTest {
protected:
    // Logs in as ann and starts her; returns once the client has
    // acknowledged the world entry, with the pointer moved aside.
    void enterTheWorld(const ClientProcess& client, unsigned long window) {
        ASSERT_EQ(loginServer.askLine("response ann"), "ok");
        ASSERT_EQ(loginServer.askLine("start handover"), "ok");
        std::optional<WindowPicture> selection;
        ASSERT_NO_FATAL_FAILURE(enterTheWorldAs(loginServer, client, window, "ann", selection));
        // A few frames of the world before the first key.
        std::this_thread::sleep_for(std::chrono::seconds(2));
    }
};

TEST_F(GameUiClient, chatsAndBindsAnAltShortcutThatLeavingWrites) {
    ClientProcess client(layout, "gameui", ClientProgram::NormalStart);
    const unsigned long window = windowAside(client);
    ASSERT_NE(window, 0u) << client.err();
    ASSERT_NO_FATAL_FAILURE(enterTheWorld(client, window));

    ASSERT_TRUE(pressKey("Return"));
    ASSERT_TRUE(typeText("hello"));
    ASSERT_TRUE(pressKey("Return"));
    ASSERT_EQ(waitForMessages(loginServer, "AesChatRequestMsg", 1, 60, "1"), "ok 1") << client.err();
    const std::string chat = loginServer.askLine("last AesChatRequestMsg from=1");
    EXPECT_NE(chat.find("text=\"hello\""), std::string::npos) << chat;
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_EQ(distinctIds(loginServer, "AesChatRequestMsg").size(), 1u);

    // The selection of a new interface is spell 13.
    ASSERT_TRUE(pressKey("ctrl+alt+3"));
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ASSERT_TRUE(askWindowToClose(window));
    EXPECT_EQ(client.waitForExit(60.0), std::optional<int>(0)) << client.err();

    std::ifstream in(layout.appData() + ".Ann.uicfg", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 32u);
    // ALT+3 is the third of the ten ALT spells after the first 12 bytes.
    EXPECT_EQ(bytes.substr(16, 2), std::string({13, 0}));
    EXPECT_EQ(bytes.substr(12, 2), std::string({30, 0}));
}

}  // namespace
