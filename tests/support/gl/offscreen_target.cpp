/*
 * Wraps a framebuffer with three renderbuffers of the given size: RGBA8 colour, 32-bit unsigned
 * object ids and 24-bit depth. The constructor leaves it bound for drawing to both colour
 * attachments. The readers bind it only as the read framebuffer and return one pixel or a whole
 * image. savePicture turns the colour image into a top-down RGB PNG, and primitivesOf counts the
 * primitives a drawing callback generates.
 */
#include "support/gl/offscreen_target.h"

#include <GL/glew.h>

#include <filesystem>
#include <iostream>

#include "support/png/png_writer.h"

OffscreenTarget::OffscreenTarget(int width, int height) : w(width), h(height) {
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    // Each renderbuffer is bound only to allocate its storage and attach it; the binding is
    // cleared after the last one.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    glGenRenderbuffers(1, &ids);
    glBindRenderbuffer(GL_RENDERBUFFER, ids);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_R32UI, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_RENDERBUFFER, ids);
    glGenRenderbuffers(1, &depthRb);
    glBindRenderbuffer(GL_RENDERBUFFER, depthRb);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRb);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        // An incomplete framebuffer is only reported on standard error; construction goes on and
        // the target is still bound.
        std::cerr << "OffscreenTarget: framebuffer incomplete" << std::endl;
    }
    bind();
}

OffscreenTarget::~OffscreenTarget() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    glDeleteRenderbuffers(1, &colour);
    glDeleteRenderbuffers(1, &ids);
    glDeleteRenderbuffers(1, &depthRb);
}

void OffscreenTarget::bind() const {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    const GLenum buffers[2] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
    // Both attachments are draw targets, so fragment output 0 goes to colour and output 1 to the
    // id buffer.
    glDrawBuffers(2, buffers);
    glViewport(0, 0, w, h);
}

void OffscreenTarget::clear(float r, float g, float b, float a) const {
    bind();
    const GLfloat c[4] = {r, g, b, a};
    glClearBufferfv(GL_COLOR, 0, c);
    // Ids are cleared to all bits set, so a pixel that nothing drew reads back 0xFFFFFFFF, not 0.
    const GLuint none[4] = {0xFFFFFFFFu, 0, 0, 0};
    glClearBufferuiv(GL_COLOR, 1, none);
    const GLfloat one = 1.0f;
    // Depth is cleared to 1.0, the largest value it can hold.
    glClearBufferfv(GL_DEPTH, 0, &one);
}

std::array<uint8_t, 4> OffscreenTarget::pixel(int x, int y) const {
    std::array<uint8_t, 4> out{};
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    // x and y count from the bottom-left corner, as glReadPixels does.
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    return out;
}

uint32_t OffscreenTarget::objId(int x, int y) const {
    GLuint id = 0;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glReadBuffer(GL_COLOR_ATTACHMENT1);
    glReadPixels(x, y, 1, 1, GL_RED_INTEGER, GL_UNSIGNED_INT, &id);
    // Leaves the read buffer on the colour attachment, as pixel and readColour do.
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    return id;
}

float OffscreenTarget::depth(int x, int y) const {
    GLfloat d = 0.0f;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    // Depth reads come from the depth attachment whatever the read buffer is.
    glReadPixels(x, y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &d);
    return d;
}

std::vector<uint8_t> OffscreenTarget::readColour() const {
    // Computed in size_t, so w * h * 4 is never formed in int.
    std::vector<uint8_t> out(static_cast<size_t>(w) * h * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    // Alignment 1 makes rows come back with no padding; the setting stays in the context for later
    // reads.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    return out;
}

std::vector<uint32_t> OffscreenTarget::readIds() const {
    std::vector<uint32_t> out(static_cast<size_t>(w) * h);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glReadBuffer(GL_COLOR_ATTACHMENT1);
    glReadPixels(0, 0, w, h, GL_RED_INTEGER, GL_UNSIGNED_INT, out.data());
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    return out;
}

bool OffscreenTarget::savePicture(const std::string& path) const {
    const std::vector<uint8_t> rgba = readColour();
    const auto cols = static_cast<size_t>(w);
    const auto rows = static_cast<size_t>(h);
    std::vector<uint8_t> rgb(cols * rows * 3);
    for (size_t y = 0; y < rows; ++y) {
        for (size_t x = 0; x < cols; ++x) {
            for (size_t c = 0; c < 3; ++c) {
                // GL's first row is the bottom and PNG's is the top, so source row y becomes row
                // rows - 1 - y, and only the first three bytes of each pixel are kept: with h =
                // 450, bottom row 0 becomes PNG row 449.
                rgb[((rows - 1 - y) * cols + x) * 3 + c] = rgba[(y * cols + x) * 4 + c];
            }
        }
    }
    if (!writePng(path, static_cast<uint32_t>(cols), static_cast<uint32_t>(rows), 3, rgb.data())) {
        return false;
    }
    // Prints the absolute path so the picture can be found after the run.
    std::cout << "picture: " << std::filesystem::absolute(path).string() << std::endl;
    return true;
}

uint32_t primitivesOf(const std::function<void()>& draw) {
    GLuint query = 0;
    glGenQueries(1, &query);
    // Counts the primitives generated by every draw issued between begin and end, here only those
    // of the callback.
    glBeginQuery(GL_PRIMITIVES_GENERATED, query);
    draw();
    glEndQuery(GL_PRIMITIVES_GENERATED);
    GLuint count = 0;
    // GL_QUERY_RESULT waits until the result is available, so the count includes all of the
    // callback's draws.
    glGetQueryObjectuiv(query, GL_QUERY_RESULT, &count);
    glDeleteQueries(1, &query);
    return count;
}
