#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gfx/constrained_text_gfx.h"
#include "gfx/image2d_gfx.h"
#include "gfx/shader_mgr.h"

class Camera;
class GlWindow;
struct KeyState;

// The root of the widget kit: a rectangle in window fractions (x from the
// left, y upward from the bottom) filled with an image of the image table and
// carrying a text. A widget is picked by comparing the object id under the
// pointer with its own, never by geometry. Only initialize, destroyVBOs and
// the drawing operations make GL calls; everything else runs headless.
// Main thread only.
class LabelGfx {
public:
    LabelGfx(Camera* camera, GlWindow* window, int imageId);
    virtual ~LabelGfx();
    LabelGfx(const LabelGfx&) = delete;
    LabelGfx& operator=(const LabelGfx&) = delete;

    // GL: the image's texture and buffers, the shared object id, the text.
    virtual void initialize();
    virtual void destroyVBOs();
    // Places the image and sets blending, colour and object ids (GL).
    virtual void beginDraw();
    // Nothing in the shadow pass or while hidden; the image only while its
    // alpha is above 0.001, the text always.
    virtual void draw();
    virtual void endDraw();
    virtual void hide();
    virtual void show();
    virtual void toggle();
    virtual void setText(const std::string& newText);
    // 0 right, 1 centre, 2 left.
    virtual void setHAlign(int align);
    // 0 top, 1 centre, 2 bottom.
    virtual void setVAlign(int align);
    virtual void setRect(float newX0, float newY0, float newX1, float newY1);
    // The displayed text.
    [[nodiscard]] virtual std::string getText() const;
    virtual void keyDown(uint64_t key, KeyState& keys);
    virtual void charTyped(char c, KeyState& keys);
    // A screen handled a click on the widget.
    virtual void pressed();
    [[nodiscard]] virtual int getObjId() const;
    // The id is the widget's own and the widget has one (not -1).
    [[nodiscard]] virtual bool isPicked(int id) const;
    [[nodiscard]] virtual float getX0() const { return x0; }
    [[nodiscard]] virtual float getY0() const { return y0; }
    [[nodiscard]] virtual float getX1() const { return x1; }
    [[nodiscard]] virtual float getY1() const { return y1; }
    // Inner widgets a dialog adopts together with this one.
    [[nodiscard]] virtual std::vector<LabelGfx*> getChildren() const;

    // Several widgets may share one id; the image gives its own id back once.
    void setObjId(int id);
    void setColor(double r, double g, double b, double a);
    void setColorRgb(double r, double g, double b);
    void setTextBgColor(float r, float g, float b, float a);
    void setImageTexRect(float u0, float v0, float u1, float v1);
    void setImageCropRect(float u0, float v0, float u1, float v1);
    // Draws that GL texture instead of imageId's; initialize sets imageId's again.
    void setImageTexture(int texture);
    // Relative character size, at most 1.
    void setTextSize(double size);
    // Only a text block's fixed-size text keeps its last lines; others ignore it.
    void setKeepLastLines(bool keep);

    // The object id under the pointer, as the window read it back.
    [[nodiscard]] int pickedId() const;

    Camera* camera;
    GlWindow* window;
    std::unique_ptr<ConstrainedTextGfx> text;
    ShaderMgr* shaderMgr = nullptr;
    int imageId;
    Image2dGfx image;
    ColorRgba color{1.0f, 1.0f, 1.0f, 1.0f};
    float x0 = 0.0f;
    float y0 = 0.0f;
    float x1 = 1.0f;
    float y1 = 1.0f;
    bool focused = false;
    bool enabled = true;
    bool hidden = false;
    // -1 until initialize gives the widget the image's own id (or setObjId).
    int objId = -1;
    // Fraction of the width kept free on both sides of the text.
    float textInset = 0.0f;

protected:
    // The GL-free part of beginDraw: image placement, colour and ids.
    void prepareImage();
};
