#include "gfx/image_pack.h"

#include "core/binary_data.h"
#include "core/config_mgr.h"
#include "core/file_utils.h"
#include "gfx/image_table.h"

#include <GL/glew.h>

#include <iostream>
#include <optional>
#include <set>

std::map<int, ImageData> imageStore;
std::mutex imageTableMutex;
std::atomic<float> imageLoadProgress{0.0f};
LockedText imageLoadError;
ByteArray imagePackDigest;
ByteArray earlyImagePackDigest;

namespace {

// Written and read on the GL thread only.
bool allLoadedFlag = false;

// Names of the image textures made and not yet deleted, and the deletions of
// a name that was not alive; guarded by imageTableMutex.
std::set<uint32_t> liveTextures;
uint64_t doubleDeletes = 0;

void reportError(const std::string& line) {
    std::cerr << line << std::endl;
}

// Reads one image's size and pixels from the pack into rec; the pixels stay
// where they lie in the pack, which they then share. The sizes are checked
// against the texture limit and the bytes left, so a damaged record can
// neither overflow the size product nor reach past the pack. On failure the
// record keeps no pixels, so stale pixels of another size are never uploaded
// with the new sizes.
bool readImageRecord(const std::shared_ptr<BinaryData>& pack, ImageData& rec) {
    BinaryData& data = *pack;
    rec.texture = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint8_t channels = 0;
    const bool sizesRead =
        data.readNumber(&width, 4) && data.readNumber(&height, 4) && data.readNumber(&channels, 1);
    const uint64_t byteCount = uint64_t{width} * height * channels;
    const uint8_t* pixels = nullptr;
    if (!sizesRead || width > kMaxTextureSide || height > kMaxTextureSide ||
        (pixels = data.readInPlace(byteCount)) == nullptr) {
        rec.pixels.reset();
        return false;
    }
    rec.width = width;
    rec.height = height;
    rec.channels = channels;
    rec.pixels = std::shared_ptr<const uint8_t[]>(pack, pixels);
    return true;
}

std::string contentDir() {
    return ConfigMgr::getInstance()->getValue(ConfigKey::CONTENT_DIR);
}

// Decodes the 509 records of a loaded pack9 into the store, holding the
// store's lock for the whole decode. A malformed pack prints its line and
// gives the error text for path; a good one gives an empty text.
std::string decodePack9(const std::shared_ptr<BinaryData>& pack, const std::string& path) {
    std::lock_guard<std::mutex> lock(imageTableMutex);
    int n = 0;
    for (; pack->bytesLeft() > 0; ++n) {
        if (n == kImageCount) {
            reportError("error unexpected trailing pack9 data");
            return "error unexpected trailing pack9 data: " + path;
        }
        ImageData& stored = imageStore[n];
        // An id already uploaded from pack7 keeps that texture: the widgets
        // built before this pack hold its name, so replacing it would leave
        // them a deleted texture or leak it. pack9's copy is read past.
        ImageData skipped;
        if (!readImageRecord(pack, stored.texture != 0 ? skipped : stored)) {
            reportError("error initializing pack9 load " + std::to_string(n));
            return "error initializing pack9 load: " + path;
        }
        imageLoadProgress.store(n + 1 == kImageCount
                                    ? 1.0f
                                    : static_cast<float>(static_cast<double>(n + 1) / kImageCount));
    }
    if (n != kImageCount) {
        reportError("error initializing pack9, found " + std::to_string(n));
        return "error initializing pack9, found " + std::to_string(n) + ": " + path;
    }
    return {};
}

}  // namespace

bool ImageData::upload() {
    GLenum format = 0;
    if (channels == 3) {
        format = GL_RGB;
    } else if (channels == 4) {
        format = GL_RGBA;
    } else {
        std::cerr << "Image error: unknown # channels " << static_cast<char>(channels) << std::endl;
        return false;
    }
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), static_cast<GLsizei>(width),
                 static_cast<GLsizei>(height), 0, format, GL_UNSIGNED_BYTE, pixels.get());
    pixels.reset();
    if (texture == 0) {
        return false;
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glBindTexture(GL_TEXTURE_2D, 0);
    return true;
}

void loadImagePack() {
    const std::string contentPath = contentDir() + "pack9.zla";
    const std::string cachePath = appDataPath() + ".pack9.zla";
    const bool fromCache = isFile(cachePath) && !isNewerThan(contentPath, cachePath);

    // The images share the pack they were read from until their upload.
    if (fromCache) {
        const auto cache = std::make_shared<BinaryData>(0);
        if (cache->load(cachePath)) {
            imagePackDigest = sha256Binary(*cache);
            if (decodePack9(cache, cachePath).empty()) {
                return;
            }
        } else {
            reportError("error opening " + cachePath);
        }
        // A cache that cannot be read or decoded is dropped and the content
        // pack read instead; the next start writes a fresh cache.
        removePath(cachePath);
    }

    const auto pack = std::make_shared<BinaryData>(0);
    if (!pack->load(contentPath)) {
        reportError("error opening " + contentPath);
        imageLoadError.set("error opening " + contentPath);
        return;
    }
    // The cache is written while the pack is hashed and decoded, and kept
    // only when the pack turns out good.
    std::optional<BackgroundSave> cacheSave;
    if (!fromCache) {
        cacheSave.emplace(*pack, cachePath, false);
    }
    imagePackDigest = sha256Binary(*pack);
    const std::string error = decodePack9(pack, contentPath);
    const bool saved = cacheSave && cacheSave->wait();
    if (!error.empty()) {
        if (saved) {
            removePath(cachePath);
        }
        imageLoadError.set(error);
        return;
    }

    if (cacheSave) {
        if (!saved) {
            reportError("error writing to " + cachePath);
        } else if (!copyModifiedTime(contentPath, cachePath)) {
            removePath(cachePath);
        }
    }
}

void loadEarlyImages(bool (*send)(int id)) {
    const std::string path = contentDir() + "pack7.zla";
    const auto pack = std::make_shared<BinaryData>(0);
    auto fail = [](const std::string& line, const std::string& text) {
        reportError(line);
        imageLoadError.set(text);
    };
    if (!pack->load(path)) {
        fail("error opening " + path, "error opening " + path);
        return;
    }
    earlyImagePackDigest = sha256Binary(*pack);

    for (int count = 0; pack->bytesLeft() > 0; ++count) {
        if (count == 5) {
            const std::string text = "error unexpected trailing pack7 data: " + path;
            fail(text, text);
            return;
        }
        uint16_t id = 65535;
        if (!pack->readNumber(&id, 2) || id > kLastImageId) {
            const std::string text = "error bad pack7 type: " + path;
            fail(text, text);
            return;
        }
        bool ok = false;
        {
            std::lock_guard<std::mutex> lock(imageTableMutex);
            ok = readImageRecord(pack, imageStore[id]);
        }
        if (!ok) {
            fail("error initializing pack7 load " + std::to_string(id),
                 "error initializing pack7 load " + std::to_string(id) + ": " + path);
            return;
        }
        if (!send(id)) {
            const std::string text = "error sending pack7 data: " + path;
            fail(text, text);
            return;
        }
    }
}

bool sendImageToGfx(int id) {
    std::lock_guard<std::mutex> lock(imageTableMutex);
    const auto it = imageStore.find(id);
    if (it == imageStore.end()) {
        reportError("error sending img " + std::to_string(id) + " to gfx");
        return false;
    }
    ImageData& rec = it->second;
    if (rec.texture != 0) {
        return true;
    }
    if (!rec.pixels) {
        reportError("error sending img " + std::to_string(id) + " to gfx");
        return false;
    }
    if (!rec.upload() || rec.texture == 0) {
        reportError("failed to load/send " + std::to_string(id));
        return false;
    }
    liveTextures.insert(rec.texture);
    // The store only ever holds ids 0..508 (pack9 by position, pack7 checked).
    imageTable[id].texture = rec.texture;
    if (id == kLastImageId) {
        bool all = true;
        for (const ImageTableRow& row : imageTable) {
            all = all && row.texture != 0;
        }
        if (all) {
            allLoadedFlag = true;
        }
    }
    return true;
}

void sendAllImages() {
    bool all = true;
    for (int id = 0; id < kImageCount; ++id) {
        all = sendImageToGfx(id) && all;
    }
    if (all) {
        allLoadedFlag = true;
    }
}

void loadAndSendAllImages() {
    loadImagePack();
    sendAllImages();
}

uint32_t getImageTexture(int id) {
    if (static_cast<unsigned>(id) >= static_cast<unsigned>(kImageCount)) {
        reportError("error getting img " + std::to_string(id));
        return 0;
    }
    if (imageTable[id].texture == 0) {
        reportError("error getting unloaded img " + std::to_string(id));
        return 0;
    }
    return imageTable[id].texture;
}

bool isImageLoaded(int id) {
    if (static_cast<unsigned>(id) >= static_cast<unsigned>(kImageCount)) {
        return false;
    }
    return imageTable[id].texture != 0;
}

bool allImagesLoaded() {
    return allLoadedFlag;
}

void freeImages() {
    std::lock_guard<std::mutex> lock(imageTableMutex);
    for (auto& [id, rec] : imageStore) {
        if (rec.texture != 0) {
            if (liveTextures.erase(rec.texture) == 0) {
                ++doubleDeletes;
            }
            glDeleteTextures(1, &rec.texture);
        }
        rec.pixels.reset();
    }
    imageStore.clear();
    for (ImageTableRow& row : imageTable) {
        row.texture = 0;
    }
    allLoadedFlag = false;
}

size_t liveImageTextureCount() {
    std::lock_guard<std::mutex> lock(imageTableMutex);
    return liveTextures.size();
}

uint64_t imageTextureDoubleDeletes() {
    std::lock_guard<std::mutex> lock(imageTableMutex);
    return doubleDeletes;
}
