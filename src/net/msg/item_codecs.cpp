/*
 * Defines the armor and weapon codecs. Each is built from four templates: write the id-only
 * record, load it through the piece's own load, compare id-only records, and print a short tag.
 */
#include "net/msg/item_codecs.h"

#include <ostream>

#include "world/armor.h"
#include "world/weapon.h"

namespace {

// object must be the address of a Piece, because nothing here checks its type.
template <class Piece>
const Piece& pieceAt(const void* object) {
    return *static_cast<const Piece*>(object);
}

template <class Piece>
void writePiece(const void* object, BinaryData& out) {
    out.appendData(pieceAt<Piece>(object).getIdBinary());
}

template <class Piece>
bool readPiece(void* object, BinaryData& record) {
    return static_cast<Piece*>(object)->load(record);
}

template <class Piece>
bool samePiece(const void* a, const void* b) {
    // Two pieces that differ only outside their id-only records compare as equal.
    return pieceAt<Piece>(a).getIdBinary() == pieceAt<Piece>(b).getIdBinary();
}

}  // namespace

const NestedCodec kArmorIdCodec = {
    "Armor",
    &writePiece<Armor>,
    &readPiece<Armor>,
    &samePiece<Armor>,
    [](std::ostream& out, const void* object) {
        const Armor& a = pieceAt<Armor>(object);
        // A piece that is not the male version gets a " female" suffix, as in "Armor(12 female)".
        out << "Armor(" << a.getArmorId() << (a.isMaleVersion() ? "" : " female") << ')';
    },
};

const NestedCodec kWeaponIdCodec = {
    "Weapon",
    &writePiece<Weapon>,
    &readPiece<Weapon>,
    &samePiece<Weapon>,
    [](std::ostream& out, const void* object) {
        out << "Weapon(" << pieceAt<Weapon>(object).getWeaponId() << ')';
    },
};
