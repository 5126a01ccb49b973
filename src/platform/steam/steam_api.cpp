#include "platform/steam/steam_api.h"

#include <cstring>
#include <map>
#include <mutex>
#include <utility>

namespace {
bool clientRunning = false;
uint64_t clientSteamId = 0;
bool connected = false;
int shutdownCalls = 0;

SteamApi::TicketScript ticketScript;
uint64_t lastHandle = 0;
int ticketRequests = 0;
std::vector<uint8_t> lastUserData;
// The ticket of the last request that succeeded.
std::vector<uint8_t> currentTicket;

struct PendingCall {
    EncryptedAppTicketResponse response;
    bool ioFailure = false;
    bool held = false;
};
std::map<uint64_t, PendingCall> finishedCalls;
std::map<uint64_t, SteamApi::TicketHandler> handlers;

// The user statistics as Steam holds them, the tests' script and record.
std::mutex statsMutex;
std::map<std::string, bool> achievements;
std::map<std::string, int32_t> stats;
SteamApi::StatsScript statsScript;
std::vector<SteamApi::StatsCallRecord> statsCalls;

// Records the call and tells whether it succeeds; statsMutex held.
bool recordStatsCall(SteamApi::StatsCall call, const std::string& name, int64_t value = 0,
                     uint32_t max = 0) {
    const bool ok = connected && (call == SteamApi::StatsCall::StoreStats
                                      ? !statsScript.storeFails
                                      : statsScript.failingNames.count(name) == 0);
    statsCalls.push_back({call, name, value, max, ok, std::this_thread::get_id()});
    return ok;
}
}  // namespace

bool SteamApi::init() {
    connected = clientRunning;
    return connected;
}

void SteamApi::shutdown() {
    ++shutdownCalls;
    connected = false;
}

void SteamApi::runCallbacks() {
    // Handlers may register or unregister calls: deliver from a copy of the
    // handles due now.
    std::vector<uint64_t> due;
    for (const auto& [handle, call] : finishedCalls) {
        if (!call.held && handlers.count(handle) != 0) {
            due.push_back(handle);
        }
    }
    for (uint64_t handle : due) {
        const auto callIt = finishedCalls.find(handle);
        const auto handlerIt = handlers.find(handle);
        if (callIt == finishedCalls.end() || handlerIt == handlers.end()) {
            continue;
        }
        const PendingCall call = callIt->second;
        const TicketHandler handler = std::move(handlerIt->second);
        finishedCalls.erase(callIt);
        handlers.erase(handlerIt);
        if (call.response.result == 1 && !call.ioFailure) {
            currentTicket = ticketScript.ticket;
        }
        handler(call.response, call.ioFailure);
    }
}

bool SteamApi::requestCurrentStats() { return connected; }

uint64_t SteamApi::userSteamId() { return connected ? clientSteamId : 0; }

bool SteamApi::isInitialized() { return connected; }

uint64_t SteamApi::requestEncryptedAppTicket(const void* userData, int size) {
    ++ticketRequests;
    const auto* bytes = static_cast<const uint8_t*>(userData);
    lastUserData.assign(bytes, bytes + (size > 0 ? size : 0));
    if (ticketScript.zeroHandle) {
        return 0;
    }
    const uint64_t handle = ++lastHandle;
    finishedCalls[handle] =
        PendingCall{EncryptedAppTicketResponse{ticketScript.result}, ticketScript.ioFailure,
                    ticketScript.hold};
    return handle;
}

bool SteamApi::getEncryptedAppTicket(uint8_t* buffer, uint32_t capacity, uint32_t* length) {
    if (currentTicket.empty() || currentTicket.size() > capacity) {
        *length = 0;
        return false;
    }
    std::memcpy(buffer, currentTicket.data(), currentTicket.size());
    *length = static_cast<uint32_t>(currentTicket.size());
    return true;
}

void SteamApi::registerCallResult(uint64_t handle, TicketHandler handler) {
    if (handle != 0) {
        handlers[handle] = std::move(handler);
    }
}

void SteamApi::unregisterCallResult(uint64_t handle) { handlers.erase(handle); }

bool SteamApi::getAchievement(const std::string& name, bool& achieved) {
    const std::lock_guard lock(statsMutex);
    if (!recordStatsCall(StatsCall::GetAchievement, name)) {
        return false;
    }
    const auto it = achievements.find(name);
    achieved = it != achievements.end() && it->second;
    return true;
}

bool SteamApi::getStatInt32(const std::string& name, int32_t& value) {
    const std::lock_guard lock(statsMutex);
    if (!recordStatsCall(StatsCall::GetStatInt32, name)) {
        return false;
    }
    const auto it = stats.find(name);
    value = it != stats.end() ? it->second : 0;
    return true;
}

bool SteamApi::setAchievement(const std::string& name) {
    const std::lock_guard lock(statsMutex);
    if (!recordStatsCall(StatsCall::SetAchievement, name)) {
        return false;
    }
    achievements[name] = true;
    return true;
}

bool SteamApi::setStatInt32(const std::string& name, int32_t value) {
    const std::lock_guard lock(statsMutex);
    if (!recordStatsCall(StatsCall::SetStatInt32, name, value)) {
        return false;
    }
    stats[name] = value;
    return true;
}

bool SteamApi::indicateAchievementProgress(const std::string& name, uint32_t current,
                                           uint32_t max) {
    const std::lock_guard lock(statsMutex);
    return recordStatsCall(StatsCall::IndicateAchievementProgress, name, current, max);
}

bool SteamApi::storeStats() {
    const std::lock_guard lock(statsMutex);
    return recordStatsCall(StatsCall::StoreStats, "");
}

void SteamApi::setClientRunningForTests(bool running, uint64_t steamId) {
    clientRunning = running;
    clientSteamId = steamId;
    if (!running) {
        connected = false;
    }
}

int SteamApi::shutdownCallsForTests() { return shutdownCalls; }

void SteamApi::resetCountsForTests() {
    shutdownCalls = 0;
    ticketRequests = 0;
    lastUserData.clear();
    currentTicket.clear();
    finishedCalls.clear();
    handlers.clear();
    ticketScript = TicketScript{};
    const std::lock_guard lock(statsMutex);
    achievements.clear();
    stats.clear();
    statsScript = StatsScript{};
    statsCalls.clear();
}

void SteamApi::scriptTicketsForTests(const TicketScript& script) { ticketScript = script; }

void SteamApi::releaseTicketsForTests() {
    for (auto& [handle, call] : finishedCalls) {
        call.held = false;
    }
}

std::vector<uint8_t> SteamApi::lastTicketUserDataForTests() { return lastUserData; }

int SteamApi::ticketRequestsForTests() { return ticketRequests; }

int SteamApi::registeredCallResultsForTests() { return static_cast<int>(handlers.size()); }

void SteamApi::setAchievementForTests(const std::string& name, bool achieved) {
    const std::lock_guard lock(statsMutex);
    achievements[name] = achieved;
}

void SteamApi::setStatForTests(const std::string& name, int32_t value) {
    const std::lock_guard lock(statsMutex);
    stats[name] = value;
}

void SteamApi::scriptStatsForTests(const StatsScript& script) {
    const std::lock_guard lock(statsMutex);
    statsScript = script;
}

std::vector<SteamApi::StatsCallRecord> SteamApi::statsCallsForTests() {
    const std::lock_guard lock(statsMutex);
    return statsCalls;
}

SteamCallResult::~SteamCallResult() { cancel(); }

void SteamCallResult::set(uint64_t handle, SteamApi::TicketHandler handler) {
    cancel();
    handle_ = handle;
    if (handle_ == 0) {
        return;
    }
    // The handle is cleared before the handler runs, so the handler may
    // bind a new call.
    SteamApi::registerCallResult(handle_, [this, handler = std::move(handler)](
                                              const EncryptedAppTicketResponse& response,
                                              bool ioFailure) {
        handle_ = 0;
        handler(response, ioFailure);
    });
}

void SteamCallResult::cancel() {
    if (handle_ != 0) {
        SteamApi::unregisterCallResult(handle_);
        handle_ = 0;
    }
}
