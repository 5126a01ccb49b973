// "pack7.zla" on arbitrary file bytes: the early images as the initial
// screen reads them, each handed to a stand-in for the upload.
//
// Input: one byte whose bit 0 makes the stand-in refuse the third image, then
// the file. Every image handed over must hold all the pixels its sizes
// claim, and an id is handed over only once its record was read whole.
#include <cstdint>
#include <string>

#include "gfx/image_pack.h"
#include "gfx/image_table.h"
#include "support/fuzz/fuzz_files.h"
#include "support/fuzz/fuzz_check.h"

namespace {

int handedOver = 0;
bool refuseThird = false;

// Reads every pixel the way an upload would, then drops them as it does.
bool fakeUpload(int id) {
    FUZZ_CHECK(id >= 0 && id <= kLastImageId);
    const std::lock_guard<std::mutex> lock(imageTableMutex);
    ImageData& image = imageStore.at(id);
    FUZZ_CHECK(image.pixels != nullptr);
    const uint64_t count = uint64_t{image.width} * image.height * image.channels;
    unsigned sum = 0;
    for (uint64_t p = 0; p < count; ++p) {
        sum += image.pixels[p];
    }
    (void)sum;
    image.pixels.reset();
    ++handedOver;
    return !(refuseThird && handedOver == 3);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    const std::string path = fuzzfiles::contentDir() + "pack7.zla";
    fuzzfiles::writeFile(path, data + 1, size - 1);
    handedOver = 0;
    refuseThird = (data[0] & 1) != 0;

    loadEarlyImages(fakeUpload);

    FUZZ_CHECK(handedOver <= 5);
    imageStore.clear();
    imageLoadError.set("");
    return 0;
}
