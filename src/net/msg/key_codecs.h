#pragma once

#include "net/msg/msg_fields.h"

// The key records that messages carry nested: an AesKey (type 11, loaded
// from the nested record's payload whatever its type) and a PublicRsaKey
// (type 10, which its own load checks).
extern const NestedCodec kAesKeyCodec;
extern const NestedCodec kPublicRsaKeyCodec;
