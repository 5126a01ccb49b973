#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "net/msg/field_msg.h"

// The administrator's chat commands and their results. Each carries
// Msg::id first. Typed integers travel as their low bytes at the width of
// their field; the constructors narrow them.

// Moves the administrator: three typed numbers, their low 16 bits.
class AesTeleportRequestMsg : public FieldMsg<AesTeleportRequestMsg, TYPE_AES_TELEPORT_REQUEST> {
public:
    AesTeleportRequestMsg() = default;
    AesTeleportRequestMsg(uint32_t first, int32_t second, int32_t third)
        : number1(static_cast<uint16_t>(first)),
          number2(static_cast<uint16_t>(second)),
          number3(static_cast<uint16_t>(third)) {}
    static FieldList fields();

    uint16_t number1 = 0;
    uint16_t number2 = 0;
    uint16_t number3 = 0;
};

// The number typed after the unlock command.
class AesAdminUnlockMsg : public FieldMsg<AesAdminUnlockMsg, TYPE_AES_ADMIN_UNLOCK> {
public:
    AesAdminUnlockMsg() = default;
    explicit AesAdminUnlockMsg(uint64_t target) : targetId(target) {}
    static FieldList fields();

    uint64_t targetId = 0;
};

// Effects on the administrator's own character.
class AesAdminMsg : public FieldMsg<AesAdminMsg, TYPE_AES_ADMIN> {
public:
    AesAdminMsg() = default;
    AesAdminMsg(bool health, bool mana, bool stamina, bool hidden, bool criticals)
        : hp(health), mp(mana), sp(stamina), invisible(hidden), critical(criticals) {}
    static FieldList fields();

    bool hp = false;
    bool mp = false;
    bool sp = false;
    bool invisible = false;
    bool critical = false;
};

// The create command with its eight typed values, passed through to the
// server at the widths 8, 1, 2, 1, 4, 1, 4 and 1 bytes.
class AesAdminCreateMsg : public FieldMsg<AesAdminCreateMsg, TYPE_AES_ADMIN_CREATE> {
public:
    AesAdminCreateMsg() = default;
    AesAdminCreateMsg(uint64_t first, int32_t second, int32_t third, int32_t fourth, float fifth,
                      int32_t sixth, float seventh, int32_t eighth)
        : number1(first),
          number2(static_cast<uint8_t>(second)),
          number3(static_cast<uint16_t>(third)),
          number4(static_cast<uint8_t>(fourth)),
          number5(fifth),
          number6(static_cast<uint8_t>(sixth)),
          number7(seventh),
          number8(static_cast<uint8_t>(eighth)) {}
    static FieldList fields();

    uint64_t number1 = 0;
    uint8_t number2 = 0;
    uint16_t number3 = 0;
    uint8_t number4 = 0;
    float number5 = 0;
    uint8_t number6 = 0;
    float number7 = 0;
    uint8_t number8 = 0;
};

// Disconnects a player; the server answers with its result text.
class AesAdminKickMsg : public FieldMsg<AesAdminKickMsg, TYPE_AES_ADMIN_KICK> {
public:
    AesAdminKickMsg() = default;
    explicit AesAdminKickMsg(std::string player) : playerName(std::move(player)) {}
    static FieldList fields();

    std::string playerName;
    std::string detail;
    std::string resultText;
};

// Bans (true) or lifts the ban of a player.
class AesAdminBanMsg : public FieldMsg<AesAdminBanMsg, TYPE_AES_ADMIN_BAN> {
public:
    AesAdminBanMsg() = default;
    AesAdminBanMsg(std::string player, bool banned) : playerName(std::move(player)), ban(banned) {}
    static FieldList fields();

    std::string playerName;
    bool ban = false;
    std::string detail;
    std::string resultText;
};

// Renames a character.
class AesAdminNameChangeMsg : public FieldMsg<AesAdminNameChangeMsg, TYPE_AES_ADMIN_NAME_CHANGE> {
public:
    AesAdminNameChangeMsg() = default;
    AesAdminNameChangeMsg(std::string from, std::string to)
        : oldName(std::move(from)), newName(std::move(to)) {}
    static FieldList fields();

    std::string oldName;
    std::string newName;
    std::string detail;
    std::string resultText;
};

// Asks where a player is.
class AesAdminTrackMsg : public FieldMsg<AesAdminTrackMsg, TYPE_AES_ADMIN_TRACK> {
public:
    AesAdminTrackMsg() = default;
    explicit AesAdminTrackMsg(std::string player) : playerName(std::move(player)) {}
    static FieldList fields();

    std::string playerName;
};
