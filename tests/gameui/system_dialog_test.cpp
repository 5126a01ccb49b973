// The system dialog without GL: the settings it reads from the configuration
// and writes back (with a save of "global.config" each), the detail level's
// pick interval, messages and shadows, the volume sliders, the switches, the
// logout and "Hot Keys" buttons, the clock and the refresh at world entry.

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "audio/sound.h"
#include "core/config_mgr.h"
#include "net/msg/world_entry_msgs.h"
#include "ui_fixture.h"

namespace {

// The configuration keys the dialog reads or writes.
const ConfigKey kSettingKeys[] = {
    ConfigKey::GRAPHICS_DETAIL_LEVEL, ConfigKey::SOUND_ENABLED,   ConfigKey::MUSIC_ENABLED,
    ConfigKey::SOUND_VOLUME,          ConfigKey::MUSIC_VOLUME,    ConfigKey::WHISPERS_ENABLED,
    ConfigKey::SHOUTS_ENABLED,        ConfigKey::SHADOWS_ENABLED, ConfigKey::SYSTEM_MSG_TIMEOUT,
};

// Stands in the configuration file until the next save replaces it.
const std::string kUnsaved = "not saved since\n";

// The configuration is a process-wide instance, so every test here changes and then restores the
// same settings.
ConfigMgr& config() {
    return *ConfigMgr::getInstance();
}

std::string fileText(const std::string& path) {
    // Read in binary so the text compares byte for byte with the marker; a missing file reads as
    // an empty string.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SystemSettings : public InWorldUiTest {
protected:
    void TearDown() override {
        for (ConfigKey setting : kSettingKeys) {
            // Each key the dialog touches is set back to its default, then a single save writes
            // the file, so the next test reads defaults from disk too.
            config().setValue(setting, config().getDefault(setting), false);
        }
        config().save();
        InWorldUiTest::TearDown();
    }

public:
    SystemDialog& dialog() { return screen().systemDialog; }

    // Replaces the configuration file by a marker that any save overwrites.
    void markFile() { std::ofstream(config().getUserFilePath(), std::ios::binary) << kUnsaved; }
    // Any save rewrites the file with settings, so an unchanged marker means nothing was saved
    // since markFile.
    [[nodiscard]] bool savedSinceMark() const { return fileText(config().getUserFilePath()) != kUnsaved; }

    [[nodiscard]] std::vector<std::string> systemLines() {
        // The texts of the system messages, in the order they were added.
        std::vector<std::string> lines;
        for (const TimedMessage& m : screen().systemMessages) {
            lines.push_back(m.text);
        }
        return lines;
    }

    // A left press and release over a child, as the screen hands them on.
    void click(LabelGfx& child) {
        // The dialog finds the child by the picked id, so the click is a press and a release
        // handed straight to the dialog with that id picked.
        window.pickedObjId = static_cast<uint32_t>(child.getObjId());
        MouseState mouse;
        mouse.leftDown = true;
        dialog().mouseDown(mouse);
        mouse.leftDown = false;
        dialog().mouseUp(mouse);
    }

    // A mouse position over a child of the dialog, which covers the window
    // until the interface is built.
    MouseState over(const LabelGfx& child) const {
        MouseState mouse;
        // This is the child's centre in pixels; y is flipped because widget fractions grow upward
        // and mouse rows grow downward, so a child from 0.2 to 0.4 on a 600-pixel viewport gives y
        // = (1 - 0.3) * 600 = 420.
        mouse.x = static_cast<int>((child.getX0() + child.getX1()) / 2 * camera.viewportWidth);
        mouse.y = static_cast<int>((1.0 - (child.getY0() + child.getY1()) / 2) *
                                   camera.viewportHeight);
        return mouse;
    }
};

TEST_F(SystemSettings, cyclingFromHighGoesLowMidHighWithAMessageAndASaveEach) {
    // A fresh dialog starts at high detail, level 3.
    ASSERT_EQ(dialog().detailLevel, 3);
    struct Step {
        uint8_t level;
        const char* line;
        const char* message;
    };
    const Step steps[] = {{1, "GRAPHICS_DETAIL_LEVEL=1", "Graphics detail lvl changed to low"},
                          {2, "GRAPHICS_DETAIL_LEVEL=2", "Graphics detail lvl changed to mid"},
                          {3, "", "Graphics detail lvl changed to high"}};
    size_t shown = 0;
    for (const Step& step : steps) {
        // The file is marked before every step, so each step must save on its own.
        markFile();
        screen().runHotkey(Hotkey::CycleGfx);
        EXPECT_EQ(dialog().detailLevel, step.level);
        ASSERT_TRUE(savedSinceMark()) << "level " << int(step.level);
        const std::string saved = fileText(config().getUserFilePath());
        if (*step.line == '\0') {
            // The default is not written out.
            EXPECT_EQ(saved.find("GRAPHICS_DETAIL_LEVEL"), std::string::npos) << saved;
        } else {
            EXPECT_NE(saved.find(step.line), std::string::npos) << saved;
        }
        const std::vector<std::string> lines = systemLines();
        // Each step adds exactly one message to those before it.
        EXPECT_EQ(lines.size(), ++shown);
        EXPECT_NE(std::find(lines.begin(), lines.end(), step.message), lines.end())
            << step.message;
    }
}

TEST_F(SystemSettings, choosingTheCurrentLevelChangesNothing) {
    markFile();
    // High is already the level, so the click neither saves nor reports.
    click(dialog().highButton);
    EXPECT_EQ(dialog().detailLevel, 3);
    EXPECT_FALSE(savedSinceMark());
    EXPECT_TRUE(systemLines().empty());
}

TEST_F(SystemSettings, levelsOutsideOneToThreeChangeNothing) {
    // -1 is no level's pick interval, so any change made by a refused level would show.
    window.pickInterval = -1.0;
    markFile();
    // 0 and values above 3 are refused and leave the level, the interval, the file and the
    // messages as they were.
    for (uint8_t level : {0, 4, 255}) {
        dialog().setDetailLevel(level);
    }
    EXPECT_EQ(dialog().detailLevel, 3);
    EXPECT_DOUBLE_EQ(window.pickInterval, -1.0);
    EXPECT_FALSE(savedSinceMark());
    EXPECT_TRUE(systemLines().empty());
}

struct LevelCase {
    // Each case pairs a detail level with the pick interval it sets and whether the shadows switch
    // shows: low 0.1, mid 1/30, high 1/60, with shadows only at high.
    const char* name;
    uint8_t level;
    double pickInterval;
    bool shadowsShown;
};

class DetailLevels : public SystemSettings, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(DetailLevels, setThePickIntervalAndShowShadowsOnlyAtHigh) {
    const LevelCase& c = GetParam();
    window.pickInterval = -1.0;
    ButtonGfx* const buttons[3] = {&dialog().lowButton, &dialog().normalButton,
                                   &dialog().highButton};
    // The buttons are ordered low, mid, high, so level n is buttons[n - 1].
    click(*buttons[c.level - 1]);
    EXPECT_DOUBLE_EQ(window.pickInterval, c.pickInterval);
    EXPECT_EQ(dialog().shadowsSwitch.hidden, !c.shadowsShown);
    // The switch reads "On" throughout; only high detail makes shadows.
    EXPECT_EQ(dialog().shadowsSwitch.getText(), "On");
    EXPECT_EQ(dialog().shadowsActive(), c.shadowsShown);
    EXPECT_EQ(screen().shadowsActive(), c.shadowsShown);
    for (int i = 0; i < 3; ++i) {
        const ColorRgba& colour = buttons[i]->text->color;
        // The chosen level's button is lit (red 1.0) and the other two dim (red 0.19).
        EXPECT_NEAR(colour.r, i + 1 == c.level ? 1.0 : 0.19, 1e-6) << "button " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(SystemSettings, DetailLevels,
                         ::testing::Values(LevelCase{"low", 1, 0.1, false},
                                           LevelCase{"mid", 2, 1.0 / 30.0, false},
                                           LevelCase{"high", 3, 1.0 / 60.0, true}),
                         caseName<LevelCase>);

TEST_F(SystemSettings, backAtHighTheShadowsSwitchKeepsItsText) {
    click(dialog().highButton);
    // At high, the shadows are switched off by hand before dropping to low.
    click(dialog().shadowsSwitch);
    ASSERT_EQ(dialog().shadowsSwitch.getText(), "Off");
    click(dialog().lowButton);
    EXPECT_TRUE(dialog().shadowsSwitch.hidden);
    click(dialog().highButton);
    EXPECT_FALSE(dialog().shadowsSwitch.hidden);
    // Hiding the switch at low does not reset it, so back at high it still reads Off and shadows
    // stay inactive.
    EXPECT_EQ(dialog().shadowsSwitch.getText(), "Off");
    EXPECT_FALSE(dialog().shadowsActive());
}

// A configuration value and what a new dialog makes of it.
struct ReadCase {
    // key and value are written before a dialog is built; seen turns what the dialog then holds
    // into a number compared with expected.
    const char* name;
    ConfigKey key;
    const char* value;
    std::function<double(const SystemDialog&)> seen;
    double expected;
};

class ConfigurationReads : public SystemSettings, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ConfigurationReads, takeTheDefaultForUnreadableValues) {
    const ReadCase& c = GetParam();
    config().setValue(c.key, c.value, false);
    // A new dialog reads the configuration when built, so it sees the value just written.
    const SystemDialog made(game.get(), &screen(), &camera, &window);
    EXPECT_DOUBLE_EQ(c.seen(made), c.expected);
}

double level(const SystemDialog& d) {
    // Returning numbers lets one expected column serve levels, switches and volumes alike.
    return d.detailLevel;
}
double soundOn(const SystemDialog& d) {
    // The switch text must agree with the audio flag the new dialog set.
    EXPECT_EQ(d.soundSwitch.getText(), soundEnabled ? "On" : "Off");
    return soundEnabled ? 1 : 0;
}
double whispersOn(const SystemDialog& d) {
    return d.whispersEnabled ? 1 : 0;
}
double shadowsOn(const SystemDialog& d) {
    return d.shadowsActive() ? 1 : 0;
}
double sound(const SystemDialog& /*d*/) {
    // The volumes are the audio globals, which the new dialog sets from the configuration.
    return soundVolume;
}
double music(const SystemDialog& /*d*/) {
    return musicVolume;
}

// Unreadable or out-of-range values give the defaults, level 3 and volume 0.5; a switch reads "0"
// as off, while the text "false" reads as on.
INSTANTIATE_TEST_SUITE_P(
    SystemSettings, ConfigurationReads,
    ::testing::Values(
        ReadCase{"levelTwo", ConfigKey::GRAPHICS_DETAIL_LEVEL, "2", level, 2},
        ReadCase{"levelZero", ConfigKey::GRAPHICS_DETAIL_LEVEL, "0", level, 3},
        ReadCase{"levelFour", ConfigKey::GRAPHICS_DETAIL_LEVEL, "4", level, 3},
        ReadCase{"levelNegative", ConfigKey::GRAPHICS_DETAIL_LEVEL, "-1", level, 3},
        ReadCase{"levelNan", ConfigKey::GRAPHICS_DETAIL_LEVEL, "nan", level, 3},
        ReadCase{"soundFalseIsOn", ConfigKey::SOUND_ENABLED, "false", soundOn, 1},
        ReadCase{"soundZeroIsOff", ConfigKey::SOUND_ENABLED, "0", soundOn, 0},
        ReadCase{"whispersFalseIsOn", ConfigKey::WHISPERS_ENABLED, "false", whispersOn, 1},
        ReadCase{"shadowsZeroIsOff", ConfigKey::SHADOWS_ENABLED, "0", shadowsOn, 0},
        ReadCase{"soundVolume", ConfigKey::SOUND_VOLUME, "0.25", sound, 0.25},
        ReadCase{"soundVolumeNan", ConfigKey::SOUND_VOLUME, "nan", sound, 0.5},
        ReadCase{"soundVolumeText", ConfigKey::SOUND_VOLUME, "loud", sound, 0.5},
        ReadCase{"soundVolumeAboveOne", ConfigKey::SOUND_VOLUME, "2", sound, 0.5},
        ReadCase{"musicVolumeNegative", ConfigKey::MUSIC_VOLUME, "-0.1", music, 0.5},
        ReadCase{"musicVolumeInfinite", ConfigKey::MUSIC_VOLUME, "inf", music, 0.5}),
    caseName<ReadCase>);

TEST_F(SystemSettings, aNanMessageTimeoutTakesTheDefault) {
    // A NaN timeout falls back to 10 seconds, seen as the new message's expiry minus the current
    // time.
    config().setValue(ConfigKey::SYSTEM_MSG_TIMEOUT, "nan", false);
    dialog().setDetailLevel(1);
    ASSERT_EQ(screen().systemMessages.size(), 1u);
    EXPECT_NEAR(screen().systemMessages.back().expiry - screen().now(), 10.0, 0.01);
}

TEST_F(SystemSettings, slidersWriteTheVolumesOnlyWhenMoved) {
    markFile();
    MouseState anywhere;
    anywhere.x = 3;
    anywhere.y = 4;
    // With the dialog itself picked, a plain move and a zero wheel turn away from both sliders
    // must save nothing.
    window.pickedObjId = static_cast<uint32_t>(dialog().getObjId());
    dialog().mouseMove(anywhere);
    dialog().mouseWheel(anywhere, 0);
    EXPECT_FALSE(savedSinceMark());

    MouseState onSound = over(dialog().soundSlider);
    // One notch over the sound slider adds 0.05, taking 0.5 to 0.55, and saves both volumes with
    // six decimals.
    dialog().mouseWheel(onSound, 1);
    ASSERT_TRUE(savedSinceMark());
    EXPECT_NEAR(soundVolume, 0.55, 1e-6);
    EXPECT_NEAR(musicVolume, 0.5, 1e-6);
    const std::string saved = fileText(config().getUserFilePath());
    EXPECT_NE(saved.find("SOUND_VOLUME=0.550000\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("MUSIC_VOLUME=0.500000\n"), std::string::npos) << saved;

    markFile();
    // A later plain move saves nothing, even after the sliders changed.
    dialog().mouseMove(anywhere);
    EXPECT_FALSE(savedSinceMark());
    MouseState onMusic = over(dialog().musicSlider);
    // Two notches down on music take 0.5 to 0.4.
    dialog().mouseWheel(onMusic, -2);
    EXPECT_NEAR(musicVolume, 0.4, 1e-6);
    EXPECT_EQ(config().getValue(ConfigKey::MUSIC_VOLUME), "0.400000");
}

TEST_F(SystemSettings, logoutButtonTwiceSendsLogoutThenStop) {
    // The first click requests logout and relabels the button Continue; the second sends the stop
    // request and restores Logout.
    click(dialog().logoutButton);
    EXPECT_EQ(sentOf<AesLogoutRequestMsg>().size(), 1u);
    EXPECT_TRUE(sentOf<AesStopLogoutRequestMsg>().empty());
    EXPECT_EQ(dialog().logoutButton.getText(), "Continue");
    click(dialog().logoutButton);
    EXPECT_EQ(sentOf<AesLogoutRequestMsg>().size(), 1u);
    EXPECT_EQ(sentOf<AesStopLogoutRequestMsg>().size(), 1u);
    EXPECT_EQ(dialog().logoutButton.getText(), "Logout");
}

// A switch of the dialog: its button, the state it shows, and the key it
// writes (none for transparency).
struct SwitchCase {
    // button is a member pointer, so one test body can reach each switch of the dialog under test;
    // state reads the flag the switch stands for.
    const char* name;
    ButtonGfx SystemDialog::*button;
    std::function<bool(const SystemDialog&)> state;
    std::optional<ConfigKey> key;
};

class SystemDialogSwitches : public SystemSettings,
                             public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(SystemDialogSwitches, flipTheirStateShowItAndWriteIt) {
    const SwitchCase& c = GetParam();
    ButtonGfx& button = dialog().*c.button;
    // The starting label must already match the state it stands for.
    ASSERT_EQ(button.getText(), c.state(dialog()) ? "On" : "Off");
    // Two flips take each switch away from its start and back, checking both directions.
    for (int flip = 0; flip < 2; ++flip) {
        const bool before = c.state(dialog());
        markFile();
        click(button);
        const bool after = c.state(dialog());
        EXPECT_EQ(after, !before);
        EXPECT_EQ(button.getText(), after ? "On" : "Off");
        // On is drawn bright (red 1.0) and Off dim (red 0.19).
        EXPECT_NEAR(button.text->color.r, after ? 1.0 : 0.19, 1e-6);
        if (c.key) {
            EXPECT_EQ(config().getValue(*c.key), after ? "1" : "0");
            EXPECT_TRUE(savedSinceMark());
        } else {
            // Transparency has no key, so its flip must leave the marker in place.
            EXPECT_FALSE(savedSinceMark());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    SystemDialog, SystemDialogSwitches,
    ::testing::Values(
        SwitchCase{"sound", &SystemDialog::soundSwitch,
                   [](const SystemDialog&) { return soundEnabled; }, ConfigKey::SOUND_ENABLED},
        SwitchCase{"music", &SystemDialog::musicSwitch,
                   [](const SystemDialog&) { return musicEnabled; }, ConfigKey::MUSIC_ENABLED},
        SwitchCase{"whisper", &SystemDialog::whisperSwitch,
                   [](const SystemDialog& d) { return d.whispersEnabled; },
                   ConfigKey::WHISPERS_ENABLED},
        SwitchCase{"shout", &SystemDialog::shoutSwitch,
                   [](const SystemDialog& d) { return d.shoutsEnabled; },
                   ConfigKey::SHOUTS_ENABLED},
        SwitchCase{"transparency", &SystemDialog::transparencySwitch,
                   [](const SystemDialog& d) { return d.transparencyOn; }, std::nullopt},
        SwitchCase{"shadows", &SystemDialog::shadowsSwitch,
                   [](const SystemDialog& d) { return d.shadowsActive(); },
                   ConfigKey::SHADOWS_ENABLED}),
    caseName<SwitchCase>);

class SystemDialogClicks : public SystemSettings {};

TEST_F(SystemDialogClicks, hotKeysShowsTheHotKeyDialogAndHidesItself) {
    dialog().show();
    screen().hotkeyDialog.hide();
    // The hot keys button hands over to the hot key dialog and closes its own dialog.
    click(dialog().hotKeysButton);
    EXPECT_FALSE(screen().hotkeyDialog.hidden);
    EXPECT_TRUE(dialog().hidden);
}

TEST_F(SystemDialogClicks, refreshSettingsShowsTheCurrentSettingsAndReadsLogout) {
    // State is changed by clicks and by the audio setters, then the switch labels are spoiled, so
    // refresh must rebuild each label from the state itself.
    click(dialog().logoutButton);
    click(dialog().whisperSwitch);
    click(dialog().transparencySwitch);
    // These setters go around the dialog, so the configuration still holds the default volume text
    // "0.5".
    setSoundVolume(0.3f);
    setMusicVolume(0.8f);
    dialog().transparencySwitch.setText("?");
    dialog().whisperSwitch.setText("?");
    markFile();

    dialog().refreshSettings();

    // Refresh reads the logout state back to Logout after the earlier click left it at Continue.
    EXPECT_EQ(dialog().logoutButton.getText(), "Logout");
    EXPECT_EQ(dialog().whisperSwitch.getText(), "Off");
    EXPECT_EQ(dialog().transparencySwitch.getText(), "On");
    EXPECT_NEAR(dialog().soundSlider.position, 0.3, 1e-6);
    EXPECT_NEAR(dialog().musicSlider.position, 0.8, 1e-6);
    EXPECT_TRUE(std::regex_match(dialog().clock.getText(),
                                 std::regex(R"(\d+-\d\d-\d\d \d\d:\d\d:\d\d)")))
        << dialog().clock.getText();
    // The switches write their keys again; the sliders only moved to the
    // audio volumes, which writes no volume.
    EXPECT_TRUE(savedSinceMark());
    EXPECT_EQ(config().getValue(ConfigKey::SOUND_VOLUME), "0.5");

    // Slider positions set by refresh do not count as a move, so a plain move afterwards saves
    // nothing.
    markFile();
    MouseState anywhere;
    dialog().mouseMove(anywhere);
    EXPECT_FALSE(savedSinceMark());
}

struct ClockCase {
    // The before text is put on the clock, elapsed seconds are added, and after is the expected
    // text.
    const char* name;
    const char* before;
    double elapsed;
    // Empty: the UTC clock is read again.
    const char* after;
};

class SystemDialogClock : public SystemSettings, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(SystemDialogClock, advancesTheSecondsWithinTheMinute) {
    const ClockCase& c = GetParam();
    dialog().clock.setText(c.before);
    // The seconds field advances by the whole part of the sum: 05 + 1.5 gives 06, and 41 + 7.9
    // gives 48.
    dialog().advanceClockText(c.elapsed);
    if (*c.after != '\0') {
        EXPECT_EQ(dialog().clock.getText(), c.after);
    } else {
        EXPECT_TRUE(std::regex_match(dialog().clock.getText(),
                                     std::regex(R"(\d+-\d\d-\d\d \d\d:\d\d:\d\d)")))
            << dialog().clock.getText();
    }
}

// 58 + 1.99 stays within the minute at 59, while 58 + 2.0 reaches 60 and the clock is read afresh;
// a text it cannot parse, or a NaN step, also makes it read the clock afresh.
INSTANTIATE_TEST_SUITE_P(
    SystemDialog, SystemDialogClock,
    ::testing::Values(ClockCase{"padsOneDigit", "2026-01-02 03:04:05", 1.5, "2026-01-02 03:04:06"},
                      ClockCase{"twoDigits", "2026-01-02 03:04:41", 7.9, "2026-01-02 03:04:48"},
                      ClockCase{"lastSecond", "2026-01-02 03:04:58", 1.99, "2026-01-02 03:04:59"},
                      ClockCase{"minuteOver", "2026-01-02 03:04:58", 2.0, ""},
                      ClockCase{"firstText", "11:22:17:12:60", 1.2, ""},
                      ClockCase{"noColon", "clock", 1.0, ""},
                      ClockCase{"noNumber", "03:04:xx", 1.0, ""},
                      ClockCase{"nanElapsed", "03:04:05", std::nan(""), ""}),
    caseName<ClockCase>);

}  // namespace
