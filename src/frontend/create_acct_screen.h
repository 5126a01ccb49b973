#pragma once

#include "core/byte_array.h"
#include "core/timer.h"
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

class InitialScreen;
class LoginScreen;
class PromptForUpdateScreen;

// The screen on which a player opens a new account: a form step, then a
// step for the code the account server e-mails. Made once by the initial
// screen when the content is loaded; holds the account server's key from
// "pack6.zla" and that pack's digest, which the content digest includes.
class CreateAcctScreen : public Screen {
public:
    static constexpr const char* kKeyPackName = "pack6.zla";
    static constexpr int kKeyPackMissingExit = 565;
    static constexpr uint64_t kAccountNameMaxLength = 15;
    static constexpr uint64_t kPasswordMaxLength = 25;
    // E-mail, secret question and answer, and the e-mailed code.
    static constexpr uint64_t kTextMaxLength = 40;

    // Makes a fresh 2048-bit client key pair (on the calling thread: a
    // noticeable pause) and reads the account server's key pack; a pack that
    // cannot be read (or holds no usable key) ends the process with code 565
    // after "error opening <path>". Starts in the form step. No GL call.
    CreateAcctScreen(Camera* camera, GlWindow* window, InitialScreen* initialScreen);
    ~CreateAcctScreen() override;

    // The base build, the update prompt (made and built the first time),
    // then texts, maximum lengths and layout; empties every box. GL; may
    // run again.
    void build() override;
    // Create, Confirm and Cancel do nothing yet and Enter is left
    // unhandled: the account server exchange is still to come.
    void onButtonClicked(LabelGfx* widget) override;
    bool onEnterPressed() override;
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
    UdpSocket socket;
    std::mutex statusMutex;
    // SHA-256 of the whole "pack6.zla" record, for the content digest.
    ByteArray accountKeyPackDigest;
    Timer pingTimer;
};
