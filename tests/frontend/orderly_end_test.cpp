// The normal start asked to close (as its window's close button asks)
// while a front-end worker waits on the network: the login thread between
// the attempts of a login the server never answers, or an account reply
// thread in its one receive after Create. The end stops and joins the
// worker before the window and the sockets go, so the process exits 0
// within that worker's wait.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <ostream>
#include <string>

#include "frontend/client_pictures.h"
#include "frontend/client_process.h"

namespace {

using Clock = std::chrono::steady_clock;

// What the end takes besides the worker's wait: the run loop's last frame,
// the teardown of the shaders, textures and window, and the process's exit,
// with room for a sanitizer build on a loaded machine. Far below the
// hundred one-second attempts a login left running would go on for.
constexpr double kTeardownSeconds = 10.0;
// How long the test waits for the exit at all.
constexpr double kExitLimitSeconds = 120.0;

class OrderlyEnd;

struct OrderlyEndCase {
    const char* name;
    // The longest the worker can still wait once asked to stop: one
    // attempt's receive for the login thread, which looks at the stop
    // between attempts; the whole receive for a reply thread, which has
    // only the one and cannot be stopped in it.
    double workerWait;
    // Whether the worker's whole wait lies between Enter and the exit: a
    // reply thread's receive starts after Enter and is joined to its end,
    // while a login may be asked to stop between two attempts.
    bool waitsToTheEnd;
    // From the loaded initial screen to a worker waiting for an answer the
    // server never gives; sets enterPressed.
    void (OrderlyEnd::*startTheWorker)(unsigned long window, const WindowPicture& loaded);
};

void PrintTo(const OrderlyEndCase& c, std::ostream* out) {
    *out << c.name;
}

class OrderlyEnd : public StandInServersTest, public ::testing::WithParamInterface<OrderlyEndCase> {
protected:
    void SetUp() override {
        StandInServersTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        ASSERT_EQ(loginServer.askLine("init silent"), "ok");
        ASSERT_EQ(accountServer.askLine("create silent"), "ok");
    }

public:
    // Login on the login form (Enter in its name box): the login thread
    // sends its init and waits for the acknowledgement, again and again.
    void pressLogin(unsigned long window, const WindowPicture& loaded) {
        const auto form = clickUntil(window, loaded, 0.75, 0.64, showsLoginForm);
        ASSERT_TRUE(form && showsLoginForm(*form));
        ASSERT_TRUE(clickInWindow(window, windowX(*form, 0.5), windowY(*form, 0.64)));
        ASSERT_TRUE(movePointerAside(window, *form));
        enterPressed = Clock::now();
        ASSERT_TRUE(pressKey("Return"));
        EXPECT_EQ(waitForMessages(loginServer, "RsaLoginInitMsg", 1, 60, "init").rfind("ok ", 0),
                  0u);
    }

    // Create on the account form (Enter in its first box; the empty
    // passwords match): the reply thread waits for the server's answer.
    void pressCreate(unsigned long window, const WindowPicture& loaded) {
        const auto form = clickUntil(window, loaded, 0.75, 0.54, showsAccountForm);
        ASSERT_TRUE(form && showsAccountForm(*form));
        ASSERT_TRUE(clickInWindow(window, windowX(*form, 0.6), windowY(*form, 0.94)));
        ASSERT_TRUE(movePointerAside(window, *form));
        enterPressed = Clock::now();
        ASSERT_TRUE(pressKey("Return"));
        EXPECT_EQ(waitForMessages(accountServer, "RsaCreateAcctInitMsg", 1, 60), "ok 1");
    }

    Clock::time_point enterPressed;
};

const OrderlyEndCase kOrderlyEndCases[] = {
    {"loginWaitingForTheServer", 1.0, false, &OrderlyEnd::pressLogin},
    {"accountReplyPending", 5.0, true, &OrderlyEnd::pressCreate},
};

}  // namespace

TEST_P(OrderlyEnd, exitsWithZeroWithinTheWaitingWorkersWait) {
    ClientProcess client(layout, "client", ClientProgram::NormalStart);
    const unsigned long window = windowAside(client);
    ASSERT_NE(window, 0u) << client.err();
    const auto loaded = captureWindowServing({&loginServer, &accountServer}, window,
                                             showsTheLoadedScreen, kLoadSeconds);
    ASSERT_TRUE(loaded && showsTheLoadedScreen(*loaded)) << client.err();
    ASSERT_NO_FATAL_FAILURE((this->*GetParam().startTheWorker)(window, *loaded));
    ASSERT_FALSE(HasFailure()) << "the worker never asked the server";

    const auto asked = Clock::now();
    ASSERT_TRUE(askWindowToClose(window));
    const std::optional<int> code = client.waitForExit(kExitLimitSeconds);
    const auto ended = Clock::now();
    EXPECT_EQ(code, std::optional<int>(0)) << client.err();
    EXPECT_LT(std::chrono::duration<double>(ended - asked).count(),
              GetParam().workerWait + kTeardownSeconds)
        << client.err();
    if (GetParam().waitsToTheEnd) {
        EXPECT_GE(std::chrono::duration<double>(ended - enterPressed).count(),
                  GetParam().workerWait)
            << "the process ended while the worker was still in its receive";
    }
}

INSTANTIATE_TEST_SUITE_P(Frontend, OrderlyEnd, ::testing::ValuesIn(kOrderlyEndCases),
                         [](const auto& p) { return std::string(p.param.name); });
