/*
 * Fills the 400 engine sources from the sound pack container, either staged or direct. In the
 * staged way, loadSoundPack reads every record into SoundSystem::records on the loader thread, and
 * initSoundFromPack later hands the records over one index at a time on the main thread. In the
 * direct way, loadSoundPackDirect reads and fills every source in one pass. Whichever caller first
 * wins createSources runs its way, and the other returns. Both read through readRecord, whose
 * sample blocks stay inside the loaded pack and share its ownership.
 */
#include "audio/sound_pack.h"

#include <algorithm>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

#include "audio/sound.h"
#include "audio/sound_system.h"
#include "core/binary_data.h"
#include "core/config_mgr.h"

namespace {

// badHeader means a header field could not be read or the block length is zero; badBlock means the
// pack holds fewer bytes than the header's block length.
enum class RecordRead { ok, badHeader, badBlock };

// Reverses n bytes in place, eight at a time from both ends.
void reverseBytes(uint8_t* bytes, uint64_t n) {
    // For n = 20, one pass swaps bytes 0..7 with bytes 12..19, each group byte-swapped, and leaves
    // low at 8 and high at 12; std::reverse then turns the middle four bytes, completing the full
    // reversal.
    uint8_t* low = bytes;
    uint8_t* high = bytes + n;
    while (high - low >= 16) {
        uint64_t a = 0;
        uint64_t b = 0;
        std::memcpy(&a, low, 8);
        std::memcpy(&b, high - 8, 8);
        a = __builtin_bswap64(a);
        b = __builtin_bswap64(b);
        std::memcpy(low, &b, 8);
        std::memcpy(high - 8, &a, 8);
        low += 8;
        high -= 8;
    }
    std::reverse(low, high);
}

// Reads one record's header and sample block. The block stays where it lies
// in the pack, which the samples then share: the pack is the loader's own, so
// the block is turned into the samples in place. It is stored reversed as a
// whole; reversed back it is the little-endian samples (what one big-endian
// read of its full width gives).
RecordRead readRecord(const std::shared_ptr<BinaryData>& pack, SoundPackRecord& record) {
    // The three fields are read in order with the widths of the record's members; a zero length
    // counts as a bad header, so every record that reads ok has samples.
    if (!pack->read(record.sampleRate) || !pack->read(record.channels) ||
        !pack->read(record.byteCount) || record.byteCount == 0) {
        return RecordRead::badHeader;
    }
    // getReadPos counts from the start of the buffer, header included, while payload() starts
    // after the header, so the header size is subtracted to get the block's offset from payload().
    const uint64_t at = pack->getReadPos() - BinaryData::kHeaderSize;
    if (pack->readInPlace(record.byteCount) == nullptr) {
        return RecordRead::badBlock;
    }
    uint8_t* block = pack->payload() + at;
    reverseBytes(block, record.byteCount);
    // This is the aliasing constructor: samples points at the block but shares ownership of the
    // pack, so the pack lives until every record's samples and the caller's pointer have let go.
    record.samples = std::shared_ptr<const uint8_t[]>(pack, block);
    return RecordRead::ok;
}

// The engine is given the count of 16-bit values, half the byte length; a 10-byte block is five
// values.
int fillSource(AudioWave& source, const SoundPackRecord& record) {
    return source.loadRawWave16(record.samples.get(), record.byteCount / 2, record.sampleRate,
                                record.channels);
}

void fail(SoundSystem& system, const std::string& text) {
    std::cerr << text << '\n';
    system.setLoadError(text);
}

}  // namespace

void loadSoundPack() {
    SoundSystem& system = SoundSystem::instance();
    // false means the sources already exist, made by an earlier loadSoundPack or by
    // loadSoundPackDirect, and this run then reads nothing.
    if (!system.createSources()) {
        std::cerr << "pack8 load from zla but appears to have already been done\n";
        return;
    }
    const std::string folder = ConfigMgr::getInstance()->getValue(ConfigKey::CONTENT_DIR);
    const auto pack = std::make_shared<BinaryData>();
    if (!pack->load(folder + "pack8.zla")) {
        fail(system, "error opening " + folder + "pack8.zla");
        return;
    }
    system.setPackDigest(sha256Binary(*pack));
    if (system.records) {
        std::cerr << "pack8 data already loaded, not reloading\n";
        return;
    }
    system.records = std::make_unique<std::array<SoundPackRecord, kSoundCount>>();
    // n is both the record number and the index filled. The loop also ends when the pack runs out
    // before record 399, which leaves the progress below 1 and no failure text.
    for (int32_t n = 0; pack->bytesLeft() > 0; ++n) {
        SoundPackRecord& record = (*system.records)[static_cast<size_t>(n)];
        const RecordRead result = readRecord(pack, record);
        if (result == RecordRead::badHeader) {
            fail(system, "error reading pack8");
            return;
        }
        if (result == RecordRead::badBlock) {
            fail(system, "error reading data from pack8");
            return;
        }
        if (n == kSoundCount - 1) {
            system.loadProgress.store(1.0f);
            if (pack->bytesLeft() > 0) {
                fail(system, "error unexpected trailing data in pack8.zla");
            }
            return;
        }
        // Progress after record n is (n + 1) / 400, so it is 0.0025 after record 0; the last
        // record sets exactly 1 above.
        system.loadProgress.store(static_cast<float>((n + 1) / static_cast<double>(kSoundCount)));
    }
}

bool initSoundFromPack(int32_t index) {
    refreshSoundSettings();
    SoundSystem& system = SoundSystem::instance();
    SoundPackRecord* record = nullptr;
    if (system.records && index >= 0 && index < kSoundCount) {
        record = &(*system.records)[static_cast<size_t>(index)];
    }
    if (record == nullptr || !record->samples) {
        std::cerr << "error initializing snd " << index << '\n';
        return false;
    }
    if (system.engine() == nullptr) {
        system.startEngine("error initializing first snd: ");
    }
    const int result = fillSource(*system.source(index), *record);
    if (result != kAudioOk) {
        std::cerr << "error loading sounds: " << result << '\n';
        return false;
    }
    // Dropping the samples releases this record's share of the pack, and the pack is freed with
    // the last share.
    record->samples.reset();
    // ready is set only by a successful call for index 399, whatever happened to the earlier
    // indices.
    if (index == kSoundCount - 1) {
        system.ready.store(true);
    }
    return true;
}

bool soundsReady() {
    return SoundSystem::instance().ready.load();
}

void loadSoundPackDirect() {
    refreshSoundSettings();
    SoundSystem& system = SoundSystem::instance();
    if (system.engine() != nullptr) {
        return;
    }
    // The sources are made once: when the staged load has made them, it
    // fills them and starts the engine itself.
    if (!system.createSources()) {
        return;
    }
    // The engine is started before the pack is opened, so it exists even when no sound is read.
    system.startEngine("error initializing sound: ");
    const std::string folder = ConfigMgr::getInstance()->getValue(ConfigKey::SOUND_DIR);
    // A failed load leaves the payload empty, so the loop reads nothing and ready stays false.
    const auto pack = std::make_shared<BinaryData>(folder + "../pack8.zla");
    int32_t loaded = 0;
    while (pack->bytesLeft() > 0) {
        // A 401st record stops the load: the first 400 sources are filled, but ready is never set.
        if (loaded == kSoundCount) {
            std::cerr << "error unexpected trailing sounds\n";
            return;
        }
        SoundPackRecord record;
        const RecordRead result = readRecord(pack, record);
        if (result == RecordRead::badHeader) {
            std::cerr << "error reading sounds\n";
            return;
        }
        if (result == RecordRead::badBlock) {
            std::cerr << "error reading data from sounds\n";
            return;
        }
        const int code = fillSource(*system.source(loaded), record);
        if (code != kAudioOk) {
            std::cerr << "error loading sounds: " << code << '\n';
            return;
        }
        ++loaded;
    }
    if (loaded == kSoundCount) {
        system.ready.store(true);
    }
}

float soundLoadProgress() {
    return SoundSystem::instance().loadProgress.load();
}

std::string soundLoadError() {
    return SoundSystem::instance().loadError();
}

ByteArray soundPackDigest() {
    return SoundSystem::instance().packDigest();
}
