// Cost of the message layer's field lists against hand-written BinaryData
// code that writes and reads the same bytes: pack + unpack of
// AesChatDistributeMsg (strings and small numbers) and AesHandoverMsg (the
// low-byte-first port and an f32). Prints the ratios after the runs.

#include <benchmark/benchmark.h>

#include <string>

#include "field_list_ratios.h"
#include "net/msg/connection_msgs.h"
#include "net/msg/login_msgs.h"

namespace {

// The constructor's arguments are passed positionally, so which text or number lands in which
// field is set by AesChatDistributeMsg's constructor; handWrittenChat reads them back by name.
const AesChatDistributeMsg kChat(std::string(24, 'a'), std::string(40, 'b'), 1, 2,
                                 std::string(12, 'c'), 123456, std::string(60, 'd'));
// The port is the field the hand-written code writes with appendBytes instead of appendNumber, to
// match the field list's low-byte-first port.
const AesHandoverMsg kHandover("192.168.100.200", 11015, 12, "Welcome to the northern town",
                               "init-text-3", 77, 1024.25f);

// The same fields and bytes, written and read by hand.
struct PlainChat {
    // handWrittenChat fills this struct by aggregate initialisation, so the members' order here
    // must stay id, four texts, two flags, number; a reordering is caught only by the byte check
    // in handWritten.
    uint32_t id = 0;
    std::string text1, text2, text3, text4;
    uint8_t flag1 = 0, flag2 = 0;
    uint32_t number = 0;
};

struct PlainHandover {
    uint32_t id = 0;
    std::string address, notice, initText;
    uint16_t port = 0, mapId = 0, initNumber = 0;
    float stamp = 0;
};

// The wire order differs from the struct's: text3 comes after the two flags, and text4 comes last
// after the 4-byte number.
BinaryData packByHand(const PlainChat& m) {
    BinaryData d(TYPE_AES_CHAT_DISTRIBUTE);
    d.appendNumber(&m.id, 4);
    d.appendString(m.text1);
    d.appendString(m.text2);
    d.appendNumber(&m.flag1, 1);
    d.appendNumber(&m.flag2, 1);
    d.appendString(m.text3);
    d.appendNumber(&m.number, 4);
    d.appendString(m.text4);
    return d;
}

// Rewinds first so reading starts at the record's start, whatever was read before. Each text is
// read with a 100-byte limit, and the chain stops at the first failing read.
bool unpackByHand(PlainChat& m, BinaryData& d) {
    d.rewind();
    if (static_cast<uint32_t>(d.getType()) != TYPE_AES_CHAT_DISTRIBUTE) {
        return false;
    }
    return d.readNumber(&m.id, 4) && d.readString(m.text1, 100) && d.readString(m.text2, 100) &&
           d.readNumber(&m.flag1, 1) && d.readNumber(&m.flag2, 1) && d.readString(m.text3, 100) &&
           d.readNumber(&m.number, 4) && d.readString(m.text4, 100);
}

// The port goes through appendBytes and every other number through appendNumber, mirroring the
// field list's encoding of these fields.
BinaryData packByHand(const PlainHandover& m) {
    BinaryData d(TYPE_AES_HANDOVER);
    d.appendNumber(&m.id, 4);
    d.appendString(m.address);
    d.appendBytes(&m.port, 2);
    d.appendNumber(&m.mapId, 2);
    d.appendString(m.notice);
    d.appendString(m.initText);
    d.appendNumber(&m.initNumber, 2);
    d.appendNumber(&m.stamp, 4);
    return d;
}

bool unpackByHand(PlainHandover& m, BinaryData& d) {
    d.rewind();
    if (static_cast<uint32_t>(d.getType()) != TYPE_AES_HANDOVER) {
        return false;
    }
    return d.readNumber(&m.id, 4) && d.readString(m.address, 100) && d.readBytes(&m.port, 2) &&
           d.readNumber(&m.mapId, 2) && d.readString(m.notice, 100) &&
           d.readString(m.initText, 100) && d.readNumber(&m.initNumber, 2) &&
           d.readNumber(&m.stamp, 4);
}

// Packing and unpacking are both inside the loop, so each iteration times one full round trip; got
// is reused, as a receiver would reuse it.
template <class M>
void fieldList(benchmark::State& state, const M& sent) {
    M got;
    for (auto _ : state) {
        BinaryData record = sent.pack();
        benchmark::DoNotOptimize(got.unpack(record));
    }
}

// Before any timing, the hand-written packing must give byte for byte what the message's own pack
// gives, else the run is skipped, so both sides time the same work.
template <class Plain>
void handWritten(benchmark::State& state, const Plain& sent, const BinaryData& same) {
    if (!packByHand(sent).sameBytes(same)) {
        state.SkipWithError("the hand-written code writes other bytes");
        return;
    }
    Plain got;
    for (auto _ : state) {
        BinaryData record = packByHand(sent);
        benchmark::DoNotOptimize(unpackByHand(got, record));
    }
}

void fieldListChat(benchmark::State& state) {
    fieldList(state, kChat);
}

void handWrittenChat(benchmark::State& state) {
    const PlainChat plain{kChat.id,    kChat.text1, kChat.text2, kChat.text3,
                          kChat.text4, kChat.flag1, kChat.flag2, kChat.number};
    handWritten(state, plain, kChat.pack());
}

void fieldListHandover(benchmark::State& state) {
    fieldList(state, kHandover);
}

void handWrittenHandover(benchmark::State& state) {
    const PlainHandover plain{kHandover.id,         kHandover.serverAddress, kHandover.notice,
                              kHandover.initText,   kHandover.serverPort,    kHandover.mapId,
                              kHandover.initNumber, kHandover.handoverStamp};
    handWritten(state, plain, kHandover.pack());
}

// The names pair as fieldList<X> and handWritten<X>, which is how runFieldListRatios finds each
// ratio.
BENCHMARK(fieldListChat);
BENCHMARK(handWrittenChat);
BENCHMARK(fieldListHandover);
BENCHMARK(handWrittenHandover);

}  // namespace

// Prints fieldListChat over handWrittenChat and fieldListHandover over handWrittenHandover.
int main(int argc, char** argv) {
    return runFieldListRatios(argc, argv, {"Chat", "Handover"});
}
