#include "gameui/game_ui_screen.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

#include "core/config_mgr.h"
#include "gfx/text_gfx.h"
#include "session/game_screen.h"
#include "world/player.h"

namespace {

// What lets a channel's lines through.
enum class ChatGate : uint8_t { None, Shouts, Whispers };

// How one chat channel shows its lines.
struct ChatChannel {
    int red, green, blue, alpha;
    ChatGate gate;
    // Its lines also go to the loud message area.
    bool loud;
};

constexpr ChatChannel kGlobal{109, 12, 12, 255, ChatGate::Shouts, true};
constexpr ChatChannel kTown{32, 27, 205, 255, ChatGate::Shouts, true};
constexpr ChatChannel kGuild{190, 244, 162, 255, ChatGate::None, true};
constexpr ChatChannel kParty{219, 216, 163, 255, ChatGate::None, true};
constexpr ChatChannel kWhisper{150, 150, 170, 255, ChatGate::Whispers, true};
constexpr ChatChannel kLocal{255, 250, 240, 255, ChatGate::None, false};

// A received name or text without its bytes below 32: byte 1 would start a
// colour code, "\n" a line of its own that could pass for a system line,
// and byte 0 would end the text where it is drawn.
std::string printable(const std::string& received) {
    std::string kept;
    kept.reserve(received.size());
    for (const char c : received) {
        if (static_cast<unsigned char>(c) >= 32) {
            kept += c;
        }
    }
    return kept;
}

// A timeout in seconds: the key's default unless it is above 0.
double readTimeout(ConfigKey key) {
    ConfigMgr& config = *ConfigMgr::getInstance();
    const double value = config.getFloat(key);
    if (std::isfinite(value) && value > 0.0) {
        return value;
    }
    return std::stod(config.getDefault(key));
}

// A list capacity read as a float: the key's default when negative or too
// large for a count.
uint64_t readCapacity(ConfigKey key) {
    ConfigMgr& config = *ConfigMgr::getInstance();
    const double value = config.getFloat(key);
    if (std::isfinite(value) && value >= 0.0 &&
        value <= static_cast<double>(std::numeric_limits<uint32_t>::max())) {
        return static_cast<uint64_t>(value);
    }
    return static_cast<uint64_t>(std::stod(config.getDefault(key)));
}

// The area's text: every entry of the list, oldest first, one a line.
void showTimed(const std::deque<TimedMessage>& list, TextBlockGfx& area) {
    std::string shown;
    for (auto entry = list.rbegin(); entry != list.rend(); ++entry) {
        shown += entry->text;
        shown += '\n';
    }
    area.setText(shown);
}

// Puts the text at the front (newest) of a timed list and drops the oldest
// past the capacity.
void pushTimed(std::deque<TimedMessage>& list, TextBlockGfx& area, const std::string& text,
               double expiry, uint64_t capacity) {
    list.push_front(TimedMessage{text, expiry});
    while (list.size() > capacity) {
        list.pop_back();
    }
    showTimed(list, area);
}

// At most one entry leaves per call: the oldest, once its time has come.
void expireTimed(std::deque<TimedMessage>& list, TextBlockGfx& area, double t) {
    if (!list.empty() && t >= list.back().expiry) {
        list.pop_back();
        showTimed(list, area);
    }
}

}  // namespace

void GameUiScreen::addSystemMessage(const std::string& text) {
    // The session hands the receive thread's notices over through its inbox.
    assert(std::this_thread::get_id() == uiThread);
    if (!systemMessageSettingsRead) {
        systemMessageTimeout = readTimeout(ConfigKey::SYSTEM_MSG_TIMEOUT);
        systemMessageCapacity = readCapacity(ConfigKey::MAX_SYSTEM_MSGS);
        systemMessageSettingsRead = true;
    }
    pushTimed(systemMessages, systemMessageArea, text, now() + systemMessageTimeout,
              systemMessageCapacity);
}

void GameUiScreen::addLoudMessage(const std::string& text) {
    if (!loudMessageSettingsRead) {
        loudMessageTimeout = readTimeout(ConfigKey::LOUD_MSG_TIMEOUT);
        loudMessageCapacity = readCapacity(ConfigKey::MAX_LOUD_MSGS);
        loudMessageSettingsRead = true;
    }
    pushTimed(loudMessages, loudMessageArea, text, now() + loudMessageTimeout,
              loudMessageCapacity);
}

void GameUiScreen::expireSystemMessages(double t) {
    assert(std::this_thread::get_id() == uiThread);
    expireTimed(systemMessages, systemMessageArea, t);
}

void GameUiScreen::expireLoudMessages(double t) {
    expireTimed(loudMessages, loudMessageArea, t);
}

namespace {

// One received line on its channel: dropped while its channel is switched
// off or its sender is muted; otherwise into the history, the loud area
// (but for local chat) and over the sender's head. `receiver` is shown only
// on the echo of the player's own whisper.
void addChatLine(GameUiScreen& ui, const ChatChannel& channel, const std::string& receivedSender,
                 const std::string& receivedReceiver, const std::string& receivedText) {
    if ((channel.gate == ChatGate::Shouts && !ui.systemDialog.shoutsEnabled) ||
        (channel.gate == ChatGate::Whispers && !ui.systemDialog.whispersEnabled)) {
        return;
    }
    const std::string sender = printable(receivedSender);
    const std::string text = printable(receivedText);
    // Muted names were typed, so they hold no control byte either.
    if (ui.isMuted(sender)) {
        return;
    }
    const std::string colour = colorCode(channel.red, channel.green, channel.blue, channel.alpha);
    std::string line = colour + sender;
    if (&channel == &kWhisper && sender == ui.player->getName()) {
        line += "(" + printable(receivedReceiver) + ")";
    }
    line += ": " + text;
    ui.chatDialog.addLine(line);
    if (channel.loud) {
        ui.addLoudMessage(line);
    }
    ui.showChatOverHead(sender, colour + text);
}

}  // namespace

void GameUiScreen::addGlobalChatLine(const std::string& sender, const std::string& text) {
    addChatLine(*this, kGlobal, sender, std::string(), text);
}

void GameUiScreen::addTownChatLine(const std::string& sender, const std::string& text) {
    addChatLine(*this, kTown, sender, std::string(), text);
}

void GameUiScreen::addGuildChatLine(const std::string& sender, const std::string& text) {
    addChatLine(*this, kGuild, sender, std::string(), text);
}

void GameUiScreen::addPartyChatLine(const std::string& sender, const std::string& text) {
    addChatLine(*this, kParty, sender, std::string(), text);
}

void GameUiScreen::addWhisperLine(const std::string& sender, const std::string& receiver,
                                  const std::string& text) {
    addChatLine(*this, kWhisper, sender, receiver, text);
}

void GameUiScreen::addLocalChatLine(const std::string& sender, const std::string& text) {
    addChatLine(*this, kLocal, sender, std::string(), text);
}

void GameUiScreen::showChatOverHead(const std::string& name, const std::string& colouredText) {
    if (name == player->getName()) {
        player->setChatText(colouredText);
        return;
    }
    for (const auto& entity : game->entities) {
        if (entity->getName() == name) {
            entity->setChatText(colouredText);
            return;
        }
    }
}

bool GameUiScreen::isMuted(const std::string& name) const {
    return std::find(muteList.begin(), muteList.end(), name) != muteList.end();
}
