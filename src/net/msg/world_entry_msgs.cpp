#include "net/msg/world_entry_msgs.h"

#include "net/msg/field_builders.h"

namespace {

using namespace field;

constexpr MsgField kRainChange[] = {
    id(),
    f32<&AesRainChangeMsg::rainLevel>("rainLevel"),
    vec3Parts<&AesRainChangeMsg::wind>("wind", kX | kY | kZ, NumberType::F32),
};

constexpr MsgField kPing[] = {
    f64<&AesPingMsg::time>("time"),
    u64<&AesPingMsg::activityWord>("activityWord"),
};

}  // namespace

FieldList AesRainChangeMsg::fields() {
    return kRainChange;
}

FieldList AesPingMsg::fields() {
    return kPing;
}

FieldList AesLogoutRequestMsg::fields() {
    return kIdOnly;
}

FieldList AesStopLogoutRequestMsg::fields() {
    return kIdOnly;
}

FieldList AesLogoutStoppedMsg::fields() {
    return kIdOnly;
}
