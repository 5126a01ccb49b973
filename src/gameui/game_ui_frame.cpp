/*
 * Drives the game screen's per-frame work. update() applies dialog transparency, advances the
 * system clock text, shows or hides the death dialog and refreshes the HUD bars, texts and
 * buttons. It then updates each dialog and calls Screen::update last. draw() renders the screen
 * and, while a held item is under Alt and Shift, a name tooltip beside the pointer; drawOverlay()
 * draws a dragged spell's icon at the cursor. syncClock and updateInterfaceClock both touch
 * clockTimer under interfaceClockMutex, and the helpers clamp ratios, coordinates and the FPS
 * period so that out-of-range values cannot break texts or conversions.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <mutex>
#include <numbers>
#include <string>

#include "core/config_mgr.h"
#include "core/utilities.h"
#include "gameui/dialog_style.h"
#include "gameui/game_ui_screen.h"
#include "gfx/camera.h"
#include "gfx/gl_window.h"
#include "platform/window/virtual_keys.h"
#include "session/game_screen.h"
#include "world/player.h"

namespace {

// The vital fills show 0.1 to 0.9066667 of their image: the caps cover the
// rest at both ends.
constexpr double kVitalFloor = 0.1;
constexpr double kVitalSpan = 0.8066667;

// Chosen by the rounded round trip in milliseconds: up to 199 good, up to 499 fair, above that
// poor.
const ColorRgba kPingGood{0.42f, 0.62f, 0.42f, 1.0f};
const ColorRgba kPingFair{0.87f, 0.78f, 0.62f, 1.0f};
const ColorRgba kPingPoor{0.87f, 0.42f, 0.42f, 1.0f};

// current / maximum within 0..1; a maximum of 0 reads 0 rather than
// dividing by it.
double fillRatio(uint32_t current, uint32_t maximum) {
    // For example, 50 of 200 gives 0.25, and 250 of 200 clamps to 1.
    if (maximum == 0) {
        return 0.0;
    }
    return std::clamp(static_cast<double>(current) / maximum, 0.0, 1.0);
}

// A coordinate rounded down, kept within int so that a wild position cannot
// make the conversion undefined.
int wholeCoordinate(double v) {
    // The negated comparison also catches NaN, which maps to int's minimum; otherwise 3.7 floors
    // to 3 and -0.5 to -1.
    if (!(v > -2147483648.0)) {
        return std::numeric_limits<int>::min();
    }
    if (v >= 2147483647.0) {
        return std::numeric_limits<int>::max();
    }
    return static_cast<int>(std::floor(v));
}

// Seconds between two refreshes of the FPS and ping texts; the key's
// default when the value is not a positive finite number.
double readFpsPeriod() {
    // The key's default string must parse as a number, or std::stod throws.
    ConfigMgr& config = *ConfigMgr::getInstance();
    const double value = config.getFloat(ConfigKey::FPS_PERIOD);
    if (std::isfinite(value) && value > 0.0) {
        return value;
    }
    return std::stod(config.getDefault(ConfigKey::FPS_PERIOD));
}

void setTextColor(LabelGfx& label, const ColorRgba& c) {
    label.text->setColor(c.r, c.g, c.b, c.a);
}

}  // namespace

double hudExperienceFraction(uint64_t experience, uint64_t levelStart, uint64_t levelEnd) {
    // An experience below the level start, or an empty or inverted span, gives 0. Otherwise 1500
    // between 1000 and 2000 gives 0.5.
    if (levelStart > experience || levelStart >= levelEnd) {
        return 0.0;
    }
    return static_cast<double>(experience - levelStart) /
           static_cast<double>(levelEnd - levelStart);
}

std::string hudExperienceText(uint64_t experience, uint64_t levelStart, uint64_t levelEnd) {
    // Each part is clamped at 0 the same way, so 1500 between 1000 and 2000 reads "500 / 1000
    // (50%)", with digits grouped by groupedNumberText.
    const uint64_t into = levelStart > experience ? 0 : experience - levelStart;
    const uint64_t span = levelStart >= levelEnd ? 0 : levelEnd - levelStart;
    return groupedNumberText(into) + " / " + groupedNumberText(span) + " (" +
           fixedText(100.0 * hudExperienceFraction(experience, levelStart, levelEnd), 0) + "%)";
}

void GameUiScreen::update() {
    const double t = now();

    const bool transparency = systemDialog.transparencyOn;
    // Alpha is applied only when the setting changes: 0.3 with transparency on, otherwise 1.0.
    if (transparency != lastAppliedTransparency) {
        for (DialogGfx* dialog : allDialogs()) {
            dialog->setAlpha(transparency ? 0.3 : 1.0);
        }
        lastAppliedTransparency = transparency;
    }

    // lastClockStepTime does not move while the dialog is hidden, so the first step after it
    // reappears covers the whole hidden interval.
    if (!systemDialog.hidden && t - lastClockStepTime > 1.0) {
        systemDialog.advanceClockText(t - lastClockStepTime);
        lastClockStepTime = t;
    }

    const bool dead = player->isDead();
    if (dead) {
        // A new death starts from the died texts; a revive offer that came
        // meanwhile keeps its own.
        if (!playerWasDead) {
            deathDialog.show(false);
        }
        deathDialog.show();
    } else {
        deathDialog.hide();
    }
    playerWasDead = dead;

    // The HUD helpers run before the dialogs, and Screen::update runs last, after every dialog has
    // been refreshed.
    updateHud(t);
    updateLogoutCountdown(t);
    updateChatEntryLine(t);
    expireSystemMessages(t);
    expireLoudMessages(t);
    updateFpsAndPing();
    updateInterfaceClock();
    updateFishingBar();
    updateLevelUpButton(t);
    refreshSpellShortcutIcons();

    chatDialog.refresh();
    skillsDialog.update();
    spellsDialog.update(player->getManaSaving());
    characterDialog.update();
    bagDialog.update();
    shopDialog.update();
    manuDialog.update();
    alchemyDialog.update();
    mapDialog.update();
    hotkeyDialog.refresh();
    questDialog.update();
    upgradeDialog.update();

    Screen::update();
}

void GameUiScreen::updateHud(double /*t*/) {
    const auto cropVital = [](LabelGfx& fill, double ratio) {
        // Maps a ratio onto the visible band, for example 0.5 gives 0.1 + 0.4033 = 0.5033 shown,
        // which crops the left 0.4967 of the image.
        const double shown = kVitalFloor + kVitalSpan * ratio;
        fill.setImageCropRect(static_cast<float>(1.0 - shown), 0.0f, 1.0f, 1.0f);
    };
    const uint32_t hp = player->getHp();
    const uint32_t mp = player->getMp();
    cropVital(hpBar, fillRatio(hp, player->getMaxHp()));
    cropVital(mpBar, fillRatio(mp, player->getMaxMp()));
    cropVital(spBar, fillRatio(player->getSp(), player->getMaxSp()));
    // The hunger byte is a percentage; anything above 100 shows an empty bar.
    const double hunger = std::min(static_cast<double>(player->hunger) / 100.0, 1.0);
    // A hunger of 30 starts the image at 0.3, hiding its left 30%.
    hungerBar.setImageCropRect(static_cast<float>(hunger), 0.0f, 1.0f, 1.0f);
    hpBar.setText(std::to_string(hp) + "        ");
    mpBar.setText(std::to_string(mp) + "        ");

    const uint64_t e = player->experience;
    const uint64_t levelStart = player->currentLevelExperience();
    const uint64_t levelEnd = player->nextLevelExperience();
    const double f = hudExperienceFraction(e, levelStart, levelEnd);
    // The experience bar is cut from the right, so half a level shows the left half of the image.
    expBar.setImageCropRect(0.0f, 0.0f, static_cast<float>(f), 1.0f);

    const bool ctrl = window->keys[vk::Control];
    const bool alt = window->keys[vk::Menu];
    // The experience text replaces the map position while the label is picked or while Ctrl is
    // held without Alt.
    if (locationText.isPicked(locationText.pickedId()) || (ctrl && !alt)) {
        locationText.setText(hudExperienceText(e, levelStart, levelEnd));
    } else {
        locationText.setText(mapName + " (" +
                             std::to_string(wholeCoordinate(player->position.x)) + "," +
                             std::to_string(wholeCoordinate(player->position.z)) + ")");
    }

    const bool critical = alt && player->canCriticalAttack();
    size_t image = 0;
    if (player->battleMode) {
        // Index 0 is outside battle mode; otherwise 1 or 2 without safe mode and 3 or 4 with it,
        // the higher of each pair when Alt makes a critical attack possible.
        image = game->safeMode ? (critical ? 4 : 3) : (critical ? 2 : 1);
    }
    battleButton.setImageTexture(static_cast<int>(battleTextures[image]));
    char count[16];
    // Right-aligned in seven columns; the 16-byte buffer and snprintf hold any int.
    std::snprintf(count, sizeof count, "%7d", static_cast<int>(player->criticalAttacks));
    battleButton.setText(count);
    if (player->canCriticalAttack()) {
        battleButton.text->setColor(0.5, 0.2, 0.2, 1);
    } else {
        battleButton.text->setColor(0.5, 0.4, 0.4, 1);
    }
}

void GameUiScreen::updateChatEntryLine(double t) {
    // t * 2 changes parity every half second, so the cursor mark blinks once per second; the
    // cursor is clamped to the text length.
    const bool markShown = static_cast<uint64_t>(t * 2.0) % 2 == 0;
    const size_t cursor = std::min<uint64_t>(chatEntryCursor, chatEntryText.size());
    chatEntryLabel.setText("  " + chatEntryText.substr(0, cursor) + (markShown ? "_" : "  ") +
                           chatEntryText.substr(cursor));
}

void GameUiScreen::updateFpsAndPing() {
    // The period is read lazily and re-read only while it is not positive.
    if (fpsPeriod <= 0.0) {
        fpsPeriod = readFpsPeriod();
    }
    // Both texts share one timer sample. For example, 120 frames over 2.0 s give "FPS: 60". When
    // the ping is shown, its restart also resets the FPS interval.
    const double x = fpsTimer.getSeconds();
    if (!fpsText.hidden) {
        ++fpsFrameCount;
        if (x > fpsPeriod) {
            const auto rate = static_cast<unsigned long long>(static_cast<double>(fpsFrameCount) / x);
            fpsText.setText("FPS: " + std::to_string(rate));
            fpsFrameCount = 0;
            fpsTimer.restart();
        }
    }
    if (!pingText.hidden && x > fpsPeriod) {
        const double y = 1000.0 * game->roundTripTime.load();
        // Below half a millisecond, the ceiling would still read 1, so "<1ms" is shown instead.
        if (y < 0.5) {
            pingText.setText("ping: <1ms");
            setTextColor(pingText, kPingGood);
        } else {
            // A round trip past a million seconds (or not a number) is shown
            // as that bound rather than converted past the integer's range.
            const double rounded = y < 1e9 ? std::ceil(y) : 1e9;
            const auto n = static_cast<int64_t>(rounded);
            pingText.setText("ping: " + std::to_string(n) + "ms");
            setTextColor(pingText, n <= 199 ? kPingGood : n <= 499 ? kPingFair : kPingPoor);
        }
        fpsTimer.restart();
    }
}

void GameUiScreen::updateInterfaceClock() {
    if (clockText.hidden) {
        return;
    }
    const std::lock_guard<std::mutex> lock(interfaceClockMutex);
    double s = clockTimer.getSeconds();
    // Wraps the timer into the minute so the text stays 0 to 59: 75.4 becomes 15.4 and reads "15".
    if (s >= 60.0) {
        s = std::fmod(s, 60.0);
        clockTimer.setSeconds(s);
    }
    clockText.setText(fixedText(s, 0));
}

void GameUiScreen::updateFishingBar() {
    if (game->fishingActive) {
        fishingBar.setColor(0.2, 0.2, 0.7, 0.7);
        fishingBar.text->setColor(0, 0, 0.2, 1);
        fishingBar.setText("Fishing...");
    } else if (game->isFishingAborted()) {
        fishingBar.setColor(0.7, 0.2, 0.2, 0.7);
        fishingBar.text->setColor(0.2, 0, 0, 1);
        fishingBar.setText("Fishing Aborted!");
    } else {
        fishingBar.hide();
        return;
    }
    // The progress fraction sets how much of the bar's width is shown.
    fishingBar.setImageCropRect(0.0f, 0.0f, static_cast<float>(game->fishingProgress()), 1.0f);
    fishingBar.show();
}

void GameUiScreen::updateLevelUpButton(double t) {
    // Visibility is decided once, after a level-up, as soon as the game init record has arrived;
    // later frames only hide the button when no free points remain.
    if (levelUpAwaitsRecord && game->gameInitReceived) {
        levelUpAwaitsRecord = false;
        if (player->freeStatPoints() == 0) {
            levelUpButton.hide();
        } else {
            levelUpButton.show();
        }
    }
    if (levelUpButton.hidden) {
        return;
    }
    if (player->freeStatPoints() == 0) {
        levelUpButton.hide();
        return;
    }
    // A one-second pulse between 1 and 3: a tint above 1 brightens the image.
    const double c = 2.0 + std::sin(2.0 * std::numbers::pi * std::fmod(t, 1.0));
    levelUpButton.setColor(c, c, c, 1);
}

void GameUiScreen::draw() {
    Screen::draw();
    // The tooltip is drawn only while an item is on the cursor and both Alt and Shift are held.
    if (cursorItem == nullptr || !window->keys[vk::Menu] || !window->keys[vk::Shift]) {
        return;
    }
    tooltip.setText(cursorItem->getName());
    // The floor of 1 keeps an empty viewport from dividing by zero; cy flips the mouse's top-down
    // y into bottom-up screen fractions.
    const double w = std::max(camera->viewportWidth, 1);
    const double h = std::max(camera->viewportHeight, 1);
    const double cx = window->mouse.x / w;
    const double cy = (h - window->mouse.y) / h;
    // Half the window wide and high.
    constexpr TooltipSpans kSpans{{-0.5, 0.0}, {0.04, 0.54}, {-0.53, -0.03}, {0.02, 0.52}};
    // The tooltip opens toward the far side of whichever half the pointer is in.
    placeBesidePointer(tooltip, cx, cy, cx >= 0.5, cy >= 0.5, kSpans);
    tooltip.show();
    // Hiding it right after drawing keeps the tooltip out of the next frame's Screen::draw.
    tooltip.draw();
    tooltip.hide();
}

void GameUiScreen::drawOverlay() {
    LabelGfx* icon = spellsDialog.isDraggingSpell() ? spellsDialog.dragIcon() : nullptr;
    if (icon == nullptr) {
        return;
    }
    const double w = std::max(camera->viewportWidth, 1);
    const double h = std::max(camera->viewportHeight, 1);
    const double cx = window->mouse.x / w;
    const double cy = (h - window->mouse.y) / h;
    // A square on screen whose lower right corner is the cursor.
    icon->setRect(static_cast<float>(cx - 0.02), static_cast<float>(cy), static_cast<float>(cx),
                  static_cast<float>(cy + 0.02 * w / h));
    icon->draw();
}

void GameUiScreen::syncClock(double serverSeconds) {
    // A time that is not a number would stop the clock for good.
    if (!std::isfinite(serverSeconds)) {
        // A non-finite time leaves the clock unchanged.
        return;
    }
    const std::lock_guard<std::mutex> lock(interfaceClockMutex);
    clockTimer.setSeconds(std::fmod(serverSeconds, 60.0));
}
