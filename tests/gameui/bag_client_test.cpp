// The bag in the real client (the normal start) under X, as Edda, whose bag
// holds 50 items: an icon dragged inside the bag stays where it was let go;
// a worn piece pressed on the character dialog's figure and let go over the
// bag sends one unequip request; both places are written to the
// character's ".bagcfg" when the window closes and read again on the next
// entry, and the icon dragged from there onto open ground opens the drop
// prompt, whose Drop reaches the stand-in game server. Each entry goes
// through its own stand-in login server, which after the start stands in
// for the game server too. A picture of each step is left in the working
// directory.
#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "frontend/client_pictures.h"

namespace {

// The bag's place in the window (fractions, y upward) and the HUD button
// that opens it.
constexpr double kBagX0 = 0.62;
constexpr double kBagY0 = 0.12;
constexpr double kBagX1 = 0.96;
constexpr double kBagY1 = 0.438;
constexpr double kBagButtonX = 0.78;
constexpr double kBagButtonY = 0.05;

// Edda's last slot, 49: a stack of 100 arrows. Without a ".bagcfg" it lies
// on the default grid's last place, (0.38, 0.78) of the bag, in front of
// every other icon.
constexpr size_t kArrowSlot = 49;
constexpr double kGridX = 0.38;
constexpr double kGridY = 0.78;
// Where the test puts it: empty bag cloth right of the pile.
constexpr double kMovedX = 0.72;
constexpr double kMovedY = 0.3;
// One pixel of the 800 x 450 window is 0.004 of the bag's width and 0.007 of
// its height; a grab a few pixels off the icon's centre stays within this.
constexpr double kPlaceTolerance = 0.03;

// The character dialog's place, its HUD button, and a point on the worn
// chain mail of the figure it shows (slot 1, the chest; Edda wears it from
// bag slot 41): the torso's right half, as the figure stands at the 800 x
// 450 window's first entry. The torso's middle column picks the body, which
// a press would drag the dialog by.
constexpr double kCharacterX0 = 0.0484;
constexpr double kCharacterY0 = 0.15;
constexpr double kCharacterX1 = 0.4672;
constexpr double kCharacterY1 = 0.938;
constexpr double kCharacterButtonX = 0.735;
constexpr double kCharacterButtonY = 0.05;
constexpr double kChainMailX = 0.165;
constexpr double kChainMailY = 0.567;
constexpr size_t kChainMailSlot = 41;
// Where the piece is let go: bare bag cloth right of the arrows.
constexpr double kUnequipX = 0.85;
constexpr double kUnequipY = 0.7;

// Open ground: upper right, away from Edda in the middle and from every
// dialog the entry shows.
constexpr double kGroundX = 0.8;
constexpr double kGroundY = 0.7;

// The drop prompt's place and its Drop button (x 0.6 to 0.74, y 0.05 to
// 0.15 of the prompt).
constexpr double kPromptX0 = 0.35;
constexpr double kPromptY0 = 0.35;
constexpr double kPromptX1 = 0.65;
constexpr double kPromptY1 = 0.65;
constexpr double kDropX = kPromptX0 + 0.67 * (kPromptX1 - kPromptX0);
constexpr double kDropY = kPromptY0 + 0.10 * (kPromptY1 - kPromptY0);

// The ".bagcfg" records: x and y as little-endian floats, then the order.
constexpr size_t kRecordSize = 9;
constexpr size_t kFileSize = 50 * kRecordSize;

double bagWindowX(double fx) {
    return kBagX0 + fx * (kBagX1 - kBagX0);
}
double bagWindowY(double fy) {
    return kBagY0 + fy * (kBagY1 - kBagY0);
}

// A slot's centre in a ".bagcfg" of the right size.
std::pair<float, float> placeIn(const std::string& bytes, size_t slot) {
    const auto le32 = [&](size_t at) {
        uint32_t v = 0;
        for (size_t i = 0; i < 4; ++i) {
            v |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
        }
        return std::bit_cast<float>(v);
    };
    return {le32(slot * kRecordSize), le32(slot * kRecordSize + 4)};
}

class BagDialogClient : public StandInServersTest {
protected:
    // Logs in through `server` and starts Edda, the only card; returns once
    // the client has acknowledged the world entry, with a picture of the
    // world and the pointer moved aside.
    void enterAsEdda(PythonPeer& server, const ClientProcess& client, unsigned long window) {
        ASSERT_EQ(server.askLine("response edda"), "ok");
        ASSERT_EQ(server.askLine("init edda.51"), "ok");
        ASSERT_EQ(server.askLine("start handover"), "ok");
        std::optional<WindowPicture> selection;
        ASSERT_NO_FATAL_FAILURE(enterTheWorldAs(server, client, window, "edda", selection));
        // A few frames of the world before the first click.
        std::this_thread::sleep_for(std::chrono::seconds(2));
        world = captureWindow(window);
        ASSERT_TRUE(world.has_value());
    }

    // Clicks the HUD's bag button until the bag covers the world, then
    // leaves the step's picture with the pointer aside. The bag is told by
    // its upper left part, which the cursor model at the button never
    // reaches.
    void openTheBag(unsigned long window, const std::string& picture) {
        const WindowPicture before = *world;
        const auto shown = [&](const WindowPicture& p) {
            return changedShare(p, before, kBagX0, 0.25, 0.75, kBagY1) > 0.5;
        };
        const auto opened = clickUntil(window, before, kBagButtonX, kBagButtonY, shown);
        ASSERT_TRUE(opened && shown(*opened));
        bag = settledPicture(window, picture);
        ASSERT_TRUE(bag.has_value());
        ASSERT_TRUE(shown(*bag));
    }

    // The window a moment after the pointer went aside (the cursor model
    // drawn at the pointer covers much of the window), saved as the step's
    // picture.
    std::optional<WindowPicture> settledPicture(unsigned long window, const std::string& name) {
        if (!movePointerAside(window, *world)) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::seconds(1));
        std::optional<WindowPicture> p = captureWindow(window);
        if (p) {
            EXPECT_TRUE(writePicture(name, *p));
        }
        return p;
    }

    [[nodiscard]] int px(double fx) const { return windowX(*world, fx); }
    [[nodiscard]] int py(double fy) const { return windowY(*world, fy); }

    std::optional<WindowPicture> world;
    std::optional<WindowPicture> bag;
};

TEST_F(BagDialogClient, keepsMovedIconsAcrossEntriesUnequipsOntoTheBagAndDropsOnTheGround) {
    const std::string bagFile = layout.appData() + ".Edda.bagcfg";
    std::optional<WindowPicture> moved;
    {
        ClientProcess client(layout, "bag_first", ClientProgram::NormalStart);
        const unsigned long window = windowAside(client);
        ASSERT_NE(window, 0u) << client.err();
        ASSERT_NO_FATAL_FAILURE(enterAsEdda(loginServer, client, window));
        ASSERT_NO_FATAL_FAILURE(openTheBag(window, "bag_client_1_bag.png"));

        ASSERT_TRUE(dragInWindow(window, px(bagWindowX(kGridX)), py(bagWindowY(kGridY)),
                                 px(bagWindowX(kMovedX)), py(bagWindowY(kMovedY))));
        moved = settledPicture(window, "bag_client_2_moved.png");
        ASSERT_TRUE(moved.has_value());
        // The arrows now lie on what was bare cloth.
        const double x = bagWindowX(kMovedX);
        const double y = bagWindowY(kMovedY);
        EXPECT_GT(changedShare(*moved, *bag, x - 0.01, y - 0.01, x + 0.01, y + 0.01), 0.5);

        // The worn chain mail pressed on the figure and let go over the bag:
        // one unequip request of the chest, and its icon's place is where it
        // was let go.
        const WindowPicture before = *moved;
        const auto sheetShown = [&](const WindowPicture& p) {
            return changedShare(p, before, kCharacterX0, kCharacterY0, kCharacterX1, kCharacterY1) >
                   0.5;
        };
        const auto sheet =
            clickUntil(window, before, kCharacterButtonX, kCharacterButtonY, sheetShown);
        ASSERT_TRUE(sheet && sheetShown(*sheet)) << client.err();
        ASSERT_TRUE(settledPicture(window, "bag_client_3_character.png").has_value());
        ASSERT_TRUE(dragInWindow(window, px(kChainMailX), py(kChainMailY),
                                 px(bagWindowX(kUnequipX)), py(bagWindowY(kUnequipY))));
        ASSERT_EQ(waitForMessages(loginServer, "AesUnequipMsg", 1, 30, "1"), "ok 1")
            << client.err();
        const std::string unequip = loginServer.askLine("last AesUnequipMsg from=1");
        EXPECT_NE(unequip.find("equipSlot=1"), std::string::npos) << unequip;
        ASSERT_TRUE(settledPicture(window, "bag_client_4_unequipped.png").has_value());
        EXPECT_EQ(distinctIds(loginServer, "AesUnequipMsg").size(), 1u);

        ASSERT_TRUE(askWindowToClose(window));
        EXPECT_EQ(client.waitForExit(60.0), std::optional<int>(0)) << client.err();
    }
    const std::string bytes = fileBytes(bagFile);
    ASSERT_EQ(bytes.size(), kFileSize) << bagFile;
    const auto [ax, ay] = placeIn(bytes, kArrowSlot);
    EXPECT_NEAR(ax, kMovedX, kPlaceTolerance);
    EXPECT_NEAR(ay, kMovedY, kPlaceTolerance);
    EXPECT_EQ(static_cast<uint8_t>(bytes[kArrowSlot * kRecordSize + 8]), 49);
    const auto [cx, cy] = placeIn(bytes, kChainMailSlot);
    EXPECT_NEAR(cx, kUnequipX, kPlaceTolerance);
    EXPECT_NEAR(cy, kUnequipY, kPlaceTolerance);
    // The first slot was not touched: the grid's first place.
    const auto [fx, fy] = placeIn(bytes, 0);
    EXPECT_FLOAT_EQ(fx, 0.25f);
    EXPECT_FLOAT_EQ(fy, 0.59f);

    // The next entry, through a fresh login server: the one above has
    // already answered the first ready of its game socket.
    PythonPeer nextServer{"login_server.py",
                          {std::string(EQ_SOURCE_DIR) + "/test-keys/login.pk8", EQ_CONTENT_DIR}};
    ASSERT_TRUE(nextServer.started());
    layout.writeConfig("LOGIN_SERVER_IP=127.0.0.1\nLOGIN_SERVER_INIT_PORT=" +
                       std::to_string(nextServer.ports()[0]) +
                       "\nCREATE_ACCOUNT_SERVER_IP=127.0.0.1\nCREATE_ACCOUNT_SERVER_PORT=" +
                       std::to_string(accountServer.ports()[0]) + "\n" + kSmallWindowConfig);
    ClientProcess client(layout, "bag_second", ClientProgram::NormalStart);
    const unsigned long window = windowAside(client);
    ASSERT_NE(window, 0u) << client.err();
    ASSERT_NO_FATAL_FAILURE(enterAsEdda(nextServer, client, window));
    ASSERT_NO_FATAL_FAILURE(openTheBag(window, "bag_client_5_reentered.png"));
    // The arrows are back where they were let go.
    const double x = bagWindowX(kMovedX);
    const double y = bagWindowY(kMovedY);
    EXPECT_LT(changedShare(*bag, *moved, x - 0.01, y - 0.01, x + 0.01, y + 0.01), 0.2);

    // Only an icon lying there can be picked up there.
    const WindowPicture before = *bag;
    const auto prompted = [&](const WindowPicture& p) {
        return changedShare(p, before, kPromptX0, kPromptY0, kPromptX1, kPromptY1) > 0.5;
    };
    ASSERT_TRUE(dragInWindow(window, px(x), py(y), px(kGroundX), py(kGroundY)));
    movePointerAside(window, *world);
    const auto prompt = captureWindowWhen(window, prompted, 10.0);
    ASSERT_TRUE(prompt && prompted(*prompt)) << client.err();
    EXPECT_TRUE(writePicture("bag_client_6_drop_prompt.png", *prompt));

    ASSERT_TRUE(clickInWindow(window, px(kDropX), py(kDropY)));
    ASSERT_EQ(waitForMessages(nextServer, "AesDropRequestMsg", 1, 30, "1"), "ok 1") << client.err();
    const std::string drop = nextServer.askLine("last AesDropRequestMsg from=1");
    EXPECT_NE(drop.find("bagSlot=49"), std::string::npos) << drop;
    const auto after = settledPicture(window, "bag_client_7_dropped.png");
    ASSERT_TRUE(after.has_value());
    EXPECT_FALSE(prompted(*after));
    EXPECT_EQ(distinctIds(nextServer, "AesDropRequestMsg").size(), 1u);

    ASSERT_TRUE(askWindowToClose(window));
    EXPECT_EQ(client.waitForExit(60.0), std::optional<int>(0)) << client.err();
}

}  // namespace
