/*
 * Lays out one screen's widgets and draws them in list order, with later widgets on top.
 * widgetFractions holds four floats per widget, parallel to widgets, and each widget is sorted
 * into buttons, textBoxes, dialogs or labels. build initialises everything once; onEnter and
 * onLeave run as the screen becomes active or stops being active; update runs per frame before
 * draw. A dialog that has just become visible is moved up to lastDialogIndex so it draws over the
 * others, and sub-screens draw over the whole screen.
 */
#include "ui/screen.h"

#include <algorithm>
#include <iostream>

#include "audio/sound.h"
#include "audio/sound_pack.h"
#include "core/config_mgr.h"
#include "core/main_thread.h"
#include "gfx/camera.h"
#include "gfx/gl_window.h"
#include "gfx/image2d_gfx.h"
#include "gfx/image_pack.h"
#include "gfx/light_mgr.h"
#include "gfx/shader_mgr.h"
#include "models/model_mgr.h"
#include "platform/steam/steam_api.h"
#include "ui/button_gfx.h"
#include "ui/dialog_gfx.h"
#include "ui/label_gfx.h"
#include "ui/text_entry_box_gfx.h"

Screen::Screen(Camera* camera_, GlWindow* window_)
    : camera(camera_),
      window(window_),
      config(ConfigMgr::getInstance()),
      shaderMgr(ShaderMgr::instance()),
      cursorModel(0, -1),
      background(std::make_unique<Image2dGfx>()) {}

Screen::~Screen() = default;

void Screen::addWidget(LabelGfx* widget) {
    // The casts are tried in this order; only buttons and text entry boxes join focusOrder, in the
    // order they are added.
    if (auto* button = dynamic_cast<ButtonGfx*>(widget)) {
        buttons.push_back(button);
        focusOrder.push_back(widget);
    } else if (auto* box = dynamic_cast<TextEntryBoxGfx*>(widget)) {
        textBoxes.push_back(box);
        focusOrder.push_back(widget);
    } else if (auto* dialog = dynamic_cast<DialogGfx*>(widget)) {
        dialogs.push_back(DialogEntry{dialog, dialog->hidden});
    } else {
        labels.push_back(widget);
    }
    widgets.push_back(widget);
    // A new widget fills the whole screen rectangle until setWidgetRect says otherwise.
    widgetFractions.insert(widgetFractions.end(), {0.0f, 0.0f, 1.0f, 1.0f});
    // raiseDialog moves dialogs only up to this slot, so widgets added after the last dialog stay
    // above any raised dialog.
    if (dynamic_cast<DialogGfx*>(widget) != nullptr) {
        lastDialogIndex = widgets.size() - 1;
    }
}

void Screen::placeWidget(size_t index) {
    LabelGfx* widget = widgets[index];
    if (widget == nullptr) {
        return;
    }
    const float* f = &widgetFractions[index * 4];
    const float w = rect[2] - rect[0];
    const float h = rect[3] - rect[1];
    // Right and top are measured back from the far edges. With x from 0.1 to 0.9 (w = 0.8),
    // fractions 0.25 and 0.5 give 0.3 and 0.9 - 0.4 = 0.5.
    widget->setRect(rect[0] + f[0] * w, rect[1] + f[1] * h, rect[2] - (1.0f - f[2]) * w,
                    rect[3] - (1.0f - f[3]) * h);
}

void Screen::setWidgetRect(LabelGfx* widget, float fx0, float fy0, float fx1, float fy1) {
    for (size_t i = 0; i < widgets.size(); ++i) {
        // Every slot holding the widget is updated; a widget that is not listed is still placed,
        // but relayout will not place it again.
        if (widgets[i] == widget) {
            widgetFractions[i * 4 + 0] = fx0;
            widgetFractions[i * 4 + 1] = fy0;
            widgetFractions[i * 4 + 2] = fx1;
            widgetFractions[i * 4 + 3] = fy1;
        }
    }
    const float w = rect[2] - rect[0];
    const float h = rect[3] - rect[1];
    widget->setRect(rect[0] + fx0 * w, rect[1] + fy0 * h, rect[2] - (1.0f - fx1) * w,
                    rect[3] - (1.0f - fy1) * h);
}

void Screen::setRect(float newX0, float newY0, float newX1, float newY1) {
    rect[0] = newX0;
    rect[1] = newY0;
    rect[2] = newX1;
    rect[3] = newY1;
    relayout();
}

void Screen::relayout() {
    // The background lies on a plane one unit in front of the near plane.
    const Vec3d tl =
        camera->nearCorners[0] + (camera->farCorners[0] - camera->nearCorners[0]).normalized();
    const Vec3d bl =
        camera->nearCorners[1] + (camera->farCorners[3] - camera->nearCorners[1]).normalized();
    const Vec3d br =
        camera->nearCorners[2] + (camera->farCorners[2] - camera->nearCorners[2]).normalized();
    const Vec3d up = (tl - bl).normalized();
    const Vec3d right = (br - bl).normalized();
    const double h = (tl - bl).length();
    const double w = (br - bl).length();
    // The background covers rect's share of that plane, measured from its bottom-left point.
    background->placeInWorld(bl + right * (w * rect[0]) + up * (h * rect[3]),
                             bl + right * (w * rect[0]) + up * (h * rect[1]),
                             bl + right * (w * rect[2]) + up * (h * rect[1]));
    for (size_t i = 0; i < widgets.size(); ++i) {
        placeWidget(i);
    }
}

void Screen::setBackgroundTint(double r, double g, double b, double a) {
    background->setColor(r, g, b, a);
}

void Screen::raiseDialog(DialogGfx* dialog) {
    const auto it = std::find(widgets.begin(), widgets.end(), static_cast<LabelGfx*>(dialog));
    if (it == widgets.end()) {
        std::cerr << "unknown dialog " << static_cast<const void*>(dialog) << " cannot be moved"
                  << std::endl;
        return;
    }
    // Rotates the dialog to slot g and shifts the widgets between down one, with their fractions
    // alongside. [L, D1, B, D2] with g = 3 becomes [L, B, D2, D1] when D1 is raised.
    const auto a = static_cast<size_t>(it - widgets.begin());
    const size_t g = lastDialogIndex;
    if (a >= g) {
        return;
    }
    float fractions[4];
    std::copy_n(&widgetFractions[a * 4], 4, fractions);
    for (size_t i = a; i < g; ++i) {
        widgets[i] = widgets[i + 1];
        std::copy_n(&widgetFractions[(i + 1) * 4], 4, &widgetFractions[i * 4]);
    }
    widgets[g] = dialog;
    std::copy_n(fractions, 4, &widgetFractions[g * 4]);
}

void Screen::pushSubScreen(Screen* subScreen) {
    EQ_ASSERT_MAIN_THREAD();
    subScreens.push_back(subScreen);
    subScreen->onEnter();
}

void Screen::setCursorSpin(double rate) {
    // A rate of 0 means no spin and avoids dividing by zero; a rate of 0.5 gives a period of 2.
    spinPeriod = rate == 0.0 ? 0.0 : 1.0 / rate;
}

void Screen::createInterfaceSounds() {
    // Sounds are created at most once per screen, and only once sounds are ready.
    if (menuMusic != nullptr || !soundsReady()) {
        return;
    }
    menuMusic = new Sound(kMenuMusicSound, false);
    clickSound = new Sound(kClickSound, true);
    if (!menuMusic->isPlaying()) {
        menuMusic->play(true, 1.0f);
    }
}

void Screen::playClick() {
    if (clickSound != nullptr) {
        clickSound->play(false, 1.0f);
    }
}

void Screen::build() {
    if (ownsWindowWork) {
        LightMgr::instance()->initialize();
    }
    // The background is drawn only when its image is loaded; otherwise backgroundShown stays
    // false.
    if (backgroundImageId != kNoBackground && isImageLoaded(backgroundImageId)) {
        background->setImage(backgroundImageId);
        backgroundShown = true;
    }
    for (LabelGfx* widget : widgets) {
        if (widget != nullptr) {
            widget->initialize();
        }
    }
    if (focusNavigation) {
        if (LabelGfx* w = focusedWidget()) {
            w->focused = true;
        }
    }
    if (ownsWindowWork && ModelMgr::isModelInitialized(kCursorModelId)) {
        cursorModelPresent = true;
        // The system cursor is hidden here only for a screen that is already active; onEnter
        // handles the other case.
        if (active) {
            window->setCursorHidden(true);
        }
        cursorModel.setModelId(kCursorModelId);
        cursorModel.initialize();
    }
    createInterfaceSounds();
    // Placing comes last, so the background and every widget are positioned after their
    // initialize.
    relayout();
}

void Screen::onEnter() {
    active = true;
    if (ownsWindowWork) {
        window->setCursorHidden(cursorModelPresent);
    }
    for (TextEntryBoxGfx* box : textBoxes) {
        box->setText("");
    }
    // Focus goes to the first visible, enabled focusable widget; the index stays kNoFocus when
    // there is none.
    if (!focusOrder.empty() && focusNavigation) {
        clearFocusMark();
        focusIndex = kNoFocus;
        for (size_t i = 0; i < focusOrder.size(); ++i) {
            if (!focusOrder[i]->hidden && focusOrder[i]->enabled) {
                focusIndex = i;
                focusOrder[i]->focused = true;
                break;
            }
        }
    }
    // Sub-screens from a previous visit are dropped without onLeave; onLeave has already left
    // them.
    subScreens.clear();
    spinPeriod = 0.0;
    if (!ownsWindowWork) {
        relayout();
        return;
    }
    if (ModelMgr::isModelInitialized(kCursorModelId)) {
        cursorModel.setModelId(kCursorModelId);
    }
    // A light at the camera's eye with half-grey diffuse and no ambient; it is removed again in
    // onLeave.
    cursorLight = LightMgr::instance()->addLight(camera->eye);
    if (cursorLight != nullptr) {
        cursorLight->diffuse[0] = 0.5;
        cursorLight->diffuse[1] = 0.5;
        cursorLight->diffuse[2] = 0.5;
        cursorLight->diffuse[3] = 1.0;
        std::fill(std::begin(cursorLight->ambient), std::end(cursorLight->ambient), 0.0);
    }
    relayout();
}

void Screen::onLeave() {
    active = false;
    if (cursorModelPresent) {
        window->setCursorHidden(false);
    }
    // Sub-screens are left here but stay in the list until the next onEnter clears it.
    for (Screen* sub : subScreens) {
        sub->onLeave();
    }
    if (cursorLight != nullptr) {
        LightMgr::instance()->removeLight(cursorLight);
        cursorLight = nullptr;
    }
}

void Screen::raiseShownDialogs() {
    for (DialogEntry& entry : dialogs) {
        // Raises a dialog only on the frame it goes from hidden to shown, so the user's later
        // order is not overridden each frame.
        if (entry.wasHidden && !entry.dialog->hidden) {
            raiseDialog(entry.dialog);
        }
        entry.wasHidden = entry.dialog->hidden;
    }
}

void Screen::update() {
    if (ownsWindowWork && steamEnabled()) {
        SteamApi::runCallbacks();
    }
    // Before build has set the lights up there is nothing to upload.
    if (LightMgr* lights = LightMgr::instance(); ownsWindowWork && lights->initialized) {
        lights->upload();
    }
    for (Screen* sub : subScreens) {
        sub->update();
    }
    raiseShownDialogs();
}

void Screen::draw() {
    shaderMgr->pushDepthTest(false);
    // Finished sub-screens are left and removed before anything is drawn, so they never draw a
    // final frame.
    for (auto it = subScreens.begin(); it != subScreens.end();) {
        if ((*it)->isFinished()) {
            (*it)->onLeave();
            it = subScreens.erase(it);
        } else {
            ++it;
        }
    }
    shaderMgr->pushMatrix();
    if (backgroundShown) {
        background->draw();
    }
    for (LabelGfx* widget : widgets) {
        if (widget != nullptr && !widget->hidden) {
            widget->draw();
        }
    }
    shaderMgr->popMatrix();
    // Sub-screens are drawn after all widgets, with depth testing still off, so they cover the
    // screen.
    for (Screen* sub : subScreens) {
        sub->draw();
    }
    shaderMgr->popDepthTest();
}

bool Screen::isFinished() {
    return false;
}

int Screen::pickedId() const {
    return static_cast<int>(window->pickedObjId);
}
