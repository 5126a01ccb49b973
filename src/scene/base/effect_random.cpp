#include "scene/base/effect_random.h"

#include <ctime>
#include <limits>

std::mt19937& effectRandomEngine() {
    static std::mt19937 engine = [] {
        // The device seed is replaced at once: only the start time shapes the
        // sequence.
        std::random_device device;
        std::mt19937 e(device());
        e.seed(static_cast<uint32_t>(static_cast<uint64_t>(std::time(nullptr))));
        return e;
    }();
    return engine;
}

uint32_t nextEffectRandom() {
    std::uniform_int_distribution<uint32_t> all(0, std::numeric_limits<uint32_t>::max());
    return all(effectRandomEngine());
}
