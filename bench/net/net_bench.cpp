// Cost of the transport against the bare work it cannot avoid, on 127.0.0.1:
// - a message through the client's own send and receive (sendAes with the
//   configured fragment size, rxAesWithTimeout: encode, frames, datagrams,
//   reassembly, decode) against raw datagrams of the same sizes sent and
//   received with the platform's sendto/recvfrom;
// - the AES layer alone (encode and decode) against bare Crypto++ AES-256-CFB
//   plus SHA-256 of the same bytes, its ciphers keyed once as the client's.
// The client's receive thread and the raw loop both run warm, as they do in
// a session. The runs are repeated in random interleaving (15 repetitions of
// at least 0.1 s each by default), so a burst of load on a shared machine
// falls on both sides alike and the medians hold still; they are printed as
// speed ratios: bare time over the client's, so 0.5 means the client moves
// half the bytes in the same time. The AES layer, which makes no system
// call, is also compared by CPU time, which time given to other processes
// does not disturb.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bare_aes.h"
#include "core/config_mgr.h"
#include "net/aes_key.h"
#include "net/socket_address.h"
#include "net/socket_log.h"
#include "net/udp_socket.h"
#include "platform/net/net_handle.h"
#include "support/default_flags.h"
#include "support/machine_load.h"
#include "support/ratio_reporter.h"

namespace {

// A fragment size that fits a common link MTU (the client's
// SOCKET_SEND_FRAGMENT_SIZE set so), so large messages fragment.
constexpr uint64_t kFragment = 1400;

BinaryData messageOf(int64_t payload) {
    std::vector<uint8_t> bytes(static_cast<size_t>(payload));
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<uint8_t>(i * 29 + 3);
    }
    return BinaryData(96, bytes.size(), bytes.data());
}

void frameAesLoopback(benchmark::State& state) {
    socketPrints = false;
    UdpSocket receiver;
    receiver.bind("127.0.0.1", 0);
    UdpSocket sender;
    sender.connectTo("127.0.0.1", std::to_string(getPort(receiver.getLocalAddress())));
    const AesKey key;
    const BinaryData message = messageOf(state.range(0));
    for (auto _ : state) {
        sender.sendAes(message, key);
        const BinaryData got = receiver.rxAesWithTimeout(key, 1.0);
        if (got.size() != message.size()) {
            state.SkipWithError("message lost on loopback");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void rawLoopback(benchmark::State& state) {
    const NetHandle receiver = netSocket(NetKind::Datagram);
    netBind(receiver, makeAddress("127.0.0.1", 0));
    NetAddress to;
    netLocalAddress(receiver, &to);
    const NetHandle sender = netSocket(NetKind::Datagram);
    // The same bytes on the wire as the AES block of the message: record
    // header, payload, IV and digest.
    const uint64_t total = static_cast<uint64_t>(state.range(0)) + 16 + 48;
    std::vector<uint8_t> bytes(total, 0x5A);
    std::vector<uint8_t> in(65536);
    for (auto _ : state) {
        for (uint64_t done = 0; done < total; done += kFragment) {
            const uint64_t n = total - done < kFragment ? total - done : kFragment;
            netSendTo(sender, bytes.data() + done, n, to);
        }
        uint64_t got = 0;
        while (got < total) {
            if (netWaitReadable(receiver, 1, 0) != 1) {
                break;
            }
            got += static_cast<uint64_t>(netRecvFrom(receiver, in.data(), in.size(), nullptr));
        }
        if (got != total) {
            state.SkipWithError("datagram lost on loopback");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
    netClose(sender);
    netClose(receiver);
}

class NullSocket : public Socket {
public:
    uint64_t sendRaw(const uint8_t*, uint64_t length) override { return length; }
    uint64_t recvRaw(uint8_t*, uint64_t) override { return 0; }
};

void aesLayer(benchmark::State& state) {
    socketPrints = false;
    NullSocket socket;
    const AesKey key;
    const BinaryData message = messageOf(state.range(0));
    for (auto _ : state) {
        ByteArray block = socket.encodeAes(message, key);
        const BinaryData back = Socket::decodeAes(block.data, block.size, key);
        benchmark::DoNotOptimize(back.size());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void bareCryptopp(benchmark::State& state) {
    BareAes aes;
    const BinaryData message = messageOf(state.range(0));
    const size_t n = message.fullSize();
    std::vector<uint8_t> block(BareAes::blockSize(n));
    std::vector<uint8_t> back(block.size() - BareAes::kIvSize);
    for (auto _ : state) {
        aes.seal(message.buffer(), n, block.data());
        benchmark::DoNotOptimize(aes.open(block.data(), block.size(), back.data()));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

BENCHMARK(frameAesLoopback)->Arg(1024)->Arg(16384)->Arg(60000)->UseRealTime();
BENCHMARK(rawLoopback)->Arg(1024)->Arg(16384)->Arg(60000)->UseRealTime();
BENCHMARK(aesLayer)->Arg(1024)->Arg(16384)->Arg(60000);
BENCHMARK(bareCryptopp)->Arg(1024)->Arg(16384)->Arg(60000);

// The bare time over ours, by real time and, for benchmarks timed by CPU
// time, by that too.
void printSpeed(const RatioReporter& r, const std::string& ours, const std::string& bare,
                const std::string& size, bool realTime) {
    const std::string suffix = realTime ? "/real_time" : "";
    const std::string oursName = ours + "/" + size + suffix;
    const std::string bareName = bare + "/" + size + suffix;
    if (const auto ratio = r.medianRatio(bareName, oursName)) {
        std::printf("%s at %s bytes: %.2f of %s's speed", ours.c_str(), size.c_str(), *ratio,
                    bare.c_str());
        const auto cpu = r.medianRatio(bareName, oursName, RatioReporter::Clock::Cpu);
        if (!realTime && cpu) {
            std::printf(" (%.2f by CPU time)", *cpu);
        }
        std::printf("\n");
    }
}

}  // namespace

int main(int argc, char** argv) {
    ConfigMgr::getInstance()->setValue(ConfigKey::SOCKET_SEND_FRAGMENT_SIZE,
                                       std::to_string(kFragment), false);
    initializeWithDefaults(argc, argv,
                           {"--benchmark_repetitions=15", "--benchmark_min_time=0.1",
                            "--benchmark_enable_random_interleaving=true",
                            "--benchmark_report_aggregates_only=true"});
    RatioReporter reporter;
    printMachineLoad("before");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* size : {"1024", "16384", "60000"}) {
        printSpeed(reporter, "frameAesLoopback", "rawLoopback", size, true);
        printSpeed(reporter, "aesLayer", "bareCryptopp", size, false);
    }
    printMachineLoad("after");
    benchmark::Shutdown();
    return reporter.failedRuns == 0 ? 0 : 1;
}
