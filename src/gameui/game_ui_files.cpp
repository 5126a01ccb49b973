#include <fstream>
#include <iostream>
#include <sstream>

#include "core/file_utils.h"
#include "gameui/game_ui_screen.h"
#include "scene/spell/spell.h"
#include "scene/spell/spell_info.h"
#include "session/character_file_name.h"
#include "world/player.h"

namespace {

// The two sizes a ".uicfg" comes in: the older one without the ALT spells.
constexpr size_t kShortUiConfigSize = 12;
constexpr size_t kUiConfigSize = 32;
constexpr int32_t kNoSpellIcon = 351;
const std::string kMuteListName = "mutelist.txt";
// A mute list grows only by typed "/tooff NAME" lines, whose names are at
// most 73 characters (80 typed less the command): 64 KiB holds some 870 of
// the longest and thousands of usual ones. A larger file is not read.
constexpr size_t kMaxMuteListSize = 64 * 1024;

uint16_t readU16(const std::string& bytes, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) |
                                 (static_cast<uint8_t>(bytes[at + 1]) << 8));
}

void writeU16(std::string& bytes, int32_t value) {
    // The file keeps the low 16 bits.
    bytes.push_back(static_cast<char>(value & 0xFF));
    bytes.push_back(static_cast<char>((value >> 8) & 0xFF));
}

// Takes the file's spell id only when it names a spell: a member that
// leaves 1..120 would reach the spell table and the cast requests.
void takeSpell(int32_t& member, uint16_t fromFile) {
    if (fromFile >= 1 && fromFile <= kSpellCount) {
        member = fromFile;
    }
}

}  // namespace

std::optional<std::string> GameUiScreen::characterFilePath(const std::string& suffix) const {
    const std::optional<std::string> name = characterFileName(player->getName(), suffix);
    if (!name) {
        std::cerr << "GameUiScreen error: no " << suffix
                  << " file: the character name does not fit a file name" << std::endl;
        return std::nullopt;
    }
    return appDataPath() + *name;
}

std::optional<GameUiScreen::UiConfigImage> GameUiScreen::decodeUiConfig(const std::string& bytes) {
    if (bytes.size() != kShortUiConfigSize && bytes.size() != kUiConfigSize) {
        return std::nullopt;
    }
    UiConfigImage image;
    image.f2IsSpell = bytes[0] != 0;
    image.f3IsSpell = bytes[1] != 0;
    image.selectionIsSpell = bytes[2] != 0;
    image.f2Spell = readU16(bytes, 3);
    image.f3Spell = readU16(bytes, 5);
    image.selectedSpell = readU16(bytes, 7);
    image.f2BagSlot = static_cast<uint8_t>(bytes[9]);
    image.f3BagSlot = static_cast<uint8_t>(bytes[10]);
    image.selectedBagSlot = static_cast<uint8_t>(bytes[11]);
    image.hasAltSpells = bytes.size() == kUiConfigSize;
    if (image.hasAltSpells) {
        for (size_t i = 0; i < image.altSpells.size(); ++i) {
            image.altSpells[i] = readU16(bytes, kShortUiConfigSize + 2 * i);
        }
    }
    return image;
}

void GameUiScreen::applyUiConfig(const UiConfigImage& image) {
    f2IsSpell = image.f2IsSpell;
    f3IsSpell = image.f3IsSpell;
    selectionIsSpell = image.selectionIsSpell;
    takeSpell(f2Spell, image.f2Spell);
    takeSpell(f3Spell, image.f3Spell);
    takeSpell(selectedSpell, image.selectedSpell);
    f2BagSlot = image.f2BagSlot;
    f3BagSlot = image.f3BagSlot;
    selectedBagSlot = image.selectedBagSlot;
    if (image.hasAltSpells) {
        for (size_t i = 0; i < altSpells.size(); ++i) {
            takeSpell(altSpells[i], image.altSpells[i]);
        }
    }
}

std::string GameUiScreen::encodeUiConfig() const {
    std::string bytes;
    bytes.push_back(static_cast<char>(f2IsSpell ? 1 : 0));
    bytes.push_back(static_cast<char>(f3IsSpell ? 1 : 0));
    bytes.push_back(static_cast<char>(selectionIsSpell ? 1 : 0));
    writeU16(bytes, f2Spell);
    writeU16(bytes, f3Spell);
    writeU16(bytes, selectedSpell);
    bytes.push_back(static_cast<char>(f2BagSlot));
    bytes.push_back(static_cast<char>(f3BagSlot));
    bytes.push_back(static_cast<char>(selectedBagSlot));
    for (const int32_t spell : altSpells) {
        writeU16(bytes, spell);
    }
    return bytes;
}

void GameUiScreen::loadUiConfig() {
    const std::optional<std::string> path = characterFilePath(".uicfg");
    // A character without a file keeps the values in force, those of the
    // last character included.
    if (!path || !isFile(*path)) {
        return;
    }
    std::ifstream in(*path, std::ios::binary);
    if (!in) {
        std::cerr << "error opening file " << *path << std::endl;
        return;
    }
    // Read whole, at most one byte past the larger size: the size decides
    // before any member changes, also for a file that changes meanwhile.
    std::string bytes(kUiConfigSize + 1, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(in.gcount()));
    const std::optional<UiConfigImage> image = decodeUiConfig(bytes);
    if (!image) {
        in.clear();
        in.seekg(0, std::ios::end);
        const std::streamoff size = in.tellg();
        std::cerr << "unexpected size " << (size >= 0 ? size : std::streamoff(bytes.size()))
                  << " of " << *path << std::endl;
        return;
    }
    applyUiConfig(*image);
}

void GameUiScreen::saveUiConfig() {
    const std::optional<std::string> path = characterFilePath(".uicfg");
    if (!path) {
        return;
    }
    saveFile(*path, encodeUiConfig());
}

std::vector<std::string> GameUiScreen::readMuteLines(const std::string& text) {
    std::vector<std::string> names;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // A list written on Windows ends its lines with CR LF.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        names.push_back(line);
    }
    return names;
}

void GameUiScreen::loadMuteList() {
    // One list for every character of the installation.
    const std::string path = appDataPath() + kMuteListName;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return;
    }
    const std::optional<std::string> text = readUpTo(in, path, kMaxMuteListSize);
    if (!text) {
        return;
    }
    for (std::string& name : readMuteLines(*text)) {
        muteList.push_back(std::move(name));
    }
}

void GameUiScreen::saveMuteList() {
    std::string text;
    for (const std::string& name : muteList) {
        text += name + '\n';
    }
    saveFile(appDataPath() + kMuteListName, text);
}

void GameUiScreen::refreshSpellShortcutIcons() {
    for (size_t i = 0; i < spellShortcutButtons.size(); ++i) {
        const int32_t spell = altSpells[i];
        const bool known = spell >= 1 && spell <= kSpellCount &&
                           player->knowsSpell(static_cast<uint32_t>(spell));
        const int32_t wanted = known ? Spell(spell).getIconImage() : kNoSpellIcon;
        // The texture is looked up only when the picture changes.
        ButtonGfx& button = *spellShortcutButtons[i];
        if (button.imageId != wanted) {
            button.imageId = wanted;
            button.image.setTexture(wanted);
        }
    }
}
