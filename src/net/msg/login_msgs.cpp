/*
 * Defines one constexpr MsgField table per login-stage message, listing its fields in wire order
 * through the field builders and member pointers. Each class's fields() hands its table to the
 * generic FieldMsg machinery, which walks it to read, write, compare and print the message. The
 * constructors only store their arguments, so wire rules such as length bounds, boolean decoding
 * and nested-record loading live entirely in these tables. Tables that begin with id() put Msg::id
 * on the wire before the payload.
 */
#include "net/msg/login_msgs.h"

#include <utility>

#include "net/msg/field_builders.h"
#include "net/msg/entity_codecs.h"
#include "net/msg/key_codecs.h"
#include "net/socket_address.h"

namespace {

using namespace field;

// The digest's 1 to kMaxDigest bound is checked before clientKey is read. A 40-byte digest fails
// there, and the nested key is never reached.
constexpr MsgField kRsaLoginInit[] = {
    u32<&RsaLoginInitMsg::versionMajor>("versionMajor"),
    u32<&RsaLoginInitMsg::versionMinor>("versionMinor"),
    u32<&RsaLoginInitMsg::versionPatch>("versionPatch"),
    bytes<&RsaLoginInitMsg::contentDigest>("contentDigest", 1, RsaLoginInitMsg::kMaxDigest),
    nested<&RsaLoginInitMsg::clientKey>("clientKey", kPublicRsaKeyCodec),
};

// The session key comes first and is read through kAesKeyCodec, so the nested record is loaded
// into AesKey whatever type it carries.
constexpr MsgField kRsaLoginAck[] = {
    nested<&RsaLoginAckMsg::sessionKey>("sessionKey", kAesKeyCodec, true),
    u16<&RsaLoginAckMsg::port>("port"),
    text<&RsaLoginAckMsg::readyText>("readyText"),
    u16<&RsaLoginAckMsg::readyNumber>("readyNumber"),
};

// No id and no length rule: two strings, user name then password, with the password declared
// through secretText rather than text.
constexpr MsgField kAesLoginInfo[] = {
    text<&AesLoginInfoMsg::userName>("userName"),
    secretText<&AesLoginInfoMsg::password>("password"),
};

// Unlike the login init there is no content digest; the nested client key sits between the version
// triple and the account name, so moving it changes the wire layout.
constexpr MsgField kRsaCreateAcctInit[] = {
    u32<&RsaCreateAcctInitMsg::versionMajor>("versionMajor"),
    u32<&RsaCreateAcctInitMsg::versionMinor>("versionMinor"),
    u32<&RsaCreateAcctInitMsg::versionPatch>("versionPatch"),
    nested<&RsaCreateAcctInitMsg::clientKey>("clientKey", kPublicRsaKeyCodec),
    text<&RsaCreateAcctInitMsg::accountName>("accountName"),
    secretText<&RsaCreateAcctInitMsg::password>("password"),
    secretText<&RsaCreateAcctInitMsg::email>("email"),
    secretText<&RsaCreateAcctInitMsg::secretQuestion>("secretQuestion"),
    secretText<&RsaCreateAcctInitMsg::secretAnswer>("secretAnswer"),
};

// Under BoolRule::NonZero a success byte of 2 reads as true, the same as 1.
constexpr MsgField kRsaCreateAcctInitResp[] = {
    boolByte<&RsaCreateAcctInitRespMsg::success>("success", BoolRule::NonZero),
    text<&RsaCreateAcctInitRespMsg::text>("text"),
};

constexpr MsgField kRsaCreateAcctRobotCheck[] = {
    text<&RsaCreateAcctRobotCheckMsg::code>("code"),
};

using LoginResp = AesLoginRespMsg;
// Element layout of one character entry: a single nested own-player record read through
// kOwnPlayerCodec, with no id of its own.
constexpr MsgField kCharacter[] = {nestedElement("player", kOwnPlayerCodec)};
// The characters list has a U8 count limited to 0 to 255. With a count of 3 and a refused third
// record, the prefix is printed with index 2 and the read fails, leaving three players in the
// vector.
constexpr MsgField kAesLoginResp[] = {
    u32<&LoginResp::serverVersionMajor>("serverVersionMajor"),
    u32<&LoginResp::serverVersionMinor>("serverVersionMinor"),
    u32<&LoginResp::serverVersionPatch>("serverVersionPatch"),
    boolByte<&LoginResp::success>("success", BoolRule::NonZero),
    text<&LoginResp::failureText>("failureText"),
    text<&LoginResp::noticeText>("noticeText"),
    list<&LoginResp::characters>("characters", NumberType::U8, 0, 255, kCharacter,
                                 "login resp: failed to load p #"),
};

using Create = AesCreateCharacterMsg;
// Name first, then exactly eleven single bytes, in the same order as the constructor's parameters.
constexpr MsgField kAesCreateCharacter[] = {
    text<&Create::name>("name"),
    u8<&Create::gender>("gender"),
    u8<&Create::skinColour>("skinColour"),
    u8<&Create::hairStyle>("hairStyle"),
    u8<&Create::hairColour>("hairColour"),
    u8<&Create::underwearColour>("underwearColour"),
    u8<&Create::strength>("strength"),
    u8<&Create::vitality>("vitality"),
    u8<&Create::dexterity>("dexterity"),
    u8<&Create::magic>("magic"),
    u8<&Create::intelligence>("intelligence"),
    u8<&Create::charisma>("charisma"),
};

constexpr MsgField kAesDeleteCharRequest[] = {
    text<&AesDeleteCharRequestMsg::name>("name"),
};

constexpr MsgField kAesChangePassword[] = {
    secretText<&AesChangePasswordMsg::currentPassword>("currentPassword"),
    secretText<&AesChangePasswordMsg::newPassword>("newPassword"),
};

constexpr MsgField kAesStart[] = {
    text<&AesStartMsg::name>("name"),
};

// The id travels first; seconds follows as an f32.
constexpr MsgField kAesLogoutNotice[] = {
    id(),
    f32<&AesLogoutNoticeMsg::seconds>("seconds"),
};

// The id comes first, then texts and integers interleaved: two texts, two u8 flags, a third text,
// a u32 and a fourth text. Every width and position here must match the server.
constexpr MsgField kAesChatDistribute[] = {
    id(),
    text<&AesChatDistributeMsg::text1>("text1"),
    text<&AesChatDistributeMsg::text2>("text2"),
    u8<&AesChatDistributeMsg::flag1>("flag1"),
    u8<&AesChatDistributeMsg::flag2>("flag2"),
    text<&AesChatDistributeMsg::text3>("text3"),
    u32<&AesChatDistributeMsg::number>("number"),
    text<&AesChatDistributeMsg::text4>("text4"),
};

constexpr MsgField kAesPendingShutdown[] = {
    id(),
    text<&AesPendingShutdownMsg::text>("text"),
};

// No id: two strings only.
constexpr MsgField kMultiClient[] = {
    text<&MultiClientMsg::ownName>("ownName"),
    text<&MultiClientMsg::otherName>("otherName"),
};

// Ticket bytes bounded to 1 to kMaxTicket, followed by the 64-bit Steam id.
constexpr MsgField kAesSteamLogin[] = {
    bytes<&AesSteamLoginMsg::ticket>("ticket", 1, AesSteamLoginMsg::kMaxTicket, true),
    u64<&AesSteamLoginMsg::steamId>("steamId"),
};

}  // namespace

RsaLoginInitMsg::RsaLoginInitMsg(uint32_t major, uint32_t minor, uint32_t patch,
                                 const ByteArray& digest, const PublicRsaKey& key)
    : versionMajor(major),
      versionMinor(minor),
      versionPatch(patch),
      contentDigest(digest),
      clientKey(key) {}

FieldList RsaLoginInitMsg::fields() {
    return kRsaLoginInit;
}

// portFromText turns "7777" into 7777; text that is not a port leaves 0.
RsaLoginAckMsg::RsaLoginAckMsg(const AesKey& key, const std::string& portText, std::string text,
                               uint16_t number)
    : sessionKey(key),
      port(portFromText(portText)),
      readyText(std::move(text)),
      readyNumber(number) {}

FieldList RsaLoginAckMsg::fields() {
    return kRsaLoginAck;
}

AesLoginInfoMsg::AesLoginInfoMsg(std::string user, std::string pass)
    : userName(std::move(user)), password(std::move(pass)) {}

AesLoginRespMsg::AesLoginRespMsg(uint32_t major, uint32_t minor, uint32_t patch, bool succeeded,
                                 std::string failure, std::string notice,
                                 std::vector<Player> players)
    : serverVersionMajor(major),
      serverVersionMinor(minor),
      serverVersionPatch(patch),
      success(succeeded),
      failureText(std::move(failure)),
      noticeText(std::move(notice)),
      characters(std::move(players)) {}

FieldList AesLoginRespMsg::fields() {
    return kAesLoginResp;
}

FieldList AesLoginInfoMsg::fields() {
    return kAesLoginInfo;
}

RsaCreateAcctInitMsg::RsaCreateAcctInitMsg(uint32_t major, uint32_t minor, uint32_t patch,
                                           const PublicRsaKey& key, std::string account,
                                           std::string pass, std::string mail, std::string question,
                                           std::string answer)
    : versionMajor(major),
      versionMinor(minor),
      versionPatch(patch),
      clientKey(key),
      accountName(std::move(account)),
      password(std::move(pass)),
      email(std::move(mail)),
      secretQuestion(std::move(question)),
      secretAnswer(std::move(answer)) {}

FieldList RsaCreateAcctInitMsg::fields() {
    return kRsaCreateAcctInit;
}

RsaCreateAcctInitRespMsg::RsaCreateAcctInitRespMsg(bool succeeded, std::string message)
    : success(succeeded), text(std::move(message)) {}

FieldList RsaCreateAcctInitRespMsg::fields() {
    return kRsaCreateAcctInitResp;
}

RsaCreateAcctRobotCheckMsg::RsaCreateAcctRobotCheckMsg(std::string creationCode)
    : code(std::move(creationCode)) {}

FieldList RsaCreateAcctRobotCheckMsg::fields() {
    return kRsaCreateAcctRobotCheck;
}

AesCreateCharacterMsg::AesCreateCharacterMsg(std::string characterName, uint8_t genderByte,
                                             uint8_t skin, uint8_t style, uint8_t hair,
                                             uint8_t underwear, uint8_t str, uint8_t vit,
                                             uint8_t dex, uint8_t mag, uint8_t intel, uint8_t chr)
    : name(std::move(characterName)),
      gender(genderByte),
      skinColour(skin),
      hairStyle(style),
      hairColour(hair),
      underwearColour(underwear),
      strength(str),
      vitality(vit),
      dexterity(dex),
      magic(mag),
      intelligence(intel),
      charisma(chr) {}

FieldList AesCreateCharacterMsg::fields() {
    return kAesCreateCharacter;
}

// Calls the free readFields, which the :: qualifier reaches past this member of the same name,
// with this viewed as its Msg base. Any ReadResult other than Ok becomes false.
bool AesCreateCharacterMsg::readFields(BinaryData& record) {
    return ::readFields(static_cast<Msg*>(this), fields(), record) == ReadResult::Ok;
}

AesDeleteCharRequestMsg::AesDeleteCharRequestMsg(std::string characterName)
    : name(std::move(characterName)) {}

FieldList AesDeleteCharRequestMsg::fields() {
    return kAesDeleteCharRequest;
}

// An empty list: the message is its type alone, with no payload.
FieldList AesLogoutMsg::fields() {
    return {};
}

AesChangePasswordMsg::AesChangePasswordMsg(std::string current, std::string replacement)
    : currentPassword(std::move(current)), newPassword(std::move(replacement)) {}

FieldList AesChangePasswordMsg::fields() {
    return kAesChangePassword;
}

AesStartMsg::AesStartMsg(std::string characterName) : name(std::move(characterName)) {}

FieldList AesStartMsg::fields() {
    return kAesStart;
}

// Shares the kIdOnly table, so the id is the whole payload.
FieldList AesForceLogoutMsg::fields() {
    return kIdOnly;
}

// The double is narrowed to float here: 2.5 stays exact, while 0.1 rounds to the nearest float.
AesLogoutNoticeMsg::AesLogoutNoticeMsg(double secondsLeft)
    : seconds(static_cast<float>(secondsLeft)) {}

FieldList AesLogoutNoticeMsg::fields() {
    return kAesLogoutNotice;
}

AesChatDistributeMsg::AesChatDistributeMsg(std::string first, std::string second, uint8_t firstFlag,
                                           uint8_t secondFlag, std::string third, uint32_t value,
                                           std::string fourth)
    : text1(std::move(first)),
      text2(std::move(second)),
      flag1(firstFlag),
      flag2(secondFlag),
      text3(std::move(third)),
      number(value),
      text4(std::move(fourth)) {}

FieldList AesChatDistributeMsg::fields() {
    return kAesChatDistribute;
}

AesPendingShutdownMsg::AesPendingShutdownMsg(std::string announcement)
    : text(std::move(announcement)) {}

FieldList AesPendingShutdownMsg::fields() {
    return kAesPendingShutdown;
}

MultiClientMsg::MultiClientMsg(std::string own, std::string other)
    : ownName(std::move(own)), otherName(std::move(other)) {}

FieldList MultiClientMsg::fields() {
    return kMultiClient;
}

// The ticket is copied from ticketLength bytes at ticketBytes. The constructor checks no length;
// the 1 to kMaxTicket bound lives only in the field table.
AesSteamLoginMsg::AesSteamLoginMsg(const uint8_t* ticketBytes, uint64_t ticketLength,
                                   uint64_t steamUserId)
    : ticket(ticketBytes, ticketLength), steamId(steamUserId) {}

FieldList AesSteamLoginMsg::fields() {
    return kAesSteamLogin;
}
