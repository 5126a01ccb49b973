#pragma once

#include <cstdint>

#include "core/vec3d.h"
#include "net/msg/field_msg.h"

// The messages that keep the session's shared state alive: rain and wind,
// the keep-alive ping and an orderly logout. All but AesPingMsg carry
// Msg::id first.

// New rain intensity and wind; the wind is held in doubles and travels as
// three f32 (x, y, z).
class AesRainChangeMsg : public FieldMsg<AesRainChangeMsg, TYPE_AES_RAIN_CHANGE> {
public:
    AesRainChangeMsg() = default;
    AesRainChangeMsg(float rain, const Vec3d& windVector) : rainLevel(rain), wind(windVector) {}
    static FieldList fields();

    float rainLevel = 0;
    Vec3d wind{0, 0, 0};
};

// The keep-alive in both directions: the only game message without the id
// on the wire, 16 payload bytes.
class AesPingMsg : public FieldMsg<AesPingMsg, TYPE_AES_PING> {
public:
    AesPingMsg() = default;
    AesPingMsg(double seconds, uint64_t activity) : time(seconds), activityWord(activity) {}
    static FieldList fields();

    // From the server: a time in seconds; from the client: the session clock
    // when the last ping arrived (0 from the front-end screens).
    double time = 0;
    // From the client: the input-activity word; ignored when received.
    uint64_t activityWord = 0;
};

// The three messages of an orderly logout, the id alone each.
class AesLogoutRequestMsg : public FieldMsg<AesLogoutRequestMsg, TYPE_AES_LOGOUT_REQUEST> {
public:
    static FieldList fields();
};

class AesStopLogoutRequestMsg
    : public FieldMsg<AesStopLogoutRequestMsg, TYPE_AES_STOP_LOGOUT_REQUEST> {
public:
    static FieldList fields();
};

class AesLogoutStoppedMsg : public FieldMsg<AesLogoutStoppedMsg, TYPE_AES_LOGOUT_STOPPED> {
public:
    static FieldList fields();
};
