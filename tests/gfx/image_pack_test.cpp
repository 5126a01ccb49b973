/*
 * Tests the image pack loaders against packs built in temporary folders: well-formed and malformed
 * packs, the cache kept in the application-data folder, progress and error reporting across
 * threads, the early pack, and the fixed image table. Helpers build packs record by record as
 * width, height, channel count and pixel bytes. The fixture clears the shared image store under
 * its mutex before and after each test, and captures standard error around each load.
 * Parameterised suites pair each built pack with the exact stderr line and error text it must
 * produce, so a changed message or check fails as a named case.
 */
#include "gfx/image_pack.h"

#include "core/binary_data.h"
#include "core/file_utils.h"
#include "gfx/image_table.h"
#include "gfx/pack_test_folders.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <thread>

namespace {

// Appends one record in the layout the loaders read: a 4-byte width, a 4-byte height and a 1-byte
// channel count (9 size bytes in all), then width*height*channels pixel bytes, all set to fill.
void appendImage(BinaryData& pack, uint32_t width, uint32_t height, uint8_t channels,
                 uint8_t fill) {
    pack.append(width);
    pack.append(height);
    pack.append(channels);
    // Widened to size_t before multiplying, so large sizes do not wrap in 32 bits; for example
    // 2x2x4 gives 16 bytes.
    const std::vector<uint8_t> pixels(size_t{width} * height * channels, fill);
    pack.appendBytes(pixels.data(), pixels.size());
}

// n small records; image 0 is firstWidth pixels wide, so tests can tell packs apart.
BinaryData pack9(int n, uint32_t firstWidth = 2) {
    BinaryData pack(9);
    for (int id = 0; id < n; ++id) {
        // Each record's pixels hold its own id as a byte, so tests can tell which record a stored
        // image came from.
        appendImage(pack, id == 0 ? firstWidth : 2, 2, 4, static_cast<uint8_t>(id));
    }
    return pack;
}

// Clears the global store, error and progress under the table mutex so that no test sees images or
// messages left by an earlier one.
void resetImageState() {
    std::lock_guard<std::mutex> lock(imageTableMutex);
    imageStore.clear();
    imageLoadError.set("");
    imageLoadProgress = 0.0f;
}

// Last-write time in units of 100 ns since the epoch.
void setWriteTime(const std::string& path, int64_t units) {
    // Sets both the access and the modification time; the split turns 100-ns units into seconds
    // and nanoseconds, so 25,000,001 units become 2 s and 500,000,100 ns.
    timespec times[2];
    times[0].tv_sec = units / 10000000;
    times[0].tv_nsec = (units % 10000000) * 100;
    times[1] = times[0];
    ASSERT_EQ(0, utimensat(AT_FDCWD, path.c_str(), times, 0)) << path;
}

int64_t writeTime(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(0, stat(path.c_str(), &st)) << path;
    // Converts back to the same 100-ns units and drops nanoseconds below 100, so a time set by
    // setWriteTime compares equal.
    return int64_t{st.st_mtim.tv_sec} * 10000000 + st.st_mtim.tv_nsec / 100;
}

// Width of the stored image with this id, or 0 when the store has no entry; the cache tests read 0
// as nothing loaded.
uint32_t storedWidth(int id) {
    std::lock_guard<std::mutex> lock(imageTableMutex);
    const auto it = imageStore.find(id);
    return it == imageStore.end() ? 0 : it->second.width;
}

class ImagePackTest : public ::testing::Test {
protected:
    void SetUp() override { resetImageState(); }
    void TearDown() override { resetImageState(); }

    // The cache sits in the application-data folder under the content file's name with a leading
    // dot.
    [[nodiscard]] std::string contentPath() const { return folders.contentDir() + "pack9.zla"; }
    [[nodiscard]] std::string cachePath() const { return folders.appDir() + ".pack9.zla"; }

    // Runs the loader and returns what it wrote to standard error.
    std::string load() {
        // The capture covers only this call, so every line returned came from the loader.
        testing::internal::CaptureStderr();
        loadImagePack();
        return testing::internal::GetCapturedStderr();
    }

    PackTestFolders folders;
};

// One pack and the messages it must produce; an empty line means the load must succeed.
struct DecodeCase {
    const char* name;
    std::function<BinaryData()> build;
    std::string line;   // expected line on standard error ("" for none)
    std::string error;  // expected error text without the path ("" for none)
};

// Lets gtest print a case by its name instead of trying to print the std::function.
void PrintTo(const DecodeCase& c, std::ostream* os) {
    *os << c.name;
}

// Takes the pack by value, so each case extends its own copy.
BinaryData withTail(BinaryData pack, const std::vector<uint8_t>& tail) {
    pack.appendBytes(tail.data(), tail.size());
    return pack;
}

// 509 records make a complete pack; fewer records, extra bytes or a broken record must each fail.
// A short count is reported as found N; a record that cannot be read is named by id in the stderr
// line but not in the error text.
const DecodeCase kDecodeCases[] = {
    {"Complete", [] { return pack9(509); }, "", ""},
    {"EndsAfter508", [] { return pack9(508); }, "error initializing pack9, found 508",
     "error initializing pack9, found 508: "},
    {"EmptyPayload", [] { return pack9(0); }, "error initializing pack9, found 0",
     "error initializing pack9, found 0: "},
    {"TrailingByte", [] { return withTail(pack9(509), {7}); },
     "error unexpected trailing pack9 data", "error unexpected trailing pack9 data: "},
    {"PixelsCutShort",
     [] {
         // Records 0 to 2 are whole; record 3 has sizes that ask for 2*2*4 = 16 pixel bytes but
         // only 5 follow, so the line names record 3.
         BinaryData p = pack9(3);
         p.append(uint32_t{2});
         p.append(uint32_t{2});
         p.append(uint8_t{4});
         return withTail(std::move(p), {1, 2, 3, 4, 5});
     },
     "error initializing pack9 load 3", "error initializing pack9 load: "},
    {"SizeFieldsCutShort",
     [] {
         // After record 0 only 3 bytes remain, fewer than the 9 size bytes record 1 needs.
         return withTail(pack9(1), {0, 0, 1});
     },
     "error initializing pack9 load 1", "error initializing pack9 load: "},
    {"WiderThanAnyTexture",
     [] {
         BinaryData p(9);
         // A width one past kMaxTextureSide must be rejected even though all of its pixel bytes
         // are present.
         appendImage(p, kMaxTextureSide + 1, 1, 3, 0);
         return p;
     },
     "error initializing pack9 load 0", "error initializing pack9 load: "},
    {"SizeProductOverflows",
     [] {
         BinaryData p(9);
         // The product 4294967295 * 4294967295 * 255 is near 2^72, beyond any 64-bit size, and the
         // load must still fail at record 0.
         p.append(uint32_t{0xFFFFFFFF});
         p.append(uint32_t{0xFFFFFFFF});
         p.append(uint8_t{255});
         return withTail(std::move(p), {1, 2, 3});
     },
     "error initializing pack9 load 0", "error initializing pack9 load: "},
    {"SizeBeyondBytesLeft",
     [] {
         BinaryData p(9);
         // 1000*1000*4 = 4,000,000 pixel bytes are claimed while only 3 follow.
         p.append(uint32_t{1000});
         p.append(uint32_t{1000});
         p.append(uint8_t{4});
         return withTail(std::move(p), {1, 2, 3});
     },
     "error initializing pack9 load 0", "error initializing pack9 load: "},
};

class ImagePackDecode : public ImagePackTest, public ::testing::WithParamInterface<DecodeCase> {};

TEST_P(ImagePackDecode, reportsEachMalformedPackWithItsTexts) {
    const DecodeCase& c = GetParam();
    ASSERT_TRUE(c.build().save(contentPath(), true));
    const std::string err = load();
    if (c.line.empty()) {
        EXPECT_EQ("", err);
        EXPECT_EQ("", imageLoadError.get());
        // A successful load ends at full progress and writes the cache; a failed load below must
        // leave no cache.
        EXPECT_EQ(1.0f, imageLoadProgress.load());
        EXPECT_TRUE(isFile(cachePath()));
    } else {
        EXPECT_TRUE(hasLine(err, c.line)) << err;
        // The error text is the fixed prefix followed by the content pack's path.
        EXPECT_EQ(c.error + contentPath(), imageLoadError.get());
        EXPECT_FALSE(isFile(cachePath()));
    }
    // The lock is free on every way out.
    std::unique_lock<std::mutex> lock(imageTableMutex, std::try_to_lock);
    // try_to_lock on this thread fails if the loader returned with the mutex still held, whether
    // it succeeded or took an error path.
    EXPECT_TRUE(lock.owns_lock());
}

INSTANTIATE_TEST_SUITE_P(Gfx, ImagePackDecode, ::testing::ValuesIn(kDecodeCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(ImagePackTest, storesEveryRecordWithItsSizesAndProgress) {
    BinaryData pack(9);
    for (int id = 0; id < kImageCount; ++id) {
        // Widths cycle through 1, 2 and 3 and channels alternate between 3 and 4, so records
        // differ in size and the store must keep each record's own sizes.
        appendImage(pack, 1 + id % 3, 2, id % 2 == 0 ? 3 : 4, static_cast<uint8_t>(id));
    }
    ASSERT_TRUE(pack.save(contentPath(), true));
    EXPECT_EQ("", load());
    std::lock_guard<std::mutex> lock(imageTableMutex);
    ASSERT_EQ(static_cast<size_t>(kImageCount), imageStore.size());
    const ImageData& rec = imageStore.at(301);
    EXPECT_EQ(2u, rec.width);  // 1 + 301 % 3
    EXPECT_EQ(2u, rec.height);
    EXPECT_EQ(4, rec.channels);
    // Texture 0 means not uploaded, which is how the lookup test below treats it.
    EXPECT_EQ(0u, rec.texture);
    ASSERT_NE(nullptr, rec.pixels);
    // Index 15 is the last of 2*2*4 = 16 bytes, so the whole pixel block is present and filled
    // with the record's id.
    EXPECT_EQ(static_cast<uint8_t>(301), rec.pixels[15]);
    EXPECT_EQ(1.0f, imageLoadProgress.load());
}

// The pixels are read where they lie in the loaded pack, not copied: each
// image's lie right behind the previous image's and its own 9-byte sizes.
TEST_F(ImagePackTest, pixelsStayWhereTheyLieInThePack) {
    ASSERT_TRUE(pack9(509, 3).save(contentPath(), true));
    EXPECT_EQ("", load());
    std::lock_guard<std::mutex> lock(imageTableMutex);
    const uint8_t* first = imageStore.at(0).pixels.get();
    ASSERT_NE(nullptr, first);
    // Image 0 is 3*2*4 = 24 bytes, so image 1's pixels start 24 + 9 bytes after image 0's; image 1
    // is 2*2*4 = 16 bytes, which gives 16 + 9 for image 2.
    EXPECT_EQ(first + 3 * 2 * 4 + 9, imageStore.at(1).pixels.get());
    EXPECT_EQ(imageStore.at(1).pixels.get() + 2 * 2 * 4 + 9, imageStore.at(2).pixels.get());
}

TEST_F(ImagePackTest, aRecordThatFailsKeepsNoStalePixels) {
    {
        // An earlier, smaller image of the same id (as pack7 leaves it).
        std::lock_guard<std::mutex> lock(imageTableMutex);
        // Seeds id 3 with one owned byte, so the test can see whether the failing record clears
        // these pixels.
        imageStore[3].pixels.reset(new uint8_t[1]);
        imageStore[3].width = 1;
    }
    BinaryData p = pack9(3);
    // Record 3 claims 64*64*4 = 16,384 pixel bytes, but only 2 follow.
    p.append(uint32_t{64});
    p.append(uint32_t{64});
    p.append(uint8_t{4});
    ASSERT_TRUE(withTail(std::move(p), {1, 2}).save(contentPath(), true));
    const std::string err = load();
    EXPECT_TRUE(hasLine(err, "error initializing pack9 load 3")) << err;
    std::lock_guard<std::mutex> lock(imageTableMutex);
    EXPECT_EQ(nullptr, imageStore.at(3).pixels);
    // Records read before the failure keep their pixels.
    EXPECT_NE(nullptr, imageStore.at(2).pixels);
}

TEST_F(ImagePackTest, writesAnUncompressedCacheWithTheContentPacksTimes) {
    ASSERT_TRUE(pack9(509).save(contentPath(), true));
    // Gives the content pack a known write time, so the check below can confirm that the cache's
    // time matches it.
    setWriteTime(contentPath(), 16000000000000000LL);
    EXPECT_EQ("", load());
    ASSERT_TRUE(isFile(cachePath()));
    EXPECT_EQ(writeTime(contentPath()), writeTime(cachePath()));
    BinaryData fromContent;
    ASSERT_TRUE(fromContent.load(contentPath()));
    // Uncompressed: the file is exactly header plus payload.
    EXPECT_EQ(fromContent.fullSize(), std::filesystem::file_size(cachePath()));
    // imagePackDigest must equal the SHA-256 of the loaded pack; the second load below reads the
    // cache and must give the same value.
    const ByteArray first = imagePackDigest;
    EXPECT_EQ(sha256Binary(fromContent), first);

    // The next start reads the cache and finds the same digest.
    EXPECT_EQ("", load());
    EXPECT_EQ(first, imagePackDigest);
}

// The cache file prepared before the load: missing, with the content pack's time, 20 or 21 units
// of 100 ns older, a 5-byte text file that cannot be loaded, or a loadable file with only 508
// records.
enum class CacheState { Absent, SameTime, OlderBy20, OlderBy21, Unreadable, Bad };

struct CacheCase {
    const char* name;
    bool content;
    CacheState cache;
    uint32_t widthRead;        // 2: the content pack was read, 3: the cache, 0: nothing
    bool cacheAfter;           // a cache file exists afterwards
    uint32_t cacheWidthAfter;  // image 0's width in the cache afterwards
    bool cacheLine;            // "error opening " + cache path was printed
    const char* errorPrefix;   // expected error text before the content path, or nullptr
};

void PrintTo(const CacheCase& c, std::ostream* os) {
    *os << c.name;
}

// Content packs have image 0 two pixels wide and caches three wide, so widthRead and
// cacheWidthAfter show which file was read or written.
const CacheCase kCacheCases[] = {
    {"NoCacheYet", true, CacheState::Absent, 2, true, 2, false, nullptr},
    {"CurrentCacheIsRead", true, CacheState::SameTime, 3, true, 3, false, nullptr},
    {"ContentNewerBy20UnitsStillUsesCache", true, CacheState::OlderBy20, 3, true, 3, false,
     nullptr},
    {"ContentNewerBy21UnitsReplacesCache", true, CacheState::OlderBy21, 2, true, 2, false, nullptr},
    {"MissingContentUsesCache", false, CacheState::SameTime, 3, true, 3, false, nullptr},
    {"UnreadableCacheIsDeletedAndContentRead", true, CacheState::Unreadable, 2, false, 0, true,
     nullptr},
    {"BadCacheIsDeletedAndContentRead", true, CacheState::Bad, 2, false, 0, false, nullptr},
    {"BadCacheWithoutContent", false, CacheState::Bad, 3, false, 0, false, "error opening "},
    {"NothingToRead", false, CacheState::Absent, 0, false, 0, false, "error opening "},
};

class ImagePackCache : public ImagePackTest, public ::testing::WithParamInterface<CacheCase> {};

TEST_P(ImagePackCache, choosesBetweenCacheAndContentByFileTime) {
    const CacheCase& c = GetParam();
    // A fixed time in 100-ns units used for both files, so only the deliberate offsets differ.
    const int64_t t = 16000000000000000LL;
    if (c.content) {
        ASSERT_TRUE(pack9(509, 2).save(contentPath(), true));
        setWriteTime(contentPath(), t);
    }
    ASSERT_TRUE(isDirectory(appDataPath()));
    switch (c.cache) {
        case CacheState::Absent:
            break;
        case CacheState::Unreadable: {
            // The text short cannot be loaded as a pack; the cases expect an error opening line
            // for the cache and the cache's deletion.
            std::ofstream(cachePath(), std::ios::binary) << "short";
            setWriteTime(cachePath(), t);
            break;
        }
        case CacheState::Bad:
            // Loadable, but it holds only 508 records, so decoding fails with found 508.
            ASSERT_TRUE(pack9(508, 3).save(cachePath(), false));
            setWriteTime(cachePath(), t);
            break;
        default:
            ASSERT_TRUE(pack9(509, 3).save(cachePath(), false));
            // The cache is older than the content by 0, 20 or 21 units; the cases expect up to 20
            // to keep using the cache and 21 to rebuild it from the content pack.
            setWriteTime(cachePath(), t - (c.cache == CacheState::OlderBy20   ? 20
                                           : c.cache == CacheState::OlderBy21 ? 21
                                                                              : 0));
            break;
    }

    const std::string err = load();

    // 0 means no image 0 was stored at all.
    EXPECT_EQ(c.widthRead, storedWidth(0));
    EXPECT_EQ(c.cacheAfter, isFile(cachePath()));
    if (c.cacheAfter) {
        BinaryData cache;
        ASSERT_TRUE(cache.load(cachePath()));
        uint32_t width = 0;
        // Reads image 0's width, the first 4-byte field of the first record.
        ASSERT_TRUE(cache.readNumber(&width, 4));
        EXPECT_EQ(c.cacheWidthAfter, width);
    }
    EXPECT_EQ(c.cacheLine, hasLine(err, "error opening " + cachePath())) << err;
    // Only a bad cache produces the found 508 line.
    EXPECT_EQ(c.cache == CacheState::Bad, hasLine(err, "error initializing pack9, found 508"))
        << err;
    if (c.errorPrefix == nullptr) {
        EXPECT_EQ("", imageLoadError.get());
    } else {
        // With no content pack, the error names the missing content path, even when a bad cache
        // was also found.
        EXPECT_EQ(c.errorPrefix + contentPath(), imageLoadError.get());
    }
}

INSTANTIATE_TEST_SUITE_P(Gfx, ImagePackCache, ::testing::ValuesIn(kCacheCases),
                         [](const auto& p) { return std::string(p.param.name); });

// A cache that fails to open is deleted but not rewritten in the same load; the next load finds no
// cache and writes one.
TEST_F(ImagePackTest, aMissingCacheAfterAFailedCacheReadIsWrittenOnlyAtTheNextStart) {
    ASSERT_TRUE(pack9(509).save(contentPath(), true));
    ASSERT_TRUE(isDirectory(appDataPath()));
    std::ofstream(cachePath(), std::ios::binary) << "short";
    load();
    EXPECT_FALSE(isFile(cachePath()));
    EXPECT_EQ("", load());
    EXPECT_TRUE(isFile(cachePath()));
}

// Runs the loader on its own thread while this thread polls progress and the error, checking that
// progress never decreases and that the final values match a failure at 508 records.
TEST_F(ImagePackTest, publishesProgressAndErrorToAnotherThread) {
    ASSERT_TRUE(pack9(508).save(contentPath(), true));
    std::atomic<bool> done{false};
    std::thread loader([&done] {
        loadImagePack();
        done = true;
    });
    float last = 0.0f;
    bool monotonic = true;
    while (!done) {
        const float now = imageLoadProgress.load();
        monotonic = monotonic && now >= last;
        last = now;
        (void)imageLoadError.get();
    }
    loader.join();
    EXPECT_TRUE(monotonic);
    // 508 of 509 records were stored before the count check failed, so progress stops at 508/509.
    EXPECT_FLOAT_EQ(508.0f / 509.0f, imageLoadProgress.load());
    EXPECT_EQ("error initializing pack9, found 508: " + contentPath(), imageLoadError.get());
}

struct EarlyCase {
    const char* name;
    std::function<BinaryData()> build;
    std::string line;   // "" for none; "{path}" is replaced by the pack's path
    std::string error;  // "" for none
};

void PrintTo(const EarlyCase& c, std::ostream* os) {
    *os << c.name;
}

// Builds the early pack's header followed by a 2-byte record id.
BinaryData pack7Header(uint16_t id) {
    BinaryData p(7);
    p.append(id);
    return p;
}

// Each record is an id followed by the same size fields and pixels. Ids above 508 and a cut-off id
// give bad pack7 type; a broken record is named by its id in both the line and the error.
const EarlyCase kEarlyCases[] = {
    {"NoRecordsIsFine", [] { return BinaryData(7); }, "", ""},
    {"IdAbove508",
     [] {
         // 509 is one past the largest id in the table.
         return withTail(pack7Header(509), {0, 0, 0, 1});
     },
     "error bad pack7 type: {path}", "error bad pack7 type: {path}"},
    {"IdCutShort", [] { return withTail(BinaryData(7), {1}); }, "error bad pack7 type: {path}",
     "error bad pack7 type: {path}"},
    {"RecordCutShort",
     [] {
         // Only six bytes follow id 5, fewer than the 9 size bytes.
         return withTail(pack7Header(5), {0, 0, 0, 2, 0, 0});
     },
     "error initializing pack7 load 5", "error initializing pack7 load 5: {path}"},
    {"RecordLargerThanPack",
     [] {
         BinaryData p = pack7Header(6);
         // Claims 4000*4000*4 = 64,000,000 bytes with none following.
         p.append(uint32_t{4000});
         p.append(uint32_t{4000});
         p.append(uint8_t{4});
         return p;
     },
     "error initializing pack7 load 6", "error initializing pack7 load 6: {path}"},
};

class EarlyImagePack : public ImagePackTest, public ::testing::WithParamInterface<EarlyCase> {};

// Replaces only the first {path}, which is all these cases use.
std::string withPath(std::string text, const std::string& path) {
    const size_t at = text.find("{path}");
    if (at != std::string::npos) {
        text.replace(at, 6, path);
    }
    return text;
}

TEST_P(EarlyImagePack, rejectsBadRecordsBeforeUploadingThem) {
    const EarlyCase& c = GetParam();
    const std::string path = folders.contentDir() + "pack7.zla";
    const BinaryData pack = c.build();
    ASSERT_TRUE(pack.save(path, true));
    // Cleared, so the check below shows that this load set the digest even when the pack was
    // rejected.
    earlyImagePackDigest = ByteArray();
    testing::internal::CaptureStderr();
    loadEarlyImages();
    const std::string err = testing::internal::GetCapturedStderr();
    if (c.line.empty()) {
        EXPECT_EQ("", err);
    } else {
        EXPECT_TRUE(hasLine(err, withPath(c.line, path))) << err;
    }
    EXPECT_EQ(withPath(c.error, path), imageLoadError.get());
    // The digest covers the whole pack file, whether or not its records were accepted.
    EXPECT_EQ(sha256Binary(pack), earlyImagePackDigest);
}

INSTANTIATE_TEST_SUITE_P(Gfx, EarlyImagePack, ::testing::ValuesIn(kEarlyCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(ImagePackTest, aMissingEarlyPackIsReported) {
    const std::string path = folders.contentDir() + "pack7.zla";
    testing::internal::CaptureStderr();
    loadEarlyImages();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(hasLine(err, "error opening " + path)) << err;
    EXPECT_EQ("error opening " + path, imageLoadError.get());
}

struct LookupCase {
    int id;
    const char* line;
};

// Ids below 0 or above 508 are out of range, and an in-range id whose texture is 0 is unloaded;
// each gives texture 0 and exactly one stderr line.
TEST(ImageLookup, outOfRangeAndUnloadedIdsGiveNoTexture) {
    const LookupCase cases[] = {{-1, "error getting img -1"},
                                {509, "error getting img 509"},
                                {17, "error getting unloaded img 17"}};
    for (const LookupCase& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(0u, getImageTexture(c.id));
        EXPECT_EQ(std::string(c.line) + "\n", testing::internal::GetCapturedStderr());
        EXPECT_FALSE(isImageLoaded(c.id));
    }
    // Any nonzero texture counts as loaded.
    imageTable[17].texture = 42;
    EXPECT_EQ(42u, getImageTexture(17));
    EXPECT_TRUE(isImageLoaded(17));
    // Restored to 0 because namesEveryIdWithItsSourceFile expects the texture of every row to be
    // 0.
    imageTable[17].texture = 0;
}

TEST(ImageTable, namesEveryIdWithItsSourceFile) {
    EXPECT_EQ("slime.png", imageTable[0].file);
    EXPECT_EQ("empty.png", imageTable[kEmptyImageId].file);
    EXPECT_EQ("armor_2d.png,weapons_2d.png,items_2d.png", imageTable[356].file);
    EXPECT_EQ("emberquill.png", imageTable[427].file);
    EXPECT_EQ("cape_ecdelton.jpg", imageTable[508].file);
    // Counts the rows that point at the shared placeholder file.
    int empties = 0;
    for (const ImageTableRow& row : imageTable) {
        empties += row.file == "empty.png" ? 1 : 0;
        EXPECT_EQ(0u, row.texture);
    }
    // 132, 360, 361, 379, 381, 398..405 and 408..418.
    EXPECT_EQ(1 + 2 + 1 + 1 + 8 + 11, empties);
}

}  // namespace
