/*
 * Runs the character selection screen: four character slots, five action buttons, and help, status
 * and version texts, all placed by fractions of the screen. setup fills the version, info text and
 * slots under screenMutex, the lock that draw and drawOverlay also take, so those changes never
 * land in the middle of a frame. Each visit starts a worker thread on a fresh mailbox run. Leaving
 * the screen or destroying it ends that run and joins the worker. Start, Logout and the periodic
 * pings are sent to the login server from the main thread; Create switches screens, while Delete
 * and Change Password push modal sub-screens.
 */
#include "frontend/select_char_screen.h"

#include <array>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <optional>
#include <utility>

#include "core/config_mgr.h"
#include "frontend/login_exchange.h"
#include "frontend/login_screen.h"
#include "gfx/gl_window.h"
#include "net/msg/login_msgs.h"
#include "net/msg/world_entry_msgs.h"
#include "platform/window/virtual_keys.h"

namespace {
namespace style = frontend_style;

constexpr int kBackgroundImage = 332;
constexpr int kListImage = 289;
constexpr int kGenericLabelImage = 319;
constexpr int kButtonImage = 354;

// With no textColour, layOutWidget leaves the panel's and slots' text colour as it is.
const WidgetStyle kPanelStyle{{1, 1, 1, 1}, std::nullopt};
const WidgetStyle kInfoStyle{style::kClear, style::kRedText, 0, 1};
const WidgetStyle kSlotStyle{{1, 1, 1, 1}, std::nullopt};
// A faint red field behind the help, status and version texts.
const WidgetStyle kTextFieldStyle{{0.6, 0, 0, 0.1}, style::kRedText, 1, 1};

constexpr double kHelpCharSize = 0.039;
constexpr double kStatusCharSize = 0.04;

constexpr const char* kHelp =
    "You can start game by clicking START "
    "button, and make a new character. "
    "If you want to delete a character, "
    "press the DELETE CHARACTER button "
    "after you select a character which "
    "you want to delete";

// Formats 1, 2, 3 as "Server v1.2.3". The longest result is 8 prefix characters plus three
// 10-digit values and two dots, which is 40 characters; with the terminator it fits in 48, so
// snprintf never truncates.
std::string versionText(uint32_t major, uint32_t minor, uint32_t patch) {
    char text[48];
    std::snprintf(text, sizeof text, "Server v%u.%u.%u", major, minor, patch);
    return text;
}

}  // namespace

// Makes every sub-screen and widget. createCharacterScreen and gameScreen get returnScreen;
// createCharacterScreen and failedStartScreen also get this screen.
SelectCharScreen::SelectCharScreen(Camera* camera_, GlWindow* window_, Screen* returnScreen_)
    : Screen(camera_, window_),
      returnScreen(returnScreen_),
      confirmDeleteScreen(camera_, window_),
      changePasswordScreen(camera_, window_),
      createCharacterScreen(camera_, window_, this, returnScreen_),
      forceLogoutScreen(camera_, window_),
      failedStartScreen(camera_, window_, this),
      gameScreen(camera_, window_, returnScreen_),
      listPanel(camera_, window_, kListImage),
      infoLabel(camera_, window_, kGenericLabelImage),
      charSlots{{CharButtonGfx(camera_, window_), CharButtonGfx(camera_, window_),
                 CharButtonGfx(camera_, window_), CharButtonGfx(camera_, window_)}},
      startButton(camera_, window_, kButtonImage),
      createButton(camera_, window_, kButtonImage),
      deleteButton(camera_, window_, kButtonImage),
      changePasswordButton(camera_, window_, kButtonImage),
      logoutButton(camera_, window_, kButtonImage),
      helpText(camera_, window_, kGenericLabelImage),
      statusText(camera_, window_, kGenericLabelImage),
      versionLabel(camera_, window_, kGenericLabelImage) {
    // The ping period counts from construction; entering the screen does not restart the timer.
    pingTimer.restart();
    backgroundImageId = kBackgroundImage;
    // Registration order is drawing order: the panel first, the texts last.
    addWidget(&listPanel);
    addWidget(&infoLabel);
    // The four slots are registered between the info label and the buttons, so they draw above the
    // panel and below the texts.
    for (CharButtonGfx& slot : charSlots) {
        addWidget(&slot);
    }
    for (ButtonGfx* button :
         {&startButton, &createButton, &deleteButton, &changePasswordButton, &logoutButton}) {
        addWidget(button);
    }
    addWidget(&helpText);
    addWidget(&statusText);
    addWidget(&versionLabel);
}

// The run ends before the join, so jobs the worker still has queued are dropped rather than run on
// a screen being destroyed. Unlike stopWorker, this sets threadStop whether or not the worker is
// flagged running.
SelectCharScreen::~SelectCharScreen() {
    window->mailbox.endRun(this);
    if (workerThread) {
        std::cerr << "SCScreen: waiting for thread" << std::endl;
        threadStop = true;
        workerThread->join();
        workerThread.reset();
    }
}

// Builds the modal sub-screens and the game screen, then lays out the widgets, and builds the
// creation screen last. Slot contents set by setup are left alone, but the status text is cleared
// on every build.
void SelectCharScreen::build() {
    Screen::build();
    confirmDeleteScreen.build();
    changePasswordScreen.build();
    forceLogoutScreen.build();
    failedStartScreen.build();
    gameScreen.build();

    layOutWidget(*this, listPanel, kPanelStyle, 0.05f, 0.05f, 0.95f, 0.95f);
    layOutWidget(*this, infoLabel, kInfoStyle, 0.72f, 0.85f, 0.927f, 0.9f);
    // Slot i starts at 0.07 + 0.22 i and is 0.2 wide. Slot 0 spans 0.07 to 0.27 and slot 3 spans
    // 0.73 to 0.93, which leaves 0.02 between slots.
    for (size_t i = 0; i < charSlots.size(); ++i) {
        const float x0 = 0.07f + 0.22f * static_cast<float>(i);
        layOutWidget(*this, charSlots[i], kSlotStyle, x0, 0.46f, x0 + 0.2f, 0.86f);
    }
    const std::array<std::pair<ButtonGfx*, const char*>, 5> captions{{
        {&startButton, "Start"},
        {&createButton, "Create"},
        {&deleteButton, "Delete Character"},
        {&changePasswordButton, "Change Password"},
        {&logoutButton, "Logout"},
    }};
    // Buttons stack downward 0.065 apart, each 0.06 high: Start sits at 0.37 to 0.43 and Logout (j
    // = 4) at 0.11 to 0.17.
    for (size_t j = 0; j < captions.size(); ++j) {
        const float step = 0.065f * static_cast<float>(j);
        layOutWidget(*this, *captions[j].first, style::kButton, 0.61f, 0.37f - step, 0.9f,
                     0.43f - step);
        captions[j].first->setText(captions[j].second);
    }
    layOutWidget(*this, helpText, kTextFieldStyle, 0.11f, 0.224f, 0.6f, 0.4f);
    helpText.setTextSize(kHelpCharSize);
    helpText.setText(kHelp);
    layOutWidget(*this, statusText, kTextFieldStyle, 0.11f, 0.105f, 0.6f, 0.205f);
    statusText.setTextSize(kStatusCharSize);
    statusText.setText("");
    layOutWidget(*this, versionLabel, kTextFieldStyle, 0.17f, 0.057f, 0.35f, 0.093f);
    createCharacterScreen.build();
}

void SelectCharScreen::setup(uint32_t major, uint32_t minor, uint32_t patch,
                             const std::string& text, const std::vector<Player>& characters) {
    const std::lock_guard<OrderedMutex> lock(screenMutex);
    versionLabel.setText(versionText(major, minor, patch));
    infoLabel.setText(text);
    fillSlots(characters);
}

// Slots beyond the list are cleared, and characters beyond the fourth are not shown. With 2
// characters, slots 2 and 3 are empty; with 6, only the first 4 appear.
void SelectCharScreen::fillSlots(const std::vector<Player>& characters) {
    for (size_t i = 0; i < charSlots.size(); ++i) {
        if (i < characters.size()) {
            charSlots[i].setCharacter(characters[i]);
        } else {
            charSlots[i].clear();
        }
    }
}

// A slot in 0..3 leaves exactly that one focused. Any other value leaves no slot focused but still
// becomes selectedSlot.
void SelectCharScreen::selectSlot(int64_t slot) {
    for (size_t i = 0; i < charSlots.size(); ++i) {
        charSlots[i].focused = static_cast<int64_t>(i) == slot;
    }
    selectedSlot = slot;
}

// Gives the label text of the first focused slot, or empty when no slot is focused. Start and
// Delete do nothing when this is empty.
std::string SelectCharScreen::markedName() const {
    for (const CharButtonGfx& slot : charSlots) {
        if (slot.focused) {
            return slot.nameLabel.getText();
        }
    }
    return "";
}

// The send's result is ignored. loggingOut stays set until the next startWorker clears it.
void SelectCharScreen::logout() {
    loggingOut = true;
    (void)sendToLoginServer(AesLogoutMsg());
}

// The base handling runs first. A click on a slot then selects it and counts as used, even when
// the base handling did not use it.
bool SelectCharScreen::mouseUp(MouseState& mouse) {
    const bool used = Screen::mouseUp(mouse);
    const int picked = static_cast<int>(window->pickedObjId);
    for (size_t i = 0; i < charSlots.size(); ++i) {
        if (charSlots[i].isPicked(picked)) {
            selectSlot(static_cast<int64_t>(i));
            return true;
        }
    }
    return used;
}

// Tab cycles the selection only while no sub-screen is open. Shift adds count - 1 rather than -1,
// which keeps the sum non-negative for the modulo: from slot 0, (0 + 3) % 4 = 3; a plain Tab from
// slot 3 gives (3 + 1) % 4 = 0.
bool SelectCharScreen::keyDown(uint64_t key, KeyState& keys) {
    if (!subScreens.empty() || key != vk::Tab) {
        return Screen::keyDown(key, keys);
    }
    const auto count = static_cast<int64_t>(charSlots.size());
    const int64_t step = keys[vk::Shift] ? count - 1 : 1;
    selectSlot((selectedSlot + step) % count);
    return true;
}

// The ping check runs once per frame, under the same lock as the drawing.
void SelectCharScreen::draw() {
    const std::lock_guard<OrderedMutex> lock(screenMutex);
    sendPingWhenDue();
    Screen::draw();
}

void SelectCharScreen::drawOverlay() {
    const std::lock_guard<OrderedMutex> lock(screenMutex);
    Screen::drawOverlay();
}

// The timer restarts after the send whatever the send returns, so a failed ping waits a full
// period.
void SelectCharScreen::sendPingWhenDue() {
    if (loginPingDue(pingPeriod, pingTimer, *config)) {
        (void)sendToLoginServer(AesPingMsg(0, 0));
        pingTimer.restart();
    }
}

// A worker left over from an earlier visit is reported at 572, but only stopped at 583 after the
// slots are selected and lit.
void SelectCharScreen::onEnter() {
    threadStop = false;
    startSent = false;
    if (workerThread) {
        std::cerr << "scs: zombie thread" << std::endl;
    }
    statusText.setText("");
    Screen::onEnter();
    selectSlot(0);
    for (CharButtonGfx& slot : charSlots) {
        slot.placeLight();
    }
    if (workerThread || threadRunning) {
        std::cerr << "SCScreen error: thread running on enter" << std::endl;
        stopWorker();
        // stopWorker may set threadStop, and the new worker must start with it false.
        threadStop = false;
        statusText.setText("");
    }
    startWorker();
}

void SelectCharScreen::onLeave() {
    for (CharButtonGfx& slot : charSlots) {
        slot.removeLight();
    }
    // The worker is stopped before the base leave, while the lights are already gone.
    stopWorker();
    Screen::onLeave();
}

// Flags and the thread start under screenMutex. loggingOut is cleared before the worker exists.
void SelectCharScreen::startWorker() {
    const std::lock_guard<OrderedMutex> lock(screenMutex);
    // Before the worker runs, so it never sees a logout of an earlier visit.
    loggingOut = false;
    threadRunning = true;
    // Each start gets a new run; endRun in stopWorker and the destructor drops what earlier runs
    // queued.
    workerRun = window->mailbox.beginRun(this);
    // The lambda is mutable because a captured worker would otherwise be const, and run() is
    // called on it.
    workerThread = std::make_unique<std::thread>(
        [worker = SelectionWorker(*this, workerRun, times)]() mutable { worker.run(); });
}

// Also stops the creation screen's pending request, so no creation work outlives the selection
// screen.
void SelectCharScreen::stopWorkers() {
    stopWorker();
    createCharacterScreen.stopRequest();
}

// Calling this twice is harmless: the second call finds no thread and only clears threadRunning. A
// worker that has already finished is joined without setting threadStop.
void SelectCharScreen::stopWorker() {
    // Whatever the old worker still has queued would act on a screen that
    // has moved on.
    window->mailbox.endRun(this);
    if (!workerThread) {
        threadRunning = false;
        return;
    }
    if (threadRunning) {
        threadStop = true;
    }
    workerThread->join();
    workerThread.reset();
}

// Start stores the marked name in selectedName and sets startSent before sending; with no marked
// name nothing is sent. Create switches through window->pendingScreen instead of a sub-screen.
// Delete clears the status before the confirmation opens.
void SelectCharScreen::onButtonClicked(LabelGfx* widget) {
    if (widget == &startButton) {
        selectedName = markedName();
        if (!selectedName.empty()) {
            startSent = true;
            (void)sendToLoginServer(AesStartMsg(selectedName));
        }
    } else if (widget == &createButton) {
        createButton.pressed();
        window->pendingScreen = &createCharacterScreen;
    } else if (widget == &deleteButton) {
        const std::string name = markedName();
        if (!name.empty()) {
            confirmDeleteScreen.setCharacterName(name);
            statusText.setText("");
            pushSubScreen(&confirmDeleteScreen);
        }
    } else if (widget == &changePasswordButton) {
        pushSubScreen(&changePasswordScreen);
    } else if (widget == &logoutButton) {
        logout();
    }
}

// Enter on an empty slot acts as Create and on a filled slot as Start. The slot comes from
// selectedSlot, which onEnter sets to 0 and Tab and clicks keep in 0..3.
bool SelectCharScreen::onEnterPressed() {
    const std::string name = charSlots[static_cast<size_t>(selectedSlot)].nameLabel.getText();
    onButtonClicked(name.empty() ? static_cast<LabelGfx*>(&createButton) : &startButton);
    return true;
}
