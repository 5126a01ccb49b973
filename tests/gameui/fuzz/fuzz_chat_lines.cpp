// Received chat lines, from their names and texts through the chat
// operations into the laid-out history window, loud area and over-head text.
//
// Input: a sequence of lines, each a channel byte (low three bits: global,
// town, guild, party, whisper, local, the rest local; bit 3 switches shouts
// off, bit 4 whispers off), the lengths of the sender, the receiver and the
// text (one byte each, at most 100 as a chat message carries them), then
// those bytes. One interface is kept for the whole run and emptied before
// each input. Properties: no byte below 32 follows a line's colour code in
// the history, the loud area or the over-head text; the lists stay within
// their capacities; the history window and the loud area lay out within the
// glyph limit.
#include <cstdint>
#include <memory>
#include <string>

#include "audio/recording_audio_engine.h"
#include "audio/sound_system.h"
#include "core/config_mgr.h"
#include "core/timer.h"
#include "gameui/game_ui_screen.h"
#include "gfx/camera.h"
#include "gfx/font.h"
#include "gfx/gl_window.h"
#include "session/game_screen.h"
#include "support/fuzz/fuzz_check.h"
#include "support/fuzz/still_and_quiet.h"

namespace {

constexpr size_t kColourCodeLength = 5;

// Built once: silent timers and logs, a sound engine that records instead
// of playing, the fonts when the content folder has them, and a game screen
// with the real interface whose window is never opened; a listed player
// "Bob" carries over-head text beside the own player "Ann".
ControlledTimer& windowClock() {
    static ControlledTimer clock;
    return clock;
}

Camera& camera() {
    static Camera made(&windowClock(), 0.0, 0.0, 10.0);
    return made;
}

GameScreen& gameScreen() {
    static GlWindow window(&camera(), &windowClock());
    static GameScreen* const game = [] {
        standStillAndQuiet();
        SoundSystem::reset([] { return std::make_unique<RecordingAudioEngine>(); });
        (void)SoundSystem::instance().createSources();
        SoundSystem::instance().startEngine("fuzz: ");
        (void)readFontPack(ConfigMgr::getInstance()->getValue(ConfigKey::CONTENT_DIR) +
                           "pack2.zla");
        GameUiScreen::install();
        auto* made = new GameScreen(&camera(), &window, nullptr);
        made->player.name = "Ann";
        auto bob = std::make_unique<Player>();
        bob->name = "Bob";
        made->entities.push_back(std::move(bob));
        return made;
    }();
    return *game;
}

// Nothing below 32 after the leading colour code.
bool printableAfterColour(const std::string& line) {
    if (line.size() < kColourCodeLength || line[0] != '\x01') {
        return false;
    }
    for (size_t i = kColourCodeLength; i < line.size(); ++i) {
        if (static_cast<unsigned char>(line[i]) < 32) {
            return false;
        }
    }
    return true;
}

void layOut(LabelGfx& label) {
    label.text->x0 = 0.0;
    label.text->y0 = 0.0;
    label.text->x1 = 1.0;
    label.text->y1 = 1.0;
    label.text->font = getFont(0);
    label.text->layout(&camera());
    label.text->buildGlyphs();
    FUZZ_CHECK(label.text->glyphCount <= TextGfx::kMaxGlyphs);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    GameScreen& game = gameScreen();
    auto& ui = static_cast<GameUiScreen&>(game.interface());
    ui.chatDialog.clearHistory();
    ui.loudMessages.clear();
    ui.muteList = {"Mute"};
    game.player.chatText.clear();
    game.entities[0]->chatText.clear();

    size_t at = 0;
    while (at + 4 <= size) {
        const uint8_t channel = data[at];
        const size_t senderLength = data[at + 1] % 101;
        const size_t receiverLength = data[at + 2] % 101;
        const size_t textLength = data[at + 3] % 101;
        at += 4;
        if (size - at < senderLength + receiverLength + textLength) {
            break;
        }
        const auto take = [&](size_t length) {
            std::string part(reinterpret_cast<const char*>(data + at), length);
            at += length;
            return part;
        };
        const std::string sender = take(senderLength);
        const std::string receiver = take(receiverLength);
        const std::string text = take(textLength);
        ui.systemDialog.shoutsEnabled = (channel & 0x08) == 0;
        ui.systemDialog.whispersEnabled = (channel & 0x10) == 0;
        switch (channel & 0x07) {
            case 0: ui.addGlobalChatLine(sender, text); break;
            case 1: ui.addTownChatLine(sender, text); break;
            case 2: ui.addGuildChatLine(sender, text); break;
            case 3: ui.addPartyChatLine(sender, text); break;
            case 4: ui.addWhisperLine(sender, receiver, text); break;
            default: ui.addLocalChatLine(sender, text); break;
        }
    }

    FUZZ_CHECK(ui.chatDialog.history.size() <= ui.chatDialog.historyCapacity());
    for (const std::string& line : ui.chatDialog.history) {
        FUZZ_CHECK(printableAfterColour(line));
    }
    FUZZ_CHECK(ui.loudMessages.size() <= ui.loudMessageCapacity);
    for (const TimedMessage& message : ui.loudMessages) {
        FUZZ_CHECK(printableAfterColour(message.text));
    }
    for (Entity* speaker : {static_cast<Entity*>(&game.player), game.entities[0].get()}) {
        FUZZ_CHECK(speaker->chatText.empty() || printableAfterColour(speaker->chatText));
    }

    ui.chatDialog.show();
    ui.chatDialog.refresh();
    layOut(ui.chatDialog.historyText);
    layOut(ui.loudMessageArea);
    ui.chatDialog.hide();
    return 0;
}
