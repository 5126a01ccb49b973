#include "net/frame.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

uint16_t frameChecksum(const uint8_t* payload, uint64_t n) {
    // Only the low 16 bits of the sum count, so 16-bit arithmetic suffices.
    uint16_t sum = 0;
    for (uint64_t i = 0; i < n; ++i) {
        sum = static_cast<uint16_t>(sum + (payload[i] ^ static_cast<uint16_t>(i)));
    }
    return static_cast<uint16_t>(0u - sum);
}

uint64_t writeFrame(const uint8_t* payload, uint64_t n, uint16_t messageNumber, uint8_t index,
                    uint8_t count, uint8_t* out, uint64_t capacity) {
    const uint64_t length = n + FRAME_META_SIZE;
    if (capacity < length || length > MAX_DATAGRAM_SIZE) {
        return 0;
    }
    std::memcpy(out, FRAME_MAGIC, 3);
    out[3] = static_cast<uint8_t>(length >> 8);
    out[4] = static_cast<uint8_t>(length);
    out[5] = 0;
    out[6] = static_cast<uint8_t>(messageNumber);
    out[7] = static_cast<uint8_t>(messageNumber >> 8);
    out[8] = index;
    out[9] = count;
    if (n > 0) {
        std::memcpy(out + 10, payload, n);
    }
    const uint16_t sum = frameChecksum(payload, n);
    out[10 + n] = static_cast<uint8_t>(sum >> 8);
    out[11 + n] = static_cast<uint8_t>(sum);
    return length;
}

uint64_t fragmentSizeFromText(const char* text) {
    if (text == nullptr || *text < '0' || *text > '9') {
        return DEFAULT_FRAGMENT_SIZE;
    }
    errno = 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (errno != 0 || value < 1 || value > MAX_FRAME_PAYLOAD) {
        return DEFAULT_FRAGMENT_SIZE;
    }
    return value;
}

uint64_t maxMessageSizeFor(uint64_t fragmentSize) {
    const uint64_t f = fragmentSize == 0 ? DEFAULT_FRAGMENT_SIZE : fragmentSize;
    const uint64_t frames = (MAX_FRAME_PAYLOAD + f - 1) / f;
    const uint64_t overhead = FRAME_META_SIZE * frames;
    return overhead >= MAX_FRAME_PAYLOAD ? 0 : MAX_FRAME_PAYLOAD - overhead;
}

void scrambleBytes(uint8_t* bytes, uint64_t length) {
    for (uint64_t i = 0; i < length; ++i) {
        bytes[i] ^= static_cast<uint8_t>(length + i);
    }
}
