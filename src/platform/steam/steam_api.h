#pragma once

#include <cstdint>

// Our stand-in for the Steam client library. Unless a test switches it on,
// it behaves as when Steam is not running: init() fails and nothing else has
// an effect. Main thread only.
class SteamApi {
public:
    // Connects to the running Steam client; false when none runs.
    static bool init();
    // Ends the connection; harmless when none exists. Counted for tests.
    static void shutdown();
    // Delivers pending callbacks (none in this stand-in).
    static void runCallbacks();
    // Asks for the user's current statistics; false when not connected.
    static bool requestCurrentStats();
    // The signed-in user's 64-bit Steam ID; 0 when not connected.
    [[nodiscard]] static uint64_t userSteamId();
    [[nodiscard]] static bool isInitialized();

    // Tests: make a Steam client appear to run (with the given user ID).
    static void setClientRunningForTests(bool running, uint64_t steamId = 76561197960265728ull);
    // Tests: how many times shutdown() was called, and reset that count.
    [[nodiscard]] static int shutdownCallsForTests();
    static void resetCountsForTests();
};
