// BinaryData::load on arbitrary file bytes: the header, the body length
// against the header's, and the zlib stream of a compressed body.
//
// Input: the file. It is loaded into a fresh record and into one whose buffer
// is already larger; both must agree. A loaded record is saved compressed and
// loaded again, which must give it back unchanged.
#include <cstdint>
#include <cstring>
#include <string>

#include "core/binary_data.h"
#include "support/fuzz/fuzz_files.h"
#include "support/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzzfiles::contentDir() + "record.zla";
    fuzzfiles::writeFile(path, data, size);

    BinaryData fresh;
    const bool ok = fresh.load(path);
    // The buffer never claims more than it holds, loaded or not.
    FUZZ_CHECK(fresh.getCapacity() >= fresh.fullSize() && fresh.bytesLeft() == fresh.size());
    if (!ok) {
        FUZZ_CHECK(fresh.size() == 0);
    } else {
        FUZZ_CHECK(size >= BinaryData::kHeaderSize &&
                   std::memcmp(fresh.buffer() + 8, data + 8, 8) == 0);
        // A body as long as the header says is the payload itself.
        FUZZ_CHECK(size - BinaryData::kHeaderSize != fresh.size() ||
                   std::memcmp(fresh.payload(), data + BinaryData::kHeaderSize, fresh.size()) == 0);
    }

    BinaryData reused(3);
    const uint8_t filler[200] = {};
    reused.appendBytes(filler, sizeof filler);
    FUZZ_CHECK(reused.load(path) == ok && (!ok || reused == fresh));

    if (ok) {
        const std::string copy = fuzzfiles::contentDir() + "copy.zla";
        BinaryData back;
        FUZZ_CHECK(fresh.save(copy, true) && back.load(copy) && back == fresh);
    }
    return 0;
}
