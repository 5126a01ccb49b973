#pragma once

#include <cstdio>
#include <cstdlib>

// Ends a fuzz target's run as a finding when a property of the parser does
// not hold, naming the property (seen when the reproducer is run again).
#define FUZZ_CHECK(condition)                                                   \
    do {                                                                        \
        if (!(condition)) {                                                     \
            std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__,     \
                         __LINE__, #condition);                                 \
            std::abort();                                                       \
        }                                                                       \
    } while (false)
