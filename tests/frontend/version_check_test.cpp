/*
 * Table tests of the version check's pure parts. findVersionInReply looks for an exact-case
 * "Content-Length" header whose value matches the body. It then reads a body of major.minor.patch
 * followed by one line end and nothing more. updateNeedFor compares a published version with the
 * client's own, and versionRequestText builds the GET request.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "frontend/frontend_test_support.h"
#include "frontend/version_check.h"

namespace {

using V = PublishedVersion;

struct ReplyCase {
    const char* name;
    std::string reply;
    std::optional<PublishedVersion> version;
};

// laterMatchingLength shows that a header whose length does not match (99) is passed over for a
// later one that does. 4294967302 is 2^32 + 6, which would wrap to 6 in 32 bits; it must be
// rejected, not taken as 6. "2.6.8b" still gives 8 because each part is read from its leading
// digits. A lowercase header name is not found.
const ReplyCase kReplyCases[] = {
    {"patchHigher", HttpStub::versionReply("2.6.8\n"), V{2, 6, 8}},
    {"current", HttpStub::versionReply("2.6.7\n"), V{2, 6, 7}},
    {"olderPatch", HttpStub::versionReply("2.6.5\n"), V{2, 6, 5}},
    {"minorHigher", HttpStub::versionReply("2.7.0\n"), V{2, 7, 0}},
    {"majorHigher", HttpStub::versionReply("3.6.7\n"), V{3, 6, 7}},
    {"majorLower", HttpStub::versionReply("1.6.9\n"), V{1, 6, 9}},
    {"crlfLineEnd", "HTTP/1.1 200 OK\r\nContent-Length: 7\r\n\r\n2.6.10\r\n", V{2, 6, 10}},
    {"partsFromLeadingDigits", HttpStub::versionReply("2.6.8b\n"), V{2, 6, 8}},
    {"laterMatchingLength",
     "HTTP/1.1 200 OK\r\nContent-Length: 99\r\nX: y\r\nContent-Length: 6\r\n\r\n2.6.9\n",
     V{2, 6, 9}},
    {"oneDot", HttpStub::versionReply("2.6\n"), std::nullopt},
    {"emptyMiddle", HttpStub::versionReply("2..7\n"), std::nullopt},
    {"leadingDot", HttpStub::versionReply(".6.7\n"), std::nullopt},
    {"trailingDot", HttpStub::versionReply("2.6.\n"), std::nullopt},
    {"threeDots", HttpStub::versionReply("2.6.8.1\n"), std::nullopt},
    {"noLineEnd", HttpStub::versionReply("2.6.8"), std::nullopt},
    {"textAfterVersion", HttpStub::versionReply("2.6.8\nnext\n"), std::nullopt},
    {"lengthNotANumber", "HTTP/1.1 200 OK\r\nContent-Length: six\r\n\r\n2.6.8\n", std::nullopt},
    {"lengthPastThirtyTwoBits", "HTTP/1.1 200 OK\r\nContent-Length: 4294967302\r\n\r\n2.6.8\n",
     std::nullopt},
    {"partNotANumber", HttpStub::versionReply("2.x.8\n"), std::nullopt},
    {"headerInOtherCase", "HTTP/1.1 200 OK\r\ncontent-length: 6\r\n\r\n2.6.8\n", std::nullopt},
    {"headerLastToken", "HTTP/1.1 200 OK\r\nContent-Length:", std::nullopt},
    {"noHeader", "2.6.8\n", std::nullopt},
    {"empty", "", std::nullopt},
};

class VersionReply : public ::testing::TestWithParam<ReplyCase> {};

struct NeedCase {
    const char* name;
    PublishedVersion version;
    UpdateNeed need;
};

// With the client at 2.6.7, only a higher patch is Optional and a same or lower patch is None. Any
// change of major or minor, up or down (even 2.5.99), is Required.
const NeedCase kNeedCases[] = {
    {"patchHigher", {2, 6, 8}, UpdateNeed::Optional},
    {"current", {2, 6, 7}, UpdateNeed::None},
    {"patchLower", {2, 6, 5}, UpdateNeed::None},
    {"minorHigher", {2, 7, 0}, UpdateNeed::Required},
    {"minorLower", {2, 5, 99}, UpdateNeed::Required},
    {"majorHigher", {3, 6, 7}, UpdateNeed::Required},
    {"majorLower", {1, 6, 9}, UpdateNeed::Required},
};

class UpdateNeedOf : public ::testing::TestWithParam<NeedCase> {};

}  // namespace

TEST_P(VersionReply, findsOnlyAVersionFileWhoseLengthMatches) {
    EXPECT_EQ(findVersionInReply(GetParam().reply), GetParam().version);
}

INSTANTIATE_TEST_SUITE_P(Frontend, VersionReply, ::testing::ValuesIn(kReplyCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_P(UpdateNeedOf, comparesWithTheClientVersion) {
    EXPECT_EQ(updateNeedFor(GetParam().version), GetParam().need);
}

INSTANTIATE_TEST_SUITE_P(Frontend, UpdateNeedOf, ::testing::ValuesIn(kNeedCases),
                         [](const auto& p) { return std::string(p.param.name); });

// "Connection: close" makes the server end the reply by closing the socket.
TEST(VersionRequest, isOneGetOfTheVersionFileThatClosesTheConnection) {
    EXPECT_EQ(versionRequestText("example.org"),
              "GET /downloads/version.txt HTTP/1.1\r\nHost: example.org\r\n"
              "Connection: close\r\n\r\n");
}
