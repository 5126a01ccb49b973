#pragma once

#include <cstdint>
#include <memory>

// One sound read from the sound pack, kept until the engine has copied it.
struct SoundPackRecord {
    float sampleRate = 0.0f;  // frames per second
    uint8_t channels = 0;
    uint64_t byteCount = 0;  // length of the sample block
    // Signed 16-bit little-endian samples, channel after channel; null once
    // handed to the engine (or when reading failed). The loader leaves them
    // where they lie in the loaded pack, which they keep alive.
    std::shared_ptr<const uint8_t[]> samples;
};
