#pragma once

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/binary_data.h"
#include "core/byte_array.h"
#include "core/config_mgr.h"
#include "core/timer.h"
#include "gfx/camera.h"
#include "gfx/font.h"
#include "gfx/gl_window.h"
#include "net/aes_key.h"
#include "net/msg/connection_msgs.h"
#include "net/msg/login_msgs.h"
#include "net/msg_type.h"
#include "net/private_rsa_key.h"
#include "net/public_rsa_key.h"
#include "net/udp_socket.h"
#include "support/common/private_data_home.h"
#include "support/peer/hex_text.h"
#include "support/peer/python_peer.h"
#include "support/png/png_writer.h"
#include "support/world/world_scene.h"
#include "ui/screen.h"

inline const bool kAppDataIsolated = (usePrivateDataHome(), true);

inline const std::string kContentDir = EQ_CONTENT_DIR;
constexpr int kWidth = 800;
constexpr int kHeight = 450;

// Where a logout and a failed start lead, and where the tests stand between
// screens.
class BackScreen : public Screen {
public:
    using Screen::Screen;
    void onButtonClicked(LabelGfx* /*widget*/) override {}
    bool onEnterPressed() override { return false; }
};

// What every test of the program shares: the window and its content, and
// the client's key pair and the content digest a login presents.
struct LoginWindowEnv {
    ControlledTimer clock;
    Camera camera{&clock, 0.0, 0.0, 10.0};
    GlWindow window{&camera, &clock};
    BackScreen back{&camera, &window};
    PrivateRsaKey clientPrivate;
    PublicRsaKey clientPublic;
    PublicRsaKey serverKey;
    ByteArray contentDigest;
    // Empty when everything is in place, else what is missing.
    std::string failure;
};

// Made on first use, on the calling thread, and kept for the whole program:
// loading the content takes longer than most tests.
inline LoginWindowEnv& env() {
    static LoginWindowEnv* const made = [] {
        auto* e = new LoginWindowEnv();
        ConfigMgr* config = ConfigMgr::getInstance();
        config->setValue(ConfigKey::FULL_SCREEN_EXCLUSIVE, "0", false);
        config->setValue(ConfigKey::CONTENT_DIR, kContentDir, false);
        config->setValue(ConfigKey::SHADOW_MAP_WIDTH, "512", false);
        config->setValue(ConfigKey::SHADOW_MAP_HEIGHT, "512", false);
        if (!kAppDataIsolated || !e->window.create("Emberquill", kWidth, kHeight, 24)) {
            e->failure = "no window";
            return e;
        }
        loadFontPack();
        // Shaders, images, every model and the maps, on this context.
        if (!worldscene::WorldScene().ready()) {
            e->failure = "the content did not load";
            return e;
        }
        BinaryData keyPack(kContentDir + "pack4.zla");
        if (!e->serverKey.load(keyPack)) {
            e->failure = "no login server key";
        }
        e->clientPrivate = generateRandomKeyPair();
        e->clientPublic = getPub(e->clientPrivate);
        const std::string digest = scriptContentDigest(kContentDir);
        if (digest.size() != 64) {
            e->failure = "no content digest: " + digest;
        }
        e->contentDigest = bytesOfHex(digest);
        e->window.currentScreen = &e->back;
        e->window.pushScreen(&e->back);
        e->back.onEnter();
        return e;
    }();
    return *made;
}

// The login thread's exchange through loginSocket, as "tester", against the
// stand-in login server; its answer in response. False at the first step
// that fails, an acknowledgement that names another port than the server's
// session port (its second) among them.
inline bool logInThroughLoginSocket(PythonPeer& server, std::optional<AesLoginRespMsg>& response) {
    const std::string init = std::to_string(server.ports()[0]);
    const RsaLoginInitMsg hello(2, 6, 7, env().contentDigest, env().clientPublic);
    {
        const std::lock_guard lock(socketMutex);
        loginSocket.connectTo("127.0.0.1", init);
        if (loginSocket.sendRsa(hello.pack(), env().serverKey, nullptr) == 0) {
            return false;
        }
    }
    BinaryData answer = loginSocket.rxRsaWithTimeout(env().clientPrivate, &env().serverKey, 5.0);
    bool ok = false;
    const RsaLoginAckMsg ack(answer, &ok);
    if (!ok || ack.port != server.ports()[1]) {
        return false;
    }
    setLoginSessionKey(ack.sessionKey);
    {
        const std::lock_guard lock(socketMutex);
        loginSocket.setPeer("127.0.0.1", std::to_string(ack.port));
        (void)loginSocket.sendPlain(AesReadyForInitMsg(ack.readyText, ack.readyNumber).pack());
    }
    if (loginSocket.rxPlainWithTimeout(2.0).getType() != TYPE_AES_READY_FOR_INIT) {
        return false;
    }
    {
        const std::lock_guard lock(socketMutex);
        (void)loginSocket.sendAes(AesLoginInfoMsg("tester", "secret").pack(), ack.sessionKey);
    }
    BinaryData result = loginSocket.rxAesWithTimeout(ack.sessionKey, 5.0);
    response.emplace(result, &ok);
    return ok && response->success;
}

// A test that drives screens on the shared window frame by frame; each
// fixture says what one frame runs and draws.
class LoginWindowTest : public ::testing::Test {
protected:
    // One pass of the run loop as the fixture's screens see it.
    virtual void frame() = 0;

    // Frames until the condition holds (true) or the seconds of real time
    // pass (false).
    bool framesUntil(const std::function<bool()>& condition, double seconds) {
        const auto end =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end) {
                return false;
            }
            frame();
        }
        return true;
    }

    void framesFor(double seconds) {
        (void)framesUntil([] { return false; }, seconds);
    }

    // The pointer at a client-area pixel, as the window records a move.
    static void pointAt(int clientX, int clientY) {
        GlWindow& w = window();
        w.mouse.clientX = clientX;
        w.mouse.clientY = clientY;
        w.mouse.x = clientX - w.viewportX;
        w.mouse.y = clientY - w.viewportY;
    }

    // The object ids of a frame resolved for picking, bottom row first; the
    // next frame resolves them again.
    std::vector<uint32_t> objectIds() {
        GlWindow& w = window();
        w.lastPickTime = -1.0;
        frame();
        std::vector<uint32_t> ids(static_cast<size_t>(w.width) * static_cast<size_t>(w.height));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, w.multisample ? w.resolveFbo : w.sceneFbo);
        glReadBuffer(GL_COLOR_ATTACHMENT1);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(0, 0, w.width, w.height, GL_RED_INTEGER, GL_UNSIGNED_INT, ids.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        return ids;
    }

    // The last presented frame as an RGB picture, top row first.
    static bool savePicture(const std::string& path) {
        const GlWindow& w = window();
        const int pw = w.width - 2 * w.viewportX;
        const int ph = w.height - 2 * w.viewportY;
        const size_t row = static_cast<size_t>(pw) * 3;
        std::vector<uint8_t> bottomUp(row * static_cast<size_t>(ph));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, w.multisample ? w.resolveFbo : w.sceneFbo);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(w.viewportX, w.viewportY, pw, ph, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        std::vector<uint8_t> rows(bottomUp.size());
        for (int y = 0; y < ph; ++y) {
            std::copy_n(
                bottomUp.begin() + static_cast<std::ptrdiff_t>(row * static_cast<size_t>(y)), row,
                rows.begin() + static_cast<std::ptrdiff_t>(row * static_cast<size_t>(ph - 1 - y)));
        }
        return glGetError() == GL_NO_ERROR &&
               writePng(path, static_cast<uint32_t>(pw), static_cast<uint32_t>(ph), 3, rows.data());
    }

    static GlWindow& window() { return env().window; }
    static bool isCurrent(const ScreenBase* s) { return env().window.currentScreen == s; }
};
