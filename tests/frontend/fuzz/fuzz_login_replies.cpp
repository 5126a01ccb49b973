// The login exchange's reply step and one cycle of the selection worker on
// arbitrary replies, without a socket.
//
// Input: a flags byte (bit 0: a start request is outstanding, bit 1: a
// logout is), then one byte naming the record's type, then its payload (the
// seeds of fuzz_messages have this form after the flags byte). Types 183
// and 184 stand for a datagram that did not decode: the rest is then the
// datagram as received, read as a plain record.
//
// Properties: a reply is a refusal only when its undecoded bytes are a nak
// and come from the server itself, and an acknowledgement only when it
// decoded as one; one cycle posts at most two jobs and stops the worker
// only at a hand-over.
#include <cstdint>
#include <memory>

#include "core/binary_data.h"
#include "core/timer.h"
#include "frontend/login_exchange.h"
#include "frontend/select_char_screen.h"
#include "frontend/selection_worker.h"
#include "gfx/camera.h"
#include "gfx/gl_window.h"
#include "net/crypto_support.h"
#include "net/msg_type.h"
#include "net/socket_log.h"
#include "net/udp_socket.h"
#include "support/fuzz/fuzz_check.h"
#include "support/fuzz/still_and_quiet.h"

namespace {

constexpr NetAddress kServer{0x0100007F, 11015};
constexpr NetAddress kStranger{0x0100007F, 11016};

// One selection screen for the whole run: no window on the screen, its
// mailbox emptied after every input.
struct Selection {
    ControlledTimer clock;
    Camera camera{&clock, 0.0, 0.0, 10.0};
    GlWindow window{&camera, &clock};
    SelectCharScreen screen{&camera, &window, nullptr};
};

Selection& selection() {
    static Selection* const made = [] {
        standStillAndQuiet();
        socketPrints = false;
        cryptoPrints = false;
        return new Selection;
    }();
    return *made;
}

bool undecoded(uint64_t type) {
    return type == TYPE_RSA_FAILURE || type == TYPE_DECRYPT_FAILURE;
}

void checkReplyStep(BinaryData record, BinaryData raw, const NetAddress& sender) {
    const uint64_t type = record.getType();
    const uint64_t rawType = raw.getType();
    const LoginReply reply = readLoginReply(record, raw, sender, kServer);
    switch (reply.kind) {
        case LoginReplyKind::Refusal:
        case LoginReplyKind::BadRefusal:
            FUZZ_CHECK(undecoded(type) && rawType == TYPE_NAK && sender == kServer);
            break;
        case LoginReplyKind::Ack:
        case LoginReplyKind::BadAck:
            FUZZ_CHECK(type == TYPE_RSA_LOGIN_ACK);
            break;
        case LoginReplyKind::Foreign:
            FUZZ_CHECK(undecoded(type));
            break;
        case LoginReplyKind::Silence:
            FUZZ_CHECK(!undecoded(type) && type != TYPE_RSA_LOGIN_ACK);
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) {
        return 0;
    }
    Selection& s = selection();
    const uint8_t flags = data[0];
    const uint8_t type = data[1];
    BinaryData record;
    BinaryData raw;
    if (undecoded(type)) {
        record = BinaryData(type);
        raw = BinaryData(data + 2, size - 2);
    } else {
        record = BinaryData(type, size - 2, data + 2);
    }

    checkReplyStep(record, raw, kServer);
    checkReplyStep(record, raw, kStranger);

    // The worker reads the AES layer: anything undecoded is a 184.
    if (type == TYPE_RSA_FAILURE) {
        record = BinaryData(TYPE_DECRYPT_FAILURE);
    }
    {
        const std::lock_guard lock(socketMutex);
        loginSocket.setPeerAddress(kServer);
    }
    s.screen.threadStop = false;
    s.screen.startSent = (flags & 1) != 0;
    s.screen.loggingOut = (flags & 2) != 0;
    const MainThreadMailbox::Run run = s.window.mailbox.beginRun(&s.screen);
    SelectionWorker worker(s.screen, run, SelectionTimes{});
    const bool goesOn = worker.cycle(record, raw, kServer);
    FUZZ_CHECK(goesOn || type == TYPE_AES_HANDOVER);
    FUZZ_CHECK(s.window.mailbox.queued() <= 2);
    s.window.mailbox.discardAll();
    return 0;
}
