/*
 * Binds each answer class to its field table; AckMsg's table has no id() entry, NakMsg's starts
 * with one, and AckIdMsg's holds only ackedId.
 */
#include "net/msg/ack_msgs.h"

#include "net/msg/field_builders.h"

namespace {

using namespace field;

constexpr MsgField kAck[] = {
    text<&AckMsg::text>("text"),
};

constexpr MsgField kNak[] = {
    id(),
    text<&NakMsg::text>("text"),
};

constexpr MsgField kAckId[] = {
    u32<&AckIdMsg::ackedId>("ackedId"),
};

}  // namespace

FieldList AckMsg::fields() {
    return kAck;
}

FieldList NakMsg::fields() {
    return kNak;
}

FieldList AckIdMsg::fields() {
    return kAckId;
}
