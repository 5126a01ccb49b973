/*
 * Holds the field groups the player records share, each as an append function and a read function
 * that must visit the same fields in the same order. Readers write plain fields in place and set
 * derived values, such as the level and end times, only after a successful read. Times go out as
 * byte counts of minutes or seconds left and come back as end times from a now the caller passes
 * in. The templates statWords, effectEnds and eachQuestField list their fields once, so the writer
 * and the reader share a single order.
 */
#include "world/player_records_fields.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <iostream>

#include "world/item_record.h"
#include "world/record_times.h"
#include "world/saturating_cast.h"

namespace playerrecord {

namespace {

// The low 8 bits of a whole, non-negative count (minutes, seconds); 0 for
// anything else.
uint8_t lowByte(double whole) {
    // NaN, infinity and negative values give 0. Otherwise the count is reduced modulo 256 before
    // the cast, so the cast never overflows. Example: 300 gives 44.
    if (!std::isfinite(whole) || whole < 0.0) {
        return 0;
    }
    return static_cast<uint8_t>(static_cast<uint64_t>(std::fmod(whole, 256.0)));
}

// A value taken as an unsigned 16-bit number: truncated, then its low 16
// bits.
uint16_t asUnsigned16(double v) {
    // Saturating to int64 first keeps the cast defined for huge values, and the uint16 cast then
    // wraps. Example: 70000.7 truncates to 70000 and gives 4464.
    return static_cast<uint16_t>(saturatingCast<int64_t>(std::trunc(v)));
}

// The eight stat words in record order.
template <typename P>
auto statWords(P& p) {
    // This is record order, not declaration order; appendProgress and readProgress both use this
    // list.
    return std::array{&p.charisma,     &p.vitality, &p.dexterity,    &p.strength,
            &p.intelligence, &p.magic,    &p.contribution, &p.enemyKills};
}

// The twelve effect end times in record order.
template <typename P>
auto effectEnds(P& p) {
    return std::array{&p.protectionEnd, &p.poisonEnd,    &p.illusionEnd, &p.reversedMovementEnd,
            &p.effect21End,   &p.confusedEnd,  &p.effect24End, &p.heldEnd,
            &p.paralyzedEnd,  &p.pulseEnd,     &p.frozenEnd,   &p.invisibleEnd};
}

// Calls visit on each quest field in wire order: the two quest sets byte by
// byte interleaved, each active quest with its progress, the daily count
// and its stamp.
template <typename P, typename Visit>
void eachQuestField(P& p, Visit visit) {
    // For each byte position k, completed byte k is visited, then pending byte k.
    for (size_t k = 0; k < p.questsCompleted.size(); ++k) {
        visit(p.questsCompleted[k]);
        visit(p.questsPendingComplete[k]);
    }
    for (size_t k = 0; k < p.activeQuests.size(); ++k) {
        visit(p.activeQuests[k]);
        visit(p.questProgress[k]);
    }
    visit(p.dailyQuestCount);
    visit(p.dailyQuestMonth);
    visit(p.dailyQuestDay);
}

// Unlimited SP travels in whole minutes left, the light in minutes rounded
// to the nearest.
uint8_t unlimitedSpMinutes(const Player& p, double now) {
    // The negated test also makes a NaN end time give 0. Example: 179.9 s left truncates to 179 s,
    // which is 2 whole minutes.
    if (!(p.unlimitedSpEnd > now)) {
        return 0;
    }
    return lowByte(std::trunc(std::trunc(p.unlimitedSpEnd - now) / 60.0));
}

uint8_t lightMinutes(const Player& p, double now) {
    if (!(p.lightEnd > now)) {
        return 0;
    }
    // Adding 30 before dividing rounds to the nearest minute: 89 s gives 1 and 90 s gives 2.
    return lowByte(std::trunc((std::trunc(p.lightEnd - now) + 30.0) / 60.0));
}

// The level that the experience reaches on the experience table: the scan
// from level 2 up stops at the first level not reached.
uint16_t levelFor(uint64_t experience) {
    // Builds the table before reading it. experienceAt(next - 1) is used as the experience that
    // reaches level next. Example: if experienceAt(1) is 100, experience 99 stays at level 1 and
    // 100 reaches level 2. The result lies between 1 and maxLevel.
    Player::buildExperienceTable();
    const uint16_t top = Player::maxLevel();
    uint16_t level = 1;
    for (uint32_t next = 2; next <= top; ++next) {
        if (experience < Player::experienceAt(next - 1)) {
            break;
        }
        level = static_cast<uint16_t>(next);
    }
    return level;
}

}  // namespace

void appendLooks(BinaryData& b, const Player& p) {
    b.appendString(p.name);
    // Gender goes in bit 7, skin colour in bits 4-6 and underwear colour in bits 0-3. Each value
    // is masked so it cannot spill into its neighbour. Example: gender 1, skin 3, underwear 5
    // gives 0x80 | 0x30 | 0x05 = 0xB5.
    b.append(static_cast<uint8_t>(((p.gender & 1) << 7) | ((p.skinColour & 7) << 4) |
                                  (p.underwearColour & 15)));
    b.append(static_cast<uint8_t>(((p.hairStyle & 15) << 4) | (p.hairColour & 15)));
}

void readLooks(FieldReader& in, Player& p) {
    in.readString(p.name, kMaxText);
    uint8_t looks = 0;
    if (in.read(looks)) {
        // Gender comes back as 0 or 1 only, and the mask limits skin colour to 0..7.
        p.gender = looks >> 7;
        p.skinColour = (looks >> 4) & 7;
        p.underwearColour = looks & 15;
    }
    if (in.read(looks)) {
        p.hairStyle = looks >> 4;
        p.hairColour = looks & 15;
    }
}

void appendPlace(BinaryData& b, const Player& p) {
    b.append(p.auxValue);
    // A far move target must not make an undefined conversion: the tile
    // numbers saturate at the 16-bit range.
    b.append(saturatingCast<int16_t>(std::floor(p.position.x)));
    b.append(saturatingCast<int16_t>(std::floor(p.position.z)));
    // Facing goes as its raw float bits, so it reads back bit for bit.
    b.append(std::bit_cast<uint32_t>(p.facing));
}

void readPlace(FieldReader& in, Player& p) {
    in.read(p.auxValue);
    int16_t tile = 0;
    if (in.read(tile)) {
        // Only the tile goes on the wire, so reading puts the player at the tile's centre.
        // Example: x 12.9 is written as 12 and read back as 12.5; -0.2 floors to -1 and reads back
        // as -0.5.
        p.position.x = tile + 0.5;
    }
    if (in.read(tile)) {
        p.position.z = tile + 0.5;
    }
    uint32_t facingBits = 0;
    if (in.read(facingBits)) {
        p.facing = std::bit_cast<float>(facingBits);
    }
}

uint8_t flagsByte(const Player& p, bool bit6, bool bit7) {
    // Town is masked to 0..7 in bits 2-4, so larger town values lose their high bits.
    return static_cast<uint8_t>((p.battleMode ? 1 : 0) | (p.hostile ? 2 : 0) | ((p.town & 7) << 2) |
                                (p.isGuildMaster ? 0x20 : 0) | (bit6 ? 0x40 : 0) |
                                (bit7 ? 0x80 : 0));
}

// Bits 6 and 7 are left to the caller, since each record gives them its own meaning.
void applyFlags(Player& p, uint8_t flags) {
    p.battleMode = (flags & 1) != 0;
    p.hostile = (flags & 2) != 0;
    p.town = static_cast<Town>((flags >> 2) & 7);
    p.isGuildMaster = (flags & 0x20) != 0;
}

void appendEquipment(BinaryData& b, const Player& p) {
    for (const uint8_t index : p.equipment) {
        b.append(index);
    }
}

void readEquipment(FieldReader& in, Player& p) {
    for (uint8_t& index : p.equipment) {
        in.read(index);
    }
}

// Seconds the special skill still has to run since its timer started. Gives 0 when no duration is
// set or the duration has passed.
uint8_t specialSecondsLeft(const Player& p) {
    const double t = p.specialSkillTimer.getSeconds();
    const uint8_t s = p.specialSkillSeconds;
    if (s == 0 || !(s > t)) {
        return 0;
    }
    return lowByte(std::trunc(s - t));
}

uint8_t specialMinutes(const Player& p, uint32_t cap) {
    const double t = p.specialSkillTimer.getSeconds();
    const double s = p.specialSkillSeconds;
    // Minutes of cooldown left after activation, rounded up, capped at cap and reduced to a byte.
    // Example: with 61 s left, m is 61 and (61 + 59) / 60 gives 2.
    if (t >= s + kSpecialSkillCooldown) {
        return 0;
    }
    const uint32_t m = asUnsigned16(kSpecialSkillCooldown - t + s);
    return lowByte(std::min((m + 59) / 60, cap));
}

void appendProgress(BinaryData& b, const Player& p, double now, bool skillExperience) {
    b.append(p.experience);
    for (const uint16_t* stat : statWords(p)) {
        b.append(*stat);
    }
    b.append(p.hunger);
    b.append(p.criticalAttacks);
    b.append(unlimitedSpMinutes(p, now));
    b.append(lightMinutes(p, now));
    b.appendBytes(p.skills.data(), p.skills.size());
    // Only the full record carries skill experience. Both sides must pass the same flag, or every
    // later field shifts.
    if (skillExperience) {
        for (const uint16_t points : p.skillExperience) {
            b.append(points);
        }
    }
    b.append(p.selectedSkill);
    b.appendBytes(p.spells.data(), p.spells.size());
    b.append(p.hp);
    b.append(p.mp);
    b.append(p.sp);
}

void readProgress(FieldReader& in, Player& p, double now, bool skillExperience) {
    if (in.read(p.experience)) {
        // The level is derived from experience and never sent.
        p.level = levelFor(p.experience);
    }
    for (uint16_t* stat : statWords(p)) {
        in.read(*stat);
    }
    in.read(p.hunger);
    in.read(p.criticalAttacks);
    uint8_t minutes = 0;
    if (in.read(minutes)) {
        // Minute counts come back as end times from now, so the part of a minute that the writer
        // dropped or rounded is not restored.
        p.unlimitedSpEnd = now + 60.0 * minutes;
    }
    if (in.read(minutes)) {
        p.lightEnd = now + 60.0 * minutes;
    }
    for (uint8_t& skill : p.skills) {
        in.read(skill);
    }
    if (skillExperience) {
        for (uint16_t& points : p.skillExperience) {
            in.read(points);
        }
    }
    in.read(p.selectedSkill);
    for (uint8_t& bits : p.spells) {
        in.read(bits);
    }
    in.read(p.hp);
    in.read(p.mp);
    in.read(p.sp);
}

// Full is handled after the switch, so any value outside the listed ones also travels as the full
// record.
BinaryData itemRecord(const Item& item, ItemRecord kind) {
    switch (kind) {
        case ItemRecord::IdOnly:
            return item.getIdBinary();
        case ItemRecord::Normal:
            return item.getBinary();
        case ItemRecord::Full:
            break;
    }
    return item.getFullBinary();
}

// A failed nested read sets ok to false and returns null. Otherwise ok stays true only if it
// already was and the item loaded, so one bad item makes the whole result false.
std::unique_ptr<Item> readNestedItem(FieldReader& in, bool& ok) {
    BinaryData nested;
    if (!in.readNested(nested)) {
        ok = false;
        return nullptr;
    }
    bool itemOk = false;
    std::unique_ptr<Item> item = readItem(nested, itemOk);
    ok = ok && itemOk;
    return item;
}

void appendBag(BinaryData& b, const Player& p, ItemRecord kind) {
    // The count is taken before writing, so it names exactly the entries that follow.
    uint8_t count = 0;
    for (const auto& item : p.bag) {
        count += item != nullptr ? 1 : 0;
    }
    b.append(count);
    for (uint8_t index = 0; index < kBagSize; ++index) {
        if (const Item* item = p.bag[index].get()) {
            b.append(index);
            b.appendData(itemRecord(*item, kind));
        }
    }
}

bool readBagEntries(FieldReader& in, Player& p, uint8_t n, const char* duplicateText) {
    bool ok = true;
    // Returns at once when the index read fails, the index is out of range or the nested read
    // leaves the reader failed, since the bytes after cannot be placed. A null item while the
    // reader is still ok is skipped.
    for (uint8_t entry = 0; entry < n; ++entry) {
        uint8_t index = 0;
        if (!in.read(index)) {
            return false;
        }
        if (index >= kBagSize) {
            // Marks the reader failed, so the caller's in.ok() check also sees the error.
            in.fail();
            return false;
        }
        std::unique_ptr<Item> item = readNestedItem(in, ok);
        if (!in.ok()) {
            return false;
        }
        if (item == nullptr) {
            continue;
        }
        if (p.bag[index] != nullptr) {
            // The index goes out as it is, one raw byte.
            std::cerr << duplicateText << static_cast<char>(index) << '\n';
        }
        // A later entry for the same index replaces the earlier item.
        p.bag[index] = std::move(item);
    }
    return ok;
}

void appendEffects(BinaryData& b, const Player& p, double now) {
    b.append(static_cast<uint8_t>(p.protectionKind));
    // The twelve seconds-left bytes go out in effectEnds order.
    for (const double* end : effectEnds(p)) {
        b.append(recordSecondsLeft(*end, now));
    }
}

void readEffects(FieldReader& in, Player& p, double now) {
    uint8_t kind = 0;
    if (in.read(kind)) {
        p.protectionKind = kind;
    }
    for (double* end : effectEnds(p)) {
        uint8_t seconds = 0;
        if (in.read(seconds)) {
            *end = recordEndTime(seconds, now);
        }
    }
}

void appendQuestsAndChampion(BinaryData& b, const Player& p) {
    // The lambda is generic, so each field is appended at its own width.
    eachQuestField(p, [&b](const auto& field) { b.append(field); });
    b.append(static_cast<uint8_t>(p.isChampion ? 1 : 0));
}

void readQuestsAndChampion(FieldReader& in, Player& p, bool ok) {
    eachQuestField(p, [&in](auto& field) { in.read(field); });
    uint8_t champion = 0;
    in.read(champion);
    // The flag is set only when the whole record read well; any earlier error leaves it false.
    p.isChampion = ok && in.ok() && (champion & 1) != 0;
}

}  // namespace playerrecord
