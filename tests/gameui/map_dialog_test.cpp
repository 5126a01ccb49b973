// The map dialog on a headless interface in the world: map coordinates under
// the pointer, the double click that walks, the cape notices and marker,
// opening with and without a map or a picture, the generated maps' pictures
// and what a map change closes, cancels and declines.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "gameui/item_prompts_fixture.h"
#include "gfx/input_listener.h"
#include "gfx/shader_mgr.h"
#include "net/msg/connection_msgs.h"
#include "net/msg/guild_msgs.h"
#include "net/msg/item_msgs.h"
#include "platform/net/net_handle.h"
#include "scene/map_table.h"
#include "scene/terrain.h"

namespace {

// Object ids past any the shader manager hands out, so the pointer can be
// put over the dialog and each child.
constexpr int kDialogId = ShaderMgr::kMaxObjId + 20;
constexpr int kPlayerMarkerId = ShaderMgr::kMaxObjId + 21;
constexpr int kCapeMarkerId = ShaderMgr::kMaxObjId + 22;
constexpr int kBoxId = ShaderMgr::kMaxObjId + 23;
// Item id that useMap looks for in the bag before it opens.
constexpr uint32_t kMapItem = 26;

class MapDialogTest : public ItemPromptsFixture {
protected:
    void SetUp() override {
        ItemPromptsFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // The player stands at (10.5, 10.5), which the player-marker placement below relies on.
        enterWorldAt(Vec3d(10.5, kGround, 10.5));
        // Giving the dialog and its children ids lets the tests aim pickedObjId at exactly one of
        // them.
        mapDialog().setObjId(kDialogId);
        mapDialog().playerMarker.setObjId(kPlayerMarkerId);
        mapDialog().capeMarker.setObjId(kCapeMarkerId);
        mapDialog().coordinateBox.setObjId(kBoxId);
        // Where the interface's layout puts it.
        mapDialog().setRect(0.2f, 0.15f, 0.8f, 0.85f);
    }

public:
    MapDialog& mapDialog() { return screen().mapDialog; }

    // The pointer at a fraction across (u) and up (v) the dialog, over the
    // widget of that id.
    void pointAt(double u, double v, int id) {
        // Turns dialog fractions into window pixels. The dialog's y grows upwards while the
        // mouse's y grows downwards, so y is flipped. Example: u = 0.5 on the 0.2..0.8 rect gives
        // x = 0.5, which is half the viewport width.
        const MapDialog& d = mapDialog();
        const double x = d.x0 + u * (d.x1 - d.x0);
        const double y = d.y0 + v * (d.y1 - d.y0);
        window.mouse.x = static_cast<int>(x * camera.viewportWidth);
        window.mouse.y = static_cast<int>((1.0 - y) * camera.viewportHeight);
        window.pickedObjId = static_cast<uint32_t>(id);
    }

    // The pointer over the middle of map square (x, z) of a map of that
    // extent starting at 0.
    void pointAtSquare(int x, int z, double extentX, double extentZ, int id) {
        // Aims at the centre of a map square, flipping z because z grows downwards on the picture.
        // Square (10, 20) of 64 gives u = 10.5/64 and v = 1 − 20.5/64.
        pointAt((x + 0.5) / extentX, 1.0 - (z + 0.5) / extentZ, id);
    }

    // Newest first.
    std::vector<std::string> systemLines() {
        std::vector<std::string> lines;
        for (const TimedMessage& m : screen().systemMessages) {
            lines.push_back(m.text);
        }
        return lines;
    }
};

// --- Coordinates under the pointer ---

// The pointer at fractions of the window from its top-left corner.
struct BoundsCase {
    const char* name;
    double across;
    double down;
    const char* text;
};

class MapDialogBounds : public MapDialogTest, public ::testing::WithParamInterface<BoundsCase> {};

// A map of x 0..100 and z 0..200 over a dialog covering the window: z grows
// downwards on the picture.
TEST_P(MapDialogBounds, namesTheMapCoordinatesUnderThePointer) {
    // A flat area of 101 by 201 yields bounds 0..100 and 0..200, as the expectations show.
    const BoundsCase& c = GetParam();
    Terrain area(true);
    area.createFlat(0.0, 0.0, 101, 201, kGround);
    screen().onMapChanged(&area);
    MapDialog& d = mapDialog();
    // Covering the window makes window fractions equal map fractions. The centre 0.5, 0.5 gives
    // (50, 100) and the far corner gives (100, 200), with "down" mapping straight onto z.
    d.setRect(0.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_EQ(d.minX, 0);
    EXPECT_EQ(d.maxX, 100);
    EXPECT_EQ(d.minZ, 0);
    EXPECT_EQ(d.maxZ, 200);
    d.show();
    window.mouse.x = static_cast<int>(c.across * camera.viewportWidth);
    window.mouse.y = static_cast<int>(c.down * camera.viewportHeight);
    window.pickedObjId = kDialogId;
    d.update();
    EXPECT_EQ(d.coordinateBox.getText(), c.text);
    EXPECT_FALSE(d.coordinateBox.hidden);

    // Off the dialog the box empties and hides.
    window.pickedObjId = ShaderMgr::kMaxObjId + 1;
    d.update();
    EXPECT_EQ(d.coordinateBox.getText(), "");
    EXPECT_TRUE(d.coordinateBox.hidden);
}

const BoundsCase kBoundsCases[] = {
    {"topLeftCorner", 0.0, 0.0, "(0, 0)"},
    {"centre", 0.5, 0.5, "(50, 100)"},
    {"bottomRightCorner", 1.0, 1.0, "(100, 200)"},
};

INSTANTIATE_TEST_SUITE_P(MapDialog, MapDialogBounds, ::testing::ValuesIn(kBoundsCases),
                         caseName<BoundsCase>);

TEST_F(MapDialogTest, beforeAnyMapThePointerReadsTheMinimumAndNoMarkerMoves) {
    MapDialog& d = mapDialog();
    d.show();
    // The map bounds are still all zero here, so any point on the dialog reads as the minimum.
    pointAt(0.7, 0.3, kDialogId);
    // A cape at (0, 0) lies within bounds of no extent, yet has no place on
    // the picture.
    d.addCapeNotice("Bo", Vec3d(0.0, 0.0, 0.0));
    // The position is captured before update() to show that update() leaves the player marker
    // where it was.
    const float before = d.playerMarker.getX0();
    d.update();
    EXPECT_EQ(d.coordinateBox.getText(), "(0, 0)");
    EXPECT_EQ(d.playerMarker.getX0(), before);
    EXPECT_TRUE(d.capeMarker.hidden);
}

// --- Double click ---

TEST_F(MapDialogTest, aDoubleClickOnThePictureWalksToTheSquaresCentre) {
    // The fixture's map spans 64 by 64, matching the extents passed to pointAtSquare.
    screen().onMapChanged(&map);
    MapDialog& d = mapDialog();
    d.show();
    pointAtSquare(10, 20, 64.0, 64.0, kDialogId);
    MouseState mouse;
    // The walk target is the square's centre, 10.5 and 20.5, not the point clicked.
    EXPECT_TRUE(d.doubleClick(mouse));
    EXPECT_EQ(d.coordinateBox.getText(), "(10, 20)");
    EXPECT_FALSE(d.coordinateBox.hidden);
    EXPECT_EQ(game->pendingAction, PendingAction::Walk);
    EXPECT_DOUBLE_EQ(game->walkTarget.x, 10.5);
    EXPECT_DOUBLE_EQ(game->walkTarget.z, 20.5);
}

TEST_F(MapDialogTest, aDoubleClickOnAMarkerOrTheBoxWalksNowhere) {
    screen().onMapChanged(&map);
    MapDialog& d = mapDialog();
    d.show();
    // doubleClick still reports true over a marker or the box, but queues no walk.
    for (const int id : {kPlayerMarkerId, kCapeMarkerId, kBoxId}) {
        pointAtSquare(10, 20, 64.0, 64.0, id);
        MouseState mouse;
        EXPECT_TRUE(d.doubleClick(mouse)) << id;
        EXPECT_EQ(game->pendingAction, PendingAction::None) << id;
    }
}

// --- Cape notices and marker ---

TEST_F(MapDialogTest, capeNoticesNameANewHolderStaySilentOnARepeatAndNameTheDropper) {
    screen().onMapChanged(&map);
    // The notice rounds the position to whole squares, so 12.2 becomes 12 and 30.7 becomes 31. It
    // also passes the cape's factor and bonus to the character dialog.
    apply(AesPvpCapeMsg(Vec3d(12.2, 0.0, 30.7), "Bo", 1.5f, 40));
    EXPECT_EQ(systemLines(), (std::vector<std::string>{"Bo now has Cape Of Destruction at (12, 31)"}));
    EXPECT_FLOAT_EQ(screen().characterDialog.destructionCapeFactor, 1.5f);
    EXPECT_EQ(screen().characterDialog.destructionCapeBonus, 40);

    // The same holder again adds no line but still moves the stored position.
    apply(AesPvpCapeMsg(Vec3d(15.0, 0.0, 35.0), "Bo", 1.5f, 40));
    EXPECT_EQ(systemLines().size(), 1u);
    EXPECT_DOUBLE_EQ(mapDialog().capePosition.x, 15.0);
    EXPECT_DOUBLE_EQ(mapDialog().capePosition.z, 35.0);

    // An empty holder names the previous holder as the one who dropped it. The cape stays known,
    // and the stored holder becomes empty.
    apply(AesPvpCapeMsg(Vec3d(16.0, 0.0, 36.0), "", 1.5f, 40));
    EXPECT_EQ(systemLines().front(), "Bo has dropped Cape Of Destruction at (16, 36)");
    EXPECT_TRUE(mapDialog().capeKnown);
    EXPECT_EQ(mapDialog().capeHolder, "");
}

// A map change forgets where the cape is but not who held it: the next
// notice of the same holder is a repeat.
TEST_F(MapDialogTest, theHoldersNameSurvivesAMapChange) {
    screen().onMapChanged(&map);
    apply(AesPvpCapeMsg(Vec3d(12.0, 0.0, 30.0), "Bo", 1.5f, 40));
    // Clearing the marker forgets the position (capeKnown goes false) but keeps the holder, so the
    // next "Bo" notice counts as a repeat and stays silent.
    screen().clearMapMarker();
    screen().onMapChanged(&map);
    EXPECT_FALSE(mapDialog().capeKnown);
    apply(AesPvpCapeMsg(Vec3d(14.0, 0.0, 20.0), "Bo", 1.5f, 40));
    EXPECT_EQ(systemLines().size(), 1u);
    EXPECT_TRUE(mapDialog().capeKnown);
}

TEST_F(MapDialogTest, theCapeMarkerShowsOnlyInsideTheBounds) {
    screen().onMapChanged(&map);
    MapDialog& d = mapDialog();
    d.show();
    struct Place {
        double x;
        double z;
        bool shown;
    };
    // The bounds include both ends: 64.0 shows while 64.5 and −0.5 do not, and NaN fails every
    // comparison, so it never shows.
    for (const Place& p : {Place{32.0, 16.0, true}, Place{64.0, 0.0, true},
                           Place{64.5, 10.0, false}, Place{10.0, -0.5, false},
                           Place{std::nan(""), 10.0, false}}) {
        d.addCapeNotice("Bo", Vec3d(p.x, 0.0, p.z));
        d.updateMarkers();
        EXPECT_EQ(!d.capeMarker.hidden, p.shown) << p.x << ", " << p.z;
    }
    // Centred on (32, 16): half across, a quarter down from the top.
    d.addCapeNotice("Bo", Vec3d(32.0, 0.0, 16.0));
    d.updateMarkers();
    const double w = d.x1 - d.x0;
    const double h = d.y1 - d.y0;
    EXPECT_NEAR((d.capeMarker.getX0() + d.capeMarker.getX1()) / 2.0, d.x0 + 0.5 * w, 1e-5);
    EXPECT_NEAR((d.capeMarker.getY0() + d.capeMarker.getY1()) / 2.0, d.y0 + 0.75 * h, 1e-5);
    // The player at (10.5, 10.5).
    EXPECT_NEAR((d.playerMarker.getX0() + d.playerMarker.getX1()) / 2.0,
                d.x0 + 10.5 / 64.0 * w, 1e-5);
    EXPECT_NEAR((d.playerMarker.getY0() + d.playerMarker.getY1()) / 2.0,
                d.y0 + (1.0 - 10.5 / 64.0) * h, 1e-5);

    // Clearing the marker hides the cape marker on the next updateMarkers.
    screen().clearMapMarker();
    d.updateMarkers();
    EXPECT_TRUE(d.capeMarker.hidden);
}

TEST_F(MapDialogTest, hoveringTheCapeMarkerNamesTheCapeAndItsHolder) {
    screen().onMapChanged(&map);
    MapDialog& d = mapDialog();
    d.show();
    d.addCapeNotice("", Vec3d(32.0, 0.0, 16.0));
    pointAtSquare(32, 16, 64.0, 64.0, kCapeMarkerId);
    d.update();
    // Over the cape marker the box shows the cape's name, then the holder's name in brackets when
    // one is known, then its square.
    EXPECT_EQ(d.coordinateBox.getText(), "Cape of Destruction\n(32, 16)");
    d.addCapeNotice("Bo", Vec3d(32.0, 0.0, 16.0));
    d.update();
    EXPECT_EQ(d.coordinateBox.getText(), "Cape of Destruction\n(Bo)\n(32, 16)");
}

// --- Opening ---

struct OpenCase {
    const char* name;
    bool carriesMap;
    uint32_t picture;
    bool opens;
    const char* line;
};

class MapDialogOpening : public MapDialogTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(MapDialogOpening, needsAMapItemAndAPicture) {
    const OpenCase& c = GetParam();
    if (c.carriesMap) {
        ASSERT_TRUE(game->player.addToBag(Item(kMapItem)));
    }
    // Image 132 makes useMap refuse with "No map available for this area". A missing map item is
    // checked as well and has its own line.
    map.setGroundNormalImage(c.picture);
    screen().onMapChanged(&map);
    EXPECT_EQ(mapDialog().useMap(), c.opens);
    EXPECT_EQ(mapDialog().hidden, !c.opens);
    // A successful open posts no system line.
    EXPECT_EQ(systemLines(), c.line == nullptr ? std::vector<std::string>{}
                                               : std::vector<std::string>{c.line});
}

const OpenCase kOpenCases[] = {
    {"withoutAMap", false, 378, false,
     "You do not have a map, you need to purchase from a shopkeeper"},
    {"withoutAPicture", true, 132, false, "No map available for this area"},
    {"withBoth", true, 378, true, nullptr},
};

INSTANTIATE_TEST_SUITE_P(MapDialog, MapDialogOpening, ::testing::ValuesIn(kOpenCases),
                         caseName<OpenCase>);

TEST_F(MapDialogTest, theMapKeyOpensAndClosesAndThePictureArrivesWhenShown) {
    ASSERT_TRUE(game->player.addToBag(Item(kMapItem)));
    map.setGroundNormalImage(378);
    screen().onMapChanged(&map);
    // A map change only queues the picture; update() loads it once the dialog is shown and then
    // resets pendingPicture to 132. Stderr is captured to swallow the loading output.
    EXPECT_EQ(mapDialog().pendingPicture, 378u);
    screen().runHotkey(Hotkey::Map);
    EXPECT_FALSE(mapDialog().hidden);
    testing::internal::CaptureStderr();
    mapDialog().update();
    (void)testing::internal::GetCapturedStderr();
    EXPECT_EQ(mapDialog().imageId, 378);
    EXPECT_EQ(mapDialog().pendingPicture, 132u);
    screen().runHotkey(Hotkey::Map);
    EXPECT_TRUE(mapDialog().hidden);
}

// --- The generated maps' pictures ---

TEST_F(MapDialogTest, generatedTownsOutdoorsAndDungeonsCarryTheirPictureRoomsNone) {
    // Loads the generated maps from the content pack. Maps 3 and 9 carry 132, so useMap refuses on
    // them. releaseMaps frees what was loaded before the test ends.
    loadTerrainPack(std::string(EQ_CONTENT_DIR) + "pack5.zla");
    ASSERT_TRUE(terrainPackError.empty()) << terrainPackError.get();
    const struct {
        int mapId;
        uint32_t picture;
    } cases[] = {{1, 378}, {2, 380}, {3, 132}, {9, 132}, {22, 406}, {28, 420}, {34, 419}};
    for (const auto& c : cases) {
        ASSERT_NE(getMap(c.mapId), nullptr) << c.mapId;
        EXPECT_EQ(getMap(c.mapId)->getGroundNormalImage(), c.picture) << c.mapId;
    }
    ASSERT_TRUE(game->player.addToBag(Item(kMapItem)));
    screen().onMapChanged(getMap(1));
    EXPECT_TRUE(mapDialog().useMap());
    screen().onMapChanged(getMap(3));
    EXPECT_FALSE(mapDialog().useMap());
    EXPECT_EQ(systemLines().front(), "No map available for this area");
    releaseMaps();
}

// --- What a map change ends ---

struct HandoverCase {
    const char* name;
    bool tradeShown;
    size_t cancels;
};

class MapDialogHandover : public MapDialogTest,
                          public ::testing::WithParamInterface<HandoverCase> {};

// A map change closes the drop prompt and the give-or-trade dialog every time, but sends a cancel
// only for a shown trade. closeLocally hides the trade without sending anything.
TEST_P(MapDialogHandover, cancelsAndClosesOnlyAShownTrade) {
    const HandoverCase& c = GetParam();
    if (c.tradeShown) {
        screen().tradeDialog.show();
    } else {
        screen().tradeDialog.closeLocally();
    }
    screen().dropDialog.showDropPrompt(kPotions);
    screen().giveOrTradeDialog.show();
    screen().onMapChanged(&map);
    const std::vector<AesTradeRequestMsg> sent = heard<AesTradeRequestMsg>();
    ASSERT_EQ(sent.size(), c.cancels);
    for (const AesTradeRequestMsg& m : sent) {
        EXPECT_TRUE(m.cancel);
    }
    EXPECT_TRUE(screen().tradeDialog.hidden);
    EXPECT_TRUE(screen().dropDialog.hidden);
    EXPECT_TRUE(screen().giveOrTradeDialog.hidden);
    // With no join request shown, no guild response goes out.
    EXPECT_TRUE(sentOf<AesJoinGuildResponseMsg>().empty());
}

const HandoverCase kHandoverCases[] = {
    {"tradeShown", true, 1},
    {"noTrade", false, 0},
};

INSTANTIATE_TEST_SUITE_P(MapDialog, MapDialogHandover, ::testing::ValuesIn(kHandoverCases),
                         caseName<HandoverCase>);

TEST_F(MapDialogTest, aShownJoinRequestIsDeclinedOnceByTheMapChange) {
    // The join request is shown in the shop dialog.
    screen().showGuildJoinRequest(AesJoinGuildRequestMsg("", "Cy"));
    ASSERT_FALSE(screen().shopDialog.hidden);
    // The second map change finds the request already hidden, so only one decline is sent.
    screen().onMapChanged(&map);
    screen().onMapChanged(&map);
    const std::vector<AesJoinGuildResponseMsg> sent = sentOf<AesJoinGuildResponseMsg>();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].playerName, "Cy");
    EXPECT_FALSE(sent[0].accepted);
    EXPECT_TRUE(screen().shopDialog.hidden);
}

// The hand-over arrives on the receive thread and reaches the interface
// through the session's inbox: the open join request is declined once, the
// shown trade cancelled once and closed, the map hidden; opened again it
// shows the new map's picture.
TEST_F(MapDialogTest, aHandoverWithAJoinRequestAndATradeOpenEndsEachOnce) {
    loadTerrainPack(std::string(EQ_CONTENT_DIR) + "pack5.zla");
    ASSERT_TRUE(terrainPackError.empty()) << terrainPackError.get();
    ASSERT_TRUE(game->player.addToBag(Item(kMapItem)));
    screen().onMapChanged(getMap(28));
    ASSERT_TRUE(mapDialog().useMap());
    screen().showGuildJoinRequest(AesJoinGuildRequestMsg("", "Cy"));
    screen().tradeDialog.show();
    // The port is converted from network byte order before it goes into the hand-over message.
    const uint16_t port = netToHost16(server.getLocalAddress().port);
    // The hand-over runs on its own thread, like the receive thread. Its effects reach the
    // interface only once the inbox is drained, and that happens under gameStateMutex as on the
    // interface's side.
    std::thread([this, port] {
        game->handover(AesHandoverMsg("127.0.0.1", port, 1, "", "ready", 77, 1.0f), kOwnName);
    }).join();
    {
        const std::lock_guard<OrderedMutex> lock(game->gameStateMutex);
        game->inbox.drain();
    }
    EXPECT_EQ(sentOf<AesJoinGuildResponseMsg>().size(), 1u);
    EXPECT_EQ(heard<AesTradeRequestMsg>().size(), 1u);
    EXPECT_TRUE(screen().tradeDialog.hidden);
    EXPECT_TRUE(screen().shopDialog.hidden);
    EXPECT_TRUE(mapDialog().hidden);

    EXPECT_TRUE(mapDialog().useMap());
    testing::internal::CaptureStderr();
    mapDialog().update();
    (void)testing::internal::GetCapturedStderr();
    // Reopened, the dialog loads the picture and bounds of the map the hand-over moved to, not
    // those of map 28.
    EXPECT_EQ(mapDialog().imageId, 378);
    EXPECT_EQ(mapDialog().maxX, 71);
    releaseMaps();
}

}  // namespace
