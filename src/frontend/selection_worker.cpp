#include "frontend/selection_worker.h"

#include <iostream>
#include <memory>
#include <mutex>
#include <utility>

#include "frontend/select_char_screen.h"
#include "gfx/gl_window.h"
#include "net/aes_key.h"
#include "net/msg/ack_msgs.h"
#include "net/msg/connection_msgs.h"
#include "net/msg/login_msgs.h"
#include "net/msg_type.h"
#include "net/udp_socket.h"

namespace {

// The refusal of a start that a forced logout can lift.
constexpr const char* kAlreadyLoggedIn = "already logged in";

}  // namespace

SelectionWorker::SelectionWorker(SelectCharScreen& screen_, MainThreadMailbox::Run run_,
                                 SelectionTimes times_)
    : screen(screen_), mailboxRun(run_), times(times_) {}

void SelectionWorker::post(std::function<void()> job) {
    (void)screen.window->mailbox.post(&screen, mailboxRun, std::move(job));
}

bool SelectionWorker::isPeer(const NetAddress& sender) {
    const std::lock_guard lock(socketMutex);
    return loginSocket.getPeer() == sender;
}

void SelectionWorker::run() {
    post([s = &screen] { s->statusText.setText(""); });
    // The key of this worker's whole life: a later login replaces the
    // shared one, never this copy.
    const AesKey key = loginSessionKey();
    waitTimer.restart();
    BinaryData raw;
    while (!screen.threadStop) {
        if (screen.beforeReceive) {
            screen.beforeReceive();
        }
        BinaryData record = loginSocket.rxAesWithTimeout(key, times.receiveWait, &raw);
        // Only this thread receives on the socket while the screen is shown,
        // so the sender is the one of this very datagram.
        const NetAddress sender = loginSocket.getLastSender();
        if (!cycle(record, raw, sender)) {
            break;
        }
    }
    screen.threadRunning = false;
}

bool SelectionWorker::cycle(BinaryData& record, BinaryData& raw, const NetAddress& sender) {
    switch (record.getType()) {
        case TYPE_ACK: {
            AckMsg ack;
            if (ack.unpack(record)) {
                acknowledged();
            } else {
                nothingUsable();
            }
            break;
        }
        case TYPE_AES_LOGIN_RESP:
            refreshedList(record);
            break;
        case TYPE_AES_HANDOVER:
            if (handedOver(record, sender)) {
                return false;
            }
            break;
        case TYPE_AES_LOGOUT:
            loggedOutByServer(record);
            break;
        case TYPE_NAK: {
            NakMsg nak;
            if (nak.unpack(record)) {
                refused(nak.text);
            } else {
                nothingUsable();
            }
            break;
        }
        case TYPE_DECRYPT_FAILURE: {
            // The server refuses in plain text, and nothing else it says is
            // believed without the session key; a plain refusal counts only
            // from the server the client talks to.
            NakMsg nak;
            if (raw.getType() == TYPE_NAK && isPeer(sender) && nak.unpack(raw)) {
                refused(nak.text);
            } else {
                nothingUsable();
            }
            break;
        }
        default:
            nothingUsable();
            break;
    }
    return !screen.threadStop;
}

void SelectionWorker::acknowledged() {
    if (screen.loggingOut.exchange(false)) {
        returnAfterLogout("Logged out");
        return;
    }
    post([s = &screen] { s->statusText.setText("SUCCESS"); });
}

void SelectionWorker::refreshedList(BinaryData& record) {
    // Shared, not copied: a copied player rebuilds its model.
    auto resp = std::make_shared<AesLoginRespMsg>();
    if (!resp->unpack(record)) {
        nothingUsable();
        return;
    }
    post([s = &screen, resp] {
        const std::lock_guard<OrderedMutex> lock(s->screenMutex);
        s->statusText.setText(resp->failureText);
        s->fillSlots(resp->characters);
    });
}

bool SelectionWorker::handedOver(BinaryData& record, const NetAddress& sender) {
    AesHandoverMsg handover;
    if (!handover.unpack(record)) {
        std::cerr << "error sel unpacking handover" << std::endl;
        return false;
    }
    // The whole hand-over is one job: the receipt, the new peer and the entry
    // into the world happen together, or, when the screen has given up this
    // worker's run (it is leaving), none of them does. Unacknowledged, the
    // hand-over is sent again by the server.
    post([s = &screen, handover, sender] {
        {
            // The sender of the hand-over is the server to answer from now on.
            const BinaryData ack = AckIdMsg(handover.id).pack();
            const AesKey key = loginSessionKey();
            const std::lock_guard lock(socketMutex);
            loginSocket.setPeerAddress(sender);
            (void)loginSocket.sendAes(ack, key);
        }
        const std::lock_guard<OrderedMutex> lock(s->screenMutex);
        s->statusText.setText("Connected to server, loading map");
        s->gameScreen.handover(handover, s->selectedName);
        s->window->pendingScreen = &s->gameScreen;
    });
    screen.threadStop = true;
    return true;
}

void SelectionWorker::loggedOutByServer(BinaryData& record) {
    AesLogoutMsg logout;
    if (!logout.unpack(record)) {
        // The same line as for a hand-over: both end the selection.
        std::cerr << "error sel unpacking handover" << std::endl;
        return;
    }
    screen.loggingOut = false;
    returnAfterLogout("Logged out");
}

void SelectionWorker::refused(const std::string& text) {
    post([s = &screen, text] { s->statusText.setText(text); });
    if (!screen.startSent.exchange(false)) {
        return;
    }
    if (text.find(kAlreadyLoggedIn) != std::string::npos) {
        startWaitStarted = false;
        post([s = &screen] { s->pushSubScreen(&s->forceLogoutScreen); });
        return;
    }
    post([s = &screen, text] {
        s->failedStartScreen.messageText.setText(text);
        s->pushSubScreen(&s->failedStartScreen);
    });
}

void SelectionWorker::nothingUsable() {
    if (screen.loggingOut) {
        if (!logoutWaitStarted) {
            waitTimer.restart();
            logoutWaitStarted = true;
        } else if (waitTimer.getSeconds() > times.logoutGiveUp) {
            screen.loggingOut = false;
            returnAfterLogout(nullptr);
        }
        return;
    }
    if (!screen.startSent) {
        return;
    }
    if (!startWaitStarted) {
        waitTimer.restart();
        startWaitStarted = true;
        return;
    }
    const auto seconds = static_cast<unsigned long long>(waitTimer.getSeconds());
    post([s = &screen, seconds] {
        s->statusText.setText("Connecting to server..." + std::to_string(seconds));
    });
}

void SelectionWorker::returnAfterLogout(const char* status) {
    post([s = &screen, status] {
        if (status != nullptr) {
            s->statusText.setText(status);
        }
        s->window->pendingScreen = s->returnScreen;
    });
}
