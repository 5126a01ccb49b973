/*
 * Builds the constant field tables of the connection, cape and upgrade messages, and each
 * message's fields() returns its table. Each table starts with id() and names the members read or
 * written in the order they travel. The tables live at namespace scope, so the lists handed out
 * stay valid for the whole run.
 */
#include "net/msg/connection_msgs.h"

#include <utility>

#include "net/msg/field_builders.h"

namespace {

using namespace field;

// Same initText-then-initNumber pair as at the end of kHandover, so both messages carry it in one
// form.
constexpr MsgField kReadyForInit[] = {
    id(),
    text<&AesReadyForInitMsg::initText>("initText"),
    u16<&AesReadyForInitMsg::initNumber>("initNumber"),
};

// portLowFirst sets the port apart from the u16 fields, which keep the usual byte order;
// handoverStamp travels last as f32.
constexpr MsgField kHandover[] = {
    id(),
    text<&AesHandoverMsg::serverAddress>("serverAddress"),
    portLowFirst<&AesHandoverMsg::serverPort>("serverPort"),
    u16<&AesHandoverMsg::mapId>("mapId"),
    text<&AesHandoverMsg::notice>("notice"),
    text<&AesHandoverMsg::initText>("initText"),
    u16<&AesHandoverMsg::initNumber>("initNumber"),
    f32<&AesHandoverMsg::handoverStamp>("handoverStamp"),
};

// Of this file's text fields, only this one is given a length bound, AesPopupMsg::kMaxText.
constexpr MsgField kPopup[] = {
    id(),
    text<&AesPopupMsg::text>("text", AesPopupMsg::kMaxText),
};

constexpr MsgField kPvpCape[] = {
    id(),
    vec3Parts<&AesPvpCapeMsg::position>("position", kX | kZ, NumberType::F64),
    text<&AesPvpCapeMsg::holderName>("holderName"),
    f32<&AesPvpCapeMsg::damageFactor>("damageFactor"),
    u16<&AesPvpCapeMsg::damageBonus>("damageBonus"),
};

constexpr MsgField kHeroCape[] = {
    id(),
    f32<&AesHeroCapeMsg::damageFactor>("damageFactor"),
    u16<&AesHeroCapeMsg::damageBonus>("damageBonus"),
    u16<&AesHeroCapeMsg::requiredKills>("requiredKills"),
};

// A single flag sits alone in a U8 flags field; the upgrade response below does the same.
constexpr FlagBit kPurchaseBits[] = {bit<&AesPurchaseHeroGearMsg::purchase>("purchase")};
constexpr MsgField kPurchaseHeroGear[] = {
    id(),
    flags("flags", NumberType::U8, kPurchaseBits),
};

constexpr MsgField kReqUpgrade[] = {
    id(),
    u8<&AesReqUpgradeMsg::bagSlot>("bagSlot"),
};

constexpr FlagBit kUpgradedBits[] = {bit<&AesUpgradeResponseMsg::upgraded>("upgraded")};
constexpr MsgField kUpgradeResponse[] = {
    id(),
    flags("flags", NumberType::U8, kUpgradedBits),
    text<&AesUpgradeResponseMsg::text>("text"),
};

}  // namespace

FieldList AesReadyForInitMsg::fields() {
    return kReadyForInit;
}

// The string arguments are moved into the members.
AesHandoverMsg::AesHandoverMsg(std::string address, uint16_t port, uint16_t map,
                               std::string noticeText, std::string text, uint16_t number,
                               float stamp)
    : serverAddress(std::move(address)),
      serverPort(port),
      mapId(map),
      notice(std::move(noticeText)),
      initText(std::move(text)),
      initNumber(number),
      handoverStamp(stamp) {}

FieldList AesHandoverMsg::fields() {
    return kHandover;
}

FieldList AesPopupMsg::fields() {
    return kPopup;
}

AesPvpCapeMsg::AesPvpCapeMsg(const Vec3d& where, std::string holder, float factor, uint16_t bonus)
    : position(where), holderName(std::move(holder)), damageFactor(factor), damageBonus(bonus) {}

FieldList AesPvpCapeMsg::fields() {
    return kPvpCape;
}

FieldList AesHeroCapeMsg::fields() {
    return kHeroCape;
}

FieldList AesPurchaseHeroGearMsg::fields() {
    return kPurchaseHeroGear;
}

FieldList AesReqUpgradeMsg::fields() {
    return kReqUpgrade;
}

FieldList AesUpgradeResponseMsg::fields() {
    return kUpgradeResponse;
}
