/*
 * Lays out child widgets at fractions of the dialog's own rectangle over a background label, and
 * re-places them whenever the dialog moves or is resized. It routes mouse input: a left press on a
 * slider drags that slider, a left press elsewhere drags the whole dialog within screen bounds, a
 * release without a drag reports a click to the child under the pointer, and a right press hides
 * the dialog. setAlpha fades every child relative to the alpha it had at initialize, so children
 * are expected to be added before initialize.
 */
#include "ui/dialog_gfx.h"

#include "core/config_mgr.h"
#include "gfx/camera.h"
#include "gfx/gl_window.h"
#include "ui/item_list_gfx.h"

DialogGfx::DialogGfx(Camera* camera_, GlWindow* window_, int backgroundImageId)
    : LabelGfx(camera_, window_, backgroundImageId) {}

DialogGfx::~DialogGfx() = default;

void DialogGfx::addChild(LabelGfx* widget) {
    // Inner widgets are added first, recursively, so the dialog places, draws and picks every
    // nested widget itself from one flat list.
    for (LabelGfx* inner : widget->getChildren()) {
        addChild(inner);
    }
    children.push_back(DialogChild{widget});
    if (auto* slider = dynamic_cast<SliderEndGfx*>(widget)) {
        sliders.push_back(slider);
    }
    if (auto* list = dynamic_cast<ItemListGfx*>(widget)) {
        itemLists.push_back(list);
    }
}

void DialogGfx::placeChild(const DialogChild& c) {
    // Fractions become absolute coordinates: a dialog from 0.2 to 0.6 (w 0.4) with a child from
    // 0.25 to 0.75 places the child from 0.3 to 0.6 - 0.25 * 0.4 = 0.5.
    const double w = x1 - x0;
    const double h = y1 - y0;
    c.widget->setRect(static_cast<float>(x0 + c.x0 * w), static_cast<float>(y0 + c.y0 * h),
                      static_cast<float>(x1 - (1.0 - c.x1) * w),
                      static_cast<float>(y1 - (1.0 - c.y1) * h));
}

void DialogGfx::setChildRect(LabelGfx* widget, float cx0, float cy0, float cx1, float cy1) {
    for (DialogChild& c : children) {
        if (c.widget == widget) {
            c.x0 = cx0;
            c.y0 = cy0;
            c.x1 = cx1;
            c.y1 = cy1;
            placeChild(c);
            return;
        }
    }
    // A widget that was never added is placed once with these fractions but not remembered, so it
    // does not follow later moves of the dialog.
    placeChild(DialogChild{widget, cx0, cy0, cx1, cy1});
}

void DialogGfx::placeChildren() {
    for (const DialogChild& c : children) {
        placeChild(c);
    }
}

void DialogGfx::setRect(float newX0, float newY0, float newX1, float newY1) {
    LabelGfx::setRect(newX0, newY0, newX1, newY1);
    // Children are placed after the base class takes the new rectangle, so their fractions apply
    // to the new bounds.
    placeChildren();
}

void DialogGfx::initialize() {
    LabelGfx::initialize();
    for (DialogChild& c : children) {
        c.widget->initialize();
    }
    // Recorded only once every child is set up: a list colours its rows
    // when it is initialised, after the rows themselves were.
    for (DialogChild& c : children) {
        c.baseAlpha = c.widget->color.a;
        c.baseTextAlpha = c.widget->text->color.a;
    }
    placeChildren();
}

void DialogGfx::draw() {
    // Children are drawn after the background, so they appear over it.
    if (ShaderMgr::instance()->inShadowPass || hidden) {
        return;
    }
    LabelGfx::draw();
    for (DialogChild& c : children) {
        c.widget->draw();
    }
}

bool DialogGfx::isPicked(int id) const {
    // -1 is what the pointer reads over empty background; a child that was
    // never initialised carries it too and must not make that a hit.
    if (id == -1) {
        return false;
    }
    if (id == objId) {
        return true;
    }
    for (const DialogChild& c : children) {
        if (c.widget->isPicked(id)) {
            return true;
        }
    }
    return false;
}

void DialogGfx::setAlpha(double alpha) {
    color.a = static_cast<float>(alpha);
    for (DialogChild& c : children) {
        // Scaling the recorded base alpha rather than the current one keeps repeated fades from
        // compounding: a child with base 0.5 gets 0.2 at alpha 0.4 each time.
        c.widget->color.a = static_cast<float>(c.baseAlpha * alpha);
        const ColorRgba& tc = c.widget->text->color;
        c.widget->text->setColor(tc.r, tc.g, tc.b, c.baseTextAlpha * alpha);
    }
}

bool DialogGfx::mouseDown(MouseState& mouse) {
    // Cleared first, so a press outside the dialog leaves no drag for mouseMove to continue.
    isPressed = false;
    const int id = pickedId();
    if (!isPicked(id)) {
        return false;
    }
    if (mouse.rightDown) {
        hide();
        return true;
    }
    if (mouse.leftDown) {
        moved = false;
        pressedSlider = nullptr;
        // The first slider that owns the picked id becomes the drag target; with none, a left drag
        // moves the dialog itself.
        for (SliderEndGfx* slider : sliders) {
            if (slider->ownsObjId(id)) {
                pressedSlider = slider;
                break;
            }
        }
    }
    isPressed = mouse.leftDown;
    lastMouseX = mouse.x;
    lastMouseY = mouse.y;
    return true;
}

void DialogGfx::keepInBounds() {
    // Read once and kept for the rest of the run.
    static const float b = ConfigMgr::getInstance()->getFloat(ConfigKey::DIALOG_BOUNDING_PCT);
    static const float t =
        ConfigMgr::getInstance()->getFloat(ConfigKey::GAME_UI_BOTTOM_BAR_TOP_PCT);
    // Positions are fractions of the screen, and at least b of the dialog stays on screen on each
    // side; with b = 0.05, an x0 of 0.98 shifts both edges left by 0.03, which keeps the width.
    if (x0 > 1.0f - b) {
        const float d = x0 - (1.0f - b);
        x0 -= d;
        x1 -= d;
    }
    if (y0 > 1.0f - b) {
        const float d = y0 - (1.0f - b);
        y0 -= d;
        y1 -= d;
    }
    if (x1 < b) {
        const float d = b - x1;
        x0 += d;
        x1 += d;
    }
    // The bottom limit adds t, so the dialog's top edge stays at least b above the bottom bar's
    // top.
    if (y1 < b + t) {
        const float d = b + t - y1;
        y0 += d;
        y1 += d;
    }
}

bool DialogGfx::mouseMove(MouseState& mouse) {
    const bool wasPressed = isPressed;
    if (!isPicked(pickedId())) {
        // The result tells whether a drag was under way, even when the pointer has left the
        // dialog.
        return wasPressed;
    }
    if (mouse.rightDown) {
        hide();
        isPressed = false;
        return wasPressed;
    }
    if (isPressed) {
        moved = true;
        const double w = camera->viewportWidth;
        const double h = camera->viewportHeight;
        // Pixel deltas become viewport fractions, with y negated because the pointer's y and the
        // dialog's y run in opposite directions: 80 px right in an 800 px viewport gives dx 0.1.
        const double dx = (mouse.x - lastMouseX) / w;
        const double dy = (lastMouseY - mouse.y) / h;
        if (pressedSlider != nullptr) {
            pressedSlider->dragX(dx);
            pressedSlider->dragY(dy);
        } else if (movable) {
            x0 = static_cast<float>(x0 + dx);
            x1 = static_cast<float>(x1 + dx);
            y0 = static_cast<float>(y0 + dy);
            y1 = static_cast<float>(y1 + dy);
            keepInBounds();
            placeChildren();
        }
        lastMouseX = mouse.x;
        lastMouseY = mouse.y;
    } else {
        for (ItemListGfx* list : itemLists) {
            // Without a press, motion only refreshes the item lists' rows.
            list->refreshRows();
        }
    }
    return wasPressed;
}

bool DialogGfx::mouseUp(MouseState& mouse) {
    const int id = pickedId();
    if (!isPicked(id)) {
        const bool result = isPressed;
        if (result) {
            moved = false;
        }
        isPressed = false;
        return result;
    }
    // A click is a left release after a press with no drag in between; only the first child under
    // the pointer receives it.
    if (isPressed && !mouse.leftDown && !moved) {
        for (DialogChild& c : children) {
            if (c.widget->isPicked(id)) {
                onChildClicked(c.widget);
                break;
            }
        }
    }
    // isPressed stays set if the left button is still down, so a drag can go on.
    isPressed = mouse.leftDown;
    return true;
}

bool DialogGfx::doubleClick(MouseState& /*mouse*/) {
    const int id = pickedId();
    // Children are checked before the dialog itself, so a double click on a child reports that
    // child, and only one on the background reports the dialog.
    for (DialogChild& c : children) {
        if (c.widget->isPicked(id)) {
            onChildDoubleClicked(c.widget);
            return true;
        }
    }
    if (isPicked(id)) {
        onChildDoubleClicked(this);
        return true;
    }
    return false;
}

bool DialogGfx::mouseWheel(MouseState& mouse, int notches) {
    // A single slider takes the wheel wherever the pointer is, and its result is passed on.
    if (sliders.size() == 1) {
        return sliders.front()->scroll(mouse, notches);
    }
    if (sliders.empty()) {
        return false;
    }
    const double w = camera->viewportWidth;
    const double h = camera->viewportHeight;
    const double fx = (mouse.x / w - x0) / (x1 - x0);
    // Pointer to dialog fractions: at x 400 in an 800 px viewport, with the dialog spanning 0.25
    // to 0.75, fx is 0.5.
    const double fy = ((h - mouse.y) / h - y0) / (y1 - y0);
    for (DialogChild& c : children) {
        if (fx >= c.x0 && fx <= c.x1 && fy >= c.y0 && fy <= c.y1) {
            if (auto* slider = dynamic_cast<SliderEndGfx*>(c.widget)) {
                slider->scroll(mouse, notches);
            }
        }
    }
    // False even when a slider scrolled, unlike the single-slider case.
    return false;
}

void DialogGfx::onChildDoubleClicked(LabelGfx* /*child*/) {}
