// The world's side of input without GL: the window's mouse, keys and pick
// id are set by hand and the ground point under the cursor comes through
// the screen's seam; the interface is the recording port, which takes the
// events only when told to.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "gfx/shader_mgr.h"
#include "handler_fixture.h"
#include "net/msg/combat_msgs.h"
#include "platform/window/virtual_keys.h"
#include "platform/window/window_message.h"
#include "scene/scene_test_support.h"
#include "session/game_screen.h"
#include "session/game_ui_port.h"
#include "world/equip_slot.h"
#include "world/npc.h"
#include "world/player.h"

namespace {

using Calls = std::vector<std::string>;

constexpr double kPi = Entity::kPi;
constexpr uint64_t kKeyR = 0x52;

// The own player stands here, on the centre of tile (10, 10), of town 1.
const Vec3d kOwn(10.5, kGround, 10.5);

// The base screen's key and mouse handling reaches its top sub-screen: this
// one notes what arrives there.
class BaseWitness : public Screen {
public:
    using Screen::Screen;
    bool keyDown(uint64_t key, KeyState& /*keys*/) override {
        keys.push_back(key);
        return true;
    }
    bool mouseDown(MouseState& /*mouse*/) override {
        ++mouseDowns;
        return true;
    }
    void onButtonClicked(LabelGfx* /*widget*/) override {}
    bool onEnterPressed() override { return false; }

    std::vector<uint64_t> keys;
    int mouseDowns = 0;
};

// A game screen in the world on a flat map; nothing is picked, no key or
// button is down, and the own player stands still at kOwn facing +z.
class WorldInput : public WorldHandlerFixture {
protected:
    void SetUp() override {
        WorldHandlerFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        window.mouse = MouseState{};
        window.keys = KeyState{};
        window.pickedObjId = ShaderMgr::kNoObjId;
        game->player.position = kOwn;
        game->player.town = 1;
        game->subScreens.push_back(&base);
    }

    void TearDown() override {
        if (game) {
            game->subScreens.clear();
        }
        WorldHandlerFixture::TearDown();
    }

public:
    RecordingGameUi& ui() { return static_cast<RecordingGameUi&>(game->interface()); }

    // The cursor over a ground point, no model under it: the event's world
    // point and the ground point under the cursor alike.
    void pointAt(const Vec3d& point) {
        window.mouse.worldPoint = point;
        game->cursorPointOverride = point;
        window.pickedObjId = ShaderMgr::kNoObjId;
    }

    // The cursor over an entity's model.
    void pointAt(const Entity& entity) {
        pointAt(entity.position);
        window.pickedObjId = entity.pickId;
    }

    // The window's buttons become these, then the event reaches the screen.
    bool mouseDown(bool left, bool right) {
        window.mouse.leftDown = left;
        window.mouse.rightDown = right;
        return game->mouseDown(window.mouse);
    }
    bool mouseMove(bool left, bool right) {
        window.mouse.leftDown = left;
        window.mouse.rightDown = right;
        return game->mouseMove(window.mouse);
    }
    bool mouseUp(bool left, bool right) {
        window.mouse.leftDown = left;
        window.mouse.rightDown = right;
        return game->mouseUp(window.mouse);
    }

    Npc* npc(NpcType type, double x, double z) {
        auto made = std::make_unique<Npc>();
        made->setType(type);
        made->position = Vec3d(x, kGround, z);
        return static_cast<Npc*>(listed(std::move(made)));
    }

    Player* otherPlayer(const std::string& name, Town town, double x, double z) {
        auto made = std::make_unique<Player>(name);
        made->town = town;
        made->position = Vec3d(x, kGround, z);
        return static_cast<Player*>(listed(std::move(made)));
    }

    // The world forgets the buttons and the pending action between cases.
    void resetInput() {
        game->pendingAction = PendingAction::None;
        game->walkTarget = Vec3d();
        game->walkSteps = 0;
        game->battleModeRequest = false;
        game->leftButtonDown = false;
        game->rightButtonDown = false;
        game->castClickLatch = false;
        window.mouse.leftDown = false;
        window.mouse.rightDown = false;
        ui().clearCalls();
    }

    BaseWitness base{&camera, &window};
};

// --- Facing and walking helpers ---

TEST_F(WorldInput, facesInEighthTurnsFromOnePointToAnother) {
    const struct {
        Vec3d offset;
        double angle;
    } cases[] = {
        {{0, 0, 3}, 0.0},
        {{3, 5, 0}, kPi / 2},      // height does not count
        {{-3, 0, 0}, 3 * kPi / 2},  // along x the angle is never negative
        {{0, 0, -3}, kPi},
        {{2, 0, 2}, kPi / 4},
        {{-2, 0, 2}, -kPi / 4},    // may be negative off the x axis
        {{-2, 0, -2}, -3 * kPi / 4},
        {{2, 0, 1}, kPi / 4},      // 63 degrees is nearer 45 than 90
        {{3, 0, 1}, kPi / 2},      // 72 degrees is nearer 90
        {{0, 0, 0}, 3 * kPi / 2},  // no direction at all
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(GameScreen::faceAngle(kOwn, kOwn + c.offset), c.angle)
            << c.offset.x << ", " << c.offset.z;
    }
}

TEST_F(WorldInput, aWalkAimsAtTheTileCentreWithOneStepPerTileAlongEachAxis) {
    struct Case {
        const char* name;
        std::function<void(GameScreen&)> state;
        Vec3d point;
        PendingAction action;
        Vec3d target;
        uint64_t steps;
    };
    const Vec3d far(15.2, kGround, 12.9);
    const Case cases[] = {
        {"fiveAndTwoTiles", [](GameScreen&) {}, far, PendingAction::Walk,
         Vec3d(15.5, kGround, 12.5), 7},
        {"reversedMovementMirrors",
         [](GameScreen& g) { g.player.reversedMovementEnd = 1e9; }, far, PendingAction::Walk,
         Vec3d(5.5, kGround, 8.5), 7},
        {"ownTileIsNoWalk", [](GameScreen&) {}, Vec3d(10.9, kGround, 10.1), PendingAction::None,
         Vec3d(10.5, kGround, 10.5), 0},
        {"held", [](GameScreen& g) { g.player.heldEnd = 1e9; }, far, PendingAction::None,
         Vec3d(), 0},
        {"paralyzed", [](GameScreen& g) { g.player.paralyzedEnd = 1e9; }, far,
         PendingAction::None, Vec3d(), 0},
        {"anAttackIsKept", [](GameScreen& g) { g.pendingAction = PendingAction::Attack; }, far,
         PendingAction::Attack, Vec3d(), 0},
        {"aWalkIsRenewed", [](GameScreen& g) { g.pendingAction = PendingAction::Walk; }, far,
         PendingAction::Walk, Vec3d(15.5, kGround, 12.5), 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetInput();
        game->player.heldEnd = game->player.paralyzedEnd = 0.0;
        game->player.reversedMovementEnd = 0.0;
        c.state(*game);
        game->walkToPoint(c.point);
        EXPECT_EQ(game->pendingAction, c.action);
        EXPECT_EQ(game->walkTarget, c.target);
        EXPECT_EQ(game->walkSteps, c.steps);
    }
}

// --- Turning with the right button ---

struct FacingCase {
    const char* name;
    float facing;
    bool moving;
    Vec3d offset;  // of the point from the own position
    bool turns;
};

void PrintTo(const FacingCase& c, std::ostream* out) { *out << c.name; }

const FacingCase kFacingCases[] = {
    {"straightAhead", 0.0f, false, {0, 0, 3}, false},
    {"withinTwentyTwoDegrees", 0.38f, false, {0, 0, 3}, false},
    {"beyondTwentyThreeDegrees", 0.41f, false, {0, 0, 3}, true},
    {"aQuarterTurn", 0.0f, false, {3, 0, 0}, true},
    {"straightAheadWhileMoving", 0.0f, true, {0, 0, 3}, true},
    // The facing is kept in [0, 2 pi) and the angle to the point may be
    // negative or 0: the same direction on both sides of the wrap.
    {"northWestAcrossTheWrap", static_cast<float>(7 * kPi / 4), false, {-3, 0, 3}, false},
    {"justShortOfAFullTurn", 6.2f, false, {0, 0, 3}, false},
    {"westAlongTheXAxis", static_cast<float>(3 * kPi / 2), false, {-3, 0, 0}, false},
};

class RightButtonFacing : public WorldInput, public ::testing::WithParamInterface<FacingCase> {
protected:
    void SetUp() override { WorldInput::SetUp(); }
    void TearDown() override { WorldInput::TearDown(); }
};

// A right press and a move with the right button held on open ground turn
// the player only beyond 22.5 degrees or while it moves.
TEST_P(RightButtonFacing, turnsOnlyBeyondTheToleranceOrWhileMoving) {
    const FacingCase& c = GetParam();
    const Vec3d point = kOwn + c.offset;
    const std::function<bool()> slots[] = {[this] { return mouseDown(false, true); },
                                           [this] { return mouseMove(false, true); }};
    for (const auto& slot : slots) {
        resetInput();
        game->player.facing = c.facing;
        game->player.moving = c.moving;
        pointAt(point);
        EXPECT_TRUE(slot());
        EXPECT_EQ(game->pendingAction, c.turns ? PendingAction::Face : PendingAction::None);
        EXPECT_EQ(game->walkTarget, c.turns ? point : Vec3d());
        EXPECT_TRUE(game->rightButtonDown);
    }
}

INSTANTIATE_TEST_SUITE_P(WorldInput, RightButtonFacing, ::testing::ValuesIn(kFacingCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(WorldInput, aRightButtonOnAHostileInRangeLeavesTheTurnToTheAttack) {
    Npc* wolf = npc(1, 11.5, 10.5);
    wolf->hostile = true;
    game->player.facing = static_cast<float>(kPi);
    pointAt(*wolf);
    mouseDown(false, true);
    EXPECT_EQ(game->pendingAction, PendingAction::None);
    mouseMove(false, true);
    EXPECT_EQ(game->pendingAction, PendingAction::None);
}

// --- Keys ---

struct KeyCase {
    const char* name;
    bool interfaceTakes;
    bool ctrl;
    bool alt;
    uint64_t key;
    bool toggles;
    bool reachesBase;
};

TEST_F(WorldInput, ctrlRTogglesAlwaysRunOnlyWithoutAltAndWhenTheInterfaceLeavesIt) {
    const KeyCase cases[] = {
        {"ctrlR", false, true, false, kKeyR, true, false},
        {"ctrlAltR", false, true, true, kKeyR, false, true},
        {"plainR", false, false, false, kKeyR, false, true},
        {"ctrlQ", false, true, false, 0x51, false, true},
        {"interfaceTakesCtrlR", true, true, false, kKeyR, false, false},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        game->alwaysRun = false;
        base.keys.clear();
        ui().clearCalls();
        ui().takesInput = c.interfaceTakes;
        window.keys[vk::Control] = c.ctrl;
        window.keys[vk::Menu] = c.alt;
        for (const bool expected : {c.toggles, false}) {
            EXPECT_TRUE(game->keyDown(c.key, window.keys));
            EXPECT_EQ(game->alwaysRun, expected);
        }
        const std::vector<uint64_t> reached{c.key, c.key};
        EXPECT_EQ(base.keys, c.reachesBase ? reached : std::vector<uint64_t>());
        const std::string offered = "keyDown " + std::to_string(c.key);
        EXPECT_EQ(ui().calls(), c.interfaceTakes ? Calls(2, offered) : Calls());
    }
}

// A release is not offered to the interface; the base screen's key
// handling gets it as it gets an untaken press.
TEST_F(WorldInput, aKeyReleaseGoesToTheBaseKeyHandlingOnly) {
    ui().takesInput = true;
    window.keys[vk::Control] = true;
    game->keyUp(kKeyR, window.keys);
    EXPECT_EQ(base.keys, std::vector<uint64_t>{kKeyR});
    EXPECT_TRUE(ui().calls().empty());
    EXPECT_FALSE(game->alwaysRun);
}

// --- Keepers ---

struct KeeperCase {
    NpcType type;
    Town town;
    const char* call;  // empty: not a keeper, the press walks to it
};

void PrintTo(const KeeperCase& c, std::ostream* out) { *out << "type " << c.type; }

const KeeperCase kKeeperCases[] = {
    {51, 1, ""},
    {52, 1, "openShopPanel"},
    {53, 2, "openShopPanel"},
    {54, 1, "openShopPanelKind2"},
    {55, 0, "openShopPanelKind2"},
    {56, 1, "openShopPanelKind3"},
    {57, 1, "openShopPanelKind3"},
    {58, 2, "openShopPanelKind4"},
    {59, 1, "openShopPanelKind4"},
    {60, 2, "openTownPanel 2"},
    {61, 1, "openTownPanel 1"},
    {62, 1, "openGuildPanel"},
    {63, 2, "openGuildPanel"},
    {64, 1, ""},
    {69, 1, ""},
    {70, 1, "openQuestGiver"},
    {71, 0, "openQuestGiver"},
    {72, 1, "openQuestGiver"},
    {73, 1, ""},
};

class KeeperPress : public WorldInput, public ::testing::WithParamInterface<KeeperCase> {
protected:
    void SetUp() override { WorldInput::SetUp(); }
    void TearDown() override { WorldInput::TearDown(); }
};

// A left press on a keeper opens its panel, and asks to leave battle mode
// first when in it; on any other NPC it walks there.
TEST_P(KeeperPress, opensTheKeepersPanelAndLeavesBattleModeToTalk) {
    const KeeperCase& c = GetParam();
    Npc* keeper = npc(c.type, 12.5, 10.5);
    keeper->town = c.town;
    const bool isKeeper = *c.call != '\0';
    for (const bool battle : {false, true}) {
        SCOPED_TRACE(battle ? "in battle mode" : "in peace");
        resetInput();
        game->player.battleMode = battle;
        pointAt(*keeper);
        EXPECT_TRUE(mouseDown(true, false));
        EXPECT_EQ(ui().calls(), isKeeper ? Calls{c.call} : Calls{});
        EXPECT_EQ(game->battleModeRequest, isKeeper && battle);
        EXPECT_EQ(game->pendingAction, isKeeper ? PendingAction::None : PendingAction::Walk);
        if (!isKeeper) {
            EXPECT_EQ(game->walkTarget, keeper->position);
        }
        EXPECT_TRUE(game->leftButtonDown);
    }
}

INSTANTIATE_TEST_SUITE_P(WorldInput, KeeperPress, ::testing::ValuesIn(kKeeperCases),
                         [](const auto& i) { return "type" + std::to_string(i.param.type); });

// A quest giver talks to its own town and where either side has no town;
// one of the other town ignores the press altogether, in battle mode too.
TEST_F(WorldInput, aQuestGiverOfTheOtherTownIgnoresThePress) {
    const struct {
        Town own;
        Town giver;
        bool talks;
    } cases[] = {{1, 1, true}, {2, 2, true}, {1, 0, true},
                 {0, 2, true}, {1, 2, false}, {2, 1, false}};
    Npc* giver = npc(70, 12.5, 10.5);
    game->player.battleMode = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.own) + " asks " + std::to_string(c.giver));
        resetInput();
        game->player.town = c.own;
        giver->town = c.giver;
        pointAt(*giver);
        mouseDown(true, false);
        EXPECT_EQ(ui().calls(), c.talks ? Calls{"openQuestGiver"} : Calls{});
        EXPECT_EQ(game->battleModeRequest, c.talks);
        EXPECT_EQ(game->pendingAction, PendingAction::None);
        EXPECT_EQ(game->walkTarget, Vec3d());
    }
}

// --- Left presses and drags ---

TEST_F(WorldInput, aLeftPressOnTheOwnPlayerOrWithinHalfATileWalksNowhere) {
    const struct {
        const char* name;
        Vec3d ground;
        bool pickOwn;
        bool walks;
    } cases[] = {
        {"ownModelOverFarGround", kOwn + Vec3d(3, 0, 0), true, false},
        {"ownPosition", kOwn, false, false},
        {"withinHalfATile", kOwn + Vec3d(0.45, 0, -0.45), false, false},
        {"theNextTile", kOwn + Vec3d(1, 0, 0), false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        resetInput();
        pointAt(c.ground);
        window.pickedObjId = c.pickOwn ? game->player.pickId : ShaderMgr::kNoObjId;
        mouseDown(true, false);
        EXPECT_EQ(game->pendingAction, c.walks ? PendingAction::Walk : PendingAction::None);
        if (c.walks) {
            EXPECT_EQ(game->walkTarget, Vec3d(11.5, kGround, 10.5));
        }
    }
}

TEST_F(WorldInput, aLeftPressWithASpellReadyCastsAtWhatIsUnderTheCursor) {
    Npc* keeper = npc(52, 12.5, 10.5);
    const Vec3d ground = kOwn + Vec3d(-3, 0, 2);
    game->player.setPreparedSpell(5);
    pointAt(ground);
    mouseDown(true, false);
    EXPECT_EQ(game->pendingAction, PendingAction::CastSpell);
    EXPECT_EQ(game->walkTarget, ground);

    resetInput();
    pointAt(*keeper);
    window.mouse.worldPoint = ground;
    mouseDown(true, false);
    EXPECT_EQ(game->pendingAction, PendingAction::CastSpell);
    EXPECT_EQ(game->walkTarget, keeper->position);
    EXPECT_TRUE(ui().calls().empty());
}

TEST_F(WorldInput, aChargingPlayerNeitherWalksNorTalks) {
    Npc* keeper = npc(52, 12.5, 10.5);
    game->player.charging = true;
    pointAt(kOwn + Vec3d(3, 0, 0));
    mouseDown(true, false);
    mouseMove(true, false);
    EXPECT_EQ(game->pendingAction, PendingAction::None);
    resetInput();
    pointAt(*keeper);
    mouseDown(true, false);
    EXPECT_EQ(game->pendingAction, PendingAction::None);
    EXPECT_TRUE(ui().calls().empty());
}

TEST_F(WorldInput, aHeldLeftButtonFollowsTheCursorButLeavesActionsAboveWalk) {
    Npc* wolf = npc(1, 14.5, 13.5);
    pointAt(kOwn + Vec3d(3, 0, 0));
    mouseMove(true, false);
    EXPECT_EQ(game->pendingAction, PendingAction::Walk);
    EXPECT_EQ(game->walkTarget, Vec3d(13.5, kGround, 10.5));
    EXPECT_TRUE(game->leftButtonDown);

    pointAt(*wolf);
    mouseMove(true, false);
    EXPECT_EQ(game->walkTarget, Vec3d(14.5, kGround, 13.5));

    game->pendingAction = PendingAction::Attack;
    pointAt(kOwn + Vec3d(-3, 0, 0));
    mouseMove(true, false);
    EXPECT_EQ(game->pendingAction, PendingAction::Attack);

    game->player.setPreparedSpell(5);
    mouseMove(true, false);
    EXPECT_EQ(game->pendingAction, PendingAction::CastSpell);
    EXPECT_EQ(game->walkTarget, kOwn + Vec3d(-3, 0, 0));
}

TEST_F(WorldInput, aNewRightPressDropsThePreparedSpell) {
    game->player.setPreparedSpell(5);
    pointAt(kOwn + Vec3d(0, 0, 3));
    game->rightButtonDown = true;
    mouseDown(true, true);
    EXPECT_TRUE(game->player.spellReady);  // the right button was already held
    mouseUp(false, false);
    mouseDown(false, true);
    EXPECT_FALSE(game->player.spellReady);
}

// While the cast latch is set the held left button neither walks nor casts;
// an event with the left button up, or a double click, clears it.
TEST_F(WorldInput, theCastLatchHoldsUntilTheLeftButtonIsUp) {
    struct Case {
        const char* name;
        std::function<void(WorldInput&)> event;
        bool latched;
    };
    const Case cases[] = {
        {"pressWithLeftHeld", [](WorldInput& t) { t.mouseDown(true, false); }, true},
        {"rightPressWithLeftHeld", [](WorldInput& t) { t.mouseDown(true, true); }, true},
        {"rightPressWithLeftUp", [](WorldInput& t) { t.mouseDown(false, true); }, false},
        {"moveWithLeftHeld", [](WorldInput& t) { t.mouseMove(true, false); }, true},
        {"rightReleaseWithLeftHeld", [](WorldInput& t) { t.mouseUp(true, false); }, true},
        {"leftRelease", [](WorldInput& t) { t.mouseUp(false, false); }, false},
        {"doubleClick",
         [](WorldInput& t) {
             t.window.mouse.leftDown = false;
             t.game->doubleClick(t.window.mouse);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetInput();
        game->castClickLatch = true;
        pointAt(kOwn + Vec3d(0, 0, 3));
        c.event(*this);
        EXPECT_EQ(game->castClickLatch, c.latched);
        EXPECT_EQ(game->pendingAction, PendingAction::None);
    }
}

// --- The interface first ---

TEST_F(WorldInput, anEventTheInterfaceTakesLeavesTheRememberedButtons) {
    ui().takesInput = true;
    pointAt(kOwn + Vec3d(3, 0, 0));
    EXPECT_TRUE(mouseDown(true, true));
    EXPECT_TRUE(mouseMove(true, true));
    EXPECT_FALSE(game->leftButtonDown);
    EXPECT_FALSE(game->rightButtonDown);
    EXPECT_EQ(game->pendingAction, PendingAction::None);
    EXPECT_EQ(ui().calls(), (Calls{"mouseDown", "mouseMove"}));
    EXPECT_EQ(base.mouseDowns, 0);
}

// A release the interface takes still ends the world's hold of the buttons,
// or a drag that ends over a dialog would walk on.
TEST_F(WorldInput, aReleaseTheInterfaceTakesStillReleasesTheButtons) {
    mouseDown(true, true);
    ASSERT_TRUE(game->leftButtonDown);
    game->castClickLatch = true;
    ui().takesInput = true;
    EXPECT_TRUE(mouseUp(false, false));
    EXPECT_FALSE(game->leftButtonDown);
    EXPECT_FALSE(game->rightButtonDown);
    EXPECT_FALSE(game->castClickLatch);
}

// --- The window away ---

struct AwayCase {
    const char* name;
    // The activation the window is told of as it goes away.
    uint64_t away;
    WinMsg press;
};

void PrintTo(const AwayCase& c, std::ostream* out) {
    *out << c.name;
}

WindowMessage windowMessage(WinMsg id, uint64_t wParam = 0) {
    WindowMessage m;
    m.id = id;
    m.wParam = wParam;
    return m;
}

// Inactive and minimised, or inactive only.
const AwayCase kAwayCases[] = {
    {"minimised", uint64_t{1} << 16, WinMsg::LButtonDown},
    {"focusLost", 0, WinMsg::RButtonDown},
};

class WindowAway : public WorldInput, public ::testing::WithParamInterface<AwayCase> {};

// A button held over a hostile creature attacks it again each time the
// last swing has ended. The window going away (minimised, or another window
// taking the input) ends the hold: the player may let go meanwhile and the
// window would never hear of it. Back again, no attack follows over many of
// the 50 ms ticks the loop steps the session at while minimised, though the
// own player's swing (on its real model) ends after half a second.
TEST_P(WindowAway, endsTheHeldButtonSoNoTargetIsChosenAfterwards) {
    const AwayCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(installModelPack());
    game->player.refreshModel();
    enterWorldAt(kOwn);
    game->player.battleMode = true;
    Npc* wolf = npc(1, 11.5, 10.5);
    wolf->hostile = true;
    pointAt(*wolf);
    window.pushScreen(game.get());
    window.windowProc(windowMessage(c.press));
    frame();
    ASSERT_EQ(sentOf<AesAttackRequestMsg>().size(), 1u) << "the held button attacks";

    window.windowProc(windowMessage(WinMsg::Activate, c.away));
    EXPECT_FALSE(window.mouse.leftDown);
    EXPECT_FALSE(window.mouse.rightDown);
    EXPECT_FALSE(game->leftButtonDown) << "the screen was told of the release";
    EXPECT_FALSE(game->rightButtonDown) << "the screen was told of the release";
    window.windowProc(windowMessage(WinMsg::Activate, 1));
    for (int tick = 0; tick < 30; ++tick) {
        advance(0.05);
        frame();
    }
    EXPECT_EQ(sentOf<AesAttackRequestMsg>().size(), 1u);
    EXPECT_EQ(game->pendingAction, PendingAction::None);
    window.removeScreen(game.get());
}

INSTANTIATE_TEST_SUITE_P(WorldInput, WindowAway, ::testing::ValuesIn(kAwayCases),
                         [](const auto& i) { return std::string(i.param.name); });

// With no press to act on and no right button the base screen answers.
TEST_F(WorldInput, aPressWithNothingToActOnGoesToTheBaseScreen) {
    game->castClickLatch = true;
    pointAt(kOwn + Vec3d(3, 0, 0));
    EXPECT_TRUE(mouseDown(true, false));
    EXPECT_EQ(base.mouseDowns, 1);
    EXPECT_TRUE(game->leftButtonDown);
    EXPECT_EQ(game->pendingAction, PendingAction::None);
}

// --- Attack targets ---

enum class Target { FriendlyPlayer, EnemyTownPlayer, EnemyTownNpc, NeutralNpc, HostileNpc,
                    DeadHostileNpc, Self };

struct GuardCase {
    const char* name;
    Target target;
    bool guard;
    bool ctrl;
    bool alt;
    bool confused;
    bool attacked;
};

TEST_F(WorldInput, theCtrlGuardSparesFriendsButNotTheEnemyTown) {
    const GuardCase cases[] = {
        {"friendUnguarded", Target::FriendlyPlayer, false, false, false, false, true},
        {"friendGuarded", Target::FriendlyPlayer, true, false, false, false, false},
        {"friendGuardedCtrl", Target::FriendlyPlayer, true, true, false, false, true},
        {"friendGuardedCtrlAlt", Target::FriendlyPlayer, true, true, true, false, false},
        {"enemyTownGuarded", Target::EnemyTownPlayer, true, false, false, false, true},
        {"enemyTownConfused", Target::EnemyTownPlayer, true, false, false, true, false},
        {"enemyTownNpcGuarded", Target::EnemyTownNpc, true, false, false, false, false},
        {"neutralNpcGuarded", Target::NeutralNpc, true, false, false, false, false},
        {"neutralNpcUnguarded", Target::NeutralNpc, false, false, false, false, true},
        {"hostileGuarded", Target::HostileNpc, true, false, false, false, true},
        {"deadHostileGuarded", Target::DeadHostileNpc, true, false, false, false, false},
        {"deadHostileGuardedCtrl", Target::DeadHostileNpc, true, true, false, false, true},
        {"self", Target::Self, false, false, false, false, false},
    };
    for (const GuardCase& c : cases) {
        SCOPED_TRACE(c.name);
        game->entities.clear();
        Entity* target = &game->player;
        switch (c.target) {
            case Target::FriendlyPlayer:
                target = otherPlayer("Bo", 1, 11.5, 10.5);
                break;
            case Target::EnemyTownPlayer:
                target = otherPlayer("Dain", 2, 11.5, 10.5);
                break;
            case Target::EnemyTownNpc:
                target = npc(1, 11.5, 10.5);
                target->town = 2;
                break;
            case Target::NeutralNpc:
                target = npc(1, 11.5, 10.5);
                break;
            case Target::HostileNpc:
            case Target::DeadHostileNpc:
                target = npc(1, 11.5, 10.5);
                target->hostile = true;
                if (c.target == Target::DeadHostileNpc) {
                    target->setHp(0);
                }
                break;
            case Target::Self:
                break;
        }
        ui().guard = c.guard;
        window.keys[vk::Control] = c.ctrl;
        window.keys[vk::Menu] = c.alt;
        game->player.confusedEnd = c.confused ? 1e9 : 0.0;
        window.mouse.rightDown = true;
        bool dash = true;
        bool critical = true;
        EXPECT_EQ(game->chooseAttackTarget(target, dash, critical),
                  c.attacked ? target : nullptr);
        EXPECT_FALSE(dash);
        EXPECT_FALSE(critical);
    }
}

TEST_F(WorldInput, onlyAHeldButtonWithoutTheCastLatchAttacks) {
    Npc* wolf = npc(1, 11.5, 10.5);
    wolf->hostile = true;
    bool dash = false;
    bool critical = false;
    EXPECT_EQ(game->chooseAttackTarget(wolf, dash, critical), nullptr);
    EXPECT_EQ(game->chooseAttackTarget(nullptr, dash, critical), nullptr);
    window.mouse.leftDown = true;
    EXPECT_EQ(game->chooseAttackTarget(wolf, dash, critical), wolf);
    game->castClickLatch = true;
    EXPECT_EQ(game->chooseAttackTarget(wolf, dash, critical), nullptr);
}

struct ReachCase {
    const char* name;
    bool left;
    bool right;
    bool running;
    uint8_t skill;      // of the bare hand, the wielded "weapon"
    bool alt;           // with a critical attack in hand
    double distance;    // in tiles, along x
    bool attacked;
    bool dash;
    bool critical;
};

// Bare-handed the attack range is 1.5 and the critical range 1.5; a running
// master of the weapon dashes up to 1.5 beyond the range, with the left
// button only.
TEST_F(WorldInput, aRunningMasterDashesUpToOneAndAHalfBeyondTheRangeWithTheLeftButton) {
    const ReachCase cases[] = {
        {"inRange", true, false, false, 0, false, 1.0, true, false, false},
        {"justOutOfRangeWalking", true, false, false, 100, false, 2.0, false, false, false},
        {"dash", true, false, true, 100, false, 2.0, true, true, false},
        {"dashNearItsEnd", true, false, true, 100, false, 2.99, true, true, false},
        {"dashAtItsEnd", true, false, true, 100, false, 3.0, false, false, false},
        {"rightButtonDoesNotDash", false, true, true, 100, false, 2.0, false, false, false},
        {"bothButtonsDash", true, true, true, 100, false, 2.0, true, true, false},
        {"unmasteredDoesNotDash", true, false, true, 99, false, 2.0, false, false, false},
        {"critical", false, true, false, 100, true, 1.0, true, false, true},
        {"criticalOutOfItsRangeDashes", true, false, true, 100, true, 2.0, true, true, false},
    };
    Npc* wolf = npc(1, 11.5, 10.5);
    wolf->hostile = true;
    for (const ReachCase& c : cases) {
        SCOPED_TRACE(c.name);
        wolf->position.x = kOwn.x + c.distance;
        window.mouse.leftDown = c.left;
        window.mouse.rightDown = c.right;
        window.keys[vk::Menu] = c.alt;
        game->player.runMode = c.running;
        game->player.skills[static_cast<size_t>(WeaponClass::Hand)] = c.skill;
        game->player.criticalAttacks = c.alt ? 1 : 0;
        bool dash = false;
        bool critical = false;
        EXPECT_EQ(game->chooseAttackTarget(wolf, dash, critical), c.attacked ? wolf : nullptr);
        EXPECT_EQ(dash, c.dash);
        EXPECT_EQ(critical, c.critical);
    }
}

// --- Picking ---

TEST_F(WorldInput, aPickIdBeatsANearerEntity) {
    Npc* near = npc(1, 12.5, 10.5);
    Npc* far = npc(1, 17.5, 15.5);
    pointAt(near->position);
    EXPECT_EQ(game->entityUnderCursor(), near);
    window.pickedObjId = far->pickId;
    EXPECT_EQ(game->entityUnderCursor(), far);
    window.pickedObjId = game->player.pickId;
    EXPECT_EQ(game->entityUnderCursor(), &game->player);
}

// A worn piece and the hair are drawn with pick ids of their own; picking
// one of them picks the player wearing it.
TEST_F(WorldInput, aWornPiecesPickIdPicksItsPlayer) {
    Player* bo = otherPlayer("Bo", 1, 14.5, 10.5);
    Npc* near = npc(1, 12.5, 10.5);
    const int32_t helmetId = ShaderMgr::instance()->allocObjId();
    const int32_t hairId = ShaderMgr::instance()->allocObjId();
    ASSERT_GE(helmetId, 0);
    ASSERT_GE(hairId, 0);
    bo->equipmentModels[equipIndex(EquipSlot::Helmet)].setObjectId(helmetId);
    game->player.hairModel.setObjectId(hairId);
    pointAt(near->position);
    window.pickedObjId = static_cast<uint32_t>(helmetId);
    EXPECT_EQ(game->entityUnderCursor(), bo);
    window.pickedObjId = static_cast<uint32_t>(hairId);
    EXPECT_EQ(game->entityUnderCursor(), &game->player);
    ShaderMgr::instance()->releaseObjId(static_cast<uint32_t>(helmetId));
    ShaderMgr::instance()->releaseObjId(static_cast<uint32_t>(hairId));
}

// Without a pick id: the nearest within half a tile of the ground point
// (ties keep the earlier; the own player counts up to half a tile).
TEST_F(WorldInput, withoutAPickIdTheNearestWithinHalfATileIsPicked) {
    Npc* first = npc(1, 14.5, 10.5);
    Npc* second = npc(1, 14.75, 10.5);
    Npc* third = npc(1, 14.25, 10.5);
    const struct {
        Vec3d ground;
        const Entity* picked;
    } cases[] = {
        {{14.625, kGround, 10.5}, first},  // tied with second
        {{14.7, kGround, 10.5}, second},
        {{14.3, kGround, 10.5}, third},
        {{14.5, kGround, 11.0}, nullptr},   // half a tile is not near enough
        {{11.0, kGround, 10.5}, &game->player},  // the own player is, at half a tile
        {{11.01, kGround, 10.5}, nullptr},
    };
    for (const auto& c : cases) {
        pointAt(c.ground);
        EXPECT_EQ(game->entityUnderCursor(), c.picked) << c.ground.x << ", " << c.ground.z;
    }
}

// A fading corpse is picked by its id, or by distance when nothing living is
// near the point.
TEST_F(WorldInput, aFadingCorpseCanBePicked) {
    auto corpse = std::make_unique<Npc>();
    corpse->setType(1);
    corpse->setHp(0);
    corpse->position = Vec3d(14.5, kGround, 10.5);
    Entity* fading = corpse.get();
    game->fadingEntities.push_back({std::move(corpse), 100.0});
    Npc* living = npc(1, 14.9, 10.5);

    pointAt(Vec3d(14.5, kGround, 10.5));
    EXPECT_EQ(game->entityUnderCursor(), living);
    window.pickedObjId = fading->pickId;
    EXPECT_EQ(game->entityUnderCursor(), fading);
    window.pickedObjId = ShaderMgr::kNoObjId;
    living->position.x = 20.5;
    EXPECT_EQ(game->entityUnderCursor(), fading);
}

// --- Every slot ---

struct SlotCase {
    const char* name;
    std::function<bool(GameScreen&, GlWindow&)> call;
    bool offered;        // to the interface
    bool marksActivity;
};

void PrintTo(const SlotCase& c, std::ostream* out) { *out << c.name; }

const SlotCase kSlotCases[] = {
    {"mouseDown", [](GameScreen& g, GlWindow& w) { return g.mouseDown(w.mouse); }, true, true},
    {"mouseUp", [](GameScreen& g, GlWindow& w) { return g.mouseUp(w.mouse); }, true, false},
    {"mouseWheel", [](GameScreen& g, GlWindow& w) { return g.mouseWheel(w.mouse, 1); }, true,
     false},
    {"mouseMove", [](GameScreen& g, GlWindow& w) { return g.mouseMove(w.mouse); }, true, true},
    {"doubleClick", [](GameScreen& g, GlWindow& w) { return g.doubleClick(w.mouse); }, true,
     false},
    {"keyDown", [](GameScreen& g, GlWindow& w) { return g.keyDown(0x41, w.keys); }, true, false},
    {"keyUp", [](GameScreen& g, GlWindow& w) { return g.keyUp(0x41, w.keys); }, false, false},
    {"charTyped", [](GameScreen& g, GlWindow& w) { return g.charTyped('a', w.keys); }, true,
     false},
};

// An interface that notes, for each input offered to it, whether the
// game-state lock was held meanwhile (another thread could not take it).
class LockProbeUi : public RecordingGameUi {
public:
    explicit LockProbeUi(GameScreen& game) : game_(game) {}
    bool mouseDown(MouseState& /*mouse*/) override { return probe(); }
    bool mouseUp(MouseState& /*mouse*/) override { return probe(); }
    bool mouseWheel(MouseState& /*mouse*/, int /*notches*/) override { return probe(); }
    bool mouseMove(MouseState& /*mouse*/) override { return probe(); }
    bool doubleClick(MouseState& /*mouse*/) override { return probe(); }
    bool keyDown(uint64_t /*key*/, KeyState& /*keys*/) override { return probe(); }
    bool charTyped(char /*c*/, KeyState& /*keys*/) override { return probe(); }

    std::vector<bool> heldWhenOffered;

private:
    bool probe() {
        const bool free = std::async(std::launch::async, [this] {
                              if (!game_.gameStateMutex.try_lock()) {
                                  return false;
                              }
                              game_.gameStateMutex.unlock();
                              return true;
                          }).get();
        heldWhenOffered.push_back(!free);
        return true;
    }

    GameScreen& game_;
};

class InputSlot : public WorldInput, public ::testing::WithParamInterface<SlotCase> {
protected:
    void SetUp() override { WorldInput::SetUp(); }
    void TearDown() override { WorldInput::TearDown(); }
};

// A slot waits for another thread's hold of the game-state lock to end, and
// holds the lock itself while the interface handles the event.
TEST_P(InputSlot, runsUnderTheGameStateLockInterfaceIncluded) {
    const SlotCase& c = GetParam();
    auto probe = std::make_unique<LockProbeUi>(*game);
    LockProbeUi* probed = probe.get();
    game->ui = std::move(probe);

    std::atomic<bool> released{false};
    std::promise<void> locked;
    std::thread holder([&] {
        game->gameStateMutex.lock();
        locked.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        released = true;
        game->gameStateMutex.unlock();
    });
    locked.get_future().wait();
    c.call(*game, window);
    EXPECT_TRUE(released);
    holder.join();
    EXPECT_EQ(probed->heldWhenOffered, std::vector<bool>(c.offered ? 1 : 0, true));
}

// Moves and presses mark input activity before anything else, also when the
// interface takes them; no other slot marks it.
TEST_P(InputSlot, onlyMovesAndPressesMarkInputActivity) {
    const SlotCase& c = GetParam();
    for (const bool taken : {true, false}) {
        SCOPED_TRACE(taken ? "taken by the interface" : "left to the world");
        ui().takesInput = taken;
        game->activityWord = 0;
        c.call(*game, window);
        EXPECT_EQ(game->activityWord.load(), c.marksActivity ? kActivityBits : 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(WorldInput, InputSlot, ::testing::ValuesIn(kSlotCases),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
