// The shop and quest dialogs in a game screen entered as Ann through the
// stand-in game server (tests/peer/game_server.py) on the generated content
// under Xvfb, every click found by the window's own picking pass: a click on
// a keeper sends the list request of its kind, which the server answers and
// the dialog lists; a purchase typed in the amount panel reaches the server
// with its count; the quest giver lists the server's quests and accepting
// one reaches it with the quest's id. Pictures of each panel and view go to
// the working directory.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gameui/dialog_gl_fixture.h"
#include "gameui/game_ui_screen.h"
#include "gameui/peer_game_gl_fixture.h"
#include "platform/window/virtual_keys.h"
#include "world/npc.h"

namespace {

using namespace gamewindow;

// Kit keepers by their NPC type.
constexpr int kShopkeeper = 52;
constexpr int kWarehouseKeeper = 56;
constexpr int kSpellSeller = 58;
constexpr int kTownOfficial = 60;
constexpr int kGuildRegistrar = 62;
constexpr int kTownQuestGiver = 70;

// A game screen entered through the stand-in server, which adds the kit's
// keepers around the start at world entry.
class PeerGameUi : public PeerGameGlFixture {
protected:
    void beforeEntry() override { ASSERT_EQ(ask("npcs on"), Words{"ok"}); }

    void SetUp() override {
        PeerGameGlFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        ASSERT_TRUE(frameUntil([this] { return keeper(kTownQuestGiver) != nullptr; }))
            << "the keepers were not added";
        ui().helpDialog.hide();
        // Keepers talk to a player at peace.
        game->player.battleMode = false;
    }

    const Npc* keeper(int type) const {
        for (const auto& entity : game->entities) {
            const auto* npc = dynamic_cast<const Npc*>(entity.get());
            if (npc != nullptr && npc->getType() == type) {
                return npc;
            }
        }
        return nullptr;
    }

    // A press and release of the left button where the mouse is.
    void press() {
        MouseState& mouse = window().mouse;
        mouse.leftDown = true;
        game->mouseDown(mouse);
        frame();
        mouse.leftDown = false;
        game->mouseUp(mouse);
        frame();
    }

    // A click on the keeper's body: the picking pass must find it there,
    // not a point of the ground near it. An open shop dialog is closed
    // first, as a player would, since it may cover the keeper.
    void clickKeeper(int type) {
        const Npc* npc = keeper(type);
        ASSERT_NE(npc, nullptr) << "no keeper of type " << type;
        ui().shopDialog.hide();
        frame();
        // Points up the body and to its sides, nearest first: the own
        // player or another keeper may stand in front of part of it.
        bool found = false;
        for (const double up : {0.9, 1.3, 0.5, 1.6}) {
            for (const double side : {0.0, -0.25, 0.25}) {
                int x = 0;
                int y = 0;
                ASSERT_TRUE(project(npc->position + Vec3d(side, up, 0.0), x, y)) << type;
                pointAtPixel(x, y);
                frame();
                frame();
                if (window().pickedObjId == npc->pickId) {
                    found = true;
                    break;
                }
            }
            if (found) {
                break;
            }
        }
        ASSERT_TRUE(found) << "the keeper of type " << type << " is never picked";
        press();
    }

    // A click on the centre of a widget placed in window fractions, which
    // the picking pass must find there.
    void clickWidget(const LabelGfx& widget) {
        ASSERT_FALSE(widget.hidden);
        const GlWindow& w = window();
        pointAtPixel(
            static_cast<int>((widget.x0 + widget.x1) * 0.5f * static_cast<float>(w.width)),
            static_cast<int>((widget.y0 + widget.y1) * 0.5f * static_cast<float>(w.height)));
        frame();
        frame();
        ASSERT_TRUE(widget.isPicked(static_cast<int>(window().pickedObjId)))
            << "picked " << window().pickedObjId;
        press();
    }

    // True once the server handled n messages of the class (a resend
    // counts again), within 10 s.
    bool serverGot(const std::string& cls, int n = 1) {
        // Frames keep the client's resends and acks moving meanwhile.
        return frameUntil([&] {
            const Words got = ask("count " + cls);
            return got.size() == 2 && std::stoi(got[1]) >= n;
        });
    }

    // The latest message of the class the server handled, as its side
    // channel decodes it, with a space at its end so every field,
    // the last too, reads " name=value ".
    std::string lastOf(const std::string& cls) { return server.askLine("last " + cls) + " "; }
};

class ShopDialogPeer : public PeerGameUi {
protected:
    ShopDialog& shop() { return ui().shopDialog; }
};

TEST_F(ShopDialogPeer, aShopkeepersListComesFromTheServerAndAPurchaseOfThreeReachesIt) {
    clickKeeper(kShopkeeper);
    ASSERT_FALSE(shop().hidden);
    ASSERT_TRUE(serverGot("AesShopListRequestMsg"));
    EXPECT_NE(lastOf("AesShopListRequestMsg").find(" kind1=1 kind2=0 kind3=0 kind4=0 "),
              std::string::npos);
    ASSERT_TRUE(frameUntil([&] { return !shop().shopItems.empty(); }));
    // The server's eleven entries: four items, Tunic for men, Chemise for
    // women, chain mail and helmet in both cuts, shield, shoes and cape.
    EXPECT_EQ(shop().shopItems.size(), 13u);
    EXPECT_EQ(shop().rowButtons[0]->getText().rfind("Small Red Potion (", 0), 0u)
        << shop().rowButtons[0]->getText();
    frame();
    EXPECT_TRUE(savePicture("shop_peer_list.png"));

    clickWidget(*shop().rowButtons[0]);
    ASSERT_EQ(shop().panel, ShopPanel::Amount);
    KeyState keys;
    game->keyDown(vk::Back, keys);
    game->charTyped('3', keys);
    EXPECT_EQ(shop().amountEntry.editText, "3");
    frame();
    EXPECT_TRUE(savePicture("shop_peer_amount.png"));
    clickWidget(shop().buyButton);
    ASSERT_TRUE(serverGot("AesPurchaseRequestMsg"));
    // Three of the first row, the Small Red Potion (item 3).
    EXPECT_NE(lastOf("AesPurchaseRequestMsg").find(" itemKind=0 itemId=3 count=3 "),
              std::string::npos)
        << lastOf("AesPurchaseRequestMsg");
    EXPECT_EQ(shop().panel, ShopPanel::Shop);
}

// The warehouse and spell keepers ask for their own kinds and show the
// server's answers; the town official and the guild registrar open their
// panels, and the server's join request shows the requester.
TEST_F(ShopDialogPeer, otherKeepersOpenTheirPanelsWithTheServersAnswers) {
    clickKeeper(kWarehouseKeeper);
    ASSERT_TRUE(serverGot("AesShopListRequestMsg"));
    EXPECT_NE(lastOf("AesShopListRequestMsg").find(" kind3=1 kind4=0 "), std::string::npos);
    ASSERT_TRUE(frameUntil([&] { return shop().warehouseItems.size() == 4; }));

    // The shop gate holds for half a second after each list request.
    frame(600);
    clickKeeper(kSpellSeller);
    ASSERT_TRUE(frameUntil([&] {
        return lastOf("AesShopListRequestMsg").find(" kind3=0 kind4=1 ") != std::string::npos;
    }));
    ASSERT_TRUE(frameUntil([&] { return shop().spellIds.size() == 6; }));
    EXPECT_EQ(shop().panel, ShopPanel::SpellShop);
    frame();
    EXPECT_TRUE(savePicture("shop_peer_spell_shop.png"));

    clickKeeper(kTownOfficial);
    EXPECT_EQ(shop().panel, ShopPanel::Town);
    frame();
    EXPECT_TRUE(savePicture("shop_peer_town.png"));

    clickKeeper(kGuildRegistrar);
    EXPECT_EQ(shop().panel, ShopPanel::GuildMenu);
    frame();
    EXPECT_TRUE(savePicture("shop_peer_guild_menu.png"));

    ASSERT_EQ(ask("sample AesJoinGuildRequestMsg requesterName=\"Bram\"")[0], "ok");
    ASSERT_TRUE(frameUntil([&] { return shop().panel == ShopPanel::GuildJoinRequest; }));
    EXPECT_EQ(shop().joinRequester, "Bram");
    frame();
    EXPECT_TRUE(savePicture("shop_peer_join_request.png"));
}

class QuestDialogPeer : public PeerGameUi {
protected:
    QuestDialog& quests() { return ui().questDialog; }
};

TEST_F(QuestDialogPeer, theGiverListsTheServersQuestsAndAcceptingOneReachesIt) {
    ASSERT_EQ(ask("quests")[0], "ok");
    ASSERT_TRUE(frameUntil([&] { return ui().questMap.size() == 5; }));
    clickKeeper(kTownQuestGiver);
    ASSERT_FALSE(quests().hidden);
    ASSERT_TRUE(quests().giverMode);
    frame();
    // A quest Ann may take that is not under way.
    uint64_t row = quests().rowQuestIds.size();
    for (uint64_t i = 0; i < quests().rowQuestIds.size(); ++i) {
        if (!game->player.isQuestActive(quests().rowQuestIds[i])) {
            row = i;
            break;
        }
    }
    ASSERT_LT(row, quests().rowQuestIds.size()) << "nothing to take";
    ASSERT_LT(row, quests().questList.rowWidgets.size());
    const uint32_t id = quests().rowQuestIds[row];
    EXPECT_TRUE(savePicture("quest_peer_list.png"));

    clickWidget(*quests().questList.rowWidgets[row]);
    ASSERT_EQ(quests().selectedQuest, static_cast<int64_t>(id));
    frame();
    clickWidget(quests().viewToggle);
    EXPECT_EQ(quests().viewToggle.getText(), "View Description");
    frame();
    EXPECT_TRUE(savePicture("quest_peer_rewards.png"));

    clickWidget(quests().acceptButton);
    ASSERT_TRUE(serverGot("AesQuestRequestMsg"));
    EXPECT_NE(lastOf("AesQuestRequestMsg")
                  .find(" questId=" + std::to_string(id) + " accept=1 takeRewards=0 abandon=0 "),
              std::string::npos)
        << lastOf("AesQuestRequestMsg");
}

}  // namespace
