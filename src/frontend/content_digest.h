#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/byte_array.h"

inline constexpr size_t kContentPackCount = 9;

// The SHA-256 digests of the nine content packs in the order the login
// server hashes them: pack1 (shaders), pack8 (sounds), pack7 (early images),
// pack4 (login server key), pack5 (terrain), pack6 (account server key),
// pack2 (fonts), pack9 (images), pack3 (models).
using PackDigests = std::array<ByteArray, kContentPackCount>;

// The content digest: SHA-256 over the nine 32-byte digests joined in order.
[[nodiscard]] ByteArray contentDigestOf(const PackDigests& digests);

// The digests the loaders kept, with the two key packs' digests given.
// Main thread, after every loader has finished.
[[nodiscard]] PackDigests loadedPackDigests(const ByteArray& loginKeyPackDigest,
                                            const ByteArray& accountKeyPackDigest);
