// The requests of the in-game interface without GL: a game screen in the
// world, connected to a stand-in server on 127.0.0.1 that receives and
// decodes every datagram it sends, on a manual clock that moves the action
// clock and (ticked) the world clock; its interface records the system
// messages it is given.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "handler_fixture.h"
#include "net/msg/activity_msgs.h"
#include "net/msg/admin_msgs.h"
#include "net/msg/chat_msgs.h"
#include "net/msg/connection_msgs.h"
#include "net/msg/equipment_msgs.h"
#include "net/msg/guild_msgs.h"
#include "net/msg/item_msgs.h"
#include "net/msg/party_quest_msgs.h"
#include "net/msg/shop_msgs.h"
#include "session/game_screen.h"
#include "world/armor.h"
#include "world/gold.h"
#include "world/item.h"
#include "world/player.h"
#include "world/weapon.h"

namespace {

using Lines = std::vector<std::string>;
using Call = std::function<void(GameScreen&)>;

// A once-only send keeps no resend record.
constexpr uint64_t kOnce = std::numeric_limits<uint64_t>::max();

// The stocked bag of the fixture.
constexpr uint8_t kDamagedDagger = 0;  // endurance 400 of 800
// Each slot constant assumes addToBag fills the bag from slot 0 in the order stockBag adds items.
// stockBag checks this only through kSoundDagger's name and the gold total.
constexpr uint8_t kPotions = 1;        // 5 Small Red Potions
constexpr uint8_t kGold = 2;           // 1000 gold
constexpr uint8_t kSoundDagger = 3;    // full endurance
// No item is ever stocked here, so the refusal and repair cases use this slot as the empty slot.
constexpr uint8_t kEmptySlot = 10;
// These are item ids, not slots. kDagger goes to the Weapon constructor and into the expected
// purchase's itemId. kSmallRedPotion goes to createItem and Item.
constexpr int32_t kDagger = 2;
constexpr int32_t kSmallRedPotion = 3;
// Armour that gives a special skill.
constexpr int32_t kSpecialArmor = 18;

// One datagram as the server decoded it: the record and its sequence number.
struct Arrived {
    // The decoded record, rewound to its start so that unpack reads the sequence number as well.
    BinaryData record;
    // The first four bytes of the payload, read with readNumber.
    uint32_t id = 0;
};

// The payload after the sequence number, which every request carries first.
std::vector<uint8_t> fieldsAfterId(const BinaryData& record) {
    // A record shorter than the sequence number yields an empty vector, so two such records
    // compare equal.
    if (record.size() < 4) {
        return {};
    }
    // Every byte from offset 4 to the end. Comparing these lets a sent record be checked against
    // an expected one without depending on its sequence number, which the tests check on its own.
    return {record.payload() + 4, record.payload() + record.size()};
}

// Puts a game screen in the world with a stocked bag and both clocks past their start. Every test
// below builds on it.
class SessionRequests : public WorldHandlerFixture {
protected:
    void SetUp() override {
        WorldHandlerFixture::SetUp();
        // If the base fixture failed fatally, game and the server are not to be relied on, so
        // nothing more is set up.
        if (HasFatalFailure()) {
            return;
        }
        game->inWorld = true;
        game->player.strength = 20;
        game->player.town = 0;
        // Fills slots 0 to 3 in the order the slot constants name.
        stockBag(game->player);
        // Every gate starts at time 0 of its clock: let both clocks run first.
        advance(1.0);
        // Shouts on is the default. The chat cases set it per line.
        ui().shouts = true;
        // Drops the interface calls made during set-up, so systemMessages and ui().calls() see
        // only the test's own calls.
        ui().clearCalls();
    }

public:
    // A damaged and a sound dagger, potions and gold in kDamagedDagger,
    // kPotions, kGold and kSoundDagger.
    static void stockBag(Player& own) {
        // An ASSERT in this static void helper returns from stockBag only, not from its caller.
        Weapon damaged(kDagger);
        // Endurance 400 makes this dagger the damaged one. The repair cases raise it to 800 to
        // make it sound.
        damaged.setEndurance(400);
        ASSERT_TRUE(own.addToBag(damaged));
        auto potions = createItem(kSmallRedPotion);
        potions->setCount(5);
        ASSERT_TRUE(own.addToBag(*potions));
        ASSERT_TRUE(own.addToBag(Gold(1000)));
        ASSERT_TRUE(own.addToBag(Weapon(kDagger)));
        // Slot 3 must hold the sound dagger. If it does, the three items before it took slots 0 to
        // 2.
        ASSERT_EQ(own.getBagItem(kSoundDagger)->getName(), "Dagger");
        ASSERT_EQ(own.getBagGold(), 1000u);
    }

    // Moves the manual clock and ticks the world clock, as a frame does.
    void advance(double seconds) {
        // The base advance moves the manual clock, which drives the action clock. The world clock
        // moves only on tick, which tradeGatesFollowTheWorldClockNotTheActionClock relies on.
        WorldHandlerFixture::advance(seconds);
        game->worldClock.tick();
    }

    // Every datagram that reached the server since the last call, decoded
    // with the session key, in arrival order, with its sequence number.
    std::vector<Arrived> arrived() {
        // Each call drains what the base fixture has received. A second call returns only what
        // arrived after the first.
        std::vector<Arrived> got;
        for (BinaryData& record : WorldHandlerFixture::arrived()) {
            // A record of this type is counted as a failure but still kept, so the number of
            // datagrams still matches what was sent.
            EXPECT_NE(record.getType(), 184u) << "a datagram that did not decrypt";
            Arrived a{record, 0};
            // Rewinds before reading so the read starts at the sequence number and not at wherever
            // the record's cursor was.
            a.record.rewind();
            EXPECT_TRUE(a.record.readNumber(&a.id, 4));
            // Rewinds again after the read, so a later unpack starts at the sequence number and
            // sees the whole message.
            a.record.rewind();
            got.push_back(a);
        }
        return got;
    }

    // The messages of one class among what arrived since the last call.
    template <typename M>
    std::vector<M> heard() {
        // This drains every arrived datagram and keeps only those of type M. Datagrams of other
        // types are lost to later calls.
        std::vector<M> found;
        for (Arrived& a : arrived()) {
            M msg;
            // A record of the right type that fails to unpack is dropped, so the count falls short
            // and the test fails on size rather than on a field.
            if (a.record.getType() == M::kType && msg.unpack(a.record)) {
                found.push_back(msg);
            }
        }
        return found;
    }

    // The resends left of the record of a sequence number; none for a
    // request sent once (or already settled).
    std::optional<uint64_t> retriesOf(uint32_t id) {
        // The list is walked under resendMutex so the walk cannot interleave with changes to
        // resendList made under that mutex.
        const std::lock_guard<OrderedMutex> lock(game->resendMutex);
        for (const ResendRecord& record : game->resendList) {
            if (record.id == id) {
                // Returns the first record with this id. Sequence numbers come from sendSequence,
                // so one id has at most one record in practice.
                return record.retriesLeft;
            }
        }
        // Also the answer once resendReliable has used up a record and removed it, as
        // anUnacknowledgedBanGoesOutElevenTimes checks with id 0.
        return std::nullopt;
    }

    // The system messages shown since the last clearCalls.
    Lines systemMessages() {
        Lines lines;
        // For example, the call "addSystemMessage Nothing to repair" gives the line "Nothing to
        // repair". Other interface calls are skipped.
        const std::string prefix = "addSystemMessage ";
        for (const std::string& call : ui().calls()) {
            // rfind with start position 0 matches only at the beginning, so this is a starts-with
            // test.
            if (call.rfind(prefix, 0) == 0) {
                lines.push_back(call.substr(prefix.size()));
            }
        }
        return lines;
    }
};

// --- Every request's message, retries and send ---

// A request, the message it must send (packed with id 0, built at the same
// clock reading as the call) and its retries (kOnce: sent once, no record).
struct MessageCase {
    // A readable case name, used by PrintTo and caseName.
    const char* name;
    // The request under test. It runs once per test, after prepare.
    Call call;
    // Builds the message the call should send. It runs after the call, so any bag item or clock
    // reading it uses is taken as the call left it.
    std::function<BinaryData(GameScreen&)> expected;
    // The resend count the record must hold right after the first send, or kOnce when no record
    // may exist.
    uint64_t retries;
    // Set-up of the own player before the call, if any.
    std::function<void(Player&)> prepare;
};

// Prints only the name, so gtest's failure output names the case rather than dumping the struct's
// bytes.
void PrintTo(const MessageCase& c, std::ostream* out) { *out << c.name; }

template <typename M>
BinaryData packed(M msg) {
    // Packs with the message's default id of 0. fieldsAfterId skips that id, so only type and
    // fields are compared.
    return msg.pack();
}

// The bag item of a slot with a different count.
std::unique_ptr<Item> portion(const GameScreen& g, uint8_t slot, uint64_t count) {
    // A copy of the slot's item with its count changed. For kPotions and 3 this is a record of 3
    // Small Red Potions, while the bag's stack stays at 5.
    std::unique_ptr<Item> copy = g.player.getBagItem(slot)->clone();
    copy->setCount(count);
    return copy;
}

// Reads the action clock, not the world clock. Nothing advances between the call and the expected
// message, so both see the same reading.
double clockOf(const GameScreen& g) { return g.actionClock.getSeconds(); }

Armor femaleArmor(int32_t armorId) {
    Armor piece(armorId);
    piece.setFemaleVersion(true);
    return piece;
}

// itemId is narrowed to 16 bits. The ids used here, up to 3000, fit. The cases give kind 0 for an
// item, 1 for armour and 2 for a weapon.
AesPurchaseRequestMsg purchaseOf(uint8_t kind, int32_t id, uint16_t count, bool female,
                                 double time) {
    AesPurchaseRequestMsg m;
    m.itemKind = kind;
    m.itemId = static_cast<uint16_t>(id);
    m.count = count;
    m.female = female;
    m.clientTime = time;
    return m;
}

// One source of values for both the call and the expected message. Every byte of number1 differs,
// so packing its bytes in the wrong order would not match.
AesAdminCreateMsg createValues() {
    AesAdminCreateMsg m;
    m.number1 = 0x0102030405060708ULL;
    m.number2 = 200;
    m.number3 = 60000;
    m.number4 = 7;
    m.number5 = 1.5f;
    m.number6 = 9;
    m.number7 = -2.25f;
    m.number8 = 255;
    return m;
}

// The cases cover each request the game screen makes. Unlike the others, the trade requests keep
// no resend record, and revive and the admin kick, ban, unban, name change and track keep more
// resends than the rest. The deposit is expected with warehouse index 100 and the withdrawal with
// bag slot 50. The withdrawal amount of 70000 does not fit in 16 bits.
const MessageCase kMessageCases[] = {
    // Chat and social.
    {"chatLine", [](GameScreen& g) { g.sendChat("hello"); },
     [](GameScreen&) { return packed(AesChatRequestMsg("hello", "", false, false, false, false)); },
     2, nullptr},
    {"whisper", [](GameScreen& g) { g.sendWhisper("psst", "Bo"); },
     [](GameScreen&) { return packed(AesChatRequestMsg("psst", "Bo", false, false, false, false)); },
     2, nullptr},
    {"repVoteUp", [](GameScreen& g) { g.voteRep("Bo", true); },
     [](GameScreen&) { return packed(AesRepVoteMsg("Bo", 1)); }, 2, nullptr},
    {"repVoteDown", [](GameScreen& g) { g.voteRep("Bo", false); },
     [](GameScreen&) { return packed(AesRepVoteMsg("Bo", 0)); }, 2, nullptr},
    {"checkRep", [](GameScreen& g) { g.checkRep(); },
     [](GameScreen&) { return packed(AesCheckRepMsg()); }, 2, nullptr},
    {"checkForPlayer", [](GameScreen& g) { g.checkForPlayer("Bo"); },
     [](GameScreen&) { return packed(AesCheckForPlayerMsg("Bo")); }, 2, nullptr},
    {"setPf", [](GameScreen& g) { g.setPf("likes fish"); },
     [](GameScreen&) { return packed(AesSetPfMsg("likes fish")); }, 2, nullptr},
    {"getPf", [](GameScreen& g) { g.getPf("Bo"); },
     [](GameScreen&) { return packed(AesGetPfMsg("Bo")); }, 2, nullptr},
    {"summonFree", [](GameScreen& g) { g.summonFree(); },
     [](GameScreen&) { return packed(AesSummonCmdMsg(true, false, false, false, false, "")); }, 1,
     nullptr},
    {"summonFollow", [](GameScreen& g) { g.summonFollow(); },
     [](GameScreen&) { return packed(AesSummonCmdMsg(false, true, false, false, false, "")); },
     1, nullptr},
    {"summonHold", [](GameScreen& g) { g.summonHold(); },
     [](GameScreen&) { return packed(AesSummonCmdMsg(false, false, true, false, false, "")); },
     1, nullptr},
    {"summonTarget", [](GameScreen& g) { g.summonTarget("Grey Wolf"); },
     [](GameScreen&) {
         // The target's name travels in the string field only when the target flag is set.
         return packed(AesSummonCmdMsg(false, false, false, true, false, "Grey Wolf"));
     },
     1, nullptr},
    {"summonTargetWithoutAName", [](GameScreen& g) { g.summonTarget(""); },
     [](GameScreen&) { return packed(AesSummonCmdMsg(false, false, false, true, false, "")); },
     1, nullptr},
    {"summonKill", [](GameScreen& g) { g.summonKill(); },
     [](GameScreen&) { return packed(AesSummonCmdMsg(false, false, false, false, true, "")); },
     1, nullptr},
    // The own character, its items and trades.
    {"skillDown", [](GameScreen& g) { g.requestSkillDown(26); },
     [](GameScreen&) { return packed(AesSkillDownRequestMsg(26)); }, 2, nullptr},
    {"restat", [](GameScreen& g) { g.requestRestat(10, 20, 30, 40, 50, 200); },
     [](GameScreen&) { return packed(AesRestatRequestMsg(10, 20, 30, 40, 50, 200)); }, 2,
     nullptr},
    {"equip", [](GameScreen& g) { EXPECT_TRUE(g.equipItem(kSoundDagger)); },
     [](GameScreen&) { return packed(AesRequestEquipMsg(kSoundDagger)); }, 2, nullptr},
    {"unequipShield", [](GameScreen& g) { g.unequipItem(6); },
     [](GameScreen&) { return packed(AesUnequipMsg(6)); }, 2, nullptr},
    {"dropPartOfAStack", [](GameScreen& g) { g.dropItem(kPotions, 3); },
     [](GameScreen& g) { return packed(AesDropRequestMsg(kPotions, *portion(g, kPotions, 3))); },
     2, nullptr},
    {"dropAWholeStack", [](GameScreen& g) { g.dropItem(kPotions, 5); },
     [](GameScreen& g) { return packed(AesDropRequestMsg(kPotions, *portion(g, kPotions, 5))); },
     2, nullptr},
    {"tradeRequest", [](GameScreen& g) { g.requestTrade("Bo", kPotions, 2); },
     [](GameScreen& g) {
         // The expected item is a two-potion copy of slot 1's stack, not the whole stack of 5.
         return packed(AesTradeRequestMsg("Bo", kPotions, *portion(g, kPotions, 2)));
     },
     kOnce, nullptr},
    {"tradeOffer", [](GameScreen& g) { g.addTradeItem(kGold, 1000); },
     [](GameScreen& g) { return packed(AesTradeRequestMsg(kGold, *portion(g, kGold, 1000))); },
     kOnce, nullptr},
    {"tradeAccept", [](GameScreen& g) { g.acceptTrade(); },
     [](GameScreen&) { return packed(AesTradeRequestMsg(true, false)); }, kOnce, nullptr},
    {"tradeCancel", [](GameScreen& g) { g.cancelTrade(); },
     [](GameScreen&) { return packed(AesTradeRequestMsg(false, true)); }, kOnce, nullptr},
    {"upgrade", [](GameScreen& g) { g.requestUpgrade(7); },
     [](GameScreen&) { return packed(AesReqUpgradeMsg(7)); }, 2, nullptr},
    {"specialSkill", [](GameScreen& g) { g.useSpecial(); },
     [](GameScreen&) { return packed(AesSpecialUseMsg()); }, 2,
     [](Player& own) {
         // After the four stocked items this armour lands in slot 4, which is the slot equip is
         // given on the next line.
         ASSERT_TRUE(own.addToBag(Armor(kSpecialArmor)));
         ASSERT_TRUE(own.equip(4));
         // Without this the cooldown would make useSpecial show a system message instead of
         // sending, and the test also checks that no system message appears.
         own.endSpecialSkillCooldown();
         // Stops the case through HasFatalFailure in the test when the armour does not grant a
         // usable skill.
         ASSERT_TRUE(own.canUseSpecialSkill());
     }},
    {"revive", [](GameScreen& g) { g.revive(true); },
     [](GameScreen&) { return packed(AesReviveMsg(true)); }, 5, nullptr},
    // Shops, repairs, sales, the warehouse, spells and towns.
    {"shopListKind1", [](GameScreen& g) { g.requestShopListKind1(); },
     [](GameScreen& g) {
         // The four shop-list kinds set exactly one of the four flags. Each also carries the
         // action clock at the call.
         return packed(AesShopListRequestMsg(true, false, false, false, clockOf(g)));
     },
     2, nullptr},
    {"shopListKind2", [](GameScreen& g) { g.requestShopListKind2(); },
     [](GameScreen& g) {
         return packed(AesShopListRequestMsg(false, true, false, false, clockOf(g)));
     },
     2, nullptr},
    {"shopListKind3", [](GameScreen& g) { g.requestShopListKind3(); },
     [](GameScreen& g) {
         return packed(AesShopListRequestMsg(false, false, true, false, clockOf(g)));
     },
     2, nullptr},
    {"shopListKind4", [](GameScreen& g) { g.requestShopListKind4(); },
     [](GameScreen& g) {
         return packed(AesShopListRequestMsg(false, false, false, true, clockOf(g)));
     },
     2, nullptr},
    // A count above a byte: it travels as 16 bits.
    {"purchaseOfAFemaleArmour", [](GameScreen& g) { g.purchaseItem(femaleArmor(3000), 300); },
     [](GameScreen& g) { return packed(purchaseOf(1, 3000, 300, true, clockOf(g))); }, 1,
     nullptr},
    {"purchaseOfAWeapon", [](GameScreen& g) { g.purchaseItem(Weapon(kDagger), 1); },
     [](GameScreen& g) { return packed(purchaseOf(2, kDagger, 1, false, clockOf(g))); }, 1,
     nullptr},
    {"purchaseOfAnItem", [](GameScreen& g) { g.purchaseItem(Item(kSmallRedPotion), 65535); },
     [](GameScreen& g) {
         // 65535 is the largest 16-bit count, so it is the edge of what the count field holds.
         return packed(purchaseOf(0, kSmallRedPotion, 65535, false, clockOf(g)));
     },
     1, nullptr},
    {"repairOne", [](GameScreen& g) { g.repairItem(kDamagedDagger); },
     [](GameScreen& g) { return packed(AesRepairRequestMsg(false, kDamagedDagger, clockOf(g))); },
     1, nullptr},
    {"repairAll", [](GameScreen& g) { g.repairAll(); },
     [](GameScreen& g) { return packed(AesRepairRequestMsg(true, 50, clockOf(g))); }, 1,
     nullptr},
    {"sellSeveral", [](GameScreen& g) { g.sellItems({kPotions, kSoundDagger}); },
     [](GameScreen& g) {
         // The slots travel in the order given, here 1 then 3.
         return packed(AesSellRequestMsg({kPotions, kSoundDagger}, clockOf(g)));
     },
     1, nullptr},
    {"sellOne", [](GameScreen& g) { g.sellItem(kPotions); },
     [](GameScreen& g) { return packed(AesSellRequestMsg({kPotions}, clockOf(g))); }, 1,
     nullptr},
    {"deposit", [](GameScreen& g) { g.depositItem(kPotions, 4); },
     [](GameScreen& g) { return packed(AesWhTransactionMsg(100, kPotions, 4, clockOf(g))); }, 1,
     nullptr},
    {"withdrawal", [](GameScreen& g) { g.withdrawItem(99, 70000); },
     [](GameScreen& g) { return packed(AesWhTransactionMsg(99, 50, 70000, clockOf(g))); }, 1,
     nullptr},
    {"spell", [](GameScreen& g) { g.requestSpell(120); },
     [](GameScreen& g) { return packed(AesSpellRequestMsg(120, clockOf(g))); }, 1, nullptr},
    {"citizenship", [](GameScreen& g) { g.requestCitizenship(2); },
     [](GameScreen&) { return packed(AesCitizenshipRequestMsg(2)); }, 1, nullptr},
    {"heroGear", [](GameScreen& g) { g.purchaseHeroGear(); },
     [](GameScreen&) { return packed(AesPurchaseHeroGearMsg(true)); }, 1, nullptr},
    // Guilds, parties and quests.
    {"createGuild", [](GameScreen& g) { g.createGuild("Wolves"); },
     [](GameScreen&) { return packed(AesCreateGuildMsg("Wolves", "")); }, 1, nullptr},
    {"guildMembers", [](GameScreen& g) { g.requestGuildMembers(); },
     [](GameScreen&) { return packed(AesGetGuildMembersMsg("", "")); }, 1, nullptr},
    {"disbandGuild", [](GameScreen& g) { g.disbandGuild(); },
     [](GameScreen&) { return packed(AesDisbandGuildMsg("")); }, 1, nullptr},
    {"leaveGuildNamesTheOwnPlayer", [](GameScreen& g) { g.leaveGuild(); },
     [](GameScreen&) { return packed(AesKickGuildMemberMsg("", kOwnName)); }, 1, nullptr},
    {"kickGuildMember", [](GameScreen& g) { g.kickGuildMember("Bo"); },
     [](GameScreen&) { return packed(AesKickGuildMemberMsg("", "Bo")); }, 1, nullptr},
    {"acceptGuildJoin", [](GameScreen& g) { g.acceptGuildJoin("Bo"); },
     [](GameScreen&) { return packed(AesJoinGuildResponseMsg("", "Bo", true, "")); }, 1,
     nullptr},
    {"declineGuildJoin", [](GameScreen& g) { g.declineGuildJoin("Bo"); },
     [](GameScreen&) { return packed(AesJoinGuildResponseMsg("", "Bo", false, "")); }, 1,
     nullptr},
    {"partyInvite", [](GameScreen& g) { g.inviteToParty("Bo"); },
     [](GameScreen&) { return packed(AesPartyMsg(true, false, false, false, "Bo")); }, 1,
     nullptr},
    {"partyAccept", [](GameScreen& g) { g.acceptPartyInvite("Cy"); },
     [](GameScreen&) { return packed(AesPartyMsg(false, true, false, false, "Cy")); }, 1,
     nullptr},
    {"partyWithdrawNamesTheOwnPlayer", [](GameScreen& g) { g.withdrawFromParty(); },
     [](GameScreen&) { return packed(AesPartyMsg(false, false, true, false, kOwnName)); }, 1,
     nullptr},
    {"partyKick", [](GameScreen& g) { g.kickFromParty("Bo"); },
     [](GameScreen&) { return packed(AesPartyMsg(false, false, false, true, "Bo")); }, 1,
     nullptr},
    {"acceptQuest", [](GameScreen& g) { g.acceptQuest(42); },
     [](GameScreen&) { return packed(AesQuestRequestMsg(42, true, false, false, 255)); }, 1,
     nullptr},
    {"abandonQuest", [](GameScreen& g) { g.abandonQuest(42); },
     [](GameScreen&) { return packed(AesQuestRequestMsg(42, false, false, true, 255)); }, 1,
     nullptr},
    {"takeQuestRewards", [](GameScreen& g) { g.takeQuestRewards(42, 3); },
     [](GameScreen&) { return packed(AesQuestRequestMsg(42, false, true, false, 3)); }, 1,
     nullptr},
    // The administrator's commands, from an administrator.
    {"adminUnlock", [](GameScreen& g) { g.adminUnlock(0x1122334455667788ULL); },
     [](GameScreen&) { return packed(AesAdminUnlockMsg(0x1122334455667788ULL)); }, 2, nullptr},
    {"adminSetAllFive", [](GameScreen& g) { g.adminSet(true, true, true, true, true); },
     [](GameScreen&) { return packed(AesAdminMsg(true, true, true, true, true)); }, 2, nullptr},
    {"adminSetOne", [](GameScreen& g) { g.adminSet(false, false, false, true, false); },
     [](GameScreen&) { return packed(AesAdminMsg(false, false, false, true, false)); }, 2,
     nullptr},
    {"adminCreate",
     [](GameScreen& g) {
         // Passes every field of createValues, in order, to the call, so a field swapped between
         // the call and the message shows up in the comparison.
         const AesAdminCreateMsg m = createValues();
         g.adminCreate(m.number1, m.number2, m.number3, m.number4, m.number5, m.number6,
                       m.number7, m.number8);
     },
     [](GameScreen&) { return packed(createValues()); }, 2, nullptr},
    {"adminKick", [](GameScreen& g) { g.adminKick("Bo"); },
     [](GameScreen&) { return packed(AesAdminKickMsg("Bo")); }, 10, nullptr},
    {"adminBan", [](GameScreen& g) { g.adminBan("Bo"); },
     [](GameScreen&) { return packed(AesAdminBanMsg("Bo", true)); }, 10, nullptr},
    {"adminUnban", [](GameScreen& g) { g.adminUnban("Bo"); },
     [](GameScreen&) { return packed(AesAdminBanMsg("Bo", false)); }, 10, nullptr},
    {"adminNameChange", [](GameScreen& g) { g.adminNameChange("Old", "New"); },
     [](GameScreen&) { return packed(AesAdminNameChangeMsg("Old", "New")); }, 10, nullptr},
    {"adminTrack", [](GameScreen& g) { g.adminTrack("Bo"); },
     [](GameScreen&) { return packed(AesAdminTrackMsg("Bo")); }, 10, nullptr},
};

class RequestMessages : public SessionRequests,
                        public ::testing::WithParamInterface<MessageCase> {};

// One request per case must give exactly one datagram with the expected type and fields. It must
// be numbered 0, leave sendSequence at 1, leave the expected resend record, and show no system
// message.
TEST_P(RequestMessages, sendsItsMessageOnceWithItsRetries) {
    const MessageCase& c = GetParam();
    // The flag is set for every case, so the admin cases send. It does not change what the other
    // requests send.
    game->player.isAdmin = true;
    if (c.prepare) {
        c.prepare(game->player);
        // Stops the case if an ASSERT in prepare failed, since the call's outcome would then mean
        // nothing.
        ASSERT_FALSE(HasFatalFailure());
    }
    c.call(*game);
    // Drains what arrived during the call. The fixture's SetUp left nothing pending, so this is
    // the call's output alone.
    const std::vector<Arrived> got = arrived();
    ASSERT_EQ(got.size(), 1u);
    // Built after the call, so portion sees the bag as the call left it and clockOf gives the
    // clock reading the call used.
    const BinaryData want = c.expected(*game);
    EXPECT_EQ(got[0].record.getType(), want.getType());
    EXPECT_EQ(fieldsAfterId(got[0].record), fieldsAfterId(want));
    EXPECT_EQ(got[0].id, 0u) << "the first number of the session";
    // The counter holds the next number to hand out, so one send moves it from 0 to 1.
    EXPECT_EQ(game->sendSequence.load(), 1u);
    if (c.retries == kOnce) {
        EXPECT_EQ(retriesOf(got[0].id), std::nullopt) << "a once-only send keeps no record";
    } else {
        // The record is read right after the first send, before any resendReliable, so it must
        // still hold its full count.
        EXPECT_EQ(retriesOf(got[0].id), c.retries);
    }
    EXPECT_EQ(systemMessages(), Lines{});
}

// caseName turns each case into the name that follows the suite name in gtest's output.
INSTANTIATE_TEST_SUITE_P(SessionRequests, RequestMessages, ::testing::ValuesIn(kMessageCases),
                         caseName<MessageCase>);

// Without a connection nothing is numbered or sent, whatever the request.
TEST_P(RequestMessages, sendsNothingWithoutAConnection) {
    const MessageCase& c = GetParam();
    game->player.isAdmin = true;
    if (c.prepare) {
        c.prepare(game->player);
        ASSERT_FALSE(HasFatalFailure());
    }
    // Disconnected after prepare, so prepare's own bag changes still happen. Only the request is
    // cut off.
    game->connected = false;
    c.call(*game);
    EXPECT_TRUE(arrived().empty());
    // No sequence number was taken either, so a request without a connection does not use up a
    // number.
    EXPECT_EQ(game->sendSequence.load(), 0u);
}

// --- The chat line and the whisper ---

// A line typed in the chat entry (whisperTo null) or in whisper mode, and
// the chat request it sends.
struct ChatCase {
    // A readable case name, used by PrintTo and caseName.
    const char* name;
    // The line as typed, including any leading mark character.
    const char* line;
    // When set, the line is sent with sendWhisper to this name. When null, it goes through
    // sendChat.
    const char* whisperTo;
    // The interface's shouts setting at the time of the call.
    bool shouts;
    // The text the message must carry, with the mark removed only where the line was routed by it.
    const char* text;
    // The whisper target the message must carry. It is empty whenever a mark picked a channel,
    // even in whisper mode.
    const char* target;
    // The four channel flags. At most one is set in any case, and none for a local line.
    bool global, town, guild, party;
};

void PrintTo(const ChatCase& c, std::ostream* out) { *out << c.name; }

// The first character routes the line. For example, "!hello all" with shouts on goes global as
// "hello all", and with shouts off the same kind of line stays local with its "!" kept. "@" and
// "^" both pick the guild, "$" the party, and "#" is dropped with the line kept local. Any other
// first character leaves the line whole.
const ChatCase kChatCases[] = {
    {"shoutWithShouts", "!hello all", nullptr, true, "hello all", "", true, false, false, false},
    {"shoutWithoutShoutsIsLocalAndKeepsTheMark", "!hello", nullptr, false, "!hello", "", false,
     false, false, false},
    {"bareTownMarkWithShouts", "~", nullptr, true, "", "", false, true, false, false},
    {"townWithoutShoutsIsLocal", "~market", nullptr, false, "~market", "", false, false, false,
     false},
    {"guildByAt", "@meet", nullptr, false, "meet", "", false, false, true, false},
    {"guildByCaret", "^meet", nullptr, true, "meet", "", false, false, true, false},
    {"party", "$pull", nullptr, false, "pull", "", false, false, false, true},
    {"hashIsLocalWithoutTheMark", "#near", nullptr, true, "near", "", false, false, false, false},
    {"plainLineIsLocalAndWhole", "hi !~@", nullptr, true, "hi !~@", "", false, false, false,
     false},
    // In whisper mode the shouts setting is not consulted.
    {"whisperedShoutGoesGlobal", "!all", "Bo", false, "all", "", true, false, false, false},
    {"whisperedTownGoesToTown", "~all", "Bo", false, "all", "", false, true, false, false},
    {"whisperedAtGoesToGuild", "@g", "Bo", true, "g", "", false, false, true, false},
    {"whisperedCaretGoesToGuild", "^g", "Bo", true, "g", "", false, false, true, false},
    {"whisperedDollarGoesToParty", "$p", "Bo", true, "p", "", false, false, false, true},
    {"whisperedHashGoesLocal", "#l", "Bo", true, "l", "", false, false, false, false},
    {"plainWhisperGoesWholeToTheTarget", "psst $", "Bo", true, "psst $", "Bo", false, false,
     false, false},
};

class ChatLines : public SessionRequests, public ::testing::WithParamInterface<ChatCase> {};

TEST_P(ChatLines, pickTheirChannelByTheFirstCharacter) {
    const ChatCase& c = GetParam();
    // Each case sets shouts itself, so the fixture's default is not what decides.
    ui().shouts = c.shouts;
    if (c.whisperTo != nullptr) {
        game->sendWhisper(c.line, c.whisperTo);
    } else {
        game->sendChat(c.line);
    }
    // Decodes only chat requests. Exactly one must have gone out.
    const std::vector<AesChatRequestMsg> sent = heard<AesChatRequestMsg>();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].text, c.text);
    EXPECT_EQ(sent[0].whisperTarget, c.target);
    EXPECT_EQ(sent[0].globalChannel, c.global);
    EXPECT_EQ(sent[0].townChannel, c.town);
    EXPECT_EQ(sent[0].guildChannel, c.guild);
    EXPECT_EQ(sent[0].partyChannel, c.party);
}

INSTANTIATE_TEST_SUITE_P(SessionRequests, ChatLines, ::testing::ValuesIn(kChatCases),
                         caseName<ChatCase>);

// An empty line takes no sequence number and sends nothing, for both the chat entry and a whisper.
TEST_F(SessionRequests, emptyChatAndWhisperLinesSendNothing) {
    game->sendChat("");
    game->sendWhisper("", "Bo");
    EXPECT_TRUE(arrived().empty());
    EXPECT_EQ(game->sendSequence.load(), 0u);
}

// The reputation answer names the last vote, kept also when it could not go.
TEST_F(SessionRequests, theLastVoteIsKeptForTheAnswer) {
    // Sent while connected, so this one reaches the server.
    game->voteRep("Ann", true);
    game->connected = false;
    // Not sent, because the connection is down, yet repVoteName and repVoteUp take its values "Bo"
    // and down, so a later answer names the last vote rather than the last one sent.
    game->voteRep("Bo", false);
    EXPECT_EQ(game->repVoteName, "Bo");
    EXPECT_FALSE(game->repVoteUp);
    // Only the first vote arrived.
    EXPECT_EQ(heard<AesRepVoteMsg>().size(), 1u);
}

// --- Refusals made in the client ---

// A call that sends nothing, with the system messages and the standard-error
// text it gives.
struct RefusalCase {
    // A readable case name, used by PrintTo and caseName.
    const char* name;
    Call call;
    // The system messages in order, or empty when the refusal is silent.
    Lines messages;
    // The exact standard-error text, or "" when nothing may be written there.
    const char* errorText;
};

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

// Most refusals are silent. Equip shows a system message naming the item, or "unknown item" for an
// empty slot. Trade and offer problems with the name or slot write to standard error instead. In
// "error requesting trade  1" the double space is the empty partner name between the words and the
// count.
const RefusalCase kRefusalCases[] = {
    {"equipAnEmptySlot",
     [](GameScreen& g) { EXPECT_FALSE(g.equipItem(kEmptySlot)); },
     {"Unable to equip unknown item"}, ""},
    {"equipWhatCannotBeWorn",
     [](GameScreen& g) { EXPECT_FALSE(g.equipItem(kPotions)); },
     {"Unable to equip Small Red Potion"}, ""},
    {"dropMoreThanTheStack", [](GameScreen& g) { g.dropItem(kPotions, 6); }, {}, ""},
    {"dropNone", [](GameScreen& g) { g.dropItem(kPotions, 0); }, {}, ""},
    {"dropFromAnEmptySlot", [](GameScreen& g) { g.dropItem(kEmptySlot, 1); }, {}, ""},
    {"tradeWithNobody", [](GameScreen& g) { g.requestTrade("", kPotions, 1); }, {},
     "error requesting trade  1\n"},
    {"tradeAnEmptySlot", [](GameScreen& g) { g.requestTrade("Bo", kEmptySlot, 1); }, {},
     "error requesting trade Bo 10\n"},
    {"tradeNone", [](GameScreen& g) { g.requestTrade("Bo", kPotions, 0); }, {}, ""},
    {"tradeMoreThanTheStack", [](GameScreen& g) { g.requestTrade("Bo", kPotions, 6); }, {}, ""},
    {"offerAnEmptySlot", [](GameScreen& g) { g.addTradeItem(kEmptySlot, 1); }, {},
     "error requesting trade add 10\n"},
    {"offerMoreThanTheStack", [](GameScreen& g) { g.addTradeItem(kPotions, 6); }, {}, ""},
    {"unequipSlotZero", [](GameScreen& g) { g.unequipItem(0); }, {}, ""},
    {"unequipSlotNine", [](GameScreen& g) { g.unequipItem(9); }, {}, ""},
    {"sellNothing", [](GameScreen& g) { g.sellItems({}); }, {}, ""},
    {"sellAnEmptySlot", [](GameScreen& g) { g.sellItem(kEmptySlot); }, {}, ""},
    {"depositFromNoSlot", [](GameScreen& g) { g.depositItem(50, 1); }, {}, ""},
    {"withdrawANewEntry", [](GameScreen& g) { g.withdrawItem(100, 1); }, {}, ""},
    {"citizenshipOfACitizen",
     [](GameScreen& g) {
         // Town 1 makes the player a citizen already, since the fixture set town 0 and a
         // citizenship request from town 0 is sent.
         g.player.town = 1;
         g.requestCitizenship(2);
     },
     {}, ""},
};

class Refusals : public SessionRequests, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(Refusals, sendNothingAndSayOnlyTheirLines) {
    const RefusalCase& c = GetParam();
    // The capture must start before the call and be collected by GetCapturedStderr, which also
    // ends it. Otherwise a later capture in the same process would fail.
    testing::internal::CaptureStderr();
    c.call(*game);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.errorText);
    EXPECT_TRUE(arrived().empty());
    // sendSequence staying at 0 shows that no number was taken either, not only that nothing
    // arrived.
    EXPECT_EQ(game->sendSequence.load(), 0u);
    EXPECT_EQ(systemMessages(), c.messages);
}

INSTANTIATE_TEST_SUITE_P(SessionRequests, Refusals, ::testing::ValuesIn(kRefusalCases),
                         caseName<RefusalCase>);

// --- Gates ---

// A first call, a wait and a second call: how many datagrams each sends.
struct GateCase {
    // A readable case name, used by PrintTo and caseName.
    const char* name;
    Call first;
    // Seconds passed to the fixture's advance, so both the action clock and the world clock move
    // by this much.
    double wait;
    Call second;
    // Datagrams the first call must send. It is 0 for calls that are refused yet still start the
    // gate.
    size_t firstSends;
    // Datagrams the second call must send after the wait.
    size_t secondSends;
};

void PrintTo(const GateCase& c, std::ostream* out) { *out << c.name; }

// A different list kind from kShopList, so holding it shows that the gate is shared across kinds
// rather than kept per kind.
const Call kShopList = [](GameScreen& g) { g.requestShopListKind1(); };
const Call kOtherShopList = [](GameScreen& g) { g.requestShopListKind3(); };
const Call kDeposit = [](GameScreen& g) { g.depositItem(kPotions, 1); };
// Withdraws one from warehouse entry 0, which passes the check that refuses entry 100 in
// withdrawANewEntry.
const Call kWithdrawal = [](GameScreen& g) { g.withdrawItem(0, 1); };
const Call kInvite = [](GameScreen& g) { g.inviteToParty("Bo"); };
const Call kKick = [](GameScreen& g) { g.kickFromParty("Bo"); };
const Call kAccept = [](GameScreen& g) { g.acceptQuest(1); };
const Call kAbandon = [](GameScreen& g) { g.abandonQuest(1); };
const Call kCancelTrade = [](GameScreen& g) { g.cancelTrade(); };
const Call kAcceptTrade = [](GameScreen& g) { g.acceptTrade(); };
// Slot 6 is an accepted unequip slot, while 0 and 9 are refused. This is the accepted call the
// unequip gate cases test against.
const Call kUnequipShield = [](GameScreen& g) { g.unequipItem(6); };

// Each pair of waits brackets a gate's length. Shop lists are held at 0.3 s and pass at 0.6 s. A
// deposit holds a withdrawal at 0.05 s and not at 0.15 s. Party, quest and unequip each share one
// gate among their requests, and party and quest do not hold each other. A trade cancel holds
// another cancel but not an accept. Guild, citizenship and hero gear requests are not held by
// anything tested here.
const GateCase kGateCases[] = {
    {"shopListsHalfASecondApartHeldAt0_3", kShopList, 0.3, kOtherShopList, 1, 0},
    {"shopListsPassAt0_6", kShopList, 0.6, kOtherShopList, 1, 1},
    {"withdrawalAfterADepositHeldAt0_05", kDeposit, 0.05, kWithdrawal, 1, 0},
    {"withdrawalAfterADepositPassesAt0_15", kDeposit, 0.15, kWithdrawal, 1, 1},
    {"spellAfterAListHeldAt0_3", kShopList, 0.3,
     [](GameScreen& g) { g.requestSpell(1); }, 1, 0},
    {"partySharesOneGateHeldAt0_05", kInvite, 0.05, kKick, 1, 0},
    {"partyPassesAt0_2", kInvite, 0.2, kKick, 1, 1},
    {"questSharesOneGateHeldAt0_05", kAccept, 0.05, kAbandon, 1, 0},
    {"questPassesAt0_2", kAccept, 0.2,
     [](GameScreen& g) { g.takeQuestRewards(1, 2); }, 1, 1},
    {"partyDoesNotHoldQuest", kInvite, 0.0, kAccept, 1, 1},
    {"questDoesNotHoldParty", kAbandon, 0.0,
     [](GameScreen& g) { g.withdrawFromParty(); }, 1, 1},
    {"twoCancels0_1ApartSendOne", kCancelTrade, 0.1, kCancelTrade, 1, 0},
    {"cancelsPassAt0_25", kCancelTrade, 0.25, kCancelTrade, 1, 1},
    {"acceptRightAfterCancelGoes", kCancelTrade, 0.0, kAcceptTrade, 1, 1},
    {"acceptsHeldAt0_1", kAcceptTrade, 0.1, kAcceptTrade, 1, 0},
    {"unequipSlotZeroStillTakesTheGate", [](GameScreen& g) { g.unequipItem(0); }, 0.1,
     kUnequipShield, 0, 0},
    {"unequipSlotNineStillTakesTheGate", [](GameScreen& g) { g.unequipItem(9); }, 0.1,
     kUnequipShield, 0, 0},
    {"unequipPassesAt0_25", [](GameScreen& g) { g.unequipItem(9); }, 0.25, kUnequipShield, 0,
     1},
    {"guildRequestsHaveNoGate", [](GameScreen& g) { g.leaveGuild(); }, 0.0,
     [](GameScreen& g) { g.requestGuildMembers(); }, 1, 1},
    {"citizenshipHasNoGate", kShopList, 0.0, [](GameScreen& g) { g.requestCitizenship(1); }, 1,
     1},
    {"heroGearHasNoGate", kShopList, 0.0, [](GameScreen& g) { g.purchaseHeroGear(); }, 1, 1},
};

class Gates : public SessionRequests, public ::testing::WithParamInterface<GateCase> {};

TEST_P(Gates, spaceTheirRequests) {
    // Each call's datagrams are counted right after it, because arrived drains what has come in so
    // far.
    const GateCase& c = GetParam();
    c.first(*game);
    EXPECT_EQ(arrived().size(), c.firstSends);
    // The fixture's advance, which also ticks the world clock, so gates on either clock see the
    // wait.
    advance(c.wait);
    c.second(*game);
    EXPECT_EQ(arrived().size(), c.secondSends);
}

INSTANTIATE_TEST_SUITE_P(SessionRequests, Gates, ::testing::ValuesIn(kGateCases),
                         caseName<GateCase>);

// The world-clock gates read the world clock, which moves only when ticked.
TEST_F(SessionRequests, tradeGatesFollowTheWorldClockNotTheActionClock) {
    // This first cancel goes out and starts the trade gate on the world clock.
    game->cancelTrade();
    // Moves only the manual clock. The world clock stays put until ticked, so the second cancel is
    // still inside the gate.
    manual.advance(1000);
    game->cancelTrade();
    EXPECT_EQ(heard<AesTradeRequestMsg>().size(), 1u) << "the world clock did not move";
    // The tick lets the world clock take up the 1000 seconds at once, so the third cancel passes.
    // Counting it alone gives 1 again, because heard drained the first.
    game->worldClock.tick();
    game->cancelTrade();
    EXPECT_EQ(heard<AesTradeRequestMsg>().size(), 1u);
}

// The shop gate is the item use's next time: an item use with a delay of
// 2 s holds shop requests for 2 s, and a shop request holds item use.
TEST_F(SessionRequests, itemUseAndShopRequestsHoldEachOther) {
    // Sets the item-use gate 2 s ahead, as an item use with a 2 s delay would.
    game->nextConsumeTime = now() + 2.0;
    advance(1.9);
    game->requestShopListKind2();
    // Both the list request and the sale are held at 1.9 s, 0.1 s short of the gate.
    game->sellItem(kPotions);
    EXPECT_TRUE(arrived().empty());
    // The clock is now 2.1 s past the set-up, beyond the gate at 2.0 s.
    advance(0.2);
    game->requestShopListKind2();
    EXPECT_EQ(heard<AesShopListRequestMsg>().size(), 1u);
    // The list request that passed moved the shared gate to half a second from now, so item uses
    // are held for that long.
    EXPECT_DOUBLE_EQ(game->nextConsumeTime, now() + 0.5);
    advance(0.2);
    // 0.2 s later the gate still has 0.3 s to run, so this withdrawal is refused, and the refusal
    // leaves the gate where it was.
    game->withdrawItem(0, 1);
    EXPECT_DOUBLE_EQ(game->nextConsumeTime, now() + 0.3) << "a refused request moves nothing";
}

// Without a connection the gates move as if the requests had gone.
TEST_F(SessionRequests, gatesMoveAlsoWhenNothingCouldBeSent) {
    // Each of the five requests below starts its gate even though nothing can be sent.
    game->connected = false;
    game->requestShopListKind1();
    game->inviteToParty("Bo");
    game->acceptQuest(1);
    game->cancelTrade();
    game->unequipItem(6);
    game->connected = true;
    // 0.05 s is inside every one of these gates, for the action clock and the ticked world clock
    // alike.
    advance(0.05);
    game->requestShopListKind1();
    game->inviteToParty("Bo");
    game->acceptQuest(1);
    game->cancelTrade();
    game->unequipItem(6);
    // Nothing went out before the reconnection, and after it every request was held.
    EXPECT_TRUE(arrived().empty());
    EXPECT_EQ(game->sendSequence.load(), 0u);
}

// A sale carries at most the first ten slots.
TEST_F(SessionRequests, aSaleOfTwelveSlotsSendsTheFirstTen) {
    // Twelve slots, 0 to 11. Only 0 to 9 may travel.
    const std::vector<uint8_t> slots{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    game->sellItems(slots);
    const std::vector<AesSellRequestMsg> sent = heard<AesSellRequestMsg>();
    ASSERT_EQ(sent.size(), 1u);
    // The first ten in the order given, not the ten lowest. The peer test's reversed list keeps 11
    // down to 2.
    EXPECT_EQ(sent[0].bagSlots, std::vector<uint8_t>(slots.begin(), slots.begin() + 10));
}

// --- Repairs ---

// A repair of one slot (or of everything, slot nullopt) with the bag's
// dagger damaged or sound and with or without gold: its lines, whether it
// was sent and whether it moved the shop gate.
struct RepairCase {
    // A readable case name, used by PrintTo and caseName.
    const char* name;
    // The slot to repair. nullopt calls repairAll instead.
    std::optional<uint8_t> slot;
    // When false, the damaged dagger is brought to full endurance before the call, leaving nothing
    // damaged in the bag.
    bool damaged;
    // When false, all bag gold is removed before the call.
    bool gold;
    Lines messages;
    // Whether one repair request must arrive. Only then may the shop gate move.
    bool sent;
};

void PrintTo(const RepairCase& c, std::ostream* out) { *out << c.name; }

// The order of checks shows in the cases. A potion is refused as not repairable even without gold,
// so that check comes before the price. A sound dagger with gold gets a message naming it. An
// empty slot is refused without any message.
const RepairCase kRepairCases[] = {
    {"notRepairableEvenWithoutGold", kPotions, true, false, {"Item is not repairable"}, false},
    {"tooDear", kDamagedDagger, true, false, {"Insufficient funds to pay for repair"}, false},
    {"alreadyInGoodCondition", kSoundDagger, true, true, {"Dagger is already in good condition"},
     false},
    {"damagedAndPaid", kDamagedDagger, true, true, {}, true},
    {"emptySlotDoesNothing", kEmptySlot, true, true, {}, false},
    {"allWithNothingDamaged", std::nullopt, false, true, {"Nothing to repair"}, false},
    {"allTooDear", std::nullopt, true, false, {"Insufficient funds to pay for repair"}, false},
    {"allPaid", std::nullopt, true, true, {}, true},
};

class Repairs : public SessionRequests, public ::testing::WithParamInterface<RepairCase> {};

TEST_P(Repairs, checkInTheClientAndMoveTheGateOnlyWhenSent) {
    const RepairCase& c = GetParam();
    Player& own = game->player;
    if (!c.damaged) {
        // 800 is the full endurance noted at kDamagedDagger, so the dagger counts as sound.
        own.getBagItem(kDamagedDagger)->setEndurance(800);
    }
    if (!c.gold) {
        // Removes the whole gold stack from its slot, leaving the bag with 0 gold.
        own.removeFromBag(kGold, own.getBagGold());
        ASSERT_EQ(own.getBagGold(), 0u);
    }
    // The gate value before the call. A repair that is not sent must leave it exactly as it was.
    const double gate = game->nextConsumeTime;
    if (c.slot) {
        game->repairItem(*c.slot);
    } else {
        game->repairAll();
    }
    EXPECT_EQ(systemMessages(), c.messages);
    EXPECT_EQ(heard<AesRepairRequestMsg>().size(), c.sent ? 1u : 0u);
    // A sent repair moves the gate to half a second from now, the same step a shop-list request
    // makes.
    EXPECT_DOUBLE_EQ(game->nextConsumeTime, c.sent ? now() + 0.5 : gate);
}

INSTANTIATE_TEST_SUITE_P(SessionRequests, Repairs, ::testing::ValuesIn(kRepairCases),
                         caseName<RepairCase>);

// A repair the gate refuses shows nothing, not even its refusal text.
TEST_F(SessionRequests, aRepairHeldByTheGateSaysNothing) {
    // The gate is held for a second, so both repairs are stopped before any of their own checks
    // can show a message.
    game->nextConsumeTime = now() + 1.0;
    // A potion would give "Item is not repairable" if it got past the gate, so the empty message
    // list proves the gate is checked first.
    game->repairItem(kPotions);
    game->repairAll();
    EXPECT_EQ(systemMessages(), Lines{});
    EXPECT_TRUE(arrived().empty());
}

// A sound item's repair leaves the gate, so repairing everything right
// after is not held back.
TEST_F(SessionRequests, aSoundItemDoesNotHoldBackRepairingEverything) {
    // The sound dagger's repair is refused with a message and does not move the gate, so the
    // repairAll right after is free to go.
    game->repairItem(kSoundDagger);
    game->repairAll();
    const std::vector<AesRepairRequestMsg> sent = heard<AesRepairRequestMsg>();
    ASSERT_EQ(sent.size(), 1u);
    // The one request that arrived is the repair of everything.
    EXPECT_TRUE(sent[0].all);
}

// --- The special skill and the fishing bar ---

struct CooldownCase {
    // A readable case name, used by PrintTo and caseName.
    const char* name;
    // Seconds of cooldown left when useSpecial is called.
    double secondsLeft;
    const char* message;
};

void PrintTo(const CooldownCase& c, std::ostream* out) { *out << c.name; }

// The minutes are the seconds left divided by 60 and rounded down. 59 s gives 0, 61 s gives 1, and
// 1800 s gives 30.
const CooldownCase kCooldownCases[] = {
    {"underAMinuteShowsZero", 59, "Unable to use special skill for 0 minutes"},
    {"justOverAMinuteShowsOne", 61, "Unable to use special skill for 1 minutes"},
    {"halfAnHourShowsThirty", 1800, "Unable to use special skill for 30 minutes"},
};

class SpecialCooldown : public SessionRequests,
                        public ::testing::WithParamInterface<CooldownCase> {};

TEST_P(SpecialCooldown, showsWholeMinutesRoundedDown) {
    const CooldownCase& c = GetParam();
    game->player.activateSpecialSkill(0);
    // Runs the clock until exactly secondsLeft of the cooldown remains.
    advance(kSpecialSkillCooldown - c.secondsLeft);
    // The cooldown is reported in whole seconds, so each case's secondsLeft must be a whole number
    // for this check to hold.
    ASSERT_EQ(game->player.specialSkillCooldown(), static_cast<int32_t>(c.secondsLeft));
    game->useSpecial();
    // The only message, and nothing is sent.
    EXPECT_EQ(systemMessages(), Lines{c.message});
    EXPECT_TRUE(arrived().empty());
}

INSTANTIATE_TEST_SUITE_P(SessionRequests, SpecialCooldown, ::testing::ValuesIn(kCooldownCases),
                         caseName<CooldownCase>);

// The cooldown is over, but nothing equipped gives a special skill, so the player is told and
// nothing goes out.
TEST_F(SessionRequests, aReadyPlayerWithoutASpecialItemIsTold) {
    game->player.endSpecialSkillCooldown();
    game->useSpecial();
    EXPECT_EQ(systemMessages(), Lines{"No special skill to use"});
    EXPECT_TRUE(arrived().empty());
}

struct FishingCase {
    // A readable case name, used by PrintTo and caseName.
    const char* name;
    // Seconds from the cast to the reading.
    double sinceCast;
    // The expected fishingProgress, from 0 to 1.
    double progress;
};

void PrintTo(const FishingCase& c, std::ostream* out) { *out << c.name; }

// The progress is the time since the cast over ten seconds, capped at 1. 2.5 s gives 0.25, and 12
// s gives 1.0, not 1.2.
const FishingCase kFishingCases[] = {
    {"atTheCast", 0.0, 0.0},
    {"aQuarterAt2_5", 2.5, 0.25},
    {"fullAt10", 10.0, 1.0},
    {"stillFullAt12", 12.0, 1.0},
};

class FishingBar : public SessionRequests, public ::testing::WithParamInterface<FishingCase> {};

TEST_P(FishingBar, fillsOverTheFirstTenSeconds) {
    const FishingCase& c = GetParam();
    // The cast is set at the current clock, so advancing by sinceCast is the whole elapsed time.
    game->fishingStartTime = now();
    advance(c.sinceCast);
    EXPECT_DOUBLE_EQ(game->fishingProgress(), c.progress);
}

INSTANTIATE_TEST_SUITE_P(SessionRequests, FishingBar, ::testing::ValuesIn(kFishingCases),
                         caseName<FishingCase>);

// Fishing counts as aborted only when both hold: the interrupted flag is set and the clock is
// still before nextCraftTime.
TEST_F(SessionRequests, fishingIsAbortedWhileTheBrokenWaitRuns) {
    game->nextCraftTime = now() + 5.0;
    EXPECT_FALSE(game->isFishingAborted()) << "not interrupted";
    game->fishingInterrupted = true;
    EXPECT_TRUE(game->isFishingAborted());
    // Advancing exactly 5 s reaches nextCraftTime, and at that point the wait counts as over.
    advance(5.0);
    EXPECT_FALSE(game->isFishingAborted()) << "the wait has run out";
}

// --- The administrator's commands ---

const Call kAdminCalls[] = {
    [](GameScreen& g) { g.adminUnlock(1); },
    [](GameScreen& g) { g.adminSet(true, true, true, true, true); },
    [](GameScreen& g) { g.adminCreate(1, 2, 3, 4, 5.0f, 6, 7.0f, 8); },
    [](GameScreen& g) { g.adminKick("Bo"); },
    [](GameScreen& g) { g.adminBan("Bo"); },
    [](GameScreen& g) { g.adminUnban("Bo"); },
    [](GameScreen& g) { g.adminNameChange("Bo", "Cy"); },
    [](GameScreen& g) { g.adminTrack("Bo"); },
};

// With the flag off, every admin command in kAdminCalls sends nothing, takes no sequence number
// and calls nothing on the interface, not even a system message.
TEST_F(SessionRequests, adminCommandsAreSilentWithoutTheAdministratorFlag) {
    game->player.isAdmin = false;
    for (const Call& call : kAdminCalls) {
        call(*game);
    }
    EXPECT_TRUE(arrived().empty());
    EXPECT_EQ(game->sendSequence.load(), 0u);
    EXPECT_TRUE(ui().calls().empty());
}

// Ten resends after the first send, then the record is gone.
TEST_F(SessionRequests, anUnacknowledgedBanGoesOutElevenTimes) {
    // The ban keeps 10 resends, as its entry in kMessageCases expects.
    game->player.isAdmin = true;
    game->adminBan("Bo");
    size_t sent = heard<AesAdminBanMsg>().size();
    // 30 passes 1.5 s apart give far more chances than ten resends need, so the total shows where
    // resending stops rather than how many passes ran.
    for (int pass = 0; pass < 30; ++pass) {
        advance(1.5);
        game->resendReliable();
        sent += heard<AesAdminBanMsg>().size();
    }
    // One first send plus ten resends.
    EXPECT_EQ(sent, 11u);
    // The first send of the session is numbered 0, so this checks that the ban's record has been
    // removed.
    EXPECT_EQ(retriesOf(0), std::nullopt);
}

}  // namespace
