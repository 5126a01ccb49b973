// The character selection worker without a window: one receive cycle at a
// time, fed with what the AES layer hands out for a datagram, and the jobs
// it posts run by the test as the run loop would run them.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/binary_data.h"
#include "frontend/select_char_screen.h"
#include "frontend/selection_worker.h"
#include "gfx/camera.h"
#include "gfx/gl_window.h"
#include "net/aes_key.h"
#include "net/msg/ack_msgs.h"
#include "net/msg/connection_msgs.h"
#include "net/msg/login_msgs.h"
#include "net/msg_type.h"
#include "net/socket.h"
#include "net/socket_address.h"
#include "net/udp_socket.h"
#include "scene/map_table.h"
#include "support/common/manual_clock.h"
#include "support/common/private_data_home.h"
#include "world/player.h"

namespace {

const bool kAppDataIsolated = (usePrivateDataHome(), true);

const std::string kContentDir = EQ_CONTENT_DIR;
// The hand-over's map: one of the generated terrain pack.
constexpr uint16_t kHandoverMap = 28;

// The hand-over job enters the game screen's map.
bool mapsLoaded() {
    static const bool loaded = [] {
        loadTerrainPack(kContentDir + "pack5.zla");
        return terrainPackError.empty();
    }();
    return loaded;
}

// A character of the generated record kit, by file stem.
Player character(const std::string& stem) {
    BinaryData record(kContentDir + "records/" + stem + ".51.rec");
    Player p;
    EXPECT_TRUE(p.loadRecord(record)) << stem;
    return p;
}

// The screen that a logout returns to.
class BackScreen : public Screen {
public:
    using Screen::Screen;
    void onButtonClicked(LabelGfx* /*widget*/) override {}
    bool onEnterPressed() override { return false; }
};

// The status text a test starts from, to see whether a cycle touched it.
constexpr const char* kBefore = "before";

NetAddress addressOf(const UdpSocket& socket) {
    return socket.getLocalAddress();
}

// The selection screen as a login leaves it (Ann, Bram and Cora on the
// cards, loginSocket pointed at a stand-in server) and one worker for it
// whose cycles the test drives on its own thread.
class SelectionWorkerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kAppDataIsolated);
        ASSERT_TRUE(mapsLoaded());
        ASSERT_TRUE(server.bind("127.0.0.1", 0));
        ASSERT_TRUE(stranger.bind("127.0.0.1", 0));
        {
            const std::lock_guard lock(socketMutex);
            loginSocket.connectToAddress(addressOf(server));
        }
        setLoginSessionKey(key);
        screen = std::make_unique<SelectCharScreen>(&camera, &window, &back);
        screen->setup(2, 6, 7, "Emberquill test realm",
                      {character("ann"), character("bram"), character("cora")});
        screen->selectSlot(0);
        screen->statusText.setText(kBefore);
        worker.emplace(*screen, window.mailbox.beginRun(screen.get()), SelectionTimes{});
    }
    void TearDown() override {
        window.mailbox.discardAll();
        window.pendingScreen = nullptr;
    }

    // A cycle on a datagram that the AES layer decrypted.
    bool aes(const Msg& msg, const NetAddress& sender) {
        BinaryData record = msg.pack();
        BinaryData raw;
        return worker->cycle(record, raw, sender);
    }
    // A cycle on a datagram sent without the AES layer: what the layer
    // makes of its bytes, and the bytes as a plain record.
    bool plain(const Msg& msg, const NetAddress& sender) {
        BinaryData raw = msg.pack();
        std::vector<uint8_t> bytes(raw.buffer(), raw.buffer() + raw.fullSize());
        BinaryData record = Socket::decodeAes(bytes.data(), bytes.size(), key);
        EXPECT_EQ(record.getType(), TYPE_DECRYPT_FAILURE) << "plain bytes decrypt";
        return worker->cycle(record, raw, sender);
    }
    // A cycle in which nothing arrived.
    bool nothing() {
        BinaryData record(TYPE_TIMEOUT);
        BinaryData raw;
        return worker->cycle(record, raw, NetAddress{});
    }
    uint64_t runJobs() { return window.mailbox.drain(); }
    static NetAddress peer() {
        const std::lock_guard lock(socketMutex);
        return loginSocket.getPeer();
    }
    std::string status() const { return screen->statusText.getText(); }

    ManualClock ms;
    ControlledTimer clock;
    Camera camera{&clock, 0.0, 0.0, 10.0};
    GlWindow window{&camera, &clock};
    BackScreen back{&camera, &window};
    AesKey key;
    // loginSocket's peer, and a port the client was never told of.
    UdpSocket server;
    UdpSocket stranger;
    std::unique_ptr<SelectCharScreen> screen;
    std::optional<SelectionWorker> worker;
};

NakMsg nak(const std::string& text) {
    NakMsg m;
    m.text = text;
    return m;
}

AckMsg ack() {
    AckMsg m;
    m.text = "ok";
    return m;
}

AesHandoverMsg handover(uint16_t port) {
    AesHandoverMsg m("127.0.0.1", port, kHandoverMap, "", "enter", 9, 1.0f);
    m.id = 41;
    return m;
}

enum class Kind {
    Ack,
    Logout,
    Nak,
    Handover,
    Garbage,
};
enum class Layer { Aes, Plain };
enum class From { Peer, Stranger };
enum class Next { Stays, Returns, EntersGame };
enum class Pushed { Nothing, ForceLogout, FailedStart };

struct CycleCase {
    const char* name;
    Kind kind;
    Layer layer;
    From from;
    bool loggingOut;
    bool startSent;
    const char* nakText;
    // After the jobs ran: the status text (kBefore: untouched), the switch,
    // the sub-screen opened, the flags and whether the worker goes on.
    const char* status;
    Next next;
    Pushed pushed;
    bool loggingOutAfter;
    bool startSentAfter;
    bool goesOn;
};

constexpr const char* kAlready = "Ann is already logged in";
constexpr const char* kFull = "The server is full, try again later";

const CycleCase kCycleCases[] = {
    {"ackEndsALogout", Kind::Ack, Layer::Aes, From::Peer, true, false, "", "Logged out",
     Next::Returns, Pushed::Nothing, false, false, true},
    {"ackOtherwiseIsSuccess", Kind::Ack, Layer::Aes, From::Peer, false, false, "", "SUCCESS",
     Next::Stays, Pushed::Nothing, false, false, true},
    {"serverLogoutReturns", Kind::Logout, Layer::Aes, From::Peer, true, false, "", "Logged out",
     Next::Returns, Pushed::Nothing, false, false, true},
    {"alreadyLoggedInOffersForceLogout", Kind::Nak, Layer::Plain, From::Peer, false, true, kAlready,
     kAlready, Next::Stays, Pushed::ForceLogout, false, false, true},
    {"encryptedRefusalCountsToo", Kind::Nak, Layer::Aes, From::Stranger, false, true, kAlready,
     kAlready, Next::Stays, Pushed::ForceLogout, false, false, true},
    {"otherRefusalReportsFailedStart", Kind::Nak, Layer::Plain, From::Peer, false, true, kFull,
     kFull, Next::Stays, Pushed::FailedStart, false, false, true},
    {"refusalWithoutStartOnlyShows", Kind::Nak, Layer::Plain, From::Peer, false, false, kAlready,
     kAlready, Next::Stays, Pushed::Nothing, false, false, true},
    {"plainRefusalFromAnotherPortIsNothing", Kind::Nak, Layer::Plain, From::Stranger, false, true,
     kFull, kBefore, Next::Stays, Pushed::Nothing, false, true, true},
    {"plainAckIsIgnored", Kind::Ack, Layer::Plain, From::Peer, true, false, "", kBefore,
     Next::Stays, Pushed::Nothing, true, false, true},
    {"plainLogoutIsIgnored", Kind::Logout, Layer::Plain, From::Peer, true, false, "", kBefore,
     Next::Stays, Pushed::Nothing, true, false, true},
    {"plainHandoverIsIgnored", Kind::Handover, Layer::Plain, From::Peer, false, true, "", kBefore,
     Next::Stays, Pushed::Nothing, false, true, true},
    {"garbageFromThePeerIsNothing", Kind::Garbage, Layer::Plain, From::Peer, false, true, "",
     kBefore, Next::Stays, Pushed::Nothing, false, true, true},
    {"handoverEntersTheGame", Kind::Handover, Layer::Aes, From::Stranger, false, true, "",
     "Connected to server, loading map", Next::EntersGame, Pushed::Nothing, false, true, false},
};

class SelectionWorkerCycle : public SelectionWorkerTest,
                             public ::testing::WithParamInterface<CycleCase> {};

}  // namespace

TEST_P(SelectionWorkerCycle, changesTheScreenOnlyThroughItsJobs) {
    const CycleCase& c = GetParam();
    screen->loggingOut = c.loggingOut;
    screen->startSent = c.startSent;
    screen->selectedName = "Ann";
    const NetAddress sender = addressOf(c.from == From::Peer ? server : stranger);

    bool goesOn = true;
    switch (c.kind) {
        case Kind::Ack:
            goesOn = c.layer == Layer::Aes ? aes(ack(), sender) : plain(ack(), sender);
            break;
        case Kind::Logout:
            goesOn =
                c.layer == Layer::Aes ? aes(AesLogoutMsg(), sender) : plain(AesLogoutMsg(), sender);
            break;
        case Kind::Nak:
            goesOn =
                c.layer == Layer::Aes ? aes(nak(c.nakText), sender) : plain(nak(c.nakText), sender);
            break;
        case Kind::Handover: {
            const AesHandoverMsg m = handover(addressOf(server).port);
            goesOn = c.layer == Layer::Aes ? aes(m, sender) : plain(m, sender);
            break;
        }
        case Kind::Garbage: {
            BinaryData record(TYPE_DECRYPT_FAILURE);
            const uint8_t junk[] = {1, 2, 3, 4, 5};
            BinaryData raw(junk, sizeof junk);
            goesOn = worker->cycle(record, raw, sender);
            break;
        }
    }
    EXPECT_EQ(goesOn, c.goesOn);
    EXPECT_EQ(screen->loggingOut.load(), c.loggingOutAfter);
    EXPECT_EQ(screen->startSent.load(), c.startSentAfter);
    EXPECT_EQ(screen->threadStop.load(), !c.goesOn);

    // The worker itself changed nothing the main thread owns.
    EXPECT_EQ(status(), kBefore);
    EXPECT_EQ(window.pendingScreen.load(), nullptr);
    EXPECT_TRUE(screen->subScreens.empty());

    runJobs();
    EXPECT_EQ(status(), c.status);
    ScreenBase* expectedNext = nullptr;
    if (c.next == Next::Returns) {
        expectedNext = &back;
    } else if (c.next == Next::EntersGame) {
        expectedNext = &screen->gameScreen;
    }
    EXPECT_EQ(window.pendingScreen.load(), expectedNext);
    switch (c.pushed) {
        case Pushed::Nothing:
            EXPECT_TRUE(screen->subScreens.empty());
            break;
        case Pushed::ForceLogout:
            ASSERT_EQ(screen->subScreens.size(), 1u);
            EXPECT_EQ(screen->subScreens[0], &screen->forceLogoutScreen);
            EXPECT_EQ(screen->forceLogoutScreen.focusedWidget(),
                      &screen->forceLogoutScreen.noButton);
            EXPECT_FALSE(screen->forceLogoutScreen.finished);
            break;
        case Pushed::FailedStart:
            ASSERT_EQ(screen->subScreens.size(), 1u);
            EXPECT_EQ(screen->subScreens[0], &screen->failedStartScreen);
            EXPECT_EQ(screen->failedStartScreen.messageText.getText(), c.nakText);
            break;
    }
    if (c.next == Next::EntersGame) {
        EXPECT_TRUE(screen->gameScreen.connected);
        EXPECT_EQ(screen->gameScreen.player.name, "Ann");
    } else {
        EXPECT_FALSE(screen->gameScreen.connected);
    }
}

INSTANTIATE_TEST_SUITE_P(SelectionWorker, SelectionWorkerCycle, ::testing::ValuesIn(kCycleCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(SelectionWorkerTest, acknowledgesTheHandoverToItsSenderAndAnswersFromThereOn) {
    const AesHandoverMsg m = handover(addressOf(server).port);
    EXPECT_FALSE(aes(m, addressOf(stranger)));
    // The worker itself neither answers nor moves the peer: the job does
    // both, or nothing happens at all.
    EXPECT_EQ(peer(), addressOf(server));
    EXPECT_EQ(stranger.rxAesWithTimeout(key, 0.2).getType(), TYPE_TIMEOUT);

    runJobs();
    BinaryData got = stranger.rxAesWithTimeout(key, 2.0);
    ASSERT_EQ(got.getType(), TYPE_ACK_ID);
    AckIdMsg receipt;
    ASSERT_TRUE(receipt.unpack(got));
    EXPECT_EQ(receipt.ackedId, 41u);
    EXPECT_EQ(server.rxAesWithTimeout(key, 0.2).getType(), TYPE_TIMEOUT)
        << "nothing to the old peer";
    // The hand-over job points the game session at the server it names.
    EXPECT_EQ(peer(), makeAddress("127.0.0.1", addressOf(server).port));
}

// The screen gives up the worker's run as it leaves, before it joins the
// worker: a hand-over that the worker reads after that is not acted on at
// all. The peer stays, no receipt goes out (the server sends the hand-over
// again), nothing enters the world.
TEST_F(SelectionWorkerTest, aHandoverReadAfterTheRunEndedIsNotActedOn) {
    screen->startSent = true;
    screen->selectedName = "Ann";
    window.mailbox.endRun(screen.get());
    EXPECT_FALSE(aes(handover(addressOf(server).port), addressOf(stranger)));
    EXPECT_EQ(runJobs(), 0u);
    EXPECT_EQ(peer(), addressOf(server));
    EXPECT_EQ(stranger.rxAesWithTimeout(key, 0.3).getType(), TYPE_TIMEOUT);
    EXPECT_EQ(server.rxAesWithTimeout(key, 0.1).getType(), TYPE_TIMEOUT);
    EXPECT_EQ(window.pendingScreen.load(), nullptr);
    EXPECT_FALSE(screen->gameScreen.connected);
    EXPECT_EQ(status(), kBefore);
}

TEST_F(SelectionWorkerTest, aRefreshedListWithFewerCharactersClearsTheRestOfTheCards) {
    const AesLoginRespMsg refreshed(2, 6, 7, true, "Character deleted", "Emberquill test realm",
                                    {character("dain")});
    EXPECT_TRUE(aes(refreshed, addressOf(server)));
    EXPECT_EQ(screen->charSlots[1].nameLabel.getText(), "Bram") << "untouched before the job";

    runJobs();
    EXPECT_EQ(status(), "Character deleted");
    EXPECT_TRUE(screen->charSlots[0].hasCharacter);
    EXPECT_EQ(screen->charSlots[0].nameLabel.getText(), "Dain");
    for (size_t i = 1; i < SelectCharScreen::kSlotCount; ++i) {
        EXPECT_FALSE(screen->charSlots[i].hasCharacter) << i;
        EXPECT_EQ(screen->charSlots[i].nameLabel.getText(), "") << i;
        EXPECT_EQ(screen->charSlots[i].levelLabel.getText(), "") << i;
    }
    EXPECT_EQ(screen->markedName(), "Dain");

    // A plain list, from the server itself, changes nothing.
    const AesLoginRespMsg forged(2, 6, 7, true, "forged", "", {});
    EXPECT_TRUE(plain(forged, addressOf(server)));
    runJobs();
    EXPECT_EQ(screen->charSlots[0].nameLabel.getText(), "Dain");
    EXPECT_EQ(status(), "Character deleted");
}

TEST_F(SelectionWorkerTest, anUnansweredLogoutReturnsOnceTheGiveUpWaitHasPassed) {
    screen->loggingOut = true;
    EXPECT_TRUE(nothing());  // starts the wait
    ms.advance(690);
    EXPECT_TRUE(nothing());
    runJobs();
    EXPECT_EQ(window.pendingScreen.load(), nullptr) << "still within the wait";
    ms.advance(20);
    EXPECT_TRUE(nothing());
    runJobs();
    EXPECT_EQ(window.pendingScreen.load(), &back);
    EXPECT_FALSE(screen->loggingOut);
    EXPECT_EQ(status(), kBefore) << "a silent logout shows nothing";
}

TEST_F(SelectionWorkerTest, theStartWaitCountsWholeSecondsFromTheFirstEmptyReceive) {
    screen->startSent = true;
    ms.advance(5000);  // before the first empty receive: not counted
    EXPECT_TRUE(nothing());
    runJobs();
    EXPECT_EQ(status(), kBefore);
    ms.advance(300);
    EXPECT_TRUE(nothing());
    runJobs();
    EXPECT_EQ(status(), "Connecting to server...0");
    ms.advance(4200);
    EXPECT_TRUE(nothing());
    runJobs();
    EXPECT_EQ(status(), "Connecting to server...4");

    // Refused as already logged in; after the forced logout a new start
    // counts from zero again.
    EXPECT_TRUE(plain(nak(kAlready), addressOf(server)));
    EXPECT_TRUE(aes(ack(), addressOf(server)));
    runJobs();
    EXPECT_EQ(status(), "SUCCESS");
    screen->startSent = true;
    EXPECT_TRUE(nothing());
    ms.advance(1500);
    EXPECT_TRUE(nothing());
    runJobs();
    EXPECT_EQ(status(), "Connecting to server...1");
}

TEST_F(SelectionWorkerTest, postsNothingOnceItsRunHasEnded) {
    window.mailbox.endRun(screen.get());
    EXPECT_TRUE(aes(ack(), addressOf(server)));
    EXPECT_EQ(runJobs(), 0u);
    EXPECT_EQ(status(), kBefore);
}
