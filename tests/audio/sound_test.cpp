/*
 * Tests Sound playback against the fixture's recording engine. It covers volume scaling, protect
 * and loop marks, the music and sound switches, music volume releveling, replay, select, stop,
 * destruction and invalid rows. SoundPlay starts the engine in SetUp, so every Sound built in a
 * test finds it. SoundSystem keeps musicVoices, the list of live music voices, which
 * setMusicEnabled and setMusicVolume walk and which play and stop keep current.
 */
#include "audio/sound.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "audio/sound_fixture.h"
#include "audio/sound_table.h"

namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

class SoundPlay : public SoundFixture {
protected:
    void SetUp() override {
        SoundFixture::SetUp();
        startEngine();
    }

    const RecordingAudioEngine::Voice& voiceOf(const Sound& sound) {
        EXPECT_TRUE(sound.voice().has_value());
        // value_or(0) avoids a bad_optional_access when the expectation above has already failed,
        // so the test reports instead of aborting.
        return engine->voices.at(sound.voice().value_or(0));
    }

    // Returns a copy, so later calls cannot change a list already taken.
    std::vector<VoiceHandle> music() { return SoundSystem::instance().musicVoices; }
};

struct VolumeCase {
    const char* name;
    friend void PrintTo(const VolumeCase& c, std::ostream* os) { *os << c.name; }
    int32_t index;
    float scale;
    float soundVolume;
    float musicVolume;
    float engineVolume;
};

// The effect row at index 3: 0.5 × row volume 2 × 0.25 × 2 = 0.5. The music row: 1 × 1 × 0.3 × 2 =
// 0.6, where the sound volume plays no part.
const std::vector<VolumeCase> kVolumeCases = {
    // scale x row volume x category volume x 2
    {"defaultsPlayARowOfVolumeOneAtOne", kClickSound, 1.0f, 0.5f, 0.5f, 1.0f},
    {"effectRowOfVolumeTwoAtHalfScaleAndQuarterVolume", 3, 0.5f, 0.25f, 0.5f, 0.5f},
    {"quietRowKeepsItsFactor", 10, 1.0f, 0.5f, 0.5f, 0.05f},
    {"spellRowAtDistanceScale", 195, 0.5f, 1.0f, 0.5f, 0.3f},
    {"musicRowUsesTheMusicVolume", kWorldMusicSound, 1.0f, 0.1f, 0.3f, 0.6f},
    {"effectRowIgnoresTheMusicVolume", 261, 1.0f, 0.2f, 0.9f, 0.8f},
};

class SoundVolume : public SoundPlay, public ::testing::WithParamInterface<VolumeCase> {};

TEST_P(SoundVolume, playsAtScaleTimesRowTimesCategoryTimesTwo) {
    const VolumeCase& c = GetParam();
    setSoundVolume(c.soundVolume);
    setMusicVolume(c.musicVolume);
    Sound sound(c.index, true);
    sound.play(false, c.scale);
    EXPECT_FLOAT_EQ(voiceOf(sound).volume, c.engineVolume);
    EXPECT_FALSE(voiceOf(sound).paused);
}

INSTANTIATE_TEST_SUITE_P(Audio, SoundVolume, ::testing::ValuesIn(kVolumeCases),
                         [](const auto& i) { return std::string(i.param.name); });

struct MarkCase {
    const char* name;
    friend void PrintTo(const MarkCase& c, std::ostream* os) { *os << c.name; }
    bool noProtect;
    bool loop;
    bool noFreeVoice;
    bool protect;
    bool looping;
    const char* err;
};

// noProtect is the constructor flag and protect is the mark expected on the voice. Without a free
// voice, only an unprotected one-shot prints nothing, since it needs no mark.
const std::vector<MarkCase> kMarkCases = {
    {"protectedOneShot", false, false, false, true, false, ""},
    {"protectedLoop", false, true, false, true, true, ""},
    {"unprotectedOneShot", true, false, false, false, false, ""},
    {"unprotectedLoop", true, true, false, false, true, ""},
    {"protectedWithoutFreeVoice", false, false, true, false, false,
     "error prior to locking/looping sound\n"},
    {"unprotectedLoopWithoutFreeVoice", true, true, true, false, false,
     "error prior to locking/looping sound\n"},
    {"unprotectedOneShotWithoutFreeVoiceIsQuiet", true, false, true, false, false, ""},
};

class SoundMarks : public SoundPlay, public ::testing::WithParamInterface<MarkCase> {};

TEST_P(SoundMarks, protectsAndLoopsAsAsked) {
    const MarkCase& c = GetParam();
    engine->noFreeVoice = c.noFreeVoice;
    Sound sound(kClickSound, c.noProtect);
    CaptureStderr();
    sound.play(c.loop, 1.0f);
    EXPECT_EQ(GetCapturedStderr(), c.err);
    if (c.noFreeVoice) {
        // The handle from the failed play is stored as is. The engine log shows only the play,
        // with no protect or loop call after it.
        EXPECT_EQ(sound.voice(), kNoFreeVoice) << "the failed handle is still kept";
        EXPECT_EQ(engine->log, (std::vector<std::string>{"play"}));
        return;
    }
    EXPECT_EQ(voiceOf(sound).protect, c.protect);
    EXPECT_EQ(voiceOf(sound).looping, c.looping);
}

INSTANTIATE_TEST_SUITE_P(Audio, SoundMarks, ::testing::ValuesIn(kMarkCases),
                         [](const auto& i) { return std::string(i.param.name); });

// Music started while music is off gets a paused voice that is already listed, so turning music on
// resumes it and turning it off pauses it again.
TEST_F(SoundPlay, musicStartedWhileMusicIsOffWaitsPausedAndResumesWhenTurnedOn) {
    setMusicEnabled(false);
    Sound song(kFrontEndMusicSound, false);
    song.play(true, 1.0f);
    const VoiceHandle voice = *song.voice();
    EXPECT_TRUE(engine->getPause(voice));
    EXPECT_FALSE(song.isPlaying());
    EXPECT_EQ(music(), std::vector<VoiceHandle>{voice});

    setMusicEnabled(true);
    EXPECT_FALSE(engine->getPause(voice));
    EXPECT_TRUE(song.isPlaying());
    EXPECT_TRUE(voiceOf(song).looping);
    EXPECT_TRUE(voiceOf(song).protect);

    setMusicEnabled(false);
    EXPECT_TRUE(engine->getPause(voice));
}

// Setting the switch to its current value makes no engine call in either direction.
TEST_F(SoundPlay, musicSwitchToTheSameValueTouchesNoVoice) {
    Sound song(kWorldMusicSound, false);
    song.play(true, 1.0f);
    engine->log.clear();
    setMusicEnabled(true);
    EXPECT_TRUE(engine->log.empty());
    setMusicEnabled(false);
    engine->log.clear();
    setMusicEnabled(false);
    EXPECT_TRUE(engine->log.empty());
    EXPECT_FALSE(musicEnabled);
}

// 0.3 × 2 = 0.6 for each live music voice; the ended one gets no call, so exactly two calls are
// logged. The sound volume only applies on the next play: 0.1 × 2 = 0.2.
TEST_F(SoundPlay, musicVolumeRelevelsEveryLiveMusicVoiceAndNothingElse) {
    Sound first(kFrontEndMusicSound, false);
    Sound second(323, false);
    Sound ended(324, false);
    Sound effect(kClickSound, true);
    first.play(true, 1.0f);
    second.play(true, 1.0f);
    ended.play(true, 1.0f);
    effect.play(false, 1.0f);
    engine->end(*ended.voice());
    engine->log.clear();

    setMusicVolume(0.3f);
    EXPECT_FLOAT_EQ(voiceOf(first).volume, 0.6f);
    EXPECT_FLOAT_EQ(voiceOf(second).volume, 0.6f);
    EXPECT_FLOAT_EQ(voiceOf(effect).volume, 1.0f);
    EXPECT_EQ(engine->log.size(), 2u) << "ended voices are skipped";
    EXPECT_FLOAT_EQ(musicVolume, 0.3f);

    setSoundVolume(0.1f);
    EXPECT_FLOAT_EQ(voiceOf(effect).volume, 1.0f) << "only later plays see the sound volume";
    effect.play(false, 1.0f);
    EXPECT_FLOAT_EQ(voiceOf(effect).volume, 0.2f);
}

// Any value but "0" enables a switch, so "no" leaves sound on. The music voice is releveled to
// 0.25 × 2 = 0.5 but not paused, although music is now off.
TEST_F(SoundPlay, settingsRefreshReadsTheConfigurationAndRelevelsMusicOnly) {
    Sound song(kFrontEndMusicSound, false);
    song.play(true, 1.0f);
    ConfigMgr* config = ConfigMgr::getInstance();
    config->setValue(ConfigKey::MUSIC_ENABLED, "0", false);
    config->setValue(ConfigKey::SOUND_ENABLED, "no", false);
    config->setValue(ConfigKey::MUSIC_VOLUME, "0.25", false);
    config->setValue(ConfigKey::SOUND_VOLUME, "0.75", false);
    refreshSoundSettings();
    EXPECT_FALSE(musicEnabled);
    EXPECT_TRUE(soundEnabled) << "anything but \"0\" is on";
    EXPECT_FLOAT_EQ(musicVolume, 0.25f);
    EXPECT_FLOAT_EQ(soundVolume, 0.75f);
    EXPECT_FLOAT_EQ(voiceOf(song).volume, 0.5f);
    EXPECT_FALSE(voiceOf(song).paused) << "the refresh pauses nothing";
}

// With sound off, an effect play makes no engine call and keeps the previous voice, which keeps
// playing.
TEST_F(SoundPlay, effectWhileSoundIsOffPlaysNothingAndKeepsThePreviousVoice) {
    Sound sound(kClickSound, true);
    sound.play(true, 1.0f);
    const VoiceHandle voice = *sound.voice();
    setSoundEnabled(false);
    engine->log.clear();
    sound.play(false, 1.0f);
    EXPECT_TRUE(engine->log.empty());
    EXPECT_EQ(sound.voice(), voice);
    EXPECT_TRUE(sound.isPlaying());

    Sound song(kFrontEndMusicSound, false);
    song.play(true, 1.0f);
    EXPECT_TRUE(song.isPlaying()) << "music does not depend on the sound switch";
}

// Replay stops the old voice first, so one valid voice remains. The music list drops both a
// stopped handle and an ended one.
TEST_F(SoundPlay, replayingLeavesExactlyOneVoiceAndOneListedMusicVoice) {
    Sound loop(kCampfireLoopSound, false);
    loop.play(true, 1.0f);
    loop.play(true, 1.0f);
    EXPECT_EQ(engine->validVoiceCount(), 1u);
    EXPECT_TRUE(loop.isPlaying());

    Sound song(kWorldMusicSound, false);
    song.play(true, 1.0f);
    const VoiceHandle first = *song.voice();
    song.play(true, 1.0f);
    EXPECT_FALSE(engine->isValidVoiceHandle(first));
    EXPECT_EQ(music(), std::vector<VoiceHandle>{*song.voice()})
        << "the stopped music voice leaves the list";

    engine->end(*song.voice());
    song.play(true, 1.0f);
    EXPECT_EQ(music(), std::vector<VoiceHandle>{*song.voice()})
        << "an ended music voice leaves the list on replay";
}

// Selecting the same row keeps its voice. A different row stops it, clears the handle and the
// music list, and the next play uses the new row's source.
TEST_F(SoundPlay, selectKeepsTheSameRowPlayingAndStopsForAnother) {
    Sound song(kFrontEndMusicSound, false);
    song.play(true, 1.0f);
    const VoiceHandle voice = *song.voice();
    song.select(kFrontEndMusicSound);
    EXPECT_TRUE(engine->isValidVoiceHandle(voice));
    EXPECT_EQ(song.voice(), voice);

    song.select(325);
    EXPECT_FALSE(engine->isValidVoiceHandle(voice));
    EXPECT_FALSE(song.voice().has_value());
    EXPECT_TRUE(music().empty());
    EXPECT_EQ(song.index(), 325);
    song.play(true, 1.0f);
    EXPECT_EQ(voiceOf(song).wave, SoundSystem::instance().source(325));
}

// A paused voice is resumed before it is stopped, as the log order shows; the stop also drops it
// from the music list.
TEST_F(SoundPlay, stoppingAPausedMusicVoiceResumesItFirstAndUnlistsIt) {
    setMusicEnabled(false);
    Sound song(kFrontEndMusicSound, false);
    song.play(true, 1.0f);
    const VoiceHandle voice = *song.voice();
    engine->log.clear();
    song.stop();
    const std::string h = std::to_string(voice);
    EXPECT_EQ(engine->log, (std::vector<std::string>{"setPause " + h + " 0", "stop " + h}));
    EXPECT_TRUE(music().empty());
    EXPECT_FALSE(song.voice().has_value());
    EXPECT_FALSE(song.isPlaying());
    song.stop();
    EXPECT_EQ(engine->log.size(), 2u) << "a second stop has no voice to stop";
}

// The destructor leaves the engine voice alone, so a one-shot can outlive its Sound.
TEST_F(SoundPlay, destroyingASoundLeavesItsVoicePlaying) {
    VoiceHandle voice = 0;
    {
        Sound oneShot(4, true);
        oneShot.play(false, 1.0f);
        voice = *oneShot.voice();
    }
    EXPECT_TRUE(engine->isValidVoiceHandle(voice));
}

class SoundInvalidIndex : public SoundPlay, public ::testing::WithParamInterface<int32_t> {};

// An invalid row prints at construction and never plays. select with an invalid row prints, keeps
// the old index and leaves its voice running.
TEST_P(SoundInvalidIndex, printsItsLineAndNeverPlays) {
    const int32_t index = GetParam();
    CaptureStderr();
    Sound sound(index, true);
    EXPECT_EQ(GetCapturedStderr(), "error changing to invalid sound " + std::to_string(index) + "\n");
    sound.play(true, 1.0f);
    EXPECT_TRUE(engine->log.empty());
    EXPECT_FALSE(sound.isPlaying());

    Sound valid(kClickSound, true);
    valid.play(true, 1.0f);
    const VoiceHandle voice = *valid.voice();
    CaptureStderr();
    valid.select(index);
    EXPECT_EQ(GetCapturedStderr(), "error changing to invalid sound " + std::to_string(index) + "\n");
    EXPECT_EQ(valid.index(), kClickSound);
    EXPECT_TRUE(engine->isValidVoiceHandle(voice)) << "the previous row keeps playing";
}

INSTANTIATE_TEST_SUITE_P(Audio, SoundInvalidIndex,
                         ::testing::Values(400, 401, 100000, -1, INT_MIN),
                         [](const auto& i) {
                             // Test names must be alphanumeric, so negatives get a "minus" prefix.
                             // Negating in int64_t keeps -INT_MIN from overflowing.
                             return (i.param < 0 ? "minus" : "") +
                                    std::to_string(i.param < 0 ? -(int64_t)i.param : i.param);
                         });

TEST_F(SoundFixture, withoutAnEngineSelectOnlyRecordsTheRowAndPlayDoesNothing) {
    // The factory returns an empty pointer, so SoundSystem has no engine for the rest of this
    // test.
    SoundSystem::reset([] { return std::unique_ptr<AudioEngine>(); });
    // No engine is made: the constructor's start would need the sound folder's
    // pack, so only the state without one is looked at here.
    ASSERT_TRUE(SoundSystem::instance().createSources());
    // Without an engine, the constructor records the row, and play neither gets a voice nor starts
    // playing.
    Sound sound(5, true);
    EXPECT_EQ(sound.index(), 5);
    sound.play(false, 1.0f);
    EXPECT_FALSE(sound.voice().has_value());
    EXPECT_FALSE(sound.isPlaying());
}

}  // namespace
