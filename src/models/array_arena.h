#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>

// One array of a mesh: count values that it owns alone or shares, in one
// block, with the other arrays loaded with it (see ArrayArena). An absent
// array differs from a present empty one, as a record tells them apart.
template <typename T>
class MeshArray {
public:
    MeshArray() = default;
    MeshArray(std::shared_ptr<T[]> block, uint64_t n)
        : values(std::move(block)), count(n), present(true) {}

    [[nodiscard]] explicit operator bool() const { return present; }
    [[nodiscard]] T* data() const { return values.get(); }
    [[nodiscard]] uint64_t size() const { return count; }
    [[nodiscard]] T& operator[](uint64_t i) const { return values[i]; }
    // Gives up its share of the values.
    void reset() { *this = MeshArray(); }

private:
    std::shared_ptr<T[]> values;
    uint64_t count = 0;
    bool present = false;
};

// A fresh array of count zeroed values, owned alone: what a mesh built in
// code or loaded without an arena uses.
template <typename T>
[[nodiscard]] MeshArray<T> ownArray(uint64_t count) {
    return MeshArray<T>(std::make_shared<T[]>(count), count);
}

// Memory for the arrays of many meshes (a whole model pack) in one block, so
// loading them costs one allocation instead of thousands, and the block is
// mapped in large pages: on a virtual machine every small page first written
// costs a fault of several microseconds, which for a pack's megabytes of
// arrays outweighs decoding them. Each array carved from the block shares
// ownership of it: the block is freed with the last of them, so meshes that
// give their arrays up to the GPU release it together.
// One thread uses an arena at a time.
class ArrayArena {
public:
    // Room for up to capacity bytes (an upper bound of what will be taken,
    // such as the size of the records the arrays are read from).
    explicit ArrayArena(uint64_t capacity);

    // count values of T, uninitialised, carved from the block; when the block
    // has no room left, a zeroed allocation of their own.
    template <typename T>
    [[nodiscard]] MeshArray<T> take(uint64_t count) {
        static_assert(std::is_trivially_copyable_v<T> && alignof(T) <= kAlignment);
        uint8_t* bytes = carve(count, sizeof(T));
        if (bytes == nullptr) {
            return ownArray<T>(count);
        }
        // Shares the block's ownership, points at the carved values.
        return MeshArray<T>(std::shared_ptr<T[]>(block, reinterpret_cast<T*>(bytes)), count);
    }

    [[nodiscard]] uint64_t bytesUsed() const { return used; }
    [[nodiscard]] uint64_t bytesReserved() const { return capacity; }

private:
    // Every carved array starts at a multiple of this.
    static constexpr uint64_t kAlignment = 16;

    // The place of count items of itemBytes each in the block, or null when
    // they do not fit.
    uint8_t* carve(uint64_t count, uint64_t itemBytes);

    std::shared_ptr<uint8_t[]> block;
    uint64_t capacity = 0;
    uint64_t used = 0;
};
