#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/binary_data.h"
#include "net/msg_type.h"
#include "net/net_test_support.h"
#include "net/private_rsa_key.h"
#include "net/public_rsa_key.h"
#include "net/socket.h"
#include "support/peer/python_peer.h"

// The server key packs the content kit writes (tools/keypacks): pack4.zla
// holds the login server's public key, pack6.zla the account server's, each
// the public half of a test key in test-keys/ at the project root. The Python
// peer plays the servers with the test keys' private halves: what it signs
// verifies with the pack's key as the client loads it, and what the client
// encrypts to the pack's key it decrypts.

namespace {

struct ServerPack {
    const char* server;
    const char* pack;
    const char* privateKey;
};

const ServerPack kLogin{"login", "pack4.zla", "login.pk8"};
const ServerPack kAccount{"account", "pack6.zla", "account.pk8"};

void PrintTo(const ServerPack& p, std::ostream* out) {
    *out << p.pack;
}

Bytes fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string packPath(const ServerPack& p) {
    return std::string(EQ_CONTENT_DIR) + p.pack;
}

// The pack's key as the client loads it: BinaryData::load, then the record.
PublicRsaKey packKey(const ServerPack& p, bool* ok) {
    BinaryData record;
    *ok = record.load(packPath(p));
    bool loaded = false;
    PublicRsaKey key(record, &loaded);
    *ok = *ok && loaded && key.canEncrypt();
    return key;
}

// The server's private key (PKCS #8 DER) in hex, as the peer takes it.
std::string serverKeyHex(const ServerPack& p) {
    return toHex(fileBytes(std::string(EQ_SOURCE_DIR) + "/test-keys/" + p.privateKey));
}

uint64_t big64(const Bytes& b, size_t at) {
    uint64_t v = 0;
    for (size_t i = 0; i < 8; ++i) {
        v = v << 8 | b.at(at + i);
    }
    return v;
}

// A record long enough for two RSA chunks.
BinaryData loginLikeRecord() {
    Bytes payload(300);
    for (size_t i = 0; i < payload.size(); ++i) {
        payload[i] = static_cast<uint8_t>(i * 7 + 3);
    }
    return recordOf(TYPE_RSA_LOGIN_INIT, payload);
}

TEST(KeyPackFile, eachPackIsOneUncompressedTypeTenRecordOfTwentyPlusDerBytes) {
    for (const ServerPack& p : {kLogin, kAccount}) {
        SCOPED_TRACE(p.pack);
        const Bytes file = fileBytes(packPath(p));
        ASSERT_GT(file.size(), 20u);
        const uint64_t derLength = uint64_t{file[16]} << 24 | uint64_t{file[17]} << 16 |
                                   uint64_t{file[18]} << 8 | file[19];
        EXPECT_EQ(file.size(), 20 + derLength);
        EXPECT_EQ(big64(file, 0), uint64_t{TYPE_PUBLIC_KEY});
        EXPECT_EQ(big64(file, 8), 4 + derLength);

        bool ok = false;
        const PublicRsaKey key = packKey(p, &ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(key.der.size, derLength);
        EXPECT_EQ(Bytes(key.der.data, key.der.data + key.der.size),
                  Bytes(file.begin() + 20, file.end()));
    }
}

TEST(KeyPackFile, theTwoPacksHoldDifferentKeys) {
    bool ok4 = false;
    bool ok6 = false;
    const PublicRsaKey login = packKey(kLogin, &ok4);
    const PublicRsaKey account = packKey(kAccount, &ok6);
    ASSERT_TRUE(ok4 && ok6);
    EXPECT_FALSE(login == account);
}

// One Python peer for the suite and one fresh client key pair, as the login
// and account screens make theirs.
class KeyPackPeerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        peer_ = new PythonPeer;
        client_ = new PrivateRsaKey(generateRandomKeyPair());
        clientPublic_ = new PublicRsaKey(getPub(*client_));
    }
    static void TearDownTestSuite() {
        delete peer_;
        delete clientPublic_;
        delete client_;
        peer_ = nullptr;
        clientPublic_ = nullptr;
        client_ = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(peer_->started()) << "the Python peer did not start";
        ASSERT_FALSE(clientPublic_->isEmpty());
    }

    // A block the peer encrypts to the client's key and signs with the key
    // of signer, decoded by the client with the pack's key as the verifier.
    BinaryData signedByPeerDecodedWith(const ServerPack& signer, const ServerPack& pack) {
        const std::string signKey = serverKeyHex(signer);
        EXPECT_NE(signKey, "") << "no test key " << signer.privateKey;
        const BinaryData record = loginLikeRecord();
        const std::vector<std::string> block =
            peer_->ask("rsa_enc " + toHex(clientPublic_->der.data, clientPublic_->der.size) + " " +
                       toHex(bytesOf(record)) + " " + signKey);
        EXPECT_EQ(block.at(0), "ok");
        bool ok = false;
        const PublicRsaKey verify = packKey(pack, &ok);
        EXPECT_TRUE(ok);
        Bytes bytes = fromHex(block.size() > 1 ? block[1] : "");
        return Socket::decodeRsa(bytes.data(), bytes.size(), *client_, &verify);
    }

    // The client's RSA layer (Socket::sendRsa) to the pack's key, signed with
    // the client's key when sign is set; the block as it goes on the wire.
    static std::string clientBlockTo(const ServerPack& pack, const BinaryData& record, bool sign) {
        bool ok = false;
        const PublicRsaKey receiver = packKey(pack, &ok);
        EXPECT_TRUE(ok);
        ScriptedSocket socket;
        EXPECT_EQ(socket.sendRsa(record, receiver, sign ? client_ : nullptr),
                  512u + (sign ? 256u : 0u));
        EXPECT_EQ(socket.frames.size(), 1u);
        if (socket.frames.empty()) {
            return "-";
        }
        const Bytes& frame = socket.frames[0];
        return toHex(Bytes(frame.begin() + 10, frame.end() - 2));
    }

    static inline PythonPeer* peer_ = nullptr;
    static inline PrivateRsaKey* client_ = nullptr;
    static inline PublicRsaKey* clientPublic_ = nullptr;
};

class KeyPackPeer : public KeyPackPeerTest, public ::testing::WithParamInterface<ServerPack> {};

TEST_P(KeyPackPeer, aBlockTheServerSignsVerifiesWithThePackKey) {
    const BinaryData got = signedByPeerDecodedWith(GetParam(), GetParam());
    EXPECT_EQ(got, loginLikeRecord());
}

TEST_P(KeyPackPeer, theServerDecryptsWhatTheClientEncryptsToThePackKey) {
    const BinaryData record = loginLikeRecord();
    const std::string want = "ok " + toHex(bytesOf(record));
    const std::string serverKey = serverKeyHex(GetParam());
    ASSERT_NE(serverKey, "") << "no test key " << GetParam().privateKey;

    const std::vector<std::string> plain =
        peer_->ask("rsa_dec " + serverKey + " - " + clientBlockTo(GetParam(), record, false));
    EXPECT_EQ(plain.at(0) + " " + (plain.size() > 1 ? plain[1] : ""), want);

    // Signed by the client, checked by the server with the client's key.
    const std::vector<std::string> checked = peer_->ask(
        "rsa_dec " + serverKey + " " + toHex(clientPublic_->der.data, clientPublic_->der.size) +
        " " + clientBlockTo(GetParam(), record, true));
    EXPECT_EQ(checked.at(0) + " " + (checked.size() > 1 ? checked[1] : ""), want);
}

INSTANTIATE_TEST_SUITE_P(Servers, KeyPackPeer, ::testing::Values(kLogin, kAccount),
                         [](const auto& i) { return std::string(i.param.server); });

// The packs stand for two servers: a block signed with one server's key is
// refused with the other's pack key.
using KeyPackCrossed = KeyPackPeerTest;

TEST_F(KeyPackCrossed, signedWithTheLoginKeyFailsWithTheAccountPackKey) {
    EXPECT_EQ(signedByPeerDecodedWith(kLogin, kAccount).getType(), uint64_t{TYPE_RSA_FAILURE});
}

TEST_F(KeyPackCrossed, signedWithTheAccountKeyFailsWithTheLoginPackKey) {
    EXPECT_EQ(signedByPeerDecodedWith(kAccount, kLogin).getType(), uint64_t{TYPE_RSA_FAILURE});
}

}  // namespace
