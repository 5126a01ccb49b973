#pragma once

#include "core/timer.h"
#include "ui/label_gfx.h"

// A clickable label: darker while held or flashing after a press, brighter
// while focused or under the pointer. Its id is its image's own from
// construction, so it can be picked before it is initialised.
class ButtonGfx : public LabelGfx {
public:
    ButtonGfx(Camera* camera, GlWindow* window, int imageId);
    ~ButtonGfx() override;

    // LabelGfx's placement, blending and ids, then the tint of applyTint.
    void beginDraw() override;
    // Starts the press flash: 0.82 of the colour falling to 0.8 over 0.1 s.
    void pressed() override;
    [[nodiscard]] int getObjId() const override;

    // Recomputes held and gives the image the colour times the tint factor
    // (alpha untouched); ends a flash that has run its time. No GL call.
    void applyTint();
    // The factor applyTint chose last.
    [[nodiscard]] double tintFactor() const { return lastFactor; }

    // Left button down with the pointer over this button, as of the last draw.
    bool held = false;
    // Paused at 0 except while a flash runs.
    Timer flashTimer;

private:
    double lastFactor = 1.0;
};
