#pragma once

#include <cstdint>
#include <string>

#include "net/msg/field_msg.h"

// The initial screen's report to the login server: the client version, the
// start-up notice or loading failure being reported, whether the content
// finished loading, and the user's Steam ID. Sent plain, never received.
class InitLoadMsg : public FieldMsg<InitLoadMsg, TYPE_INIT_LOAD> {
public:
    // steamId read from a record that ends before it.
    static constexpr uint64_t kMissingSteamId = 0x1D01D01D01D01Dull;

    // Receiving state: all numbers 0, text empty.
    InitLoadMsg() = default;
    InitLoadMsg(bool loadedFlag, uint64_t major, uint64_t minor, uint64_t patch,
                std::string reportText, uint64_t steamUserId);

    // Wire order: the three versions (u64), text, loaded (u8 1 or 0), Steam
    // ID (u64). loaded reads from bit 0 of its byte; a missing Steam ID is
    // not a failure and reads as kMissingSteamId: older reporters sent none.
    static FieldList fields();

    uint64_t versionMajor = 0;
    uint64_t versionMinor = 0;
    uint64_t versionPatch = 0;
    std::string text;
    bool loaded = false;
    uint64_t steamId = 0;
};
