/*
 * Builds and runs the modal dialogs shown over character selection: confirming a deletion,
 * changing the password, forcing out a logged-in character, and reporting a refused start. Each
 * one inherits the dialog-box background and the middle-half rectangle from SelectionSubScreen,
 * lays out its widgets in build, and closes by setting finished so the owner can remove it. Every
 * request goes out through sendToLoginServer. FailedStartScreen keeps a pointer to the selection
 * screen so that it can log out when it leaves.
 */
#include "frontend/selection_subscreens.h"

#include <mutex>

#include "core/binary_data.h"
#include "frontend/login_screen.h"
#include "frontend/select_char_screen.h"
#include "net/aes_key.h"
#include "net/msg.h"
#include "net/msg/login_msgs.h"
#include "net/udp_socket.h"

namespace {
namespace style = frontend_style;

constexpr int kDialogBoxImage = 295;
constexpr int kGenericLabelImage = 319;
constexpr int kButtonImage = 354;

constexpr double kMessageCharSize = 0.05;
// The bottom row of buttons; a pair sits left and right of the middle.
constexpr float kButtonY0 = 0.05f;
constexpr float kButtonY1 = 0.15f;
// The two buttons together span 0.3 to 0.705 of the dialog's width, with a 0.005 gap between them.
constexpr float kLeftX0 = 0.3f;
constexpr float kLeftX1 = 0.5f;
constexpr float kRightX0 = 0.505f;
constexpr float kRightX1 = 0.705f;
// The message above a pair of buttons.
constexpr float kMessageRect[4] = {0.05f, 0.25f, 0.95f, 0.95f};

const WidgetStyle kMessageStyle{style::kClear, style::kRedText, 1, 1};
constexpr float kBoxTextInset = 0.03f;

// Rows of the password form: label and box share their y range.
struct PasswordRow {
    // Each row uses x 0.1 to 0.4 for the caption and x 0.43 to 0.88 for the box. Rows are 0.08
    // tall and start 0.1 apart, going downward.
    const char* caption;
    float y0;
    float y1;
};
constexpr PasswordRow kPasswordRows[3] = {
    {"Current Password:", 0.8f, 0.88f},
    {"New Password:", 0.7f, 0.78f},
    {"Confirm Password:", 0.6f, 0.68f},
};

}  // namespace

// The message is packed and the key is read before the lock is taken, so socketMutex is held only
// for the send itself.
uint64_t sendToLoginServer(const Msg& msg) {
    const BinaryData record = msg.pack();
    const AesKey key = loginSessionKey();
    const std::lock_guard lock(socketMutex);
    return loginSocket.sendAes(record, key);
}

SelectionSubScreen::SelectionSubScreen(Camera* camera_, GlWindow* window_)
    : Screen(camera_, window_) {
    backgroundImageId = kDialogBoxImage;
    setBackgroundTint(0.5, 0.5, 0.5, 0.1);
    // The dialog covers the middle half of its parent in both directions.
    setRect(0.25f, 0.25f, 0.75f, 0.75f);
}

SelectionSubScreen::~SelectionSubScreen() = default;

void SelectionSubScreen::onEnter() {
    Screen::onEnter();
    // This is cleared after the base's entry because the same object is reused. If finished stayed
    // set from the last closing, the owner's next draw would remove the dialog at once.
    finished = false;
}

void SelectionSubScreen::layOutMessage(TextBlockGfx& message, float x0, float y0, float x1,
                                       float y1) {
    layOutWidget(*this, message, kMessageStyle, x0, y0, x1, y1);
    // The text size is applied after the layout.
    message.setTextSize(kMessageCharSize);
}

void SelectionSubScreen::layOutButton(ButtonGfx& button, float x0, float x1,
                                      const std::string& caption) {
    layOutWidget(*this, button, style::kButton, x0, kButtonY0, x1, kButtonY1);
    button.setText(caption);
}

ConfirmDeleteScreen::ConfirmDeleteScreen(Camera* camera_, GlWindow* window_)
    : SelectionSubScreen(camera_, window_),
      messageText(camera_, window_, kGenericLabelImage),
      confirmButton(camera_, window_, kButtonImage),
      cancelButton(camera_, window_, kButtonImage) {
    // Cancel before Confirm: it takes the focus on entry.
    addWidget(&messageText);
    addWidget(&cancelButton);
    addWidget(&confirmButton);
}

ConfirmDeleteScreen::~ConfirmDeleteScreen() = default;

void ConfirmDeleteScreen::build() {
    Screen::build();
    layOutMessage(messageText, kMessageRect[0], kMessageRect[1], kMessageRect[2], kMessageRect[3]);
    // The text stays empty until setCharacterName supplies the question.
    messageText.setText("");
    layOutButton(confirmButton, kLeftX0, kLeftX1, "Confirm");
    layOutButton(cancelButton, kRightX0, kRightX1, "Cancel");
}

void ConfirmDeleteScreen::onLeave() {
    Screen::onLeave();
    messageText.setText("");
    // The next opening has no name until setCharacterName is called again.
    characterName.clear();
}

void ConfirmDeleteScreen::onButtonClicked(LabelGfx* widget) {
    if (widget == &cancelButton) {
        finished = true;
    } else if (widget == &confirmButton) {
        (void)sendToLoginServer(AesDeleteCharRequestMsg(characterName));
        finished = true;
    }
}

bool ConfirmDeleteScreen::onEnterPressed() {
    // Enter only cancels, so a deletion always needs a click on Confirm.
    onButtonClicked(&cancelButton);
    return true;
}

void ConfirmDeleteScreen::setCharacterName(const std::string& name) {
    characterName = name;
    // For example, the name "Ann" gives "Once you delete Ann, you can never get Ann back!" on the
    // first line and "Are you sure you want to delete Ann?" on the second.
    messageText.setText("Once you delete " + name + ", you can never get " + name + " back!\n" +
                        "Are you sure you want to delete " + name + "?");
}

ChangePasswordScreen::ChangePasswordScreen(Camera* camera_, GlWindow* window_)
    : SelectionSubScreen(camera_, window_),
      fieldLabels{{LabelGfx(camera_, window_, kGenericLabelImage),
                   LabelGfx(camera_, window_, kGenericLabelImage),
                   LabelGfx(camera_, window_, kGenericLabelImage)}},
      passwordBoxes{{PasswordEntryBoxGfx(camera_, window_, kButtonImage),
                     PasswordEntryBoxGfx(camera_, window_, kButtonImage),
                     PasswordEntryBoxGfx(camera_, window_, kButtonImage)}},
      messageText(camera_, window_, kGenericLabelImage),
      confirmButton(camera_, window_, kButtonImage),
      cancelButton(camera_, window_, kButtonImage) {
    // Each label before its box: Tab runs through the three boxes, then
    // Confirm and Cancel.
    for (size_t i = 0; i < fieldLabels.size(); ++i) {
        addWidget(&fieldLabels[i]);
        addWidget(&passwordBoxes[i]);
    }
    addWidget(&messageText);
    addWidget(&confirmButton);
    addWidget(&cancelButton);
}

ChangePasswordScreen::~ChangePasswordScreen() = default;

void ChangePasswordScreen::build() {
    Screen::build();
    const WidgetStyle boxStyle = style::textBox(kBoxTextInset);
    for (size_t i = 0; i < fieldLabels.size(); ++i) {
        const PasswordRow& row = kPasswordRows[i];
        layOutWidget(*this, fieldLabels[i], style::kFieldLabel, 0.1f, row.y0, 0.4f, row.y1);
        fieldLabels[i].setText(row.caption);
        layOutWidget(*this, passwordBoxes[i], boxStyle, 0.43f, row.y0, 0.88f, row.y1);
        // The length limit of 25 is applied again on every build, along with the emptied text.
        passwordBoxes[i].maxLength = kPasswordMaxLength;
        passwordBoxes[i].setText("");
    }
    layOutMessage(messageText, 0.05f, 0.15f, 0.95f, 0.65f);
    messageText.setText("");
    layOutButton(confirmButton, kLeftX0, kLeftX1, "Confirm");
    layOutButton(cancelButton, kRightX0, kRightX1, "Cancel");
}

void ChangePasswordScreen::onLeave() {
    Screen::onLeave();
    for (PasswordEntryBoxGfx& box : passwordBoxes) {
        box.setText("");
    }
    messageText.setText("");
}

void ChangePasswordScreen::confirm() {
    // Box 0 holds the current password, box 1 the new one and box 2 the confirmation. On a
    // mismatch the dialog stays open, the boxes keep what was typed, and only the message changes.
    const std::string replacement = passwordBoxes[1].getEnteredText();
    if (replacement != passwordBoxes[2].getEnteredText()) {
        messageText.setText("Failure: passwords do not match");
        return;
    }
    (void)sendToLoginServer(AesChangePasswordMsg(passwordBoxes[0].getEnteredText(), replacement));
    // The dialog closes only after a matching pair has been sent. Whether the send succeeded does
    // not affect this.
    finished = true;
}

void ChangePasswordScreen::onButtonClicked(LabelGfx* widget) {
    if (widget == &cancelButton) {
        finished = true;
    } else if (widget == &confirmButton) {
        confirm();
    }
}

bool ChangePasswordScreen::onEnterPressed() {
    // Enter confirms here, unlike the other dialogs, where Enter takes the choice that sends
    // nothing.
    confirm();
    return true;
}

ForceLogoutScreen::ForceLogoutScreen(Camera* camera_, GlWindow* window_)
    : SelectionSubScreen(camera_, window_),
      messageText(camera_, window_, kGenericLabelImage),
      noButton(camera_, window_, kButtonImage),
      yesButton(camera_, window_, kButtonImage) {
    // No before Yes: it takes the focus on entry.
    addWidget(&messageText);
    addWidget(&noButton);
    addWidget(&yesButton);
}

ForceLogoutScreen::~ForceLogoutScreen() = default;

void ForceLogoutScreen::build() {
    Screen::build();
    layOutMessage(messageText, kMessageRect[0], kMessageRect[1], kMessageRect[2], kMessageRect[3]);
    // This fixed question is set at build time and kept across openings, because onLeave is not
    // overridden here.
    messageText.setText(
        "An account character is already logged in\n"
        "Would you like to force the character to logout?");
    layOutButton(yesButton, kLeftX0, kLeftX1, "Yes");
    layOutButton(noButton, kRightX0, kRightX1, "No");
}

void ForceLogoutScreen::onButtonClicked(LabelGfx* widget) {
    if (widget == &noButton) {
        finished = true;
    } else if (widget == &yesButton) {
        (void)sendToLoginServer(AesForceLogoutMsg());
        finished = true;
    }
}

bool ForceLogoutScreen::onEnterPressed() {
    // Enter means No, so the forced logout needs a click on Yes.
    onButtonClicked(&noButton);
    return true;
}

FailedStartScreen::FailedStartScreen(Camera* camera_, GlWindow* window_,
                                     SelectCharScreen* selectScreen_)
    : SelectionSubScreen(camera_, window_),
      selectScreen(selectScreen_),
      messageText(camera_, window_, kGenericLabelImage),
      okButton(camera_, window_, kButtonImage) {
    addWidget(&messageText);
    addWidget(&okButton);
}

FailedStartScreen::~FailedStartScreen() = default;

void FailedStartScreen::build() {
    Screen::build();
    layOutMessage(messageText, kMessageRect[0], kMessageRect[1], kMessageRect[2], kMessageRect[3]);
    // The single OK button is centred from 0.4 to 0.6. The message is not set here because the
    // refusal's text is placed in it before each opening.
    layOutButton(okButton, 0.4f, 0.6f, "OK");
}

void FailedStartScreen::onLeave() {
    // Both OK and Enter only set finished, and the owner then calls onLeave, so every way of
    // closing leads to the logout. The logout is requested before the base's leave runs.
    selectScreen->logout();
    Screen::onLeave();
}

void FailedStartScreen::onButtonClicked(LabelGfx* widget) {
    if (widget == &okButton) {
        finished = true;
    }
}

bool FailedStartScreen::onEnterPressed() {
    onButtonClicked(&okButton);
    return true;
}
