#pragma once

#include <cstdint>
#include <string>

#include "ui/button_gfx.h"
#include "ui/dialog_gfx.h"
#include "ui/label_gfx.h"
#include "ui/slider_end_gfx.h"
#include "ui/text_block_gfx.h"

class GameScreen;
class GameUiScreen;
struct MouseState;

// The player's settings: graphics detail, sound and music, whispers and
// shouts, the two volumes, dialog transparency and shadows, plus the clock,
// the "Hot Keys" button and the "Logout" / "Continue" button. A setting takes
// effect at once and (all but transparency) is written to the configuration
// with an immediate save. The interface and the game screen read the public
// settings every frame. Main thread.
class SystemDialog : public DialogGfx {
public:
    SystemDialog(GameScreen* game, GameUiScreen* ui, Camera* camera, GlWindow* window);
    ~SystemDialog() override;
    void onChildClicked(LabelGfx* child) override;
    // The kit's handling, then the volumes when a slider moved.
    bool mouseMove(MouseState& mouse) override;
    bool mouseWheel(MouseState& mouse, int notches) override;

    // Levels 1 low, 2 mid, 3 high; another value changes nothing.
    void setDetailLevel(uint8_t level);
    void setSoundEnabled(bool on);
    void setMusicEnabled(bool on);
    void setWhispersEnabled(bool on);
    void setShoutsEnabled(bool on);
    // Not written to the configuration: every session starts opaque.
    void setTransparency(bool on);
    void toggleShadows();
    // Detail level 3 with the shadows switch on.
    [[nodiscard]] bool shadowsActive() const;
    // Brings every control up to date at world entry.
    void refreshSettings();
    // Moves the clock text's seconds on by elapsed seconds, or reads the UTC
    // clock again once the minute would be over.
    void advanceClockText(double elapsed);

    GameScreen* game;
    GameUiScreen* ui;
    // Settings read every frame and by the requests.
    uint8_t detailLevel = 3;
    bool whispersEnabled = true;
    bool shoutsEnabled = true;
    bool transparencyOn = false;
    TextBlockGfx labels;
    ButtonGfx lowButton;
    ButtonGfx normalButton;
    ButtonGfx highButton;
    ButtonGfx soundSwitch;
    ButtonGfx musicSwitch;
    ButtonGfx whisperSwitch;
    ButtonGfx shoutSwitch;
    ButtonGfx transparencySwitch;
    ButtonGfx shadowsSwitch;
    ButtonGfx hotKeysButton;
    LabelGfx clock;
    ButtonGfx logoutButton;
    SliderEndGfx soundSlider;
    SliderEndGfx musicSlider;

private:
    // "On" or "Off" in the matching colour, the text's alpha kept.
    static void showSwitch(LabelGfx& widget, bool on);
    // Applies and writes both volumes when a slider left the position they
    // were last applied at.
    void applyVolumesIfMoved();

    // Slider positions the audio volumes were last taken from or set to.
    double appliedSoundPosition = 0.5;
    double appliedMusicPosition = 0.5;
};
