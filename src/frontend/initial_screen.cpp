/*
 * Startup screen: build() sends the version request, starts Steam when enabled, loads the early
 * images and creates the backdrop, title, version, status and Exit widgets. update() then runs
 * each frame. While a notice is set it shows only that notice. Otherwise it first polls the
 * version check while versionSocket is open. After that it either reports an available update,
 * once a sub-screen has been pushed, or advances loading. Buttons only set the window's pending
 * screen or quit. The destructor and onLeave both join the loader and key-maker workers.
 */
#include "frontend/initial_screen.h"

#include <cstdio>
#include <iostream>

#include "core/config_mgr.h"
#include "frontend/client_version.h"
#include "frontend/create_acct_screen.h"
#include "frontend/login_screen.h"
#include "frontend/prompt_for_update_screen.h"
#include "frontend/version_check.h"
#include "gfx/gl_window.h"
#include "gfx/image_pack.h"
#include "net/msg/init_load_msg.h"
#include "net/udp_socket.h"
#include "platform/steam/steam_api.h"
#include "ui/button_gfx.h"
#include "ui/label_gfx.h"

namespace {
constexpr int kBackgroundImage = 332;
constexpr int kGenericLabelImage = 319;
constexpr int kTitleImage = 427;
constexpr int kButtonImage = 354;
}  // namespace

InitialScreen::InitialScreen(Camera* camera_, GlWindow* window_) : Screen(camera_, window_) {
    backgroundImageId = kBackgroundImage;
}

InitialScreen::~InitialScreen() {
    // Both workers are joined before any screen or widget is deleted.
    joinLoader();
    joinKeyMaker();
    // The account screen points to the login screen, so it goes first.
    delete createAcctScreen;
    delete loginScreen;
    delete updatePrompt;
    // loginButton and createAccountButton are not created in build(); deleting a null pointer does
    // nothing, so this loop holds either way.
    for (LabelGfx* widget :
         {backdropLabel, titleLabel, versionLabel, statusLabel, static_cast<LabelGfx*>(loginButton),
          static_cast<LabelGfx*>(createAccountButton), static_cast<LabelGfx*>(exitButton)}) {
        delete widget;
    }
}

void InitialScreen::build() {
    // The version request goes out first; update() polls it through versionCheckStep for as long
    // as versionSocket is open.
    requestVersion(webHostName(), versionSocket, versionTimer);

    if (steamEnabled()) {
        if (SteamApi::init()) {
            if (!SteamApi::requestCurrentStats()) {
                std::cerr << "error requesting steam stats/achievements" << std::endl;
            }
            steamId = SteamApi::userSteamId();
        } else {
            // A Steam failure becomes the notice: statusLabel shows it at build, and update()
            // shows it every frame instead of checking or loading.
            notice = kSteamFailedNotice;
        }
    }

    loadEarlyImages();
    updatePrompt = new PromptForUpdateScreen(camera, window);

    backdropLabel = new LabelGfx(camera, window, kGenericLabelImage);
    titleLabel = new LabelGfx(camera, window, kTitleImage);
    versionLabel = new LabelGfx(camera, window, kGenericLabelImage);
    statusLabel = new LabelGfx(camera, window, kGenericLabelImage);
    exitButton = new ButtonGfx(camera, window, kButtonImage);
    for (LabelGfx* widget : {backdropLabel, titleLabel, versionLabel, statusLabel,
                             static_cast<LabelGfx*>(exitButton)}) {
        addWidget(widget);
    }
    updatePrompt->build();
    for (LabelGfx* widget : {backdropLabel, titleLabel, versionLabel, statusLabel,
                             static_cast<LabelGfx*>(exitButton)}) {
        widget->initialize();
    }

    backdropLabel->setColor(0, 0, 0, 0.6);
    setWidgetRect(backdropLabel, 0.3f, 0.89f, 0.7f, 0.974f);
    titleLabel->setColor(2.5, 1, 1, 1);
    setWidgetRect(titleLabel, 0.3f, 0.9f, 0.7f, 0.964f);
    versionLabel->setColor(0, 0, 0, 0);
    versionLabel->text->setColor(0.8, 0.1, 0.1, 1);
    setWidgetRect(versionLabel, 0.05f, 0.05f, 0.18f, 0.1f);
    statusLabel->setColor(0.3, 0, 0, 0.5);
    statusLabel->text->setColor(0.8, 0.1, 0.1, 1);
    setWidgetRect(statusLabel, 0.2f, 0.2f, 0.8f, 0.25f);
    exitButton->setColor(0.6, 0, 0, 1);
    exitButton->text->setColor(0.3, 0.1, 0.1, 1);
    setWidgetRect(exitButton, 0.6f, 0.4f, 0.9f, 0.48f);

    // With version 1.2.3 this gives "Client v1.2.3"; snprintf cuts the text to 63 characters if it
    // would overflow.
    char version[64];
    std::snprintf(version, sizeof version, "Client v%u.%u.%u", kClientVersionMajor,
                  kClientVersionMinor, kClientVersionPatch);
    versionLabel->setText(version);
    statusLabel->setText(notice.empty() ? kLoadingText : notice);
    exitButton->setText("Exit");

    Screen::build();
}

void InitialScreen::update() {
    // The start report is sent once and only while no notice is set; with a notice, showNotice
    // sends a report carrying that text instead.
    if (startReportPending && notice.empty()) {
        sendReport(false, "", true);
        startReportPending = false;
    }
    if (!notice.empty()) {
        showNotice();
    } else {
        // The version check comes first. Once its socket is closed, a pushed sub-screen (the
        // update prompt) holds loading at the update text.
        if (versionSocket != kNoNetHandle) {
            updateCheckStep();
        } else if (!subScreens.empty()) {
            statusLabel->setText(kUpdateAvailableText);
        } else {
            loadingStep();
        }
        statusStep();
    }
    Screen::update();
}

void InitialScreen::showNotice() {
    setWidgetRect(statusLabel, 0.1f, 0.5f, 0.8f, 0.9f);
    statusLabel->setColor(0, 0, 0, 1);
    statusLabel->text->setColor(1, 0, 0, 1);
    statusLabel->setText(notice);
    statusLabel->show();
    exitButton->show();
    if (loginButton != nullptr) {
        loginButton->hide();
    }
    if (createAccountButton != nullptr) {
        createAccountButton->hide();
    }
    // showNotice runs every frame, so this flag limits the notice report to one send.
    if (!noticeReported) {
        sendReport(false, notice, true);
        noticeReported = true;
    }
}

void InitialScreen::updateCheckStep() {
    const UpdateNeed need = versionCheckStep(versionSocket, versionTimer);
    // UpdateNeed::None pushes nothing. Any other need pushes the prompt, marked as required only
    // for Required.
    if (need != UpdateNeed::None) {
        updatePrompt->setRequired(need == UpdateNeed::Required);
        pushSubScreen(updatePrompt);
    }
}

void InitialScreen::sendReport(bool loadedFlag, const std::string& text, bool connectFirst) {
    const InitLoadMsg report(loadedFlag, kClientVersionMajor, kClientVersionMinor,
                             kClientVersionPatch, text, steamId);
    // socketMutex serialises every use of loginSocket. With connectFirst the socket is first
    // pointed at the login server's init port from the config. The send's result is discarded.
    const std::lock_guard lock(socketMutex);
    if (connectFirst) {
        loginSocket.connectTo(config->getValue(ConfigKey::LOGIN_SERVER_IP),
                              config->getValue(ConfigKey::LOGIN_SERVER_INIT_PORT));
    }
    (void)loginSocket.sendPlain(report.pack());
}

void InitialScreen::onEnter() {
    Screen::onEnter();
    // Focus moves to Login only when that button exists and allContentReady() holds.
    if (loginButton != nullptr && allContentReady()) {
        setFocus(loginButton);
    }
}

void InitialScreen::onButtonClicked(LabelGfx* widget) {
    if (widget == nullptr) {
        return;
    }
    // Clicks on any other widget are ignored.
    if (widget == loginButton) {
        window->pendingScreen = loginScreen;
    } else if (widget == createAccountButton) {
        window->pendingScreen = createAcctScreen;
    } else if (widget == exitButton) {
        window->quit();
    }
}

void InitialScreen::stopWorkers() {
    joinLoader();
    joinKeyMaker();
    // Sub-screens may still be null if they were never created, so each is checked before its
    // workers are stopped.
    if (loginScreen != nullptr) {
        loginScreen->stopWorkers();
    }
    if (createAcctScreen != nullptr) {
        createAcctScreen->joinReplyThread();
    }
}

void InitialScreen::onLeave() {
    joinLoader();
    joinKeyMaker();
    Screen::onLeave();
}

bool InitialScreen::onEnterPressed() {
    // Enter has no action on this screen.
    return false;
}
