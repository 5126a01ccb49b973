#include <gtest/gtest.h>

#include <memory>

#include "audio/recorded_sounds.h"
#include "audio/sound.h"
#include "audio/sound_system.h"
#include "support/gl/gl_test_env.h"
#include "ui/button_gfx.h"
#include "ui/text_entry_box_gfx.h"
#include "ui_test_support.h"

namespace {

// Screens built with a recording sound engine. The interface sounds live once
// per process, so every step runs in this one test.
class ScreenSound : public GlShaderTest {
protected:
    void SetUp() override {
        GlShaderTest::SetUp();
        sounds.start();
    }

    // The voices the engine was asked to start for a sound index.
    [[nodiscard]] std::vector<RecordingAudioEngine::Voice> voicesOf(int index) const {
        std::vector<RecordingAudioEngine::Voice> out;
        for (const auto& [handle, v] : sounds.engine->voices) {
            if (v.wave == SoundSystem::instance().source(index)) {
                out.push_back(v);
            }
        }
        return out;
    }

    RecordedSounds sounds;
    ControlledTimer clock;
    Camera camera{&clock, 0.0, 0.0, 10.0};
    GlWindow window{&camera, &clock};
};

TEST_F(ScreenSound, musicStartsOncePerProcessAndButtonsClick) {
    TestScreen first(&camera, &window);
    ButtonGfx button(&camera, &window, 354);
    TextEntryBoxGfx box(&camera, &window, 287);
    first.addWidget(&button);
    first.addWidget(&box);

    // Built before the sound pack is ready: silent, and a later build tries again.
    SoundSystem::instance().ready = false;
    first.build();
    EXPECT_EQ(Screen::menuMusic, nullptr);
    EXPECT_EQ(Screen::clickSound, nullptr);
    EXPECT_TRUE(voicesOf(0).empty());

    SoundSystem::instance().ready = true;
    first.build();
    ASSERT_NE(Screen::menuMusic, nullptr);
    ASSERT_NE(Screen::clickSound, nullptr);
    Sound* music = Screen::menuMusic;
    ASSERT_EQ(voicesOf(0).size(), 1u);
    EXPECT_TRUE(voicesOf(0)[0].looping);
    EXPECT_TRUE(voicesOf(0)[0].protect);
    EXPECT_TRUE(music->isPlaying());

    TestScreen second(&camera, &window);
    second.build();
    EXPECT_EQ(Screen::menuMusic, music);
    EXPECT_EQ(voicesOf(0).size(), 1u);

    // A release over the button clicks once, unprotected and not looping.
    first.onEnter();
    window.pickedObjId = static_cast<uint32_t>(button.getObjId());
    EXPECT_TRUE(first.mouseUp(window.mouse));
    ASSERT_EQ(voicesOf(2).size(), 1u);
    EXPECT_FALSE(voicesOf(2)[0].protect);
    EXPECT_FALSE(voicesOf(2)[0].looping);

    // Enter on the text box clicks only when the screen used it.
    KeyState keys;
    first.setFocus(&box);
    EXPECT_TRUE(first.keyDown(13, keys));
    EXPECT_EQ(first.enterPresses, 1);
    EXPECT_EQ(voicesOf(2).size(), 1u);
    first.enterResult = true;
    EXPECT_TRUE(first.keyDown(13, keys));
    EXPECT_EQ(voicesOf(2).size(), 2u);
    // A release over nothing plays nothing.
    window.pickedObjId = 0xFFFFFFFF;
    EXPECT_FALSE(first.mouseUp(window.mouse));
    EXPECT_EQ(voicesOf(2).size(), 2u);
    first.onLeave();
}

}  // namespace
