// The login in the whole client, run in this process from the normal
// start: the run loop drains what the login thread posts, the input comes
// through the window system, and login_server.py answers. Each test runs
// the client once (one content load per process).
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "core/config_mgr.h"
#include "frontend/client_start.h"
#include "frontend/initial_screen.h"
#include "frontend/login_screen.h"
#include "frontend/version_check.h"
#include "frontend_test_support.h"
#include "gfx/gl_window.h"
#include "platform/window/input_injection.h"
#include "platform/window/virtual_keys.h"
#include "support/common/private_data_home.h"
#include "support/peer/python_peer.h"

namespace {

const bool kAppDataIsolated = (usePrivateDataHome(), true);

// The client in this process. Its scenario runs on a thread of its own
// once the content is loaded and reaches the screens only through jobs it
// posts to the window's mailbox, which the run loop runs between frames.
class InProcessClient {
public:
    // Runs the client until the scenario has ended; the client's exit code.
    int run(const std::function<void(InProcessClient&)>& scenario) {
        std::thread driver;
        const int code = runClient("", [&](const ByteArray&) {
            window = currentWindow;
            initial = static_cast<InitialScreen*>(window->currentScreen);
            mailboxRun = window->mailbox.beginRun(this);
            driver = std::thread([this, &scenario] {
                scenario(*this);
                (void)onMain([this] {
                    window->quit();
                    return true;
                });
            });
        });
        if (driver.joinable()) {
            driver.join();
        }
        return code;
    }

    // Runs f on the main thread between two frames and gives its result;
    // nothing when the client did not get to it within 30 seconds.
    template <class F>
    auto onMain(F f) -> std::optional<decltype(f())> {
        auto done = std::make_shared<std::promise<decltype(f())>>();
        std::future<decltype(f())> result = done->get_future();
        if (!window->mailbox.post(this, mailboxRun, [f, done] { done->set_value(f()); })) {
            return std::nullopt;
        }
        if (result.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
            return std::nullopt;
        }
        return result.get();
    }

    // Asks the main thread every few frames until the test holds.
    bool waitUntil(const std::function<bool()>& test, double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            if (onMain(test).value_or(false)) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    [[nodiscard]] LoginScreen* login() const { return initial->loginScreen; }
    bool isCurrent(const ScreenBase* screen) const { return window->currentScreen == screen; }

    GlWindow* window = nullptr;
    InitialScreen* initial = nullptr;

private:
    MainThreadMailbox::Run mailboxRun = 0;
};

class LoginExchangeInProcess : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kAppDataIsolated);
        if (webHostName() != "localhost") {
            GTEST_SKIP() << "the stub serves localhost only";
        }
        ASSERT_TRUE(server.started());
        ASSERT_TRUE(web.listening());
        ConfigMgr* config = ConfigMgr::getInstance();
        config->setValue(ConfigKey::CONTENT_DIR, EQ_CONTENT_DIR, false);
        config->setValue(ConfigKey::LOGIN_SERVER_IP, "127.0.0.1", false);
        config->setValue(ConfigKey::LOGIN_SERVER_INIT_PORT, std::to_string(server.ports()[0]),
                         false);
        config->setValue(ConfigKey::FULL_SCREEN_EXCLUSIVE, "0", false);
        config->setValue(ConfigKey::WINDOWED_WIDTH, "800", false);
        config->setValue(ConfigKey::WINDOWED_HEIGHT, "450", false);
    }

    // From the initial screen to the login form, as its Login button does.
    void openTheLoginForm() {
        ASSERT_TRUE(client.onMain([this] {
            client.window->pendingScreen = client.login();
            return true;
        }));
        ASSERT_TRUE(client.waitUntil([this] { return client.isCurrent(client.login()); }, 30));
    }

    PythonPeer server{"login_server.py",
                      {std::string(EQ_SOURCE_DIR) + "/test-keys/login.pk8", EQ_CONTENT_DIR}};
    HttpStub web{HttpStub::Mode::Reply, HttpStub::versionReply("2.6.7\n")};
    InProcessClient client;
};

TEST_F(LoginExchangeInProcess, typedCredentialsLeadToTheCards) {
    ASSERT_EQ(server.askLine("response ann bram cora dain ann bram"), "ok");
    const int code = client.run([this](InProcessClient& c) {
        openTheLoginForm();
        // The account name box has the focus; Tab leads to the password and
        // Enter, with no button focused, is Login.
        ASSERT_TRUE(c.onMain([&c] {
            // A server slowed down by a loaded machine must not get the
            // init twice (see the login exchange's tests).
            c.login()->times.attemptWait = 3.0;
            using namespace input_injection;
            text("ann");
            key(vk::Tab, true);
            key(vk::Tab, false);
            text("open sesame");
            key(vk::Return, true);
            key(vk::Return, false);
            return true;
        }));
        SelectCharScreen* selection = &c.login()->selectCharScreen;
        ASSERT_TRUE(c.waitUntil([&] { return c.isCurrent(selection); }, 60));
        EXPECT_EQ(server.askLine("last AesLoginInfoMsg"),
                  "ok AesLoginInfoMsg userName=\"ann\" password=\"open sesame\"");
        const auto names = c.onMain([selection] {
            std::string all;
            for (const CharButtonGfx& slot : selection->charSlots) {
                all += slot.nameLabel.getText() + ",";
            }
            return all + selection->versionLabel.getText();
        });
        EXPECT_EQ(names, std::optional<std::string>("Ann,Bram,Cora,Dain,Server v2.6.7"));
    });
    EXPECT_EQ(code, 0);
}

TEST_F(LoginExchangeInProcess, cancelMidAttemptReturnsToTheInitialScreen) {
    ASSERT_EQ(server.askLine("init silent"), "ok");
    const int code = client.run([this](InProcessClient& c) {
        openTheLoginForm();
        ASSERT_TRUE(c.onMain([] {
            input_injection::key(vk::Return, true);
            input_injection::key(vk::Return, false);
            return true;
        }));
        // The attempt runs: the server has the init message.
        ASSERT_EQ(server.askLine("wait RsaLoginInitMsg 1 20 from=init"), "ok 1");
        ASSERT_TRUE(c.onMain([&c] {
            c.login()->onButtonClicked(&c.login()->cancelButton);
            return true;
        }));
        ASSERT_TRUE(c.waitUntil([&c] { return c.isCurrent(c.initial); }, 30));
        const auto state = c.onMain([&c] {
            return !c.login()->loginInProgress && c.login()->loginThreadHandle == nullptr;
        });
        EXPECT_EQ(state, std::optional<bool>(true)) << "the attempt ended and was joined";
    });
    EXPECT_EQ(code, 0);
}

}  // namespace
