/*
 * Keeps the process-wide point lights and copies them into the light uniform arrays of every lit
 * program. initialize must run first: it loads the shaders, records each lit program's four
 * uniform locations and adds the default light. The manager owns every Light it hands out through
 * addLight and frees it in removeLight or its destructor. upload packs the lights into the arrays
 * from the front and sends them to each lit program, except during the shadow pass.
 */
#include "gfx/light_mgr.h"

#include <GL/glew.h>

#include <algorithm>
#include <iostream>

#include "gfx/shader_mgr.h"

LightMgr* LightMgr::instance() {
    // Allocated on the first call and never deleted, so the destructor does not run for this
    // instance.
    static LightMgr* mgr = new LightMgr();
    return mgr;
}

LightMgr::LightMgr() : shaderMgr(ShaderMgr::instance()) {}

LightMgr::~LightMgr() {
    for (Light* l : lights) {
        delete l;
    }
}

void LightMgr::initialize() {
    // A second call would add another default light and duplicate every litPrograms entry.
    if (initialized) {
        return;
    }
    shaderMgr->loadShaders();
    for (int num : shaderMgr->litShaders) {
        LitProgram p;
        p.shaderNum = num;
        p.enabledLoc = shaderMgr->getUniformLocation(num, "u_lightEnabled");
        p.positionLoc = shaderMgr->getUniformLocation(num, "u_lightPosition");
        p.diffuseLoc = shaderMgr->getUniformLocation(num, "u_lightDiffuse");
        p.ambientLoc = shaderMgr->getUniformLocation(num, "u_lightAmbient");
        litPrograms.push_back(p);
    }
    defaultLight = addLight(Vec3d(0.0, 100.0, 0.0));
    initialized = true;
}

Light* LightMgr::addLight(const Vec3d& position) {
    // The uniform arrays hold kMaxLights entries, so a 31st light gets null rather than a slot.
    if (lights.size() >= static_cast<size_t>(kMaxLights)) {
        return nullptr;
    }
    auto* light = new Light();
    light->position = position;
    lights.push_back(light);
    return light;
}

void LightMgr::removeLight(Light* light) {
    // The default light is permanent; a null or unknown pointer is ignored and nothing is deleted.
    if (light == nullptr || light == defaultLight) {
        return;
    }
    const auto it = std::find(lights.begin(), lights.end(), light);
    if (it == lights.end()) {
        return;
    }
    lights.erase(it);
    delete light;
}

void LightMgr::upload() {
    // All flags are cleared first so slots freed by a removal go dark. With three lights and one
    // removed, slot 2 drops to 0 while its stale position and colours stay behind it.
    std::fill(std::begin(enabledArray), std::end(enabledArray), 0);
    for (size_t i = 0; i < lights.size() && i < static_cast<size_t>(kMaxLights); ++i) {
        const Light& l = *lights[i];
        enabledArray[i] = 1;
        positionArray[i * 3 + 0] = static_cast<float>(l.position.x);
        positionArray[i * 3 + 1] = static_cast<float>(l.position.y);
        positionArray[i * 3 + 2] = static_cast<float>(l.position.z);
        for (size_t c = 0; c < 4; ++c) {
            diffuseArray[i * 4 + c] = static_cast<float>(l.diffuse[c]);
            ambientArray[i * 4 + c] = static_cast<float>(l.ambient[c]);
        }
    }
    // Outside the shadow pass the arrays are still refilled, but nothing is sent to any program.
    if (shaderMgr->inShadowPass) {
        return;
    }
    // glUniform writes to the bound program, so each lit program is bound in turn and the caller's
    // shader is restored afterwards.
    const int saved = shaderMgr->currentShader();
    for (const LitProgram& p : litPrograms) {
        shaderMgr->useShader(p.shaderNum);
        glUniform1iv(p.enabledLoc, kMaxLights, enabledArray);
        glUniform3fv(p.positionLoc, kMaxLights, positionArray);
        glUniform4fv(p.diffuseLoc, kMaxLights, diffuseArray);
        glUniform4fv(p.ambientLoc, kMaxLights, ambientArray);
    }
    shaderMgr->useShader(saved);
}

void LightMgr::dump() const {
    for (size_t i = 0; i < lights.size(); ++i) {
        const Light& l = *lights[i];
        std::cout << "light " << i << ": ";
        l.position.print(std::cout);
        std::cout << " dr" << l.diffuse[0] << " dg" << l.diffuse[1] << " db" << l.diffuse[2]
                  << " da" << l.diffuse[3] << " ar" << l.ambient[0] << " ag" << l.ambient[1]
                  << " ab" << l.ambient[2] << " aa" << l.ambient[3] << std::endl;
    }
}
