// A libFuzzer target that fails as FUZZ_KIND says (crash, leak, oom,
// timeout, slow-unit) on an input starting "seed", so that each kind of
// reproducer libFuzzer writes can be made on purpose.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {
// Where a leaked block's only pointer is held, then dropped.
void* volatile dropped = nullptr;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* kind = std::getenv("FUZZ_KIND");
    if (kind == nullptr || size < 4 || std::memcmp(data, "seed", 4) != 0) {
        return 0;
    }
    if (std::strcmp(kind, "crash") == 0) {
        std::abort();
    }
    if (std::strcmp(kind, "leak") == 0) {
        dropped = std::malloc(64);
        dropped = nullptr;
    }
    if (std::strcmp(kind, "oom") == 0) {
        // Past the run's -malloc_limit_mb.
        void* volatile huge = std::malloc(std::size_t{1} << 30);
        std::free(huge);
    }
    if (std::strcmp(kind, "timeout") == 0) {
        for (;;) {
            sleep(1);
        }
    }
    if (std::strcmp(kind, "slow-unit") == 0) {
        // Past the run's -report_slow_units, within its -timeout.
        sleep(2);
    }
    return 0;
}
