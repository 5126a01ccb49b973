/*
 * Parses what the player types into the chat line. Slash commands cover whispers, mutes,
 * reputation, party and player queries, display toggles and admin requests; anything else is a
 * chat or whisper message sent through the game session. Commands are matched by prefix in a fixed
 * order and the first match handles the line; several commands whose argument is too short are
 * dropped without a message. Numeric admin arguments are split into tokens and range-checked
 * before any request goes out. The last functions edit the pending entry text around a cursor that
 * is clamped before use.
 */
#include "gameui/game_ui_screen.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <sstream>

#include "session/game_screen.h"
#include "world/player.h"

namespace {

// The longest entry line in characters; insertChatChar refuses further characters.
constexpr size_t kMaxChatEntryLength = 80;

bool beginsWith(const std::string& line, const std::string& word) {
    // compare stops at the line's end, so a line shorter than the word never matches: "/t" does
    // not begin with "/to ".
    return line.compare(0, word.size(), word) == 0;
}

// The line's words, split at runs of white space.
std::vector<std::string> tokens(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string word; in >> word;) {
        words.push_back(word);
    }
    return words;
}

// A whole number read from the start of a token as the standard
// conversions read it: white space and one sign may lead, digits follow,
// anything after them is ignored. A minus sign negates modulo 2^64, as an
// unsigned conversion does. False without digits or when the magnitude is
// above `most`.
bool readWhole(const std::string& token, uint64_t most, bool& negative, uint64_t& magnitude) {
    size_t at = 0;
    while (at < token.size() && std::isspace(static_cast<unsigned char>(token[at])) != 0) {
        ++at;
    }
    negative = false;
    if (at < token.size() && (token[at] == '+' || token[at] == '-')) {
        negative = token[at] == '-';
        ++at;
    }
    // Requires a digit right after the optional sign, so strtoull cannot accept a second sign or
    // more white space: "+-5" and "- 5" fail.
    if (at >= token.size() || std::isdigit(static_cast<unsigned char>(token[at])) == 0) {
        return false;
    }
    // errno is cleared because strtoull sets it only on failure, and a stale ERANGE would reject a
    // good value.
    errno = 0;
    char* end = nullptr;
    // Example: "  -12abc" gives negative with magnitude 12; strtoull stops at 'a', and end is not
    // looked at.
    magnitude = std::strtoull(token.c_str() + at, &end, 10);
    return errno != ERANGE && magnitude <= most;
}

// A 32-bit unsigned conversion: "-1" gives 4294967295.
bool readUnsigned32(const std::string& token, uint32_t& value) {
    bool negative = false;
    uint64_t magnitude = 0;
    if (!readWhole(token, std::numeric_limits<uint32_t>::max(), negative, magnitude)) {
        return false;
    }
    const auto low = static_cast<uint32_t>(magnitude);
    value = negative ? 0U - low : low;
    return true;
}

bool readUnsigned64(const std::string& token, uint64_t& value) {
    bool negative = false;
    uint64_t magnitude = 0;
    if (!readWhole(token, std::numeric_limits<uint64_t>::max(), negative, magnitude)) {
        return false;
    }
    // Negation wraps in 64 bits: "-5" gives 2^64 − 5.
    value = negative ? 0U - magnitude : magnitude;
    return true;
}

bool readSigned32(const std::string& token, int32_t& value) {
    bool negative = false;
    uint64_t magnitude = 0;
    // 2^31 = 2147483648 is allowed for the minus case only, so "-2147483648" reads and
    // "2147483648" is rejected below.
    const uint64_t most = uint64_t{std::numeric_limits<int32_t>::max()} + 1;
    if (!readWhole(token, most, negative, magnitude) || (!negative && magnitude == most)) {
        return false;
    }
    const auto wide = static_cast<int64_t>(magnitude);
    // Negating in 64 bits keeps −2147483648 from overflowing before the narrowing.
    value = static_cast<int32_t>(negative ? -wide : wide);
    return true;
}

// As the standard float conversion: false when nothing converts or the value
// is beyond a float's range.
bool readFloat(const std::string& token, float& value) {
    errno = 0;
    char* end = nullptr;
    value = std::strtof(token.c_str(), &end);
    // strtof skips leading white space itself; end equal to the start means no digits were read.
    return end != token.c_str() && errno != ERANGE;
}

}  // namespace

void GameUiScreen::handleChatLine(std::string line) {
    if (line.empty()) {
        return;
    }
    const size_t length = line.size();
    // A command's argument: the line from position `from` on.
    const auto rest = [&line](size_t from) { return line.substr(std::min(from, line.size())); };

    if (beginsWith(line, "/to ") || line == "/to") {
        // A name needs two characters or more: "/to x" (5 characters) clears the target, while
        // "/to ab" sets "ab".
        std::string target = length <= 5 ? std::string() : rest(4);
        // Whispering to oneself is refused by clearing the target, which then reports leaving
        // whisper mode.
        if (!target.empty() && target == player->getName()) {
            target.clear();
        }
        whisperTarget = target;
        if (whisperTarget.empty()) {
            addSystemMessage("Exited whisper mode");
        } else {
            addSystemMessage("Entered whisper mode with " + whisperTarget);
        }
        return;
    }
    if (beginsWith(line, "/tooff ")) {
        // Needs a name of two characters or more after "/tooff ". A name already listed is added
        // again, and each "/toon" removes one entry.
        if (length >= 9) {
            muteList.push_back(rest(7));
            saveMuteList();
        }
        return;
    }
    if (beginsWith(line, "/toon ")) {
        if (length >= 8) {
            const auto found = std::find(muteList.begin(), muteList.end(), rest(6));
            if (found != muteList.end()) {
                muteList.erase(found);
                saveMuteList();
            }
        }
        return;
    }
    // The character after the sign is skipped, whatever it is.
    if (beginsWith(line, "/rep+") || beginsWith(line, "/rep-")) {
        // line[4] is the sign: "/rep+ bob" votes up for "bob". A line under 8 characters sends an
        // empty name.
        game->voteRep(length >= 8 ? rest(6) : std::string(), line[4] == '+');
        return;
    }
    // A command taking a name: the line must be at least minimum characters long, and the name is
    // the line from position from on. For example, "/pf ab" (6 characters) passes "ab".
    struct NamedCommand {
        const char* word;
        size_t minimum;
        size_t from;
        void (GameScreen::*request)(const std::string&);
    };
    static const NamedCommand kNamed[] = {
        {"/pf ", 6, 4, &GameScreen::getPf},
        {"/setpf ", 9, 7, &GameScreen::setPf},
        {"/tgt ", 7, 5, &GameScreen::summonTarget},
    };
    for (const NamedCommand& command : kNamed) {
        if (beginsWith(line, command.word)) {
            if (length >= command.minimum) {
                (game->*command.request)(rest(command.from));
            }
            // A matching word always ends the search, so a too-short command is dropped and never
            // sent as chat.
            return;
        }
    }
    struct PlainCommand {
        const char* word;
        void (GameScreen::*request)();
    };
    static const PlainCommand kPlain[] = {
        {"/hold", &GameScreen::summonHold},   {"/free", &GameScreen::summonFree},
        {"/follow", &GameScreen::summonFollow}, {"/kill", &GameScreen::summonKill},
        {"/checkrep", &GameScreen::checkRep},
    };
    for (const PlainCommand& command : kPlain) {
        // No blank is required after the word, so "/holdall" also calls summonHold.
        if (beginsWith(line, command.word)) {
            (game->*command.request)();
            return;
        }
    }
    if (beginsWith(line, "/fps")) {
        if (fpsText.hidden) {
            // Counting restarts whenever the display is turned on, so the first reading does not
            // include time spent hidden.
            fpsFrameCount = 0;
            fpsTimer.restart();
            fpsText.show();
        } else {
            fpsText.hide();
        }
        return;
    }
    if (beginsWith(line, "/latency") || beginsWith(line, "/ping")) {
        pingText.toggle();
        return;
    }
    if (beginsWith(line, "/timer")) {
        clockText.toggle();
        return;
    }
    // The character after "/fi" is skipped, whatever it is.
    static const NamedCommand kPlayerCommands[] = {
        {"/fi", 6, 4, &GameScreen::checkForPlayer},
        {"/partykick ", 13, 11, &GameScreen::kickFromParty},
        {"/party ", 9, 7, &GameScreen::inviteToParty},
    };
    // Example: "/fi ab" passes "ab". "/partykick ab" passes "ab" and never matches "/party ",
    // whose blank differs from the 'k'.
    for (const NamedCommand& command : kPlayerCommands) {
        if (beginsWith(line, command.word)) {
            if (length >= command.minimum) {
                (game->*command.request)(rest(command.from));
            }
            return;
        }
    }
    // Every remaining slash line, known or not, goes to the admin commands and is never sent as
    // chat.
    if (line[0] == '/') {
        runAdminCommand(line);
        return;
    }

    // A whisper needs both a target and whispers enabled in the system dialog. Otherwise the line
    // goes out as it stands, prefix characters included.
    if (!whisperTarget.empty() && systemDialog.whispersEnabled) {
        game->sendWhisper(line, whisperTarget);
    } else {
        game->sendChat(line);
    }
}

// Flag commands must equal the whole line; the others are matched with takes below, and a line
// matching nothing is ignored.
void GameUiScreen::runAdminCommand(const std::string& line) {
    struct FlagCommand {
        const char* word;
        bool hp, mp, sp, invisible, critical;
    };
    static const FlagCommand kFlags[] = {
        {"/adminhp", true, false, false, false, false},
        {"/adminmp", false, true, false, false, false},
        {"/adminsp", false, false, true, false, false},
        {"/admininvis", false, false, false, true, false},
        {"/admincrit", false, false, false, false, true},
        {"/adminall", true, true, true, true, true},
    };
    for (const FlagCommand& command : kFlags) {
        if (line == command.word) {
            game->adminSet(command.hp, command.mp, command.sp, command.invisible,
                           command.critical);
            return;
        }
    }

    // The words that take arguments: the line begins with the word and a
    // blank, is at least `minimum` long and has exactly `count` tokens.
    const std::vector<std::string> words = tokens(line);
    const auto takes = [&](const std::string& word, size_t minimum, size_t count) {
        // Example: "/tp 1 2 3" is 9 characters and 4 tokens. "/admin " matches only the word
        // followed by a blank, so "/adminban x" is not taken as "/admin".
        return beginsWith(line, word + " ") && line.size() >= minimum && words.size() == count;
    };
    if (takes("/tp", 9, 4)) {
        uint32_t x = 0;
        int32_t y = 0;
        int32_t z = 0;
        if (readUnsigned32(words[1], x) && readSigned32(words[2], y) &&
            readSigned32(words[3], z)) {
            // The casts keep the low bits: x = 70000 becomes 4464, and y = 40000 becomes −25536.
            game->requestTeleport(static_cast<uint16_t>(x), static_cast<int16_t>(y),
                                  static_cast<int16_t>(z));
        }
    } else if (takes("/admin", 7, 2)) {
        uint64_t id = 0;
        if (readUnsigned64(words[1], id)) {
            game->adminUnlock(id);
        }
    } else if (takes("/adminban", 11, 2)) {
        game->adminBan(words[1]);
    } else if (takes("/adminunban", 13, 2)) {
        game->adminUnban(words[1]);
    } else if (takes("/adminkick", 12, 2)) {
        game->adminKick(words[1]);
    } else if (takes("/adminnamechange", 20, 3)) {
        game->adminNameChange(words[1], words[2]);
    } else if (takes("/admintrack", 13, 2)) {
        game->adminTrack(words[1]);
    } else if (takes("/admincreate", 28, 9)) {
        uint64_t a = 0;
        uint32_t b = 0;
        uint32_t c = 0;
        uint32_t d = 0;
        float e = 0.0f;
        uint32_t f = 0;
        float g = 0.0f;
        uint32_t h = 0;
        // All eight arguments must convert or nothing is sent. The narrowing casts keep the low
        // bits, so 300 for an 8-bit field becomes 44.
        if (readUnsigned64(words[1], a) && readUnsigned32(words[2], b) &&
            readUnsigned32(words[3], c) && readUnsigned32(words[4], d) && readFloat(words[5], e) &&
            readUnsigned32(words[6], f) && readFloat(words[7], g) && readUnsigned32(words[8], h)) {
            game->adminCreate(a, static_cast<uint8_t>(b), static_cast<uint16_t>(c),
                              static_cast<uint8_t>(d), e, static_cast<uint8_t>(f), g,
                              static_cast<uint8_t>(h));
        }
    }
}

void GameUiScreen::insertChatChar(char c) {
    // Only printable characters: a control byte typed into the line would
    // reach the other players as a colour code.
    if (c < 32 || c > 126 || chatEntryText.size() >= kMaxChatEntryLength) {
        return;
    }
    // The clamp keeps the insert position within the string, since std::string::insert throws past
    // its end.
    chatEntryCursor = std::min<uint64_t>(chatEntryCursor, chatEntryText.size());
    chatEntryText.insert(static_cast<size_t>(chatEntryCursor), 1, c);
    ++chatEntryCursor;
}

void GameUiScreen::chatBackspace() {
    chatEntryCursor = std::min<uint64_t>(chatEntryCursor, chatEntryText.size());
    if (chatEntryCursor > 0) {
        --chatEntryCursor;
        chatEntryText.erase(static_cast<size_t>(chatEntryCursor), 1);
    }
}

void GameUiScreen::chatDelete() {
    // Deletes the character under the cursor; at or past the end nothing happens and the cursor
    // stays where it is.
    if (chatEntryCursor < chatEntryText.size()) {
        chatEntryText.erase(static_cast<size_t>(chatEntryCursor), 1);
    }
}

void GameUiScreen::clearChatEntry() {
    chatEntryText.clear();
    chatEntryCursor = 0;
    chatEntryLabel.setText("");
}

void GameUiScreen::openChatEntry() {
    clearChatEntry();
    if (!chatPrefix.empty()) {
        // The stored prefix is prefilled with the cursor after it, so typing continues the
        // prefixed message.
        chatEntryText = chatPrefix;
        chatEntryCursor = chatEntryText.size();
        chatEntryLabel.setText(chatEntryText);
    }
    chatEntryLabel.show();
}

