/*
 * Lays out InitLoadMsg's wire form as a single table, which has no id() field, unlike the guild
 * and item messages.
 */
#include "net/msg/init_load_msg.h"

#include <utility>

#include "net/msg/field_builders.h"

namespace {

using M = InitLoadMsg;

// loaded reads only bit 0 of its byte. If the record ends before steamId, the read still succeeds
// and steamId gets kMissingSteamId.
constexpr MsgField kFields[] = {
    field::u64<&M::versionMajor>("versionMajor"),
    field::u64<&M::versionMinor>("versionMinor"),
    field::u64<&M::versionPatch>("versionPatch"),
    field::text<&M::text>("text"),
    field::boolByte<&M::loaded>("loaded", BoolRule::Bit0),
    field::optionalU64<&M::steamId>("steamId", M::kMissingSteamId),
};

}  // namespace

InitLoadMsg::InitLoadMsg(bool loadedFlag, uint64_t major, uint64_t minor, uint64_t patch,
                         std::string reportText, uint64_t steamUserId)
    : versionMajor(major),
      versionMinor(minor),
      versionPatch(patch),
      text(std::move(reportText)),
      loaded(loadedFlag),
      steamId(steamUserId) {}

FieldList InitLoadMsg::fields() {
    return kFields;
}
