#pragma once

#include <gtest/gtest.h>

#include "core/binary_data.h"
#include "net/aes_key.h"
#include "net/socket.h"

// The next message on the AES layer, read as an M: a test failure when
// nothing of that type arrives within the time or it does not unpack.
template <class M>
M receiveAes(Socket& socket, const AesKey& key, double seconds = 5.0) {
    BinaryData record = socket.rxAesWithTimeout(key, seconds);
    M m;
    EXPECT_EQ(record.getType(), M::kType);
    EXPECT_TRUE(m.unpack(record));
    return m;
}
