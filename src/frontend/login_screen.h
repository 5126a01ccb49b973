#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "core/binary_data.h"
#include "core/byte_array.h"
#include "frontend/client_key_pair.h"
#include "frontend/login_exchange.h"
#include "frontend/select_char_screen.h"
#include "gfx/main_thread_mailbox.h"
#include "net/private_rsa_key.h"
#include "net/public_rsa_key.h"
#include "platform/steam/steam_api.h"
#include "ui/button_gfx.h"
#include "ui/label_gfx.h"
#include "ui/password_entry_box_gfx.h"
#include "ui/screen.h"
#include "ui/text_block_gfx.h"
#include "ui/text_entry_box_gfx.h"

class InitialScreen;
class PromptForUpdateScreen;

// Reads the key pack CONTENT_DIR + fileName, a type-10 public-key record,
// into key and returns the record. A pack that cannot be read, or whose
// record the key loader refuses, is as good as missing: "error opening
// <path>" goes to standard error and the process ends with exitCode (after
// the pause, which never waits without a terminal). No GL call.
BinaryData loadServerKeyPack(const std::string& fileName, int exitCode, PublicRsaKey& key);

// How a front-end screen's build paints and aligns one widget before it
// places it; colours are RGBA, alignment as LabelGfx::setHAlign/setVAlign.
struct WidgetStyle {
    struct Rgba {
        double r, g, b, a;
    };
    Rgba colour{1, 1, 1, 1};
    // Absent: the text keeps its colour (a widget that shows no text).
    std::optional<Rgba> textColour;
    int hAlign = 1;
    int vAlign = 1;
    // Fraction of the width kept free on both sides of the text.
    float textInset = 0.0f;
};

// The look the login and account screens share: red captions on clear
// labels, dark red text boxes and buttons, a status block written from
// its top left.
namespace frontend_style {
inline constexpr WidgetStyle::Rgba kRedText{0.8, 0.1, 0.1, 1};
inline constexpr WidgetStyle::Rgba kClear{0, 0, 0, 0};
inline const WidgetStyle kFieldLabel{kClear, kRedText, 0};
inline const WidgetStyle kButton{{0.6, 0, 0, 1}, WidgetStyle::Rgba{0.3, 0.1, 0.1, 1}};
inline const WidgetStyle kStatus{kClear, kRedText, 2, 0};
// A left-aligned text box whose text keeps the inset free on both sides.
inline WidgetStyle textBox(float textInset) {
    return {{0.4, 0.1, 0.1, 1}, kRedText, 2, 1, textInset};
}
}  // namespace frontend_style

// Applies the style, then places the widget by fractions of the screen (the
// inset is taken into account by that placement).
void layOutWidget(Screen& screen, LabelGfx& widget, const WidgetStyle& style, float x0, float y0,
                  float x1, float y1);

// The screen on which the player logs in with an account name and password
// (or a Steam ticket). Made once by the initial screen when the content is
// loaded; holds the login server's key from "pack4.zla", a fresh client key
// pair and the content digest the login sends, and embeds the character
// selection screen the login leads to.
//
// Each login attempt runs on a login thread of its own (loginThread, in
// login_exchange.cpp), one at a time: started by Login or by a Steam
// ticket, stopped through abortLogin and joined by the main thread under
// threadMutex. The thread touches no widget: it posts its status texts,
// the update prompt and the switch to the selection screen to the window's
// mailbox as jobs of its run, and a run this screen gives up (a new
// attempt, Cancel, leaving) has its jobs dropped.
class LoginScreen : public Screen {
public:
    static constexpr const char* kKeyPackName = "pack4.zla";
    static constexpr int kKeyPackMissingExit = 566;
    static constexpr uint64_t kAccountNameMaxLength = 15;
    static constexpr uint64_t kPasswordMaxLength = 25;

    // Takes the client key pair the login presents and reads the login
    // server's key pack; a pack that cannot be read (or holds no usable key)
    // ends the process with code 566 after "error opening <path>". No GL
    // call.
    LoginScreen(Camera* camera, GlWindow* window, InitialScreen* initialScreen,
                const ByteArray& contentDigest, const ClientKeyPair& clientKeys);
    // The same with a fresh pair made on the calling thread: a noticeable
    // pause.
    LoginScreen(Camera* camera, GlWindow* window, InitialScreen* initialScreen,
                const ByteArray& contentDigest);
    ~LoginScreen() override;

    // The base build, the update prompt (made and built the first time),
    // then the texts, maximum lengths and layout. GL; may run again.
    void build() override;
    void onEnter() override;
    // Drops the pending Steam ticket request, then stops and joins a
    // running attempt, dropping what it queued.
    void onLeave() override;
    // Any click first aborts a running attempt; Login starts a new one,
    // Cancel returns to the initial screen.
    void onButtonClicked(LabelGfx* widget) override;
    // Login.
    bool onEnterPressed() override;
    // The answer to the Steam ticket request of onEnter (main thread, from
    // the Steam callbacks): starts the login or shows why it cannot.
    void onEncryptedAppTicket(const EncryptedAppTicketResponse& response, bool ioFailure);

    // Stops and joins the login thread and the selection and creation
    // workers, dropping what they queued. Main thread.
    void stopWorkers();

    // The body of the login thread: one whole exchange with the login
    // server with the given waits, reported through jobs of run.
    void loginThread(const std::string& accountName, const std::string& password,
                     MainThreadMailbox::Run run, LoginTimes waits);

    InitialScreen* initialScreen;
    // Opened over this screen when the server refuses the client's version.
    std::unique_ptr<PromptForUpdateScreen> updatePrompt;
    LabelGfx backdropLabel;
    LabelGfx titleLabel;
    LabelGfx accountNameLabel;
    TextEntryBoxGfx accountNameBox;
    LabelGfx passwordLabel;
    PasswordEntryBoxGfx passwordBox;
    ButtonGfx loginButton;
    ButtonGfx cancelButton;
    TextBlockGfx statusText;
    // A text another screen leaves for this one to show on entry.
    std::string pendingStatus;
    PublicRsaKey serverKey;
    PrivateRsaKey clientPrivateKey;
    PublicRsaKey clientPublicKey;
    ByteArray contentDigest;
    ByteArray steamTicket;
    SelectCharScreen selectCharScreen;
    // The waits of the next attempt; tests shorten them (never the counts).
    LoginTimes times;
    std::mutex threadMutex;
    std::unique_ptr<std::thread> loginThreadHandle;
    std::atomic<bool> loginInProgress{false};
    std::atomic<bool> abortLogin{false};
    SteamCallResult ticketCallResult;

private:
    // Main thread, under threadMutex: ends a running attempt and its run.
    void abortRunningLogin();
    // Main thread: a new run and a login thread for it.
    void startLoginThread(const std::string& accountName, const std::string& password);
    // Any thread: the status text, posted as a job of run.
    void postStatus(MainThreadMailbox::Run run, const std::string& text);
    MainThreadMailbox::Run loginRun = 0;
};
