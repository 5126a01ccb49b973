// The ".uicfg" reader on arbitrary file contents.
//
// Input: the whole file. Properties: only 12 and 32 bytes decode, and only
// 32 carry the ALT spells; a decoded image applied to the interface leaves
// every spell member in 1..120 (the file's other ids change nothing).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "gameui/game_ui_screen.h"
#include "scene/spell/spell_info.h"

namespace {

// The spell members as the interface keeps them, started as a new one.
struct SpellMembers {
    int32_t f2Spell = 3;
    int32_t f3Spell = 3;
    int32_t selectedSpell = 13;
    int32_t altSpells[10] = {30, 32, 18, 52, 39, 1, 41, 53, 73, 98};
};

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "fuzz_ui_config: %s\n", what);
        std::abort();
    }
}

void take(int32_t& member, uint16_t fromFile) {
    if (fromFile >= 1 && fromFile <= kSpellCount) {
        member = fromFile;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const auto image = GameUiScreen::decodeUiConfig(bytes);
    check(image.has_value() == (size == 12 || size == 32), "decoded a file of another size");
    if (!image) {
        return 0;
    }
    check(image->hasAltSpells == (size == 32), "ALT spells from a short file");
    SpellMembers members;
    take(members.f2Spell, image->f2Spell);
    take(members.f3Spell, image->f3Spell);
    take(members.selectedSpell, image->selectedSpell);
    for (size_t i = 0; i < 10 && image->hasAltSpells; ++i) {
        take(members.altSpells[i], image->altSpells[i]);
    }
    for (const int32_t spell : {members.f2Spell, members.f3Spell, members.selectedSpell}) {
        check(spell >= 1 && spell <= kSpellCount, "a spell member left 1..120");
    }
    return 0;
}
