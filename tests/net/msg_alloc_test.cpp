#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "net/msg/ground_info_msg.h"
#include "net/net_test_support.h"

// What reading a ground grid may allocate. This binary counts its own
// allocations: the largest single request is recorded while a test asks.

namespace {

std::atomic<bool> counting{false};
std::atomic<size_t> largestRequest{0};

}  // namespace

void* operator new(size_t n) {
    if (counting.load(std::memory_order_relaxed)) {
        size_t seen = largestRequest.load(std::memory_order_relaxed);
        while (n > seen && !largestRequest.compare_exchange_weak(seen, n)) {
        }
    }
    if (void* p = std::malloc(n == 0 ? 1 : n)) {
        return p;
    }
    throw std::bad_alloc();
}

// gcc takes the replaced pair for a mismatch when it sees both inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void operator delete(void* p) noexcept {
    std::free(p);
}

void operator delete(void* p, size_t) noexcept {
    std::free(p);
}

namespace {

// The widest bounds claim 2^32 tiles, half a gigabyte of bitmaps, in 20
// payload bytes: refused before anything is sized from them.
TEST(GroundGrid, boundsTheBytesCannotHoldFailAtOnceWithoutAllocatingForThem) {
    const Bytes payload = fromHex(
        "00000001"
        "80008000"
        "7fff7fff"
        "0000000000000000");
    ASSERT_EQ(payload.size(), 20u);
    BinaryData record(TYPE_AES_GROUND_INFO, payload.size(), payload.data());
    AesGroundInfoMsg got;
    testing::internal::CaptureStderr();
    largestRequest = 0;
    counting = true;
    const bool ok = got.unpack(record);
    counting = false;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "error loading agim\n");
    EXPECT_FALSE(ok);
    EXPECT_LT(largestRequest.load(), 4096u);
    EXPECT_TRUE(got.cellRecords.empty());
}

}  // namespace
