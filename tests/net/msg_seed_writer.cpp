#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "net/msg_test_support.h"

// The fuzz seeds of the message classes that carry world records. The peer
// writes the other seeds (make_golden.py --seeds) but knows world records
// only as stand-ins; these seeds carry the records the world model's writers
// make of the fixtures, so the fuzzer starts inside the record readers. Run
// on demand, after a change of those records:
//   msg_tests --gtest_also_run_disabled_tests --gtest_filter='FuzzSeeds.*'

namespace {

TEST(FuzzSeeds, DISABLED_writeTheGoldenPayloadsThatHoldWorldRecords) {
    const std::string folder =
        std::string(EQ_SOURCE_DIR) + "/tests/net/fuzz/corpus/fuzz_messages/";
    int written = 0;
    for (const GoldenRow& row : loadGoldenRows()) {
        const MsgClass* cls = msgClassNamed(row.className);
        if (!row.ok || cls == nullptr || row.payload.find("{@") == std::string::npos) {
            continue;
        }
        const auto payload = payloadBytes(row.payload);
        ASSERT_TRUE(payload) << row.label();
        std::ofstream out(folder + row.className + "-" + row.caseName, std::ios::binary);
        out.put(static_cast<char>(cls->type));
        out.write(reinterpret_cast<const char*>(payload->data()),
                  static_cast<std::streamsize>(payload->size()));
        ASSERT_TRUE(out.good()) << row.label();
        ++written;
    }
    EXPECT_GT(written, 0);
}

}  // namespace
