#pragma once

#include <cstdint>
#include <string>

#include "core/binary_data.h"
#include "net/msg/login_msgs.h"
#include "platform/net/net_handle.h"

class ConfigMgr;
class Timer;

// The login exchange's waits and its count of attempts. Tests shorten the
// waits; the count is the protocol's.
struct LoginTimes {
    // One attempt's wait for the server's answer to the init message.
    double attemptWait = 1.0;
    uint64_t attempts = 100;
    double readyWait = 1.0;
    double responseWait = 5.0;
};

// What one received datagram means to the attempt loop.
enum class LoginReplyKind {
    // Nothing arrived, or a decoded message that is no acknowledgement:
    // the init message goes again.
    Silence,
    // The acknowledgement, in ack.
    Ack,
    // A refusal from the server, its text in text.
    Refusal,
    // An acknowledgement that does not unpack ("Bad1").
    BadAck,
    // Bytes that are neither, or anything undecodable from a sender other
    // than the server ("Bad2").
    Foreign,
    // A refusal that does not unpack ("Bad3").
    BadRefusal,
};

struct LoginReply {
    LoginReplyKind kind = LoginReplyKind::Silence;
    std::string text;
    RsaLoginAckMsg ack;
};

// The reply step of one attempt. record is what the RSA layer made of the
// datagram (63: nothing arrived; 183/184: not decodable, its bytes then in
// raw as a plain record), sender where it came from, server the socket's
// peer. Undecodable bytes are read only as a plain refusal, and only when
// they come from the server itself: a plain acknowledgement proves nothing
// and anyone can send a refusal.
[[nodiscard]] LoginReply readLoginReply(BinaryData& record, BinaryData& raw,
                                        const NetAddress& sender, const NetAddress& server);

// The refusals that mean the client itself is out of date: the login then
// offers the updater.
[[nodiscard]] bool isOutdatedClientRefusal(const std::string& text);
// The refusal that means the cached packs no longer match the server's.
inline constexpr const char* kStalePacksRefusal = "Versions mismatch, please re-download your client";

// Whether the selection screens' keep-alive ping to the login server is due:
// period seconds have passed on timer. A period of zero or less is first
// set from the ping setting, or to the default where the setting gives no
// positive number (zero would ping every frame).
[[nodiscard]] bool loginPingDue(float& period, const Timer& timer, const ConfigMgr& config);
