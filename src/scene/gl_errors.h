#pragma once

#include <GL/glew.h>

#include <iostream>

// Reads pending GL errors away so the next check sees only its own. Bounded:
// without a context glGetError may never report GL_NO_ERROR.
inline void clearGlErrors() {
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

// Prints the line "<what><code>" when a GL error is pending.
inline void reportGlError(const char* what) {
    const GLenum err = glGetError();
    if (err != GL_NO_ERROR) {
        std::cerr << what << err << std::endl;
    }
}
