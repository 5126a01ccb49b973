#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/ordered_mutex.h"
#include "core/timer.h"
#include "frontend/char_button_gfx.h"
#include "frontend/create_character_screen.h"
#include "frontend/selection_subscreens.h"
#include "frontend/selection_worker.h"
#include "gfx/main_thread_mailbox.h"
#include "session/game_screen.h"
#include "ui/button_gfx.h"
#include "ui/label_gfx.h"
#include "ui/screen.h"
#include "ui/text_block_gfx.h"
#include "world/player.h"

// The character selection screen ("SCScreen" in its messages): the
// account's characters on four cards, the server's version and notice, and
// Start, Create, Delete Character, Change Password and Logout. The main
// thread sends the requests; a worker (SelectionWorker) listens for the
// answers and posts the changes they bring to the window's mailbox. Holds
// the selection's modal sub-screens, the character creation screen and the
// game screen it hands over to.
// Everything but the worker's flags is the main thread's.
class SelectCharScreen : public Screen {
public:
    static constexpr size_t kSlotCount = 4;

    // No GL call. returnScreen: where a logout or a failed start leads,
    // and where the game session falls back.
    SelectCharScreen(Camera* camera, GlWindow* window, Screen* returnScreen);
    // Stops and joins a worker that still runs ("SCScreen: waiting for
    // thread").
    ~SelectCharScreen() override;
    SelectCharScreen(const SelectCharScreen&) = delete;
    SelectCharScreen& operator=(const SelectCharScreen&) = delete;

    // The base, then a click on a card, its labels or its character picks
    // that slot (the cards take no generic click).
    bool mouseUp(MouseState& mouse) override;
    // Tab and Shift+Tab move the selection over the slots, wrapping, while
    // no sub-screen is open; everything else goes to the base.
    bool keyDown(uint64_t key, KeyState& keys) override;
    // GL: the base (every widget and the cards' models), the sub-screens and
    // the game screen, then the layout and fixed texts, and last the
    // character creation screen.
    void build() override;
    // Under screenMutex: the keep-alive ping when due, then the base.
    void draw() override;
    void drawOverlay() override;
    // Fresh flags and status, slot 0 selected, the cards' models and lights
    // placed for the window's shape, then a new worker.
    void onEnter() override;
    // The cards' lights go, the worker is stopped and joined, its queued
    // changes dropped.
    void onLeave() override;
    void onButtonClicked(LabelGfx* widget) override;
    // Stops and joins the selection worker and the creation screen's
    // request. Main thread.
    void stopWorkers();
    // Start when the selected slot holds a character, else Create.
    bool onEnterPressed() override;

    // The login's result: "Server v" and the version, the notice, and the
    // characters on the cards. Main thread (the login's worker posts it);
    // takes screenMutex.
    void setup(uint32_t major, uint32_t minor, uint32_t patch, const std::string& text,
               const std::vector<Player>& characters);
    // Slot i shows character i, or is cleared when the list is shorter;
    // characters past the fourth are not shown. The caller holds
    // screenMutex.
    void fillSlots(const std::vector<Player>& characters);
    // Marks slot (0 to 3) as the selected one and clears the others' marks.
    void selectSlot(int64_t slot);
    // The character name on the first marked slot; empty when none is
    // marked or it holds no character.
    [[nodiscard]] std::string markedName() const;
    // Sends the logout; the worker completes it when the server answers,
    // or gives up waiting.
    void logout();

    Screen* returnScreen;
    ConfirmDeleteScreen confirmDeleteScreen;
    ChangePasswordScreen changePasswordScreen;
    CreateCharacterScreen createCharacterScreen;
    ForceLogoutScreen forceLogoutScreen;
    FailedStartScreen failedStartScreen;
    GameScreen gameScreen;
    LabelGfx listPanel;
    // The login response's second text.
    LabelGfx infoLabel;
    std::array<CharButtonGfx, kSlotCount> charSlots;
    ButtonGfx startButton;
    ButtonGfx createButton;
    ButtonGfx deleteButton;
    ButtonGfx changePasswordButton;
    ButtonGfx logoutButton;
    TextBlockGfx helpText;
    // Progress and refusals: the worker's texts.
    TextBlockGfx statusText;
    LabelGfx versionLabel;
    // 0 to 3; the slot whose mark is set.
    int64_t selectedSlot = 0;
    // Guards the cards while they are refilled and drawn and the hand-over's
    // switch; first in the session's lock order.
    OrderedMutex screenMutex{LockRank::Screen, "screenMutex"};
    std::unique_ptr<std::thread> workerThread;
    // Set before the worker starts, cleared by the worker as it ends.
    std::atomic<bool> threadRunning{false};
    // Asks the worker to end; the worker sets it itself at the hand-over.
    std::atomic<bool> threadStop{false};
    // A start request is outstanding.
    std::atomic<bool> startSent{false};
    // The character the last start request named; the hand-over enters
    // the world with it.
    std::string selectedName;
    // A logout request is outstanding.
    std::atomic<bool> loggingOut{false};
    // Time since the last keep-alive ping.
    Timer pingTimer;
    // Seconds between pings: LOGIN_PING_PERIOD, read at the first draw (0
    // until then); anything but a positive number gives 10.
    float pingPeriod = 0.0f;
    // The waits of the next worker.
    SelectionTimes times;
    // Tests: run on the worker right before each of its receives; none by
    // default. Set while no worker runs.
    std::function<void()> beforeReceive;
    // The worker's run in the window's mailbox.
    MainThreadMailbox::Run workerRun = 0;

private:
    void startWorker();
    void stopWorker();
    void sendPingWhenDue();
};
