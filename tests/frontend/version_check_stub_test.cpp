/*
 * Drives the version check against a local HTTP stub. requestVersion resolves the host, connects,
 * sends the request and stores the handle in the socket. versionCheckStep is then called once per
 * frame and returns an UpdateNeed. It resets the socket to kNoNetHandle once the check ends by
 * reply, close, error or timeout. The tests cover good replies, a silent server timed out on the
 * manual clock, an early close, a reply with no version, a refused connection and an unresolvable
 * host. Every test is skipped unless webHostName is localhost.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "core/timer.h"
#include "frontend/frontend_test_support.h"
#include "frontend/version_check.h"
#include "support/common/manual_clock.h"

namespace {

// Steps the check the way the screen does, once per "frame", until it ends;
// the manual clock stands still, so only the reply can end it.
UpdateNeed stepUntilDone(NetHandle& socket, Timer& timer) {
    UpdateNeed need = UpdateNeed::None;
    // This allows at most 500 frames of 5 ms, about 2.5 s of real time. The loop stops as soon as
    // the socket is cleared. The last step's result is returned, or None if no step ran.
    for (int frame = 0; frame < 500 && socket != kNoNetHandle; ++frame) {
        need = versionCheckStep(socket, timer);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return need;
}

class VersionCheck : public ::testing::Test {
protected:
    void SetUp() override {
        if (webHostName() != "localhost") {
            GTEST_SKIP() << "the stub serves localhost only";
        }
    }
    // The silent-server test reaches the two-second limit only by advancing this clock, so only a
    // reply or a close can end the other tests.
    ManualClock clock;
    Timer timer;
    // Stays kNoNetHandle until requestVersion succeeds, and goes back to it when the check ends.
    NetHandle socket = kNoNetHandle;
};

struct StubCase {
    const char* name;
    std::string body;
    UpdateNeed need;
};

// The stub's body decides the result. 2.6.7 gives None, a higher patch gives Optional and a higher
// minor gives Required.
const StubCase kStubCases[] = {
    {"optional", "2.6.8\n", UpdateNeed::Optional},
    {"required", "2.7.0\n", UpdateNeed::Required},
    {"current", "2.6.7\n", UpdateNeed::None},
};

class VersionCheckReply : public VersionCheck, public ::testing::WithParamInterface<StubCase> {};

}  // namespace

TEST_P(VersionCheckReply, sendsTheRequestAndReadsTheUpdateFromTheReply) {
    HttpStub stub(HttpStub::Mode::Reply, HttpStub::versionReply(GetParam().body));
    ASSERT_TRUE(stub.listening());
    ::testing::internal::CaptureStderr();
    requestVersion(webHostName(), socket, timer);
    ASSERT_NE(socket, kNoNetHandle);
    EXPECT_EQ(stepUntilDone(socket, timer), GetParam().need);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(socket, kNoNetHandle);
    // The stub keeps the bytes it received, and they must equal versionRequestText for
    // "localhost".
    EXPECT_EQ(stub.request(), versionRequestText("localhost"));
}

INSTANTIATE_TEST_SUITE_P(Frontend, VersionCheckReply, ::testing::ValuesIn(kStubCases),
                         [](const auto& p) { return std::string(p.param.name); });

// The limit is strictly greater than 2000 ms. At 2000 ms the socket is still open, and at 2001 ms
// the step closes it and still returns None.
TEST_F(VersionCheck, givesASilentServerTwoSecondsAndNoMore) {
    HttpStub stub(HttpStub::Mode::Silent);
    ASSERT_TRUE(stub.listening());
    requestVersion(webHostName(), socket, timer);
    ASSERT_NE(socket, kNoNetHandle);
    EXPECT_EQ(versionCheckStep(socket, timer), UpdateNeed::None);
    EXPECT_NE(socket, kNoNetHandle);
    clock.advance(2000);
    EXPECT_EQ(versionCheckStep(socket, timer), UpdateNeed::None);
    EXPECT_NE(socket, kNoNetHandle) << "exactly 2 s is not yet past the limit";
    clock.advance(1);
    EXPECT_EQ(versionCheckStep(socket, timer), UpdateNeed::None);
    EXPECT_EQ(socket, kNoNetHandle);
}

TEST_F(VersionCheck, endsAtOnceWhenTheServerClosesWithoutAnswering) {
    HttpStub stub(HttpStub::Mode::Close);
    ASSERT_TRUE(stub.listening());
    ::testing::internal::CaptureStderr();
    requestVersion(webHostName(), socket, timer);
    stepUntilDone(socket, timer);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(socket, kNoNetHandle);
    // A reset instead of an orderly close is reported as a receive error.
    EXPECT_TRUE(err == "error websock was closed before receiving response\n" ||
                err.rfind("error receiving on websock: ", 0) == 0)
        << err;
}

TEST_F(VersionCheck, printsTheWholeReplyWhenItHoldsNoVersion) {
    // "2.6" has only one dot, so the check finds no version and returns None.
    const std::string reply = HttpStub::versionReply("2.6\n");
    HttpStub stub(HttpStub::Mode::Reply, reply);
    ASSERT_TRUE(stub.listening());
    ::testing::internal::CaptureStderr();
    requestVersion(webHostName(), socket, timer);
    EXPECT_EQ(stepUntilDone(socket, timer), UpdateNeed::None);
    // The whole reply on one line: its line ends escaped.
    std::string escaped;
    // Each CR becomes \x0d and each LF becomes \x0a, matching the escaped copy of the reply in the
    // error line.
    for (const char c : reply) {
        escaped += c == '\r' ? "\\x0d" : c == '\n' ? "\\x0a" : std::string(1, c);
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "error: version not found in websock response: " + escaped + "\n");
}

// No stub is started, so nothing listens and the connect fails inside requestVersion itself.
TEST_F(VersionCheck, reportsARefusedConnectionAndLeavesNothingPending) {
    ::testing::internal::CaptureStderr();
    requestVersion(webHostName(), socket, timer);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "error connecting to localhost: 10061 10035\n");
    EXPECT_EQ(socket, kNoNetHandle);
}

TEST_F(VersionCheck, reportsAHostThatDoesNotResolve) {
    ::testing::internal::CaptureStderr();
    // The .invalid top-level name is reserved and never resolves.
    requestVersion("no-such-host.invalid", socket, timer);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "error getting no-such-host.invalid IP\n");
    EXPECT_EQ(socket, kNoNetHandle);
}
