#pragma once

#include "core/vec3d.h"
#include "gfx/shader_mgr.h"

#include <cstddef>
#include <cstdint>

class Camera;

// Per-rectangle record of the 2D program, stride 60 in the instance buffer.
// The drawn rectangle is the parallelogram from bottomLeft spanned by
// rightDir * sizeRight and upDir * sizeUp, showing the texture rectangle that
// starts at texCoord and extends by (uPct, vPct).
struct Image2dInstance {
    float bottomLeft[3];
    float rightDir[3];
    float upDir[3];
    float sizeRight;
    float sizeUp;
    float texCoord[2];
    float uPct;
    float vPct;
};
static_assert(sizeof(Image2dInstance) == 60);
static_assert(offsetof(Image2dInstance, bottomLeft) == 0);
static_assert(offsetof(Image2dInstance, rightDir) == 12);
static_assert(offsetof(Image2dInstance, upDir) == 24);
static_assert(offsetof(Image2dInstance, sizeRight) == 36);
static_assert(offsetof(Image2dInstance, sizeUp) == 40);
static_assert(offsetof(Image2dInstance, texCoord) == 44);
static_assert(offsetof(Image2dInstance, uPct) == 52);
static_assert(offsetof(Image2dInstance, vPct) == 56);

// A rectangle in texture coordinates or in fractions of a placed rectangle.
struct RectF {
    float x = 0.0f;
    float y = 0.0f;
    float width = 1.0f;
    float height = 1.0f;
};

// One textured rectangle on the screen (window fractions) or in the world
// (three corners): a sub-rectangle of its image, cropped, turned about its
// centre, tinted, writing its object id for picking. Every quad is one
// instance of a unit quad shared by the whole process. GL thread only.
class Image2dGfx {
public:
    Image2dGfx();
    ~Image2dGfx();
    Image2dGfx(const Image2dGfx&) = delete;
    Image2dGfx& operator=(const Image2dGfx&) = delete;
    // The moved-from quad no longer owns the object id.
    Image2dGfx(Image2dGfx&& other) noexcept;
    Image2dGfx& operator=(Image2dGfx&& other) noexcept;

    // Sets the texture; the first call of the process makes the shared GL objects.
    void initialize(uint32_t newTexture);
    void setImage(int imageId);
    void setTexture(int imageId);
    static void destroyVBOs();
    void beginDraw();
    // Nothing in the shadow pass.
    void draw();
    void endDraw();
    // Writes another owner's id from now on; the own id is released once.
    void setObjId(int id);
    void setColor(double r, double g, double b, double a);
    void placeInWorld(const Vec3d& topLeft, const Vec3d& bottomLeft, const Vec3d& bottomRight);
    // (x0, y0) bottom-left to (x1, y1) top-right, fractions of the view.
    void placeOnScreen(const Camera& camera, float x0, float y0, float x1, float y1);
    void setTexRect(float x0, float y0, float x1, float y1);
    // Cuts the drawn part and the shown texture part alike.
    void setCropRect(float x0, float y0, float x1, float y1);
    void setRotation(double radians);
    void setInstance(const Vec3d& bottomLeft, const Vec3d& rightDir, const Vec3d& upDir,
                     float sizeRight, float sizeUp, float texU, float texV, float uPct, float vPct);

    uint32_t texture = 0;
    Image2dInstance instance{};
    int objId = -1;
    ColorRgba color{1.0f, 1.0f, 1.0f, 1.0f};
    bool sharedObjId = false;
    RectF texRect;
    RectF cropRect;
    bool rotated = false;
    double rotation = 0.0;

private:
    void storeInstance(const Vec3d& corner, const Vec3d& rightDir, const Vec3d& upDir,
                       float sizeRight, float sizeUp);
};
