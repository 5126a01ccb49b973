#pragma once

#include <cstdint>
#include <iosfwd>

#include "core/binary_data.h"
#include "net/msg/msg_fields.h"
#include "net/msg/owned_entity.h"

// The creatures that the add-entity, swing and cast-charge messages carry
// as nested records.
//
// Writing follows the town rule: a player whose town byte equals the
// message's viewer town travels as its record type 118 (Entity::getBinary),
// any other player as its visible record type 15 (Entity::getBaseBinary);
// an NPC as its record type 86. A message that owns no creature writes an
// empty record of type 0, which no reader accepts.
//
// The viewer town does not travel. A message that read a player record sets
// it so that packing the message again writes the record kind it read: the
// player's own town after a record of type 118 (or 16, 51), another town
// after one of type 15.

// The own player held by value, as its own-player record (type 51,
// Player::getOwnerBinary); read with Player::loadRecord, which takes the
// player record types 16, 118, 15 and 51. Two players are equal by
// Player::equals.
extern const NestedCodec kOwnPlayerCodec;
// The same for an own player a message owns (Owned<Player>, never null),
// so the message moves without copying the player.
extern const NestedCodec kOwnedOwnPlayerCodec;

// The record that the town rule picks; the player wins over the NPC.
[[nodiscard]] BinaryData creatureRecord(Player* player, Npc* npc, Town viewerTown);

// The viewer town under which the player packs back to a record of that type.
[[nodiscard]] Town viewerTownFor(const Player& player, uint64_t recordType);

// Equal when both hold the same kinds of creature with equal records, as
// the town rule writes them.
[[nodiscard]] bool sameCreatures(Player* playerA, Npc* npcA, Town townA, Player* playerB,
                                 Npc* npcB, Town townB);

// "Player(name)" and "Npc(id)" for the creatures held, or "none"; the name
// as printEscaped writes it.
void printCreatures(std::ostream& out, const Player* player, const Npc* npc);

// A new creature of a nested record: an Npc of a type-86 record
// (createNpcFromBinary; null when it cannot be made), a Player of any other
// (the Player record constructor, kept when it failed). ok tells whether
// the record was read.
[[nodiscard]] Entity* creatureFromRecord(BinaryData& record, bool* ok);
