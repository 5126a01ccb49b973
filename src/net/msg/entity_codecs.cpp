/*
 * Copies, encodes, compares, prints and rebuilds the creatures that messages carry as nested
 * records. kOwnedOwnPlayerCodec unwraps its Owned<Player> and defers to kOwnPlayerCodec, so both
 * write one form. creatureRecord applies the town rule, viewerTownFor inverts it, and
 * sameCreatures compares through it.
 */
#include "net/msg/entity_codecs.h"

#include <ostream>

Player* copyOf(const Player& player) {
    return new Player(player);
}

Npc* copyOf(const Npc& npc) {
    return npc.clone();
}

Entity* copyOf(const Entity& entity) {
    if (const auto* npc = dynamic_cast<const Npc*>(&entity)) {
        return copyOf(*npc);
    }
    // Anything that is not an Npc must be a Player; any other Entity type makes this reference
    // cast throw std::bad_cast.
    return copyOf(dynamic_cast<const Player&>(entity));
}

const NestedCodec kOwnPlayerCodec = {
    "owner51",
    [](const void* object, BinaryData& out) {
        // The writer is not const; it does not change the player.
        out.appendData(const_cast<Player*>(static_cast<const Player*>(object))->getOwnerBinary());
    },
    [](void* object, BinaryData& record) { return static_cast<Player*>(object)->loadRecord(record); },
    [](const void* a, const void* b) {
        return static_cast<const Player*>(a)->equals(*static_cast<const Player*>(b));
    },
    [](std::ostream& out, const void* object) {
        out << "Player(";
        printEscaped(out, static_cast<const Player*>(object)->getName());
        out << ')';
    },
};

namespace {
const Player& ownedPlayer(const void* object) {
    // Two dereferences: first the pointer to the Owned, then the Owned to its Player, which the
    // header keeps non-null.
    return **static_cast<const Owned<Player>*>(object);
}
}  // namespace

const NestedCodec kOwnedOwnPlayerCodec = {
    "owner51",
    [](const void* object, BinaryData& out) {
        kOwnPlayerCodec.write(&ownedPlayer(object), out);
    },
    [](void* object, BinaryData& record) {
        return kOwnPlayerCodec.read(&**static_cast<Owned<Player>*>(object), record);
    },
    [](const void* a, const void* b) {
        return kOwnPlayerCodec.equal(&ownedPlayer(a), &ownedPlayer(b));
    },
    [](std::ostream& out, const void* object) { kOwnPlayerCodec.print(out, &ownedPlayer(object)); },
};

BinaryData creatureRecord(Player* player, Npc* npc, Town viewerTown) {
    if (player != nullptr) {
        return player->town == viewerTown ? player->getBinary() : player->getBaseBinary();
    }
    if (npc != nullptr) {
        return npc->getBaseBinary();
    }
    return BinaryData();
}

Town viewerTownFor(const Player& player, uint64_t recordType) {
    // For a visible record the viewer town is one past the player's, so creatureRecord picks
    // getBaseBinary; for example, town 3 gives viewer 4, which does not match. Any other type
    // yields the own town, so getBinary is picked.
    return recordType == PlayerVisibleRecordType ? static_cast<Town>(player.town + 1)
                                                 : player.town;
}

bool sameCreatures(Player* playerA, Npc* npcA, Town townA, Player* playerB, Npc* npcB,
                   Town townB) {
    // Presence must match first. The player and NPC records then compare separately; a creature
    // absent on both sides gives two empty records, which are equal.
    if ((playerA == nullptr) != (playerB == nullptr) || (npcA == nullptr) != (npcB == nullptr)) {
        return false;
    }
    return creatureRecord(playerA, nullptr, townA) == creatureRecord(playerB, nullptr, townB) &&
           creatureRecord(nullptr, npcA, townA) == creatureRecord(nullptr, npcB, townB);
}

void printCreatures(std::ostream& out, const Player* player, const Npc* npc) {
    if (player == nullptr && npc == nullptr) {
        out << "none";
    }
    if (player != nullptr) {
        out << "Player(";
        printEscaped(out, player->getName());
        out << ')';
    }
    if (npc != nullptr) {
        // The space appears only after a printed player, so a player with NPC 7 prints the player
        // part, a space, then Npc(7).
        out << (player != nullptr ? " " : "") << "Npc(" << npc->npcId << ')';
    }
}

Entity* creatureFromRecord(BinaryData& record, bool* ok) {
    if (record.getType() == NpcRecordType) {
        Npc* npc = createNpcFromBinary(record);
        *ok = npc != nullptr;
        return npc;
    }
    bool loaded = false;
    // The player is returned even when loaded is false, so the caller owns it in both outcomes.
    auto* player = new Player(record, loaded);
    *ok = loaded;
    return player;
}
