// The per-character interface files: ".uicfg" read whole and applied only
// at 12 or 32 bytes, written as 32; "mutelist.txt" shared by every
// character and read up to its bound; a failed save that leaves the old
// file whole; a character name that does not fit a file name touches nothing.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/file_utils.h"
#include "gameui/bytes_read.h"
#include "gameui/hotkeys_fixture.h"
#include "scene/spell/spell.h"
#include "support/common/no_new_handles.h"

namespace {

namespace fs = std::filesystem;

// The members a ".uicfg" holds, in the file's order.
struct Shortcuts {
    bool f2IsSpell, f3IsSpell, selectionIsSpell;
    int32_t f2Spell, f3Spell, selectedSpell;
    uint8_t f2BagSlot, f3BagSlot, selectedBagSlot;
    std::array<int32_t, 10> altSpells;
    // Defaulted equality lets EXPECT_EQ compare whole snapshots, and the stream operator below
    // prints one that fails.
    bool operator==(const Shortcuts&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Shortcuts& s) {
    out << s.f2IsSpell << s.f3IsSpell << s.selectionIsSpell << " " << s.f2Spell << "," << s.f3Spell
        << "," << s.selectedSpell << " " << int(s.f2BagSlot) << "," << int(s.f3BagSlot) << ","
        << int(s.selectedBagSlot) << " alt";
    for (const int32_t spell : s.altSpells) out << " " << spell;
    return out;
}

// These are the values the screen holds with no file applied, and every case that changes nothing
// expects exactly these.
const Shortcuts kFresh{false, false, false, 3, 3, 13, 50, 50, 50,
                       {30, 32, 18, 52, 39, 1, 41, 53, 73, 98}};

// F2 spell 100, F3 spell 7, selection 120 (little-endian: read the other
// way round it would leave 1..120); slots 4, 5, 6; then ALT spells 11 to 20.
std::string fileBytes(size_t size) {
    // Byte layout: 0 to 2 are the flags, 3 to 8 are three 16-bit spells, 9 to 11 are the slots,
    // and 12 to 31 are the ten ALT spells at two bytes each.
    std::string bytes = {1, 0, 1, 100, 0, 7, 0, 120, 0, 4, 5, 6};
    for (char spell = 11; spell <= 20; ++spell) {
        bytes += {spell, 0};
    }
    // Padding with 0x09 or cutting gives the odd sizes: 31 drops the last ALT spell's high byte,
    // and 33 adds one byte past the 32.
    bytes.resize(size, '\x09');
    return bytes;
}

class InterfaceFiles : public HotkeyFixture {
public:
    // Snapshots the screen's shortcut members in the struct's order, so the result compares
    // directly with the expected values.
    Shortcuts shortcuts() {
        const GameUiScreen& ui = screen();
        return {ui.f2IsSpell,  ui.f3IsSpell,  ui.selectionIsSpell, ui.f2Spell,
                ui.f3Spell,    ui.selectedSpell, ui.f2BagSlot,     ui.f3BagSlot,
                ui.selectedBagSlot, ui.altSpells};
    }

    // Each character's file sits in the app data folder, named as a dot, the character name and
    // ".uicfg".
    static std::string uiFile(const std::string& name) { return appDataPath() + "." + name + ".uicfg"; }

    static void write(const std::string& path, const std::string& bytes) {
        // Truncating replaces any earlier file whole, so a shorter case cannot keep bytes left by
        // a longer one.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }

    static std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    void TearDown() override {
        // Removes every shortcut file, every mute-list file, the "..." folder and any leftover
        // ".uicfg.saving." side file, so no test starts with another test's files.
        for (const auto& entry : fs::directory_iterator(appDataPath())) {
            const std::string name = entry.path().filename().string();
            if (name.ends_with(".uicfg") || name.starts_with("mutelist.txt") || name == "..." ||
                name.find(".uicfg.saving.") != std::string::npos) {
                fs::remove_all(entry.path());
            }
        }
        HotkeyFixture::TearDown();
    }
};

struct SizeCase {
    std::string name;
    std::string bytes;
    Shortcuts after;
    // The standard error line, after "<size> of " and the path; empty: none.
    std::string error;
};

void PrintTo(const SizeCase& c, std::ostream* out) {
    *out << c.name;
}

Shortcuts shortFormRead() {
    Shortcuts s = kFresh;
    // A 12-byte file sets the flags, the three spells and the three slots, while the ALT spells
    // keep their fresh values.
    s = {true, false, true, 100, 7, 120, 4, 5, 6, kFresh.altSpells};
    return s;
}

Shortcuts wholeRead() {
    Shortcuts s = shortFormRead();
    s.altSpells = {11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    return s;
}

// Members whose value in the file is 0, or is no spell, keep their fresh value instead of taking
// it.
Shortcuts spellZeroRead() {
    Shortcuts s = wholeRead();
    s.f3Spell = kFresh.f3Spell;
    s.selectedSpell = kFresh.selectedSpell;
    s.altSpells[2] = kFresh.altSpells[2];
    return s;
}

std::string withSpellZero() {
    std::string bytes = fileBytes(32);
    bytes[5] = 0;                  // F3
    // Low byte 1 and high byte 1 make 1 + 256 = 257.
    bytes[7] = 1;                  // the selection, 257: no spell either
    bytes[8] = 1;
    bytes[12 + 2 * 2] = 0;         // ALT+3
    bytes[9] = static_cast<char>(200);  // a slot above 49 is "none" and stays
    return bytes;
}

// The 31-byte and 33-byte files each log one line naming their size and path, and change nothing
// at all, not even the members held in the first twelve bytes.
const SizeCase kSizeCases[] = {
    {"TwelveBytesLeaveTheAltSpells", fileBytes(12), shortFormRead(), ""},
    {"ThirtyOneBytesChangeNothing", fileBytes(31), kFresh, "unexpected size 31 of "},
    {"ThirtyTwoBytesSetEverything", fileBytes(32), wholeRead(), ""},
    {"ThirtyThreeBytesChangeNothing", fileBytes(33), kFresh, "unexpected size 33 of "},
    {"SpellZeroLeavesItsMember", withSpellZero(),
     [] {
         Shortcuts s = spellZeroRead();
         // The slot byte of 200 is taken as read, unlike the zero spells.
         s.f2BagSlot = 200;
         return s;
     }(),
     ""},
};

class InterfaceFilesSizes : public InterfaceFiles, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(InterfaceFilesSizes, applyOnlyWholeFilesOfTheTwoSizes) {
    const SizeCase& c = GetParam();
    write(uiFile(kOwnName), c.bytes);
    ::testing::internal::CaptureStderr();
    screen().loadUiConfig();
    const std::vector<std::string> errors = errorLines(::testing::internal::GetCapturedStderr());
    EXPECT_EQ(shortcuts(), c.after);
    if (c.error.empty()) {
        // The streamed line is evaluated only when the expectation fails, which is exactly when
        // errors has a first element.
        EXPECT_TRUE(errors.empty()) << errors.front();
    } else {
        EXPECT_EQ(errors, std::vector<std::string>{c.error + uiFile(kOwnName)});
    }
}

INSTANTIATE_TEST_SUITE_P(InterfaceFiles, InterfaceFilesSizes, ::testing::ValuesIn(kSizeCases),
                         caseName<SizeCase>);

TEST_F(InterfaceFiles, savingWritesThirtyTwoBytesThatReadBackTheSame) {
    screen().f2IsSpell = true;
    // 0x10000 + 45 keeps only its low 16 bits, 45, so the spell bytes at 3 and 4 are 45 and 0.
    screen().f2Spell = 0x10000 + 45;  // only the low 16 bits travel
    screen().selectedBagSlot = 7;
    screen().altSpells[9] = 120;
    screen().saveUiConfig();
    const std::string bytes = read(uiFile(kOwnName));
    ASSERT_EQ(bytes.size(), 32u);
    // Expected bytes: flags 1, 0, 0; then spells 45, 3 and 13, each low byte first; then slots 50,
    // 50 and 7.
    EXPECT_EQ(bytes.substr(0, 12), std::string({1, 0, 0, 45, 0, 3, 0, 13, 0, 50, 50, 7}));
    // The last two bytes hold the tenth ALT spell, 120.
    EXPECT_EQ(bytes.substr(30), std::string({120, 0}));

    const Shortcuts saved = shortcuts();
    screen().f2Spell = 9;
    screen().altSpells[9] = 1;
    // Loading after two members were changed brings back the saved snapshot, with F2 as the
    // truncated 45 rather than 0x10000 + 45.
    screen().loadUiConfig();
    Shortcuts expected = saved;
    expected.f2Spell = 45;
    EXPECT_EQ(shortcuts(), expected);
}

TEST_F(InterfaceFiles, aMissingFileKeepsTheValuesInForce) {
    screen().altSpells[0] = 77;
    ::testing::internal::CaptureStderr();
    // A missing file logs nothing and leaves the ALT spell set above in force.
    screen().loadUiConfig();
    EXPECT_TRUE(errorLines(::testing::internal::GetCapturedStderr()).empty());
    EXPECT_EQ(screen().altSpells[0], 77);
}

TEST_F(InterfaceFiles, aNameThatIsNoFileNameReadsAndWritesNothing) {
    // The name "../x" makes the path the app data folder plus ".../x.uicfg". A valid file is
    // planted there, so any read would show in the shortcuts and any write in its bytes.
    fs::create_directory(appDataPath() + "...");
    const std::string reached = appDataPath() + "..." + "/x.uicfg";
    write(reached, fileBytes(32));
    game->player.name = "../x";

    ::testing::internal::CaptureStderr();
    screen().loadUiConfig();
    screen().saveUiConfig();
    const std::vector<std::string> errors = errorLines(::testing::internal::GetCapturedStderr());
    EXPECT_EQ(shortcuts(), kFresh);
    EXPECT_EQ(read(reached), fileBytes(32));
    // Two lines are expected, one from the load and one from the save, and the first is checked
    // word for word.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "GameUiScreen error: no .uicfg file: the character name does not fit a file name");
}

TEST_F(InterfaceFiles, theMuteListKeepsEmptyLinesAndItsLastLine) {
    // The CR of the first line's CRLF is dropped, empty lines are kept, and the last line is read
    // without a final newline.
    write(appDataPath() + "mutelist.txt", "Bob\r\n\nEve\n\nMallory");
    screen().muteList.clear();
    screen().loadMuteList();
    EXPECT_EQ(screen().muteList, (std::vector<std::string>{"Bob", "", "Eve", "", "Mallory"}));

    screen().muteList.erase(screen().muteList.begin());
    // Saving ends every name with a newline, the last one included, and keeps the empty ones.
    screen().saveMuteList();
    EXPECT_EQ(read(appDataPath() + "mutelist.txt"), "\nEve\n\nMallory\n");
}

TEST_F(InterfaceFiles, twoCharactersShareTheMuteListButNotTheirShortcuts) {
    screen().muteList = {"Eve"};
    screen().altSpells[0] = 5;
    screen().saveUiConfig();
    screen().saveMuteList();

    game->player.name = "ann";
    // "ann" has no file yet, so loading changes nothing and the previous character's values stay.
    screen().loadUiConfig();
    // Kept as the interface has always done: values carry over to a
    // character without a file.
    EXPECT_EQ(screen().altSpells[0], 5);
    screen().altSpells[0] = 7;
    screen().muteList.push_back("Trudy");
    screen().saveUiConfig();
    screen().saveMuteList();

    // Byte 12 is the low byte of the first ALT spell. The first save wrote 5 to the "Ann" file and
    // the second wrote 7 to "ann", as two separate files.
    EXPECT_EQ(read(uiFile("Ann"))[12], 5);
    EXPECT_EQ(read(uiFile("ann"))[12], 7);
    // Both characters write the one shared mute list, so the second save holds Eve and Trudy.
    EXPECT_EQ(read(appDataPath() + "mutelist.txt"), "Eve\nTrudy\n");
    EXPECT_FALSE(isFile(appDataPath() + ".Ann.mutelist.txt"));
    EXPECT_FALSE(isFile(appDataPath() + "mutelist.txt.uicfg"));
}

TEST_F(InterfaceFiles, shortcutButtonsShowKnownSpellsOnly) {
    game->player.learnSpell(30);
    screen().altSpells[1] = 0;
    // A learned spell shows its own icon, while a zero entry and an unlearned spell show the same
    // image id.
    screen().refreshSpellShortcutIcons();
    EXPECT_EQ(screen().spellShortcutButtons[0]->imageId, Spell(30).getIconImage());
    EXPECT_EQ(screen().spellShortcutButtons[1]->imageId, 351);
    EXPECT_EQ(screen().spellShortcutButtons[2]->imageId, 351);
}

// A file the save cannot replace: the new bytes are written beside the old
// file first, and here that side file's name is taken by a folder.
struct SaveCase {
    std::string name;
    std::string file;
    // This points to the save member under test, which is called through (screen().*c.save)().
    void (GameUiScreen::*save)();
    std::string old;
    // The file after a save that goes through.
    std::string saved;
};

void PrintTo(const SaveCase& c, std::ostream* out) {
    *out << c.name;
}

// The expected shortcut file holds the fresh values, except the first ALT spell, 120, which the
// test sets before saving.
const SaveCase kSaveCases[] = {
    {"Shortcuts", "." + kOwnName + ".uicfg", &GameUiScreen::saveUiConfig, fileBytes(32),
     std::string({0, 0, 0, 3, 0, 3, 0, 13, 0, 50, 50, 50, 120, 0, 32, 0, 18, 0, 52, 0, 39, 0, 1,
                  0, 41, 0, 53, 0, 73, 0, 98, 0})},
    {"MuteList", "mutelist.txt", &GameUiScreen::saveMuteList, "Bob\nEve\n", "Mallory\n"},
};

class InterfaceFilesSaving : public InterfaceFiles, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(InterfaceFilesSaving, aFailedSaveKeepsTheOldFileWholeAndSaysSo) {
    const SaveCase& c = GetParam();
    const std::string path = appDataPath() + c.file;
    write(path, c.old);
    screen().altSpells[0] = 120;
    screen().muteList = {"Mallory"};

    ::testing::internal::CaptureStderr();
    {
        // While this guard is in scope the save's file creation fails with EMFILE, as the check
        // below expects. The scope ends before the retry.
        const NoNewHandles used;
        (screen().*c.save)();
    }
    const std::vector<std::string> errors = errorLines(::testing::internal::GetCapturedStderr());
    // The old bytes must survive the failed save unchanged, and exactly one error line is logged.
    EXPECT_EQ(read(path), c.old);
    ASSERT_EQ(errors.size(), 1U);
    EXPECT_TRUE(isCreateFailureLine(errors[0], c.file, EMFILE)) << errors[0];

    // With handles again the same save goes through whole.
    (screen().*c.save)();
    EXPECT_EQ(read(path), c.saved);
}

INSTANTIATE_TEST_SUITE_P(InterfaceFiles, InterfaceFilesSaving, ::testing::ValuesIn(kSaveCases),
                         caseName<SaveCase>);

// A mute list is read up to its bound (64 KiB) and no further: a larger
// file is refused with one line, after reading little more than the bound.
TEST_F(InterfaceFiles, aMuteListPastItsBoundIsRefusedUnreadPastIt) {
    std::string atBound;
    // 32768 lines of "N\n" make exactly 65536 bytes, the bound itself, and they load as 32768
    // names.
    for (int i = 0; i < 32768; ++i) {
        atBound += "N\n";
    }
    ASSERT_EQ(atBound.size(), 65536u);
    write(appDataPath() + "mutelist.txt", atBound);
    screen().muteList.clear();
    screen().loadMuteList();
    EXPECT_EQ(screen().muteList.size(), 32768u);

    const std::string path = appDataPath() + "mutelist.txt";
    // Padding to 4 * 1024 * 1024 = 4194304 bytes puts the file far past the bound.
    write(path, atBound + std::string(4 * 1024 * 1024 - atBound.size(), 'x'));
    screen().muteList = {"Eve"};
    const uint64_t before = bytesReadSoFar();
    ASSERT_GT(before, 0u);
    ::testing::internal::CaptureStderr();
    screen().loadMuteList();
    const std::vector<std::string> errors = errorLines(::testing::internal::GetCapturedStderr());
    // Fewer than 256 KiB may be read for the refused file, and the mute list in force stays as it
    // was.
    EXPECT_LT(bytesReadSoFar() - before, 256u * 1024u);
    EXPECT_EQ(screen().muteList, std::vector<std::string>{"Eve"});
    EXPECT_EQ(errors, std::vector<std::string>{"unexpected size 4194304 of " + path});
}

}  // namespace
