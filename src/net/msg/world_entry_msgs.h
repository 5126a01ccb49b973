#pragma once

#include <cstdint>

#include "core/vec3d.h"
#include "net/msg/field_msg.h"
#include "world/player.h"

// The messages that put the player into the world and keep the session's
// shared state alive: world entry, rain and wind, the keep-alive ping and an
// orderly logout. All but AesPingMsg carry Msg::id first.

// World entry: the day clock, light, rain, wind (held in doubles, sent as
// three f32) and the player's own record (type 51), which is loaded into the
// held player with Player::loadRecord only after every earlier field was
// read; a record it refuses fails the message.
class AesGameInitMsg : public FieldMsg<AesGameInitMsg, TYPE_AES_GAME_INIT> {
public:
    AesGameInitMsg() = default;
    AesGameInitMsg(float time, float speed, uint8_t morning, uint8_t morningHours, uint8_t evening,
                   uint8_t eveningHours, float light, float amplitude, float rain,
                   const Vec3d& windVector, const Player& own, uint8_t dailyLimit,
                   uint8_t interface1, uint8_t interface2);
    static FieldList fields();

    // Seconds since midnight of the world clock.
    float timeOfDay = 0;
    // World seconds per real second.
    float clockSpeed = 0;
    // Hours at which the light ramps begin, and their lengths in hours.
    uint8_t morningStart = 0;
    uint8_t morningLength = 0;
    uint8_t eveningStart = 0;
    uint8_t eveningLength = 0;
    // Daily quests a character may do per day.
    uint8_t dailyQuestLimit = 0;
    // Handed to the in-game interface, which keeps them.
    uint8_t interfaceValue1 = 0;
    uint8_t interfaceValue2 = 0;
    // Light outside the ramps, and the light added at full day.
    float baseLight = 0;
    float lightAmplitude = 0;
    float rainLevel = 0;
    Vec3d wind{0, 0, 0};
    Player player;
};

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
