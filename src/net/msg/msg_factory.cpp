#include "net/msg/msg_factory.h"

#include <algorithm>
#include <ostream>

#include "net/msg/ack_msgs.h"
#include "net/msg/connection_msgs.h"
#include "net/msg/init_load_msg.h"
#include "net/msg/login_msgs.h"
#include "net/msg/world_entry_msgs.h"

namespace {

template <class M>
constexpr MsgClass classOf() {
    static_assert(msgClassName(M::kType) != nullptr, "a message class has a type number");
    return {M::kType, msgClassName(M::kType),
            []() -> std::unique_ptr<Msg> { return std::make_unique<M>(); },
            [](const Msg& msg) -> std::unique_ptr<Msg> {
                return std::make_unique<M>(static_cast<const M&>(msg));
            },
            &M::fields};
}

constexpr MsgClass kClasses[] = {
    classOf<RsaLoginInitMsg>(),
    classOf<RsaLoginAckMsg>(),
    classOf<AesLoginInfoMsg>(),
    classOf<AckMsg>(),
    classOf<NakMsg>(),
    classOf<RsaCreateAcctInitMsg>(),
    classOf<RsaCreateAcctInitRespMsg>(),
    classOf<RsaCreateAcctRobotCheckMsg>(),
    classOf<AesCreateCharacterMsg>(),
    classOf<AesDeleteCharRequestMsg>(),
    classOf<AesLogoutMsg>(),
    classOf<AesChangePasswordMsg>(),
    classOf<AesStartMsg>(),
    classOf<AesForceLogoutMsg>(),
    classOf<AesLogoutNoticeMsg>(),
    classOf<AesRainChangeMsg>(),
    classOf<AesPingMsg>(),
    classOf<AckIdMsg>(),
    classOf<AesLogoutRequestMsg>(),
    classOf<AesStopLogoutRequestMsg>(),
    classOf<AesLogoutStoppedMsg>(),
    classOf<AesChatDistributeMsg>(),
    classOf<AesReadyForInitMsg>(),
    classOf<AesPendingShutdownMsg>(),
    classOf<MultiClientMsg>(),
    classOf<AesHandoverMsg>(),
    classOf<AesSteamLoginMsg>(),
    classOf<InitLoadMsg>(),
    classOf<AesPopupMsg>(),
    classOf<AesPvpCapeMsg>(),
    classOf<AesHeroCapeMsg>(),
    classOf<AesPurchaseHeroGearMsg>(),
    classOf<AesReqUpgradeMsg>(),
    classOf<AesUpgradeResponseMsg>(),
};

constexpr bool ascending() {
    for (size_t i = 1; i < std::size(kClasses); ++i) {
        if (kClasses[i - 1].type >= kClasses[i].type) {
            return false;
        }
    }
    return true;
}
static_assert(ascending(), "classes listed once each, by type number");

}  // namespace

const MsgClass* msgClassOf(uint32_t type) {
    const auto* it = std::lower_bound(std::begin(kClasses), std::end(kClasses), type,
                                      [](const MsgClass& c, uint32_t t) { return c.type < t; });
    return it != std::end(kClasses) && it->type == type ? it : nullptr;
}

std::unique_ptr<Msg> createMsg(uint32_t type) {
    const MsgClass* c = msgClassOf(type);
    return c != nullptr ? c->create() : nullptr;
}

std::span<const MsgClass> msgClasses() {
    return kClasses;
}

bool sameMsg(const Msg& a, const Msg& b) {
    const MsgClass* c = msgClassOf(a.getType());
    return c != nullptr && a.getType() == b.getType() &&
           fieldsEqual(static_cast<const void*>(&a), static_cast<const void*>(&b), c->fields());
}

std::ostream& operator<<(std::ostream& out, const Msg& msg) {
    const MsgClass* c = msgClassOf(msg.getType());
    if (c == nullptr) {
        return out << "Msg{type=" << msg.getType() << '}';
    }
    out << c->name << '{';
    printFields(out, static_cast<const void*>(&msg), c->fields());
    return out << '}';
}
