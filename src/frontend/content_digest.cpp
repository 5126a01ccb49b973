/*
 * Builds the client's content digest. loadedPackDigests gathers the nine pack digests the loaders
 * kept, in the login server's order, and takes the two key-pack digests from the caller.
 * contentDigestOf joins them and hashes the result with SHA-256.
 */
#include "frontend/content_digest.h"

#include <vector>

#include "audio/sound_pack.h"
#include "gfx/font.h"
#include "gfx/image_pack.h"
#include "gfx/shader_mgr.h"
#include "models/model_mgr.h"
#include "scene/map_table.h"

ByteArray contentDigestOf(const PackDigests& digests) {
    std::vector<uint8_t> joined;
    for (const ByteArray& digest : digests) {
        // Each digest is appended as it is, whatever its size; nine 32-byte digests give 288 bytes
        // to hash.
        joined.insert(joined.end(), digest.data, digest.data + digest.size);
    }
    return sha256Bytes(joined.data(), joined.size());
}

PackDigests loadedPackDigests(const ByteArray& loginKeyPackDigest,
                              const ByteArray& accountKeyPackDigest) {
    return {ShaderMgr::instance()->packDigest,
            soundPackDigest(),
            earlyImagePackDigest,
            loginKeyPackDigest,
            terrainPackDigest,
            accountKeyPackDigest,
            fontPackDigest,
            imagePackDigest,
            modelPackDigest};
}
