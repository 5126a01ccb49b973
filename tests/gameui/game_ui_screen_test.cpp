// The interface screen's world entry without GL: every entry, the second
// after a leave too, ends in the same reset; the level-up button follows
// the free stat points, of each character of a run as the client enters
// it; an item held for a target stays in the world it was held in.

#include <algorithm>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "net/msg/world_entry_msgs.h"
#include "net/socket_address.h"
#include "net/udp_socket.h"
#include "scene/map_table.h"
#include "ui_fixture.h"
#include "world/armor.h"
#include "world/item.h"

namespace {

constexpr int32_t kBagHideSound = 5;

class GameUiScreenEntry : public InWorldUiTest {
protected:
    // Opens what a session leaves open: dialogs, texts, lines and a countdown.
    void scatter() {
        GameUiScreen& ui = screen();
        for (LabelGfx* open : std::initializer_list<LabelGfx*>{
                 &ui.chatEntryLabel, &ui.systemDialog, &ui.chatDialog, &ui.skillsDialog,
                 &ui.spellsDialog, &ui.characterDialog, &ui.levelUpDialog, &ui.dropDialog,
                 &ui.deathDialog, &ui.giveOrTradeDialog, &ui.mapDialog, &ui.partyDialog,
                 &ui.hotkeyDialog, &ui.manuDialog, &ui.alchemyDialog, &ui.questDialog,
                 &ui.fpsText, &ui.pingText, &ui.clockText, &ui.fishingBar}) {
            open->show();
        }
        ui.bagDialog.DialogGfx::show();
        ui.helpDialog.hide();
        ui.addSystemMessage("a system line");
        ui.addLoudMessage("a loud line");
        ui.chatEntryText = "half typed";
        ui.chatEntryCursor = 4;
        ui.chatPrefix = "$";
        ui.startLogoutCountdown(10.0);
        ui.lastPressedObjId = 7;
    }

    void expectEntryState() {
        GameUiScreen& ui = screen();
        EXPECT_FALSE(ui.helpDialog.hidden);
        const struct {
            const char* name;
            const LabelGfx* widget;
        } shut[] = {
            {"chat entry", &ui.chatEntryLabel}, {"system", &ui.systemDialog},
            {"chat", &ui.chatDialog},           {"skills", &ui.skillsDialog},
            {"spells", &ui.spellsDialog},       {"character", &ui.characterDialog},
            {"level up", &ui.levelUpDialog},    {"bag", &ui.bagDialog},
            {"drop", &ui.dropDialog},           {"death", &ui.deathDialog},
            {"give or trade", &ui.giveOrTradeDialog}, {"map", &ui.mapDialog},
            {"party", &ui.partyDialog},         {"hot keys", &ui.hotkeyDialog},
            {"manufacture", &ui.manuDialog},    {"alchemy", &ui.alchemyDialog},
            {"quest", &ui.questDialog},
            {"fps", &ui.fpsText},               {"ping", &ui.pingText},
            {"clock", &ui.clockText},           {"fishing", &ui.fishingBar},
        };
        for (const auto& s : shut) {
            EXPECT_TRUE(s.widget->hidden) << s.name;
        }
        EXPECT_TRUE(ui.systemMessages.empty());
        EXPECT_TRUE(ui.loudMessages.empty());
        EXPECT_EQ(ui.systemMessageArea.getText(), "");
        EXPECT_EQ(ui.loudMessageArea.getText(), "");
        EXPECT_EQ(ui.chatEntryText, "");
        EXPECT_EQ(ui.chatEntryCursor, 0u);
        EXPECT_EQ(ui.chatPrefix, "");
        EXPECT_EQ(ui.logoutDeadline.load(), 0.0);
        EXPECT_EQ(ui.lastPressedObjId, -1);
    }

    size_t bagHideSounds(size_t from) {
        const std::vector<int32_t> played = soundsPlayed(from);
        return static_cast<size_t>(std::count(played.begin(), played.end(), kBagHideSound));
    }
};

TEST_F(GameUiScreenEntry, everyEntryEndsInTheSameResetWithOneBagSound) {
    GameUiScreen& ui = screen();
    for (int entry = 0; entry < 2; ++entry) {
        SCOPED_TRACE(entry);
        scatter();
        const size_t before = engine->voices.size();
        ui.onEnter();
        expectEntryState();
        EXPECT_EQ(bagHideSounds(before), 1u);
        ui.onLeave();
    }
}

TEST_F(GameUiScreenEntry, levelUpButtonShowsOnlyWithFreeStatPoints) {
    GameUiScreen& ui = screen();
    Player& p = game->player;
    p.level = 10;
    ASSERT_GT(p.freeStatPoints(), 0u);
    ui.onEnter();
    EXPECT_FALSE(ui.levelUpButton.hidden);
    ui.onLeave();

    p.strength = static_cast<uint16_t>(p.strength + p.freeStatPoints());
    ASSERT_EQ(p.freeStatPoints(), 0u);
    ui.onEnter();
    EXPECT_TRUE(ui.levelUpButton.hidden);
    // A level gained later shows it again only with points to spend.
    ui.showLevelUpButton();
    EXPECT_TRUE(ui.levelUpButton.hidden);
    p.level = 11;
    ui.showLevelUpButton();
    EXPECT_FALSE(ui.levelUpButton.hidden);
}

// The generated maps, read once per program (no GL needed to read them).
bool mapsLoaded() {
    static const bool loaded = [] {
        loadTerrainPack(std::string(EQ_CONTENT_DIR) + "pack5.zla");
        return terrainPackError.get().empty();
    }();
    return loaded;
}

// Characters entered one after another as the client enters them: the
// hand-over on the selection worker, the game screen's entry with the
// interface's reset, and only then the character's game init, which the
// receive thread applies; frames as the run loop makes them.
class GameUiScreenRun : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        ASSERT_TRUE(mapsLoaded());
        setLoginSessionKey(key);
        window.pickedObjId = ShaderMgr::kMaxObjId + 1;
    }

    void TearDown() override {
        if (game && game->receiveThreadHandle) {
            game->onLeave();
        }
        UiTest::TearDown();
    }

    void enter(const Player& record) {
        const auto port = static_cast<uint16_t>(getPort(server.getLocalAddress()));
        std::thread([&] {
            game->handover(AesHandoverMsg("127.0.0.1", port, kMap, "", "ready", 1, 1.0f),
                           record.name);
        }).join();
        game->onEnter();
        Player placed = record;
        placed.position = Vec3d(40.5, 0.0, 45.5);
        const AesGameInitMsg init(43200.0f, 1.0f, 6, 2, 18, 2, 0.4f, 0.6f, 0.0f, Vec3d(), placed,
                                  3, 0, 0);
        std::thread([&] { game->applyGameInit(init); }).join();
        runFrame();
    }

    void runFrame() {
        game->update();
        game->releaseFrameLock();
    }

    static constexpr uint16_t kMap = 28;
};

TEST_F(GameUiScreenRun, theLevelUpButtonFollowsEachEnteringCharactersFreePoints) {
    Player ada("Ada");
    ada.strength = 20;
    ASSERT_EQ(ada.freeStatPoints(), 0u);
    Player bo("Bo");
    bo.level = 10;
    ASSERT_EQ(bo.freeStatPoints(), 37u);
    const struct {
        const Player* character;
        bool shown;
    } run[] = {{&ada, false}, {&bo, true}, {&ada, false}, {&bo, true}};
    for (const auto& entry : run) {
        enter(*entry.character);
        EXPECT_EQ(!screen().levelUpButton.hidden, entry.shown) << entry.character->name;
        game->onLeave();
    }
}

// A dye waiting for the bag icon to colour when the player leaves: the next
// character's world takes its presses, and a click on its bag starts no use.
TEST_F(GameUiScreenRun, leavingWithATargetHeldLeavesNoneForTheNextEntry) {
    constexpr int kFirstIconId = 5100;
    BagDialog& bag = screen().bagDialog;
    for (uint64_t k = 0; k < 50; ++k) {
        bag.icons[k]->setObjId(kFirstIconId + static_cast<int>(k));
    }
    const auto iconIdOf = [&](uint64_t slot) { return kFirstIconId + bag.positions[slot].order; };
    Player ada("Ada");
    ASSERT_TRUE(ada.addToBag(*createItem(125)));
    ASSERT_TRUE(ada.addToBag(Armor(4001)));
    enter(ada);
    pointAt(iconIdOf(0));
    MouseState twice = mouseAt(700, 300, false);
    bag.doubleClick(twice);
    ASSERT_TRUE(screen().isHoldingItem());
    game->onLeave();

    Player bo("Bo");
    ASSERT_TRUE(bo.addToBag(*createItem(3)));
    ASSERT_TRUE(bo.addToBag(Armor(4001)));
    enter(bo);
    EXPECT_FALSE(screen().isHoldingItem());
    window.pickedObjId = ShaderMgr::kMaxObjId + 1;
    MouseState press = mouseAt(400, 300, true);
    EXPECT_FALSE(screen().mouseDown(press)) << "the press on the world was swallowed";
    bag.show();
    pointAt(iconIdOf(1));
    bag.mouseDown(press);
    EXPECT_EQ(game->consumeItem, nullptr) << "a use of the new bag's slot 0";
    EXPECT_EQ(game->consumeSlot, kNoBagSlot);
}

}  // namespace
