/*
 * One 32-bit linear congruential state shared by all callers; unsigned arithmetic wraps modulo
 * 2^32.
 */
#include "scene/base/rand15.h"

namespace {

uint32_t rand15State = 1;

}  // namespace

int rand15() {
    rand15State = rand15State * 214013u + 2531011u;
    return static_cast<int>((rand15State >> 16) & 0x7FFFu);
}

void seedRand15(uint32_t seed) {
    rand15State = seed;
}
