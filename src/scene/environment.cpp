#include "scene/environment.h"

Environment* Environment::instance() {
    static Environment* env = new Environment();
    return env;
}
