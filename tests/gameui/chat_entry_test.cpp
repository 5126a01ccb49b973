// The chat entry line and the sent line's commands on the real interface:
// every command rule and administrator word against the requests it leaves
// in the resend records (decoded), the whisper mode, the mute list, the
// heads-up display switches, the editing of the line and the remembered
// channel prefix.
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "gameui/ui_fixture.h"
#include "net/msg/admin_msgs.h"
#include "net/msg/msg_factory.h"

namespace {

// A request as printed, without the sequence id that differs per send.
std::string withoutId(const Msg& msg) {
    // The message is printed through its operator<<, and the regex removes each "id=" with its
    // digits and one following blank, so two sends of the same request print alike.
    std::ostringstream out;
    out << msg;
    return std::regex_replace(out.str(), std::regex("id=[0-9]+ ?"), "");
}

class ChatEntry : public UiTest {
public:
    // Every reliable request made so far, decoded from its resend record.
    std::vector<std::string> requests() {
        std::vector<std::string> found;
        // resendMutex is held while the list is walked. Each record is rebuilt through createMsg
        // from its type; a record whose type makes no message, or which fails to unpack, is left
        // out.
        const std::lock_guard<OrderedMutex> lock(game->resendMutex);
        for (const ResendRecord& record : game->resendList) {
            BinaryData packed = record.packed;
            std::unique_ptr<Msg> msg = createMsg(packed.getType());
            if (msg != nullptr && msg->unpack(packed)) {
                found.push_back(withoutId(*msg));
            }
        }
        return found;
    }

    // The newest line of the system message area.
    std::string newestSystemLine() {
        // The front holds the newest line; an empty list gives "".
        return screen().systemMessages.empty() ? "" : screen().systemMessages.front().text;
    }
};

struct CommandCase {
    const char* name;
    const char* line;
    // The requests the line makes, as printed without their ids.
    std::vector<std::string> sent;
};

// Both rep+ rows expect this request: the name is read from the sixth character on, whether that
// character is a blank or an x.
const std::string kUp = "AesRepVoteMsg{name=\"Bo\" vote=1}";

// From the rows: names under two characters send nothing for pf, tgt, fi and the party words,
// while rep+ sends an empty name. "/fin" reads from the fifth character. An admin word with a
// trailing blank sends nothing. "/admin -1" wraps to 2^64-1, and 2^64 sends nothing. admincreate
// cuts 300 to 44 (300-256), 70000 to 4464 and -1 to 255, and needs eight numbers. "/dance" sends
// no chat line.
const CommandCase kCommands[] = {
    {"repUpSkipsTheSixthCharacter", "/rep+xBo", {kUp}},
    {"repUpWithABlank", "/rep+ Bo", {kUp}},
    {"repUpAloneVotesForNobody", "/rep+", {"AesRepVoteMsg{name=\"\" vote=1}"}},
    {"repUpWithOneCharacterVotesForNobody", "/rep+ B", {"AesRepVoteMsg{name=\"\" vote=1}"}},
    {"repDown", "/rep- Bo", {"AesRepVoteMsg{name=\"Bo\" vote=0}"}},
    {"pf", "/pf Bo", {"AesGetPfMsg{text=\"Bo\"}"}},
    {"pfTooShort", "/pf B", {}},
    {"setPf", "/setpf hi there", {"AesSetPfMsg{text=\"hi there\"}"}},
    {"setPfTooShort", "/setpf h", {}},
    {"summonTarget", "/tgt Bo", {"AesSummonCmdMsg{target=1 free=0 follow=0 hold=0 kill=0 targetName=\"Bo\"}"}},
    {"summonTargetTooShort", "/tgt B", {}},
    {"summonHold", "/hold", {"AesSummonCmdMsg{target=0 free=0 follow=0 hold=1 kill=0}"}},
    {"summonFree", "/free", {"AesSummonCmdMsg{target=0 free=1 follow=0 hold=0 kill=0}"}},
    {"summonFollow", "/follow", {"AesSummonCmdMsg{target=0 free=0 follow=1 hold=0 kill=0}"}},
    {"summonKill", "/killthem", {"AesSummonCmdMsg{target=0 free=0 follow=0 hold=0 kill=1}"}},
    {"checkRep", "/checkrep", {"AesCheckRepMsg{}"}},
    {"findSkipsTheFourthCharacter", "/finBob", {"AesCheckForPlayerMsg{text=\"Bob\"}"}},
    {"findTooShort", "/fi B", {}},
    {"partyKick", "/partykick Bo", {"AesPartyMsg{invite=0 accept=0 withdraw=0 kick=1 playerName=\"Bo\"}"}},
    {"partyKickTooShort", "/partykick B", {}},
    {"partyInvite", "/party Bo", {"AesPartyMsg{invite=1 accept=0 withdraw=0 kick=0 playerName=\"Bo\"}"}},
    {"partyInviteTooShort", "/party B", {}},
    {"unknownWordIsNotChat", "/dance", {}},
    {"plainLine", "hello", {"AesChatRequestMsg{text=\"hello\" whisperTarget=\"\" globalChannel=0 townChannel=0 guildChannel=0 partyChannel=0}"}},
    {"globalLine", "!hi", {"AesChatRequestMsg{text=\"hi\" whisperTarget=\"\" globalChannel=1 townChannel=0 guildChannel=0 partyChannel=0}"}},
    {"emptyLine", "", {}},
    {"adminHp", "/adminhp", {"AesAdminMsg{hp=1 mp=0 sp=0 invisible=0 critical=0}"}},
    {"adminHpWithABlank", "/adminhp ", {}},
    {"adminMp", "/adminmp", {"AesAdminMsg{hp=0 mp=1 sp=0 invisible=0 critical=0}"}},
    {"adminSp", "/adminsp", {"AesAdminMsg{hp=0 mp=0 sp=1 invisible=0 critical=0}"}},
    {"adminInvis", "/admininvis", {"AesAdminMsg{hp=0 mp=0 sp=0 invisible=1 critical=0}"}},
    {"adminCrit", "/admincrit", {"AesAdminMsg{hp=0 mp=0 sp=0 invisible=0 critical=1}"}},
    {"adminAll", "/adminall", {"AesAdminMsg{hp=1 mp=1 sp=1 invisible=1 critical=1}"}},
    {"adminUnlock", "/admin 42", {"AesAdminUnlockMsg{targetId=42}"}},
    {"adminUnlockTakesASign", "/admin -1", {"AesAdminUnlockMsg{targetId=18446744073709551615}"}},
    {"adminUnlockWithoutDigits", "/admin x1", {}},
    {"adminUnlockBeyondSixtyFourBits", "/admin 18446744073709551616", {}},
    {"adminBan", "/adminban Bob", {"AesAdminBanMsg{playerName=\"Bob\" ban=1 detail=\"\" resultText=\"\"}"}},
    {"adminBanWithTwoNames", "/adminban Bob Al", {}},
    {"adminUnban", "/adminunban Bob", {"AesAdminBanMsg{playerName=\"Bob\" ban=0 detail=\"\" resultText=\"\"}"}},
    {"adminKick", "/adminkick Bob", {"AesAdminKickMsg{playerName=\"Bob\" detail=\"\" resultText=\"\"}"}},
    {"adminNameChange", "/adminnamechange Bob Bo2", {"AesAdminNameChangeMsg{oldName=\"Bob\" newName=\"Bo2\" detail=\"\" resultText=\"\"}"}},
    {"adminNameChangeWithOneName", "/adminnamechange Bobbyyy", {}},
    {"adminTrack", "/admintrack Bob", {"AesAdminTrackMsg{playerName=\"Bob\"}"}},
    {"adminCreateCutsToWidths", "/admincreate 1 300 70000 4 5.5 6 7.5 -1",
     {"AesAdminCreateMsg{number1=1 number2=44 number3=4464 number4=4 number5=5.5 number6=6 number7=7.5 number8=255}"}},
    {"adminCreateWithABadFloat", "/admincreate 1 2 3 4 x 6 7.5 8", {}},
    {"adminCreateWithEightTokens", "/admincreate 1 2 3 4 5.5 6 7.5", {}},
    {"teleportWithTwoNumbersIsNotChat", "/tp 100 200", {}},
    {"teleportWithAWord", "/tp 1 x 3", {}},
};

class ChatEntryCommands : public ChatEntry, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(ChatEntryCommands, sendsWhatTheLineAsksFor) {
    const CommandCase& c = GetParam();
    // Admin rights are given, so the admin rows can send; rows for other words are unaffected.
    game->player.isAdmin = true;
    // Past the spacing of party requests.
    advance(1.0);
    // The line goes straight to handleChatLine, without the entry line or the key handler.
    screen().handleChatLine(c.line);
    EXPECT_EQ(c.sent, requests()) << c.line;
}

INSTANTIATE_TEST_SUITE_P(ChatEntry, ChatEntryCommands, ::testing::ValuesIn(kCommands),
                         caseName<CommandCase>);

TEST_F(ChatEntry, teleportCutsItsNumbersToSixteenBits) {
    game->player.isAdmin = true;
    screen().handleChatLine("/tp 70000 -5 70001");
    // The teleport request is looked for among the arrived records, not the resend list; records
    // of any other type, and ones that fail to unpack, are skipped.
    const std::vector<BinaryData> got = arrived();
    std::vector<std::string> teleports;
    for (BinaryData record : got) {
        AesTeleportRequestMsg request;
        if (record.getType() == AesTeleportRequestMsg::kType && request.unpack(record)) {
            teleports.push_back(withoutId(request));
        }
    }
    // 70000 - 65536 = 4464; -5 travels as its 16-bit pattern.
    const std::vector<std::string> expected = {
        "AesTeleportRequestMsg{number1=4464 number2=65531 number3=4465}"};
    EXPECT_EQ(expected, teleports);
}

TEST_F(ChatEntry, administratorWordsSendNothingForOthers) {
    // Without admin rights, the admin words leave no request at all.
    game->player.isAdmin = false;
    for (const char* line : {"/adminhp", "/admin 42", "/adminban Bob"}) {
        screen().handleChatLine(line);
    }
    EXPECT_TRUE(requests().empty());
}

TEST_F(ChatEntry, whisperModeIsEnteredAndLeft) {
    struct Step {
        const char* line;
        const char* target;
        const char* message;
    };
    // "/to B", with a one-character name, leaves whisper mode, and so does "/to Ann" while
    // whispering with Bo: a second name leaves the mode rather than switching to Ann.
    const Step steps[] = {
        {"/to Bo", "Bo", "Entered whisper mode with Bo"},
        {"/to", "", "Exited whisper mode"},
        {"/to Bo", "Bo", "Entered whisper mode with Bo"},
        {"/to B", "", "Exited whisper mode"},
        {"/to Bo", "Bo", "Entered whisper mode with Bo"},
        {"/to Ann", "", "Exited whisper mode"},
    };
    for (const Step& step : steps) {
        screen().handleChatLine(step.line);
        EXPECT_EQ(step.target, screen().whisperTarget) << step.line;
        EXPECT_EQ(step.message, newestSystemLine()) << step.line;
    }
    EXPECT_TRUE(requests().empty());
}

// With whispers off, a line typed in whisper mode goes out as plain chat with an empty
// whisperTarget.
TEST_F(ChatEntry, whisperModeWhispersUnlessWhispersAreOff) {
    screen().handleChatLine("/to Bo");
    screen().handleChatLine("psst");
    screen().systemDialog.whispersEnabled = false;
    screen().handleChatLine("aloud");
    const std::vector<std::string> expected = {
        "AesChatRequestMsg{text=\"psst\" whisperTarget=\"Bo\" globalChannel=0 townChannel=0 "
        "guildChannel=0 partyChannel=0}",
        "AesChatRequestMsg{text=\"aloud\" whisperTarget=\"\" globalChannel=0 townChannel=0 "
        "guildChannel=0 partyChannel=0}",
    };
    EXPECT_EQ(expected, requests());
}

// The mute list keeps duplicates, and "/toon" removes one copy. A one-character name and an
// unlisted name change nothing, and no word sends a request or a system message.
TEST_F(ChatEntry, muteTwiceThenUnmuteOnceKeepsOneCopy) {
    screen().muteList.clear();
    screen().handleChatLine("/tooff Bo");
    screen().handleChatLine("/tooff Bo");
    screen().handleChatLine("/tooff B");
    EXPECT_EQ((std::vector<std::string>{"Bo", "Bo"}), screen().muteList);
    screen().handleChatLine("/toon Bo");
    EXPECT_EQ((std::vector<std::string>{"Bo"}), screen().muteList);
    screen().handleChatLine("/toon Zed");
    EXPECT_EQ((std::vector<std::string>{"Bo"}), screen().muteList);
    EXPECT_TRUE(requests().empty());
    EXPECT_TRUE(screen().systemMessages.empty());
}

TEST_F(ChatEntry, displaySwitchesToggleTheirTexts) {
    GameUiScreen& ui = screen();
    for (LabelGfx* text : {&ui.fpsText, &ui.pingText, &ui.clockText}) {
        text->hide();
    }
    // "/fps" zeroes the frame count when it shows the text. "/fpsanything" still matches fps and
    // hides the text again. "/latency" toggles the same text as "/ping".
    ui.fpsFrameCount = 7;
    ui.handleChatLine("/fps");
    EXPECT_FALSE(ui.fpsText.hidden);
    EXPECT_EQ(0U, ui.fpsFrameCount);
    ui.handleChatLine("/fpsanything");
    EXPECT_TRUE(ui.fpsText.hidden);
    ui.handleChatLine("/ping");
    EXPECT_FALSE(ui.pingText.hidden);
    ui.handleChatLine("/latency");
    EXPECT_TRUE(ui.pingText.hidden);
    ui.handleChatLine("/timer");
    EXPECT_FALSE(ui.clockText.hidden);
    EXPECT_TRUE(requests().empty());
}

TEST_F(ChatEntry, editingKeepsTheLineAndCursorInBounds) {
    GameUiScreen& ui = screen();
    ui.clearChatEntry();
    // The line holds at most 80 characters: the 81st insert is ignored, and delete at the end
    // removes nothing.
    for (int i = 0; i < 81; ++i) {
        ui.insertChatChar('a');
    }
    EXPECT_EQ(std::string(80, 'a'), ui.chatEntryText);
    EXPECT_EQ(80U, ui.chatEntryCursor);
    ui.chatDelete();
    EXPECT_EQ(80U, ui.chatEntryText.size());

    ui.clearChatEntry();
    ui.chatBackspace();
    EXPECT_EQ("", ui.chatEntryText);
    for (const char c : std::string("acd")) {
        ui.insertChatChar(c);
    }
    ui.chatEntryCursor = 1;
    // Inserting at cursor 1 moves the cursor to 2, and the control byte is ignored. Backspace then
    // removes the b, and delete removes the c at the cursor.
    ui.insertChatChar('b');
    ui.insertChatChar('\x01');
    EXPECT_EQ("abcd", ui.chatEntryText);
    EXPECT_EQ(2U, ui.chatEntryCursor);
    ui.chatBackspace();
    EXPECT_EQ("acd", ui.chatEntryText);
    ui.chatDelete();
    EXPECT_EQ("ad", ui.chatEntryText);
    EXPECT_EQ(1U, ui.chatEntryCursor);
}

// The key handler's ENTER leaves the sent line's channel prefix in
// chatPrefix; the next opening starts the line with it.
TEST_F(ChatEntry, theRememberedPrefixStartsTheNextLine) {
    GameUiScreen& ui = screen();
    // The label is hidden first, so chatEntryOpen is true only because openChatEntry showed it.
    // The opening replaces the old text with the prefix and puts the cursor at its end.
    ui.chatEntryLabel.hide();
    ui.chatEntryText = "old line";
    ui.chatEntryCursor = 3;
    ui.chatPrefix = "!";
    ui.openChatEntry();
    EXPECT_TRUE(ui.chatEntryOpen());
    EXPECT_EQ("!", ui.chatEntryText);
    EXPECT_EQ(1U, ui.chatEntryCursor);
    EXPECT_EQ("!", ui.chatEntryLabel.getText());
    ui.insertChatChar('x');
    EXPECT_EQ("!x", ui.chatEntryText);

    ui.chatEntryLabel.hide();
    // With no prefix, the opening gives an empty line with the cursor at 0.
    ui.chatPrefix.clear();
    ui.openChatEntry();
    EXPECT_TRUE(ui.chatEntryOpen());
    EXPECT_EQ("", ui.chatEntryText);
    EXPECT_EQ(0U, ui.chatEntryCursor);
    EXPECT_EQ("", ui.chatEntryLabel.getText());
}

TEST_F(ChatEntry, enterRemembersTheSentLinesPrefixForTheNextOpening) {
    GameUiScreen& ui = screen();
    ui.resetInterface();
    KeyState keys{};
    // Each line is typed into a fresh entry and sent with key 13, ENTER, which the handler takes
    // and which closes the entry.
    const auto typeAndSend = [&](const std::string& line) {
        // The player erases what the opening put in front.
        ui.openChatEntry();
        while (!ui.chatEntryText.empty()) {
            ui.chatBackspace();
        }
        for (const char c : line) {
            ui.insertChatChar(c);
        }
        EXPECT_TRUE(ui.keyDown(13, keys));
        EXPECT_FALSE(ui.chatEntryOpen());
    };
    // "!hi" goes out on the global channel as "hi" and leaves "!" as the remembered prefix. The
    // plain "hello" that follows clears the prefix, so the next opening starts empty.
    typeAndSend("!hi");
    ui.openChatEntry();
    EXPECT_EQ("!", ui.chatEntryText);
    EXPECT_EQ(1U, ui.chatEntryCursor);
    typeAndSend("hello");
    ui.openChatEntry();
    EXPECT_EQ("", ui.chatEntryText);
    const std::vector<std::string> expected = {
        "AesChatRequestMsg{text=\"hi\" whisperTarget=\"\" globalChannel=1 townChannel=0 "
        "guildChannel=0 partyChannel=0}",
        "AesChatRequestMsg{text=\"hello\" whisperTarget=\"\" globalChannel=0 townChannel=0 "
        "guildChannel=0 partyChannel=0}",
    };
    EXPECT_EQ(expected, requests());
}

}  // namespace
