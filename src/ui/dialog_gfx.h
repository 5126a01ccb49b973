#pragma once

#include <vector>

#include "ui/label_gfx.h"

class ItemListGfx;
class SliderEndGfx;
struct MouseState;

// One adopted widget of a dialog: its rectangle as fractions of the
// dialog's (y upward) and the alphas recorded when the dialog was initialised.
struct DialogChild {
    LabelGfx* widget = nullptr;
    double x0 = 0.0;
    double y0 = 0.0;
    double x1 = 1.0;
    double y1 = 1.0;
    double baseAlpha = 1.0;
    double baseTextAlpha = 0.0;
};

// The base of every dialog window: a label whose image is the background,
// holding child widgets placed relative to it. It draws its children over
// itself, follows a left-button drag within bounds, closes on a right click,
// reports clicks (a left press and a release over the dialog without a drag
// step between) and double clicks on its children, sends the wheel to its
// sliders and fades with them. The pointer is over the dialog when the id
// under it is the dialog's or a child's. Children are not owned.
class DialogGfx : public LabelGfx {
public:
    DialogGfx(Camera* camera, GlWindow* window, int backgroundImageId);
    ~DialogGfx() override;

    // LabelGfx's set-up, then every child's; records the children's alphas.
    void initialize() override;
    void draw() override;
    // Places the dialog and every child.
    void setRect(float newX0, float newY0, float newX1, float newY1) override;
    // The id is not -1 and is the dialog's or accepted by a child.
    [[nodiscard]] bool isPicked(int id) const override;

    // Dialog alpha a; each child's alpha becomes its own times a, its text's too.
    virtual void setAlpha(double alpha);
    virtual bool mouseDown(MouseState& mouse);
    virtual bool mouseUp(MouseState& mouse);
    virtual bool mouseMove(MouseState& mouse);
    virtual bool mouseWheel(MouseState& mouse, int notches);
    virtual bool doubleClick(MouseState& mouse);
    virtual void onChildClicked(LabelGfx* child) = 0;
    // With the dialog itself when its background was double-clicked.
    virtual void onChildDoubleClicked(LabelGfx* child);

    // Adopts the widget's own children first (a list's rows), then the widget.
    void addChild(LabelGfx* widget);
    // Fractions of the dialog; a widget that is not a child is placed only.
    void setChildRect(LabelGfx* widget, float cx0, float cy0, float cx1, float cy1);
    void placeChildren();

    // Cleared by an owner that wants a fixed dialog.
    bool movable = true;
    std::vector<DialogChild> children;
    std::vector<SliderEndGfx*> sliders;
    std::vector<ItemListGfx*> itemLists;
    bool isPressed = false;
    int lastMouseX = 0;
    int lastMouseY = 0;
    bool moved = false;
    SliderEndGfx* pressedSlider = nullptr;

private:
    void placeChild(const DialogChild& child);
    // Shifts the rectangle back so a strip stays inside the window and the
    // top edge above the bottom bar.
    void keepInBounds();
};
