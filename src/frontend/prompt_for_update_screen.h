#pragma once

#include <cstdint>

#include "ui/button_gfx.h"
#include "ui/screen.h"
#include "ui/text_block_gfx.h"

// Removes the cached pack copies (".pack..." entries) directly in the
// application-data folder: regular files, and links as links (what they
// point at is left alone); folders and other entries stay. The number
// removed.
uint64_t removeCachedPacks();

// The modal question whether to run the updater: Update hands over to the
// updater and ends the client, Cancel closes the prompt and the owner goes
// on. Opened by the initial screen when a newer version is published.
class PromptForUpdateScreen : public Screen {
public:
    // No GL call.
    PromptForUpdateScreen(Camera* camera, GlWindow* window);
    ~PromptForUpdateScreen() override;

    void build() override;
    [[nodiscard]] bool isFinished() override;
    void onEnter() override;
    void onButtonClicked(LabelGfx* widget) override;
    // Enter is Update.
    bool onEnterPressed() override;

    // Words the question for a required or an optional update.
    void setRequired(bool required);
    // Writes the hand-off batch in the application-data folder and ends the
    // process (code 0) once the updater has been asked to start. Returns,
    // leaving the prompt open, after printing why when that cannot be done.
    void launchUpdater();

    TextBlockGfx promptText;
    ButtonGfx updateButton;
    ButtonGfx cancelButton;
    // Set by Cancel; the owner then removes the prompt.
    bool declined = false;
    // Update first removes the cached packs (set by the owner before it
    // opens the prompt: the login does when the server found them stale).
    bool removeCachedPacksOnUpdate = false;
};
