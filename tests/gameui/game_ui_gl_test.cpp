// The in-game interface drawn over the world through the window's own frame
// on the generated content under Xvfb, in the world of the stand-in game
// server: every HUD button answers the picking pass at its centre, the
// tooltip names the ground item under the cursor, and the
// pictures of the heads-up display after the server's chat and notices, of
// the chat history and of the shutdown notice are left in the working
// directory.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "gameui/dialog_gl_fixture.h"
#include "gameui/game_ui_screen.h"
#include "net/msg/world_entry_msgs.h"
#include "net/udp_socket.h"
#include "platform/window/virtual_keys.h"
#include "world/item.h"
#include "session/game_window_fixture.h"
#include "support/peer/hex_text.h"
#include "support/peer/python_peer.h"

namespace {

using namespace gamewindow;
using Words = std::vector<std::string>;

// The window fixture's window, pictures and clocks, with a game screen of
// its own entered through the stand-in server.
class GameUiGl : public GameWindowFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(process().ready) << "no window or content (run under xvfb-run -a)";
        ASSERT_TRUE(server.started()) << "the game server did not start";
        (void)takeGlError();
        GameUiScreen::install();
        Environment::resetForTesting();
        setLoginSessionKey(key);
        {
            const std::lock_guard lock(socketMutex);
            loginSocket.connectTo("127.0.0.1", std::to_string(server.port()));
        }
        game = std::make_unique<GameScreen>(&camera(), &window(), &back);
        game->build();
        std::thread([this] {
            game->handover(AesHandoverMsg("127.0.0.1", static_cast<uint16_t>(server.port()), kMap,
                                          "", "enter world", 1, 1.0f),
                           "Ann");
        }).join();
        game->onEnter();
        window().currentScreen = game.get();
        window().mouse = MouseState{};
        game->cursorShown = false;
        AesReadyForInitMsg ready(game->readyForInitText, game->readyForInitNumber);
        game->sendMsg(ready, 5, false);
        game->readyForInitPending = false;
        ASSERT_TRUE(frameUntil([this] { return game->inWorld.load(); }))
            << "no world entry from the server";
    }

    void TearDown() override {
        if (game != nullptr) {
            EXPECT_EQ(takeGlError(), 0u);
            game->releaseFrameLock();
            game->onLeave();
            window().currentScreen = nullptr;
            game.reset();
        }
        Environment::resetForTesting();
        setGameUiFactory({});
    }

    GameUiScreen& ui() { return static_cast<GameUiScreen&>(game->interface()); }

    Words ask(const std::string& command) { return server.ask(command); }

    // One pass of the run loop with the clocks moved on by ms; no GL error
    // may be left.
    void frame(uint64_t ms = 150) {
        process().manual.advance(ms);
        process().clock.tick();
        game->update();
        window().shadowPass();
        window().renderFrame();
        ASSERT_EQ(takeGlError(), 0u) << "GL error in a frame";
    }

    // Frames until what the server sent has been applied; false when it did
    // not come within 10 s.
    bool frameUntil(const std::function<bool()>& applied) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            frame(20);
            if (applied()) {
                return true;
            }
            if (std::chrono::steady_clock::now() > end) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    bool shown(const std::string& line) {
        for (const TimedMessage& m : ui().systemMessages) {
            if (m.text.find(line) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    AesKey key;
    PythonPeer server{"game_server.py", {keyHex(key)}};
};

TEST_F(GameUiGl, everyHudButtonIsPickedAtItsCentre) {
    GameUiScreen& screen = ui();
    screen.helpDialog.hide();
    // The button stays up only while stat points are free.
    game->player.level = 500;
    screen.levelUpButton.show();
    std::vector<std::pair<std::string, const ButtonGfx*>> buttons;
    for (size_t i = 0; i < screen.spellShortcutButtons.size(); ++i) {
        buttons.emplace_back("shortcut " + std::to_string(i + 1),
                             screen.spellShortcutButtons[i].get());
    }
    buttons.insert(buttons.end(), {{"battle", &screen.battleButton},
                                   {"character", &screen.characterButton},
                                   {"bag", &screen.bagButton},
                                   {"spell book", &screen.spellBookButton},
                                   {"skills", &screen.skillsButton},
                                   {"chat", &screen.chatButton},
                                   {"system", &screen.systemButton},
                                   {"level up", &screen.levelUpButton}});
    ASSERT_EQ(buttons.size(), 18u);
    for (const auto& [name, button] : buttons) {
        pointAtCentre(*button);
        frame();
        frame();
        EXPECT_EQ(window().pickedObjId, static_cast<uint32_t>(button->getObjId()))
            << name << " hidden " << button->hidden << " free " << game->player.freeStatPoints()
            << " lines " << screen.systemMessages.size();
    }
}

TEST_F(GameUiGl, picturesOfTheHudChatHistoryAndShutdownNotice) {
    GameUiScreen& screen = ui();
    screen.helpDialog.hide();
    const char* const lines[] = {
        "send AesChatMsg text=\"Market opens at dawn\" sender=\"Bram\" globalChannel=1",
        "send AesChatMsg text=\"Gate guards wanted\" sender=\"Cora\" townChannel=1",
        "send AesChatMsg text=\"Meet at the hall\" sender=\"Dain\" guildChannel=1",
        "send AesChatMsg text=\"Heal me please\" sender=\"Eda\" partyChannel=1",
        "send AesChatMsg text=\"Psst, over here\" sender=\"Finn\" receiver=\"Ann\" whisper=1",
        "send AesChatMsg text=\"Nice boots\" sender=\"Gus\"",
    };
    for (const char* line : lines) {
        ASSERT_EQ(ask(line).at(0), "ok") << line;
    }
    ASSERT_EQ(ask("send AesPingMsg time=42.0").at(0), "ok");
    ASSERT_EQ(ask("send AesLogoutNoticeMsg seconds=9.0").at(0), "ok");
    EXPECT_TRUE(frameUntil([&] { return shown("Logging out...") && !screen.loudMessages.empty(); }));
    screen.fpsText.show();
    screen.pingText.show();
    screen.clockText.show();
    screen.openChatEntry();
    KeyState keys;
    for (const char c : std::string("on my way")) {
        screen.charTyped(c, keys);
    }
    for (int i = 0; i < 8; ++i) {
        frame();
    }
    EXPECT_NE(screen.fpsText.getText(), "");
    EXPECT_EQ(screen.pingText.getText().rfind("ping: ", 0), 0u);
    EXPECT_NE(screen.clockText.getText(), "");
    EXPECT_TRUE(savePicture("gameui_hud.png"));

    screen.chatDialog.show();
    frame();
    frame();
    EXPECT_TRUE(savePicture("gameui_chat_history.png"));
    screen.chatDialog.hide();

    ASSERT_EQ(ask("send AesPendingShutdownMsg text=\"Back at noon.\"").at(0), "ok");
    EXPECT_TRUE(frameUntil([&] { return !screen.dropDialog.hidden; }));
    frame();
    EXPECT_EQ(screen.dropDialog.confirmButton.getText(), "OK");
    EXPECT_TRUE(savePicture("gameui_shutdown.png"));
}

TEST_F(GameUiGl, tooltipNamesTheGroundItemOnlyWithAltAndShift) {
    GameUiScreen& screen = ui();
    const Item potion(7);
    const BinaryData record = potion.getBinary();
    const GlWindow& w = window();
    MouseState& mouse = window().mouse;
    // The upper right quarter: the box lies left of and below the cursor.
    mouse.x = camera().viewportWidth * 3 / 4;
    mouse.y = camera().viewportHeight / 4;
    mouse.clientX = w.viewportX + mouse.x;
    mouse.clientY = mouse.y;
    screen.tooltip.setText("");
    window().keys[vk::Menu] = true;
    screen.setCursorItem(&record);
    frame();
    EXPECT_EQ(screen.tooltip.getText(), "");
    window().keys[vk::Shift] = true;
    screen.setCursorItem(&record);
    frame();
    window().keys = KeyState{};
    EXPECT_EQ(screen.tooltip.getText(), potion.getName());
    EXPECT_TRUE(screen.tooltip.hidden);
    EXPECT_NEAR(screen.tooltip.x1, 0.75, 0.01);
    EXPECT_NEAR(screen.tooltip.y1, 0.75 - 0.03, 0.01);
    EXPECT_EQ(screen.tooltip.text->hAlign, 0);
    EXPECT_EQ(screen.tooltip.text->vAlign, 0);
}

}  // namespace
