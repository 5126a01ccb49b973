#pragma once

#include <string>

#include "core/byte_array.h"
#include "net/private_rsa_key.h"
#include "net/public_rsa_key.h"
#include "ui/button_gfx.h"
#include "ui/label_gfx.h"
#include "ui/password_entry_box_gfx.h"
#include "ui/screen.h"
#include "ui/text_block_gfx.h"
#include "ui/text_entry_box_gfx.h"

class InitialScreen;
class PromptForUpdateScreen;

// The screen on which the player logs in with an account name and password
// (or a Steam ticket). Made once by the initial screen when the content is
// loaded; holds the login server's key from "pack4.zla", a fresh client key
// pair and the content digest the login sends.
class LoginScreen : public Screen {
public:
    // Makes a fresh 2048-bit client key pair and reads the login server's
    // key pack; a pack that cannot be read (or holds no usable key) ends the
    // process with code 566 after "error opening <path>". No GL call.
    LoginScreen(Camera* camera, GlWindow* window, InitialScreen* initialScreen,
                const ByteArray& contentDigest);
    ~LoginScreen() override;

    // The base build, the update prompt, then the layout.
    void build() override;

    InitialScreen* initialScreen;
    PromptForUpdateScreen* updatePrompt = nullptr;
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
};
