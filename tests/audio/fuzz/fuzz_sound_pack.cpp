// "pack8.zla" on arbitrary file bytes, through both of its readers: the
// staged load of the loader thread with every record then handed to the
// engine, and the direct load that fills the engine's sources at once. The
// engine is a recording one: nothing reaches an audio device.
//
// Input: the pack file. Every record kept must hold all the sample bytes it
// claims.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "audio/recording_audio_engine.h"
#include "audio/sound_pack.h"
#include "audio/sound_system.h"
#include "core/config_mgr.h"
#include "support/fuzz/fuzz_files.h"

namespace {

void useRecordingEngine() {
    SoundSystem::reset([] { return std::make_unique<RecordingAudioEngine>(); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& content = fuzzfiles::contentDir();
    static const bool soundDirSet = [&content] {
        // The direct load reads SOUND_DIR + "../pack8.zla": the same file.
        std::filesystem::create_directories(content + "sounds");
        return ConfigMgr::getInstance()->setValue(ConfigKey::SOUND_DIR, content + "sounds/",
                                                  false);
    }();
    (void)soundDirSet;
    fuzzfiles::writeFile(content + "pack8.zla", data, size);

    useRecordingEngine();
    loadSoundPack();
    SoundSystem& system = SoundSystem::instance();
    if (system.records) {
        for (int32_t i = 0; i < kSoundCount; ++i) {
            const SoundPackRecord& record = (*system.records)[static_cast<size_t>(i)];
            if (record.samples) {
                unsigned sum = 0;
                for (uint64_t b = 0; b < record.byteCount; ++b) {
                    sum += record.samples[b];
                }
                (void)sum;
                (void)initSoundFromPack(i);
            }
        }
    }

    useRecordingEngine();
    loadSoundPackDirect();

    SoundSystem::reset(nullptr);
    return 0;
}
