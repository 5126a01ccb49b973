#include <string>

#include "gameui/game_ui_screen.h"
#include "gfx/gl_window.h"
#include "scene/spell/spell.h"

// The spell book's drop onto the ALT shortcut buttons of the heads-up
// display.

void GameUiScreen::bindSpellToShortcut(int32_t spellId) {
    const int id = static_cast<int>(window->pickedObjId);
    for (size_t k = 0; k < spellShortcutButtons.size(); ++k) {
        if (spellShortcutButtons[k]->isPicked(id)) {
            bindSpellToShortcut(spellId, k);
            return;
        }
    }
}

void GameUiScreen::bindSpellToShortcut(int32_t spellId, size_t shortcut) {
    if (shortcut >= altSpells.size()) {
        return;
    }
    altSpells[shortcut] = spellId;
    // The buttons are ALT+1 .. ALT+9, then ALT+0.
    const std::string key = shortcut < 9 ? std::to_string(shortcut + 1) : "0";
    addSystemMessage(Spell(spellId).getName() + " has been bound to ALT+" + key);
}
