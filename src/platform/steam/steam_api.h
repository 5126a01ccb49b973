#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

// The answer to a request for an encrypted application ticket: the
// request's result code (1 OK, 3 no connection, 25 limit exceeded, 29
// duplicate request, ...).
struct EncryptedAppTicketResponse {
    int result = 0;
};

// Our stand-in for the Steam client library. Unless a test switches it on,
// it behaves as when Steam is not running: init() fails and nothing else has
// an effect. Main thread only (the user statistics take a lock of their own,
// so a test can see a call from another thread instead of racing it).
class SteamApi {
public:
    // Connects to the running Steam client; false when none runs.
    static bool init();
    // Ends the connection; harmless when none exists. Counted for tests.
    static void shutdown();
    // Delivers the results of finished calls to the handlers registered for
    // their handles, on the calling (main) thread.
    static void runCallbacks();
    // Asks for the user's current statistics; false when not connected.
    static bool requestCurrentStats();
    // The signed-in user's 64-bit Steam ID; 0 when not connected.
    [[nodiscard]] static uint64_t userSteamId();
    [[nodiscard]] static bool isInitialized();

    // Asks for an encrypted application ticket carrying the user data; the
    // call's handle (0 when the call could not be made). Its result comes
    // through runCallbacks to the handler registered for the handle.
    static uint64_t requestEncryptedAppTicket(const void* userData, int size);
    // Copies the ticket of the last successful request into buffer; false
    // when there is none or it does not fit. length receives its size.
    static bool getEncryptedAppTicket(uint8_t* buffer, uint32_t capacity, uint32_t* length);
    using TicketHandler = std::function<void(const EncryptedAppTicketResponse&, bool ioFailure)>;
    static void registerCallResult(uint64_t handle, TicketHandler handler);
    static void unregisterCallResult(uint64_t handle);

    // The user's statistics and achievements, by their API names. Each call
    // returns true on success and fails while not connected; a failed read
    // leaves its output alone.
    static bool getAchievement(const std::string& name, bool& achieved);
    static bool getStatInt32(const std::string& name, int32_t& value);
    static bool setAchievement(const std::string& name);
    static bool setStatInt32(const std::string& name, int32_t value);
    // Shows the user how far an achievement has come (current of max).
    static bool indicateAchievementProgress(const std::string& name, uint32_t current,
                                            uint32_t max);
    // Sends what was set to the Steam servers.
    static bool storeStats();

    // Tests: make a Steam client appear to run (with the given user ID).
    static void setClientRunningForTests(bool running, uint64_t steamId = 76561197960265728ull);
    // Tests: how many times shutdown() was called. The reset clears that
    // count and every script, held statistic and record below.
    [[nodiscard]] static int shutdownCallsForTests();
    static void resetCountsForTests();

    // Tests: how the next ticket requests end. Delivered at the next
    // runCallbacks unless held.
    struct TicketScript {
        int result = 1;
        bool ioFailure = false;
        std::vector<uint8_t> ticket{0x54, 0x4B, 0x54, 0x31};
        // The request returns handle 0 (nothing is ever delivered).
        bool zeroHandle = false;
        // Results wait for releaseTicketsForTests.
        bool hold = false;
    };
    static void scriptTicketsForTests(const TicketScript& script);
    static void releaseTicketsForTests();
    // The user data of the last ticket request, and how many were made.
    [[nodiscard]] static std::vector<uint8_t> lastTicketUserDataForTests();
    [[nodiscard]] static int ticketRequestsForTests();
    // Handles with a registered handler.
    [[nodiscard]] static int registeredCallResultsForTests();

    // Tests: what Steam holds before the session reads it.
    static void setAchievementForTests(const std::string& name, bool achieved);
    static void setStatForTests(const std::string& name, int32_t value);
    // Tests: which user-statistics calls fail. A failing call changes
    // nothing and is recorded like any other.
    struct StatsScript {
        // Every call on one of these names.
        std::set<std::string> failingNames;
        bool storeFails = false;
    };
    static void scriptStatsForTests(const StatsScript& script);
    // Tests: every user-statistics call since the last reset, in order, with
    // its arguments (value: the statistic's value or the progress; max: the
    // progress's maximum), its outcome and the thread that made it.
    enum class StatsCall {
        GetAchievement,
        GetStatInt32,
        SetAchievement,
        SetStatInt32,
        IndicateAchievementProgress,
        StoreStats,
    };
    struct StatsCallRecord {
        StatsCall call;
        std::string name;
        int64_t value = 0;
        uint32_t max = 0;
        bool ok = false;
        std::thread::id thread;
    };
    [[nodiscard]] static std::vector<StatsCallRecord> statsCallsForTests();
};

// Binds one call's result to a handler, as long as the binding lives: a new
// binding gives up the earlier handle, a handle of 0 registers nothing, and
// the handler runs at most once, with the handle already cleared.
class SteamCallResult {
public:
    SteamCallResult() = default;
    ~SteamCallResult();
    SteamCallResult(const SteamCallResult&) = delete;
    SteamCallResult& operator=(const SteamCallResult&) = delete;

    void set(uint64_t handle, SteamApi::TicketHandler handler);
    [[nodiscard]] bool isActive() const { return handle_ != 0; }
    void cancel();

private:
    uint64_t handle_ = 0;
};
