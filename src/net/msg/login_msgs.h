#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/byte_array.h"
#include "net/aes_key.h"
#include "net/msg/field_msg.h"
#include "net/public_rsa_key.h"
#include "world/player.h"

// The messages of the login, account-creation and character-selection
// conversations and the session notices. Apart from the five that travel
// with Msg::id first (AesForceLogoutMsg, AesLogoutNoticeMsg,
// AesChatDistributeMsg, AesPendingShutdownMsg), none carries the id. Each
// class's field list is its wire order; the comments name what differs from
// plain reading. The constructors taking (record, ok) build the receiving
// state, unpack the record and put the result in ok.

// The first message of a login, sent with the login server's public key.
// The digest's length must be 1 to 32 before anything after it is read.
class RsaLoginInitMsg : public FieldMsg<RsaLoginInitMsg, TYPE_RSA_LOGIN_INIT> {
public:
    static constexpr uint64_t kMaxDigest = 32;

    RsaLoginInitMsg() = default;
    RsaLoginInitMsg(uint32_t major, uint32_t minor, uint32_t patch, const ByteArray& digest,
                    const PublicRsaKey& key);
    RsaLoginInitMsg(BinaryData& record, bool* ok) { readRecord(record, ok); }
    static FieldList fields();

    uint32_t versionMajor = 0;
    uint32_t versionMinor = 0;
    uint32_t versionPatch = 0;
    // SHA-256 over the nine pack digests.
    ByteArray contentDigest;
    // The client's own key, with which the server encrypts its reply.
    PublicRsaKey clientKey;
};

// The login server's acceptance: the session key of all AES traffic that
// follows, the port for the rest of the session and the pair the client
// returns in its AesReadyForInitMsg.
class RsaLoginAckMsg : public FieldMsg<RsaLoginAckMsg, TYPE_RSA_LOGIN_ACK> {
public:
    // The session key starts as a fresh random key, which a read replaces.
    RsaLoginAckMsg() = default;
    // portText is parsed as a decimal port (0 when it is none).
    RsaLoginAckMsg(const AesKey& key, const std::string& portText, std::string text,
                   uint16_t number);
    RsaLoginAckMsg(BinaryData& record, bool* ok) { readRecord(record, ok); }
    static FieldList fields();

    AesKey sessionKey;
    uint16_t port = 0;
    std::string readyText;
    uint16_t readyNumber = 0;
};

// Password login, the fields as the user typed them.
class AesLoginInfoMsg : public FieldMsg<AesLoginInfoMsg, TYPE_AES_LOGIN_INFO> {
public:
    AesLoginInfoMsg() = default;
    AesLoginInfoMsg(std::string user, std::string pass);
    AesLoginInfoMsg(BinaryData& record, bool* ok) { readRecord(record, ok); }
    static FieldList fields();

    std::string userName;
    std::string password;
};

// The account-creation form, sent with the account server's public key.
class RsaCreateAcctInitMsg : public FieldMsg<RsaCreateAcctInitMsg, TYPE_RSA_CREATE_ACCT_INIT> {
public:
    RsaCreateAcctInitMsg() = default;
    RsaCreateAcctInitMsg(uint32_t major, uint32_t minor, uint32_t patch, const PublicRsaKey& key,
                         std::string account, std::string pass, std::string mail,
                         std::string question, std::string answer);
    RsaCreateAcctInitMsg(BinaryData& record, bool* ok) { readRecord(record, ok); }
    static FieldList fields();

    uint32_t versionMajor = 0;
    uint32_t versionMinor = 0;
    uint32_t versionPatch = 0;
    PublicRsaKey clientKey;
    std::string accountName;
    std::string password;
    std::string email;
    std::string secretQuestion;
    std::string secretAnswer;
};

// The account server's answer to the form; any non-zero success byte is
// success.
class RsaCreateAcctInitRespMsg
    : public FieldMsg<RsaCreateAcctInitRespMsg, TYPE_RSA_CREATE_ACCT_INIT_RESP> {
public:
    RsaCreateAcctInitRespMsg() = default;
    RsaCreateAcctInitRespMsg(bool succeeded, std::string message);
    RsaCreateAcctInitRespMsg(BinaryData& record, bool* ok) { readRecord(record, ok); }
    static FieldList fields();

    bool success = false;
    std::string text;
};

// The creation code that the user received by e-mail.
class RsaCreateAcctRobotCheckMsg
    : public FieldMsg<RsaCreateAcctRobotCheckMsg, TYPE_RSA_CREATE_ACCT_ROBOT_CHECK> {
public:
    RsaCreateAcctRobotCheckMsg() = default;
    explicit RsaCreateAcctRobotCheckMsg(std::string creationCode);
    RsaCreateAcctRobotCheckMsg(BinaryData& record, bool* ok) { readRecord(record, ok); }
    static FieldList fields();

    std::string code;
};

// The result of a login with the account's characters, each as its
// own-player record (type 51). The count is one byte, so at most 255
// characters travel. Reading appends a new player per record and loads it
// with Player::loadRecord; a record it refuses prints "login resp: failed to
// load p #" and the record's 0-based index on standard error and ends the
// reading with false, the characters before it staying in the list (and the
// refused one after them).
class AesLoginRespMsg : public FieldMsg<AesLoginRespMsg, TYPE_AES_LOGIN_RESP> {
public:
    AesLoginRespMsg() = default;
    AesLoginRespMsg(uint32_t major, uint32_t minor, uint32_t patch, bool succeeded,
                    std::string failure, std::string notice, std::vector<Player> players);
    AesLoginRespMsg(BinaryData& record, bool* ok) { readRecord(record, ok); }
    static FieldList fields();

    uint32_t serverVersionMajor = 0;
    uint32_t serverVersionMinor = 0;
    uint32_t serverVersionPatch = 0;
    // Any non-zero byte: the login succeeded.
    bool success = false;
    // Shown by the login screen when the login failed.
    std::string failureText;
    // Shown (in red) by the character-selection screen.
    std::string noticeText;
    std::vector<Player> characters;
};

// A new character: its name, five appearance bytes and the six starting
// statistics as single bytes in the order STR, VIT, DEX, MAG, INT, CHR.
class AesCreateCharacterMsg : public FieldMsg<AesCreateCharacterMsg, TYPE_AES_CREATE_CHARACTER> {
public:
    AesCreateCharacterMsg() = default;
    AesCreateCharacterMsg(std::string characterName, uint8_t genderByte, uint8_t skin,
                          uint8_t style, uint8_t hair, uint8_t underwear, uint8_t str, uint8_t vit,
                          uint8_t dex, uint8_t mag, uint8_t intel, uint8_t chr);
    AesCreateCharacterMsg(BinaryData& record, bool* ok) { readRecord(record, ok); }
    static FieldList fields();
    // The name and the eleven bytes from the read position, without the
    // rewind and type check of unpack.
    bool readFields(BinaryData& record);

    std::string name;
    uint8_t gender = 0;
    uint8_t skinColour = 0;
    uint8_t hairStyle = 0;
    uint8_t hairColour = 0;
    uint8_t underwearColour = 0;
    uint8_t strength = 0;
    uint8_t vitality = 0;
    uint8_t dexterity = 0;
    uint8_t magic = 0;
    uint8_t intelligence = 0;
    uint8_t charisma = 0;
};

// The character to delete.
class AesDeleteCharRequestMsg
    : public FieldMsg<AesDeleteCharRequestMsg, TYPE_AES_DELETE_CHAR_REQUEST> {
public:
    AesDeleteCharRequestMsg() = default;
    explicit AesDeleteCharRequestMsg(std::string characterName);
    AesDeleteCharRequestMsg(BinaryData& record, bool* ok) { readRecord(record, ok); }
    static FieldList fields();

    std::string name;
};

// Leaving the character selection, and the server's answer when the logout
// is done: no payload.
class AesLogoutMsg : public FieldMsg<AesLogoutMsg, TYPE_AES_LOGOUT> {
public:
    AesLogoutMsg() = default;
    AesLogoutMsg(BinaryData& record, bool* ok) { readRecord(record, ok); }
    static FieldList fields();
};

// A new password; the confirmation is not sent.
class AesChangePasswordMsg : public FieldMsg<AesChangePasswordMsg, TYPE_AES_CHANGE_PASSWORD> {
public:
    AesChangePasswordMsg() = default;
    AesChangePasswordMsg(std::string current, std::string replacement);
    AesChangePasswordMsg(BinaryData& record, bool* ok) { readRecord(record, ok); }
    static FieldList fields();

    std::string currentPassword;
    std::string newPassword;
};

// The character to play.
class AesStartMsg : public FieldMsg<AesStartMsg, TYPE_AES_START> {
public:
    AesStartMsg() = default;
    explicit AesStartMsg(std::string characterName);
    AesStartMsg(BinaryData& record, bool* ok) { readRecord(record, ok); }
    static FieldList fields();

    std::string name;
};

// Forces a character that is still logged in out of the game: the id alone.
class AesForceLogoutMsg : public FieldMsg<AesForceLogoutMsg, TYPE_AES_FORCE_LOGOUT> {
public:
    AesForceLogoutMsg() = default;
    AesForceLogoutMsg(BinaryData& record, bool* ok) { readRecord(record, ok); }
    static FieldList fields();
};

// The time until the server completes the player's logout.
class AesLogoutNoticeMsg : public FieldMsg<AesLogoutNoticeMsg, TYPE_AES_LOGOUT_NOTICE> {
public:
    AesLogoutNoticeMsg() = default;
    // Stored as a float, as it travels.
    explicit AesLogoutNoticeMsg(double secondsLeft);
    AesLogoutNoticeMsg(BinaryData& record, bool* ok) { readRecord(record, ok); }
    static FieldList fields();

    float seconds = 0;
};

// A server-side message that this client neither builds nor reads; only its
// wire order and widths are known.
class AesChatDistributeMsg : public FieldMsg<AesChatDistributeMsg, TYPE_AES_CHAT_DISTRIBUTE> {
public:
    AesChatDistributeMsg() = default;
    AesChatDistributeMsg(std::string first, std::string second, uint8_t firstFlag,
                         uint8_t secondFlag, std::string third, uint32_t value, std::string fourth);
    static FieldList fields();

    std::string text1;
    std::string text2;
    uint8_t flag1 = 0;
    uint8_t flag2 = 0;
    std::string text3;
    uint32_t number = 0;
    std::string text4;
};

// The server's shutdown announcement.
class AesPendingShutdownMsg : public FieldMsg<AesPendingShutdownMsg, TYPE_AES_PENDING_SHUTDOWN> {
public:
    AesPendingShutdownMsg() = default;
    explicit AesPendingShutdownMsg(std::string announcement);
    static FieldList fields();

    std::string text;
};

// Reports, on entering the world, a character whose marker file another
// running client still holds open. Sent plain.
class MultiClientMsg : public FieldMsg<MultiClientMsg, TYPE_MULTI_CLIENT> {
public:
    MultiClientMsg() = default;
    MultiClientMsg(std::string own, std::string other);
    static FieldList fields();

    std::string ownName;
    std::string otherName;
};

// Login with a Steam encrypted application ticket of 1 to 5000 bytes.
class AesSteamLoginMsg : public FieldMsg<AesSteamLoginMsg, TYPE_AES_STEAM_LOGIN> {
public:
    static constexpr uint64_t kMaxTicket = 5000;

    AesSteamLoginMsg() = default;
    AesSteamLoginMsg(const uint8_t* ticketBytes, uint64_t ticketLength, uint64_t steamUserId);
    static FieldList fields();

    ByteArray ticket;
    uint64_t steamId = 0;
};
