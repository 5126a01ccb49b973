/*
 * Builds and runs the login screen: its widgets and layout, the server's public key from a content
 * pack, and the start and stop of the worker thread that runs loginThread. Stopping that thread
 * means setting abortLogin and joining it. The button, leave, stop and ticket paths hold
 * threadMutex and end the mailbox run, so posts from a stopped attempt are not applied. Under
 * Steam the screen hides the credential fields, asks Steam for an encrypted app ticket on entry,
 * and starts the login from the ticket callback. Otherwise the Login button or Enter starts it
 * with the typed texts.
 */
#include "frontend/login_screen.h"

#include <cstring>
#include <iostream>

#include "core/config_mgr.h"
#include "frontend/initial_screen.h"
#include "frontend/prompt_for_update_screen.h"
#include "gfx/gl_window.h"
#include "net/udp_socket.h"
#include "platform/process.h"

namespace {
namespace style = frontend_style;

constexpr int kBackgroundImage = 332;
constexpr int kGenericLabelImage = 319;
constexpr int kTitleImage = 427;
constexpr int kButtonImage = 354;

// Box text starts this far in from the box's edges (fraction of its width).
constexpr float kBoxTextInset = 0.03f;

// Black at 0.6 alpha, drawn behind the title.
const WidgetStyle kBackdropStyle{{0, 0, 0, 0.6}, std::nullopt};
// A red gain above 1: the title image is drawn redder than its pixels.
const WidgetStyle kTitleStyle{{2.5, 1, 1, 1}, std::nullopt};
}  // namespace

BinaryData loadServerKeyPack(const std::string& fileName, int exitCode, PublicRsaKey& key) {
    const std::string path = ConfigMgr::getInstance()->getValue(ConfigKey::CONTENT_DIR) + fileName;
    BinaryData record;
    // An empty key would only fail later, at every encryption of the login;
    // a pack without a usable key is treated as no pack at all.
    if (!record.load(path) || !key.load(record)) {
        std::cerr << "error opening " << path << std::endl;
        platform::pauseAndExit(exitCode);
    }
    return record;
}

void layOutWidget(Screen& screen, LabelGfx& widget, const WidgetStyle& style, float x0, float y0,
                  float x1, float y1) {
    widget.setColor(style.colour.r, style.colour.g, style.colour.b, style.colour.a);
    // Sets the text colour only when the style has one; nullopt keeps the text's current colour.
    if (style.textColour) {
        const WidgetStyle::Rgba& c = *style.textColour;
        widget.text->setColor(c.r, c.g, c.b, c.a);
    }
    widget.setHAlign(style.hAlign);
    widget.setVAlign(style.vAlign);
    widget.textInset = style.textInset;
    screen.setWidgetRect(&widget, x0, y0, x1, y1);
}

// With no key pair passed in, one is made here through makeClientKeyPair, on the calling thread.
LoginScreen::LoginScreen(Camera* camera_, GlWindow* window_, InitialScreen* initialScreen_,
                         const ByteArray& contentDigest_)
    : LoginScreen(camera_, window_, initialScreen_, contentDigest_, makeClientKeyPair()) {}

LoginScreen::LoginScreen(Camera* camera_, GlWindow* window_, InitialScreen* initialScreen_,
                         const ByteArray& contentDigest_, const ClientKeyPair& clientKeys)
    : Screen(camera_, window_),
      initialScreen(initialScreen_),
      backdropLabel(camera_, window_, kGenericLabelImage),
      titleLabel(camera_, window_, kTitleImage),
      accountNameLabel(camera_, window_, kGenericLabelImage),
      accountNameBox(camera_, window_, kButtonImage),
      passwordLabel(camera_, window_, kGenericLabelImage),
      passwordBox(camera_, window_, kButtonImage),
      loginButton(camera_, window_, kButtonImage),
      cancelButton(camera_, window_, kButtonImage),
      statusText(camera_, window_, kGenericLabelImage),
      clientPrivateKey(clientKeys.privateKey),
      clientPublicKey(clientKeys.publicKey),
      contentDigest(contentDigest_),
      selectCharScreen(camera_, window_, initialScreen_) {
    (void)loadServerKeyPack(kKeyPackName, kKeyPackMissingExit, serverKey);
    backgroundImageId = kBackgroundImage;
    // The boxes come after both labels and before the buttons, so Tab runs
    // account name, password, Login, Cancel.
    for (LabelGfx* widget :
         {&backdropLabel, &titleLabel, &accountNameLabel, &passwordLabel,
          static_cast<LabelGfx*>(&accountNameBox), static_cast<LabelGfx*>(&passwordBox),
          static_cast<LabelGfx*>(&loginButton), static_cast<LabelGfx*>(&cancelButton),
          static_cast<LabelGfx*>(&statusText)}) {
        addWidget(widget);
    }
}

LoginScreen::~LoginScreen() {
    // Sets abortLogin and waits for the thread, so it no longer touches the screen's members; the
    // ticket request is cancelled last.
    if (loginThreadHandle) {
        std::cerr << "LoginScreen: waiting for thread" << std::endl;
        abortLogin = true;
        loginThreadHandle->join();
        loginThreadHandle.reset();
    }
    ticketCallResult.cancel();
}

void LoginScreen::build() {
    Screen::build();
    // The update prompt is made on the first build only and kept across later ones.
    if (!updatePrompt) {
        updatePrompt = std::make_unique<PromptForUpdateScreen>(camera, window);
        updatePrompt->build();
    }

    // The layout and texts are redone on every call, which also empties both boxes.
    const WidgetStyle boxStyle = style::textBox(kBoxTextInset);
    layOutWidget(*this, backdropLabel, kBackdropStyle, 0.3f, 0.89f, 0.7f, 0.974f);
    layOutWidget(*this, titleLabel, kTitleStyle, 0.3f, 0.9f, 0.7f, 0.964f);
    layOutWidget(*this, accountNameLabel, style::kFieldLabel, 0.0f, 0.6f, 0.3f, 0.68f);
    layOutWidget(*this, passwordLabel, style::kFieldLabel, 0.0f, 0.5f, 0.3f, 0.58f);
    layOutWidget(*this, accountNameBox, boxStyle, 0.33f, 0.6f, 0.68f, 0.68f);
    layOutWidget(*this, passwordBox, boxStyle, 0.33f, 0.5f, 0.68f, 0.58f);
    layOutWidget(*this, loginButton, style::kButton, 0.6f, 0.02f, 0.78f, 0.1f);
    layOutWidget(*this, cancelButton, style::kButton, 0.8f, 0.02f, 0.98f, 0.1f);
    layOutWidget(*this, statusText, style::kStatus, 0.05f, 0.2f, 0.8f, 0.4f);

    accountNameLabel.setText("Account Name:");
    passwordLabel.setText("Password:");
    accountNameBox.setText("");
    accountNameBox.maxLength = kAccountNameMaxLength;
    passwordBox.setText("");
    passwordBox.maxLength = kPasswordMaxLength;
    loginButton.setText("Login");
    cancelButton.setText("Cancel");
    statusText.setText("");
    // The character selection screen is built along with this one.
    selectCharScreen.build();
}

void LoginScreen::onEnter() {
    // Clears abortLogin so a new attempt can run; a thread still held here is only logged, and the
    // next start or leave joins it.
    abortLogin = false;
    if (loginThreadHandle) {
        std::cerr << "ls: zombie thread" << std::endl;
    }
    // Shows a status queued while the screen was away, once.
    statusText.setText(pendingStatus);
    pendingStatus.clear();
    {
        std::lock_guard<OrderedMutex> lock(socketMutex);
        // Points the socket at the init port; loginThread sets the peer again itself.
        loginSocket.connectTo(config->getValue(ConfigKey::LOGIN_SERVER_IP),
                              config->getValue(ConfigKey::LOGIN_SERVER_INIT_PORT));
    }
    if (steamEnabled()) {
        for (LabelGfx* widget : {&accountNameLabel, static_cast<LabelGfx*>(&accountNameBox),
                                 &passwordLabel, static_cast<LabelGfx*>(&passwordBox),
                                 static_cast<LabelGfx*>(&loginButton)}) {
            widget->hide();
        }
        statusText.setText("Contacting steam...");
        // The ticket names the login server it is meant for: its IPv4
        // address, first octet first.
        uint8_t userData[4];
        {
            std::lock_guard<OrderedMutex> lock(socketMutex);
            const uint32_t ip = loginSocket.getPeer().ip;
            std::memcpy(userData, &ip, sizeof userData);
        }
        const uint64_t handle = SteamApi::requestEncryptedAppTicket(userData, sizeof userData);
        // The ticket arrives later through this call result, and onEncryptedAppTicket then starts
        // the login.
        ticketCallResult.set(handle, [this](const EncryptedAppTicketResponse& response,
                                            bool ioFailure) {
            onEncryptedAppTicket(response, ioFailure);
        });
    }
    Screen::onEnter();
}

void LoginScreen::onLeave() {
    // A ticket that arrives after this would log in for a screen that is no
    // longer shown; the next entry asks for a new one.
    ticketCallResult.cancel();
    {
        std::lock_guard<std::mutex> lock(threadMutex);
        // Ending the run first drops any status the thread posts from now on.
        window->mailbox.endRun(this);
        if (loginThreadHandle) {
            // Only an attempt still running is asked to stop; a finished thread is just joined.
            if (loginInProgress) {
                abortLogin = true;
            }
            loginThreadHandle->join();
            loginThreadHandle.reset();
        }
    }
    Screen::onLeave();
}

// Aborts even a finished attempt and clears abortLogin after the join, then stops the selection
// screen's workers.
void LoginScreen::stopWorkers() {
    {
        const std::lock_guard<std::mutex> lock(threadMutex);
        window->mailbox.endRun(this);
        if (loginThreadHandle) {
            abortLogin = true;
            loginThreadHandle->join();
            loginThreadHandle.reset();
            abortLogin = false;
        }
    }
    selectCharScreen.stopWorkers();
}

void LoginScreen::abortRunningLogin() {
    // Called with threadMutex held. Only an attempt still in progress is stopped and its status
    // cleared; a finished thread stays for startLoginThread to join.
    if (loginThreadHandle && loginInProgress) {
        abortLogin = true;
        loginThreadHandle->join();
        loginThreadHandle.reset();
        abortLogin = false;
        statusText.setText("");
    }
    // Whatever the attempt left unsaid is dropped with its run.
    window->mailbox.endRun(this);
}

void LoginScreen::startLoginThread(const std::string& accountName, const std::string& password) {
    // Joining any previous thread first keeps at most one login thread.
    if (loginThreadHandle) {
        loginThreadHandle->join();
        loginThreadHandle.reset();
    }
    // The run, the flag and a copy of times are taken before the thread starts, so a later change
    // to times does not reach this attempt.
    loginRun = window->mailbox.beginRun(this);
    loginInProgress = true;
    loginThreadHandle = std::make_unique<std::thread>(
        [this, accountName, password, run = loginRun, waits = times] {
            loginThread(accountName, password, run, waits);
        });
}

void LoginScreen::onButtonClicked(LabelGfx* widget) {
    std::lock_guard<std::mutex> lock(threadMutex);
    // Any click first stops a running attempt; Login then starts a fresh one, and Cancel asks the
    // window for the initial screen.
    abortRunningLogin();
    if (widget == &loginButton) {
        loginButton.pressed();
        startLoginThread(accountNameBox.getEnteredText(), passwordBox.getEnteredText());
    } else if (widget == &cancelButton) {
        window->pendingScreen = initialScreen;
    }
}

// Enter always means Login and is reported as handled.
bool LoginScreen::onEnterPressed() {
    onButtonClicked(&loginButton);
    return true;
}

void LoginScreen::onEncryptedAppTicket(const EncryptedAppTicketResponse& response,
                                       bool ioFailure) {
    // The screen's own buffer size for a ticket.
    constexpr uint32_t kTicketCapacity = 1024;
    // Stands in for both texts of a Steam login; never sent.
    constexpr const char* kSteamPlaceholder = "steam";
    std::lock_guard<std::mutex> lock(threadMutex);
    // A thread handle still held, even a finished one, blocks the ticket's login.
    if (loginThreadHandle || loginInProgress) {
        constexpr const char* kBusy = "error rxed steam enc app tkt but thread already running";
        std::cerr << kBusy << std::endl;
        statusText.setText(kBusy);
        return;
    }
    if (ioFailure) {
        statusText.setText("IO failure receiving steam enc app tkt");
        return;
    }
    // Only result 1 reads the ticket; each other result only sets the status text shown with it.
    switch (response.result) {
        case 1: {
            uint8_t ticket[kTicketCapacity];
            uint32_t length = 0;
            // A zero-length ticket counts as a failure; kTicketCapacity bounds what may be written
            // into the stack buffer.
            if (SteamApi::getEncryptedAppTicket(ticket, kTicketCapacity, &length) && length != 0) {
                steamTicket = ByteArray(ticket, length);
                // steamTicket is stored before the thread starts, and the placeholders take the
                // place of the account name and password.
                startLoginThread(kSteamPlaceholder, kSteamPlaceholder);
            } else {
                statusText.setText("error: failure in steam GetEncryptedAppTicket");
            }
            return;
        }
        case 3:
            statusText.setText("error: no connection to steam");
            return;
        case 29:
            statusText.setText("error: request already pending, try again in 60s");
            return;
        case 25:
            statusText.setText("error: too many requests, try again in 60s");
            return;
        default:
            statusText.setText("error: unknown steam request failure " +
                               std::to_string(response.result));
            return;
    }
}
