/*
 * Tests the sound pack loader on packs built in a per-test temp folder. loadSoundPack is the
 * staged path: it reads records and sets progress, error text and the container digest without
 * touching the engine. initSoundFromPack then hands one record at a time to the engine, and the
 * first such call starts it. Constructing a Sound is the direct path, which starts the engine and
 * fills every source in one go. PackShape, appendRecord and writePack build well-formed or
 * deliberately broken packs. A replaced nothrow array new records the largest block asked for, so
 * each test can check that no block is sized from an unchecked header.
 */
#include "audio/sound_pack.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "audio/sound.h"
#include "audio/sound_fixture.h"
#include "core/binary_data.h"

namespace {

// The largest block asked of the non-throwing array allocation, which the
// pack readers use for sample blocks.
std::atomic<uint64_t> largestBlockRequest{0};

}  // namespace

// Replaces the global nothrow array new for the whole test binary, so every nothrow array
// allocation passes through here and raises largestBlockRequest before memory is taken.
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    uint64_t seen = largestBlockRequest.load();
    // A failed compare_exchange_weak reloads seen, so the loop ends once the stored value is at
    // least n; a smaller n never lowers it.
    while (n > seen && !largestBlockRequest.compare_exchange_weak(seen, n)) {
    }
    // Delegates to the throwing form and turns bad_alloc into nullptr, as the nothrow contract
    // requires, so a huge request fails softly instead of aborting the test.
    try {
        return ::operator new[](n);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

namespace {

namespace fs = std::filesystem;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

// How a test pack departs from a well-formed one.
struct PackShape {
    // 400 is the record count the complete-pack cases expect. Every fault index defaults to -1,
    // which no record index matches.
    int records = 400;
    int zeroCountAt = -1;       // this record's byte count is 0
    int hugeCountAt = -1;       // this record's byte count far exceeds the pack
    int shortHeaderAt = -1;     // the pack ends inside this record's header
    int shortBlockAt = -1;      // the pack ends inside this record's block
    int zeroRateAt = -1;        // this record's sample rate is 0
    // Extra bytes written after the last record.
    int trailingBytes = 0;
};

// Record n: mono, 8000 Hz, two samples whose first byte is n's low byte.
void appendRecord(BinaryData& pack, int n, const PackShape& shape) {
    const float rate = n == shape.zeroRateAt ? 0.0f : 8000.0f;
    const uint8_t channels = 1;
    // Four bytes make two mono 16-bit samples; only the first byte varies with n.
    const uint8_t block[4] = {static_cast<uint8_t>(n), 0x11, 0x22, 0x33};
    uint64_t count = sizeof block;
    if (n == shape.zeroCountAt) {
        count = 0;
    } else if (n == shape.hugeCountAt) {
        // 2^62 can never fit in the file. Only the header is written, so a reader that trusted the
        // count would ask for an enormous block.
        count = uint64_t{1} << 62;
    }
    pack.append(rate);
    // Writes the rate and channels, then three bytes where the eight-byte count belongs, so the
    // file ends inside the header.
    if (n == shape.shortHeaderAt) {
        pack.append(channels);
        pack.appendPayloadBytes(block, 3);
        return;
    }
    pack.append(channels);
    pack.append(count);
    // Zero and huge counts get no block, so the record ends right after its header.
    if (n == shape.zeroCountAt || n == shape.hugeCountAt) {
        return;
    }
    // A short block writes three of its four bytes, so the file ends one byte early.
    pack.appendPayloadBytes(block, n == shape.shortBlockAt ? 3 : sizeof block);
}

class SoundPackFixture : public SoundFixture {
protected:
    // Builds a folder name from the pid and the suite and test names, with every non-alphanumeric
    // replaced by '_'. Parameterised names contain '/', and runs in parallel must not share a
    // folder. CONTENT_DIR and SOUND_DIR are then pointed into it before any test loads.
    void SetUp() override {
        SoundFixture::SetUp();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        for (char& c : name) {
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        }
        dir_ = fs::temp_directory_path() / ("eq_sound_" + std::to_string(getpid()) + "_" + name);
        fs::create_directories(dir_ / "sounds");
        ConfigMgr* config = ConfigMgr::getInstance();
        config->setValue(ConfigKey::CONTENT_DIR, dir_.string() + "/", false);
        config->setValue(ConfigKey::SOUND_DIR, (dir_ / "sounds").string() + "/", false);
    }

    // Base teardown runs before the folder goes, so nothing is still reading the files when they
    // are removed.
    void TearDown() override {
        SoundFixture::TearDown();
        fs::remove_all(dir_);
    }

    // The staged load reads this name from CONTENT_DIR.
    std::string packPath() const { return (dir_ / "pack8.zla").string(); }

    void writePack(const PackShape& shape) {
        BinaryData pack;
        // Writes up to the highest index named anywhere, so a fault placed after records - 1 still
        // appears. With records 400 and zeroCountAt 5, last is 399, but the loop breaks at 5.
        const int last = std::max({shape.records - 1, shape.zeroCountAt, shape.hugeCountAt,
                                   shape.shortHeaderAt, shape.shortBlockAt});
        for (int n = 0; n <= last; ++n) {
            appendRecord(pack, n, shape);
            // The faulty record must be the pack's last. After a zero or huge count, a following
            // record would otherwise be read as block bytes.
            if (n == shape.zeroCountAt || n == shape.hugeCountAt || n == shape.shortHeaderAt ||
                n == shape.shortBlockAt) {
                break;
            }
        }
        for (int i = 0; i < shape.trailingBytes; ++i) {
            pack.appendByte(0x5A);
        }
        // Saved with compression on, so the loader also sees the compressed file form.
        ASSERT_TRUE(pack.save(packPath(), true));
    }

    // Hands every record over as the front end does, one call per index;
    // returns how many succeeded and checks the failures' lines.
    int initAll(int expectedOk) {
        // Each index from expectedOk up to kSoundCount should print exactly one failure line, in
        // order.
        std::string expectedErr;
        for (int i = expectedOk; i < kSoundCount; ++i) {
            expectedErr += "error initializing snd " + std::to_string(i) + "\n";
        }
        int ok = 0;
        CaptureStderr();
        for (int i = 0; i < kSoundCount; ++i) {
            // Readiness is checked just before the last call, so it must not turn on early from
            // the earlier records.
            if (i == kSoundCount - 1) {
                EXPECT_FALSE(soundsReady()) << "only the last record makes the sounds ready";
            }
            ok += initSoundFromPack(i) ? 1 : 0;
        }
        EXPECT_EQ(GetCapturedStderr(), expectedErr);
        return ok;
    }

    fs::path dir_;
};

// progress is the fraction of records read, error is the line printed and kept, initialised is how
// many records hand over, and ready is the final soundsReady().
struct StagedCase {
    const char* name;
    // Lets gtest print a case by its name instead of dumping raw bytes.
    friend void PrintTo(const StagedCase& c, std::ostream* os) { *os << c.name; }
    PackShape shape;
    float progress;
    const char* error;
    int initialised;
    bool ready;
};

// Progress is records read / 400: tenRecords gives 10 / 400 = 0.025, and zeroByteCount stops
// before record 5, giving 5 / 400. A trailing byte leaves every record loaded and ready, yet still
// sets the error text.
const std::vector<StagedCase> kStagedCases = {
    {"completePack", {}, 1.0f, "", 400, true},
    {"tenRecords", {.records = 10}, 0.025f, "", 10, false},
    {"zeroByteCount", {.zeroCountAt = 5}, 5 / 400.0f, "error reading pack8", 5, false},
    {"trailingByte", {.trailingBytes = 1}, 1.0f, "error unexpected trailing data in pack8.zla",
     400, true},
    {"byteCountBeyondThePack", {.hugeCountAt = 3}, 3 / 400.0f, "error reading data from pack8", 3,
     false},
    {"packEndsInAHeader", {.shortHeaderAt = 7}, 7 / 400.0f, "error reading pack8", 7, false},
    {"packEndsInABlock", {.shortBlockAt = 9}, 9 / 400.0f, "error reading data from pack8", 9,
     false},
    {"lastRecordEndsInItsBlock", {.shortBlockAt = 399}, 399 / 400.0f,
     "error reading data from pack8", 399, false},
};

class StagedLoad : public SoundPackFixture, public ::testing::WithParamInterface<StagedCase> {};

TEST_P(StagedLoad, readsProgressErrorAndHandsOverRecordByRecord) {
    const StagedCase& c = GetParam();
    writePack(c.shape);
    // Reset before the load so that only this load's allocations are measured.
    largestBlockRequest = 0;
    CaptureStderr();
    loadSoundPack();
    // Every well-formed block is four bytes, so anything larger means a header count was allocated
    // before it was checked against the bytes left.
    EXPECT_LE(largestBlockRequest.load(), 4u) << "no block larger than the pack is allocated";
    // An empty error expects no output at all, not a lone newline.
    const std::string expectedErr = *c.error ? std::string(c.error) + "\n" : "";
    EXPECT_EQ(GetCapturedStderr(), expectedErr);
    EXPECT_FLOAT_EQ(soundLoadProgress(), c.progress);
    EXPECT_EQ(soundLoadError(), c.error);
    // The digest is 32 bytes whenever the file opened, even when a record inside it fails.
    EXPECT_EQ(soundPackDigest().size, 32u);
    EXPECT_EQ(enginesMade, 0) << "the loader makes no engine call";

    // Handing over runs only after the load, so engine creation can be tied to the first
    // initSoundFromPack call.
    EXPECT_EQ(initAll(c.initialised), c.initialised);
    EXPECT_EQ(soundsReady(), c.ready);
    EXPECT_EQ(enginesMade, 1) << "the first record handed over starts the engine";
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->initCalls, 1);
    EXPECT_TRUE(engine->settings.roundOffClipping);
    EXPECT_EQ(engine->settings.sampleRate, 0u);
    EXPECT_EQ(engine->settings.bufferFrames, 0u);
    EXPECT_EQ(engine->settings.channels, 2u);
    // Index c.initialised % kSoundCount stays in range for a complete pack. There it wraps to a
    // loaded source, and the comparison expects false because c.initialised is not below
    // kSoundCount.
    EXPECT_NE(SoundSystem::instance().source(c.initialised - 1)->data(), nullptr);
    EXPECT_EQ(SoundSystem::instance().source(c.initialised % kSoundCount)->data() == nullptr,
              c.initialised < kSoundCount);
}

INSTANTIATE_TEST_SUITE_P(Audio, StagedLoad, ::testing::ValuesIn(kStagedCases),
                         [](const auto& i) { return std::string(i.param.name); });

// With no pack file, the error text names the full path, progress stays 0, there is no digest, and
// no handover can start the engine.
TEST_F(SoundPackFixture, missingPackLeavesTheErrorTextAndNeverStartsTheEngine) {
    CaptureStderr();
    loadSoundPack();
    const std::string err = GetCapturedStderr();
    const std::string line = "error opening " + dir_.string() + "/pack8.zla";
    // ends_with allows earlier lines on stderr before the open error.
    EXPECT_TRUE(err.ends_with(line + "\n")) << err;
    EXPECT_EQ(soundLoadError(), line);
    EXPECT_FLOAT_EQ(soundLoadProgress(), 0.0f);
    EXPECT_EQ(soundPackDigest().size, 0u);
    CaptureStderr();
    EXPECT_FALSE(initSoundFromPack(0));
    EXPECT_EQ(GetCapturedStderr(), "error initializing snd 0\n");
    EXPECT_EQ(enginesMade, 0);
    EXPECT_FALSE(soundsReady());
}

// The digest covers the file as BinaryData loads it, so it must equal sha256Binary of a fresh load
// of the same file.
TEST_F(SoundPackFixture, digestIsTheHashOfTheLoadedContainer) {
    writePack({});
    loadSoundPack();
    BinaryData container;
    ASSERT_TRUE(container.load(packPath()));
    EXPECT_TRUE(soundPackDigest() == sha256Binary(container));
}

TEST_F(SoundPackFixture, sampleBlockIsStoredReversedAsAWhole) {
    // One mono record stored as 02 01 04 03 holds the samples 0x0403, 0x0201.
    BinaryData pack;
    const float rate = 8000.0f;
    const uint8_t channels = 1;
    const uint64_t count = 4;
    const uint8_t stored[4] = {0x02, 0x01, 0x04, 0x03};
    pack.append(rate);
    pack.append(channels);
    pack.append(count);
    pack.appendPayloadBytes(stored, 4);
    // Saved uncompressed, unlike writePack, so the raw file path is exercised too.
    ASSERT_TRUE(pack.save(packPath(), false));
    loadSoundPack();
    EXPECT_FLOAT_EQ(soundLoadProgress(), 1 / 400.0f);
    ASSERT_TRUE(initSoundFromPack(0));
    const auto wave = SoundSystem::instance().source(0)->data();
    ASSERT_NE(wave, nullptr);
    ASSERT_EQ(wave->frames, 2u);
    // The first stored pair reversed as a whole gives bytes 03 04 01 02; read little-endian,
    // 0x0403 scaled by 1 / 32768.
    EXPECT_FLOAT_EQ(wave->sample(0, 0), 0x0403 / 32768.0f);
    EXPECT_FLOAT_EQ(wave->sample(0, 1), 0x0201 / 32768.0f);
    EXPECT_FLOAT_EQ(wave->sampleRate, 8000.0f);
}

class LongSampleBlock : public SoundPackFixture, public ::testing::WithParamInterface<uint64_t> {};

// Blocks of every length come back as their samples, whatever part of them
// lies in whole eight-byte words.
TEST_P(LongSampleBlock, comesBackAsItsSamples) {
    const uint64_t samples = GetParam();
    std::vector<uint8_t> littleEndian;
    for (uint64_t i = 0; i < samples; ++i) {
        // The multiplier 997 spreads values across the 16-bit range; i = 33 gives 32904, which
        // reads back as int16 -32632, so negative samples are covered.
        const auto value = static_cast<uint16_t>(i * 997 + 3);
        littleEndian.push_back(static_cast<uint8_t>(value));
        littleEndian.push_back(static_cast<uint8_t>(value >> 8));
    }
    BinaryData pack;
    pack.append(8000.0f);
    pack.append(uint8_t{1});
    pack.append(uint64_t{littleEndian.size()});
    // The whole little-endian block is written reversed, matching the loader's whole-block
    // reversal.
    pack.appendPayloadBytes(std::vector<uint8_t>(littleEndian.rbegin(), littleEndian.rend()).data(),
                            littleEndian.size());
    ASSERT_TRUE(pack.save(packPath(), false));
    loadSoundPack();
    ASSERT_TRUE(initSoundFromPack(0));
    const auto wave = SoundSystem::instance().source(0)->data();
    ASSERT_NE(wave, nullptr);
    ASSERT_EQ(wave->frames, samples);
    for (uint64_t i = 0; i < samples; ++i) {
        const auto value = static_cast<int16_t>(static_cast<uint16_t>(i * 997 + 3));
        ASSERT_FLOAT_EQ(wave->sample(0, i), value / 32768.0f) << i;
    }
}

// 1, 4, 8, 9, 17 and 1001 samples are 2 to 2002 bytes. Blocks shorter than one eight-byte word,
// exact multiples, and multiples with 2 or more bytes left over are all covered.
INSTANTIATE_TEST_SUITE_P(Audio, LongSampleBlock, ::testing::Values(1, 4, 8, 9, 17, 1001));

// A second staged load prints one line and leaves progress, error text and the loaded records as
// they were.
TEST_F(SoundPackFixture, secondLoadPrintsAndChangesNothing) {
    writePack({.records = 10});
    loadSoundPack();
    CaptureStderr();
    loadSoundPack();
    EXPECT_EQ(GetCapturedStderr(), "pack8 load from zla but appears to have already been done\n");
    EXPECT_FLOAT_EQ(soundLoadProgress(), 0.025f);
    EXPECT_EQ(soundLoadError(), "");
    EXPECT_TRUE(initSoundFromPack(9));
}

// Indices 400 and -1 fail with their line and start no engine. A valid record succeeds once, and
// asking for it again fails.
TEST_F(SoundPackFixture, outOfRangeIndexTouchesNoRecord) {
    writePack({});
    loadSoundPack();
    for (const int32_t index : {400, -1}) {
        CaptureStderr();
        EXPECT_FALSE(initSoundFromPack(index));
        EXPECT_EQ(GetCapturedStderr(), "error initializing snd " + std::to_string(index) + "\n");
    }
    EXPECT_EQ(enginesMade, 0);
    EXPECT_TRUE(initSoundFromPack(0));
    CaptureStderr();
    EXPECT_FALSE(initSoundFromPack(0)) << "a record is handed over once";
    EXPECT_EQ(GetCapturedStderr(), "error initializing snd 0\n");
}

// The engine's start failure is printed once, on the first handover; both records still report
// success and no second engine is made.
TEST_F(SoundPackFixture, engineStartErrorIsPrintedAndLoadingGoesOn) {
    nextInitResult = kAudioOutputUnavailable;
    writePack({.records = 2});
    loadSoundPack();
    CaptureStderr();
    EXPECT_TRUE(initSoundFromPack(0));
    EXPECT_TRUE(initSoundFromPack(1));
    EXPECT_EQ(GetCapturedStderr(), "error initializing first snd: 2\n");
    EXPECT_EQ(enginesMade, 1);
}

// A zero sample rate loads without error text, but the engine rejects the record. Each attempt
// prints and fails, so the record can be retried, and later records are unaffected.
TEST_F(SoundPackFixture, recordTheEngineRejectsStaysSilentAndKeepsItsSamples) {
    writePack({.zeroRateAt = 4});
    loadSoundPack();
    EXPECT_EQ(soundLoadError(), "");
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(initSoundFromPack(i));
    }
    CaptureStderr();
    EXPECT_FALSE(initSoundFromPack(4));
    EXPECT_FALSE(initSoundFromPack(4));
    EXPECT_EQ(GetCapturedStderr(), "error loading sounds: 1\nerror loading sounds: 1\n");
    EXPECT_TRUE(initSoundFromPack(5));
}

// The volume set after loading must be in effect after the first handover, so initSoundFromPack
// re-reads the configuration.
TEST_F(SoundPackFixture, initialisingRefreshesTheSettingsFirst) {
    writePack({.records = 1});
    loadSoundPack();
    ConfigMgr::getInstance()->setValue(ConfigKey::SOUND_VOLUME, "0.125", false);
    ASSERT_TRUE(initSoundFromPack(0));
    EXPECT_FLOAT_EQ(soundVolume, 0.125f);
}

// The direct start: a Sound built before any engine exists reads the pack
// from the sound folder in one go.
struct DirectCase {
    const char* name;
    friend void PrintTo(const DirectCase& c, std::ostream* os) { *os << c.name; }
    PackShape shape;
    const char* err;
    int loaded;
    bool ready;
};

// Each err here already ends in its newline. extraRecord loads 400 records and then finds more, so
// it prints and is not ready.
const std::vector<DirectCase> kDirectCases = {
    {"completePack", {}, "", 400, true},
    {"extraRecord", {.records = 401}, "error unexpected trailing sounds\n", 400, false},
    {"tenRecords", {.records = 10}, "", 10, false},
    {"zeroByteCount", {.zeroCountAt = 5}, "error reading sounds\n", 5, false},
    {"byteCountBeyondThePack", {.hugeCountAt = 3}, "error reading data from sounds\n", 3, false},
    {"packEndsInABlock", {.shortBlockAt = 6}, "error reading data from sounds\n", 6, false},
    {"recordTheEngineRejects", {.zeroRateAt = 4}, "error loading sounds: 1\n", 4, false},
};

class DirectStart : public SoundPackFixture, public ::testing::WithParamInterface<DirectCase> {};

TEST_P(DirectStart, fillsTheSourcesAtOnce) {
    const DirectCase& c = GetParam();
    writePack(c.shape);
    largestBlockRequest = 0;
    CaptureStderr();
    // Building the first Sound starts the engine and reads the whole pack before the constructor
    // returns.
    Sound sound(kClickSound, true);
    // Same 4-byte ceiling as the staged load: a bad count must be rejected before its block is
    // allocated.
    EXPECT_LE(largestBlockRequest.load(), 4u) << "no block larger than the pack is allocated";
    EXPECT_EQ(GetCapturedStderr(), c.err);
    EXPECT_EQ(enginesMade, 1);
    EXPECT_EQ(soundsReady(), c.ready);
    SoundSystem& system = SoundSystem::instance();
    EXPECT_NE(system.source(c.loaded - 1)->data(), nullptr);
    EXPECT_EQ(system.source(c.loaded % kSoundCount)->data() == nullptr, c.loaded < kSoundCount);
    EXPECT_EQ(soundLoadError(), "") << "the direct start keeps no error text";

    // The second Sound reuses the engine already made.
    Sound second(kClickSound, true);
    EXPECT_EQ(enginesMade, 1) << "later Sounds find the engine";
}

INSTANTIATE_TEST_SUITE_P(Audio, DirectStart, ::testing::ValuesIn(kDirectCases),
                         [](const auto& i) { return std::string(i.param.name); });

// With no pack and a failing engine start, the start error comes first; further lines may follow,
// hence starts_with.
TEST_F(SoundPackFixture, directStartWithoutAPackStillStartsTheEngine) {
    nextInitResult = kAudioOutputUnavailable;
    CaptureStderr();
    Sound sound(kClickSound, true);
    const std::string err = GetCapturedStderr();
    EXPECT_TRUE(err.starts_with("error initializing sound: 2\n")) << err;
    EXPECT_EQ(enginesMade, 1);
    EXPECT_FALSE(soundsReady());
    sound.play(false, 1.0f);
    // A voice handle is returned even for a source that holds no samples.
    EXPECT_TRUE(sound.voice().has_value()) << "an empty source still gets a voice";
}

// A Sound built between loadSoundPack and the handover prints nothing and makes no engine. It gets
// no voice until all records are handed over, then plays the same source object.
TEST_F(SoundPackFixture, soundBuiltDuringTheStagedLoadNeitherLoadsAgainNorReplacesSources) {
    writePack({});
    loadSoundPack();
    AudioWave* const sourceBefore = SoundSystem::instance().source(kClickSound);
    CaptureStderr();
    Sound early(kClickSound, true);
    EXPECT_EQ(GetCapturedStderr(), "");
    EXPECT_EQ(enginesMade, 0) << "the staged load starts the engine itself";
    EXPECT_EQ(SoundSystem::instance().source(kClickSound), sourceBefore);
    early.play(false, 1.0f);
    EXPECT_FALSE(early.voice().has_value());

    EXPECT_EQ(initAll(400), 400);
    EXPECT_TRUE(soundsReady());
    EXPECT_EQ(enginesMade, 1);
    early.play(false, 1.0f);
    ASSERT_TRUE(early.voice().has_value());
    EXPECT_EQ(engine->voices.at(*early.voice()).wave, sourceBefore);
}

// The direct start already marked loading as done, so a later staged load only prints its line and
// leaves the sources and engine alone.
TEST_F(SoundPackFixture, stagedLoadAfterTheDirectStartPrintsAndKeepsTheDirectSources) {
    writePack({});
    Sound sound(kClickSound, true);
    ASSERT_TRUE(soundsReady());
    const auto wave = SoundSystem::instance().source(kClickSound)->data();
    CaptureStderr();
    loadSoundPack();
    EXPECT_EQ(GetCapturedStderr(), "pack8 load from zla but appears to have already been done\n");
    EXPECT_EQ(SoundSystem::instance().source(kClickSound)->data(), wave);
    EXPECT_EQ(enginesMade, 1);
}

}  // namespace
