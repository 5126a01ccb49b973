#include "platform/steam/steam_api.h"

namespace {
bool clientRunning = false;
uint64_t clientSteamId = 0;
bool connected = false;
int shutdownCalls = 0;
}  // namespace

bool SteamApi::init() {
    connected = clientRunning;
    return connected;
}

void SteamApi::shutdown() {
    ++shutdownCalls;
    connected = false;
}

void SteamApi::runCallbacks() {}

bool SteamApi::requestCurrentStats() { return connected; }

uint64_t SteamApi::userSteamId() { return connected ? clientSteamId : 0; }

bool SteamApi::isInitialized() { return connected; }

void SteamApi::setClientRunningForTests(bool running, uint64_t steamId) {
    clientRunning = running;
    clientSteamId = steamId;
    if (!running) {
        connected = false;
    }
}

int SteamApi::shutdownCallsForTests() { return shutdownCalls; }

void SteamApi::resetCountsForTests() { shutdownCalls = 0; }
