#pragma once

#include <vector>

#include "core/vec3d.h"

class ShaderMgr;

// A point light. Created and deleted only by LightMgr; holders of a Light*
// write its fields directly.
struct Light {
    Vec3d position;
    double diffuse[4] = {1.0, 1.0, 1.0, 1.0};
    double ambient[4] = {0.0, 0.0, 0.0, 0.0};
};

// Uniform locations of the light arrays in one lit program.
struct LitProgram {
    int shaderNum = 0;
    int enabledLoc = -1;
    int positionLoc = -1;
    int diffuseLoc = -1;
    int ambientLoc = -1;
};

// The process-wide point lights: at most 30, one of them a permanent default
// light, uploaded once per frame as uniform arrays ("u_lightEnabled",
// "u_lightPosition", "u_lightDiffuse", "u_lightAmbient", 30 entries each)
// into every lit program. The lights fill the arrays from the front, and the
// lit shaders stop at the first entry switched off. Main thread only; never
// destroyed.
class LightMgr {
public:
    static constexpr int kMaxLights = 30;

    static LightMgr* instance();

    // Once: loads the shaders, collects the lit programs' locations, adds
    // the default light at (0, 100, 0).
    void initialize();
    // A new light at the position, or null when 30 exist.
    Light* addLight(const Vec3d& position);
    // Removes and deletes the light, unless it is the default light or not
    // held here.
    void removeLight(Light* light);
    // Fills the arrays from the lights; outside the shadow pass uploads them
    // into every lit program, leaving the current ShaderNum as it was.
    void upload();
    // One line per light on standard output.
    void dump() const;

    bool initialized = false;
    std::vector<LitProgram> litPrograms;
    std::vector<Light*> lights;
    Light* defaultLight = nullptr;
    // The sun the window's shadow pass looks from; null (no shadow pass)
    // until the world scene sets it for a map. Not owned here.
    Light* sunLight = nullptr;
    ShaderMgr* shaderMgr = nullptr;
    int enabledArray[kMaxLights] = {};
    float positionArray[kMaxLights * 3] = {};
    float diffuseArray[kMaxLights * 4] = {};
    float ambientArray[kMaxLights * 4] = {};

    LightMgr();
    ~LightMgr();
    LightMgr(const LightMgr&) = delete;
    LightMgr& operator=(const LightMgr&) = delete;
};
