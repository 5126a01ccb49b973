/*
 * Checks SteamApi without a running client, and with one that a test switches on through
 * setClientRunningForTests, which also supplies the user id. TearDown switches the client off and
 * resets call counts so each test starts from the default state.
 */
#include "platform/steam/steam_api.h"

#include <gtest/gtest.h>

namespace {

class SteamStandIn : public ::testing::Test {
protected:
    void TearDown() override {
        SteamApi::setClientRunningForTests(false);
        SteamApi::resetCountsForTests();
    }
};

TEST_F(SteamStandIn, behavesAsSteamNotRunningByDefault) {
    EXPECT_FALSE(SteamApi::init());
    EXPECT_FALSE(SteamApi::isInitialized());
    EXPECT_FALSE(SteamApi::requestCurrentStats());
    EXPECT_EQ(SteamApi::userSteamId(), 0u);
    SteamApi::runCallbacks();
    // shutdown is counted even though init failed, giving a count of 1.
    SteamApi::shutdown();
    EXPECT_EQ(SteamApi::shutdownCallsForTests(), 1);
}

TEST_F(SteamStandIn, connectsWhenATestStartsTheClient) {
    // The id passed here is what userSteamId returns while initialized; after shutdown it drops
    // back to 0.
    SteamApi::setClientRunningForTests(true, 76561198000000001ull);
    ASSERT_TRUE(SteamApi::init());
    EXPECT_TRUE(SteamApi::requestCurrentStats());
    EXPECT_EQ(SteamApi::userSteamId(), 76561198000000001ull);
    SteamApi::shutdown();
    EXPECT_FALSE(SteamApi::isInitialized());
    EXPECT_EQ(SteamApi::userSteamId(), 0u);
}

}  // namespace
