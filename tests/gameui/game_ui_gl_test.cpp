// The in-game interface drawn over the world through the window's own frame
// on the generated content under Xvfb, in the world of the stand-in game
// server: every HUD button answers the picking pass at its centre, the
// tooltip names the ground item under the cursor, and the
// pictures of the heads-up display after the server's chat and notices, of
// the chat history and of the shutdown notice are left in the working
// directory.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "gameui/dialog_gl_fixture.h"
#include "gameui/game_ui_screen.h"
#include "gameui/peer_game_gl_fixture.h"
#include "platform/window/virtual_keys.h"
#include "world/item.h"

namespace {

using namespace gamewindow;

// The stand-in server's world, run 150 ms a frame unless a test says
// otherwise.
class GameUiGl : public PeerGameGlFixture {
protected:
    void frame(uint64_t ms = 150) { PeerGameGlFixture::frame(ms); }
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
