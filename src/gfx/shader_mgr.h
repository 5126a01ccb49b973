#pragma once

#include <bitset>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "core/byte_array.h"
#include "core/matrix4x4.h"
#include "core/vec3d.h"
#include "gfx/shader_pack.h"

class BinaryData;
class Camera;

// The colour that reaches "u_color": r, g, b, a.
struct ColorRgba {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;
};
static_assert(sizeof(ColorRgba) == 16);

// Component-wise product: the tint of a model drawn in a tinted colour.
[[nodiscard]] ColorRgba multiplyColor(const ColorRgba& a, const ColorRgba& b);
// A colour from components given as doubles, each narrowed to float.
[[nodiscard]] ColorRgba colorFromDoubles(double r, double g, double b, double a);
// Sets red, green and blue from doubles (narrowed to float); alpha stays.
void setColorRgb(ColorRgba& c, double r, double g, double b);
// Writes "[R" r ", G" g ", B" b ", A" a "]" in the stream's current format.
std::ostream& printColor(std::ostream& out, const ColorRgba& c);

// A stack of matrices that is never empty: it starts with the identity and
// refuses to pop its last entry.
class MatrixStack {
public:
    MatrixStack();
    [[nodiscard]] Matrix4x4& top() { return entries.back(); }
    [[nodiscard]] const Matrix4x4& top() const { return entries.back(); }
    // Pushes a copy of the top.
    void push();
    // False (and nothing popped) when only one matrix is left.
    bool pop();
    [[nodiscard]] size_t size() const { return entries.size(); }

private:
    std::vector<Matrix4x4> entries;
};

// One program of a pass with the locations of the uniforms every upload
// sets (-1 where the program does not use the name).
struct ShaderProgram {
    uint32_t program = 0;
    std::string vertexFile;
    std::string fragmentFile;
    int modelMatrixLoc = -1;
    int modelViewProjMatrixLoc = -1;
    int viewProjMatrixLoc = -1;
    int normalMatrixLoc = -1;
    int shadowMapLoc = -1;
    int colorLoc = -1;
    int camFwdLoc = -1;
    int camRightLoc = -1;
    int camUpLoc = -1;
    bool lit = false;
    bool writesObjId = false;
    // The serials of the pass's uniform groups this program holds (0: none
    // yet); the shader manager uploads a group at bind time when it moved on.
    uint64_t modelGroupSerial = 0;
    uint64_t viewGroupSerial = 0;
    uint64_t colourGroupSerial = 0;
};

// The graphics state shared by all drawing: the shader programs of the
// normal and the shadow pass, the model and projection matrix stacks and the
// view matrix, the drawing colour, depth test and scissor, and the object
// ids that drawables write for picking. A matrix or colour change is worked
// out once for the current pass and reaches the bound program at once; every
// other program of the pass takes it when it is bound, so each draws with
// what the last change of its pass left, as if all had taken every change.
//
// Threads: every operation that touches GL runs on the main thread, which
// owns the context. allocObjId and releaseObjId make no GL call and may be
// called from any thread at any time.
class ShaderMgr {
public:
    // Object ids run from 0 to kMaxObjId; kNoObjId (-1) means no object.
    static constexpr uint32_t kMaxObjId = 100000;
    static constexpr uint32_t kNoObjId = 0xFFFFFFFF;

    // The one instance, created on the first call (main thread, before any
    // other thread starts) and never destroyed.
    static ShaderMgr* instance();

    // Builds both program tables; no GL call.
    ShaderMgr();
    ~ShaderMgr();
    ShaderMgr(const ShaderMgr&) = delete;
    ShaderMgr& operator=(const ShaderMgr&) = delete;

    // Once: reads CONTENT_DIR + "pack1.zla", keeps its digest, links all
    // twenty programs and prepares "u_objectId". Any failure ends the
    // process (exit 564). Needs the GL context.
    void loadShaders();
    // Deletes the shader objects and programs and empties the tables.
    void releaseGl();

    // Programs and pass. The current pass's table is shadowPrograms while
    // inShadowPass, else programs.
    void useShader(int num);
    [[nodiscard]] int currentShader() const { return currentNum; }
    void bindCurrentProgram();
    // Loads the shaders if needed; 0xFFFFFFFF (with a message) for a number
    // the table lacks.
    [[nodiscard]] uint32_t getProgram(int num);
    [[nodiscard]] int getUniformLocation(int num, const std::string& name);
    void setShadowPass(bool on) {
        if (on) {
            beginShadowPass();
        }
        inShadowPass = on;
    }

    // Matrices: the operations act on the top of the active stack and
    // multiply on the right.
    void selectModelStack() { activeStack = &modelStack; }
    void selectProjectionStack() { activeStack = &projectionStack; }
    void pushMatrix();
    void popMatrix();
    void loadIdentity();
    void translate(double x, double y, double z);
    // Degrees about the axis (x, y, z).
    void rotate(double degrees, double x, double y, double z);
    void multMatrix(const Matrix4x4& m);
    // View, projection and camera vectors from the camera; nothing while the
    // shaders are not loaded. Leaves the model stack active.
    void setCamera(const Camera& camera);
    // Bias · projection · view · model: maps world points of the current
    // model into the shadow map's 0..1 range.
    [[nodiscard]] Matrix4x4 getShadowMatrix() const;
    static void frustumMatrix(Matrix4x4& out, double left, double right, double bottom,
                              double top, double zNear, double zFar);
    // Works out the matrices, camera vectors and colour for the programs of
    // the current pass (SHADER_EMPTY takes none), then rebinds the current
    // program, which takes what changed; the others take it when bound.
    void updateMatrices();

    // Colour.
    void setColor(const ColorRgba& c);
    void setColorRgba(double r, double g, double b, double a);
    [[nodiscard]] ColorRgba getColor() const { return color; }
    void pushColor();
    void popColor();

    // GL state.
    void pushDepthTest(bool on);
    void popDepthTest();
    void clearDepth();
    void setScissor(int x, int y, int width, int height);
    void enableScissor(bool on);

    // Object ids. allocObjId returns a free id or -1 when none is left;
    // releaseObjId ignores -1. Thread-safe; no GL call.
    [[nodiscard]] int allocObjId();
    void releaseObjId(uint32_t id);
    // The id the next draws write (nothing in the shadow pass). Leaves the
    // highest-numbered id-writing program (SHADER_2D) current and bound.
    void setObjId(uint32_t id);

    // Changes at every frame's shadow pass, whether it draws or not, and at
    // every switch into the shadow pass: what a shadow pass works out for
    // the main pass after it (a skeletal model's pose) is stamped with it.
    void beginShadowPass() { ++shadowPassSerial; }
    [[nodiscard]] uint64_t currentShadowPassSerial() const { return shadowPassSerial; }

    // Entry num of a table, inserted empty when missing.
    ShaderProgram& programEntry(std::map<int, ShaderProgram>& table, int num);
    // The linked program of the pack's next record; 0 on any failure.
    [[nodiscard]] uint32_t loadProgram(BinaryData& pack);
    // Compiles and links; 0 on failure (messages on standard error).
    [[nodiscard]] uint32_t linkProgram(const char* vertex, uint32_t vertexLength,
                                       const char* fragment, uint32_t fragmentLength);

    bool shadersLoaded = false;
    int currentNum = 0;
    MatrixStack modelStack;
    MatrixStack projectionStack;
    MatrixStack* activeStack = &modelStack;
    Matrix4x4 viewMatrix;
    ColorRgba color;
    std::vector<ColorRgba> colorStack;
    std::vector<uint32_t> shaderIds;
    // ShaderNum of every lit entry, normal table then shadow table.
    std::vector<int> litShaders;
    // ShaderNum -> location of "u_objectId", for the id-writing programs.
    std::map<int, int> objIdLocations;
    std::map<int, ShaderProgram> programs;
    std::map<int, ShaderProgram> shadowPrograms;
    Vec3d camFwd;
    Vec3d camRight;
    Vec3d camUp;
    std::vector<bool> depthTestStack{true};
    ByteArray packDigest;
    bool inShadowPass = false;
    // The sun camera's near and far distances, stored by the window before
    // each shadow pass; start at the sun camera's defaults.
    float shadowNear = 0.1f;
    float shadowFar = 1000.0f;

private:
    // What the last upload of a pass worked out, in the form the programs
    // take it: the model group (model, model-view-projection and normal
    // matrices), the view group (view-projection matrix and camera vectors)
    // and the colour, each with a serial that moves on when its values do
    // (0: no upload in this pass yet).
    struct PassUniforms {
        float model[16] = {};
        float modelViewProj[16] = {};
        float normal[9] = {};
        float viewProj[16] = {};
        float camFwd[3] = {};
        float camRight[3] = {};
        float camUp[3] = {};
        float colour[4] = {};
        uint64_t modelSerial = 0;
        uint64_t viewSerial = 0;
        uint64_t colourSerial = 0;
    };

    [[nodiscard]] std::map<int, ShaderProgram>& passTable() {
        return inShadowPass ? shadowPrograms : programs;
    }
    [[nodiscard]] PassUniforms& passUniforms() {
        return inShadowPass ? shadowUniforms : normalUniforms;
    }
    // Uploads the groups of the current pass that moved on since the program
    // (bound, of the current pass) last took them.
    void uploadChangedGroups(int num, ShaderProgram& p);

    PassUniforms normalUniforms;
    PassUniforms shadowUniforms;
    uint64_t lastGroupSerial = 0;
    uint64_t shadowPassSerial = 0;

    // Guarded by objIdMutex.
    std::mutex objIdMutex;
    std::unique_ptr<std::bitset<kMaxObjId + 1>> objIds;
    uint64_t objIdHint = 0;
};
