#pragma once

#include "core/byte_array.h"
#include "core/locked_text.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

// Largest texture side the loaders accept. OpenGL 4.5 guarantees at least
// this GL_MAX_TEXTURE_SIZE; the loader thread has no context to ask.
inline constexpr uint32_t kMaxTextureSide = 16384;

// One decoded image waiting for (or done with) its upload.
struct ImageData {
    uint32_t texture = 0;  // GL texture name, set by upload
    uint32_t width = 0;
    uint32_t height = 0;
    uint8_t channels = 0;  // 3 = RGB, 4 = RGBA
    // width * height * channels bytes; null once uploaded. A loader leaves
    // them where they lie in the loaded pack, which they keep alive: the
    // pack's memory goes when the last of its images has been uploaded.
    std::shared_ptr<const uint8_t[]> pixels;

    // Creates the GL texture from the pixels and releases them (GL thread).
    [[nodiscard]] bool upload();
};

// Decoded images by id; guarded by imageTableMutex.
extern std::map<int, ImageData> imageStore;
extern std::mutex imageTableMutex;

// Fraction of pack9's records decoded: (n + 1) / 509 after record n, 1 at the end.
extern std::atomic<float> imageLoadProgress;
// Text of the last image-pack failure; empty until one happens, never cleared.
extern LockedText imageLoadError;
// SHA-256 of the packs as loaded (written by their loader, read after it finished).
extern ByteArray imagePackDigest;
extern ByteArray earlyImagePackDigest;

// GL thread: uploads the stored image of one id into the table.
bool sendImageToGfx(int id);
// Loader thread: reads pack9 (or its uncompressed cache) into imageStore and
// refreshes the cache. Makes no GL call.
void loadImagePack();
// GL thread: reads pack7 and uploads each of its (up to five) images at once
// through send (sendImageToGfx; a stand-in lets the reading run without GL).
void loadEarlyImages(bool (*send)(int id) = sendImageToGfx);
void sendAllImages();
void loadAndSendAllImages();
// GL thread: texture of an id, 0 (with a message) when out of range or not loaded.
uint32_t getImageTexture(int id);
bool isImageLoaded(int id);
bool allImagesLoaded();
// GL thread: deletes every stored texture, empties the store and the
// table's texture names.
void freeImages();
// Image textures made by sendImageToGfx and not yet deleted by freeImages,
// and the deletions of a name that was no longer alive: a whole run ends
// with 0 and 0. Any thread.
[[nodiscard]] size_t liveImageTextureCount();
[[nodiscard]] uint64_t imageTextureDoubleDeletes();
