/*
 * Implements the graphics state shared by all drawing: the shader program tables of the normal and
 * shadow pass, the matrix, colour and depth-test stacks, and the object id pool. A matrix or
 * colour change goes through updateMatrices, which converts the matrices, camera vectors and
 * colour to floats and compares them with what its pass last kept. Each of the three groups whose
 * values differ gets a new serial. The bound program is then rebound, and uploadChangedGroups
 * sends it every group whose serial differs from the one the program holds, so other programs
 * catch up whenever they are next bound. Every GL call needs the context, and setCamera does
 * nothing until shadersLoaded is set.
 */
#include "gfx/shader_mgr.h"

#include <GL/glew.h>

#include <cmath>
#include <cstring>
#include <iostream>

#include "core/config_mgr.h"
#include "gfx/camera.h"

namespace {

// Converts degrees to radians in rotate and setCamera.
constexpr double kPi = 3.14159265358979323846;

// The 4 x 4 inverse by the adjugate; false (m unchanged, three lines on
// standard error) when the determinant is exactly 0.
bool invertInPlace(Matrix4x4& m) {
    // Each inv entry is a signed 3 x 3 minor of a, arranged so inv is the adjugate; because the
    // inverse of a transpose is the transpose of the inverse, the result holds for either storage
    // order.
    const double* a = m.values;
    double inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] +
             a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] -
             a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] +
             a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] -
              a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] -
             a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] +
             a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] -
             a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] +
              a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] +
             a[5] * a[3] * a[14] + a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] -
             a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] +
              a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] -
              a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] -
             a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] +
             a[4] * a[3] * a[10] + a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] -
              a[4] * a[3] * a[9] - a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] +
              a[4] * a[2] * a[9] + a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // Laplace expansion along a[0..3] with their cofactors; only an exact 0 is refused, so a
    // nearly singular matrix is still inverted into very large values.
    const double det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    if (det == 0.0) {
        std::cerr << "MathUtil:Error: tried to invert non-invertable matrix" << std::endl;
        std::cerr << "Determinant is " << det << std::endl;
        m.print(std::cerr);
        std::cerr << std::endl;
        return false;
    }
    const double f = 1.0 / det;
    for (int i = 0; i < 16; ++i) {
        m.values[i] = inv[i] * f;
    }
    return true;
}

// An identity with x, y and z in values 12 to 14; multiplying on the right by it moves the model
// by (x, y, z) in its own frame.
Matrix4x4 translation(double x, double y, double z) {
    Matrix4x4 t;
    t.values[12] = x;
    t.values[13] = y;
    t.values[14] = z;
    return t;
}

// out must hold 16 floats; each double is narrowed for the glUniform calls, which take floats.
void toFloats(const Matrix4x4& m, float* out) {
    for (int i = 0; i < 16; ++i) {
        out[i] = static_cast<float>(m.values[i]);
    }
}

}  // namespace

ColorRgba multiplyColor(const ColorRgba& a, const ColorRgba& b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

ColorRgba colorFromDoubles(double r, double g, double b, double a) {
    return {static_cast<float>(r), static_cast<float>(g), static_cast<float>(b),
            static_cast<float>(a)};
}

void setColorRgb(ColorRgba& c, double r, double g, double b) {
    c.r = static_cast<float>(r);
    c.g = static_cast<float>(g);
    c.b = static_cast<float>(b);
}

std::ostream& printColor(std::ostream& out, const ColorRgba& c) {
    out << "[R" << static_cast<double>(c.r) << ", G" << static_cast<double>(c.g) << ", B"
        << static_cast<double>(c.b) << ", A" << static_cast<double>(c.a) << "]";
    return out;
}

// Seeded with one default (identity) matrix, so top() is valid from construction onward.
MatrixStack::MatrixStack() { entries.emplace_back(); }

void MatrixStack::push() {
    // The new top starts equal to the old one, so changes made after push are undone by the
    // matching pop.
    Matrix4x4 copy(entries.back());
    entries.push_back(copy);
}

bool MatrixStack::pop() {
    if (entries.size() <= 1) {
        return false;
    }
    entries.pop_back();
    return true;
}

// A function-local static is initialised once, even with concurrent first calls; the object is
// never deleted.
ShaderMgr* ShaderMgr::instance() {
    static ShaderMgr* mgr = new ShaderMgr();
    return mgr;
}

// The 100001-bit id set lives on the heap. Both tables get an entry for each kShaderFiles record,
// with paths prefixed by the configured directory. The program ids stay 0 until the shaders are
// loaded, and shadow entries never write object ids.
ShaderMgr::ShaderMgr() : objIds(std::make_unique<std::bitset<kMaxObjId + 1>>()) {
    const std::string dir = ConfigMgr::getInstance()->getValue(ConfigKey::SHADER_DIR);
    for (const ShaderFiles& f : kShaderFiles) {
        ShaderProgram& normal = programEntry(programs, f.num);
        normal.vertexFile = dir + f.vertex;
        normal.fragmentFile = dir + f.fragment;
        normal.lit = f.lit;
        normal.writesObjId = f.writesObjId;
        ShaderProgram& shadow = programEntry(shadowPrograms, f.num);
        shadow.vertexFile = dir + f.shadowVertex;
        shadow.fragmentFile = dir + f.shadowFragment;
        shadow.lit = f.lit;
        shadow.writesObjId = false;
    }
}

ShaderMgr::~ShaderMgr() { releaseGl(); }

ShaderProgram& ShaderMgr::programEntry(std::map<int, ShaderProgram>& table, int num) {
    // operator[] inserts a default ShaderProgram when num is missing.
    return table[num];
}

void ShaderMgr::releaseGl() {
    // With nothing loaded, no GL call is made, so this works without a context.
    if (!shadersLoaded && shaderIds.empty()) {
        programs.clear();
        shadowPrograms.clear();
        return;
    }
    // Clears any pending error so the check below reports only errors from these deletions; GL
    // ignores a delete of program 0.
    glGetError();
    bool deleted = false;
    for (uint32_t id : shaderIds) {
        glDeleteShader(id);
        deleted = true;
    }
    shaderIds.clear();
    for (auto* table : {&programs, &shadowPrograms}) {
        for (auto& [num, p] : *table) {
            glDeleteProgram(p.program);
            deleted = true;
        }
        table->clear();
    }
    if (deleted) {
        const GLenum err = glGetError();
        if (err != GL_NO_ERROR) {
            std::cerr << "Shader error: glGetError from destructor: " << static_cast<unsigned>(err)
                      << std::endl;
        }
    }
    shadersLoaded = false;
}

void ShaderMgr::useShader(int num) {
    currentNum = num;
    // 0 means no program: the fixed unbinding glUseProgram(0).
    if (num != 0) {
        bindCurrentProgram();
    } else {
        glUseProgram(0);
    }
}

void ShaderMgr::bindCurrentProgram() {
    auto& table = passTable();
    const auto it = table.find(currentNum);
    // An unknown number unbinds rather than leaving the previous program bound.
    if (it == table.end()) {
        glUseProgram(0);
        return;
    }
    glUseProgram(it->second.program);
    uploadChangedGroups(it->first, it->second);
}

void ShaderMgr::uploadChangedGroups(int num, ShaderProgram& p) {
    // Serial 0 in the pass means nothing has been worked out yet. For example, a program holding
    // model serial 7 uploads after a translate moves the pass to 9, and skips the upload on a
    // later bind while it is still 9. GL ignores uniform calls with location -1.
    if (num == SHADER_EMPTY || p.program == 0) {
        return;
    }
    const PassUniforms& u = passUniforms();
    if (u.modelSerial != 0 && u.modelSerial != p.modelGroupSerial) {
        glUniformMatrix4fv(p.modelMatrixLoc, 1, GL_FALSE, u.model);
        glUniformMatrix4fv(p.modelViewProjMatrixLoc, 1, GL_FALSE, u.modelViewProj);
        glUniformMatrix3fv(p.normalMatrixLoc, 1, GL_FALSE, u.normal);
        // The shadow map's unit never changes; it goes with the first upload.
        glUniform1i(p.shadowMapLoc, 1);
        p.modelGroupSerial = u.modelSerial;
    }
    if (u.viewSerial != 0 && u.viewSerial != p.viewGroupSerial) {
        glUniformMatrix4fv(p.viewProjMatrixLoc, 1, GL_FALSE, u.viewProj);
        glUniform3fv(p.camFwdLoc, 1, u.camFwd);
        glUniform3fv(p.camRightLoc, 1, u.camRight);
        glUniform3fv(p.camUpLoc, 1, u.camUp);
        p.viewGroupSerial = u.viewSerial;
    }
    if (u.colourSerial != 0 && u.colourSerial != p.colourGroupSerial) {
        glUniform4fv(p.colorLoc, 1, u.colour);
        p.colourGroupSerial = u.colourSerial;
    }
}

// Looks only in the table of the current pass.
uint32_t ShaderMgr::getProgram(int num) {
    loadShaders();
    auto& table = passTable();
    const auto it = table.find(num);
    if (it == table.end()) {
        std::cerr << "ShaderMgr:Error ShaderNum " << num << " not found" << std::endl;
        return 0xFFFFFFFF;
    }
    return it->second.program;
}

// Does not load shaders; before loading, every program is 0 and the result is -1, GL's own
// not-found value.
int ShaderMgr::getUniformLocation(int num, const std::string& name) {
    auto& table = passTable();
    const auto it = table.find(num);
    const uint32_t program = it == table.end() ? 0 : it->second.program;
    if (program == 0) {
        return -1;
    }
    return glGetUniformLocation(program, name.c_str());
}

// No recompute is needed, because the new top equals the old one.
void ShaderMgr::pushMatrix() { activeStack->push(); }

void ShaderMgr::popMatrix() {
    if (!activeStack->pop()) {
        std::cerr << "MatrixStack:Error tried to pop empty stack!" << std::endl;
    }
    // Runs even after a refused pop; the values are then unchanged, and every group keeps its
    // serial.
    updateMatrices();
}

void ShaderMgr::loadIdentity() { activeStack->top() = Matrix4x4(); }

void ShaderMgr::translate(double x, double y, double z) {
    activeStack->top() = activeStack->top() * translation(x, y, z);
    updateMatrices();
}

void ShaderMgr::rotate(double degrees, double x, double y, double z) {
    // Rodrigues' axis-angle matrix; the axis is normalised, so (0, 0, 2) acts like (0, 0, 1). For
    // 90 degrees about z, c is 0, s is 1 and k is 1, giving rows {0,-1,0}, {1,0,0}, {0,0,1}.
    const Vec3d axis = Vec3d(x, y, z).normalized();
    const double theta = degrees * kPi / 180.0;
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    const double k = 1.0 - c;
    // Only the upper 3 x 3 is overwritten; the rest of r stays identity.
    Matrix4x4 r;
    const double rows[3][3] = {
        {k * axis.x * axis.x + c, k * axis.x * axis.y - s * axis.z, k * axis.x * axis.z + s * axis.y},
        {k * axis.x * axis.y + s * axis.z, k * axis.y * axis.y + c, k * axis.y * axis.z - s * axis.x},
        {k * axis.x * axis.z - s * axis.y, k * axis.y * axis.z + s * axis.x, k * axis.z * axis.z + c}};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            *r.cells[row * 4 + col] = rows[row][col];
        }
    }
    activeStack->top() = activeStack->top() * r;
    updateMatrices();
}

void ShaderMgr::multMatrix(const Matrix4x4& m) {
    activeStack->top() = activeStack->top() * m;
    updateMatrices();
}

void ShaderMgr::frustumMatrix(Matrix4x4& out, double left, double right, double bottom,
                              double top, double zNear, double zFar) {
    // Every other cell, including the last diagonal one, stays 0. With left -1, right 1 and zNear
    // 1, cell [0][0] is 1 and cell [0][2] is 0.
    for (double& v : out.values) {
        v = 0.0;
    }
    *out.cells[0 * 4 + 0] = 2.0 * zNear / (right - left);
    *out.cells[0 * 4 + 2] = (right + left) / (right - left);
    *out.cells[1 * 4 + 1] = 2.0 * zNear / (top - bottom);
    *out.cells[1 * 4 + 2] = (top + bottom) / (top - bottom);
    *out.cells[2 * 4 + 2] = (-zFar - zNear) / (zFar - zNear);
    *out.cells[2 * 4 + 3] = -2.0 * zNear * zFar / (zFar - zNear);
    *out.cells[3 * 4 + 2] = -1.0;
}

void ShaderMgr::setCamera(const Camera& camera) {
    if (!shadersLoaded) {
        return;
    }
    // f looks from eye to target, s = d × up is the right vector, and u = (d × up) × d is an up
    // vector at right angles to d; rows s, u, -f make the camera look down -z.
    const Vec3d d = camera.target - camera.eye;
    const Vec3d f = d.normalized();
    const Vec3d s = d.cross(camera.up).normalized();
    const Vec3d u = d.cross(camera.up).cross(d).normalized();
    Matrix4x4 r;
    const Vec3d rows[3] = {s, u, f.negated()};
    for (int row = 0; row < 3; ++row) {
        *r.cells[row * 4 + 0] = rows[row].x;
        *r.cells[row * 4 + 1] = rows[row].y;
        *r.cells[row * 4 + 2] = rows[row].z;
    }
    viewMatrix = r * translation(-camera.eye.x, -camera.eye.y, -camera.eye.z);
    activeStack = &projectionStack;
    // For fov 90, h is 1; with zNear 0.1, t is 0.1, and an 800 x 600 viewport gives a = 1.333, so
    // left is -0.133.
    const double h = std::tan(0.5 * camera.fovDeg * kPi / 180.0);
    const double t = camera.zNear * h;
    const double a =
        static_cast<double>(camera.viewportWidth) / static_cast<double>(camera.viewportHeight);
    // Writes the projection top directly, replacing whatever the projection stack held.
    frustumMatrix(projectionStack.top(), -t * a, t * a, -t, t, camera.zNear, camera.zFar);
    updateMatrices();
    activeStack = &modelStack;
    camFwd = f;
    camRight = s;
    camUp = u;
}

Matrix4x4 ShaderMgr::getShadowMatrix() const {
    // Built once: translate 0.5 times scale 0.5 maps x to 0.5x + 0.5, so clip coordinate -1
    // becomes 0 and 1 becomes 1.
    static const Matrix4x4 bias = [] {
        Matrix4x4 b = translation(0.5, 0.5, 0.5);
        Matrix4x4 scale;
        scale.values[0] = 0.5;
        scale.values[5] = 0.5;
        scale.values[10] = 0.5;
        return b * scale;
    }();
    return ((bias * projectionStack.top()) * viewMatrix) * modelStack.top();
}

void ShaderMgr::updateMatrices() {
    const Matrix4x4& m = modelStack.top();
    const Matrix4x4 vp = projectionStack.top() * viewMatrix;
    const Matrix4x4 mvp = vp * m;
    PassUniforms now;
    toFloats(m, now.model);
    toFloats(mvp, now.modelViewProj);
    toFloats(vp, now.viewProj);
    const Vec3d* cameraVectors[3] = {&camFwd, &camRight, &camUp};
    float* cameraFloats[3] = {now.camFwd, now.camRight, now.camUp};
    for (int i = 0; i < 3; ++i) {
        cameraFloats[i][0] = static_cast<float>(cameraVectors[i]->x);
        cameraFloats[i][1] = static_cast<float>(cameraVectors[i]->y);
        cameraFloats[i][2] = static_cast<float>(cameraVectors[i]->z);
    }
    // If the model is singular, invertInPlace leaves n equal to the model itself.
    Matrix4x4 n(m);
    invertInPlace(n);
    // Upper-left 3 x 3 of the transposed inverse, column-major.
    for (int col = 0; col < 3; ++col) {
        for (int row = 0; row < 3; ++row) {
            now.normal[col * 3 + row] = static_cast<float>(*n.cells[col * 4 + row]);
        }
    }
    now.colour[0] = color.r;
    now.colour[1] = color.g;
    now.colour[2] = color.b;
    now.colour[3] = color.a;

    // A group whose values stay bit for bit what they were keeps its serial,
    // so no program takes it again.
    PassUniforms& kept = passUniforms();
    // Compares bits, so -0.0 against 0.0 counts as a change, while two equal NaN patterns do not.
    const auto same = [](const float* a, const float* b, size_t count) {
        return std::memcmp(a, b, count * sizeof(float)) == 0;
    };
    // lastGroupSerial is shared by all groups of both passes, so a serial never repeats and a
    // program cannot take one pass's values for the other's.
    if (kept.modelSerial == 0 || !same(kept.model, now.model, 16) ||
        !same(kept.modelViewProj, now.modelViewProj, 16) || !same(kept.normal, now.normal, 9)) {
        std::memcpy(kept.model, now.model, sizeof now.model);
        std::memcpy(kept.modelViewProj, now.modelViewProj, sizeof now.modelViewProj);
        std::memcpy(kept.normal, now.normal, sizeof now.normal);
        kept.modelSerial = ++lastGroupSerial;
    }
    if (kept.viewSerial == 0 || !same(kept.viewProj, now.viewProj, 16) ||
        !same(kept.camFwd, now.camFwd, 3) || !same(kept.camRight, now.camRight, 3) ||
        !same(kept.camUp, now.camUp, 3)) {
        std::memcpy(kept.viewProj, now.viewProj, sizeof now.viewProj);
        std::memcpy(kept.camFwd, now.camFwd, sizeof now.camFwd);
        std::memcpy(kept.camRight, now.camRight, sizeof now.camRight);
        std::memcpy(kept.camUp, now.camUp, sizeof now.camUp);
        kept.viewSerial = ++lastGroupSerial;
    }
    if (kept.colourSerial == 0 || !same(kept.colour, now.colour, 4)) {
        std::memcpy(kept.colour, now.colour, sizeof now.colour);
        kept.colourSerial = ++lastGroupSerial;
    }
    // Rebinding the current program makes it take the changed groups now.
    if (currentNum != 0) {
        bindCurrentProgram();
    } else {
        glUseProgram(0);
    }
}

void ShaderMgr::setColor(const ColorRgba& c) {
    // Changing the colour recomputes the matrices too, but only the colour group's serial moves.
    color = c;
    updateMatrices();
}

void ShaderMgr::setColorRgba(double r, double g, double b, double a) {
    color = {static_cast<float>(r), static_cast<float>(g), static_cast<float>(b),
             static_cast<float>(a)};
    updateMatrices();
}

void ShaderMgr::pushColor() { colorStack.push_back(color); }

void ShaderMgr::popColor() {
    // On an empty stack the colour stays as it is.
    if (colorStack.empty()) {
        std::cerr << "ShaderMgr error: no color to pop" << std::endl;
    } else {
        color = colorStack.back();
        colorStack.pop_back();
    }
    updateMatrices();
}

void ShaderMgr::pushDepthTest(bool on) {
    depthTestStack.push_back(on);
    if (on) {
        glEnable(GL_DEPTH_TEST);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
}

void ShaderMgr::popDepthTest() {
    // The stack starts as {true}, and its bottom entry is never popped.
    if (depthTestStack.size() <= 1) {
        return;
    }
    depthTestStack.pop_back();
    // Re-applies the new top, which undoes the matching push.
    if (depthTestStack.back()) {
        glEnable(GL_DEPTH_TEST);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
}

void ShaderMgr::clearDepth() { glClear(GL_DEPTH_BUFFER_BIT); }

void ShaderMgr::setScissor(int x, int y, int width, int height) { glScissor(x, y, width, height); }

void ShaderMgr::enableScissor(bool on) {
    if (on) {
        glEnable(GL_SCISSOR_TEST);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
}

int ShaderMgr::allocObjId() {
    std::lock_guard<std::mutex> lock(objIdMutex);
    auto& ids = *objIds;
    // A circular scan starting at the hint. Taking 100000 wraps the hint to 0; when every id is in
    // use, all 100001 are tested before -1 is returned.
    for (uint64_t i = 0; i <= kMaxObjId; ++i) {
        const uint64_t id = (objIdHint + i) % (kMaxObjId + 1);
        if (!ids.test(id)) {
            ids.set(id);
            // The next search starts just past the id handed out.
            objIdHint = id == kMaxObjId ? 0 : id + 1;
            return static_cast<int>(id);
        }
    }
    std::cerr << "ShaderMgr error: ran out of object IDs" << std::endl;
    return -1;
}

void ShaderMgr::releaseObjId(uint32_t id) {
    // Checked before the range test because kNoObjId exceeds kMaxObjId; the lock is taken only for
    // a real id.
    if (id == kNoObjId) {
        return;
    }
    if (id > kMaxObjId) {
        std::cerr << "ShaderMgr error: objId " << id << " too large to release" << std::endl;
        return;
    }
    std::lock_guard<std::mutex> lock(objIdMutex);
    objIds->reset(id);
    // Moving the hint back lets freed low ids be reused first.
    if (id < objIdHint) {
        objIdHint = id;
    }
}

void ShaderMgr::setObjId(uint32_t id) {
    if (inShadowPass) {
        return;
    }
    // Each program is bound only to take the id; the last one stays bound
    // and current, so it also takes the pass's uniforms.
    auto& table = passTable();
    ShaderProgram* last = nullptr;
    // objIdLocations is ordered by ShaderNum, so the last program bound is the highest-numbered
    // one, and currentNum ends as that number.
    for (const auto& [num, location] : objIdLocations) {
        currentNum = num;
        const auto it = table.find(num);
        last = it == table.end() ? nullptr : &it->second;
        glUseProgram(last == nullptr ? 0 : last->program);
        glUniform1ui(location, id);
    }
    // Only the last program gets the uniform groups now; the others take them when they are next
    // bound.
    if (last != nullptr) {
        uploadChangedGroups(currentNum, *last);
    }
}
