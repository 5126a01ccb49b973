/*
 * Packs and unpacks the init-load report by hand rather than through a field table: three 8-byte
 * version numbers, a text, a loaded byte and an 8-byte Steam ID, read back in that same order.
 * pack and unpack must change together, because only this shared order ties them.
 */
#include "net/init_load_msg.h"

namespace {
// Longest string any message of the family accepts on reading.
constexpr uint64_t kMaxStringLength = 100;
}  // namespace

InitLoadMsg::InitLoadMsg(bool loadedFlag, uint64_t major, uint64_t minor, uint64_t patch,
                         const std::string& reportText, uint64_t steamUserId)
    : versionMajor(major),
      versionMinor(minor),
      versionPatch(patch),
      text(reportText),
      loaded(loadedFlag),
      steamId(steamUserId) {}

BinaryData InitLoadMsg::pack() const {
    BinaryData data(getType());
    data.appendNumber(&versionMajor, 8);
    data.appendNumber(&versionMinor, 8);
    data.appendNumber(&versionPatch, 8);
    data.appendString(text);
    const uint8_t loadedByte = loaded ? 1 : 0;
    data.appendNumber(&loadedByte, 1);
    data.appendNumber(&steamId, 8);
    return data;
}

bool InitLoadMsg::unpack(BinaryData& data) {
    data.rewind();
    if (data.getType() != getType()) {
        return false;
    }
    // Each read runs before the && so a failed read does not skip the later ones; ok only records
    // that some read failed.
    bool ok = data.readNumber(&versionMajor, 8);
    ok = data.readNumber(&versionMinor, 8) && ok;
    ok = data.readNumber(&versionPatch, 8) && ok;
    ok = data.readString(text, kMaxStringLength) && ok;
    uint8_t loadedByte = 0;
    ok = data.readNumber(&loadedByte, 1) && ok;
    // Only the low bit of the byte counts: 2 gives false, 3 gives true.
    loaded = (loadedByte & 1) != 0;
    // Older reporters sent no Steam ID; that alone is no reason to drop the report.
    if (!data.readNumber(&steamId, 8)) {
        // A failed Steam ID read leaves ok as it was, so a report without this trailing field
        // still unpacks as true.
        steamId = kMissingSteamId;
    }
    return ok;
}
