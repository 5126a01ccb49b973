#pragma once

#include <cstdint>
#include <string>

#include "net/msg/field_msg.h"

// The protocol's answers. The client only reads AckMsg and NakMsg, so they
// have no field-values constructor; it builds AckIdMsg for every message
// that carried an id.

// A positive answer with a text; no id on the wire.
class AckMsg : public FieldMsg<AckMsg, TYPE_ACK> {
public:
    AckMsg() = default;
    AckMsg(BinaryData& record, bool* ok) { readRecord(record, ok); }
    static FieldList fields();

    std::string text;
};

// A refusal: the id, then the reason, which some screens act on.
class NakMsg : public FieldMsg<NakMsg, TYPE_NAK> {
public:
    NakMsg() = default;
    NakMsg(BinaryData& record, bool* ok) { readRecord(record, ok); }
    static FieldList fields();

    std::string text;
};

// The receipt for one message that carried an id. Its own Msg::id is not on
// the wire: only ackedId travels.
class AckIdMsg : public FieldMsg<AckIdMsg, TYPE_ACK_ID> {
public:
    AckIdMsg() = default;
    explicit AckIdMsg(uint32_t acknowledged) : ackedId(acknowledged) {}
    static FieldList fields();

    uint32_t ackedId = 0;
};
