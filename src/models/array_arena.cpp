#include "models/array_arena.h"

#include <new>

#include "platform/memory.h"

namespace {

// A block this large is aligned to the large page size (2 MB on x86-64), so
// large pages can cover all of it rather than only its inside.
constexpr uint64_t kLargePage = 2 * 1024 * 1024;

}  // namespace

ArrayArena::ArrayArena(uint64_t bytes) {
    if (bytes == 0) {
        return;
    }
    const std::align_val_t alignment{bytes >= kLargePage ? kLargePage : kAlignment};
    auto* memory = static_cast<uint8_t*>(::operator new(bytes, alignment, std::nothrow));
    if (memory == nullptr) {
        return;  // every array then gets an allocation of its own
    }
    block = std::shared_ptr<uint8_t[]>(
        memory, [alignment](uint8_t* p) { ::operator delete(p, alignment); });
    capacity = bytes;
    platform::prefaultForWriting(memory, bytes);
}

uint8_t* ArrayArena::carve(uint64_t count, uint64_t itemBytes) {
    if (itemBytes != 0 && count > (capacity - used) / itemBytes) {
        return nullptr;
    }
    uint8_t* place = block.get() + used;
    const uint64_t bytes = count * itemBytes;
    // The next array starts aligned; the last one may end the block unaligned.
    used += bytes + (kAlignment - bytes % kAlignment) % kAlignment;
    if (used > capacity) {
        used = capacity;
    }
    return place;
}
