/*
 * Keeps reliable messages for resending and puts their bytes on the game socket. sendRecorded
 * files a packed message in resendList with its retry count and the time of its first resend.
 * While connected, resendReliable resends each record that is due and drops it once its retries
 * run out; off the connection it clears the list. sendPacked and sendAckId share socketMutex, and
 * the resend pass takes that lock while it holds resendMutex. A logout becomes either a request to
 * the server or a direct return to the previous screen, and cancelActivities resets manufacture,
 * alchemy and fishing state.
 */
#include <cmath>
#include <iostream>
#include <map>
#include <mutex>

#include "core/config_mgr.h"
#include "gfx/gl_window.h"
#include "net/msg/ack_msgs.h"
#include "net/msg/movement_msgs.h"
#include "net/socket_address.h"
#include "net/udp_socket.h"
#include "session/game_screen.h"

namespace {

// Seconds used when RESEND_MIN_WAIT_TIME cannot be used. A zero from the setting is kept, so the
// wait is then bounded only by twice the round trip and, for the first resend, by the floor below.
constexpr double kDefaultMinimumWait = 0.2;
// The first resend never comes sooner than this after the first send.
constexpr double kFirstResendFloor = 0.05;

// RESEND_MIN_WAIT_TIME as a wait: text that is not a finite number, or a
// negative one, gives the default.
double readMinimumWait() {
    const float value =
        configFloatOr(ConfigMgr::getInstance()->getValue(ConfigKey::RESEND_MIN_WAIT_TIME),
                      static_cast<float>(kDefaultMinimumWait));
    return value < 0.0f ? kDefaultMinimumWait : static_cast<double>(value);
}

// RESEND_DEBUG, read once by the resend pass.
bool resendDebug() {
    static const bool on = ConfigMgr::getInstance()->getValue(ConfigKey::RESEND_DEBUG) != "0";
    return on;
}

}  // namespace

double resendMinimumWaitFor(uint32_t messageType) {
    // Each class reads the setting at its own first send with retries and
    // keeps it; the resend pass reads it once for all.
    static std::mutex mutex;
    static std::map<uint32_t, double> waits;
    const std::lock_guard<std::mutex> lock(mutex);
    // try_emplace adds an entry only for a type not yet seen, so the setting is read once per
    // type; later calls return the kept value even if the setting changes.
    const auto [it, added] = waits.try_emplace(messageType, 0.0);
    if (added) {
        it->second = readMinimumWait();
    }
    return it->second;
}

void GameScreen::sendRecorded(BinaryData packed, uint32_t id, uint64_t retries, bool encrypted) {
    // Example: a round trip of 0.03 s and a minimum of 0.2 s give max(0.06, 0.2) = 0.2, so the
    // first resend is due 0.2 s from now. A minimum of 0 with a round trip of 0.01 s gives 0.02,
    // which the floor raises to 0.05.
    const double wait =
        std::max(2.0 * roundTripTime.load(),
                 resendMinimumWaitFor(static_cast<uint32_t>(packed.getType())));
    const std::lock_guard<OrderedMutex> lock(resendMutex);
    const double now = actionClock.getSeconds();
    ResendRecord record;
    record.id = id;
    record.retriesLeft = retries;
    record.packed = std::move(packed);
    record.encrypted = encrypted;
    record.firstSendTime = now;
    record.lastSendTime = now;
    record.nextSendTime = now + std::max(wait, kFirstResendFloor);
    resendList.push_back(std::move(record));
}

void GameScreen::sendPacked(const BinaryData& packed, bool encrypted) {
    const std::lock_guard lock(socketMutex);
    if (encrypted) {
        // An encrypted send made before a session key exists sends nothing. Send results are
        // ignored.
        if (sessionKey) {
            (void)socket->sendAes(packed, *sessionKey);
        }
    } else {
        (void)socket->sendPlain(packed);
    }
}

void GameScreen::sendWhoIs(AesWhoIsMsg& msg, uint64_t retries) {
    sendMsg(msg, retries, true);
}

void GameScreen::resendReliable() {
    // Off the connection nothing is resent: pending records are dropped, not kept.
    if (!connected) {
        const std::lock_guard<OrderedMutex> lock(resendMutex);
        resendList.clear();
        return;
    }
    // One minimum wait for the resend pass, read at its first use.
    static const double minimumWait = readMinimumWait();
    const double due = actionClock.getSeconds();
    const std::lock_guard<OrderedMutex> lock(resendMutex);
    // Walks backward, so erasing entry i leaves the unvisited entries below it at their indexes.
    // The post-decrement test also ends at once on an empty list.
    for (size_t i = resendList.size(); i-- > 0;) {
        ResendRecord& record = resendList[i];
        if (due < record.nextSendTime) {
            continue;
        }
        const double t = actionClock.getSeconds();
        if (resendDebug()) {
            NetAddress peer;
            {
                // socketMutex is taken inside resendMutex, here and in sendPacked, the same order
                // throughout this pass.
                const std::lock_guard socketLock(socketMutex);
                peer = socket->getPeer();
            }
            std::cout << "resending " << record.id << " after " << t - record.firstSendTime
                      << "s to " << peer << std::endl;
        }
        sendPacked(record.packed, record.encrypted);
        // A record filed with 3 retries is resent at most three times here: 3 to 2, 2 to 1, then 1
        // to 0 and erased.
        if (--record.retriesLeft == 0) {
            resendList.erase(resendList.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            record.lastSendTime = t;
            record.nextSendTime =
                std::max(2.0 * roundTripTime.load(), minimumWait) + actionClock.getSeconds();
        }
    }
}

void GameScreen::sendAckId(uint32_t id) {
    if (!connected) {
        return;
    }
    const std::lock_guard lock(socketMutex);
    // The ack goes to whoever sent last, not to the usual peer. The peer is borrowed and restored
    // under one lock, so other sends that hold socketMutex never see the borrowed address.
    const NetAddress kept = socket->getPeer();
    socket->setPeerAddress(socket->getLastSender());
    AckIdMsg ack(id);
    if (sessionKey) {
        (void)socket->sendAes(ack.pack(), *sessionKey);
    }
    socket->setPeerAddress(kept);
}

void GameScreen::requestLogout() {
    // Outside the world no request is sent; the window switches straight to returnScreen.
    if (connected && inWorld) {
        AesLogoutRequestMsg request;
        sendMsg(request, 3, true);
    } else {
        window->pendingScreen = returnScreen;
    }
}

void GameScreen::stopLogout() {
    AesStopLogoutRequestMsg request;
    sendMsg(request, 3, true);
}

void GameScreen::cancelActivities() {
    manuRecipe = kNoRecipe;
    manuStarted = false;
    if (manuSound && manuSound->isPlaying()) {
        manuSound->stop();
    }
    manuSound.reset();
    if (fishingSound && fishingSound->isPlaying()) {
        fishingSound->stop();
    }
    fishingSound.reset();
    alchemyStarted = false;
    alchemyRecipe = kNoRecipe;
    alchemyCount = 0;
    // Only an active fishing cast counts as interrupted and gets the system line.
    if (fishingActive) {
        fishingInterrupted = true;
        ui->addSystemMessage("Fishing interrupted");
    }
    fishingActive = false;
    fishingRequested = false;
}
