#include "frontend/create_acct_screen.h"

#include <array>
#include <iostream>
#include <utility>

#include "core/binary_data.h"
#include "core/config_mgr.h"
#include "frontend/client_version.h"
#include "frontend/initial_screen.h"
#include "frontend/login_exchange.h"
#include "frontend/login_screen.h"
#include "frontend/prompt_for_update_screen.h"
#include "gfx/gl_window.h"
#include "net/msg/login_msgs.h"
#include "net/msg/world_entry_msgs.h"
#include "net/msg_type.h"

namespace {
namespace style = frontend_style;

constexpr int kBackgroundImage = 332;
constexpr int kGenericLabelImage = 319;
constexpr int kButtonImage = 354;

// Box text starts this far in from the box's edges (fraction of its width).
constexpr float kBoxTextInset = 0.01f;

// Seconds between keep-alive pings when the setting gives no positive number.
constexpr float kDefaultPingPeriod = 10.0f;

// One labelled text box; the form rows run down the screen from the top,
// and the code row takes the first row's place in the code step.
struct Field {
    LabelGfx* label;
    TextEntryBoxGfx* box;
    const char* caption;
    uint64_t maxLength;
};

constexpr size_t kFormRows = 6;

std::array<Field, kFormRows> formFields(CreateAcctScreen& s) {
    return {{
        {&s.accountNameLabel, &s.accountNameBox,
         "Account Name:", CreateAcctScreen::kAccountNameMaxLength},
        {&s.passwordLabel, &s.passwordBox, "Password:", CreateAcctScreen::kPasswordMaxLength},
        {&s.confirmPasswordLabel, &s.confirmPasswordBox,
         "Confirm Password:", CreateAcctScreen::kPasswordMaxLength},
        {&s.emailLabel, &s.emailBox, "Email:", CreateAcctScreen::kTextMaxLength},
        {&s.secretQuestionLabel, &s.secretQuestionBox,
         "Secret Question:", CreateAcctScreen::kTextMaxLength},
        {&s.secretAnswerLabel, &s.secretAnswerBox,
         "Secret Answer:", CreateAcctScreen::kTextMaxLength},
    }};
}

Field codeField(CreateAcctScreen& s) {
    return {&s.codeLabel, &s.codeBox, "Emailed Code:", CreateAcctScreen::kTextMaxLength};
}

// Fractions of row i: 0.08 high, 0.1 apart, the first at the top.
float rowBottom(size_t row) {
    return 0.9f - 0.1f * static_cast<float>(row);
}
float rowTop(size_t row) {
    return 0.98f - 0.1f * static_cast<float>(row);
}
}  // namespace

CreateAcctScreen::CreateAcctScreen(Camera* camera_, GlWindow* window_,
                                   InitialScreen* initialScreen_)
    : CreateAcctScreen(camera_, window_, initialScreen_, makeClientKeyPair()) {}

CreateAcctScreen::CreateAcctScreen(Camera* camera_, GlWindow* window_,
                                   InitialScreen* initialScreen_, const ClientKeyPair& clientKeys)
    : Screen(camera_, window_),
      initialScreen(initialScreen_),
      accountNameLabel(camera_, window_, kGenericLabelImage),
      accountNameBox(camera_, window_, kButtonImage),
      passwordLabel(camera_, window_, kGenericLabelImage),
      passwordBox(camera_, window_, kButtonImage),
      confirmPasswordLabel(camera_, window_, kGenericLabelImage),
      confirmPasswordBox(camera_, window_, kButtonImage),
      emailLabel(camera_, window_, kGenericLabelImage),
      emailBox(camera_, window_, kButtonImage),
      secretQuestionLabel(camera_, window_, kGenericLabelImage),
      secretQuestionBox(camera_, window_, kButtonImage),
      secretAnswerLabel(camera_, window_, kGenericLabelImage),
      secretAnswerBox(camera_, window_, kButtonImage),
      codeLabel(camera_, window_, kGenericLabelImage),
      codeBox(camera_, window_, kButtonImage),
      statusText(camera_, window_, kGenericLabelImage),
      createButton(camera_, window_, kButtonImage),
      confirmButton(camera_, window_, kButtonImage),
      cancelButton(camera_, window_, kButtonImage),
      clientPrivateKey(clientKeys.privateKey),
      clientPublicKey(clientKeys.publicKey) {
    const BinaryData pack = loadServerKeyPack(kKeyPackName, kKeyPackMissingExit, serverKey);
    accountKeyPackDigest = sha256Binary(pack);

    backgroundImageId = kBackgroundImage;
    // Every label before every box, so Tab walks the boxes top to bottom,
    // then Create (or Confirm) and Cancel.
    const auto form = formFields(*this);
    const Field code = codeField(*this);
    for (const Field& field : form) {
        addWidget(field.label);
    }
    addWidget(code.label);
    addWidget(&statusText);
    for (const Field& field : form) {
        addWidget(field.box);
    }
    addWidget(code.box);
    addWidget(&createButton);
    addWidget(&confirmButton);
    addWidget(&cancelButton);
    showFormStep();
}

CreateAcctScreen::~CreateAcctScreen() {
    // Whatever the thread still posts would reach a screen that is gone.
    window->mailbox.endRun(this);
    if (workerThread) {
        std::cerr << "CreateAcctScrren: waiting for thread" << std::endl;
        workerThread->join();
        workerThread.reset();
    }
}

void CreateAcctScreen::build() {
    Screen::build();
    if (!updatePrompt) {
        updatePrompt = std::make_unique<PromptForUpdateScreen>(camera, window);
        updatePrompt->build();
    }

    const WidgetStyle boxStyle = style::textBox(kBoxTextInset);
    const auto layOutRow = [this, &boxStyle](const Field& field, size_t row) {
        layOutWidget(*this, *field.label, style::kFieldLabel, 0.0f, rowBottom(row), 0.3f,
                     rowTop(row));
        layOutWidget(*this, *field.box, boxStyle, 0.33f, rowBottom(row), 0.98f, rowTop(row));
        field.label->setText(field.caption);
        field.box->setText("");
        field.box->maxLength = field.maxLength;
    };
    const auto form = formFields(*this);
    for (size_t row = 0; row < kFormRows; ++row) {
        layOutRow(form[row], row);
    }
    layOutRow(codeField(*this), 0);
    layOutWidget(*this, statusText, style::kStatus, 0.0f, 0.1f, 0.55f, 0.35f);
    statusText.setText("");
    // Confirm takes Create's place in the code step.
    layOutWidget(*this, createButton, style::kButton, 0.6f, 0.02f, 0.78f, 0.1f);
    layOutWidget(*this, confirmButton, style::kButton, 0.6f, 0.02f, 0.78f, 0.1f);
    layOutWidget(*this, cancelButton, style::kButton, 0.8f, 0.02f, 0.98f, 0.1f);
    createButton.setText("Create");
    confirmButton.setText("Confirm");
    cancelButton.setText("Cancel");
}

void CreateAcctScreen::update() {
    Screen::update();
    if (pingPeriod <= 0.0f) {
        // Non-finite text already reads as the default; zero or less would
        // ping every frame.
        const float configured = config->getFloat(ConfigKey::LOGIN_PING_PERIOD);
        pingPeriod = configured > 0.0f ? configured : kDefaultPingPeriod;
    }
    if (inCodeStep()) {
        sendPingWhenDue();
    }
}

void CreateAcctScreen::sendPingWhenDue() {
    if (pingTimer.getSeconds() >= pingPeriod) {
        // Keeps the account server's session alive while the player reads
        // the e-mail. Sent beside a confirmation thread that may be
        // receiving: the socket takes one sender and one receiver at once.
        (void)socket.sendRsa(AesPingMsg(0, 0).pack(), serverKey, nullptr);
        pingTimer.restart();
    }
}

void CreateAcctScreen::onEnter() {
    Screen::onEnter();
    statusText.setText("");
    // A reply thread still waiting receives on the socket, whose handle must
    // then stay as it is; no request can be made before that thread is done.
    if (!isRequestPending()) {
        socket.connectTo(config->getValue(ConfigKey::CREATE_ACCOUNT_SERVER_IP),
                         config->getValue(ConfigKey::CREATE_ACCOUNT_SERVER_PORT));
    }
}

void CreateAcctScreen::onLeave() {
    window->mailbox.endRun(this);
    Screen::onLeave();
}

void CreateAcctScreen::onButtonClicked(LabelGfx* widget) {
    if (widget == &createButton) {
        createButton.pressed();
        sendCreate();
    } else if (widget == &confirmButton) {
        confirmButton.pressed();
        sendConfirm();
    } else if (widget == &cancelButton) {
        // The run ends now, not when the switch is made: the next drain comes
        // before the switch and must not bring a pending reply on screen.
        window->mailbox.endRun(this);
        showFormStep();
        window->pendingScreen = initialScreen;
    }
}

bool CreateAcctScreen::onEnterPressed() {
    onButtonClicked(inCodeStep() ? &confirmButton : &createButton);
    return true;
}

bool CreateAcctScreen::isRequestPending() {
    const std::lock_guard<std::mutex> lock(statusMutex);
    return requestPending;
}

void CreateAcctScreen::joinReplyThread() {
    if (workerThread) {
        workerThread->join();
        workerThread.reset();
    }
}

void CreateAcctScreen::sendCreate() {
    if (isRequestPending()) {
        statusText.setText("Have some patience");
        return;
    }
    // Byte for byte; the server judges every other field.
    if (confirmPasswordBox.getEnteredText() != passwordBox.getEnteredText()) {
        statusText.setText("Passwords must match");
        return;
    }
    statusText.setText("");
    // No reply thread uses the socket now: its peer may change.
    socket.setPeer(config->getValue(ConfigKey::CREATE_ACCOUNT_SERVER_IP),
                   config->getValue(ConfigKey::CREATE_ACCOUNT_SERVER_PORT));
    const BinaryData request =
        RsaCreateAcctInitMsg(kClientVersionMajor, kClientVersionMinor, kClientVersionPatch,
                             clientPublicKey, accountNameBox.getEnteredText(),
                             passwordBox.getEnteredText(), emailBox.getEnteredText(),
                             secretQuestionBox.getEnteredText(), secretAnswerBox.getEnteredText())
            .pack();
    if (socket.sendRsa(request, serverKey, nullptr) == 0) {
        statusText.setText("Unable to send request to server");
        return;
    }
    statusText.setText("Sent to server, waiting for response...");
    startReplyThread(&CreateAcctScreen::createResponseThread);
}

void CreateAcctScreen::sendConfirm() {
    if (isRequestPending()) {
        statusText.setText("Have some patience");
        return;
    }
    const BinaryData request = RsaCreateAcctRobotCheckMsg(codeBox.getEnteredText()).pack();
    if (socket.sendRsa(request, serverKey, nullptr) == 0) {
        statusText.setText("Unable to confirm with server");
        return;
    }
    statusText.setText("Confirming with server...");
    startReplyThread(&CreateAcctScreen::confirmResponseThread);
}

void CreateAcctScreen::startReplyThread(ReplyBody body) {
    joinReplyThread();
    {
        const std::lock_guard<std::mutex> lock(statusMutex);
        requestPending = true;
    }
    replyRun = window->mailbox.beginRun(this);
    workerThread = std::make_unique<std::thread>(
        [this, body, run = replyRun, waits = times] { (this->*body)(run, waits); });
}

void CreateAcctScreen::post(MainThreadMailbox::Run run, MainThreadMailbox::Job job) {
    (void)window->mailbox.post(this, run, std::move(job));
}

void CreateAcctScreen::postStatus(MainThreadMailbox::Run run, const std::string& text) {
    post(run, [this, text] { statusText.setText(text); });
}

void CreateAcctScreen::createResponseThread(MainThreadMailbox::Run run, CreateAcctTimes waits) {
    BinaryData raw;
    BinaryData record =
        socket.rxRsaWithTimeout(clientPrivateKey, &serverKey, waits.replyWait, &raw);
    const std::lock_guard<std::mutex> lock(statusMutex);
    const uint64_t type = record.getType();
    if (type == TYPE_RSA_FAILURE || type == TYPE_DECRYPT_FAILURE) {
        // Anyone can send a plain refusal: it counts only from the account
        // server's own address and port. No peer change can overlap this:
        // the main thread changes it only while no request is pending.
        const LoginReply reply =
            readLoginReply(record, raw, socket.getLastSender(), socket.getPeer());
        if (reply.kind == LoginReplyKind::Refusal) {
            postStatus(run, reply.text);
            if (isOutdatedClientRefusal(reply.text)) {
                post(run, [this] { pushSubScreen(updatePrompt.get()); });
            }
        } else if (reply.kind == LoginReplyKind::BadRefusal) {
            postStatus(run, "Create resp2 failure");
        } else {
            postStatus(run, "Create resp1 failure");
        }
    } else if (type == TYPE_RSA_CREATE_ACCT_INIT_RESP) {
        bool ok = false;
        const RsaCreateAcctInitRespMsg reply(record, &ok);
        if (!ok) {
            postStatus(run, "Failed to get response from server");
        } else if (reply.success) {
            post(run, [this] {
                for (TextEntryBoxGfx* box : textBoxes) {
                    box->setText("");
                }
                statusText.setText("Check email for creation code");
                showCodeStep();
            });
        } else {
            postStatus(run, reply.text);
        }
    } else {
        // 63 when nothing arrived in time.
        postStatus(run, "Unknown response " + std::to_string(type));
    }
    requestPending = false;
}

void CreateAcctScreen::confirmResponseThread(MainThreadMailbox::Run run, CreateAcctTimes waits) {
    BinaryData record = socket.rxRsaWithTimeout(clientPrivateKey, &serverKey, waits.replyWait);
    bool ok = false;
    const RsaCreateAcctInitRespMsg reply(record, &ok);
    const std::lock_guard<std::mutex> lock(statusMutex);
    if (!ok) {
        // Also nothing in time, and anything that did not decode.
        postStatus(run, "Failed to get confirmation from server");
    } else if (reply.success) {
        post(run, [this] {
            codeBox.setText("");
            showFormStep();
            if (loginScreen != nullptr) {
                loginScreen->pendingStatus = "Account created successfully";
                window->pendingScreen = loginScreen;
            }
        });
    } else {
        postStatus(run, reply.text);
    }
    requestPending = false;
}

void CreateAcctScreen::showFormStep() {
    for (const Field& field : formFields(*this)) {
        field.label->show();
        field.box->show();
    }
    createButton.show();
    codeLabel.hide();
    codeBox.hide();
    confirmButton.hide();
    setFocus(&accountNameBox);
}

void CreateAcctScreen::showCodeStep() {
    for (const Field& field : formFields(*this)) {
        field.label->hide();
        field.box->hide();
    }
    createButton.hide();
    codeLabel.show();
    codeBox.show();
    confirmButton.show();
    setFocus(&codeBox);
}
