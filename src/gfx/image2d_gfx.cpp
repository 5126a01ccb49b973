/*
 * Draws single textured rectangles through one instanced draw of a unit quad whose vertex array
 * and buffers are shared by every Image2dGfx in the process. Each quad works out its own 60-byte
 * instance record on the CPU, from fractions of the view or from three world corners, with crop,
 * texture rectangle and optional turning about its centre, and uploads that record on every draw.
 * The shared GL objects are made by the first initialize, and draw does nothing until then or
 * while the shader manager is in its shadow pass. Each quad takes an object id from the shader
 * manager when constructed and gives it back when destroyed, unless the id is marked shared.
 */
#include "gfx/image2d_gfx.h"

#include "gfx/camera.h"
#include "gfx/image_pack.h"

#include <GL/glew.h>

#include <cmath>
#include <iostream>
#include <utility>

namespace {

// GL objects shared by every quad, made by the first initialize of the process.
struct SharedQuadState {
    // Set by every initialize; draw returns early while it is false.
    bool initialised = false;
    ShaderMgr* shaders = nullptr;
    GLuint program = 0;
    GLuint vao = 0;
    GLuint quadVbo = 0;
    GLuint instanceVbo = 0;
    GLint textureSampler = -1;
    GLint inQuad = -1;
    // InBottomLeft, InRightDir, InUpDir, InSizeRight, InSizeUp, InTexCoord, InUPct, InVPct
    GLint record[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    // The program that was active before initialize or beginDraw switched to SHADER_2D, restored
    // afterwards.
    int savedShader = 0;
};
SharedQuadState shared;

constexpr const char* kRecordNames[8] = {"InBottomLeft", "InRightDir", "InUpDir", "InSizeRight",
                                         "InSizeUp",     "InTexCoord", "InUPct",  "InVPct"};
constexpr GLint kRecordComponents[8] = {3, 3, 3, 1, 1, 2, 1, 1};
constexpr size_t kRecordOffsets[8] = {
    offsetof(Image2dInstance, bottomLeft), offsetof(Image2dInstance, rightDir),
    offsetof(Image2dInstance, upDir),      offsetof(Image2dInstance, sizeRight),
    offsetof(Image2dInstance, sizeUp),     offsetof(Image2dInstance, texCoord),
    offsetof(Image2dInstance, uPct),       offsetof(Image2dInstance, vPct)};

// Corners (0,1), (1,1), (0,0), (1,0) in strip order, so four vertices form the two triangles
// covering the unit square.
constexpr float kUnitQuad[8] = {0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f};

// Needs the shared vertex array and instanceVbo bound; each attribute is pointed at its field's
// offset with the 60-byte stride, and names the program lacks (location -1) are skipped.
void pointRecordAttributes() {
    for (int i = 0; i < 8; ++i) {
        if (shared.record[i] < 0) {
            continue;
        }
        const auto location = static_cast<GLuint>(shared.record[i]);
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, kRecordComponents[i], GL_FLOAT, GL_FALSE,
                              sizeof(Image2dInstance),
                              reinterpret_cast<const void*>(kRecordOffsets[i]));
    }
}

// Right-handed rotation of v by angle about the unit axis n (Rodrigues).
Vec3d rotateAbout(const Vec3d& v, const Vec3d& n, double angle) {
    // Turning (1,0,0) about (0,0,1) by pi/2 gives 0 + (0,1,0) * 1 + 0 = (0,1,0).
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    return v * c + n.cross(v) * s + n * (n.dot(v) * (1.0 - c));
}

void storeVec(float out[3], const Vec3d& v) {
    out[0] = static_cast<float>(v.x);
    out[1] = static_cast<float>(v.y);
    out[2] = static_cast<float>(v.z);
}

}  // namespace

// The id is allocated here and released by the destructor unless sharedObjId was set by a move or
// by setObjId.
Image2dGfx::Image2dGfx() : objId(ShaderMgr::instance()->allocObjId()) {}

Image2dGfx::~Image2dGfx() {
    if (!sharedObjId) {
        ShaderMgr::instance()->releaseObjId(static_cast<uint32_t>(objId));
    }
}

Image2dGfx::Image2dGfx(Image2dGfx&& other) noexcept
    : texture(other.texture),
      instance(other.instance),
      objId(other.objId),
      color(other.color),
      sharedObjId(other.sharedObjId),
      texRect(other.texRect),
      cropRect(other.cropRect),
      rotated(other.rotated),
      rotation(other.rotation) {
    // The moved-from quad is marked shared, so its destructor and any later assignment to it do
    // not release the id that this quad now holds.
    other.sharedObjId = true;
}

Image2dGfx& Image2dGfx::operator=(Image2dGfx&& other) noexcept {
    if (this != &other) {
        // The id held before is released first, unless shared, so assignment does not leak it.
        if (!sharedObjId) {
            ShaderMgr::instance()->releaseObjId(static_cast<uint32_t>(objId));
        }
        texture = other.texture;
        instance = other.instance;
        objId = other.objId;
        color = other.color;
        sharedObjId = other.sharedObjId;
        texRect = other.texRect;
        cropRect = other.cropRect;
        rotated = other.rotated;
        rotation = other.rotation;
        other.sharedObjId = true;
    }
    return *this;
}

void Image2dGfx::initialize(uint32_t newTexture) {
    // Clears any pending error flag, so the check at the end reports errors raised by this call.
    glGetError();
    texture = newTexture;
    // The shader manager and the SHADER_2D program are looked up only once per process.
    if (shared.shaders == nullptr) {
        shared.shaders = ShaderMgr::instance();
        shared.program = shared.shaders->getProgram(SHADER_2D);
    }
    shared.savedShader = shared.shaders->currentShader();
    shared.shaders->useShader(SHADER_2D);
    if (!shared.initialised) {
        shared.textureSampler = glGetUniformLocation(shared.program, "u_textureSampler");
        glGenVertexArrays(1, &shared.vao);
        glBindVertexArray(shared.vao);
        shared.inQuad = glGetAttribLocation(shared.program, "InQuad");
        for (int i = 0; i < 8; ++i) {
            shared.record[i] = glGetAttribLocation(shared.program, kRecordNames[i]);
        }
        glGenBuffers(1, &shared.quadVbo);
        glBindBuffer(GL_ARRAY_BUFFER, shared.quadVbo);
        // The quad attribute captures quadVbo, which is bound at this point; filling the buffer
        // afterwards still feeds that attribute.
        if (shared.inQuad >= 0) {
            glEnableVertexAttribArray(static_cast<GLuint>(shared.inQuad));
            glVertexAttribPointer(static_cast<GLuint>(shared.inQuad), 2, GL_FLOAT, GL_FALSE, 0,
                                  nullptr);
        }
        glBufferData(GL_ARRAY_BUFFER, sizeof(kUnitQuad), kUnitQuad, GL_STATIC_DRAW);
        glGenBuffers(1, &shared.instanceVbo);
        glBindBuffer(GL_ARRAY_BUFFER, shared.instanceVbo);
        // The record attributes capture instanceVbo, which has no storage yet; beginDraw uploads
        // the record before each draw.
        pointRecordAttributes();
        glBindVertexArray(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    shared.shaders->useShader(shared.savedShader);
    // Set on every call, while the block above runs only when the flag was still false.
    shared.initialised = true;
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        std::cerr << "Image2dGfx error: glGetError in initialize: " << error << std::endl;
    }
}

void Image2dGfx::setImage(int imageId) {
    initialize(getImageTexture(imageId));
}

void Image2dGfx::setTexture(int imageId) {
    texture = getImageTexture(imageId);
}

void Image2dGfx::destroyVBOs() {
    glGetError();
    // The error check runs only when something was deleted; each deleted name is zeroed, so a
    // second call finds nothing to do.
    bool deleted = false;
    if (shared.vao != 0) {
        glBindVertexArray(0);
        glDeleteVertexArrays(1, &shared.vao);
        shared.vao = 0;
        deleted = true;
    }
    for (GLuint* buffer : {&shared.quadVbo, &shared.instanceVbo}) {
        if (*buffer != 0) {
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            glDeleteBuffers(1, buffer);
            *buffer = 0;
            deleted = true;
        }
    }
    if (deleted) {
        const GLenum error = glGetError();
        if (error != GL_NO_ERROR) {
            std::cerr << "Image2dGfx error: glGetError from destroyVBOs: " << error << std::endl;
        }
    }
}

void Image2dGfx::beginDraw() {
    ShaderMgr* shaders = ShaderMgr::instance();
    shared.savedShader = shaders->currentShader();
    shaders->useShader(SHADER_2D);
    glEnable(GL_CULL_FACE);
    glActiveTexture(GL_TEXTURE0);
    // Texture unit 0, matching the sampler uniform set to 0 below.
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindVertexArray(shared.vao);
    glBindBuffer(GL_ARRAY_BUFFER, shared.instanceVbo);
    pointRecordAttributes();
    // The one record replaces the buffer's whole storage on every draw, so its fields always
    // reflect the last place or setInstance call.
    glBufferData(GL_ARRAY_BUFFER, sizeof(Image2dInstance), &instance, GL_STREAM_DRAW);
    glUniform1i(shared.textureSampler, 0);
    // Quad corners advance per vertex (divisor 0) and record fields per instance (divisor 1), so
    // all four vertices read the same record.
    if (shared.inQuad >= 0) {
        glVertexAttribDivisor(static_cast<GLuint>(shared.inQuad), 0);
    }
    for (const GLint location : shared.record) {
        if (location >= 0) {
            glVertexAttribDivisor(static_cast<GLuint>(location), 1);
        }
    }
    // The object id and tint go to the shader manager; the colour pushed here is popped by
    // endDraw.
    shaders->setObjId(static_cast<uint32_t>(objId));
    shaders->pushColor();
    shaders->setColor(color);
}

void Image2dGfx::draw() {
    ShaderMgr* shaders = ShaderMgr::instance();
    // Drawn before any setImage of the process, there is nothing to draw with.
    if (shaders->inShadowPass || !shared.initialised) {
        return;
    }
    beginDraw();
    // Four strip vertices, one instance.
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, 1);
    endDraw();
}

void Image2dGfx::endDraw() {
    // Undoes beginDraw: vertex array, culling, texture, colour, then the saved program.
    glBindVertexArray(0);
    glDisable(GL_CULL_FACE);
    glBindTexture(GL_TEXTURE_2D, 0);
    ShaderMgr* shaders = ShaderMgr::instance();
    shaders->popColor();
    shaders->useShader(shared.savedShader);
}

void Image2dGfx::setObjId(int id) {
    // Setting the same id changes nothing; otherwise the own id is released once and marked
    // shared, so neither a later setObjId nor the destructor releases the new id.
    if (id == objId) {
        return;
    }
    if (!sharedObjId) {
        ShaderMgr::instance()->releaseObjId(static_cast<uint32_t>(objId));
        sharedObjId = true;
    }
    objId = id;
}

void Image2dGfx::setColor(double r, double g, double b, double a) {
    color = colorFromDoubles(r, g, b, a);
}

void Image2dGfx::storeInstance(const Vec3d& corner, const Vec3d& rightDir, const Vec3d& upDir,
                               float sizeRight, float sizeUp) {
    storeVec(instance.bottomLeft, corner);
    storeVec(instance.rightDir, rightDir);
    storeVec(instance.upDir, upDir);
    instance.sizeRight = sizeRight;
    instance.sizeUp = sizeUp;
    instance.texCoord[0] = texRect.x;
    instance.texCoord[1] = texRect.y;
    // The texture rectangle's width and height become the extents read from texCoord.
    instance.uPct = texRect.width;
    instance.vPct = texRect.height;
}

void Image2dGfx::placeInWorld(const Vec3d& topLeft, const Vec3d& bottomLeft,
                              const Vec3d& bottomRight) {
    // Example: bottomLeft (0,0,0), bottomRight (4,0,0), topLeft (0,2,0) with cropRect {0.25, 0,
    // 0.5, 1} gives corner (1,0,0), sizeRight 2 and sizeUp 2.
    const Vec3d rightEdge = bottomRight - bottomLeft;
    const Vec3d upEdge = topLeft - bottomLeft;
    const Vec3d rightDir = rightEdge.normalized();
    const Vec3d upDir = upEdge.normalized();
    const auto wR = static_cast<float>(rightEdge.length());
    const auto wU = static_cast<float>(upEdge.length());
    const Vec3d corner = bottomLeft + rightDir * (cropRect.x * wR) + upDir * (cropRect.y * wU);
    storeInstance(corner, rightDir, upDir, wR * cropRect.width, wU * cropRect.height);
}

void Image2dGfx::placeOnScreen(const Camera& camera, float x0, float y0, float x1, float y1) {
    const Camera::ViewRect view = camera.viewRectBeyondNear();
    const Vec3d& viewBL = view.bottomLeft;
    const Vec3d& viewBR = view.bottomRight;
    const Vec3d& viewTR = view.topRight;
    const Vec3d rightEdge = viewBR - viewBL;
    // The up edge runs from bottom-right to top-right; x0..x1 and y0..y1 are fractions of these
    // two edges, so x0 0.1 and x1 0.3 on a view 2 wide put p0 0.2 right of viewBL and make sR 0.4.
    const Vec3d upEdge = viewTR - viewBR;

    const Vec3d p0 = viewBL + rightEdge * x0 + upEdge * y0;
    Vec3d rightDir = rightEdge.normalized();
    Vec3d upDir = upEdge.normalized();
    const auto sR = static_cast<float>(rightEdge.length() * (x1 - x0));
    const auto sU = static_cast<float>(upEdge.length() * (y1 - y0));
    Vec3d corner = p0 + rightDir * (cropRect.x * sR) + upDir * (cropRect.y * sU);
    const float sizeRight = sR * cropRect.width;
    const float sizeUp = sU * cropRect.height;
    // Both directions are turned about the quad's normal, and the corner about the quad's centre,
    // so the cropped rectangle turns in place.
    if (rotated) {
        const Vec3d centre = corner + rightDir * (sizeRight / 2.0) + upDir * (sizeUp / 2.0);
        const Vec3d axis = rightDir.cross(upDir).normalized();
        rightDir = rotateAbout(rightDir, axis, rotation);
        upDir = rotateAbout(upDir, axis, rotation);
        corner = centre + rotateAbout(corner - centre, axis, rotation);
    }
    storeInstance(corner, rightDir, upDir, sizeRight, sizeUp);
}

void Image2dGfx::setTexRect(float x0, float y0, float x1, float y1) {
    // Stored as origin and size: (0.25, 0.5, 0.75, 1) becomes {0.25, 0.5, 0.5, 0.5}.
    texRect = RectF{x0, y0, x1 - x0, y1 - y0};
}

void Image2dGfx::setCropRect(float x0, float y0, float x1, float y1) {
    texRect = RectF{x0, y0, x1 - x0, y1 - y0};
    cropRect = texRect;
}

void Image2dGfx::setRotation(double radians) {
    rotation = radians;
    // Angles within 0.00001 of zero skip the turning in placeOnScreen; placeInWorld never reads
    // the rotation.
    rotated = radians >= 0.00001 || radians <= -0.00001;
}

void Image2dGfx::setInstance(const Vec3d& bottomLeft, const Vec3d& rightDir, const Vec3d& upDir,
                             float sizeRight, float sizeUp, float texU, float texV, float uPct,
                             float vPct) {
    // Writes the record directly, without texRect, cropRect or rotation.
    storeVec(instance.bottomLeft, bottomLeft);
    storeVec(instance.rightDir, rightDir);
    storeVec(instance.upDir, upDir);
    instance.sizeRight = sizeRight;
    instance.sizeUp = sizeUp;
    instance.texCoord[0] = texU;
    instance.texCoord[1] = texV;
    instance.uPct = uPct;
    instance.vPct = vPct;
}
