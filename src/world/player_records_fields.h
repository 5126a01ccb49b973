#pragma once

#include <cstdint>
#include <memory>

#include "core/binary_data.h"
#include "world/field_reader.h"
#include "world/player.h"

// The field groups that the player records share, each written and read in
// wire order. Used only by the player record writers and readers.
namespace playerrecord {

// Longest name, guild or record text a reader accepts.
inline constexpr uint64_t kMaxText = 100;

// Which of its records an item travels as.
enum class ItemRecord : uint8_t { IdOnly, Normal, Full };
[[nodiscard]] BinaryData itemRecord(const Item& item, ItemRecord kind);

// Name and the two appearance bytes (the start of every record).
void appendLooks(BinaryData& b, const Player& p);
void readLooks(FieldReader& in, Player& p);

// Aux value, tile position and facing.
void appendPlace(BinaryData& b, const Player& p);
void readPlace(FieldReader& in, Player& p);

// The flags byte: stance, hostility, town and guild master in bits 0-5,
// the two record-specific bits 6 and 7 given by the caller.
[[nodiscard]] uint8_t flagsByte(const Player& p, bool bit6, bool bit7);
void applyFlags(Player& p, uint8_t flags);

// The eight equipment bytes, as they are.
void appendEquipment(BinaryData& b, const Player& p);
void readEquipment(FieldReader& in, Player& p);

// Special-skill seconds left and special minutes (capped at `cap`), as the
// records carry them.
[[nodiscard]] uint8_t specialSecondsLeft(const Player& p);
[[nodiscard]] uint8_t specialMinutes(const Player& p, uint32_t cap);

// Experience to vitals of the owner and full records: experience, the eight
// stat words, hunger, critical attacks, unlimited-SP and light minutes,
// skills (with skill experience in the full record), selected skill,
// spells, HP, MP and SP. Reading experience sets the level from it.
void appendProgress(BinaryData& b, const Player& p, double now, bool skillExperience);
void readProgress(FieldReader& in, Player& p, double now, bool skillExperience);

// The next nested item record as an item, null when it names no item
// class or cannot be read (the reading then ends). `ok` turns false unless
// the item loaded whole.
[[nodiscard]] std::unique_ptr<Item> readNestedItem(FieldReader& in, bool& ok);

// A count byte and the occupied bag slots in index order, each its index
// and the item's record.
void appendBag(BinaryData& b, const Player& p, ItemRecord kind);
// n entries of (index, nested item record) into the bag. False for an
// index of 50 or more (which also ends the reading: what follows cannot be
// placed) and for an item that did not load; a duplicate index replaces
// the slot's item and prints `duplicateText` with the raw index byte.
[[nodiscard]] bool readBagEntries(FieldReader& in, Player& p, uint8_t n,
                                  const char* duplicateText);

// Protection kind and the twelve effect seconds-left bytes.
void appendEffects(BinaryData& b, const Player& p, double now);
void readEffects(FieldReader& in, Player& p, double now);

// Quest sets, active quests, the daily count and stamp, and the champion
// byte. The champion flag is set only when `ok` (the record's result so
// far) holds and every read succeeded, its own included.
void appendQuestsAndChampion(BinaryData& b, const Player& p);
void readQuestsAndChampion(FieldReader& in, Player& p, bool ok);

}  // namespace playerrecord
