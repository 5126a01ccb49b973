/*
 * Writes and reads the owner and full player records, built from the shared playerrecord field
 * groups plus fields only these two records carry. Beyond the visible fields, the owner record
 * carries special minutes, admin and invisibility bits, progress, the bag, effects and quests. The
 * full record adds reputation, bonus flags, record text, three minute timers, a status byte, skill
 * experience, full item records, the warehouse, and the protection and poison values. Each loader
 * clears the bag and warehouse, then reads in exactly the order its writer appended. loadFull then
 * takes off equipment that the loaded bag cannot support.
 */
#include "world/player.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "world/armor.h"
#include "world/player_records_fields.h"
#include "world/saturating_cast.h"
#include "world/weapon.h"

namespace pr = playerrecord;

namespace {

// The longest special-skill cooldown the full record carries, in minutes.
constexpr uint32_t kFullSpecialMinutesCap = 30;
// The hour countdown never reports more than 60 minutes.
constexpr uint8_t kHourMinutesCap = 60;
// The minutes timer is reported up to the largest byte value.
constexpr uint8_t kElapsedMinutesCap = 255;

// Minutes left of the one-hour countdown, rounded up; 0 when it ran out.
uint8_t hourMinutes(const Player& p) {
    // More than an hour elapsed gives 0. Example: after 3000 s, 600 s are left, which is 10
    // minutes; after 3599.5 s, the 0.5 s left truncates to 0 minutes.
    const double t = p.hourTimer.getSeconds();
    if (t > 3600.0) {
        return 0;
    }
    const auto m = static_cast<uint16_t>(saturatingCast<int64_t>(std::trunc(3600.0 - t)));
    return static_cast<uint8_t>(std::min<uint32_t>((m + 59u) / 60u, kHourMinutesCap));
}

// Whole minutes on the minutes timer, at most 255.
uint8_t elapsedMinutes(const Player& p) {
    // The negated test turns NaN and negative times into 0.
    const double minutes = std::trunc(p.minutesTimer.getSeconds() / 60.0);
    if (!(minutes >= 0.0)) {
        return 0;
    }
    return minutes < kElapsedMinutesCap ? static_cast<uint8_t>(minutes) : kElapsedMinutesCap;
}

// The status byte: 0 while the administrator status is off; else bit 0,
// the three administrator flags for an administrator, and invisibility.
uint8_t statusByte(const Player& p) {
    if (p.adminStatusOff) {
        return 0;
    }
    // Bit 0 marks the status as on. Invisibility in bit 4 is added for any player, admin or not.
    uint8_t status = 1;
    if (p.isAdmin) {
        status |= static_cast<uint8_t>((p.adminFlag1 ? 2 : 0) | (p.adminFlag2 ? 4 : 0) |
                                       (p.adminFlag3 ? 8 : 0));
    }
    return static_cast<uint8_t>(status | (p.isAdminInvisible() ? 0x10 : 0));
}

void applyStatus(Player& p, uint8_t status) {
    // Invisible only when both bit 4 and bit 0 are set, so a status that is off never reads as
    // invisible.
    p.adminInvisible = (status & 0x11) == 0x11;
    p.adminStatusOff = (status & 1) == 0;
    p.adminFlag1 = (status & 2) != 0;
    p.adminFlag2 = (status & 4) != 0;
    p.adminFlag3 = (status & 8) != 0;
}

// The state used when the record ends before the status byte: status off and every flag clear.
void clearStatus(Player& p) {
    p.adminInvisible = false;
    p.adminFlag1 = false;
    p.adminFlag2 = false;
    p.adminFlag3 = false;
    p.adminStatusOff = true;
}

// The warehouse entries in order. No entry is sized from the count, and an
// entry that gives no item is left out (the result is then false).
bool readWarehouse(FieldReader& in, Player& p) {
    // The loop also stops as soon as the reader fails, so a large count on a short record reads
    // nothing further.
    uint16_t count = 0;
    if (!in.read(count)) {
        return false;
    }
    bool ok = true;
    for (uint32_t entry = 0; entry < count && in.ok(); ++entry) {
        if (std::unique_ptr<Item> item = pr::readNestedItem(in, ok)) {
            p.warehouse.push_back(std::move(item));
        }
    }
    return ok;
}

void appendWarehouse(BinaryData& b, const Player& p) {
    // The count names exactly the entries that follow.
    const auto count = static_cast<uint16_t>(
        std::min<uint64_t>(std::count_if(p.warehouse.begin(), p.warehouse.end(),
                                         [](const auto& item) { return item != nullptr; }),
                           std::numeric_limits<uint16_t>::max()));
    // At most 65535 entries go out, and the written counter stops the loop from exceeding the
    // count it sent.
    b.append(count);
    uint16_t written = 0;
    for (const auto& item : p.warehouse) {
        if (item != nullptr && written < count) {
            b.appendData(item->getFullBinary());
            ++written;
        }
    }
}

// A worn piece that is missing, of the wrong class or broken comes off.
void dropUnwearable(Player& p) {
    // Covers EquipSlot values from Chest through Weapon, and equipment is indexed by slot minus
    // one.
    for (auto slot = static_cast<uint32_t>(EquipSlot::Chest);
         slot <= static_cast<uint32_t>(EquipSlot::Weapon); ++slot) {
        const uint8_t index = p.equipment[slot - 1];
        if (index == kNoBagSlot) {
            continue;
        }
        const Item* item = index < kBagSize ? p.bag[index].get() : nullptr;
        // The weapon slot needs a Weapon and every other slot needs an Armor. A null item fails
        // both casts, and the short-circuit keeps getEndurance from being called on it.
        const bool wearable = slot == static_cast<uint32_t>(EquipSlot::Weapon)
                                  ? dynamic_cast<const Weapon*>(item) != nullptr
                                  : dynamic_cast<const Armor*>(item) != nullptr;
        if (!wearable || item->getEndurance() == 0) {
            p.unequip(slot);
        }
    }
}

}  // namespace

BinaryData Player::getOwnerBinary() {
    const double now = effectClock.getSeconds();
    BinaryData b(static_cast<uint32_t>(PlayerOwnerRecordType));
    pr::appendLooks(b, *this);
    b.appendString(guildName);
    // The owner record's special minutes have no cap beyond the byte reduction in specialMinutes.
    b.append(pr::specialMinutes(*this, std::numeric_limits<uint32_t>::max()));
    b.append(partyId);
    b.append(pr::specialSecondsLeft(*this));
    pr::appendPlace(b, *this);
    // Bit 6 carries isAdmin and bit 7 invisibility, and loadOwner reads them back the same way.
    b.append(pr::flagsByte(*this, isAdmin, isAdminInvisible()));
    pr::appendEquipment(b, *this);
    pr::appendProgress(b, *this, now, false);
    pr::appendBag(b, *this, pr::ItemRecord::Normal);
    pr::appendEffects(b, *this, now);
    pr::appendQuestsAndChampion(b, *this);
    return b;
}

BinaryData Player::getFullBinary() {
    const double now = effectClock.getSeconds();
    BinaryData b(static_cast<uint32_t>(PlayerFullRecordType));
    pr::appendLooks(b, *this);
    b.append(reputation);
    b.append(bonusFlags);
    b.appendString(recordText);
    b.appendString(guildName);
    b.append(hourMinutes(*this));
    // Capped at 30 minutes here, where the owner record has no cap.
    b.append(pr::specialMinutes(*this, kFullSpecialMinutesCap));
    b.append(elapsedMinutes(*this));
    pr::appendPlace(b, *this);
    // Here bit 6 is statusFlag and bit 7 is isAdmin, the reverse of the owner record's use of
    // these bits.
    b.append(pr::flagsByte(*this, statusFlag, isAdmin));
    b.append(statusByte(*this));
    pr::appendEquipment(b, *this);
    pr::appendProgress(b, *this, now, true);
    pr::appendBag(b, *this, pr::ItemRecord::Full);
    appendWarehouse(b, *this);
    b.append(protectionValue);
    b.append(poisonValue);
    pr::appendEffects(b, *this, now);
    pr::appendQuestsAndChampion(b, *this);
    return b;
}

bool Player::loadOwner(BinaryData& record) {
    const double now = effectClock.getSeconds();
    FieldReader in(record);
    clearBag();
    clearWarehouse();
    pr::readLooks(in, *this);
    in.readString(guildName, pr::kMaxText);
    uint8_t minutes = 0;
    in.read(minutes);
    in.read(partyId);
    in.read(specialSkillSeconds);
    // A running skill restarts its timer. Otherwise the timer is set so the cooldown has the sent
    // minutes left; for example, 2 minutes sets it to kSpecialSkillCooldown - 120.
    if (in.ok()) {
        if (specialSkillSeconds != 0) {
            specialSkillTimer.restart();
        } else {
            specialSkillTimer.setSeconds(kSpecialSkillCooldown - 60.0 * minutes);
        }
    }
    pr::readPlace(in, *this);
    uint8_t flags = 0;
    if (in.read(flags)) {
        pr::applyFlags(*this, flags);
        isAdmin = (flags & 0x40) != 0;
        adminInvisible = (flags & 0x80) != 0;
    }
    pr::readEquipment(in, *this);
    pr::readProgress(in, *this, now, false);
    uint8_t count = 0;
    const bool ok =
        in.read(count) && pr::readBagEntries(in, *this, count, "orxed multiple items for idx ");
    pr::readEffects(in, *this, now);
    pr::readQuestsAndChampion(in, *this, ok);
    return ok && in.ok();
}

bool Player::loadFull(BinaryData& record) {
    const double now = effectClock.getSeconds();
    FieldReader in(record);
    clearBag();
    clearWarehouse();
    pr::readLooks(in, *this);
    in.read(reputation);
    in.read(bonusFlags);
    in.readString(recordText, pr::kMaxText);
    in.readString(guildName, pr::kMaxText);
    // A minute byte counts only when every read up to it succeeded.
    uint8_t minutes = 0;
    if (in.read(minutes)) {
        // Sets the elapsed time so that hourMinutes gives back the same count. Example: 10 minutes
        // sets 3000 s elapsed.
        hourTimer.setSeconds(3600.0 - 60.0 * minutes);
    }
    // The full record carries no running skill, so the skill always loads as inactive and only its
    // cooldown is restored.
    specialSkillSeconds = 0;
    if (in.read(minutes)) {
        specialSkillTimer.setSeconds(kSpecialSkillCooldown - 60.0 * minutes);
    }
    if (in.read(minutes)) {
        minutesTimer.setSeconds(60.0 * minutes);
    }
    pr::readPlace(in, *this);
    // The flags and status count only on a record read well up to them;
    // otherwise the player is plain: no stance, town or rank, status off.
    uint8_t flags = 0;
    const bool flagsRead = in.read(flags);
    // On a failed read, applying 0 resets stance, hostility, town and guild master instead of
    // keeping the old values.
    pr::applyFlags(*this, flagsRead ? flags : 0);
    statusFlag = flagsRead && (flags & 0x40) != 0;
    isAdmin = flagsRead && (flags & 0x80) != 0;
    uint8_t status = 0;
    if (in.read(status)) {
        applyStatus(*this, status);
    } else {
        clearStatus(*this);
    }
    pr::readEquipment(in, *this);
    pr::readProgress(in, *this, now, true);
    uint8_t count = 0;
    bool ok = in.read(count) && pr::readBagEntries(in, *this, count, "rxed multiple items for idx ");
    // The warehouse is read first in this expression, so a bag failure cannot short-circuit it and
    // the bytes after it stay in step.
    ok = readWarehouse(in, *this) && ok;
    in.read(protectionValue);
    in.read(poisonValue);
    pr::readEffects(in, *this, now);
    // Runs once both the bag and the equipment are loaded, since it checks worn indices against
    // the bag's items.
    dropUnwearable(*this);
    // ok includes the bag and warehouse results, so one bad item also leaves the champion flag
    // false.
    pr::readQuestsAndChampion(in, *this, ok);
    return ok && in.ok();
}
