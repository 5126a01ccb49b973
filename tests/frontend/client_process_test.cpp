#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>

#include "frontend/client_process.h"
#include "frontend/frontend_test_support.h"
#include "platform/instance_lock.h"
#include "support/png/png_writer.h"

namespace {

// A start on a loaded machine (shader programs compiled in software, a
// sanitizer build) may take far longer than the usual two seconds.
constexpr double kStartSeconds = 90.0;
constexpr const char* kOneClientNotice = "Only 1 client can be run at a time";

bool hasLine(const std::string& text, const std::string& line) {
    return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

// The Exit button's centre in a window of the given size: the button spans
// x 0.6 to 0.9 and y 0.4 to 0.48 of the window, y counted upward.
int exitX(uint32_t width) {
    return static_cast<int>(0.75 * width);
}
int exitY(uint32_t height) {
    return static_cast<int>((1.0 - 0.44) * height);
}

// Pixels of the notice's bright red text inside the notice label (x 0.1 to
// 0.8, y 0.5 to 0.9 upward), and whether the body of the Exit button left of
// its caption is the button's dark red.
size_t noticeTextPixels(const WindowPicture& p) {
    size_t count = 0;
    for (auto y = static_cast<uint32_t>(0.1 * p.height); y < static_cast<uint32_t>(0.5 * p.height);
         ++y) {
        for (auto x = static_cast<uint32_t>(0.1 * p.width);
             x < static_cast<uint32_t>(0.8 * p.width); ++x) {
            const uint8_t* c = p.at(x, y);
            count += c[0] > 200 && c[1] < 60 && c[2] < 60 ? 1 : 0;
        }
    }
    return count;
}

bool showsExitButton(const WindowPicture& p) {
    const uint8_t* c =
        p.at(static_cast<uint32_t>(0.62 * p.width), static_cast<uint32_t>(0.56 * p.height));
    return c[0] > 60 && c[1] < 30 && c[2] < 30;
}

// Enough bright red in the notice label to be its text: a third of a
// percent of the window. The longer notice ("Only 1 client can be run at a
// time") is drawn with glyphs small enough to fit the label's width and
// covers about 0.46 % of a 1280 x 1024 window, "GAME OVER" much more.
bool showsNoticeText(const WindowPicture& p) {
    return noticeTextPixels(p) > p.width * p.height / 300;
}

bool showsTheNotice(const WindowPicture& p) {
    return showsNoticeText(p) && showsExitButton(p);
}

// The frames a loaded machine may take before the first one shows.
constexpr double kFirstFrameSeconds = 20.0;

// Clicks the Exit button until the client ends or the time is up, and gives
// its exit code. The window picks what lies under the pointer only in its
// frames, which a loaded machine (or a sanitizer build) may draw seconds
// apart, so a click can come before the button was picked and do nothing.
std::optional<int> exitThroughTheButton(ClientProcess& client, unsigned long window,
                                        const WindowPicture& picture) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        if (!clickInWindow(window, exitX(picture.width), exitY(picture.height))) {
            return std::nullopt;
        }
        if (auto code = client.waitForExit(3.0)) {
            return code;
        }
        if (std::chrono::steady_clock::now() > end) {
            return std::nullopt;
        }
    }
}

// Runs the built client in a private layout, with the login server's port
// pointed at a listener of the test.
class Client : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr) {
            GTEST_SKIP() << "needs an X display (run under xvfb-run)";
        }
        ASSERT_TRUE(std::filesystem::exists(std::string(EQ_BIN_DIR) + "emberquill"));
        ASSERT_NE(listener.port(), 0);
        layout.writeConfig("LOGIN_SERVER_INIT_PORT=" + std::to_string(listener.port()) + "\n");
    }

    // True while another holder has the client's single-instance lock.
    [[nodiscard]] bool lockHeld() const {
        const platform::InstanceLock probe(layout.lockFile());
        return probe.heldElsewhere();
    }

    ClientLayout layout;
    ReportListener listener;
};

}  // namespace

TEST_F(Client, showsTheNoticeReportsItOnceAndEndsWithExit) {
    ClientProcess client(layout, "first");
    const auto datagram = listener.waitForOne(kStartSeconds);
    ASSERT_TRUE(datagram.has_value()) << client.err();
    const auto report = decodeReport(*datagram);
    ASSERT_TRUE(report.has_value());
    EXPECT_FALSE(report->loaded);
    EXPECT_EQ(report->versionMajor, 2u);
    EXPECT_EQ(report->versionMinor, 6u);
    EXPECT_EQ(report->versionPatch, 7u);
    EXPECT_EQ(report->text, "GAME OVER");
    EXPECT_EQ(report->steamId, 0u);
    // Every frame runs the screen's update; none may report again.
    EXPECT_TRUE(listener.collect(2.0).empty());

    EXPECT_TRUE(std::regex_search(client.out(), std::regex("^Using GL version [^\n]+\n")))
        << client.out();
    EXPECT_TRUE(hasLine(client.err(), "GAME OVER")) << client.err();
    EXPECT_TRUE(lockHeld());

    const unsigned long window = findWindowOf(client.pid(), 10.0);
    ASSERT_NE(window, 0u);
    const auto picture = captureWindowWhen(window, showsTheNotice, kFirstFrameSeconds);
    ASSERT_TRUE(picture.has_value());
    EXPECT_GE(picture->width, 800u);
    EXPECT_GE(picture->height, 450u);
    EXPECT_TRUE(writePng("client.png", picture->width, picture->height, 3, picture->rgb.data()));
    EXPECT_TRUE(showsNoticeText(*picture)) << noticeTextPixels(*picture);
    EXPECT_TRUE(showsExitButton(*picture));

    EXPECT_EQ(exitThroughTheButton(client, window, *picture), 0) << client.err();
    EXPECT_FALSE(lockHeld());
}

// A lock file that cannot be made is no reason to refuse the start; the
// client says why it runs without the lock and starts as a single one does.
TEST_F(Client, startsAsUsualAndSaysWhyWhenTheLockFileCannotBeMade) {
    std::filesystem::create_directories(layout.lockFile());  // a folder in the lock's place
    ClientProcess client(layout, "client");
    const auto datagram = listener.waitForOne(kStartSeconds);
    ASSERT_TRUE(datagram.has_value()) << client.err();
    const auto report = decodeReport(*datagram);
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->text, "GAME OVER");
    EXPECT_TRUE(hasLine(client.err(), "error locking " + layout.lockFile() + ": Is a directory"))
        << client.err();
    EXPECT_TRUE(hasLine(client.err(), "GAME OVER")) << client.err();
}

TEST_F(Client, secondClientShowsTheOneClientNoticeAndLeavesTheLockToTheFirst) {
    ClientProcess first(layout, "first");
    const auto firstReport = listener.waitForOne(kStartSeconds);
    ASSERT_TRUE(firstReport.has_value()) << first.err();

    ASSERT_TRUE(lockHeld()) << "the first client holds the lock once it reports";

    ClientProcess second(layout, "second");
    const auto secondDatagram = listener.waitForOne(kStartSeconds);
    ASSERT_TRUE(secondDatagram.has_value()) << second.err();
    const auto secondReport = decodeReport(*secondDatagram);
    ASSERT_TRUE(secondReport.has_value());
    EXPECT_EQ(secondReport->text, kOneClientNotice) << "first: " << first.err();
    EXPECT_TRUE(hasLine(second.err(), kOneClientNotice)) << second.err();
    EXPECT_FALSE(hasLine(second.err(), "GAME OVER"));

    const unsigned long window = findWindowOf(second.pid(), 10.0);
    ASSERT_NE(window, 0u);
    const auto picture = captureWindowWhen(window, showsTheNotice, kFirstFrameSeconds);
    ASSERT_TRUE(picture.has_value());
    EXPECT_TRUE(writePng("second_client.png", picture->width, picture->height, 3,
                         picture->rgb.data()));
    EXPECT_TRUE(showsNoticeText(*picture)) << noticeTextPixels(*picture);
    EXPECT_TRUE(showsExitButton(*picture));
    EXPECT_EQ(exitThroughTheButton(second, window, *picture), 0) << second.err();

    EXPECT_TRUE(lockHeld()) << "the second client must not release the first one's lock";
    EXPECT_FALSE(first.waitForExit(0.2).has_value()) << "the first client keeps running";
}

namespace {

struct MissingPackCase {
    const char* name;
    const char* pack;
    int exitCode;
};

const MissingPackCase kMissingPackCases[] = {
    {"fonts", "pack2.zla", 556},
    {"shaders", "pack1.zla", 564},
};

class ClientWithoutPack : public ::testing::TestWithParam<MissingPackCase> {};

}  // namespace

TEST_P(ClientWithoutPack, endsWithThePackExitCodeWithoutWaitingForATerminal) {
    if (std::getenv("DISPLAY") == nullptr) {
        GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    }
    const ClientLayout layout({GetParam().pack});
    ClientProcess client(layout, "client");
    // The system keeps the low 8 bits of an exit code: 556 is seen as 44.
    EXPECT_EQ(client.waitForExit(kStartSeconds), GetParam().exitCode & 0xFF) << client.err();
    EXPECT_NE(client.err().find(GetParam().pack), std::string::npos) << client.err();
}

INSTANTIATE_TEST_SUITE_P(Frontend, ClientWithoutPack, ::testing::ValuesIn(kMissingPackCases),
                         [](const auto& p) { return std::string(p.param.name); });

namespace {

// Restores DISPLAY when the test ends, whatever its outcome.
class DisplayHidden {
public:
    DisplayHidden() : saved_(std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "") {
        unsetenv("DISPLAY");
    }
    ~DisplayHidden() {
        if (!saved_.empty()) {
            setenv("DISPLAY", saved_.c_str(), 1);
        }
    }
    DisplayHidden(const DisplayHidden&) = delete;
    DisplayHidden& operator=(const DisplayHidden&) = delete;

private:
    std::string saved_;
};

}  // namespace

// With no display the client must not run on unseen: it reports the window
// failure, ends with 0 and never takes the single-instance lock.
TEST(ClientWithoutDisplay, reportsTheWindowFailureAndEndsWithoutTakingTheLock) {
    const ClientLayout layout;
    std::optional<int> code;
    std::string out;
    std::string err;
    {
        const DisplayHidden hidden;
        ClientProcess client(layout, "client");
        code = client.waitForExit(kStartSeconds);
        out = client.out();
        err = client.err();
    }
    EXPECT_EQ(code, 0) << err;
    EXPECT_TRUE(hasLine(err, "Failed to create GL window")) << err;
    EXPECT_TRUE(hasLine(err, "failed to initialize window")) << err;
    EXPECT_EQ(out.find("Using GL version "), std::string::npos) << out;
    EXPECT_EQ(err.find("GAME OVER"), std::string::npos) << err;
    EXPECT_FALSE(std::filesystem::exists(layout.lockFile()));
}
