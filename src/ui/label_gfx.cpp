/*
 * Implements the base widget. initialize binds the image and settles the object id. draw re-places
 * the image from the stored rectangle, colour and id, blends it if visible enough, and then draws
 * the text. Setters only store values, which take effect at the next draw.
 */
#include "ui/label_gfx.h"

#include <GL/glew.h>

#include "core/main_thread.h"
#include "gfx/camera.h"
#include "gfx/fixed_size_text_gfx.h"
#include "gfx/gl_window.h"
#include "gfx/variable_size_text_gfx.h"

namespace {
// Below this alpha the image writes nothing, not even its object id.
constexpr float kMinDrawnAlpha = 0.001f;
}  // namespace

LabelGfx::LabelGfx(Camera* camera_, GlWindow* window_, int imageId_)
    : camera(camera_),
      window(window_),
      text(std::make_unique<VariableSizeTextGfx>()),
      imageId(imageId_) {}

LabelGfx::~LabelGfx() = default;

void LabelGfx::initialize() {
    image.setImage(imageId);
    // A widget still at -1 takes the image's id; an id set earlier through setObjId is pushed onto
    // the image instead, so widgets sharing an id keep it.
    if (objId == -1) {
        objId = image.objId;
    } else {
        image.setObjId(objId);
    }
    shaderMgr = ShaderMgr::instance();
    text->initialize();
}

void LabelGfx::destroyVBOs() {
    Image2dGfx::destroyVBOs();
    TextGfx::destroyVBOs();
}

void LabelGfx::prepareImage() {
    // Runs on every draw, so setRect, setColor and setObjId made between frames show without
    // further calls; the text carries the same id, so pointing at it picks the widget.
    image.placeOnScreen(*camera, x0, y0, x1, y1);
    image.setColor(color.r, color.g, color.b, color.a);
    image.setObjId(objId);
    text->objId = objId;
}

void LabelGfx::beginDraw() {
    prepareImage();
    // The colour attachment blends; the object-id attachment takes ids unblended.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnablei(GL_BLEND, 0);
}

void LabelGfx::draw() {
    if (ShaderMgr::instance()->inShadowPass || hidden) {
        return;
    }
    beginDraw();
    if (image.color.a > kMinDrawnAlpha) {
        image.draw();
    }
    endDraw();
    text->draw(camera);
}

void LabelGfx::endDraw() {
    // glDisable turns blending off for every draw buffer, which undoes beginDraw's enable on
    // buffer 0.
    glDisable(GL_BLEND);
}

void LabelGfx::hide() {
    EQ_ASSERT_MAIN_THREAD();
    hidden = true;
}

void LabelGfx::show() {
    EQ_ASSERT_MAIN_THREAD();
    hidden = false;
}

void LabelGfx::toggle() {
    if (hidden) {
        // Goes through the virtual show and hide, so a subclass's overrides run.
        show();
    } else {
        hide();
    }
}

void LabelGfx::setText(const std::string& newText) {
    EQ_ASSERT_MAIN_THREAD();
    text->setText(newText);
}

void LabelGfx::setHAlign(int align) {
    text->hAlign = align;
}

void LabelGfx::setVAlign(int align) {
    text->vAlign = align;
}

void LabelGfx::setRect(float newX0, float newY0, float newX1, float newY1) {
    EQ_ASSERT_MAIN_THREAD();
    x0 = newX0;
    y0 = newY0;
    x1 = newX1;
    y1 = newY1;
    // For x0 = 0.2, x1 = 0.6 and textInset 0.1, inset = 0.04, and the text spans 0.24 to 0.56 at
    // full height.
    const double inset = static_cast<double>(x1 - x0) * textInset;
    text->setRect(x0 + inset, y0, x1 - inset, y1);
}

std::string LabelGfx::getText() const {
    return text->getText();
}

void LabelGfx::keyDown(uint64_t /*key*/, KeyState& /*keys*/) {}

void LabelGfx::charTyped(char /*c*/, KeyState& /*keys*/) {}

void LabelGfx::pressed() {}

int LabelGfx::getObjId() const {
    return objId;
}

bool LabelGfx::isPicked(int id) const {
    const int own = getObjId();
    // A widget without an id never matches, even when the id passed in is -1.
    return own != -1 && id == own;
}

std::vector<LabelGfx*> LabelGfx::getChildren() const {
    return {};
}

void LabelGfx::setObjId(int id) {
    objId = id;
    image.setObjId(id);
}

void LabelGfx::setColor(double r, double g, double b, double a) {
    EQ_ASSERT_MAIN_THREAD();
    color = colorFromDoubles(r, g, b, a);
}

void LabelGfx::setColorRgb(double r, double g, double b) {
    // The scope operator selects the free function; without it the call would resolve to this
    // member.
    EQ_ASSERT_MAIN_THREAD();
    ::setColorRgb(color, r, g, b);
}

void LabelGfx::setTextBgColor(float r, float g, float b, float a) {
    text->setBgColor(r, g, b, a);
}

void LabelGfx::setImageTexRect(float u0, float v0, float u1, float v1) {
    image.setTexRect(u0, v0, u1, v1);
}

void LabelGfx::setImageCropRect(float u0, float v0, float u1, float v1) {
    EQ_ASSERT_MAIN_THREAD();
    image.setCropRect(u0, v0, u1, v1);
}

void LabelGfx::setImageTexture(int texture) {
    image.texture = static_cast<uint32_t>(texture);
}

void LabelGfx::setTextSize(double size) {
    EQ_ASSERT_MAIN_THREAD();
    text->setSize(size);
}

void LabelGfx::setKeepLastLines(bool keep) {
    if (auto* fixed = dynamic_cast<FixedSizeTextGfx*>(text.get())) {
        fixed->keepLastLines = keep;
    }
}

int LabelGfx::pickedId() const {
    return static_cast<int>(window->pickedObjId);
}
