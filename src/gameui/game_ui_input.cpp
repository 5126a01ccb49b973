#include <cmath>
#include <cstdint>
#include <iostream>
#include <string>

#include "audio/sound.h"
#include "core/binary_data.h"
#include "gameui/game_ui_screen.h"
#include "gfx/gl_window.h"
#include "platform/window/virtual_keys.h"
#include "session/game_screen.h"
#include "world/item_record.h"
#include "world/player.h"

namespace {

constexpr int32_t kShutdownSound = 321;

// A countdown's seconds as the whole number announced: halves away from
// zero, saturated to 32 bits so that a huge time cannot overflow it.
int32_t wholeSeconds(double seconds) {
    const double rounded = std::round(seconds);
    if (rounded >= 2147483647.0) {
        return INT32_MAX;
    }
    if (rounded <= -2147483648.0) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(rounded);
}

}  // namespace

bool GameUiScreen::mouseDown(MouseState& mouse) {
    const int id = static_cast<int>(window->pickedObjId);
    lastPressedObjId = id;
    if (levelUpButton.isPicked(id)) {
        // A right click dismisses the button; any press on it is ours.
        if (mouse.rightDown && !mouse.leftDown && !mouse.middleDown) {
            levelUpButton.hide();
        }
        return true;
    }
    bool hit = false;
    for (const LabelGfx* widget : widgets) {
        if (!widget->hidden && widget->isPicked(id)) {
            hit = true;
            break;
        }
    }
    if (bagDialog.isHoldingItem()) {
        // A held item takes every press: the right button gives it up, the
        // left one lets the bag use it wherever the cursor is.
        if (mouse.rightDown) {
            bagDialog.releaseHeldItem();
        }
        Screen::mouseDown(mouse);
        return true;
    }
    if (!hit) {
        return false;
    }
    Screen::mouseDown(mouse);
    return true;
}

bool GameUiScreen::mouseUp(MouseState& mouse) {
    const int id = static_cast<int>(window->pickedObjId);
    bool battleMatched = false;
    // Whichever button was released: the HUD buttons act on either.
    if (battleButton.isPicked(id)) {
        game->toggleBattleMode();
        battleMatched = true;
    } else if (systemButton.isPicked(id)) {
        systemDialog.toggle();
    } else if (chatButton.isPicked(id)) {
        chatDialog.toggle();
    } else if (skillsButton.isPicked(id)) {
        skillsDialog.toggle();
    } else if (spellBookButton.isPicked(id)) {
        spellsDialog.toggle();
    } else if (characterButton.isPicked(id)) {
        characterDialog.toggle();
    } else if (levelUpButton.isPicked(id)) {
        levelUpDialog.show();
        levelUpButton.hide();
    } else if (bagButton.isPicked(id)) {
        bagDialog.toggle();
    }

    for (size_t i = 0; i < spellShortcutButtons.size(); ++i) {
        // Press and release on the same shortcut: a drag across two casts nothing.
        if (!spellShortcutButtons[i]->isPicked(id) || id != lastPressedObjId) {
            continue;
        }
        const int32_t spell = altSpells[i];
        if (spell > 0 && player->knowsSpell(static_cast<uint32_t>(spell))) {
            selectedSpell = spell;
            selectionIsSpell = true;
            game->castSpell(spell);
        } else {
            spellsDialog.toggle();
        }
        Screen::mouseUp(mouse);
        return true;
    }

    for (const LabelGfx* widget : widgets) {
        if (!widget->hidden && widget->isPicked(id)) {
            Screen::mouseUp(mouse);
            return true;
        }
    }
    return Screen::mouseUp(mouse) || battleMatched;
}

bool GameUiScreen::mouseWheel(MouseState& mouse, int notches) {
    return Screen::mouseWheel(mouse, notches);
}

bool GameUiScreen::mouseMove(MouseState& mouse) {
    const bool used = Screen::mouseMove(mouse);
    const int id = static_cast<int>(window->pickedObjId);
    for (const LabelGfx* widget : widgets) {
        if (!widget->hidden && widget->isPicked(id)) {
            return true;
        }
    }
    return used;
}

bool GameUiScreen::doubleClick(MouseState& mouse) {
    return Screen::doubleClick(mouse);
}

bool GameUiScreen::charTyped(char c, KeyState& keys) {
    const auto code = static_cast<unsigned char>(c);
    if ((keys[vk::Control] && !keys[vk::Menu]) || code < 32 || code > 126) {
        return false;
    }
    if (dropDialog.amountBoxShown()) {
        dropDialog.charTyped(c, keys);
    } else if (!giveOrTradeDialog.hidden && giveOrTradeDialog.amountBoxShown()) {
        giveOrTradeDialog.charTyped(c, keys);
    } else if (shopDialog.takesTyping()) {
        shopDialog.charTyped(c, keys);
    } else if (chatEntryOpen()) {
        insertChatChar(c);
    }
    // The game screen never acts on a typed character.
    return false;
}

void GameUiScreen::startLogoutCountdown(double seconds) {
    // Without a finite time there is nothing to count down.
    if (!std::isfinite(seconds)) {
        return;
    }
    logoutDeadline = now() + seconds;
    const int32_t n = wholeSeconds(seconds);
    addSystemMessage("Logging out..." + std::to_string(n));
    logoutSecondsShown = n;
}

void GameUiScreen::updateLogoutCountdown(double t) {
    const double deadline = logoutDeadline.load();
    if (deadline == 0.0) {
        return;
    }
    const int32_t left = wholeSeconds(deadline - t);
    if (left >= 0 && left < logoutSecondsShown) {
        addSystemMessage("Logging out..." + std::to_string(left));
        logoutSecondsShown = left;
    }
}

void GameUiScreen::cancelLogoutCountdown() {
    logoutDeadline = 0.0;
}

void GameUiScreen::showShutdownNotice(const std::string& text) {
    Sound(kShutdownSound, true).play(false, 1.0f);
    // The notice drops any item prompt's copy, so its button confirms nothing.
    dropDialog.showNotice(
        "Servers are shutting down, please logout to ensure player data is saved\n" + text, "OK");
}

void GameUiScreen::showMessageBox(const std::string& text) {
    dropDialog.showNotice(text, "OK");
}

void GameUiScreen::setMapName(const std::string& name) {
    mapName = name;
}

void GameUiScreen::setCursorItem(const BinaryData* record) {
    cursorItem.reset();
    if (record == nullptr) {
        return;
    }
    BinaryData copy = *record;
    copy.rewind();
    bool ok = false;
    std::unique_ptr<Item> item = readItem(copy, ok);
    if (!ok || item == nullptr) {
        std::cerr << "error creating cursor gi info\n";
        return;
    }
    cursorItem = std::move(item);
}
