#pragma once

// The hot key tests' fixture: the real interface in the world, its system
// messages recorded rather than shown (so the tests read exactly what the
// key handling said), every binding at its default and every dialog closed.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/config_mgr.h"
#include "gameui/game_ui_screen.h"
#include "gameui/hotkey_table.h"
#include "platform/window/virtual_keys.h"
#include "session/handler_fixture.h"

// The interface with its system messages kept in a list.
class MessageListUi : public GameUiScreen {
public:
    using GameUiScreen::GameUiScreen;
    void addSystemMessage(const std::string& text) override { shown.push_back(text); }
    std::vector<std::string> shown;
};

class HotkeyFixture : public WorldHandlerFixture {
protected:
    void SetUp() override {
        setGameUiFactory([](GameScreen& gameScreen, Camera* camera_, GlWindow* window_,
                            Player& ownPlayer) -> std::unique_ptr<GameUiPort> {
            return std::make_unique<MessageListUi>(&gameScreen, camera_, window_, &ownPlayer);
        });
        // Earlier tests of the program may have saved other codes.
        ConfigMgr& settings = *ConfigMgr::getInstance();
        for (const HotkeyBinding& binding : hotkeyBindings) {
            (void)settings.setValue(binding.key, settings.getDefault(binding.key), false);
        }
        (void)settings.setValue(ConfigKey::NEED_CTRL_TO_ATK_FRIENDLY, "1", false);
        WorldHandlerFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        enterWorldAt(Vec3d(10.5, kGround, 10.5));
        // Nobody under the cursor.
        game->cursorPointOverride = Vec3d(40.5, kGround, 40.5);
        // build() reads them in the client; nothing is built headless.
        screen().loadHotkeys();
        for (DialogGfx* dialog : screen().allDialogs()) {
            dialog->hidden = true;
        }
        screen().chatEntryLabel.hidden = true;
    }

    void TearDown() override {
        WorldHandlerFixture::TearDown();
        setGameUiFactory({});
    }

public:
    MessageListUi& screen() { return static_cast<MessageListUi&>(game->interface()); }

    // A key pressed with the modifiers held, as the window reports it.
    bool press(uint64_t vkCode, bool ctrl = false, bool alt = false) {
        KeyState keys;
        keys[vk::Control] = ctrl;
        keys[vk::Menu] = alt;
        keys[vkCode] = true;
        return screen().keyDown(vkCode, keys);
    }

    void openChat(const std::string& text) {
        screen().chatEntryLabel.hidden = false;
        screen().chatEntryText = text;
        screen().chatEntryCursor = text.size();
    }
};
