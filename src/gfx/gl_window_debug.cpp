/*
 * Builds the window object with its overlay flag, cameras and shader manager, and draws a red
 * debug text of the frame rate and, optionally, the pointer's position and the last picked object
 * id. The overlay text object exists only after initDebugText has run with a GL context current,
 * and drawDebugOverlay does nothing before that.
 */
#include <iomanip>
#include <sstream>

#include "core/config_mgr.h"
#include "core/timer.h"
#include "gfx/free_text_gfx.h"
#include "gfx/gl_window.h"
#include "gfx/shader_mgr.h"
#include "platform/window/platform_window.h"

// Construction and destruction live beside the debug text, whose type
// they need whole.
GlWindow::GlWindow(Camera* camera_, ControlledTimer* clock_)
    : debugOverlay(ConfigMgr::getInstance()->getFlag(ConfigKey::CLIENT_DEBUG_OVERLAY)),
      camera(camera_),
      sunCamera(clock_, 0.0, 0.0, 10.0),
      shaderMgr(ShaderMgr::instance()),
      clock(clock_) {
    Camera::setWindowCamera(camera);
}

GlWindow::~GlWindow() {
    // Clears the global pointer only when it refers to this window, so destroying some other
    // GlWindow leaves the active one reachable by windowProc.
    if (currentWindow == this) {
        currentWindow = nullptr;
    }
}

void GlWindow::initDebugText() {
    debugText = std::make_unique<FreeTextGfx>();
    debugText->initialize();
    debugText->clear();
    debugText->setColor(1.0, 0.0, 0.0, 1.0);
}

void GlWindow::drawDebugOverlay() {
    if (!debugText) {
        return;
    }
    // Colour and matrix are pushed here and popped in reverse order at the end, so the red of the
    // overlay does not carry into later drawing.
    shaderMgr->pushColor();
    shaderMgr->pushMatrix();
    shaderMgr->setColorRgba(1.0, 0.0, 0.0, 1.0);
    std::ostringstream text;
    text << std::fixed << std::setprecision(2);
    // A zero rate gives 0 ms instead of a division by zero; at 50 hz the line reads "50.00hz /
    // 20.00ms".
    const double ms = frameRate == 0.0 ? 0.0 : 1.0 / frameRate * 1000.0;
    text << "frame rate: " << frameRate << "hz / " << ms << "ms" << '\n';
    if (showMousePct) {
        // The y fraction is flipped so the bottom edge is 0: the pointer at (400, 150) in an 800 x
        // 600 viewport prints (0.50,0.75).
        text << "Mouse X/Y pct: (" << static_cast<double>(mouse.x) / camera->viewportWidth << ","
             << 1.0 - static_cast<double>(mouse.y) / camera->viewportHeight << ")" << '\n';
    }
    if (pickedObjId != ShaderMgr::kNoObjId) {
        text << "objId: " << pickedObjId;
    }
    debugText->setText(text.str());
    debugText->draw(camera);
    shaderMgr->popMatrix();
    shaderMgr->popColor();
}
