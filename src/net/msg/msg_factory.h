#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>

#include "net/msg.h"
#include "net/msg/msg_fields.h"

// What the message layer knows of each built class: how to make one in its
// receiving state, copy one, and walk its fields.
struct MsgClass {
    uint32_t type;
    const char* name;
    std::unique_ptr<Msg> (*create)();
    std::unique_ptr<Msg> (*copy)(const Msg& msg);
    FieldList (*fields)();
};

// The default receiving object of a message type, ready for unpack; null
// for reserved and unused numbers, record types of other subsystems and
// unknown numbers.
[[nodiscard]] std::unique_ptr<Msg> createMsg(uint32_t type);
// The class of a type number; null where createMsg gives null.
[[nodiscard]] const MsgClass* msgClassOf(uint32_t type);
// Every built class, by ascending type number.
[[nodiscard]] std::span<const MsgClass> msgClasses();

// Same class and every field equal.
[[nodiscard]] bool sameMsg(const Msg& a, const Msg& b);

// The class name and its fields, "AesPopupMsg{id=3 text=\"...\"}". Passwords,
// e-mail, the secret question and answer, tickets and session keys print as
// "(hidden)".
std::ostream& operator<<(std::ostream& out, const Msg& msg);
