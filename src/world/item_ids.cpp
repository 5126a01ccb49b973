/*
 * Walks item, armour and weapon ids one step at a time, in place, and returns the same reference
 * so calls chain like a prefix operator. Item ids clamp at both ends. Armour and weapon ids wrap
 * inside the ranges of kArmorIdRanges and kWeaponIdRanges, and ids beyond the last known id fall
 * back to a fixed id after a message.
 */
#include "world/item_ids.h"

#include <iostream>

#include "world/armor_info.h"
#include "world/item_info.h"
#include "world/weapon_info.h"

namespace {

constexpr int32_t kArmorFallbackId = 3000;
constexpr int32_t kLastArmorId = 6004;
constexpr int32_t kLastWeaponId = 6027;

}  // namespace

int32_t& nextItemId(int32_t& id) {
    // Clamped, not wrapped: 196 stays 196.
    id = id >= kItemCount - 1 ? kItemCount - 1 : id + 1;
    return id;
}

int32_t& previousItemId(int32_t& id) {
    id = id <= 0 ? 0 : id - 1;
    return id;
}

int32_t& nextArmorId(int32_t& id) {
    // A group's last id is checked before the plain step, so it wraps to that group's first id
    // instead of running into the next group.
    for (const ArmorIdRange& range : kArmorIdRanges) {
        if (id == range.last) {
            id = range.first;
            return id;
        }
    }
    if (id > kLastArmorId) {
        std::cerr << "unable to ++ armor " << id << '\n';
        id = kArmorFallbackId;
    } else {
        ++id;
    }
    return id;
}

int32_t& previousArmorId(int32_t& id) {
    for (const ArmorIdRange& range : kArmorIdRanges) {
        if (id == range.first) {
            id = range.last;
            return id;
        }
    }
    if (id <= 0) {
        std::cerr << "unable to -- armor " << id << '\n';
        id = kArmorFallbackId;
    } else {
        --id;
    }
    return id;
}

int32_t& nextWeaponId(int32_t& id) {
    for (size_t i = 0; i < kWeaponIdRanges.size(); ++i) {
        if (id == kWeaponIdRanges[i].last) {
            // The modulo turns the last range's last id into the first range's first id, which
            // closes the cycle.
            id = kWeaponIdRanges[(i + 1) % kWeaponIdRanges.size()].first;
            return id;
        }
    }
    if (id > kLastWeaponId) {
        std::cerr << "unable to ++ weapon " << id << '\n';
        id = kBareHandWeaponId;
    } else {
        ++id;
    }
    return id;
}

int32_t& previousWeaponId(int32_t& id) {
    for (size_t i = 0; i < kWeaponIdRanges.size(); ++i) {
        if (id == kWeaponIdRanges[i].first) {
            // Adding the size before subtracting 1 keeps the index from going below zero, so i = 0
            // selects the last range.
            const size_t before = (i + kWeaponIdRanges.size() - 1) % kWeaponIdRanges.size();
            id = kWeaponIdRanges[before].last;
            return id;
        }
    }
    if (id > kLastWeaponId) {
        std::cerr << "unable to -- weapon " << id << '\n';
        id = kBareHandWeaponId;
        return id;
    }
    // Ids between groups belong to the next group up; the bare hand is left
    // out, so the lowest result is 2.
    for (const WeaponIdRange& range : kWeaponIdRanges) {
        // The first range that is not the bare hand and whose last id is at least id takes the id:
        // an id at or below that range's first id becomes the first id, and any other id drops by
        // one.
        if (range.group != WeaponGroup::BareHand && id <= range.last) {
            id = id <= range.first ? range.first : id - 1;
            break;
        }
    }
    return id;
}
