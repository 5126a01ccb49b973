#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "net/msg_test_support.h"

namespace {

// A golden payload with the message it must read as.
struct Decoding {
    const MsgClass* cls;
    std::vector<uint8_t> payload;
    std::unique_ptr<Msg> expected;
    bool ok;
};

std::vector<Decoding> goldenDecodings() {
    std::vector<Decoding> out;
    for (const GoldenRow& row : loadGoldenRows()) {
        const MsgClass* cls = msgClassNamed(row.className);
        const auto payload = payloadBytes(row.payload);
        if (cls == nullptr || !payload) {
            continue;
        }
        auto expected = cls->create();
        std::string error;
        const bool filled = setFields(*expected, cls->fields(), row.fields, &error) &&
                            setFields(*expected, cls->fields(), row.read, &error);
        // Only a failing row may name values its class cannot hold.
        EXPECT_TRUE(filled || !row.ok) << error;
        out.push_back({cls, *payload, std::move(expected), row.ok});
    }
    return out;
}

// Four threads (none with a GL context) decode every golden payload at once,
// over and over: messages share no state, so each thread reads what one
// thread alone reads.
TEST(MessageThreads, fourThreadsUnpackTheGoldenPayloadsAtOnce) {
    const std::vector<Decoding> decodings = goldenDecodings();
    ASSERT_GT(decodings.size(), 40u);
    std::atomic<int> mismatches{0};
    // The ground grid's refusals print their lines.
    testing::internal::CaptureStderr();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int round = 0; round < 20; ++round) {
                for (const Decoding& d : decodings) {
                    BinaryData record(d.cls->type, d.payload.size(), d.payload.data());
                    auto msg = d.cls->create();
                    const bool ok = msg->unpack(record);
                    if (ok != d.ok || (ok && !sameMsg(*msg, *d.expected))) {
                        ++mismatches;
                    }
                    const auto copy = d.cls->copy(*msg);
                    if (!sameMsg(*copy, *msg)) {
                        ++mismatches;
                    }
                }
            }
        });
    }
    for (auto& th : threads) {
        th.join();
    }
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
