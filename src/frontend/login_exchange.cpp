/*
 * Runs the login exchange on a worker thread and classifies what the server sends back.
 * loginThread sends the RSA init message to the login server's init port and resends it after each
 * silence, up to waits.attempts. It then takes the acknowledgement's session key and port,
 * exchanges a plain ready message on that port, and sends the account's texts or a Steam ticket
 * under AES. Every status change and screen switch is posted to the window's mailbox under the
 * given run, so the main thread applies it, and socketMutex guards the sends and the peer changes.
 * readLoginReply sorts each datagram, isOutdatedClientRefusal picks the refusals that open the
 * update prompt, and loginPingDue times the keep-alive.
 */
#include "frontend/login_exchange.h"

#include <cstdio>
#include <iostream>
#include <memory>
#include <mutex>
#include <vector>

#include "core/config_mgr.h"
#include "core/timer.h"
#include "frontend/client_version.h"
#include "frontend/login_screen.h"
#include "frontend/prompt_for_update_screen.h"
#include "gfx/gl_window.h"
#include "net/aes_key.h"
#include "net/msg/ack_msgs.h"
#include "net/msg/connection_msgs.h"
#include "net/msg_type.h"
#include "net/udp_socket.h"
#include "platform/steam/steam_api.h"

namespace {

// Seconds between keep-alive pings when the setting gives no positive number.
constexpr float kDefaultPingPeriod = 10.0f;

// The refusals that ask for a fresh download of the client.
constexpr const char* kOutdatedRefusals[] = {
    "Version mismatch, please re-download your client",
    kStalePacksRefusal,
    "Client version is invalid, try re-downloading",
    "Client version is not valid, try re-downloading",
};

// Appends n in decimal: numbered("Logging in...", 3) gives "Logging in...3".
std::string numbered(const char* text, unsigned long long n) {
    return text + std::to_string(n);
}

}  // namespace

LoginReply readLoginReply(BinaryData& record, BinaryData& raw, const NetAddress& sender,
                          const NetAddress& server) {
    LoginReply reply;
    const uint64_t type = record.getType();
    if (type == TYPE_RSA_FAILURE || type == TYPE_DECRYPT_FAILURE) {
        // An undecodable datagram from anyone but the server is Foreign, whatever its bytes.
        if (!(sender == server)) {
            reply.kind = LoginReplyKind::Foreign;
            return reply;
        }
        // From the server, only a plain NAK counts as a refusal; any other plain type is Foreign.
        if (raw.getType() != TYPE_NAK) {
            reply.kind = LoginReplyKind::Foreign;
            return reply;
        }
        bool ok = false;
        NakMsg refusal(raw, &ok);
        reply.kind = ok ? LoginReplyKind::Refusal : LoginReplyKind::BadRefusal;
        reply.text = ok ? refusal.text : "";
        return reply;
    }
    // A decoded record of any other type leaves kind at Silence, so the loop sends the init again.
    if (type != TYPE_RSA_LOGIN_ACK) {
        return reply;
    }
    bool ok = false;
    // ack is assigned even when unpacking fails; kind then keeps the loop from using it.
    reply.ack = RsaLoginAckMsg(record, &ok);
    reply.kind = ok ? LoginReplyKind::Ack : LoginReplyKind::BadAck;
    return reply;
}

// Compares exactly against the four texts; a refusal with any other wording is shown but opens no
// prompt.
bool isOutdatedClientRefusal(const std::string& text) {
    for (const char* refusal : kOutdatedRefusals) {
        if (text == refusal) {
            return true;
        }
    }
    return false;
}

// The text is copied into the posted closure; posts made under a run that has been ended are
// dropped, so a stopped attempt's messages never reach the label.
void LoginScreen::postStatus(MainThreadMailbox::Run run, const std::string& text) {
    window->mailbox.post(this, run, [this, text] { statusText.setText(text); });
}

void LoginScreen::loginThread(const std::string& accountName, const std::string& password,
                              MainThreadMailbox::Run run, LoginTimes waits) {
    const std::string serverIp = config->getValue(ConfigKey::LOGIN_SERVER_IP);
    const std::string initPort = config->getValue(ConfigKey::LOGIN_SERVER_INIT_PORT);
    // However the attempt ends, the screen may start the next one.
    struct EndOfAttempt {
        std::atomic<bool>& inProgress;
        ~EndOfAttempt() { inProgress = false; }
    } endOfAttempt{loginInProgress};

    // The peer is set to the init port under the lock, and its address is kept to tell the
    // server's replies from anyone else's.
    NetAddress server;
    {
        std::lock_guard<OrderedMutex> lock(socketMutex);
        loginSocket.setPeer(serverIp, initPort);
        server = loginSocket.getPeer();
    }
    const BinaryData init =
        RsaLoginInitMsg(kClientVersionMajor, kClientVersionMinor, kClientVersionPatch,
                        contentDigest, clientPublicKey)
            .pack();
    // Every resend sends the same packed init; a return of 0 means nothing went out.
    const auto sendInit = [&] {
        std::lock_guard<OrderedMutex> lock(socketMutex);
        return loginSocket.sendRsa(init, serverKey, nullptr);
    };
    if (sendInit() == 0) {
        postStatus(run, "Failed to send login request");
        return;
    }
    postStatus(run, "Logging in...");

    RsaLoginAckMsg ack;
    // attempt counts from 1. With the default 100 attempts and 1-second waits, steady silence ends
    // after about 100 seconds with "No response from server".
    for (uint64_t attempt = 1;; ++attempt) {
        // abortLogin is checked once per attempt, so a stop waits at most about one attemptWait.
        if (abortLogin) {
            return;
        }
        BinaryData raw;
        BinaryData record =
            loginSocket.rxRsaWithTimeout(clientPrivateKey, &serverKey, waits.attemptWait, &raw);
        const NetAddress sender = loginSocket.getLastSender();
        LoginReply reply = readLoginReply(record, raw, sender, server);
        const bool last = attempt >= waits.attempts;
        switch (reply.kind) {
            case LoginReplyKind::Refusal:
                postStatus(run, reply.text);
                if (isOutdatedClientRefusal(reply.text)) {
                    // Only the player's Update removes the cached packs: a
                    // refusal alone deletes nothing.
                    const bool stalePacks = reply.text == kStalePacksRefusal;
                    // The prompt's flag is set on the main thread just before the prompt is
                    // pushed, so both kinds of refusal share the one prompt.
                    window->mailbox.post(this, run, [this, stalePacks] {
                        updatePrompt->removeCachedPacksOnUpdate = stalePacks;
                        pushSubScreen(updatePrompt.get());
                    });
                }
                return;
            case LoginReplyKind::BadRefusal:
            case LoginReplyKind::Foreign:
            case LoginReplyKind::BadAck:
                postStatus(run, reply.kind == LoginReplyKind::BadAck    ? "Bad1 response from server"
                                : reply.kind == LoginReplyKind::Foreign ? "Bad2 response from server"
                                                                        : "Bad3 response from server");
                // A bad or foreign reply does not resend the init; the next attempt only waits
                // again.
                if (last) {
                    return;
                }
                continue;
            case LoginReplyKind::Silence:
                if (last) {
                    postStatus(run, "No response from server");
                    return;
                }
                (void)sendInit();
                // The status carries the attempt number, e.g. "Logging in...1" after the first
                // silent wait.
                postStatus(run, numbered("Logging in...", attempt));
                continue;
            case LoginReplyKind::Ack:
                ack = std::move(reply.ack);
                break;
        }
        // Reached only from Ack; every other case returns or continues.
        break;
    }

    // From here on the exchange runs to its end; the key stays even when a
    // later step fails.
    setLoginSessionKey(ack.sessionKey);
    const AesKey sessionKey = loginSessionKey();
    char portText[16];
    // The ack's port becomes the text that setPeer takes.
    std::snprintf(portText, sizeof portText, "%d", static_cast<int>(ack.port));
    const BinaryData ready = AesReadyForInitMsg(ack.readyText, ack.readyNumber).pack();
    uint64_t sent = 0;
    {
        std::lock_guard<OrderedMutex> lock(socketMutex);
        loginSocket.setPeer(serverIp, portText);
        // From here the socket's peer is the session port, not the init port.
        sent = loginSocket.sendPlain(ready);
    }
    if (sent == 0) {
        postStatus(run, "error (1) sending to server, try again");
        return;
    }
    // The buffer holds the largest message the socket allows; a length of 0 below means nothing
    // arrived in readyWait.
    std::vector<uint8_t> buffer(Socket::maxMessageSize());
    const uint64_t length =
        loginSocket.rxWithTimeout(buffer.data(), 0, buffer.size(), waits.readyWait);
    if (length == 0) {
        postStatus(run, "error (3) receiving from server, try again");
        return;
    }
    // Any plain message of the ready type will do; its fields are not read.
    const BinaryData readyReply(buffer.data(), length);
    if (readyReply.getType() != TYPE_AES_READY_FOR_INIT) {
        const uint64_t type = readyReply.getType();
        postStatus(run, "error (2) receiving from server (code " +
                            std::to_string(static_cast<int>(type)) + "), please contact support");
        return;
    }

    // Under Steam the ticket is the credential. A missing ticket is reported, but the wait for the
    // response below still runs.
    if (steamEnabled()) {
        if (steamTicket.size != 0) {
            const BinaryData login =
                AesSteamLoginMsg(steamTicket.data, steamTicket.size, SteamApi::userSteamId())
                    .pack();
            std::lock_guard<OrderedMutex> lock(socketMutex);
            (void)loginSocket.sendAes(login, sessionKey);
            postStatus(run, "sending steam authentication ticket...");
        } else {
            postStatus(run, "error: missing steam ticket during authentication");
        }
    } else {
        const BinaryData login = AesLoginInfoMsg(accountName, password).pack();
        {
            std::lock_guard<OrderedMutex> lock(socketMutex);
            (void)loginSocket.sendAes(login, sessionKey);
        }
        postStatus(run, "established communication");
    }

    BinaryData response = loginSocket.rxAesWithTimeout(sessionKey, waits.responseWait);
    bool ok = false;
    // Held by shared_ptr, so the posted closure keeps it alive after this thread ends.
    auto answer = std::make_shared<AesLoginRespMsg>(response, &ok);
    if (!ok) {
        postStatus(run, "bad server response");
        return;
    }
    if (!answer->success) {
        postStatus(run, answer->failureText);
        return;
    }
    postStatus(run, "login succeeded");
    // The switch to character selection happens on the main thread, through pendingScreen.
    window->mailbox.post(this, run, [this, answer] {
        selectCharScreen.setup(answer->serverVersionMajor, answer->serverVersionMinor,
                               answer->serverVersionPatch, answer->noticeText, answer->characters);
        window->pendingScreen = &selectCharScreen;
    });
}

// period persists in the caller's float, and the setting is read only while it is zero or less.
// E.g. a setting of 0 gives 10, so the ping is due once timer reaches 10 seconds.
bool loginPingDue(float& period, const Timer& timer, const ConfigMgr& config) {
    if (period <= 0.0f) {
        // Non-finite text already reads as the default.
        const float configured = config.getFloat(ConfigKey::LOGIN_PING_PERIOD);
        period = configured > 0.0f ? configured : kDefaultPingPeriod;
    }
    return timer.getSeconds() >= period;
}
