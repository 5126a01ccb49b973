// The game screen's reports to Steam: the level achievements, the skill
// statistics and the progress of the skill achievements.
#include <array>
#include <cstdint>
#include <iostream>

#include "gfx/gl_window.h"
#include "platform/steam/steam_api.h"
#include "session/game_screen.h"
#include "session/steam_stat_names.h"

namespace {

// What unlocks each level achievement, by position: a level, and for the
// two of level 120 a Strength or an Intelligence as well (0: none asked).
struct LevelRule {
    uint16_t level;
    uint16_t strength;
    uint16_t intelligence;
};
constexpr std::array<LevelRule, kLevelAchievements> kLevelRules{{
    {20, 0, 0},
    {50, 0, 0},
    {80, 0, 0},
    {100, 0, 0},
    {120, 130, 0},
    {120, 0, 169},
}};

// A skill achievement's progress (of 100) is shown at 30, 40, ..., 90.
bool showsProgress(int32_t value) {
    return value > 20 && value < 100 && value % 10 == 0;
}

}  // namespace

// Main thread under the game-state lock: world entry posts it to the
// inbox, the skill and level handlers call it from the pump.
void GameScreen::updateSteamStats() {
    if (!steamEnabled()) {
        return;
    }
    bool changed = false;
    for (size_t i = 0; i < kLevelRules.size(); ++i) {
        const LevelRule& rule = kLevelRules[i];
        if (levelAchievementsGot[i] || player.getLevel() < rule.level ||
            player.strength < rule.strength || player.intelligence < rule.intelligence) {
            continue;
        }
        if (!SteamApi::setAchievement(levelAchievementName(i))) {
            std::cerr << "error unlocking steam " << levelAchievementName(i) << std::endl;
        }
        // Also after a failure: the unlock is tried again at the next entry,
        // not at every change of this one.
        levelAchievementsGot[i] = true;
        changed = true;
    }
    for (size_t i = 0; i < kSkillStatSkills.size(); ++i) {
        const int32_t value = player.getSkill(kSkillStatSkills[i]);
        if (skillStatsReported[i] >= value) {
            continue;
        }
        skillStatsReported[i] = value;
        if (!SteamApi::setStatInt32(skillStatName(i), value)) {
            std::cerr << "error updating steam " << skillStatName(i) << std::endl;
        }
        if (showsProgress(value) &&
            !SteamApi::indicateAchievementProgress(skillAchievementName(i),
                                                   static_cast<uint32_t>(value), 100)) {
            std::cerr << "error indicating steam progress for " << skillAchievementName(i)
                      << std::endl;
        }
        changed = true;
    }
    if (changed && !SteamApi::storeStats()) {
        std::cerr << "error calling SteamAPI_ISteamUserStats_StoreStats" << std::endl;
    }
}
