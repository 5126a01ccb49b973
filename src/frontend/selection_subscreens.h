#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "ui/button_gfx.h"
#include "ui/label_gfx.h"
#include "ui/password_entry_box_gfx.h"
#include "ui/screen.h"
#include "ui/text_block_gfx.h"

class Msg;
class SelectCharScreen;

// Packs the message and sends it through the AES layer on loginSocket with
// the login session's key, under socketMutex. The bytes sent, 0 when the
// send failed; the front end's screens do not report a failed send (the
// server's silence shows instead). Main thread.
uint64_t sendToLoginServer(const Msg& msg);

// A modal screen over the character selection: the middle half of the
// window on the dialog-box image. A button closes it by setting finished;
// the owner's next draw then removes it and calls its onLeave. Built once
// with the owner and reused for every opening. Main thread only.
class SelectionSubScreen : public Screen {
public:
    SelectionSubScreen(Camera* camera, GlWindow* window);
    ~SelectionSubScreen() override;

    [[nodiscard]] bool isFinished() override { return finished; }
    // The base's entry (text boxes emptied, the first focusable widget
    // focused), then open again.
    void onEnter() override;

    bool finished = false;

protected:
    // The red message block, centred both ways, at fractions of this screen.
    void layOutMessage(TextBlockGfx& message, float x0, float y0, float x1, float y1);
    // A dark red button on the bottom row, from x0 to x1 of this screen.
    void layOutButton(ButtonGfx& button, float x0, float x1, const std::string& caption);
};

// Asks before a character is deleted; Cancel has the focus, so an Enter
// pressed at once deletes nothing.
class ConfirmDeleteScreen : public SelectionSubScreen {
public:
    ConfirmDeleteScreen(Camera* camera, GlWindow* window);
    ~ConfirmDeleteScreen() override;

    void build() override;
    // The base's leave, then the name and the question are forgotten.
    void onLeave() override;
    // Confirm sends the deletion, Cancel only closes.
    void onButtonClicked(LabelGfx* widget) override;
    // As Cancel.
    bool onEnterPressed() override;

    // Keeps the name and asks the question with it in all three places.
    void setCharacterName(const std::string& name);

    std::string characterName;
    TextBlockGfx messageText;
    ButtonGfx confirmButton;
    ButtonGfx cancelButton;
};

// Takes the current password and the new one twice; sends the change only
// when both new ones are equal (two empty ones are).
class ChangePasswordScreen : public SelectionSubScreen {
public:
    static constexpr uint64_t kPasswordMaxLength = 25;

    ChangePasswordScreen(Camera* camera, GlWindow* window);
    ~ChangePasswordScreen() override;

    void build() override;
    // The base's leave, then the boxes and the message are emptied.
    void onLeave() override;
    void onButtonClicked(LabelGfx* widget) override;
    // As Confirm.
    bool onEnterPressed() override;

    // Current, new and confirmation, in focus order.
    std::array<LabelGfx, 3> fieldLabels;
    std::array<PasswordEntryBoxGfx, 3> passwordBoxes;
    TextBlockGfx messageText;
    ButtonGfx confirmButton;
    ButtonGfx cancelButton;

private:
    void confirm();
};

// Offers to force out an account character that is still logged in; No
// has the focus.
class ForceLogoutScreen : public SelectionSubScreen {
public:
    ForceLogoutScreen(Camera* camera, GlWindow* window);
    ~ForceLogoutScreen() override;

    void build() override;
    // Yes sends the forced logout, No only closes.
    void onButtonClicked(LabelGfx* widget) override;
    // As No.
    bool onEnterPressed() override;

    TextBlockGfx messageText;
    ButtonGfx noButton;
    ButtonGfx yesButton;
};

// Reports why the server refused a start. However it is closed, the
// account logs out (the refusal leaves the server expecting that).
class FailedStartScreen : public SelectionSubScreen {
public:
    FailedStartScreen(Camera* camera, GlWindow* window, SelectCharScreen* selectScreen);
    ~FailedStartScreen() override;

    void build() override;
    // The selection screen's logout, then the base's leave.
    void onLeave() override;
    void onButtonClicked(LabelGfx* widget) override;
    // As OK.
    bool onEnterPressed() override;

    SelectCharScreen* selectScreen;
    // Set to the refusal before the screen is pushed.
    TextBlockGfx messageText;
    ButtonGfx okButton;
};
