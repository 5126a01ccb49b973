#pragma once

#include <cstdint>

#include "core/binary_data.h"
#include "net/msg_type.h"

// Base of every protocol message: it packs itself into one record whose type
// is its type number and fills itself back from one. Messages are plain
// values with no reference to a socket or a screen.
class Msg {
public:
    Msg() = default;
    Msg(const Msg&) = default;
    Msg& operator=(const Msg&) = default;
    virtual ~Msg() = default;

    // The class's fixed type number, the type of the record pack writes.
    [[nodiscard]] virtual uint32_t getType() const = 0;
    // A new record: the message's fields in their wire order.
    [[nodiscard]] virtual BinaryData pack() const = 0;
    // Rewinds data, checks its type and reads every field; false when any
    // read failed (the caller then drops the message).
    virtual bool unpack(BinaryData& data) = 0;

    // Sequence number stamped by the game session's send; 0 until then.
    uint32_t id = 0;
};
