#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/timer.h"
#include "gfx/screen.h"
#include "models/model_access.h"

class ButtonGfx;
class Camera;
class ConfigMgr;
class DialogGfx;
class GlWindow;
class Image2dGfx;
class LabelGfx;
class ShaderMgr;
class Sound;
class TextEntryBoxGfx;
struct Light;

// One registered dialog and its hidden flag as last seen (at registration
// or at the end of the last update).
struct DialogEntry {
    DialogGfx* dialog = nullptr;
    bool wasHidden = false;
};

// Base of every full-window screen and of every modal sub-screen shown over
// one. It references the widgets its subclass owns, places them by fractions
// of its own rectangle, keeps the keyboard focus over its buttons and text
// boxes, routes input to its top sub-screen or its dialogs and widgets,
// draws an optional background and a 3D cursor model lit by a light of its
// own, plays the click sound and starts the menu music once per process.
// Only build, draw and drawOverlay make GL calls. Main thread only.
class Screen : public ScreenBase {
public:
    static constexpr int kNoBackground = 132;
    static constexpr int kCursorModelId = 65;
    static constexpr int kMenuMusicSound = 0;
    static constexpr int kClickSound = 2;
    // focusIndex when no focusable widget has the focus.
    static constexpr uint64_t kNoFocus = UINT64_MAX;

    // No GL call.
    Screen(Camera* camera, GlWindow* window);
    ~Screen() override;
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    bool mouseDown(MouseState& mouse) override;
    bool mouseUp(MouseState& mouse) override;
    bool mouseWheel(MouseState& mouse, int notches) override;
    bool mouseMove(MouseState& mouse) override;
    bool doubleClick(MouseState& mouse) override;
    bool keyDown(uint64_t key, KeyState& keys) override;
    bool keyUp(uint64_t key, KeyState& keys) override;
    bool charTyped(char c, KeyState& keys) override;

    void build() override;
    void update() override;
    void draw() override;
    void drawOverlay() override;
    [[nodiscard]] bool isFinished() override;
    void onEnter() override;
    void onLeave() override;

    // Registers a widget for drawing, placement, focus and routing. Widgets
    // registered after the last dialog are drawn over every dialog.
    void addWidget(LabelGfx* widget);
    // Fractions of the screen rectangle, remembered for every registration
    // of the widget; an unregistered widget is placed only.
    void setWidgetRect(LabelGfx* widget, float fx0, float fy0, float fx1, float fy1);
    // Window fractions, y upward.
    void setRect(float newX0, float newY0, float newX1, float newY1);
    void relayout();
    void setBackgroundTint(double r, double g, double b, double a);
    // A widget outside focusOrder leaves no widget focused.
    void setFocus(LabelGfx* widget);
    // Draws the dialog after every other dialog (and every widget registered
    // before the last dialog).
    void raiseDialog(DialogGfx* dialog);
    void pushSubScreen(Screen* subScreen);
    // Turns per second of the cursor model; 0 stops it.
    void setCursorSpin(double rate);

    // The widget of focusOrder at focusIndex, or null.
    [[nodiscard]] LabelGfx* focusedWidget() const;
    // Raises the dialogs shown since the last call and records the hidden flags.
    void raiseShownDialogs();
    // Creates the menu music and the click sound once the sounds are ready,
    // once per process, and starts the music.
    static void createInterfaceSounds();
    // The cursor's rotation for the pointer's position (drawOverlay's
    // placement, without drawing). No GL call.
    void placeCursor();

    // The shared interface sounds; null until created, never freed.
    static inline Sound* menuMusic = nullptr;
    static inline Sound* clickSound = nullptr;

    Camera* camera;
    GlWindow* window;
    ConfigMgr* config;
    ShaderMgr* shaderMgr;
    std::vector<LabelGfx*> widgets;
    // Four per widget, parallel to widgets: x0, y0, x1, y1 of the screen rectangle.
    std::vector<float> widgetFractions;
    std::vector<DialogEntry> dialogs;
    std::vector<LabelGfx*> labels;
    std::vector<ButtonGfx*> buttons;
    std::vector<TextEntryBoxGfx*> textBoxes;
    // Buttons and text boxes in registration order.
    std::vector<LabelGfx*> focusOrder;
    uint64_t lastDialogIndex = 0;
    // Index in focusOrder, or kNoFocus (or any index past its end) for none.
    uint64_t focusIndex = 0;
    float rect[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    bool active = false;
    bool cursorShown = true;
    bool cursorModelPresent = false;
    ModelAccess cursorModel;
    Light* cursorLight = nullptr;
    int backgroundImageId = kNoBackground;
    std::unique_ptr<Image2dGfx> background;
    bool backgroundShown = false;
    // Modal sub-screens; the top is the last.
    std::vector<Screen*> subScreens;
    Timer spinTimer;
    // Seconds per turn of the cursor model; 0 = not turning.
    double spinPeriod = 0.0;
    // Off: Tab does nothing and nothing sets a focus mark.
    bool focusNavigation = true;
    // Off for a screen nested in another (the in-game interface inside the
    // game screen): the window-wide work stays with the outer screen, so
    // this one runs no Steam callbacks, uploads no lights and has no 3D
    // cursor or cursor light of its own.
    bool ownsWindowWork = true;

protected:
    void playClick();

private:
    void placeWidget(size_t index);
    // Clears the focus mark of the focused widget, if any.
    void clearFocusMark();
    [[nodiscard]] int pickedId() const;
};
