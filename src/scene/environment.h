#pragma once

struct Light;

// The world environment. Until the world scene provides the full one, only
// the sun light the window's shadow pass reads exists, and it stays null, so
// the shadow pass draws nothing.
class Environment {
public:
    // Created on the first call, never destroyed.
    static Environment* instance();

    // The sun; null until the environment is set up for a map.
    Light* sunLight = nullptr;
};
