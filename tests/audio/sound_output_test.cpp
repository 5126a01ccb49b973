/*
 * Loads the generated sound pack on a separate thread with SDL's disk audio driver writing to a
 * temporary file. It then plays the front-end music on the real output engine and reads the
 * written float frames back. The test checks that load progress never decreases and that all 400
 * sounds hand over one by one. It also checks that the device took frames at roughly its own rate
 * during playback, that the signal was audible, and that the left channel falls silent after the
 * stop.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "audio/sound.h"
#include "audio/sound_pack.h"
#include "audio/sound_system.h"
#include "core/config_mgr.h"
#include "platform/audio/output_audio_engine.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The generated sound pack through the whole start-up path on the real
// engine, whose output SDL's "disk" driver writes to a file.
class GeneratedPackOnDisk : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps concurrent test processes from sharing a file. Removing any old
        // file makes framesWritten start from nothing.
        file_ = fs::temp_directory_path() / ("eq_sound_disk_" + std::to_string(getpid()) + ".raw");
        fs::remove(file_);
        // These variables are set before any engine starts in the test body, so the output engine
        // uses SDL's disk driver and writes to file_.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", file_.c_str(), 1);
        ConfigMgr* config = ConfigMgr::getInstance();
        config->setValue(ConfigKey::CONTENT_DIR, EQ_CONTENT_DIR, false);
        for (ConfigKey key : {ConfigKey::SOUND_ENABLED, ConfigKey::MUSIC_ENABLED,
                              ConfigKey::SOUND_VOLUME, ConfigKey::MUSIC_VOLUME}) {
            config->setValue(key, config->getDefault(key), false);
        }
        SoundSystem::reset(nullptr);
    }

    void TearDown() override {
        SoundSystem::reset(nullptr);
        fs::remove(file_);
    }

    size_t framesWritten() const {
        // Each frame holds two float channels, 8 bytes in all. For example, a file of 352800 bytes
        // is 44100 frames.
        return fs::exists(file_) ? static_cast<size_t>(fs::file_size(file_) / (2 * sizeof(float)))
                                 : 0;
    }

    std::vector<float> readLeft() const {
        std::ifstream in(file_, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
        std::vector<float> left(bytes.size() / (2 * sizeof(float)));
        for (size_t f = 0; f < left.size(); ++f) {
            // Only the first float of each interleaved pair is copied, which is the left channel.
            std::memcpy(&left[f], bytes.data() + f * 2 * sizeof(float), sizeof(float));
        }
        return left;
    }

    fs::path file_;
};

TEST_F(GeneratedPackOnDisk, loadsOnALoaderThreadHandsOverAndPlaysMusicToTheDevice) {
    std::thread loader(loadSoundPack);
    float lastProgress = 0.0f;
    // Spins until the loader reports either completion or an error, checking each time that
    // progress has not gone down.
    while (soundLoadProgress() < 1.0f && soundLoadError().empty()) {
        const float progress = soundLoadProgress();
        EXPECT_GE(progress, lastProgress);
        lastProgress = progress;
        std::this_thread::yield();
    }
    loader.join();
    ASSERT_EQ(soundLoadError(), "");
    ASSERT_FLOAT_EQ(soundLoadProgress(), 1.0f);
    EXPECT_EQ(soundPackDigest().size, 32u);

    for (int i = 0; i < 400; ++i) {
        // soundsReady must stay false until the last of the 400 sounds has been handed over.
        EXPECT_FALSE(soundsReady());
        ASSERT_TRUE(initSoundFromPack(i)) << i;
    }
    EXPECT_TRUE(soundsReady());
    auto* engine = dynamic_cast<OutputAudioEngine*>(SoundSystem::instance().engine());
    ASSERT_NE(engine, nullptr);
    ASSERT_TRUE(engine->outputIsFloat());
    ASSERT_EQ(engine->outputChannels(), 2u);
    const double rate = engine->outputRate();

    const size_t before = framesWritten();
    const auto started = Clock::now();
    Sound song(kFrontEndMusicSound, false);
    song.play(true, 1.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    EXPECT_TRUE(song.isPlaying());
    song.stop();
    const size_t stoppedAt = framesWritten();
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    SoundSystem::reset(nullptr);

    // The device took samples at its own rate while the music played.
    const double produced = static_cast<double>(stoppedAt - before);
    // A 25% tolerance allows for thread scheduling. For example, at 48000 Hz about 0.7 s of play
    // should yield roughly 33600 frames.
    EXPECT_NEAR(produced / seconds, rate, rate * 0.25);

    const std::vector<float> left = readLeft();
    float peak = 0.0f;
    size_t loud = 0;
    for (size_t f = before; f < stoppedAt; ++f) {
        peak = std::max(peak, std::fabs(left[f]));
        loud += std::fabs(left[f]) > 0.05f ? 1 : 0;
    }
    EXPECT_GT(peak, 0.2f) << "the music reaches the output";
    EXPECT_LE(peak, 1.0f);
    // At least a tenth of a second's worth of frames must exceed 0.05.
    EXPECT_GT(loud, static_cast<size_t>(rate / 10));

    // 8192 frames of slack let samples already buffered in the device drain after the stop before
    // silence is required.
    const size_t quiet = stoppedAt + 8192;
    // Requires at least a tenth of a second of output past that point, so the silence loop checks
    // real frames.
    ASSERT_LT(quiet + static_cast<size_t>(rate / 10), left.size());
    for (size_t f = quiet; f < left.size(); ++f) {
        ASSERT_EQ(left[f], 0.0f) << "frame " << f << " after the stop";
    }
}

}  // namespace
