/*
 * Declares the wire layout of the world-entry, rain, ping and logout messages as constant field
 * tables, one per class. Each class's fields() returns its table, so the entry order in a table is
 * the order on the wire. AesGameInitMsg's table ends with the nested player codec, so the player
 * record is read after every other field. The three logout messages share the id-only table.
 */
#include "net/msg/world_entry_msgs.h"

#include "net/msg/entity_codecs.h"
#include "net/msg/field_builders.h"

namespace {

using namespace field;

using GameInit = AesGameInitMsg;
// The wire order differs from the constructor's parameter order: dailyQuestLimit and both
// interface values follow eveningLength here but come last in the constructor.
constexpr MsgField kGameInit[] = {
    id(),
    f32<&GameInit::timeOfDay>("timeOfDay"),
    f32<&GameInit::clockSpeed>("clockSpeed"),
    u8<&GameInit::morningStart>("morningStart"),
    u8<&GameInit::morningLength>("morningLength"),
    u8<&GameInit::eveningStart>("eveningStart"),
    u8<&GameInit::eveningLength>("eveningLength"),
    u8<&GameInit::dailyQuestLimit>("dailyQuestLimit"),
    u8<&GameInit::interfaceValue1>("interfaceValue1"),
    u8<&GameInit::interfaceValue2>("interfaceValue2"),
    f32<&GameInit::baseLight>("baseLight"),
    f32<&GameInit::lightAmplitude>("lightAmplitude"),
    f32<&GameInit::rainLevel>("rainLevel"),
    vec3Parts<&GameInit::wind>("wind", kX | kY | kZ, NumberType::F32),
    nested<&GameInit::player>("player", kOwnPlayerCodec),
};

constexpr MsgField kRainChange[] = {
    id(),
    f32<&AesRainChangeMsg::rainLevel>("rainLevel"),
    vec3Parts<&AesRainChangeMsg::wind>("wind", kX | kY | kZ, NumberType::F32),
};

// No id() entry: the time and the activity word are the whole payload, 8 + 8 bytes.
constexpr MsgField kPing[] = {
    f64<&AesPingMsg::time>("time"),
    u64<&AesPingMsg::activityWord>("activityWord"),
};

}  // namespace

AesGameInitMsg::AesGameInitMsg(float time, float speed, uint8_t morning, uint8_t morningHours,
                               uint8_t evening, uint8_t eveningHours, float light,
                               float amplitude, float rain, const Vec3d& windVector,
                               const Player& own, uint8_t dailyLimit, uint8_t interface1,
                               uint8_t interface2)
    : timeOfDay(time),
      clockSpeed(speed),
      morningStart(morning),
      morningLength(morningHours),
      eveningStart(evening),
      eveningLength(eveningHours),
      dailyQuestLimit(dailyLimit),
      interfaceValue1(interface1),
      interfaceValue2(interface2),
      baseLight(light),
      lightAmplitude(amplitude),
      rainLevel(rain),
      wind(windVector),
      player(own) {}

FieldList AesGameInitMsg::fields() {
    return kGameInit;
}

FieldList AesRainChangeMsg::fields() {
    return kRainChange;
}

FieldList AesPingMsg::fields() {
    return kPing;
}

// The three logout messages share kIdOnly, so each carries only the id.
FieldList AesLogoutRequestMsg::fields() {
    return kIdOnly;
}

FieldList AesStopLogoutRequestMsg::fields() {
    return kIdOnly;
}

FieldList AesLogoutStoppedMsg::fields() {
    return kIdOnly;
}
