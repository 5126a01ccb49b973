// The handlers of shop, repair, sale, spell and town answers, the generic
// refusal and the guild answers: messages go into their queues and one pump
// applies them to a game screen on a small flat map, whose interface
// records its calls and whose sounds play on a recording engine.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "handler_fixture.h"
#include "net/msg/ack_msgs.h"
#include "net/msg/guild_msgs.h"
#include "net/msg/shop_msgs.h"
#include "scene/spell/spell.h"
#include "session/game_screen.h"
#include "world/player.h"

namespace {

using Calls = std::vector<std::string>;
using Sounds = std::vector<int32_t>;

constexpr int32_t kPurchaseSound = 299;
constexpr int32_t kRepairSound = 300;
constexpr int32_t kSaleSound = 301;
constexpr int32_t kSpellLearnedSound = 302;
constexpr int32_t kCitizenSound = 303;
constexpr int32_t kGuildFoundedSound = 304;
constexpr int32_t kGuildLostSound = 305;
constexpr int32_t kGuildJoinedSound = 306;

// The world fixture whose pump gives the interface calls it made.
class ShopGuildHandlers : public CallsPerPump<WorldHandlerFixture> {
protected:
    Player& own() { return game->player; }

    // A player in view, in the guild given (empty: none).
    Player& inView(const std::string& name, const std::string& guild) {
        auto made = std::make_unique<Player>();
        made->name = name;
        made->guildName = guild;
        Player& seen = *made;
        listed(std::move(made));
        return seen;
    }

    void joinOwnGuild(const std::string& guild, bool master) {
        own().guildName = guild;
        own().isGuildMaster = master;
    }
};

// --- Lists ---

TEST_F(ShopGuildHandlers, listsAndTheJoinRequestGoToTheShopDialogInQueueOrder) {
    AesGuildMembersMsg members("Oak");
    members.memberNames = {"Ann", "Bo"};
    post(members);
    post(AesJoinGuildRequestMsg("", "Cy"));
    post(AesSpellListMsg({1, 2, 3}));
    post(AesShopListMsg({{0, 7}, {2, 4}}));
    EXPECT_EQ(pump(), (Calls{"setShopList 2", "setSpellList 3", "showGuildJoinRequest Cy",
                             "setGuildMembers Oak 2"}));
    EXPECT_TRUE(soundsOfPump().empty());
}

// --- Outcomes ---

struct OutcomeCase {
    const char* name;
    std::function<void(ShopGuildHandlers&)> post;
    Calls calls;
    Sounds sounds;
};

void PrintTo(const OutcomeCase& c, std::ostream* out) { *out << c.name; }

class Outcomes : public ShopGuildHandlers, public ::testing::WithParamInterface<OutcomeCase> {};

template <typename M>
std::function<void(ShopGuildHandlers&)> posting(M msg) {
    return [msg](ShopGuildHandlers& t) { t.post(msg); };
}

NakMsg nak(const std::string& text) {
    NakMsg m;
    m.text = text;
    return m;
}

const OutcomeCase kOutcomeCases[] = {
    {"aPurchaseWithoutPurchasedIsOnlyShown",
     posting(AesPurchaseResponseMsg(false, "Not enough gold")),
     {systemLine("Not enough gold")},
     {}},
    {"aPurchaseIsShownWithItsSound",
     posting(AesPurchaseResponseMsg(true, "Purchased 2 Arrows")),
     {systemLine("Purchased 2 Arrows")},
     {kPurchaseSound}},
    {"aRepair", posting(AesRepairResponseMsg(true)), {systemLine("Repairs completed")},
     {kRepairSound}},
    {"aFailedRepairIsSilent", posting(AesRepairResponseMsg(false)),
     {systemLine("Repairs failed")}, {}},
    {"aSaleShowsEveryLineThenOneSound",
     posting(AesSellResponseMsg({"Unable to sell Torch", "Sold Dagger", "Cannot sell that"})),
     {systemLine("Unable to sell Torch"), systemLine("Sold Dagger"),
      systemLine("Cannot sell that")},
     {kSaleSound}},
    {"twoSalesStillOneSound", posting(AesSellResponseMsg({"Sold Dagger", "Sold Helmet"})),
     {systemLine("Sold Dagger"), systemLine("Sold Helmet")}, {kSaleSound}},
    {"anEmptySaleShowsNothing", posting(AesSellResponseMsg()), {}, {}},
    {"aSaleWithoutSoldIsSilent", posting(AesSellResponseMsg({"sold out"})),
     {systemLine("sold out")}, {}},
    {"aRefusal", posting(nak("Too far away")), {systemLine("Too far away")}, {}},
    {"aSpellLearned", posting(AesSpellResponseMsg(5)),
     {systemLine("Learned " + Spell(5).getName())}, {kSpellLearnedSound}},
};

TEST_P(Outcomes, showTheirLinesAndSounds) {
    const OutcomeCase& c = GetParam();
    c.post(*this);
    EXPECT_EQ(pump(), c.calls);
    EXPECT_EQ(soundsOfPump(), c.sounds);
}

INSTANTIATE_TEST_SUITE_P(ShopGuildHandlers, Outcomes, ::testing::ValuesIn(kOutcomeCases),
                         [](const auto& i) { return std::string(i.param.name); });

// The spell set is not touched: the next own-player record carries it.
TEST_F(ShopGuildHandlers, aLearnedSpellWaitsForTheOwnRecord) {
    apply(AesSpellResponseMsg(5));
    EXPECT_FALSE(own().knowsSpell(5));
}

// --- Towns ---

// The town counts by its low three bits.
TEST_F(ShopGuildHandlers, theOwnCitizenshipSetsTheTownWithABoxAndItsSound) {
    own().town = 0;
    EXPECT_EQ(apply(AesCitizenshipResponseMsg(kOwnName, 9)),
              Calls{"showMessageBox You have joined Ecdelton"});
    EXPECT_EQ(own().town, 1);
    EXPECT_EQ(soundsOfPump(), Sounds{kCitizenSound});
}

// The first player of that name takes the town, silently; a name nobody in
// view has changes nothing and asks nothing of the server.
TEST_F(ShopGuildHandlers, anotherPlayersCitizenshipChangesTheFirstOfThatName) {
    Player& bo = inView("Bo", "");
    Player& twin = inView("Bo", "");
    EXPECT_EQ(apply(AesCitizenshipResponseMsg("Bo", 0x12)), Calls{});
    EXPECT_EQ(bo.town, 2);
    EXPECT_EQ(twin.town, 0);
    EXPECT_EQ(apply(AesCitizenshipResponseMsg("Cy", 1)), Calls{});
    EXPECT_EQ(own().town, 0);
    EXPECT_TRUE(soundsOfPump().empty());
    EXPECT_TRUE(whoIsSent().empty());
}

// --- Guilds ---

TEST_F(ShopGuildHandlers, foundingAGuildMakesTheOwnPlayerItsMaster) {
    EXPECT_EQ(apply(AesCreateGuildRespMsg("Oak", "", false, "Name taken")),
              Calls{systemLine("Name taken")});
    EXPECT_TRUE(own().guildName.empty());
    EXPECT_FALSE(own().isGuildMaster);
    EXPECT_TRUE(soundsOfPump().empty());

    EXPECT_EQ(apply(AesCreateGuildRespMsg("Oak", "", true, "")),
              Calls{systemLine("You are now the guild master of Oak")});
    EXPECT_EQ(own().guildName, "Oak");
    EXPECT_TRUE(own().isGuildMaster);
    EXPECT_EQ(soundsOfPump(), Sounds{kGuildFoundedSound});
}

// Every player in view of the guild leaves it, not only the first; only the
// own guild's disbanding is told.
TEST_F(ShopGuildHandlers, aDisbandEmptiesTheGuildForEveryoneInView) {
    joinOwnGuild("Oak", true);
    Player& bo = inView("Bo", "Oak");
    Player& cy = inView("Cy", "Oak");
    Player& di = inView("Di", "Elm");

    EXPECT_EQ(apply(AesDisbandGuildMsg("Elm")), Calls{});
    EXPECT_TRUE(soundsOfPump().empty());
    EXPECT_EQ(di.guildName, "");
    EXPECT_EQ(bo.guildName, "Oak");
    EXPECT_EQ(own().guildName, "Oak");

    EXPECT_EQ(apply(AesDisbandGuildMsg("Oak")), Calls{systemLine("Oak has been disbanded")});
    EXPECT_EQ(soundsOfPump(), Sounds{kGuildLostSound});
    EXPECT_EQ(own().guildName, "");
    EXPECT_FALSE(own().isGuildMaster);
    EXPECT_EQ(bo.guildName, "");
    EXPECT_EQ(cy.guildName, "");
}

// An empty name is no guild: a guildless own player is told nothing.
TEST_F(ShopGuildHandlers, aDisbandOfNoNameChangesNothing) {
    Player& bo = inView("Bo", "");
    bo.isGuildMaster = true;
    EXPECT_EQ(apply(AesDisbandGuildMsg("")), Calls{});
    EXPECT_TRUE(soundsOfPump().empty());
    EXPECT_TRUE(bo.isGuildMaster);
}

TEST_F(ShopGuildHandlers, joinAnswersForTheOwnPlayer) {
    const struct {
        const char* name;
        bool accepted;
        const char* reason;
        const char* guildAfter;
        Calls calls;
        Sounds sounds;
    } cases[] = {
        {"accepted", true, "", "Oak", {systemLine("You have joined Oak")}, {kGuildJoinedSound}},
        {"declinedWithAReason", false, "Guild is full", "", {systemLine("Guild is full")}, {}},
        {"declined", false, "", "", {systemLine("Oak join request was declined")},
         {kGuildLostSound}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Joining leaves the master flag as it was.
        joinOwnGuild("", true);
        EXPECT_EQ(apply(AesJoinGuildResponseMsg("Oak", kOwnName, c.accepted, c.reason)), c.calls);
        EXPECT_EQ(soundsOfPump(), c.sounds);
        EXPECT_EQ(own().guildName, c.guildAfter);
        EXPECT_TRUE(own().isGuildMaster);
    }
}

// Another player who joins shows it in the first label of that name; a
// refusal changes nothing; neither is told.
TEST_F(ShopGuildHandlers, joinAnswersForAnotherPlayerChangeOnlyTheFirstOfThatName) {
    Player& bo = inView("Bo", "");
    Player& twin = inView("Bo", "");
    EXPECT_EQ(apply(AesJoinGuildResponseMsg("Oak", "Bo", false, "")), Calls{});
    EXPECT_EQ(bo.guildName, "");
    EXPECT_EQ(apply(AesJoinGuildResponseMsg("Oak", "Bo", true, "")), Calls{});
    EXPECT_EQ(bo.guildName, "Oak");
    EXPECT_EQ(twin.guildName, "");
    EXPECT_EQ(apply(AesJoinGuildResponseMsg("Oak", "Cy", true, "")), Calls{});
    EXPECT_TRUE(soundsOfPump().empty());
    EXPECT_TRUE(whoIsSent().empty());
}

TEST_F(ShopGuildHandlers, theOwnPlayerRemovedFromItsGuild) {
    joinOwnGuild("Oak", true);
    EXPECT_EQ(apply(AesKickGuildMemberMsg("Oak", kOwnName)),
              Calls{systemLine("You have been removed from Oak")});
    EXPECT_EQ(soundsOfPump(), Sounds{kGuildLostSound});
    EXPECT_EQ(own().guildName, "");
    EXPECT_FALSE(own().isGuildMaster);
}

// The removed member leaves the guild in its label; only a master of that
// guild is told, and silently.
TEST_F(ShopGuildHandlers, anotherMemberRemovedIsToldOnlyToItsGuildMaster) {
    const struct {
        const char* name;
        const char* ownGuild;
        bool master;
        Calls calls;
    } cases[] = {
        {"theMaster", "Oak", true, {systemLine("Bo has been removed from Oak")}},
        {"aPlainMember", "Oak", false, {}},
        {"anotherGuildsMaster", "Elm", true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        game->entities.clear();
        joinOwnGuild(c.ownGuild, c.master);
        Player& bo = inView("Bo", "Oak");
        Player& twin = inView("Bo", "Oak");
        EXPECT_EQ(apply(AesKickGuildMemberMsg("Oak", "Bo")), c.calls);
        EXPECT_TRUE(soundsOfPump().empty());
        EXPECT_EQ(bo.guildName, "");
        EXPECT_EQ(twin.guildName, "Oak");
        EXPECT_EQ(own().guildName, c.ownGuild);
    }
}

TEST_F(ShopGuildHandlers, aRemovedMemberNotInViewIsNotTold) {
    joinOwnGuild("Oak", true);
    EXPECT_EQ(apply(AesKickGuildMemberMsg("Oak", "Cy")), Calls{});
    EXPECT_TRUE(whoIsSent().empty());
}

}  // namespace
