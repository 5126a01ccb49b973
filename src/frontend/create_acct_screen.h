#pragma once

#include "core/byte_array.h"
#include "core/timer.h"
#include "frontend/client_key_pair.h"
#include "gfx/main_thread_mailbox.h"
#include "net/private_rsa_key.h"
#include "net/public_rsa_key.h"
#include "net/udp_socket.h"
#include "ui/button_gfx.h"
#include "ui/label_gfx.h"
#include "ui/password_entry_box_gfx.h"
#include "ui/screen.h"
#include "ui/text_block_gfx.h"
#include "ui/text_entry_box_gfx.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class InitialScreen;
class LoginScreen;
class PromptForUpdateScreen;

// The waits of the account server exchange, in seconds. Tests shorten them.
struct CreateAcctTimes {
    // How long a reply thread waits for the server's answer to one request.
    double replyWait = 5.0;
};

// The screen on which a player opens a new account: a form step, then a
// step for the code the account server e-mails. Made once by the initial
// screen when the content is loaded; holds the account server's key from
// "pack6.zla" and that pack's digest, which the content digest includes.
//
// It talks to the account server on a socket of its own, in the RSA layer:
// the main thread sends the form, the code and the keep-alive pings of the
// code step; one reply thread at a time waits for the answer to the last
// request. The reply thread touches no widget: it clears requestPending
// under statusMutex and posts every change it brings (texts, boxes, step,
// update prompt, the switch to the login screen) to the window's mailbox
// as jobs of its run. Cancel and leaving end that run, so an answer that
// lands after the player left changes nothing on screen; the thread itself
// runs on until its wait is over and is joined by the next request, by
// joinReplyThread or by destruction.
class CreateAcctScreen : public Screen {
public:
    static constexpr const char* kKeyPackName = "pack6.zla";
    static constexpr int kKeyPackMissingExit = 565;
    static constexpr uint64_t kAccountNameMaxLength = 15;
    static constexpr uint64_t kPasswordMaxLength = 25;
    // E-mail, secret question and answer, and the e-mailed code.
    static constexpr uint64_t kTextMaxLength = 40;

    // Takes the client key pair the requests present and reads the account
    // server's key pack; a pack that cannot be read (or holds no usable key)
    // ends the process with code 565 after "error opening <path>". Starts in
    // the form step. No GL call.
    CreateAcctScreen(Camera* camera, GlWindow* window, InitialScreen* initialScreen,
                     const ClientKeyPair& clientKeys);
    // The same with a fresh pair made on the calling thread: a noticeable
    // pause.
    CreateAcctScreen(Camera* camera, GlWindow* window, InitialScreen* initialScreen);
    // Drops what a reply thread would still post and joins a thread that is
    // still held, after "CreateAcctScrren: waiting for thread" on standard
    // error (spelled so): up to a whole reply wait.
    ~CreateAcctScreen() override;

    // The base build, the update prompt (made and built the first time),
    // then texts, maximum lengths and layout; empties every box. GL; may
    // run again.
    void build() override;
    // The base, then in the code step the keep-alive ping when it is due.
    void update() override;
    // The base (every box emptied), no status, and a fresh handle on the
    // account server, unless a reply thread still receives on the old one;
    // the step stays as it was left.
    void onEnter() override;
    // Ends the reply thread's mailbox run; the thread is not stopped.
    void onLeave() override;
    // Create sends the form, Confirm the code; Cancel returns to the form
    // step and the initial screen, dropping what a pending reply would show.
    void onButtonClicked(LabelGfx* widget) override;
    // Confirm in the code step, Create in the form step; always handled.
    bool onEnterPressed() override;

    // Main thread: the form to the account server and a reply thread for
    // its answer; refused while a request is pending or the passwords
    // differ.
    void sendCreate();
    // Main thread: the e-mailed code and a reply thread for its answer;
    // refused while a request is pending.
    void sendConfirm();
    // Main thread: waits for the held reply thread, if any, to end (at most
    // the rest of its reply wait) and forgets it.
    void joinReplyThread();
    // A request is out and its answer not yet handled. Takes statusMutex.
    [[nodiscard]] bool isRequestPending();
    // Shows the form rows and Create, hides the code row and Confirm, and
    // focuses the account name.
    void showFormStep();
    // Shows the code row and Confirm, hides the form rows and Create, and
    // focuses the code box.
    void showCodeStep();

    InitialScreen* initialScreen;
    // Set by the initial screen right after it makes the login screen.
    LoginScreen* loginScreen = nullptr;
    // Opened over this screen when the server refuses the client's version.
    std::unique_ptr<PromptForUpdateScreen> updatePrompt;
    LabelGfx accountNameLabel;
    TextEntryBoxGfx accountNameBox;
    LabelGfx passwordLabel;
    PasswordEntryBoxGfx passwordBox;
    LabelGfx confirmPasswordLabel;
    PasswordEntryBoxGfx confirmPasswordBox;
    LabelGfx emailLabel;
    TextEntryBoxGfx emailBox;
    LabelGfx secretQuestionLabel;
    TextEntryBoxGfx secretQuestionBox;
    LabelGfx secretAnswerLabel;
    TextEntryBoxGfx secretAnswerBox;
    LabelGfx codeLabel;
    TextEntryBoxGfx codeBox;
    TextBlockGfx statusText;
    ButtonGfx createButton;
    ButtonGfx confirmButton;
    ButtonGfx cancelButton;
    PrivateRsaKey clientPrivateKey;
    PublicRsaKey clientPublicKey;
    PublicRsaKey serverKey;
    // The account server; opened by onEnter. The main thread sends on it;
    // the reply thread receives on it, also while the code step pings.
    UdpSocket socket;
    // Guards requestPending between the main thread and the reply thread.
    std::mutex statusMutex;
    // The reply thread of the last request; held until the next request,
    // joinReplyThread or destruction joins it.
    std::unique_ptr<std::thread> workerThread;
    // Set by the main thread as it starts a reply thread, cleared by that
    // thread once the answer is handled. Under statusMutex.
    bool requestPending = false;
    // SHA-256 of the whole "pack6.zla" record, for the content digest.
    ByteArray accountKeyPackDigest;
    // Time since the last keep-alive ping.
    Timer pingTimer;
    // Seconds between pings: LOGIN_PING_PERIOD, read at the first update (0
    // until then); anything but a positive number gives 10.
    float pingPeriod = 0.0f;
    // The waits of the next reply thread.
    CreateAcctTimes times;

private:
    using ReplyBody = void (CreateAcctScreen::*)(MainThreadMailbox::Run, CreateAcctTimes);
    // Joins the previous reply thread, marks the request pending and starts
    // body on a new thread with a new mailbox run.
    void startReplyThread(ReplyBody body);
    // The reply threads' bodies.
    void createResponseThread(MainThreadMailbox::Run run, CreateAcctTimes waits);
    void confirmResponseThread(MainThreadMailbox::Run run, CreateAcctTimes waits);
    // Any thread: a change for the main thread, as a job of run.
    void post(MainThreadMailbox::Run run, MainThreadMailbox::Job job);
    void postStatus(MainThreadMailbox::Run run, const std::string& text);
    [[nodiscard]] bool inCodeStep() const { return createButton.hidden; }
    void sendPingWhenDue();
    // The last reply thread's run in the window's mailbox.
    MainThreadMailbox::Run replyRun = 0;
};
