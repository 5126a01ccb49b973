/*
 * Holds the player's settings page: at construction it reads the detail level, the sound, music,
 * whisper, shout and shadow flags and both volumes from the configuration, and applies them to the
 * audio service and the window. Clicks arrive in onChildClicked and go to one setter per setting.
 * Each setter updates the switch's text and colour and the live state, and all but transparency
 * also write the configuration key. The base class moves the volume sliders, and
 * applyVolumesIfMoved reads them back after each pointer move or wheel turn. refreshSettings
 * brings every control back in line with the live state, and advanceClockText keeps the clock
 * label ticking.
 */
#include "gameui/system_dialog.h"

#include <charconv>
#include <cstdio>
#include <initializer_list>

#include "audio/sound.h"
#include "core/config_mgr.h"
#include "core/utilities.h"
#include "gameui/dialog_style.h"
#include "gameui/game_ui_screen.h"
#include "gfx/gl_window.h"
#include "session/game_screen.h"

namespace {

constexpr int kBackgroundImage = 306;
constexpr int kLabelImage = 319;
constexpr int kButtonImage = 354;
// Half the thumb's length as a fraction of the track; also the wheel step.
constexpr double kSliderThumb = 0.05;

// Text colours of a shown state.
constexpr double kOn[3] = {1.0, 0.99, 0.9};
// Switches and detail buttons show their state only through these: light text for on, dark for
// off.
constexpr double kOff[3] = {0.19, 0.12, 0.05};

// The rows' captions; the blanks line "Music" and "Shout" up with their
// switches' column.
constexpr const char* kCaptions =
    "Detail Level\n\n"
    "Sound                                     Music\n\n"
    "Whisper                                 Shout\n\n"
    "Sound Volume\n\n"
    "Music Volume\n\n"
    "Dialog Box Transparency\n"
    "Shadows (high detail only)\n\n";

// Indexed by level − 1 for the system message.
constexpr const char* kLevelNames[3] = {"low", "mid", "high"};
// Seconds between two read-backs of the object under the cursor, by level:
// the lower the detail, the less often the picking pass stalls the frame.
constexpr double kPickIntervals[3] = {0.1, 1.0 / 30.0, 1.0 / 60.0};

// The table supplies red, green and blue; the text's current alpha is kept.
void setTextRgb(LabelGfx& widget, const double* rgb) {
    widget.text->setColor(rgb[0], rgb[1], rgb[2], widget.text->color.a);
}

// A detail level of 1 to 3; text that is no number, or a number outside
// that range, gives the key's default.
uint8_t readDetailLevel() {
    ConfigMgr& config = *ConfigMgr::getInstance();
    // The stored value is tried first and then the key's default, each on its own; a stored "0" or
    // "7" falls through to the default, and 3 is returned if both fail.
    for (const std::string& text : {config.getValue(ConfigKey::GRAPHICS_DETAIL_LEVEL),
                                    config.getDefault(ConfigKey::GRAPHICS_DETAIL_LEVEL)}) {
        uint32_t level = 0;
        if (parseConfigUnsigned(text, level) && level >= 1 && level <= 3) {
            return static_cast<uint8_t>(level);
        }
    }
    return 3;
}

// A volume of 0 to 1; text that is no finite number, or one outside that
// range, gives the key's default.
float readVolume(ConfigKey key) {
    ConfigMgr& config = *ConfigMgr::getInstance();
    // The default is parsed with 0.5 behind it, and that result backs the stored value; a stored
    // "1.5" parses but fails the range check, so the fallback is returned.
    const float fallback = configFloatOr(config.getDefault(key), 0.5f);
    const float value = configFloatOr(config.getValue(key), fallback);
    return value >= 0.0f && value <= 1.0f ? value : fallback;
}

void writeFlag(ConfigKey key, bool on) {
    ConfigMgr::getInstance()->setValue(key, on ? "1" : "0", true);
}

std::string volumeText(double volume) {
    char text[32];
    // %f prints six decimals, so 0.5 is stored as "0.500000".
    std::snprintf(text, sizeof text, "%f", volume);
    return text;
}

}  // namespace

SystemDialog::SystemDialog(GameScreen* gameScreen, GameUiScreen* gameUi, Camera* camera_,
                           GlWindow* window_)
    : DialogGfx(camera_, window_, kBackgroundImage),
      game(gameScreen),
      ui(gameUi),
      labels(camera_, window_, kLabelImage),
      lowButton(camera_, window_, kButtonImage),
      normalButton(camera_, window_, kButtonImage),
      highButton(camera_, window_, kButtonImage),
      soundSwitch(camera_, window_, kButtonImage),
      musicSwitch(camera_, window_, kButtonImage),
      whisperSwitch(camera_, window_, kButtonImage),
      shoutSwitch(camera_, window_, kButtonImage),
      transparencySwitch(camera_, window_, kButtonImage),
      shadowsSwitch(camera_, window_, kButtonImage),
      hotKeysButton(camera_, window_, kButtonImage),
      clock(camera_, window_, kLabelImage),
      logoutButton(camera_, window_, kButtonImage),
      soundSlider(camera_, window_, false, kSliderThumb),
      musicSlider(camera_, window_, false, kSliderThumb) {
    // Every control is a child, so the base class lays it out and reports its clicks to
    // onChildClicked.
    for (LabelGfx* child : std::initializer_list<LabelGfx*>{
             &labels, &clock, &logoutButton, &lowButton, &normalButton, &highButton,
             &soundSwitch, &musicSwitch, &whisperSwitch, &shoutSwitch, &transparencySwitch,
             &shadowsSwitch, &hotKeysButton, &soundSlider, &musicSlider}) {
        addChild(child);
    }
    struct Place {
        LabelGfx* child;
        float x0, y0, x1, y1;
    };
    // Rectangles in fractions of the dialog, as x0, y0, x1, y1; the rows step down from the detail
    // buttons at the top to the logout button near the bottom.
    const Place places[] = {
        {&labels, 0.1f, 0.28f, 0.8f, 0.86f},
        {&lowButton, 0.4f, 0.81f, 0.55f, 0.86f},
        {&normalButton, 0.55f, 0.81f, 0.75f, 0.86f},
        {&highButton, 0.75f, 0.81f, 0.9f, 0.86f},
        {&soundSwitch, 0.3f, 0.73f, 0.45f, 0.78f},
        {&musicSwitch, 0.7f, 0.73f, 0.85f, 0.78f},
        {&whisperSwitch, 0.3f, 0.64f, 0.45f, 0.69f},
        {&shoutSwitch, 0.7f, 0.64f, 0.85f, 0.69f},
        {&soundSlider, 0.4f, 0.55f, 0.9f, 0.6f},
        {&musicSlider, 0.4f, 0.46f, 0.9f, 0.51f},
        {&transparencySwitch, 0.75f, 0.375f, 0.9f, 0.415f},
        {&shadowsSwitch, 0.75f, 0.33f, 0.9f, 0.37f},
        {&hotKeysButton, 0.7f, 0.28f, 0.9f, 0.325f},
        {&clock, 0.5f, 0.19f, 0.9f, 0.24f},
        {&logoutButton, 0.1f, 0.06f, 0.3f, 0.14f},
    };
    for (const Place& p : places) {
        setChildRect(p.child, p.x0, p.y0, p.x1, p.y1);
    }

    labels.setText(kCaptions);
    labels.setTextSize(0.031);
    labels.setHAlign(2);
    labels.setVAlign(0);
    // The text after its last colon parses as 60, so the first advanceClockText with a
    // non-negative elapsed time swaps the whole text for a fresh timestamp.
    clock.setText("11:22:17:12:60");
    clock.setHAlign(2);
    for (LabelGfx* caption : {static_cast<LabelGfx*>(&labels), &clock}) {
        caption->setColor(0, 0, 0, 0);
        caption->text->setColor(0.15, 0.08, 0.06, 1);
    }
    lowButton.setText("Low");
    normalButton.setText("Normal");
    highButton.setText("High");
    hotKeysButton.setText("Hot Keys");
    logoutButton.setText("Logout");
    styleDialogButton(logoutButton);
    styleDialogButton(hotKeysButton);
    // All switches and detail buttons share one translucent background, so only the text colour
    // tells on from off.
    for (ButtonGfx* toggle : {&lowButton, &normalButton, &highButton, &soundSwitch, &musicSwitch,
                              &whisperSwitch, &shoutSwitch, &transparencySwitch, &shadowsSwitch}) {
        toggle->setColor(0.42, 0.34, 0.24, 0.3);
    }
    for (ButtonGfx* lit : {&whisperSwitch, &shoutSwitch, &transparencySwitch}) {
        lit->text->setColor(kOn[0], kOn[1], kOn[2], 1);
    }

    ConfigMgr& config = *ConfigMgr::getInstance();
    // detailLevel is set before the call, so setDetailLevel sees no change: it colours the
    // buttons, sets the pick interval and shows or hides the shadows switch, but posts no message
    // and writes no key.
    detailLevel = readDetailLevel();
    setDetailLevel(detailLevel);
    // These setters write each flag straight back, and the sound and music ones first pass it
    // through the audio service.
    setSoundEnabled(config.getFlag(ConfigKey::SOUND_ENABLED));
    setMusicEnabled(config.getFlag(ConfigKey::MUSIC_ENABLED));
    ::setSoundVolume(readVolume(ConfigKey::SOUND_VOLUME));
    ::setMusicVolume(readVolume(ConfigKey::MUSIC_VOLUME));
    setWhispersEnabled(config.getFlag(ConfigKey::WHISPERS_ENABLED));
    setShoutsEnabled(config.getFlag(ConfigKey::SHOUTS_ENABLED));
    // Only the switch is set: the shadows state lives in its text, which toggleShadows and
    // shadowsActive read.
    showSwitch(shadowsSwitch, config.getFlag(ConfigKey::SHADOWS_ENABLED));
    transparencySwitch.setText("Off");
    soundSlider.setPosition(0.5);
    musicSlider.setPosition(0.5);
    // Recording the positions now keeps the first pointer move from writing the volumes.
    appliedSoundPosition = soundSlider.position;
    appliedMusicPosition = musicSlider.position;
}

SystemDialog::~SystemDialog() = default;

void SystemDialog::showSwitch(LabelGfx& widget, bool on) {
    widget.setText(on ? "On" : "Off");
    setTextRgb(widget, on ? kOn : kOff);
}

void SystemDialog::setDetailLevel(uint8_t level) {
    // Checked before anything is touched, because the tables below are indexed by level − 1.
    if (level < 1 || level > 3) {
        return;
    }
    ButtonGfx* const buttons[3] = {&lowButton, &normalButton, &highButton};
    for (uint8_t i = 0; i < 3; ++i) {
        setTextRgb(*buttons[i], i + 1 == level ? kOn : kOff);
    }
    // Higher detail reads the picked object more often: every 0.1 s at level 1, every 1/60 s at
    // level 3.
    window->pickInterval = kPickIntervals[level - 1];
    // The shadows switch is offered only at level 3; shadowsActive checks the level too, so a
    // switch left "On" while hidden does nothing.
    if (level == 3) {
        shadowsSwitch.show();
    } else {
        shadowsSwitch.hide();
    }
    // Only a real change posts the message and saves the key, so re-applying the current level, as
    // the constructor and refreshSettings do, is silent.
    if (level != detailLevel) {
        detailLevel = level;
        ui->addSystemMessage(std::string("Graphics detail lvl changed to ") +
                             kLevelNames[level - 1]);
        ConfigMgr::getInstance()->setValue(ConfigKey::GRAPHICS_DETAIL_LEVEL,
                                           std::to_string(level), true);
    }
}

void SystemDialog::setSoundEnabled(bool on) {
    ::setSoundEnabled(on);
    // What the audio service took, which need not be what was asked.
    showSwitch(soundSwitch, ::soundEnabled);
    writeFlag(ConfigKey::SOUND_ENABLED, ::soundEnabled);
}

void SystemDialog::setMusicEnabled(bool on) {
    ::setMusicEnabled(on);
    showSwitch(musicSwitch, ::musicEnabled);
    writeFlag(ConfigKey::MUSIC_ENABLED, ::musicEnabled);
}

void SystemDialog::setWhispersEnabled(bool on) {
    // Unlike setDetailLevel, this writes the key even when the value is unchanged, so
    // refreshSettings rewrites it.
    whispersEnabled = on;
    showSwitch(whisperSwitch, on);
    writeFlag(ConfigKey::WHISPERS_ENABLED, on);
}

void SystemDialog::setShoutsEnabled(bool on) {
    shoutsEnabled = on;
    showSwitch(shoutSwitch, on);
    writeFlag(ConfigKey::SHOUTS_ENABLED, on);
}

void SystemDialog::setTransparency(bool on) {
    transparencyOn = on;
    showSwitch(transparencySwitch, on);
}

void SystemDialog::toggleShadows() {
    // The switch text is the state: "Off" now means this click turns shadows on.
    const bool on = shadowsSwitch.getText() == "Off";
    showSwitch(shadowsSwitch, on);
    writeFlag(ConfigKey::SHADOWS_ENABLED, on);
}

bool SystemDialog::shadowsActive() const {
    // Both checks are needed because the switch keeps its text while hidden below level 3.
    return detailLevel == 3 && shadowsSwitch.getText() == "On";
}

// Each control maps to one setter that flips the current state; clicks on the captions, the clock
// or a slider match nothing here.
void SystemDialog::onChildClicked(LabelGfx* child) {
    if (child == &lowButton) {
        setDetailLevel(1);
    } else if (child == &normalButton) {
        setDetailLevel(2);
    } else if (child == &highButton) {
        setDetailLevel(3);
    } else if (child == &soundSwitch) {
        setSoundEnabled(!::soundEnabled);
    } else if (child == &musicSwitch) {
        setMusicEnabled(!::musicEnabled);
    } else if (child == &whisperSwitch) {
        setWhispersEnabled(!whispersEnabled);
    } else if (child == &shoutSwitch) {
        setShoutsEnabled(!shoutsEnabled);
    } else if (child == &transparencySwitch) {
        setTransparency(!transparencyOn);
    } else if (child == &shadowsSwitch) {
        toggleShadows();
    } else if (child == &logoutButton) {
        // The server's answer starts or stops the countdown.
        if (logoutButton.getText() == "Logout") {
            game->requestLogout();
            logoutButton.setText("Continue");
        } else {
            game->stopLogout();
            logoutButton.setText("Logout");
        }
    } else if (child == &hotKeysButton) {
        // The settings page closes as the hot key page opens.
        ui->hotkeyDialog.show();
        hide();
    }
}

bool SystemDialog::mouseMove(MouseState& mouse) {
    // The base runs first, so a slider being dragged has already moved when the check looks at it.
    const bool used = DialogGfx::mouseMove(mouse);
    applyVolumesIfMoved();
    return used;
}

bool SystemDialog::mouseWheel(MouseState& mouse, int notches) {
    const bool used = DialogGfx::mouseWheel(mouse, notches);
    applyVolumesIfMoved();
    return used;
}

void SystemDialog::applyVolumesIfMoved() {
    // Every visible dialog sees every mouse movement in the window, so
    // writing unconditionally would rewrite the configuration file on each
    // movement of the mouse while this dialog is open.
    if (soundSlider.position == appliedSoundPosition &&
        musicSlider.position == appliedMusicPosition) {
        return;
    }
    // The new positions are recorded before the volumes are applied and written, so the same
    // positions are never applied twice.
    appliedSoundPosition = soundSlider.position;
    appliedMusicPosition = musicSlider.position;
    ::setMusicVolume(static_cast<float>(musicSlider.position));
    ::setSoundVolume(static_cast<float>(soundSlider.position));
    ConfigMgr& config = *ConfigMgr::getInstance();
    config.setValue(ConfigKey::MUSIC_VOLUME, volumeText(musicSlider.position), false);
    config.setValue(ConfigKey::SOUND_VOLUME, volumeText(soundSlider.position), true);
}

void SystemDialog::refreshSettings() {
    // Adding 60 to any seconds value of 0 or more leaves the minute, so this re-reads the clock
    // instead of ticking it.
    advanceClockText(60.0);
    // Re-applying the current values re-shows the switches and rewrites their keys; setDetailLevel
    // stays silent since the level is unchanged.
    setDetailLevel(detailLevel);
    setSoundEnabled(::soundEnabled);
    // The sliders follow the audio service's volumes, and the applied positions are recorded right
    // after so this is not taken for a user move.
    soundSlider.setPosition(::soundVolume);
    setMusicEnabled(::musicEnabled);
    musicSlider.setPosition(::musicVolume);
    appliedSoundPosition = soundSlider.position;
    appliedMusicPosition = musicSlider.position;
    setWhispersEnabled(whispersEnabled);
    setShoutsEnabled(shoutsEnabled);
    setTransparency(transparencyOn);
    // Any "Continue" left from an earlier logout request goes back to "Logout".
    logoutButton.setText("Logout");
}

void SystemDialog::advanceClockText(double elapsed) {
    const std::string current = clock.getText();
    // The seconds are the digits after the last colon; with no colon, or anything there but a
    // whole integer, seconds stays 60, which forces a re-read below.
    const size_t colon = current.rfind(':');
    int seconds = 60;
    if (colon != std::string::npos) {
        const char* first = current.data() + colon + 1;
        const char* last = current.data() + current.size();
        int parsed = 0;
        const auto [end, error] = std::from_chars(first, last, parsed);
        if (error == std::errc() && end == last) {
            seconds = parsed;
        }
    }
    // Text ending ":58" with 1.5 seconds elapsed gives 59.5, written as "59"; with 3 elapsed it
    // gives 61 and the whole text is replaced by timestampText.
    const double advanced = seconds + elapsed;
    // A negative result also re-reads the clock.
    if (advanced >= 0.0 && advanced < 60.0) {
        char digits[8];
        std::snprintf(digits, sizeof digits, "%02d", static_cast<int>(advanced));
        clock.setText(current.substr(0, colon + 1) + digits);
    } else {
        clock.setText(timestampText());
    }
}
