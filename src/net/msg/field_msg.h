#pragma once

#include <cstdint>

#include "net/msg/msg_fields.h"

// What every message class whose wire form is a field list shares: its type
// number, pack, unpack and equality, all from Derived::fields(). It adds no
// data to Msg.
template <class Derived, uint32_t Type>
class FieldMsg : public Msg {
public:
    static constexpr uint32_t kType = Type;

    [[nodiscard]] uint32_t getType() const final { return Type; }
    [[nodiscard]] BinaryData pack() const final { return packFields(*this, Derived::fields()); }
    bool unpack(BinaryData& data) final { return unpackFields(*this, data, Derived::fields()); }

    // Every field equal, Msg::id only where it travels.
    [[nodiscard]] friend bool operator==(const Derived& a, const Derived& b) {
        return fieldsEqual(static_cast<const Msg*>(&a), static_cast<const Msg*>(&b),
                           Derived::fields());
    }

protected:
    FieldMsg() = default;

    // The constructor from a received record: the default state, then the
    // reads of unpack, whose result goes to ok.
    void readRecord(BinaryData& record, bool* ok) {
        const bool read = unpack(record);
        if (ok != nullptr) {
            *ok = read;
        }
    }
};
