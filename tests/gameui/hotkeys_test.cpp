// Hot keys: the order in which a key press is decided, the bindings'
// matching, the shortcuts, potions, the CTRL guard, loading and saving the
// codes.
#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "gameui/hotkeys_fixture.h"
#include "net/msg/equipment_msgs.h"
#include "scene/spell/spell.h"
#include "world/armor.h"

namespace {

// What a key press changed, in words: "help shown", "detail 1", ...
struct Snapshot {
    // Names of the dialogs that are not hidden, in the order snap() lists them.
    std::vector<std::string> shownDialogs;
    int detail = 0;
    bool transparent = false;
    size_t messages = 0;
    bool chatOpen = false;
    std::string chatText;
    std::string chatPrefix;
    uint64_t chatCursor = 0;
    // The spell being charged, or 0 when no spell charge is pending.
    int32_t cast = 0;
    bool battle = false;
    bool safe = false;
    uint64_t useSlot = 0;
    // How many equip requests have been sent so far.
    size_t equips = 0;
};

// The fixture sets battle mode, so a spell key leads straight to a cast, with no extra battle-mode
// request in the result.
class Hotkeys : public HotkeyFixture {
protected:
    void SetUp() override {
        HotkeyFixture::SetUp();
        // A cast then asks for nothing more than the cast.
        game->player.battleMode = true;
    }

public:
    // Records every state a hot key can change, so that changes() can describe a press.
    Snapshot snap() {
        GameUiScreen& ui = screen();
        const std::pair<LabelGfx*, const char*> named[] = {
            {&ui.helpDialog, "help"},       {&ui.systemDialog, "system"}, {&ui.bagDialog, "bag"},
            {&ui.characterDialog, "character"}, {&ui.spellsDialog, "spells"},
            {&ui.skillsDialog, "skills"},   {&ui.mapDialog, "map"},      {&ui.chatDialog, "chat history"},
            {&ui.partyDialog, "party"},     {&ui.questDialog, "quest"},
        };
        Snapshot s;
        for (const auto& [dialog, name] : named) {
            if (!dialog->hidden) {
                s.shownDialogs.push_back(name);
            }
        }
        s.detail = ui.systemDialog.detailLevel;
        s.transparent = ui.systemDialog.transparencyOn;
        s.messages = screen().shown.size();
        s.chatOpen = ui.chatEntryOpen();
        s.chatText = ui.chatEntryText;
        s.chatPrefix = ui.chatPrefix;
        s.chatCursor = ui.chatEntryCursor;
        s.cast = game->pendingAction == PendingAction::ChargeSpell ? game->castSpellId : 0;
        s.battle = game->battleModeRequest;
        s.safe = game->safeMode;
        s.useSlot = game->consumeSlot;
        // Counts every equip request sent up to now, so a difference between two snapshots means a
        // press sent one.
        s.equips = sentOf<AesRequestEquipMsg>().size();
        return s;
    }

    // Lists the differences in a fixed order and joins them with "; ": dialogs shown, dialogs
    // hidden, detail, transparency, new messages, then chat, cast, battle, safe mode, slot and
    // equip. An example result is "detail 1; 'Graphics detail lvl changed to low'".
    std::string changes(const Snapshot& a, const Snapshot& b) {
        std::vector<std::string> out;
        for (const std::string& name : b.shownDialogs) {
            if (std::find(a.shownDialogs.begin(), a.shownDialogs.end(), name) == a.shownDialogs.end()) {
                out.push_back(name + " shown");
            }
        }
        for (const std::string& name : a.shownDialogs) {
            if (std::find(b.shownDialogs.begin(), b.shownDialogs.end(), name) == b.shownDialogs.end()) {
                out.push_back(name + " hidden");
            }
        }
        if (a.detail != b.detail) out.push_back("detail " + std::to_string(b.detail));
        if (a.transparent != b.transparent) out.push_back(b.transparent ? "transparent" : "opaque");
        // Adds the text of each system message shown since the first snapshot, in quotes.
        for (size_t i = a.messages; i < b.messages; ++i) out.push_back("'" + screen().shown[i] + "'");
        if (a.chatOpen != b.chatOpen) out.push_back(b.chatOpen ? "chat open" : "chat closed");
        if (a.chatText != b.chatText) out.push_back("chat text '" + b.chatText + "'");
        if (a.chatPrefix != b.chatPrefix) out.push_back("prefix '" + b.chatPrefix + "'");
        if (a.chatCursor != b.chatCursor) out.push_back("cursor " + std::to_string(b.chatCursor));
        if (a.cast != b.cast) out.push_back("cast " + std::to_string(b.cast));
        // Only "battle" is written, because from the fixture's start the request can only have
        // turned on.
        if (a.battle != b.battle) out.push_back("battle");
        if (a.safe != b.safe) out.push_back("safe mode");
        if (a.useSlot != b.useSlot) out.push_back("use slot " + std::to_string(b.useSlot));
        if (a.equips != b.equips) out.push_back("equip sent");
        std::string joined;
        for (const std::string& part : out) joined += (joined.empty() ? "" : "; ") + part;
        return joined;
    }

    // The press and what it changed.
    std::pair<bool, std::string> pressAndSee(uint64_t vkCode, bool ctrl, bool alt) {
        // Takes one snapshot before the press and one after, and returns whether the screen took
        // the key together with the changes.
        const Snapshot before = snap();
        const bool taken = press(vkCode, ctrl, alt);
        return {taken, changes(before, snap())};
    }
};

struct KeyCase {
    std::string name;
    uint64_t key;
    bool ctrl;
    bool alt;
    // Chat line open with this text (cursor at its end); null: closed.
    const char* chat;
    // Runs after the chat line is opened, so it can change chat state or bindings that have been
    // set up.
    std::function<void(Hotkeys&)> setup;
    bool taken;
    const char* effect;
};

void PrintTo(const KeyCase& c, std::ostream* out) {
    *out << c.name;
}

// The setup for cases that need nothing beyond the chat line.
const std::function<void(Hotkeys&)> kNone = [](Hotkeys&) {};

// Some rules these rows check. With the chat line open, plain keys are declined but CTRL keys
// still fire. ALT drops CTRL, so CTRL+ALT+F1 acts like F1, and CTRL+ALT+M matches nothing. Only
// the low 16 bits and the CTRL bit at 65536 are matched, so 0x30000 still needs CTRL. When two
// bindings share a code, the lower index wins, so Help beats the Bag binding's F6.
const KeyCase kKeyCases[] = {
    {"F1TogglesHelp", vk::F1, false, false, nullptr, kNone, true, "help shown"},
    {"F1WithChatOpenIsDeclined", vk::F1, false, false, "ab", kNone, false, ""},
    {"CtrlMWithChatOpenHidesTheMap", 'M', true, false, "ab",
     [](Hotkeys& t) { t.screen().mapDialog.hidden = false; }, true, "map hidden"},
    {"CtrlDWithChatOpenCyclesDetail", 'D', true, false, "ab", kNone, true,
     "detail 1; 'Graphics detail lvl changed to low'"},
    {"CtrlAltF1StillTogglesHelp", vk::F1, true, true, nullptr, kNone, true, "help shown"},
    {"CtrlF1MatchesNoDefault", vk::F1, true, false, nullptr, kNone, false, ""},
    {"CtrlAltMLeavesTheMap", 'M', true, true, nullptr,
     [](Hotkeys& t) { t.screen().mapDialog.hidden = false; }, false, ""},
    {"BitsAboveSixteenAreIgnored", vk::F1, false, false, nullptr,
     [](Hotkeys& t) { t.screen().hotkeys[0] = 0x70 | 0x20000 | (uint64_t{1} << 40); }, true,
     "help shown"},
    {"CtrlMarkAmongHighBitsNeedsCtrl", vk::F1, false, false, nullptr,
     [](Hotkeys& t) { t.screen().hotkeys[0] = 0x70 | 0x30000; }, false, ""},
    {"AltFiveCastsItsShortcut", '5', false, true, nullptr, kNone, true, "cast 39"},
    {"AltZeroCastsTheTenth", '0', false, true, nullptr, kNone, true, "cast 98"},
    {"F4CastsTheSelection", vk::F4, false, false, "ab", kNone, true, "cast 13"},
    {"F2WithSlotFiftyDoesNothing", vk::F1 + 1, false, false, nullptr, kNone, true, ""},
    {"CtrlThreeShowsTheBook", '3', true, false, nullptr, kNone, true, "spells shown"},
    {"EnterOpensTheChat", vk::Return, false, false, nullptr, kNone, true, "chat open"},
    {"EnterOpensWithThePrefix", vk::Return, false, false, nullptr,
     [](Hotkeys& t) { t.screen().chatPrefix = "!"; }, true, "chat open; chat text '!'; cursor 1"},
    {"EnterSendsAndKeepsThePrefix", vk::Return, false, false, "@guild", kNone, true,
     "chat closed; prefix '@'"},
    {"EscClosesAndEmpties", vk::Escape, false, false, "ab", kNone, true,
     "chat closed; chat text ''; cursor 0"},
    {"LeftAtTheStartIsDeclined", vk::Left, false, false, "",  kNone, false, ""},
    {"LeftMovesTheCursor", vk::Left, false, false, "ab", kNone, true, "cursor 1"},
    {"RightAtTheEndIsDeclined", vk::Right, false, false, "ab", kNone, false, ""},
    {"TabAsksForBattleMode", vk::Tab, false, false, nullptr, kNone, true, "battle"},
    {"HomeTogglesSafeMode", vk::Home, false, false, nullptr, kNone, true, "safe mode"},
    {"F11FlipsTransparency", vk::F1 + 10, false, false, nullptr, kNone, true, "transparent"},
    {"CtrlTWithNobodyLeavesWhisperMode", 'T', true, false, nullptr, kNone, true,
     "'Exited whisper mode'"},
    {"CtrlPWithNobodyTogglesTheParty", 'P', true, false, nullptr, kNone, true, "party shown"},
    {"CtrlAFlipsTheGuard", 'A', true, false, nullptr, kNone, true,
     "'CTRL key no longer required to attack friendly targets'"},
    {"DuplicateCodesFireTheEarlier", vk::F1 + 5, false, false, nullptr,
     [](Hotkeys& t) { t.screen().hotkeys[0] = vk::F1 + 5; }, true, "help shown"},
    {"ChatEntryKeyWithChatOpenStopsMatching", 'E', true, false, "ab",
     [](Hotkeys& t) {
         // Bindings 8 and 9 share CTRL+E. With the chat line open, the first match (binding 8)
         // declines the key and binding 9 is never tried.
         t.screen().hotkeys[8] = kCtrlMark | 'E';
         t.screen().hotkeys[9] = kCtrlMark | 'E';
     },
     false, ""},
};

class HotkeysKeys : public Hotkeys, public ::testing::WithParamInterface<KeyCase> {};

// Opens the chat line first, applies the setup, then compares the taken flag and the described
// changes.
TEST_P(HotkeysKeys, decideInTheirFixedOrder) {
    const KeyCase& c = GetParam();
    if (c.chat != nullptr) {
        openChat(c.chat);
    }
    c.setup(*this);
    const auto [taken, effect] = pressAndSee(c.key, c.ctrl, c.alt);
    EXPECT_EQ(taken, c.taken);
    EXPECT_EQ(effect, c.effect);
}

INSTANTIATE_TEST_SUITE_P(Hotkeys, HotkeysKeys, ::testing::ValuesIn(kKeyCases), caseName<KeyCase>);

// CTRL+ALT+5 binds the selected spell to ALT+5. Later, ALT+5 casts that spell whatever is
// selected, and it makes that spell the selection again.
TEST_F(Hotkeys, altShortcutCastsTheSpellSelectedWhenItWasBound) {
    screen().selectedSpell = 13;
    EXPECT_TRUE(press('5', true, true));
    EXPECT_EQ(screen().shown, std::vector<std::string>{Spell(13).getName() + " has been bound to ALT+5"});
    screen().selectedSpell = 49;
    EXPECT_EQ(pressAndSee('5', false, true), std::make_pair(true, std::string("cast 13")));
    EXPECT_EQ(screen().selectedSpell, 13);
    EXPECT_TRUE(screen().selectionIsSpell);
}

// The bag holds item kinds 4 (slot 40) and 3 (slot 45) of the red line; INS drinks the weaker one
// in slot 45. DEL finds the blue potion in slot 10.
TEST_F(Hotkeys, potionsAreDrunkWeakestFirst) {
    game->player.bag[40] = std::make_unique<Item>(4);   // Red Potion
    game->player.bag[45] = std::make_unique<Item>(3);   // Small Red Potion
    game->player.bag[10] = std::make_unique<Item>(6);   // Blue Potion
    EXPECT_EQ(pressAndSee(vk::Insert, false, false), std::make_pair(true, std::string("use slot 45")));
    EXPECT_EQ(pressAndSee(vk::Delete, false, false), std::make_pair(true, std::string("use slot 10")));
    // No green potion: nothing, and still taken.
    EXPECT_EQ(pressAndSee(vk::End, false, false), std::make_pair(true, std::string()));
}

// CTRL+F2 on a potion leaves f2BagSlot at 50 and shows no message; on armour it binds slot 4.
// Plain F2 then selects that slot. CTRL+F3 binds spell 18, which plain F3 then casts even while 13
// is selected.
TEST_F(Hotkeys, ctrlF2BindsOnlyASpellOrAPieceOfEquipment) {
    game->player.bag[3] = std::make_unique<Item>(4);
    screen().selectedBagSlot = 3;
    EXPECT_TRUE(press(vk::F1 + 1, true));
    EXPECT_EQ(screen().f2BagSlot, 50);
    EXPECT_TRUE(screen().shown.empty());

    game->player.bag[4] = std::make_unique<Armor>(2);
    screen().selectedBagSlot = 4;
    EXPECT_TRUE(press(vk::F1 + 1, true));
    EXPECT_EQ(screen().f2BagSlot, 4);
    EXPECT_EQ(screen().shown.back(), game->player.bag[4]->getName() + " has been bound to F2");
    EXPECT_EQ(pressAndSee(vk::F1 + 1, false, false).first, true);
    EXPECT_EQ(screen().selectedBagSlot, 4);

    screen().selectionIsSpell = true;
    screen().selectedSpell = 18;
    EXPECT_TRUE(press(vk::F1 + 2, true));
    EXPECT_EQ(screen().shown.back(), Spell(18).getName() + " has been bound to F3");
    screen().selectedSpell = 13;
    EXPECT_EQ(pressAndSee(vk::F1 + 2, false, false), std::make_pair(true, std::string("cast 18")));
}

// Counts the times a file of that name in the folder is replaced whole.
class ReplacementCounter {
public:
    // Nonblocking, so count() stops once the queue is empty instead of waiting for more events.
    ReplacementCounter(const std::string& folder, std::string fileName)
        : name(std::move(fileName)), fd(inotify_init1(IN_NONBLOCK)) {
        // Counts both a file moved into the folder and a file closed after writing, so either way
        // of saving is seen.
        watch = inotify_add_watch(fd, folder.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE);
    }
    ~ReplacementCounter() { ::close(fd); }
    // Both the inotify descriptor and the folder watch must have been created.
    [[nodiscard]] bool watching() const { return fd >= 0 && watch >= 0; }
    // Reads until read() returns no more data. Each event is a header plus len bytes of name, and
    // the events are walked by that size. Only named events for the watched file are counted.
    int count() {
        alignas(inotify_event) char buffer[8192];
        int n = 0;
        for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && name == event->name) {
                    ++n;
                }
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return n;
    }

private:
    std::string name;
    int fd;
    int watch = -1;
};

// Codes near the top of the 64-bit range make sure each code is saved in full and not cut short.
TEST_F(Hotkeys, savingWritesAllTwentyTwoCodesInOneFileSave) {
    const std::string path = ConfigMgr::getInstance()->getUserFilePath();
    const std::string folder = path.substr(0, path.find_last_of('/'));
    ReplacementCounter saves(folder, path.substr(path.find_last_of('/') + 1));
    ASSERT_TRUE(saves.watching());
    for (size_t i = 0; i < screen().hotkeys.size(); ++i) {
        screen().hotkeys[i] = 18446744073709551000ull + i;
    }
    screen().saveHotkeys();
    // All 22 codes are written in a single save of the file.
    EXPECT_EQ(saves.count(), 1);

    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    for (size_t i = 0; i < hotkeyBindings.size(); ++i) {
        // Each binding appears as its config key name, "=", then the decimal code, one per line.
        const std::string line = configKeyNameTable()[static_cast<size_t>(hotkeyBindings[i].key)] +
                                 "=" + std::to_string(18446744073709551000ull + i) + "\n";
        EXPECT_NE(text.str().find(line), std::string::npos) << line;
    }
    // The movement keys are not bindings of the interface.
    EXPECT_EQ(text.str().find("KEY_BIND_MOVE"), std::string::npos);

    // The load that follows still returns the saved code, which shows that resetHotkeys changed
    // only the in-memory table.
    screen().resetHotkeys();
    for (size_t i = 0; i < hotkeyBindings.size(); ++i) {
        EXPECT_EQ(screen().hotkeys[i], hotkeyBindings[i].defaultCode) << i;
    }
    screen().loadHotkeys();
    EXPECT_EQ(screen().hotkeys[21], 18446744073709551021ull);
}

// For each binding, its default must match both the configuration's default and the name the
// dialog shows.
TEST_F(Hotkeys, theGeneratedDefaultsAreTheConfigurationDefaults) {
    const ConfigMgr& settings = *ConfigMgr::getInstance();
    for (const HotkeyBinding& binding : hotkeyBindings) {
        EXPECT_EQ(settings.getDefault(binding.key), std::to_string(binding.defaultCode));
        EXPECT_EQ(GameUiScreen::keyName(binding.defaultCode), binding.shownAs);
    }
}

// Text that does not parse as a number is dropped at load.
TEST_F(Hotkeys, textThatIsNoNumberLoadsTheDefault) {
    (void)ConfigMgr::getInstance()->setValue(ConfigKey::KEY_BIND_BAG, "x12", false);
    (void)ConfigMgr::getInstance()->setValue(ConfigKey::KEY_BIND_SKILL, " 120z", false);
    screen().loadHotkeys();
    // "x12" leaves the Bag binding at its default 117.
    EXPECT_EQ(screen().hotkeys[2], 117u);
    EXPECT_EQ(screen().hotkeys[5], 120u);
}

TEST_F(Hotkeys, keyNamesReadAsTheDialogShowsThem) {
    // 0x10030 is CTRL plus 0x30 and reads "CTRL+0". 0x1006A is CTRL plus 106, a key with no name,
    // so only "CTRL+" is shown. 113 (F2) has no name. 0x20070 reads "F1" because bits above the
    // CTRL mark are ignored.
    const std::pair<uint64_t, const char*> names[] = {
        {65601, "CTRL+A"}, {0x10030, "CTRL+0"}, {106, ""}, {0x1006A, "CTRL+"},
        {113, ""},         {121, "F10"},        {0x20070, "F1"}, {32, "SPACE"},
    };
    for (const auto& [code, name] : names) {
        EXPECT_EQ(GameUiScreen::keyName(code), name) << code;
    }
}

// CTRL+A writes the guard as "1" or "0" and saves the file at once; an
// entry of "0", read when the interface is entered, lets a plain click
// attack a player of the own side.
TEST_F(Hotkeys, ctrlAWritesTheGuardAndAnEntryOfZeroTurnsItOff) {
    ConfigMgr& settings = *ConfigMgr::getInstance();
    // Returns the two characters after the guard's key in the saved user file, or "none" when the
    // file does not name the key.
    const auto savedEntry = [&settings] {
        std::ifstream in(settings.getUserFilePath());
        std::stringstream text;
        text << in.rdbuf();
        const std::string name = "NEED_CTRL_TO_ATK_FRIENDLY=";
        const size_t at = text.str().find(name);
        return at == std::string::npos ? std::string("none")
                                       : text.str().substr(at + name.size(), 2);
    };
    // A player of the own town standing one unit away.
    Player friendly;
    friendly.name = "Bo";
    friendly.town = game->player.town;
    friendly.position = game->player.position + Vec3d(1.0, 0.0, 0.0);
    // A plain left click with no keys held attacks the friendly player only while the guard is
    // off.
    const auto attacked = [&] {
        bool dash = false;
        bool critical = false;
        window.keys = KeyState{};
        window.mouse.leftDown = true;
        return game->chooseAttackTarget(&friendly, dash, critical) == &friendly;
    };
    ASSERT_TRUE(screen().ctrlGuard());
    EXPECT_FALSE(attacked());

    // CTRL+A flips the guard to "0" and writes it to the user file at once.
    EXPECT_TRUE(press('A', true));
    EXPECT_EQ(settings.getValue(ConfigKey::NEED_CTRL_TO_ATK_FRIENDLY), "0");
    EXPECT_EQ(savedEntry(), "0\n");
    EXPECT_FALSE(screen().ctrlGuard());
    EXPECT_TRUE(attacked());

    // "1" is the default: the saved file leaves the key out.
    EXPECT_TRUE(press('A', true));
    EXPECT_EQ(settings.getValue(ConfigKey::NEED_CTRL_TO_ATK_FRIENDLY), "1");
    EXPECT_EQ(savedEntry(), "none");
    EXPECT_TRUE(screen().ctrlGuard());
    EXPECT_EQ(screen().shown, (std::vector<std::string>{
                                  "CTRL key no longer required to attack friendly targets",
                                  "CTRL key required to attack friendly targets"}));

    // The next entry reads the guard from the configuration.
    (void)settings.setValue(ConfigKey::NEED_CTRL_TO_ATK_FRIENDLY, "0", false);
    // Entering the interface again reads the guard from the configuration.
    screen().resetInterface();
    EXPECT_FALSE(screen().ctrlGuard());
    EXPECT_TRUE(attacked());
    (void)settings.setValue(ConfigKey::NEED_CTRL_TO_ATK_FRIENDLY, "1", false);
    screen().resetInterface();
    EXPECT_TRUE(screen().ctrlGuard());
    EXPECT_FALSE(attacked());
}

}  // namespace
