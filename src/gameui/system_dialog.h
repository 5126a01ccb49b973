#pragma once

#include <cstdint>

#include "ui/dialog_gfx.h"

class GameScreen;
class GameUiScreen;

class SystemDialog : public DialogGfx {
public:
    SystemDialog(GameScreen* game, GameUiScreen* ui, Camera* camera, GlWindow* window);
    ~SystemDialog() override;
    void onChildClicked(LabelGfx* child) override;

    // Settings read every frame and by the requests.
    uint8_t detailLevel = 3;
    bool whispersEnabled = true;
    bool shoutsEnabled = true;
    bool transparencyOn = false;

    void setDetailLevel(uint8_t level);
    void setSoundEnabled(bool on);
    void setMusicEnabled(bool on);
    void setWhispersEnabled(bool on);
    void setShoutsEnabled(bool on);
    void setTransparency(bool on);
    void toggleShadows();
    // Detail level 3 with the shadows switch on.
    [[nodiscard]] bool shadowsActive() const;
    // Brings every control up to date at world entry.
    void refreshSettings();
    // Moves the clock text on by elapsed seconds.
    void advanceClockText(double elapsed);
};
