// The ".gfxcfg" markers of characters in play, in the process's own data
// folder. Another client's marker is held by a helper process (`flock -x`),
// as a second client would hold it: the instance lock bars a second client
// on one data folder. Reports to the login server reach a listener here.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "audio/sound_fixture.h"
#include "core/config_mgr.h"
#include "core/file_utils.h"
#include "gfx/camera.h"
#include "gfx/gl_window.h"
#include "net/aes_key.h"
#include "net/msg/connection_msgs.h"
#include "net/msg/login_msgs.h"
#include "net/msg/world_entry_msgs.h"
#include "net/socket_address.h"
#include "net/udp_socket.h"
#include "platform/file_lock.h"
#include "scene/environment.h"
#include "return_screen.h"
#include "session/game_screen.h"
#include "support/common/private_data_home.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

const bool kAppDataIsolated = (usePrivateDataHome(), true);

// A file locked by another process, as a running client holds its marker:
// `flock -x FILE sleep 30` in a process group of its own, ended with it.
class HeldByAnotherProcess {
public:
    explicit HeldByAnotherProcess(const std::string& path) {
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
        std::string flock = "flock";
        std::string exclusive = "-x";
        std::string file = path;
        std::string sleep = "sleep";
        std::string seconds = "30";
        char* argv[] = {flock.data(), exclusive.data(), file.data(), sleep.data(),
                        seconds.data(), nullptr};
        if (posix_spawnp(&pid_, "flock", nullptr, &attributes, argv, environ) != 0) {
            pid_ = -1;
        }
        posix_spawnattr_destroy(&attributes);
        // Held once our own attempt finds it taken.
        for (int i = 0; i < 500 && pid_ > 0; ++i) {
            const int handle = platform::lockFileExclusive(path);
            if (handle < 0) {
                held_ = true;
                break;
            }
            platform::releaseFileLock(handle);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~HeldByAnotherProcess() {
        if (pid_ > 0) {
            ::kill(-pid_, SIGKILL);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }
    HeldByAnotherProcess(const HeldByAnotherProcess&) = delete;
    HeldByAnotherProcess& operator=(const HeldByAnotherProcess&) = delete;

    [[nodiscard]] bool held() const { return held_; }

private:
    pid_t pid_ = -1;
    bool held_ = false;
};

std::string contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

// Every path under a folder, relative to it, folders included.
std::set<std::string> treeOf(const std::string& root) {
    std::set<std::string> paths;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        paths.insert(fs::relative(it->path(), root).string());
    }
    return paths;
}

class SessionMarker : public SoundFixture {
protected:
    void SetUp() override {
        SoundFixture::SetUp();
        ASSERT_TRUE(kAppDataIsolated);
        startEngine();
        folder = appDataPath();
        ASSERT_TRUE(loginServer.bind("127.0.0.1", 0));
        ASSERT_TRUE(gameServer.bind("127.0.0.1", 0));
        ConfigMgr* config = ConfigMgr::getInstance();
        config->setValue(ConfigKey::LOGIN_SERVER_IP, "127.0.0.1", false);
        config->setValue(ConfigKey::LOGIN_SERVER_INIT_PORT,
                         std::to_string(getPort(loginServer.getLocalAddress())), false);
        {
            const std::lock_guard lock(socketMutex);
            loginSocket.connectToAddress(gameServer.getLocalAddress());
        }
        setLoginSessionKey(key);
        game = std::make_unique<GameScreen>(&camera, &window, &returnTo);
        game->environment = Environment::instance();
        clearFolder();
    }

    void TearDown() override {
        game.reset();
        clearFolder();
        SoundFixture::TearDown();
    }

    // Everything but the folder's own files from other tests' start-up.
    void clearFolder() {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(folder, ec)) {
            fs::remove_all(entry.path(), ec);
        }
    }

    void handoverAs(const std::string& name) {
        game->handover(AesHandoverMsg("127.0.0.1", getPort(gameServer.getLocalAddress()), 28, "",
                                      "", 1, 1.0f),
                       name);
    }

    // The reports that reached the login server, as (own, other) names.
    std::vector<std::pair<std::string, std::string>> reports() {
        std::vector<std::pair<std::string, std::string>> got;
        for (;;) {
            BinaryData record = loginServer.rxPlainWithTimeout(0.3);
            if (record.getType() != TYPE_MULTI_CLIENT) {
                return got;
            }
            MultiClientMsg msg;
            EXPECT_TRUE(msg.unpack(record));
            got.emplace_back(msg.ownName, msg.otherName);
        }
    }

    [[nodiscard]] bool exists(const std::string& name) const {
        std::error_code ec;
        return fs::exists(fs::symlink_status(folder + name, ec));
    }

    ControlledTimer clock;
    Camera camera{&clock, 0.0, 0.0, 10.0};
    GlWindow window{&camera, &clock};
    ReturnScreen returnTo{&camera, &window};
    AesKey key;
    UdpSocket loginServer;
    UdpSocket gameServer;
    std::string folder;
    std::unique_ptr<GameScreen> game;
};

TEST_F(SessionMarker, theOwnMarkerIsHeldFromEntryToLeaving) {
    handoverAs("Ann");
    game->onEnter();
    const std::string marker = folder + ".Ann.gfxcfg";
    const std::string first = contentOf(marker);
    EXPECT_EQ(first.size(), 80u) << "20 values of 32 bits";
    EXPECT_NE(first, std::string(80, '\0'));
    EXPECT_EQ(platform::lockFileExclusive(marker), -1) << "another client could take it";
    EXPECT_EQ(platform::removeFileUnlessLocked(marker), platform::LockedRemoval::HeldElsewhere);
    game->onLeave();
    EXPECT_FALSE(exists(".Ann.gfxcfg"));

    game->onEnter();
    EXPECT_EQ(contentOf(marker).size(), 80u);
    EXPECT_NE(contentOf(marker), first) << "fresh values each entry";
    game->onLeave();
    EXPECT_FALSE(exists(".Ann.gfxcfg"));
    EXPECT_TRUE(reports().empty());
}

struct OtherMarkerCase {
    const char* name;
    const char* other;  // the character of the other marker
    bool held;          // by a running client, else left by a crashed one
    std::vector<std::pair<std::string, std::string>> reports;
    bool otherStays;
    bool ownMarker;
};

class SessionMarkerOther : public SessionMarker,
                           public ::testing::WithParamInterface<OtherMarkerCase> {};

// A marker held by a running client is reported once and left alone; one
// left by a crashed client goes silently.
TEST_P(SessionMarkerOther, reportsHeldMarkersAndDeletesStaleOnes) {
    const OtherMarkerCase& c = GetParam();
    const std::string other = folder + "." + c.other + ".gfxcfg";
    writeFile(other, "the other client's");
    std::unique_ptr<HeldByAnotherProcess> holder;
    if (c.held) {
        holder = std::make_unique<HeldByAnotherProcess>(other);
        ASSERT_TRUE(holder->held()) << "flock did not take the file";
    }
    handoverAs("Ann");

    testing::internal::CaptureStderr();
    game->onEnter();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(reports(), c.reports);
    EXPECT_EQ(exists("." + std::string(c.other) + ".gfxcfg"), c.otherStays);
    if (c.otherStays) {
        EXPECT_EQ(contentOf(other), "the other client's");
    }
    const std::string own = folder + ".Ann.gfxcfg";
    if (c.ownMarker) {
        EXPECT_EQ(contentOf(own).size(), 80u);
        EXPECT_EQ(err, "");
    } else {
        EXPECT_EQ(err, "error opening file " + own + "\n");
    }

    game->onLeave();
    EXPECT_EQ(exists("." + std::string(c.other) + ".gfxcfg"), c.otherStays);
    if (c.otherStays) {
        EXPECT_EQ(contentOf(other), "the other client's") << "leaving took another's marker";
    }
    if (c.ownMarker) {
        EXPECT_FALSE(exists(".Ann.gfxcfg"));
    }
}

const OtherMarkerCase kOtherMarkerCases[] = {
    {"sameCharacterInPlay", "Ann", true, {{"Ann", "Ann"}}, true, false},
    {"otherCharacterInPlay", "Bob", true, {{"Ann", "Bob"}}, true, true},
    {"crashedClientsMarker", "Bob", false, {}, false, true},
};

INSTANTIATE_TEST_SUITE_P(Session, SessionMarkerOther, ::testing::ValuesIn(kOtherMarkerCases),
                         [](const auto& i) { return std::string(i.param.name); });

// A marker is a regular file whose name begins with "." and holds ".gfxcfg"
// after at least one more character; nothing else in the folder, nor what a
// link there points to, is touched.
TEST_F(SessionMarker, probingTouchesOnlyMarkerFiles) {
    const std::string outside = fs::path(folder).parent_path().parent_path().string() + "/kept";
    writeFile(outside, "outside");
    for (const char* name : {".gfxcfg", "..gfxcfg", "x.gfxcfg", "Bob.gfxcfg", ".x"}) {
        writeFile(folder + name, "not a marker");
    }
    fs::create_directory(folder + ".dir.gfxcfg");
    fs::create_symlink(outside, folder + ".link.gfxcfg");
    ASSERT_EQ(::mkfifo((folder + ".fifo.gfxcfg").c_str(), 0600), 0);
    const std::set<std::string> before = treeOf(folder);
    handoverAs("Ann");

    game->onEnter();
    std::set<std::string> during = before;
    during.insert(".Ann.gfxcfg");
    EXPECT_EQ(treeOf(folder), during);
    EXPECT_EQ(contentOf(outside), "outside");
    EXPECT_TRUE(reports().empty());
    game->onLeave();
    EXPECT_EQ(treeOf(folder), before);
}

struct NameCase {
    const char* name;
    const char* character;
    const char* marker;  // empty: refused
};

class SessionMarkerName : public SessionMarker, public ::testing::WithParamInterface<NameCase> {};

// A character name reaches the file system only when it names a file in
// the data folder: a refused name means no marker and one line, and play
// goes on.
TEST_P(SessionMarkerName, touchesNothingOutsideTheDataFolder) {
    const NameCase& c = GetParam();
    // Folders a path built from the name could lead into.
    fs::create_directory(folder + "...");
    fs::create_directory(folder + ".a");
    const std::string root = fs::path(folder).parent_path().parent_path().string();
    const std::set<std::string> before = treeOf(root);
    handoverAs(c.character);

    testing::internal::CaptureStderr();
    game->onEnter();
    const std::string err = testing::internal::GetCapturedStderr();
    std::set<std::string> during = before;
    const std::string marker = c.marker;
    if (!marker.empty()) {
        during.insert(fs::relative(folder + marker, root).string());
        EXPECT_EQ(err, "");
    } else {
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
    EXPECT_EQ(treeOf(root), during);
    EXPECT_NE(game->receiveThreadHandle, nullptr) << "play goes on";

    game->onLeave();
    EXPECT_EQ(treeOf(root), before);
}

const NameCase kNameCases[] = {
    {"onlyTheSuffix", ".gfxcfg", "..gfxcfg.gfxcfg"},
    {"endingInTheSuffix", "x.gfxcfg", ".x.gfxcfg.gfxcfg"},
    {"parentFolder", "../e", ""},
    {"intoAFolder", "a/b", ""},
    {"outOfTheDataFolder", "/../e", ""},
    {"backslash", "a\\b", ""},
    {"lineEnd", "a\nb", ""},
    {"notAscii", "\xc3\xa9", ""},
};

INSTANTIATE_TEST_SUITE_P(Session, SessionMarkerName, ::testing::ValuesIn(kNameCases),
                         [](const auto& i) { return std::string(i.param.name); });

// World entry may give the player another name than the hand-over did; the
// marker made at entry is the one that goes.
TEST_F(SessionMarker, aPlayerRenamedByWorldEntryLeavesNoMarker) {
    const std::string file = folder + "zed.rec";
    const std::string command = std::string(EQ_RECORDS_GEN) + " --record 51 " + file +
                                " name=Zed x=40 z=45 >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    BinaryData record(file);
    bool ok = false;
    const Player zed(record, ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(zed.name, "Zed");
    fs::remove(file);
    const AesGameInitMsg init(0.0f, 1.0f, 4, 5, 18, 3, 1.0f, 0.0f, 0.0f, Vec3d(0, 0, 0), zed, 1,
                              0, 0);
    handoverAs("Ann");
    game->onEnter();
    ASSERT_TRUE(exists(".Ann.gfxcfg"));

    std::thread([&] { game->applyGameInit(init); }).join();
    EXPECT_EQ(game->player.name, "Zed");
    game->onLeave();

    EXPECT_FALSE(exists(".Ann.gfxcfg"));
    EXPECT_FALSE(exists(".Zed.gfxcfg"));
}

}  // namespace
