#pragma once

#include <cstdint>

// The frame that wraps every payload fragment on the wire:
//   0  3  magic 1F A5 F8
//   3  2  frame length n + 12, big-endian
//   5  1  reserved, 0
//   6  2  message number, low byte first
//   8  1  fragment index
//   9  1  fragment count
//  10  n  payload fragment
//  10+n 2 checksum of the payload fragment, big-endian

inline constexpr uint8_t FRAME_MAGIC[3] = {0x1F, 0xA5, 0xF8};
// Bytes a frame adds to its payload: 10 in front, 2 behind.
inline constexpr uint64_t FRAME_META_SIZE = 12;
// The largest frame: the largest UDP payload.
inline constexpr uint64_t MAX_DATAGRAM_SIZE = 65507;
// The largest payload of one frame.
inline constexpr uint64_t MAX_FRAME_PAYLOAD = MAX_DATAGRAM_SIZE - FRAME_META_SIZE;
// Two datagrams, so a whole datagram always fits behind up to one datagram of
// unconsumed bytes.
inline constexpr uint64_t RX_BUFFER_SIZE = 2 * MAX_DATAGRAM_SIZE;
// The fragment size used when the configured one is unusable.
inline constexpr uint64_t DEFAULT_FRAGMENT_SIZE = 65000;

// What a frame receive delivered; every field zero when nothing was (a
// fragment count of 0 therefore means "no frame"). The layout is the one the
// "rxed 0 fragment packet" line dumps, 12 bytes.
struct FrameHeader {
    uint8_t magic[3] = {0, 0, 0};
    uint16_t payloadLength = 0;
    uint8_t reserved = 0;
    uint16_t messageNumber = 0;
    uint8_t fragmentIndex = 0;
    uint8_t fragmentCount = 0;
};
static_assert(sizeof(FrameHeader) == 12);

// Frame checksum of n payload bytes: 0 minus the sum of (byte XOR position),
// modulo 65536; positions count from 0 and are not reduced to 8 bits.
[[nodiscard]] uint16_t frameChecksum(const uint8_t* payload, uint64_t n);

// Writes one frame into out (capacity bytes) without logging: its length
// n + 12, or 0 when it does not fit the capacity or a datagram.
uint64_t writeFrame(const uint8_t* payload, uint64_t n, uint16_t messageNumber, uint8_t index,
                    uint8_t count, uint8_t* out, uint64_t capacity);

// The fragment size a configuration text gives: an unsigned decimal number
// from 1 to MAX_FRAME_PAYLOAD; anything else gives DEFAULT_FRAGMENT_SIZE.
[[nodiscard]] uint64_t fragmentSizeFromText(const char* text);

// The largest message a receive accepts with fragment size f:
// 65495 - 12 * ceil(65495 / f).
[[nodiscard]] uint64_t maxMessageSizeFor(uint64_t fragmentSize);

// The keyless pass both encryption layers apply last before sending and first
// after receiving: byte i of an L-byte block is XORed with (L + i) mod 256.
// Its own inverse.
void scrambleBytes(uint8_t* bytes, uint64_t length);
