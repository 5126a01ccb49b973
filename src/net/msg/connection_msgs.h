#pragma once

#include <cstdint>
#include <string>

#include "core/vec3d.h"
#include "net/msg/field_msg.h"

// Connection readiness, the hand-over to another game server, the popup,
// the two cape messages, the champion's cape purchase and the item upgrade.
// Every one carries Msg::id first.

// Opens a connection: the text and number a server handed out for it,
// returned unchanged. Sent plain.
class AesReadyForInitMsg : public FieldMsg<AesReadyForInitMsg, TYPE_AES_READY_FOR_INIT> {
public:
    AesReadyForInitMsg() = default;
    AesReadyForInitMsg(std::string text, uint16_t number)
        : initText(std::move(text)), initNumber(number) {}
    static FieldList fields();

    std::string initText;
    uint16_t initNumber = 0;
};

// Go to another game server and map. The port is the one field of the
// protocol that travels low byte first.
class AesHandoverMsg : public FieldMsg<AesHandoverMsg, TYPE_AES_HANDOVER> {
public:
    AesHandoverMsg() = default;
    AesHandoverMsg(std::string address, uint16_t port, uint16_t map, std::string noticeText,
                   std::string text, uint16_t number, float stamp);
    static FieldList fields();

    // Dotted IPv4 address of the new game server.
    std::string serverAddress;
    uint16_t serverPort = 0;
    // Map table id, 0 to 34.
    uint16_t mapId = 0;
    // Shown as a system message when not empty.
    std::string notice;
    std::string initText;
    uint16_t initNumber = 0;
    // A hand-over is applied only when its sender's last stamp is smaller.
    float handoverStamp = 0;
};

// A message box; the text may be up to 1000 bytes long.
class AesPopupMsg : public FieldMsg<AesPopupMsg, TYPE_AES_POPUP> {
public:
    static constexpr uint64_t kMaxText = 1000;

    AesPopupMsg() = default;
    explicit AesPopupMsg(std::string popupText) : text(std::move(popupText)) {}
    static FieldList fields();

    std::string text;
};

// Where the player-versus-player cape is and who holds it, with its damage
// factor and bonus. The position's height does not travel and reads as 0.
class AesPvpCapeMsg : public FieldMsg<AesPvpCapeMsg, TYPE_AES_PVP_CAPE> {
public:
    AesPvpCapeMsg() = default;
    AesPvpCapeMsg(const Vec3d& where, std::string holder, float factor, uint16_t bonus);
    static FieldList fields();

    Vec3d position{0, 0, 0};
    // Empty while the cape lies dropped.
    std::string holderName;
    float damageFactor = 0;
    uint16_t damageBonus = 0;
};

// The offer of the champion's cape.
class AesHeroCapeMsg : public FieldMsg<AesHeroCapeMsg, TYPE_AES_HERO_CAPE> {
public:
    AesHeroCapeMsg() = default;
    AesHeroCapeMsg(float factor, uint16_t bonus, uint16_t kills)
        : damageFactor(factor), damageBonus(bonus), requiredKills(kills) {}
    static FieldList fields();

    float damageFactor = 0;
    uint16_t damageBonus = 0;
    // Enemy kills needed for the cape.
    uint16_t requiredKills = 0;
};

// Takes the champion's cape for the kills; purchase is bit 0 of its byte.
class AesPurchaseHeroGearMsg
    : public FieldMsg<AesPurchaseHeroGearMsg, TYPE_AES_PURCHASE_HERO_GEAR> {
public:
    AesPurchaseHeroGearMsg() = default;
    explicit AesPurchaseHeroGearMsg(bool buy) : purchase(buy) {}
    static FieldList fields();

    bool purchase = false;
};

// Upgrade the item in a bag slot.
class AesReqUpgradeMsg : public FieldMsg<AesReqUpgradeMsg, TYPE_AES_REQ_UPGRADE> {
public:
    AesReqUpgradeMsg() = default;
    explicit AesReqUpgradeMsg(uint8_t slot) : bagSlot(slot) {}
    static FieldList fields();

    uint8_t bagSlot = 0;
};

// The outcome of an upgrade; upgraded is bit 0 of its byte.
class AesUpgradeResponseMsg : public FieldMsg<AesUpgradeResponseMsg, TYPE_AES_UPGRADE_RESPONSE> {
public:
    AesUpgradeResponseMsg() = default;
    AesUpgradeResponseMsg(bool done, std::string message)
        : upgraded(done), text(std::move(message)) {}
    static FieldList fields();

    bool upgraded = false;
    // Shown when not empty; a text containing "degrade" reports a lost level.
    std::string text;
};
