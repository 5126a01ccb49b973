/*
 * Turns key presses on the in-game interface into actions: CTRL and ALT digit chords bind and cast
 * shortcut spells, CTRL+F2/F3 bind and F2/F3 use a spell or an armour or weapon bag slot, and
 * typing goes to whichever amount box, shop field or chat line holds it. Keys nothing else takes
 * are matched against the configurable codes in hotkeys, whose index is the Hotkey value that
 * runHotkey dispatches on. keyDown decides in a fixed priority order and returns true only when it
 * used the key. loadHotkeys, saveHotkeys and resetHotkeys move those codes between hotkeys and the
 * config manager, and keyName turns a code back into text.
 */
#include <array>
#include <cstdio>
#include <string>

#include "core/config_mgr.h"
#include "gameui/game_ui_screen.h"
#include "gameui/hotkey_table.h"
#include "platform/window/virtual_keys.h"
#include "scene/spell/spell.h"
#include "session/game_screen.h"
#include "world/armor.h"
#include "world/entity.h"
#include "world/player.h"
#include "world/weapon.h"

// Every hot-key loop indexes hotkeyBindings with the same i as hotkeys and casts i to Hotkey, so a
// count mismatch would read past the table; this stops the build instead.
static_assert(kHotkeyBindingCount == kHotkeyCount, "one generated row per binding");

namespace {

// A hot-key code keeps the virtual-key code in its low 16 bits.
constexpr uint64_t kKeyBits = 0xFFFF;
// The slot runHotkey passes to unequipItem for the Shield binding.
constexpr uint32_t kShieldSlot = 6;

// The shortcut index of a digit key: '1'..'9' are 0..8 and '0' is 9, the
// order of altSpells; -1 for any other key.
int digitShortcut(uint64_t key) {
    // For example '3' gives 2 and '9' gives 8, so ALT+3 uses altSpells[2].
    if (key >= '1' && key <= '9') {
        return static_cast<int>(key - '1');
    }
    return key == '0' ? 9 : -1;
}

// "1".."9" and "0" as they follow "ALT+".
std::string digitText(uint64_t key) {
    // Only called after digitShortcut accepted the key, so the code is a digit character; '7'
    // gives "7".
    return std::string(1, static_cast<char>(key));
}

// Potions of each colour, the weakest first: the first one the bag holds
// is drunk.
constexpr std::array<int32_t, 3> kRedPotions{3, 4, 109};
constexpr std::array<int32_t, 3> kBluePotions{5, 6, 112};
constexpr std::array<int32_t, 3> kGreenPotions{7, 8, 114};

// A chat line that starts with one of these characters keeps it as chatPrefix when ENTER sends it.
bool isChannelPrefix(char c) {
    return c == '!' || c == '~' || c == '@' || c == '$' || c == '^';
}

}  // namespace

// Order of precedence: a capturing binding button, then CTRL+ALT, CTRL or ALT digit chords and
// function keys, then the plain keys for F2/F3/F4, chat, amount boxes and shop, and last the
// configurable codes. Returning false leaves the key to other handlers.
bool GameUiScreen::keyDown(uint64_t key, KeyState& keys) {
    const bool ctrl = keys[vk::Control];
    const bool alt = keys[vk::Menu];
    const bool chatOpen = chatEntryOpen();

    // A binding button waiting for a key takes every key, ESC and ENTER too.
    if (!hotkeyDialog.hidden && hotkeyDialog.isCapturing()) {
        hotkeyDialog.keyDown(key, keys);
        return true;
    }

    const int digit = digitShortcut(key);
    // CTRL+ALT+digit stores the selected spell in that shortcut, e.g. CTRL+ALT+0 writes
    // altSpells[9]. Any other key under CTRL+ALT falls through to the hot-key search, where it
    // counts as carrying no CTRL mark.
    if (ctrl && alt) {
        if (digit >= 0) {
            altSpells[static_cast<size_t>(digit)] = selectedSpell;
            addSystemMessage(Spell(selectedSpell).getName() + " has been bound to ALT+" +
                             digitText(key));
            return true;
        }
    } else if (ctrl) {
        // F1 + 1 and F1 + 2 are F2 and F3; the flag passed is true for F2.
        if (key == vk::F1 + 1 || key == vk::F1 + 2) {
            bindFunctionKey(key == vk::F1 + 1);
            return true;
        }
        if (digit >= 0) {
            // The circle is one more than the index, so CTRL+1 opens circle 1 and CTRL+0 circle
            // 10.
            spellsDialog.setCircle(digit + 1);
            spellsDialog.show();
            return true;
        }
    } else if (alt) {
        if (digit >= 0) {
            // The cast spell also becomes the selection, so F4 and CTRL+F2/F3 act on it next.
            selectedSpell = altSpells[static_cast<size_t>(digit)];
            selectionIsSpell = true;
            game->castSpell(selectedSpell);
            spellsDialog.hide();
            return true;
        }
    } else {
        if (key == vk::F1 + 1 || key == vk::F1 + 2) {
            useFunctionKey(key == vk::F1 + 1);
            return true;
        }
        // Recasts whatever spell is selected, even when an item was the last selection.
        if (key == vk::F4) {
            selectionIsSpell = true;
            game->castSpell(selectedSpell);
            spellsDialog.hide();
            return true;
        }
        // With the chat line closed, Delete is left for the hot-key search.
        if (key == vk::Delete && chatOpen) {
            chatDelete();
            return true;
        }
        // Open amount boxes take every remaining key, ESC and ENTER included, before chat sees
        // them.
        if (dropDialog.amountBoxShown()) {
            dropDialog.keyDown(key, keys);
            return true;
        }
        if (!giveOrTradeDialog.hidden && giveOrTradeDialog.amountBoxShown()) {
            giveOrTradeDialog.keyDown(key, keys);
            return true;
        }
        if (shopDialog.takesTyping()) {
            shopDialog.keyDown(key, keys);
            return true;
        }
        // ESC always ends here without CTRL or ALT, closing the chat line whether or not it was
        // open, so no plain-ESC binding ever runs.
        if (key == vk::Escape) {
            clearChatEntry();
            chatEntryLabel.hide();
            return true;
        }
        if (chatOpen) {
            switch (key) {
                case vk::Return: {
                    // For "!hi" the prefix "!" is kept while handleChatLine still receives the
                    // whole "!hi"; a line without a prefix clears it.
                    const bool prefixed = !chatEntryText.empty() && isChannelPrefix(chatEntryText[0]);
                    chatPrefix = prefixed ? chatEntryText.substr(0, 1) : std::string();
                    chatEntryLabel.hide();
                    handleChatLine(chatEntryText);
                    return true;
                }
                case vk::Left:
                    // The cursor runs from 0 to the text length (after the last character); a move
                    // past either end returns false.
                    if (chatEntryCursor == 0) {
                        return false;
                    }
                    --chatEntryCursor;
                    return true;
                case vk::Right:
                    if (chatEntryCursor >= chatEntryText.size()) {
                        return false;
                    }
                    ++chatEntryCursor;
                    return true;
                case vk::Back:
                    chatBackspace();
                    return true;
                default:
                    // Typed characters reach the line through charTyped.
                    return false;
            }
        }
    }

    // Only CTRL bindings act while the chat line takes the typing.
    const bool ctrlMark = ctrl && !alt;
    if (chatOpen && !ctrlMark) {
        return false;
    }
    for (size_t i = 0; i < hotkeys.size(); ++i) {
        const uint64_t code = hotkeys[i];
        // A code matches when its low 16 bits equal the key and its CTRL mark agrees with CTRL
        // alone being held. The first match in index order wins, so a code bound twice only runs
        // the lower binding.
        if ((code & kKeyBits) != key || ((code & kCtrlMark) != 0) != ctrlMark) {
            continue;
        }
        const auto binding = static_cast<Hotkey>(i);
        // The chat-entry binding must not reopen a chat line that is already open.
        if (binding == Hotkey::ChatEntry && chatOpen) {
            return false;
        }
        runHotkey(binding);
        return true;
    }
    return false;
}

// A selected spell binds as a spell. Otherwise only armour or weapons bind, by bag slot, and any
// other or empty slot leaves the old binding silently.
void GameUiScreen::bindFunctionKey(bool f2) {
    const std::string keyText = f2 ? " has been bound to F2" : " has been bound to F3";
    if (selectionIsSpell) {
        (f2 ? f2IsSpell : f3IsSpell) = true;
        (f2 ? f2Spell : f3Spell) = selectedSpell;
        addSystemMessage(Spell(selectedSpell).getName() + keyText);
        return;
    }
    const Item* item = player->getBagItem(selectedBagSlot);
    if (item == nullptr ||
        (dynamic_cast<const Armor*>(item) == nullptr && dynamic_cast<const Weapon*>(item) == nullptr)) {
        return;
    }
    (f2 ? f2IsSpell : f3IsSpell) = false;
    (f2 ? f2BagSlot : f3BagSlot) = selectedBagSlot;
    addSystemMessage(item->getName() + keyText);
}

void GameUiScreen::useFunctionKey(bool f2) {
    // A spell binding casts and becomes the selection. An item binding equips from its stored slot
    // only when that slot is 49 or below.
    if (f2 ? f2IsSpell : f3IsSpell) {
        selectedSpell = f2 ? f2Spell : f3Spell;
        selectionIsSpell = true;
        game->castSpell(selectedSpell);
        spellsDialog.hide();
        return;
    }
    const uint8_t slot = f2 ? f2BagSlot : f3BagSlot;
    if (slot <= 49) {
        selectedBagSlot = slot;
        selectionIsSpell = false;
        // Refusals are the game screen's to report.
        (void)game->equipItem(slot);
    }
}

// Called at the end of build, so the codes are in place before any key reaches keyDown.
void GameUiScreen::loadHotkeys() {
    const ConfigMgr& settings = *ConfigMgr::getInstance();
    for (size_t i = 0; i < hotkeys.size(); ++i) {
        // Text that is no number, or too large for 64 bits, reads as the
        // key's default.
        hotkeys[i] = settings.getU64(hotkeyBindings[i].key);
    }
}

// Stores each code as decimal text under the same key loadHotkeys reads; only the last setValue
// passes true.
void GameUiScreen::saveHotkeys() {
    ConfigMgr& settings = *ConfigMgr::getInstance();
    for (size_t i = 0; i < hotkeys.size(); ++i) {
        // 24 bytes hold the 20 digits of the largest 64-bit value and the terminator.
        char text[24];
        std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(hotkeys[i]));
        // One file write for all 22.
        (void)settings.setValue(hotkeyBindings[i].key, text, i + 1 == hotkeys.size());
    }
}

// Takes the config manager's default for each key rather than its current value, with the table's
// defaultCode as the second argument. It does not write anything; saveHotkeys does.
void GameUiScreen::resetHotkeys() {
    const ConfigMgr& settings = *ConfigMgr::getInstance();
    for (size_t i = 0; i < hotkeys.size(); ++i) {
        hotkeys[i] = configU64Or(settings.getDefault(hotkeyBindings[i].key),
                                 hotkeyBindings[i].defaultCode);
    }
}

// A code with the CTRL mark and key 'A' gives "CTRL+A". Letters and digits name themselves and
// every other key takes its text from keyNameTable, so a key in neither gives only the prefix, or
// an empty string.
std::string GameUiScreen::keyName(uint64_t code) {
    const uint64_t k = code & kKeyBits;
    std::string name = (code & kCtrlMark) != 0 ? "CTRL+" : "";
    if ((k >= 'A' && k <= 'Z') || (k >= '0' && k <= '9')) {
        name += static_cast<char>(k);
    }
    for (const KeyNameRow& row : keyNameTable) {
        if (row.code == k) {
            name += row.name;
        }
    }
    return name;
}

// Ids are tried weakest first over the whole bag, so a weak potion in a late slot is drunk before
// a stronger one in slot 0. Any colour other than red or blue uses the green list, and a bag
// without any of them does nothing.
void GameUiScreen::drinkPotion(Hotkey colour) {
    const std::array<int32_t, 3>& potions = colour == Hotkey::RedPotion    ? kRedPotions
                                            : colour == Hotkey::BluePotion ? kBluePotions
                                                                           : kGreenPotions;
    for (const int32_t itemId : potions) {
        for (uint8_t slot = 0; slot < kBagSize; ++slot) {
            const Item* item = player->getBagItem(slot);
            if (item != nullptr && item->getItemId() == itemId) {
                game->useItem(slot, *item, Vec3d(0.0, 0.0, 0.0), kNoBagSlot);
                return;
            }
        }
    }
}

// Most bindings toggle a dialog. The Map binding hides a shown map but goes through useMap to show
// one.
void GameUiScreen::runHotkey(Hotkey binding) {
    switch (binding) {
        case Hotkey::Help:
            helpDialog.toggle();
            break;
        case Hotkey::System:
            systemDialog.toggle();
            break;
        case Hotkey::Bag:
            bagDialog.toggle();
            break;
        case Hotkey::Character:
            characterDialog.toggle();
            break;
        case Hotkey::Spells:
            spellsDialog.toggle();
            break;
        case Hotkey::Skills:
            skillsDialog.toggle();
            break;
        case Hotkey::Map:
            if (!mapDialog.hidden) {
                mapDialog.hide();
            } else {
                useMap();
            }
            break;
        case Hotkey::ChatHistory:
            chatDialog.toggle();
            break;
        case Hotkey::ChatEntry:
            openChatEntry();
            break;
        case Hotkey::Transparency:
            systemDialog.setTransparency(!systemDialog.transparencyOn);
            break;
        case Hotkey::Battle:
            game->toggleBattleMode();
            break;
        case Hotkey::RedPotion:
        case Hotkey::BluePotion:
        case Hotkey::GreenPotion:
            drinkPotion(binding);
            break;
        case Hotkey::CycleGfx:
            // Steps the level 1 to 2, 2 to 3, and 3 (or 0) back to 1.
            systemDialog.setDetailLevel(static_cast<uint8_t>(systemDialog.detailLevel % 3 + 1));
            break;
        case Hotkey::SkillPower:
            game->useSpecial();
            break;
        case Hotkey::Whisper: {
            // A player under the cursor becomes the whisper target; anything else, or nothing,
            // ends whisper mode.
            const auto* other = dynamic_cast<const Player*>(game->entityUnderCursor());
            if (other != nullptr) {
                whisperTarget = other->getName();
                addSystemMessage("Entered whisper mode with " + whisperTarget);
            } else {
                whisperTarget.clear();
                addSystemMessage("Exited whisper mode");
            }
            break;
        }
        case Hotkey::Party: {
            // With a player under the cursor this invites them; otherwise it toggles the party
            // dialog.
            const auto* other = dynamic_cast<const Player*>(game->entityUnderCursor());
            if (other != nullptr) {
                const std::string name = other->getName();
                game->inviteToParty(name);
                addSystemMessage("Invited " + name + " to join the party");
            } else {
                partyDialog.toggle();
            }
            break;
        }
        case Hotkey::Shield:
            game->unequipItem(kShieldSlot);
            break;
        case Hotkey::Quest:
            questDialog.toggle();
            break;
        case Hotkey::SafeMode:
            game->toggleSafeMode();
            break;
        case Hotkey::AutoCtrl:
            needCtrlForFriendly = !needCtrlForFriendly;
            addSystemMessage(needCtrlForFriendly
                                 ? "CTRL key required to attack friendly targets"
                                 : "CTRL key no longer required to attack friendly targets");
            (void)ConfigMgr::getInstance()->setValue(ConfigKey::NEED_CTRL_TO_ATK_FRIENDLY,
                                                     needCtrlForFriendly ? "1" : "0", true);
            // The flag is written at once, and resetInterface reads it back from the same key on
            // every entry.
            break;
    }
}
