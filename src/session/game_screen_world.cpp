#include <cstdint>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/config_mgr.h"
#include "core/file_utils.h"
#include "net/msg/login_msgs.h"
#include "net/socket_address.h"
#include "net/udp_socket.h"
#include "platform/file_lock.h"
#include "scene/environment.h"
#include "scene/map_table.h"
#include "scene/terrain.h"
#include "session/game_screen.h"

#include "session/character_file_name.h"
#include "session/random_source.h"
#include "session/steam_stat_names.h"
#include "world/entity.h"

namespace {

// "." + character name + kMarkerSuffix in the application-data folder marks
// a character in play.
const std::string kMarkerSuffix = ".gfxcfg";
// The marker's content: this many random 32-bit values.
constexpr int kMarkerValues = 20;

// The marker's random values come from one generator per process.
uint32_t markerValue() {
    static RandomSource<uint32_t> source(true, 0);
    return source.draw();
}

// Tells the login server that another running client holds the marker of
// `other`. Plain, on a socket of its own, closed at once; no answer.
void reportOtherClient(const std::string& own, const std::string& other) {
    const ConfigMgr* config = ConfigMgr::getInstance();
    UdpSocket report;
    report.connectTo(config->getValue(ConfigKey::LOGIN_SERVER_IP),
                     config->getValue(ConfigKey::LOGIN_SERVER_INIT_PORT));
    const MultiClientMsg msg(own, other);
    (void)report.sendPlain(msg.pack());
}

}  // namespace

void GameScreen::handover(const AesHandoverMsg& msg, const std::string& name) {
    const std::lock_guard<OrderedMutex> lock(gameStateMutex);
    player.name = name;
    const NetAddress server = makeAddress(msg.serverAddress, msg.serverPort);
    {
        const std::lock_guard socketLock(socketMutex);
        socket->setPeerAddress(server);
    }
    worldClock.tick();
    groundItemGfx.clear();
    groundItemPositions.clear();
    groundItems.clear();
    // This runs on a worker: what reaches the interface, sounds or Steam
    // waits in the inbox for the next frame step.
    inbox.post([this] {
        ui->clearQuests();
        ui->clearMapMarker();
    });
    if (player.partyId != 0) {
        AesPartyListMsg noParty;
        if (partyList) {
            *partyList = noParty;
        } else {
            partyList = std::make_unique<AesPartyListMsg>(noParty);
        }
        inbox.post([this, noParty] {
            ui->addSystemMessage("You left the party due to leaving the map");
            ui->setPartyList(noParty);
        });
    }
    connectionLost = false;
    connectionDead = false;
    inbox.post([this] { cancelActivities(); });
    terrain = getMap(msg.mapId);
    const PointXZ home = terrain->getDefaultPosition();
    player.moveTo(Vec3d(home.x, 0.0, home.z), terrain, 0.0);
    const int32_t oldMusic = mapMusicIndex;
    mapMusicIndex = mapMusicFor(msg.mapId);
    // While the screen is not current, onEnter starts the music instead.
    if (active && mapMusicIndex != oldMusic) {
        inbox.post([music = mapMusicIndex] {
            if (Screen::menuMusic != nullptr) {
                Screen::menuMusic->select(music);
                Screen::menuMusic->play(true, 1.0f);
            }
        });
    }
    inbox.post([this, map = terrain, area = mapAreaName(msg.mapId)] {
        ui->onMapChanged(map);
        ui->setMapName(area);
        ui->hideMap();
    });
    dropEntitiesIf([](const Entity&) { return true; });
    readyForInitPending = true;
    readyForInitText = msg.initText;
    pendingAction = PendingAction::None;
    connected = true;
    inWorld = false;
    gameInitReceived = false;
    readyForInitNumber = msg.initNumber;
    if (!msg.notice.empty()) {
        inbox.post([this, notice = msg.notice] { ui->addSystemMessage(notice); });
    }
}

void GameScreen::applyGameInit(const AesGameInitMsg& msg) {
    const std::lock_guard<OrderedMutex> lock(gameStateMutex);
    environment->setClock(msg.timeOfDay, msg.clockSpeed, msg.morningStart, msg.morningLength,
                          msg.eveningStart, msg.eveningLength, msg.baseLight,
                          msg.lightAmplitude);
    environment->setRainLevel(msg.rainLevel);
    environment->wind = msg.wind;
    player = msg.player;
    const double x = player.position.x;
    const double z = player.position.z;
    player.setPosition(Vec3d(x, terrain != nullptr ? terrain->getHeight(x, z) : 0.0, z));
    environmentInitPending = true;
    playerPreparePending = true;
    entitiesNeedPrepare = true;
    inWorld = true;
    lastConfirmedPosition = player.position;
    gameInitReceived = true;
    // A rain change the thread posted before this entry runs before this
    // job: the entry's own rain and wind are set again after it.
    inbox.post([this, rain = msg.rainLevel, wind = msg.wind, limit = msg.dailyQuestLimit,
                armour = msg.interfaceValue1, weapon = msg.interfaceValue2] {
        environment->setRainLevel(rain);
        environment->wind = wind;
        ui->refreshSkills();
        ui->setDailyQuestLimit(limit);
        ui->setInitValues(armour, weapon);
        updateSteamStats();
    });
}

void GameScreen::onEnter() {
    stopReceiveThread = false;
    Screen::onEnter();
    ui->onEnter();
    if (receiveThreadHandle || receiveThreadRunning) {
        std::cerr << "GS error: thread running on enter" << std::endl;
        if (receiveThreadHandle) {
            stopReceiveThread = true;
            receiveThreadHandle->join();
            receiveThreadHandle.reset();
        }
        stopReceiveThread = false;
    }
    forEachQueue(queues, [](auto& queue, const QueueInfo&) {
        const std::lock_guard<OrderedMutex> lock(queue.mutex);
        queue.messages.clear();
    });
    if (Screen::menuMusic != nullptr) {
        savedMusicIndex = Screen::menuMusic->index();
        Screen::menuMusic->select(mapMusicIndex);
        Screen::menuMusic->play(true, 1.0f);
    }
    cancelActivities();

    const std::string folder = appDataPath();
    std::vector<std::string> entries;
    listDirectory(folder, entries);
    for (const std::string& entry : entries) {
        const size_t p = entry.find(kMarkerSuffix);
        if (p == std::string::npos || p < 2 || entry[0] != '.') {
            continue;
        }
        // A marker whose lock is free was left by a client that ended
        // without leaving the world; a locked one is in play elsewhere.
        if (platform::removeFileUnlessLocked(folder + entry) ==
            platform::LockedRemoval::HeldElsewhere) {
            reportOtherClient(player.name, entry.substr(1, p - 1));
        }
    }

    const std::optional<std::string> markerName = characterFileName(player.name, kMarkerSuffix);
    if (!markerName) {
        std::cerr << "GS error: no marker file: the character name does not fit a file name"
                  << std::endl;
    } else {
        markerPath = folder + *markerName;
        // Locked before it is written: the marker of a character that
        // another client holds is neither emptied nor taken over.
        markerLock = platform::lockFileExclusive(markerPath);
        if (markerLock >= 0) {
            markerFile.open(markerPath, std::ios::binary | std::ios::trunc);
        }
        if (!markerFile.is_open()) {
            std::cerr << "error opening file " << markerPath << std::endl;
            if (markerLock >= 0) {
                (void)removePath(markerPath);
            }
            platform::releaseFileLock(markerLock);
            markerLock = -1;
            markerPath.clear();
        } else {
            uint32_t values[kMarkerValues];
            for (uint32_t& value : values) {
                value = markerValue();
            }
            markerFile.write(reinterpret_cast<const char*>(values), sizeof values);
            markerFile.close();
            markerFile.open(markerPath, std::ios::binary | std::ios::app);
        }
    }
    readSteamProgress(levelAchievementsGot, skillStatsReported);

    sessionKey = std::make_unique<AesKey>(loginSessionKey());
    forcedLogout = false;
    receiveThreadRunning = true;
    receiveThreadHandle = std::make_unique<std::thread>(&GameScreen::receiveThread, this);
}

void GameScreen::onLeave() {
    if (!forcedLogout) {
        requestLogout();
    }
    // The marker opened at entry goes, whatever name world entry gave the
    // player since.
    if (markerFile.is_open() || markerLock >= 0) {
        markerFile.close();
        (void)removePath(markerPath);
        platform::releaseFileLock(markerLock);
        markerLock = -1;
        markerPath.clear();
    }
    if (fireAmbient.isPlaying()) {
        fireAmbient.stop();
    }
    if (rainAmbient.isPlaying()) {
        rainAmbient.stop();
    }
    cursorModel.setModelFrom(normalCursor);
    if (receiveThreadHandle) {
        stopReceiveThread = true;
        receiveThreadHandle->join();
        receiveThreadHandle.reset();
    }
    // What the thread left for frames that will not come belongs to this
    // session; the next entry starts without it. The logout request went out
    // once: its record would otherwise be resent to the next session's
    // server with an id of this one.
    inbox.discard();
    {
        const std::lock_guard<OrderedMutex> lock(resendMutex);
        resendList.clear();
    }
    // The jobs and the queued item use belong to the world being left: no
    // manufacture loop plays on over the selection screens, and no potion
    // is drunk at the next entry. A cast ends untold, and leaves no aborted
    // fishing bar for the next entry.
    fishingActive = false;
    cancelActivities();
    fishingInterrupted = false;
    consumeItem.reset();
    consumeSlot = kNoBagSlot;
    ui->onLeave();
    if (Screen::menuMusic != nullptr) {
        Screen::menuMusic->select(savedMusicIndex);
        Screen::menuMusic->play(true, 1.0f);
    }
    handoverStamps.clear();
    Screen::onLeave();
}
