#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

// The player's progress as Steam names it: six level achievements, sixteen
// skill statistics and sixteen skill achievements. Position i of the
// statistics, of the skill achievements and of kSkillStatSkills belong
// together.
inline constexpr size_t kLevelAchievements = 6;
inline constexpr size_t kSkillStats = 16;

// The API names in their fixed order: the level achievements, then the
// statistics, then the skill achievements.
extern const std::array<std::string, kLevelAchievements + 2 * kSkillStats> steamNameTable;

// Position 0..5, 0..15 and 0..15.
[[nodiscard]] const std::string& levelAchievementName(size_t position);
[[nodiscard]] const std::string& skillStatName(size_t position);
[[nodiscard]] const std::string& skillAchievementName(size_t position);

// The player's skill that each statistic reports: skill 7 has none, so the
// skills from 8 on sit one position lower.
inline constexpr std::array<uint32_t, kSkillStats> kSkillStatSkills{0, 1,  2,  3,  4,  5,  6,  8,
                                                                    9, 10, 11, 12, 13, 14, 15, 16};

// World entry, main thread, only when Steam is enabled: what Steam holds of
// each level achievement and statistic, into the entry of its position. A
// failed read prints "error getting <name>" and leaves its entry.
void readSteamProgress(std::array<bool, kLevelAchievements>& levelGot,
                       std::array<int32_t, kSkillStats>& statsReported);
