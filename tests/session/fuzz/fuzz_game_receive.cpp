// The game screen's receive handling and one message pump on arbitrary
// decrypted records.
//
// Input: one byte naming the record's type, then its payload (the seeds of
// fuzz_messages have this form). Type 184 stands for a datagram that did not
// decrypt: the rest is then the datagram as received, read as a plain
// record (a server's plain nak, or anything else).
//
// Each input meets a fresh game screen, in the world's state of a running
// session (connected, with a key, the environment and a map), with the real
// interface built headless (so shop, guild, cape, party and quest messages
// reach their dialogs) and a window that is never opened. Properties: one
// record queues at most one message; every queued message prints on one
// line, whatever names and texts the server chose; the pump applies what
// was queued and leaves every queue empty; the quest dialog reads every
// quest of the map (see readQuestsInTheDialog). At start the target shows the
// printing property on a player named "a\nb", and the dialog's reading on
// three whole quest records.
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "audio/recording_audio_engine.h"
#include "audio/sound_system.h"
#include "core/timer.h"
#include "gameui/game_ui_screen.h"
#include "gfx/camera.h"
#include "gfx/gl_window.h"
#include "net/aes_key.h"
#include "net/crypto_support.h"
#include "net/msg/msg_factory.h"
#include "net/msg/party_quest_msgs.h"
#include "net/msg_type.h"
#include "net/socket_log.h"
#include "net/udp_socket.h"
#include "scene/environment.h"
#include "scene/map_table.h"
#include "session/game_screen.h"
#include "support/fuzz/fuzz_check.h"
#include "support/fuzz/still_and_quiet.h"
#include "world/item.h"
#include "world/quest.h"

// The game screen's receive handling, reached without a socket.
struct ReceiveHandlingAccess {
    static void handle(GameScreen& game, BinaryData& record, BinaryData& raw) {
        GameScreen::ReceiveRun run;
        (void)game.handleReceived(record, raw, run);
    }
};

namespace {

// Set up once: silent timers and logs, a sound system whose engine records
// instead of playing, so the screen's ambient sounds open no device, and the
// real interface for every game screen made afterwards.
void prepareProcess() {
    static const bool prepared = [] {
        standStillAndQuiet();
        GameUiScreen::install();
        socketPrints = false;
        cryptoPrints = false;
        SoundSystem::reset([] { return std::make_unique<RecordingAudioEngine>(); });
        (void)SoundSystem::instance().createSources();
        SoundSystem::instance().startEngine("fuzz: ");
        return true;
    }();
    (void)prepared;
}

// The queued messages as printed, one entry each.
std::vector<std::string> printQueued(GameScreen& game) {
    std::vector<std::string> printed;
    forEachQueue(game.queues, [&](auto& queue, const QueueInfo&) {
        const std::lock_guard<OrderedMutex> lock(queue.mutex);
        for (const auto& msg : queue.messages) {
            std::ostringstream text;
            text << msg;
            printed.push_back(text.str());
        }
    });
    return printed;
}

bool onOneLine(const std::string& text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            return false;
        }
    }
    return true;
}

// The quests a list brought, read in the quest dialog as at a quest giver:
// the list, then each quest's rewards and description (whatever floats,
// levels, ids and texts the records carry). Properties: the list holds one
// row a listed quest, or only its "Nothing Available" row; the detail views
// hide the list.
uint64_t questsReadInTheDialog = 0;

void readQuestsInTheDialog(GameScreen& game) {
    auto& ui = static_cast<GameUiScreen&>(game.interface());
    QuestDialog& dialog = ui.questDialog;
    dialog.openQuestGiver();
    dialog.update();
    const uint64_t listed = dialog.rowQuestIds.size();
    FUZZ_CHECK(listed <= ui.questMap.size());
    FUZZ_CHECK(dialog.questList.rowCount() == (listed == 0 ? 1 : listed));
    for (const auto& entry : ui.questMap) {
        dialog.selectedQuest = entry.first;
        for (const char* view : {"View Description", "View Rewards"}) {
            dialog.viewToggle.setText(view);
            dialog.update();
            FUZZ_CHECK(dialog.questList.hidden);
        }
        ++questsReadInTheDialog;
    }
}

// Handles one record on a fresh screen, checks what was queued, pumps;
// what was queued, as printed.
std::vector<std::string> receiveAndPump(BinaryData& record, BinaryData& raw) {
    static const AesKey key;
    // A window that is never opened: handlers that switch screens store
    // into its pending screen, as they do in the client.
    static ControlledTimer clock;
    static Camera camera(&clock, 0.0, 0.0, 10.0);
    static GlWindow window(&camera, &clock);
    window.pendingScreen = nullptr;
    GameScreen game(&camera, &window, nullptr);
    game.connected = true;
    game.sessionKey = std::make_unique<AesKey>(key);
    game.environment = Environment::instance();
    // In the world there is always a map; here one that holds no terrain
    // data (what the client has for a map it could not load).
    game.terrain = getMap(0);
    {
        // A hand-over of an earlier input may have moved the shared socket's
        // peer: each input comes from the peer again.
        const std::lock_guard lock(socketMutex);
        loginSocket.setPeerAddress(loginSocket.getLastSender());
    }
    ReceiveHandlingAccess::handle(game, record, raw);

    const std::vector<std::string> printed = printQueued(game);
    FUZZ_CHECK(printed.size() <= 1);
    for (const std::string& line : printed) {
        if (!onOneLine(line)) {
            std::fprintf(stderr, "printed over more than one line: %s\n", line.c_str());
            FUZZ_CHECK(onOneLine(line));
        }
    }
    {
        const std::lock_guard<OrderedMutex> lock(game.gameStateMutex);
        game.inbox.drain();
        game.messagePump();
    }
    FUZZ_CHECK(printQueued(game).empty());
    readQuestsInTheDialog(game);
    return printed;
}

// A player whose name holds a line end, sent in an added-entity message,
// prints on one line once queued.
void showPrintingOfALineEndInAName() {
    static const bool shown = [] {
        AesAddEntityMsg added(Player("a\nb"), 0);
        added.id = 1;
        BinaryData record = added.pack();
        BinaryData raw;
        const std::vector<std::string> printed = receiveAndPump(record, raw);
        FUZZ_CHECK(printed.size() == 1);
        FUZZ_CHECK(printed[0].find(R"(Player(a\x0ab))") != std::string::npos);
        return true;
    }();
    (void)shown;
}

// Whole quest records rarely arise from mutation: a list of three, with
// experience multipliers out of every range, an id beyond the player's
// quest sets and reward items, is read in the dialog at start.
void showQuestsReadInTheDialog() {
    static const bool shown = [] {
        AesQuestListMsg list;
        const float multipliers[] = {1e30f, std::numeric_limits<float>::quiet_NaN(), -1.0f};
        const uint32_t ids[] = {7, 900, 8};
        for (size_t i = 0; i < 3; ++i) {
            Quest quest;
            quest.id = ids[i];
            quest.title = "Wolf Hunt";
            quest.description = "Find the den.\\nBring pelts.";
            quest.TownNeutral = true;
            quest.lvlMax = 181;
            quest.lvlMultExpReward = multipliers[i];
            quest.maxExpReward = 5000;
            quest.itemOption1 = std::make_unique<Item>(4);
            quest.itemOption3 = std::make_unique<Item>(6);
            list.addQuest(quest);
        }
        BinaryData record = list.pack();
        BinaryData raw;
        const uint64_t before = questsReadInTheDialog;
        (void)receiveAndPump(record, raw);
        FUZZ_CHECK(questsReadInTheDialog == before + 3);
        return true;
    }();
    (void)shown;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    prepareProcess();
    showPrintingOfALineEndInAName();
    showQuestsReadInTheDialog();
    BinaryData record;
    BinaryData raw;
    if (data[0] == TYPE_DECRYPT_FAILURE) {
        record = BinaryData(TYPE_DECRYPT_FAILURE);
        raw = BinaryData(data + 1, size - 1);
    } else {
        record = BinaryData(data[0], size - 1, data + 1);
    }
    receiveAndPump(record, raw);
    return 0;
}
