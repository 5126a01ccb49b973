/*
 * Maps positions to the Steam names of the level achievements, skill statistics and skill
 * achievements, all held in one table in that order, and reads the player's current progress from
 * Steam. The three name functions offset into the shared table by the sizes of the groups before
 * theirs, and readSteamProgress uses the first two to query each achievement and statistic by its
 * position.
 */
#include "session/steam_stat_names.h"

#include <iostream>

#include "gfx/gl_window.h"
#include "platform/steam/steam_api.h"

// Steam's names, as the game's Steam configuration spells them (the long
// sword's achievement included).
const std::array<std::string, kLevelAchievements + 2 * kSkillStats> steamNameTable{
    "achievement_lvl20",
    "achievement_lvl50",
    "achievement_lvl80",
    "achievement_lvl100",
    "achievement_lvl120_warrior",
    "achievement_lvl120_magician",
    "stat_fist",
    "stat_shortsword",
    "stat_longsword",
    "stat_fencing",
    "stat_axe",
    "stat_bow",
    "stat_staff",
    "stat_magic",
    "stat_magicres",
    "stat_shield",
    "stat_poisonres",
    "stat_fishing",
    "stat_pretend",
    "stat_alchemy",
    "stat_manu",
    "stat_mining",
    "achievement_skill_fist",
    "achievement_skill_short_sword",
    "achievement_skill_longs_word",
    "achievement_skill_fencing",
    "achievement_skill_axe",
    "achievement_skill_archery",
    "achievement_skill_staff",
    "achievement_skill_magic",
    "achievement_skill_magic_resist",
    "achievement_skill_shield",
    "achievement_skill_poison_resist",
    "achievement_skill_fishing",
    "achievement_skill_pretend_corpse",
    "achievement_skill_alchemy",
    "achievement_skill_manu",
    "achievement_skill_mining",
};

const std::string& levelAchievementName(size_t position) {
    // at() checks only against the whole table, so position 6 here returns the first statistic's
    // name rather than throwing; only positions of 38 and above throw std::out_of_range.
    return steamNameTable.at(position);
}

const std::string& skillStatName(size_t position) {
    // Statistics follow the six level achievements: position 0 reads entry 6 and position 15 reads
    // entry 21.
    return steamNameTable.at(kLevelAchievements + position);
}

const std::string& skillAchievementName(size_t position) {
    // Skill achievements follow six level achievements and sixteen statistics: position 0 reads
    // entry 22 and position 15 reads entry 37, the table's last.
    return steamNameTable.at(kLevelAchievements + kSkillStats + position);
}

void readSteamProgress(std::array<bool, kLevelAchievements>& levelGot,
                       std::array<int32_t, kSkillStats>& statsReported) {
    // With Steam off, both arrays keep whatever the caller put in them.
    if (!steamEnabled()) {
        return;
    }
    for (size_t i = 0; i < levelGot.size(); ++i) {
        // A failed read only logs, and the loop goes on, so one unreadable name does not stop the
        // others from being read.
        if (!SteamApi::getAchievement(levelAchievementName(i), levelGot[i])) {
            std::cerr << "error getting " << levelAchievementName(i) << std::endl;
        }
    }
    for (size_t i = 0; i < statsReported.size(); ++i) {
        if (!SteamApi::getStatInt32(skillStatName(i), statsReported[i])) {
            std::cerr << "error getting " << skillStatName(i) << std::endl;
        }
    }
}
