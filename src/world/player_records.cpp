/*
 * Writes and reads the visible player record that others see and the protected record, which adds
 * the protection kind and the protection and poison seconds left. It also sends owner and full
 * records to their readers. Times travel as bytes of seconds left, taken against effectClock when
 * written and turned back into end times when read. Every load goes through dispatchRecord, which
 * rewinds first and restores effects after any type. loadRecord then calls the refreshModel
 * override, while the record constructor calls recompute and Entity::refreshModel.
 */
#include "world/player.h"

#include <iostream>

#include "world/player_records_fields.h"
#include "world/record_times.h"

namespace pr = playerrecord;

namespace {

// The visible record's fields: what other players see.
void appendVisible(BinaryData& b, const Player& p) {
    // The field order here must match readVisible exactly. getBinary appends its extra fields
    // after these.
    pr::appendLooks(b, p);
    b.appendString(p.guildName);
    b.append(p.partyId);
    b.append(pr::specialSecondsLeft(p));
    pr::appendPlace(b, p);
    b.append(pr::flagsByte(p, p.isAdminInvisible(), false));
    pr::appendEquipment(b, p);
    // Only alive-or-dead goes out, and a player pretending to be a corpse is sent as dead.
    b.append(static_cast<uint8_t>(!p.isDead() && !p.pretendingCorpse ? 1 : 0));
    // The count names exactly the entries that follow, so a worn slot whose
    // bag item is missing cannot put the reader out of step.
    uint8_t worn = 0;
    // Equipment holds bag indices. An index of kBagSize or more, or one naming an empty bag slot,
    // adds no entry.
    for (const uint8_t index : p.equipment) {
        worn += index < kBagSize && p.bag[index] != nullptr ? 1 : 0;
    }
    b.append(worn);
    for (const uint8_t index : p.equipment) {
        if (index >= kBagSize) {
            continue;
        }
        if (const Item* item = p.bag[index].get()) {
            b.append(index);
            b.appendData(item->getIdBinary());
        } else {
            std::cerr << "error null item during min " << static_cast<char>(index) << '\n';
        }
    }
    // Pulse, frozen and invisible end times go out in this order, matching the read loop in
    // readVisible.
    const double now = p.effectClock.getSeconds();
    for (const double end : {p.pulseEnd, p.frozenEnd, p.invisibleEnd}) {
        b.append(recordSecondsLeft(end, now));
    }
}

// Reads the visible record's fields; false when a read failed, a worn
// index was out of range or a worn item did not load.
bool readVisible(FieldReader& in, Player& p) {
    // The bag and warehouse are emptied first, so slots the record does not name keep nothing from
    // an earlier load.
    p.clearBag();
    p.clearWarehouse();
    pr::readLooks(in, p);
    in.readString(p.guildName, pr::kMaxText);
    in.read(p.partyId);
    if (in.read(p.specialSkillSeconds) && p.specialSkillSeconds != 0) {
        // The skill counts as just activated.
        p.specialSkillTimer.restart();
    }
    pr::readPlace(in, p);
    uint8_t flags = 0;
    if (in.read(flags)) {
        pr::applyFlags(p, flags);
        // Bit 6 is the admin-invisible bit that appendVisible sets from isAdminInvisible;
        // appendVisible writes bit 7 as 0.
        p.adminInvisible = (flags & 0x40) != 0;
    }
    pr::readEquipment(in, p);
    uint8_t alive = 0;
    if (in.read(alive)) {
        // Others' HP is not sent: 1 alive, 0 dead.
        p.hp = alive;
        if (alive == 0) {
            p.setDeadPose();
        }
    }
    uint8_t worn = 0;
    // worn counts the entries that follow, not the equipment slots, matching the count the writer
    // sends.
    const bool ok = in.read(worn) &&
                    pr::readBagEntries(in, p, worn, "mrxed multiple items for idx ");
    const double now = p.effectClock.getSeconds();
    for (double* end : {&p.pulseEnd, &p.frozenEnd, &p.invisibleEnd}) {
        uint8_t seconds = 0;
        if (in.read(seconds)) {
            *end = recordEndTime(seconds, now);
        }
    }
    return ok && in.ok();
}

}  // namespace

// Delegates to the default constructor, then loads whatever record type it is given, and ok
// reports that load. recompute runs before the model rebuild, and the base Entity::refreshModel is
// called directly.
Player::Player(BinaryData& record, bool& ok) : Player() {
    ok = dispatchRecord(record);
    recompute();
    Entity::refreshModel();
}

BinaryData Player::getBaseBinary() {
    BinaryData b(static_cast<uint32_t>(PlayerVisibleRecordType));
    appendVisible(b, *this);
    return b;
}

// Extends the visible record by changing its type and appending three bytes. A protected record
// therefore starts with the visible fields, and load can reuse readVisible.
BinaryData Player::getBinary() {
    BinaryData b = getBaseBinary();
    b.setType(static_cast<uint32_t>(PlayerProtectedRecordType));
    const double now = effectClock.getSeconds();
    b.append(static_cast<uint8_t>(protectionKind));
    b.append(recordSecondsLeft(protectionEnd, now));
    b.append(recordSecondsLeft(poisonEnd, now));
    return b;
}

bool Player::loadBase(BinaryData& record) {
    FieldReader in(record);
    return readVisible(in, *this);
}

// One byte variable serves all three fields, and each field is applied only when its own read
// succeeds.
bool Player::load(BinaryData& record) {
    FieldReader in(record);
    const bool ok = readVisible(in, *this);
    const double now = effectClock.getSeconds();
    uint8_t value = 0;
    if (in.read(value)) {
        protectionKind = value;
    }
    if (in.read(value)) {
        protectionEnd = recordEndTime(value, now);
    }
    if (in.read(value)) {
        poisonEnd = recordEndTime(value, now);
    }
    return ok && in.ok();
}

bool Player::loadRecord(BinaryData& record) {
    const bool ok = dispatchRecord(record);
    refreshModel();
    return ok;
}

// Rewinds, so a record that was already read or written is parsed from its start. An unknown type
// prints an error and returns false, yet restoreEffects still runs.
bool Player::dispatchRecord(BinaryData& record) {
    record.rewind();
    bool ok = false;
    switch (record.getType()) {
        case PlayerFullRecordType:
            ok = loadFull(record);
            break;
        case PlayerProtectedRecordType:
            ok = load(record);
            break;
        case PlayerVisibleRecordType:
            ok = loadBase(record);
            break;
        case PlayerOwnerRecordType:
            ok = loadOwner(record);
            break;
        default:
            std::cerr << "Player error, unknown binary " << record.getType() << '\n';
            break;
    }
    restoreEffects();
    return ok;
}
