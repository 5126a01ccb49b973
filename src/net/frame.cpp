#include "net/frame.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// The byte values 0..255 twice over: any 256 consecutive positions of a byte
// counter, read eight at a time from any starting value.
constexpr std::array<uint8_t, 512> kCounterBytes = [] {
    std::array<uint8_t, 512> bytes{};
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<uint8_t>(i);
    }
    return bytes;
}();

uint64_t load64(const uint8_t* bytes) {
    uint64_t word = 0;
    std::memcpy(&word, bytes, 8);
    return word;
}

// Bytes of a word summed in four 16-bit lanes; 128 words fit before a lane
// can overflow.
constexpr uint64_t kEvenBytes = 0x00FF00FF00FF00FFULL;
constexpr int kWordsPerLaneFlush = 128;

uint64_t laneTotal(uint64_t lanes) {
    return (lanes & 0xFFFF) + (lanes >> 16 & 0xFFFF) + (lanes >> 32 & 0xFFFF) + (lanes >> 48);
}

}  // namespace

uint16_t frameChecksum(const uint8_t* payload, uint64_t n) {
    // The sum of (byte XOR position) splits in two, since a byte reaches only
    // the low 8 bits of its 16-bit position: the positions' high bytes, and
    // the bytes XORed with the positions' low bytes. Over any whole 256
    // positions the high bytes add up to a multiple of 65536, so only the
    // last, partial run of positions counts; the rest is a sum of bytes XORed
    // with a counter, taken eight bytes at a time.
    const uint64_t tail = n % 256;
    uint64_t sum = tail * ((n / 256) % 256) * 256;
    uint64_t i = 0;
    while (n - i >= 8) {
        uint64_t lanes = 0;
        for (int w = 0; w < kWordsPerLaneFlush && n - i >= 8; ++w, i += 8) {
            const uint64_t x = load64(payload + i) ^ load64(kCounterBytes.data() + i % 256);
            lanes += (x & kEvenBytes) + (x >> 8 & kEvenBytes);
        }
        sum += laneTotal(lanes);
    }
    for (; i < n; ++i) {
        sum += static_cast<uint8_t>(payload[i] ^ i);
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
    // Byte i is XORed with the counter (length + i) mod 256, eight at a time.
    const uint64_t start = length % 256;
    uint64_t i = 0;
    for (; length - i >= 8; i += 8) {
        const uint64_t x =
            load64(bytes + i) ^ load64(kCounterBytes.data() + (start + i) % 256);
        std::memcpy(bytes + i, &x, 8);
    }
    for (; i < length; ++i) {
        bytes[i] ^= static_cast<uint8_t>(length + i);
    }
}
