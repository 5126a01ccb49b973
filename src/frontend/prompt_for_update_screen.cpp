#include "frontend/prompt_for_update_screen.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "core/file_utils.h"
#include "frontend/updater_batch.h"

namespace {
constexpr int kPromptImage = 319;
constexpr int kButtonImage = 354;
constexpr int kBackgroundImage = 295;
constexpr const char* kAskToRun = " Would you like to run the updater?";
// The names of the cached pack copies in the application-data folder.
constexpr const char* kCachedPackPrefix = ".pack";
}  // namespace

uint64_t removeCachedPacks() {
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    listDirectory(appDataPath(), names);
    uint64_t removed = 0;
    for (const std::string& name : names) {
        if (name.rfind(kCachedPackPrefix, 0) != 0 || name.find('/') != std::string::npos) {
            continue;
        }
        const fs::path path = fs::path(appDataPath()) / name;
        std::error_code error;
        // The entry itself, never what a link points at.
        const fs::file_status status = fs::symlink_status(path, error);
        if (error || !(fs::is_regular_file(status) || fs::is_symlink(status))) {
            continue;
        }
        if (fs::remove(path, error)) {
            ++removed;
        }
    }
    return removed;
}

PromptForUpdateScreen::PromptForUpdateScreen(Camera* camera_, GlWindow* window_)
    : Screen(camera_, window_),
      promptText(camera_, window_, kPromptImage),
      updateButton(camera_, window_, kButtonImage),
      cancelButton(camera_, window_, kButtonImage) {
    backgroundImageId = kBackgroundImage;
    setBackgroundTint(0.5, 0.5, 0.5, 0.1);
    addWidget(&promptText);
    addWidget(&updateButton);
    addWidget(&cancelButton);
    setRect(0.25f, 0.25f, 0.75f, 0.75f);
}

PromptForUpdateScreen::~PromptForUpdateScreen() = default;

void PromptForUpdateScreen::build() {
    Screen::build();
    promptText.setColor(0, 0, 0, 0);
    promptText.text->setColor(0.8, 0.1, 0.1, 1);
    setWidgetRect(&promptText, 0.05f, 0.25f, 0.95f, 0.95f);
    promptText.setTextSize(0.05);
    promptText.setHAlign(1);
    promptText.setVAlign(1);
    promptText.setText("Update required to connect to server\nWould you like to run the updater?");

    for (ButtonGfx* button : {&updateButton, &cancelButton}) {
        button->setColor(0.6, 0, 0, 1);
        button->text->setColor(0.3, 0.1, 0.1, 1);
    }
    setWidgetRect(&updateButton, 0.505f, 0.05f, 0.705f, 0.15f);
    updateButton.setText("Update");
    setWidgetRect(&cancelButton, 0.3f, 0.05f, 0.5f, 0.15f);
    cancelButton.setText("Cancel");
}

bool PromptForUpdateScreen::isFinished() {
    return declined;
}

void PromptForUpdateScreen::onEnter() {
    Screen::onEnter();
    declined = false;
}

void PromptForUpdateScreen::onButtonClicked(LabelGfx* widget) {
    if (widget == &cancelButton) {
        declined = true;
    } else if (widget == &updateButton) {
        if (removeCachedPacksOnUpdate) {
            (void)removeCachedPacks();
        }
        launchUpdater();
    }
}

bool PromptForUpdateScreen::onEnterPressed() {
    onButtonClicked(&updateButton);
    return true;
}

void PromptForUpdateScreen::setRequired(bool required) {
    promptText.setText(std::string(required ? "A new client update is available and required."
                                            : "An optional client update is available.") +
                       kAskToRun);
}

void PromptForUpdateScreen::launchUpdater() {
    const std::string batchPath = appDataPath() + kUpdaterBatchName;
    const std::string program = runningProgramPath();
    if (program.empty()) {
        std::cerr << "error in GetModuleFileName " << 0 << std::endl;
        return;
    }
    if (writeUpdaterBatch(batchPath, program) != UpdaterBatchResult::Written) {
        return;
    }
    // The batch runs the updater from the client's folder and the client
    // must be gone before the updater replaces its files, so it ends here
    // whether or not the start succeeds. This system offers no elevated
    // start of a batch file: only program paths of a drive folder, which
    // it never has, get this far.
    std::exit(0);
}
