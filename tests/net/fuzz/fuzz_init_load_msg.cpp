// InitLoadMsg::unpack on arbitrary records.
//
// Input: one mode byte, then the bytes. Mode bit 0 set: the bytes are the
// payload of a record of the message's type; clear: they are a serialised
// record of any type (header included), adopted as received. A message that
// unpacks is packed again; that record must unpack to the same fields.
#include <cstdint>

#include "net/msg/init_load_msg.h"
#include "net/msg_type.h"
#include "support/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    BinaryData record = (data[0] & 1) != 0 ? BinaryData(TYPE_INIT_LOAD, size - 1, data + 1)
                                           : BinaryData(data + 1, size - 1);
    InitLoadMsg msg;
    if (!msg.unpack(record)) {
        return 0;
    }
    FUZZ_CHECK(msg.text.size() <= 100);
    BinaryData packed = msg.pack();
    InitLoadMsg back;
    FUZZ_CHECK(back.unpack(packed));
    FUZZ_CHECK(back.versionMajor == msg.versionMajor && back.versionMinor == msg.versionMinor &&
               back.versionPatch == msg.versionPatch && back.text == msg.text &&
               back.loaded == msg.loaded && back.steamId == msg.steamId);
    return 0;
}
