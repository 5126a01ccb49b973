/*
 * Runs printKeyArrays with stdout captured and parses the private array, then the public one. The
 * public bytes must be more than 4 and fewer than the private ones, and they must load through the
 * pointer-and-size constructor into a key that can encrypt.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "net/net_test_support.h"
#include "net/print_key_arrays.h"
#include "net/public_rsa_key.h"

namespace {

// Parses the bytes of one printed array, checking its layout: a "{" line,
// lines of at most 23 "0x%02X" bytes separated by ", ", and "};".
Bytes parseArray(std::istringstream& in, const std::string& header) {
    std::string line;
    EXPECT_TRUE(std::getline(in, line));
    EXPECT_EQ(line, header);
    EXPECT_TRUE(std::getline(in, line));
    EXPECT_EQ(line, "{");
    Bytes bytes;
    // Reading stops at "};" or at the end of the output; the check after the loop tells these two
    // apart.
    while (std::getline(in, line) && line != "};") {
        EXPECT_EQ(line.substr(0, 2), "  ");
        std::istringstream words(line);
        int count = 0;
        for (std::string w; words >> w; ++count) {
            if (w.back() == ',') {
                w.pop_back();
            }
            EXPECT_EQ(w.size(), 4u);
            // Once its trailing comma is dropped, each word is "0x" plus two hex digits, and stoul
            // with base 16 accepts the "0x" prefix.
            bytes.push_back(static_cast<uint8_t>(std::stoul(w, nullptr, 16)));
        }
        EXPECT_LE(count, 23);
    }
    EXPECT_EQ(line, "};");
    return bytes;
}

TEST(PrintKeyArrays, printsRecordsThePayloadConstructorAccepts) {
    testing::internal::CaptureStdout();
    printKeyArrays();
    std::istringstream out(testing::internal::GetCapturedStdout());
    const Bytes priv = parseArray(out, "const uint8_t privData[] =");
    const Bytes pub = parseArray(out, "const uint8_t pubData[] =");
    ASSERT_GT(pub.size(), 4u);
    EXPECT_GT(priv.size(), pub.size());
    const PublicRsaKey key(pub.data(), pub.size());
    EXPECT_TRUE(key.canEncrypt());
}

}  // namespace
