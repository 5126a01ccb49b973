// The requests of the in-game interface against the stand-in game server
// (tests/peer/game_server.py), which decodes what the client sends with a
// codec of its own: the game screen enters the world as the client does
// (hand-over, ready, the server's game init for Ann of the record kit), then
// makes one request of each family (item use and crafting from the next
// frame's action step), and the server's reading of it must be
// the request made.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "peer_world_fixture.h"
#include "support/peer/hex_text.h"
#include "world/gold.h"
#include "world/item.h"
#include "world/weapon.h"

namespace {

using Words = std::vector<std::string>;

constexpr int32_t kSmallRedPotion = 3;

class RequestsPeer : public PeerWorldFixture {
protected:
    void SetUp() override {
        PeerWorldFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // Let every gate's clock run past its start.
        manual.advance(1000);
        frame();
        ASSERT_EQ(server.ask("forget"), Words{"ok"});
    }
};

// A nested record as the server writes it: {type:payload hex}.
std::string recordText(const BinaryData& record) {
    return "{" + std::to_string(record.getType()) + ":" +
           hexText(record.payload(), record.size()) + "}";
}

// The bag slot of a stack of 5 Small Red Potions put in Ann's bag.
uint8_t addPotions(Player& own) {
    auto potions = createItem(kSmallRedPotion);
    potions->setCount(5);
    EXPECT_TRUE(own.addToBag(*potions));
    const uint8_t slot = own.findInBag(*potions);
    EXPECT_LT(slot, 50);
    return slot;
}

// One request of a family, and the fields the server must read (its
// sequence number left out; a clientTime, when the class has one, is
// compared with the action clock at the call).
struct PeerCase {
    const char* name;
    const char* cls;
    std::function<std::string(GameScreen&)> request;
    bool timed;
};

void PrintTo(const PeerCase& c, std::ostream* out) { *out << c.name; }

const PeerCase kPeerCases[] = {
    {"trade", "AesTradeRequestMsg",
     [](GameScreen& g) {
         const uint8_t slot = addPotions(g.player);
         g.requestTrade("Bo", slot, 2);
         std::unique_ptr<Item> offered = g.player.getBagItem(slot)->clone();
         offered->setCount(2);
         return "request=1 accept=0 cancel=0 addItem=1 partnerName=\"Bo\" bagSlot=" +
                std::to_string(slot) + " item=" + recordText(offered->getBinary());
     },
     false},
    {"shop", "AesPurchaseRequestMsg",
     [](GameScreen& g) {
         g.purchaseItem(Weapon(2), 300);
         return std::string("itemKind=2 itemId=2 count=300 female=0");
     },
     true},
    {"sale", "AesSellRequestMsg",
     [](GameScreen& g) {
         g.sellItems({11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0});
         return std::string("bagSlots=[11,10,9,8,7,6,5,4,3,2]");
     },
     true},
    {"warehouse", "AesWhTransactionMsg",
     [](GameScreen& g) {
         const uint8_t slot = addPotions(g.player);
         g.depositItem(slot, 3);
         return "warehouseIndex=100 bagSlot=" + std::to_string(slot) + " amount=3";
     },
     true},
    {"guild", "AesKickGuildMemberMsg",
     [](GameScreen& g) {
         g.leaveGuild();
         return std::string("guildName=\"\" memberName=\"Ann\"");
     },
     false},
    {"party", "AesPartyMsg",
     [](GameScreen& g) {
         g.inviteToParty("Bo");
         return std::string("invite=1 accept=0 withdraw=0 kick=0 playerName=\"Bo\"");
     },
     false},
    {"quest", "AesQuestRequestMsg",
     [](GameScreen& g) {
         g.takeQuestRewards(42, 3);
         return std::string("questId=42 accept=0 takeRewards=1 abandon=0 rewardChoice=3");
     },
     false},
    {"administrator", "AesAdminBanMsg",
     [](GameScreen& g) {
         g.player.isAdmin = true;
         g.adminBan("Bo");
         return std::string("playerName=\"Bo\" ban=1 detail=\"\" resultText=\"\"");
     },
     false},
    {"item use", "AesConsumeRequestMsg",
     [](GameScreen& g) {
         const uint8_t slot = addPotions(g.player);
         g.useItem(slot, *g.player.getBagItem(slot), Vec3d(42.5, 0, 57.5), 0);
         return "bagSlot=" + std::to_string(slot) +
                " item=" + recordText(g.player.getBagItem(slot)->getBinary()) +
                " target=(42.5,0.0,57.5) otherBagSlot=0";
     },
     true},
    {"crafting", "AesManuMsg",
     [](GameScreen& g) {
         // Options: the male form, the gem in bag slot 2.
         g.requestManufacture(3, 1, 2, 1);
         return std::string("start=1 created=0 male=1 recipeId=3 gemBagSlot=2 text=\"\"");
     },
     true},
    {"chat", "AesChatRequestMsg",
     [](GameScreen& g) {
         g.sendChat("@meet at the well");
         return std::string(
             "text=\"meet at the well\" whisperTarget=\"\" globalChannel=0 townChannel=0 "
             "guildChannel=1 partyChannel=0");
     },
     false},
};

class RequestFamilies : public RequestsPeer, public ::testing::WithParamInterface<PeerCase> {};

TEST_P(RequestFamilies, reachTheServerAsMade) {
    const PeerCase& c = GetParam();
    const double madeAt = game->actionClock.getSeconds();
    const std::string fields = c.request(*game);
    // Item uses and crafting go out from the next frame's action step.
    frame();
    const std::string cls = c.cls;
    ASSERT_EQ(server.ask("wait " + cls + " 1 10"), (Words{"ok", "1"}));

    std::string heard = server.askLine("last " + cls);
    const std::regex numbered("^ok " + cls + " id=[0-9]+ ");
    ASSERT_TRUE(std::regex_search(heard, numbered)) << heard;
    heard = std::regex_replace(heard, numbered, "");
    if (c.timed) {
        const Words times = server.ask("values " + cls + " clientTime");
        ASSERT_EQ(times.size(), 2u);
        EXPECT_DOUBLE_EQ(std::stod(times[1]), madeAt);
        heard = std::regex_replace(heard, std::regex(" clientTime=[^ ]+"), "");
    }
    EXPECT_EQ(heard, fields);
}

INSTANTIATE_TEST_SUITE_P(SessionRequests, RequestFamilies, ::testing::ValuesIn(kPeerCases),
                         [](const auto& i) {
                             std::string name = i.param.name;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

}  // namespace
