// The stand-in game server hands the player over to another map while a
// guild join request and a trade it sent are open and the map is shown:
// the hand-over reaches the interface from the receive thread through the
// session's inbox, and the server hears one decline and one trade cancel.
// Built for ThreadSanitizer too.

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "gameui/game_ui_screen.h"
#include "gameui/ui_peer_fixture.h"
#include "net/msg/world_entry_msgs.h"
#include "scene/map_table.h"
#include "scene/terrain.h"

namespace {

// The map the server hands over to, a town with a picture of its own.
constexpr uint16_t kTownMap = 1;

class MapDialogHandover : public UiPeerTest {
protected:
    // Interface calls run on the main thread under the game-state lock, as
    // the input slots run them.
    template <typename F>
    void onMainThread(F&& call) {
        const std::lock_guard<OrderedMutex> lock(game->gameStateMutex);
        call();
    }

    // The distinct ids of the class's messages the server handled (a
    // resend repeats its id), and every value of one field.
    std::set<std::string> idsAtServer(const std::string& cls) {
        const Words answer = ask("ids " + cls);
        return {answer.begin() + 1, answer.end()};
    }
    Words valuesAtServer(const std::string& cls, const std::string& field) {
        Words answer = ask("values " + cls + " " + field);
        answer.erase(answer.begin());
        return answer;
    }
};

TEST_F(MapDialogHandover, declinesTheJoinRequestCancelsTheTradeOnceAndHidesTheMap) {
    GameUiScreen& ui = screen();
    MapDialog& map = ui.mapDialog;
    const Terrain* before = getMap(kPeerMap);
    const Terrain* after = getMap(kTownMap);
    ASSERT_NE(before, nullptr);
    ASSERT_NE(after, nullptr);
    ASSERT_NE(before->getGroundNormalImage(), after->getGroundNormalImage());
    ASSERT_NE(after->getGroundNormalImage(), MapDialog::kNoPicture);

    // Ann carries a map: it opens on the first map's picture.
    onMainThread([&] { EXPECT_TRUE(map.useMap()); });
    frame();
    ASSERT_FALSE(map.hidden);
    EXPECT_EQ(map.imageId, static_cast<int>(before->getGroundNormalImage()));

    ASSERT_EQ(ask("send AesJoinGuildRequestMsg requesterName=\"Bram\"").at(0), "ok");
    ASSERT_EQ(ask("trade Ann Dain").at(0), "ok");
    ASSERT_TRUE(settleUntil([&] { return !ui.shopDialog.hidden && !ui.tradeDialog.hidden; }))
        << "the join request or the trade did not open";
    EXPECT_EQ(ui.shopDialog.panel, ShopPanel::GuildJoinRequest);
    EXPECT_EQ(ui.tradeDialog.rightTitle.getText(), "Dain");
    EXPECT_EQ(ask("count AesJoinGuildResponseMsg"), (Words{"ok", "0"}));
    EXPECT_EQ(ask("count AesTradeRequestMsg"), (Words{"ok", "0"}));

    // Time in the world, past the first pacing interval of every request.
    manual.advance(5000);
    ASSERT_EQ(ask("handover 1 " + std::to_string(kTownMap) + " 2.0").at(0), "ok");
    // The receive thread moves the terrain under the game-state lock.
    ASSERT_TRUE(settleUntil([&] {
        const std::lock_guard<OrderedMutex> lock(game->gameStateMutex);
        return game->terrain == after && map.hidden;
    })) << "the hand-over did not reach the interface";
    EXPECT_TRUE(ui.tradeDialog.hidden);
    EXPECT_TRUE(ui.shopDialog.hidden);

    EXPECT_EQ(ask("wait AesJoinGuildResponseMsg 1 5"), (Words{"ok", "1"}));
    EXPECT_EQ(ask("wait AesTradeRequestMsg 1 5"), (Words{"ok", "1"}));
    // Frames and time for a second answer to come, were one to be sent.
    for (int i = 0; i < 20; ++i) {
        frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(idsAtServer("AesJoinGuildResponseMsg").size(), 1u);
    EXPECT_EQ(idsAtServer("AesTradeRequestMsg").size(), 1u);
    for (const std::string& accepted : valuesAtServer("AesJoinGuildResponseMsg", "accepted")) {
        EXPECT_EQ(accepted, "0");
    }
    for (const std::string& name : valuesAtServer("AesJoinGuildResponseMsg", "playerName")) {
        EXPECT_EQ(name, "\"Bram\"");
    }
    for (const std::string& cancel : valuesAtServer("AesTradeRequestMsg", "cancel")) {
        EXPECT_EQ(cancel, "1");
    }

    // In the new world the map opens again, on the town's picture.
    AesReadyForInitMsg ready(game->readyForInitText, game->readyForInitNumber);
    game->sendMsg(ready, 5, false);
    game->readyForInitPending = false;
    ASSERT_TRUE(settleUntil([this] { return game->inWorld.load(); }))
        << "no world entry after the hand-over";
    onMainThread([&] { EXPECT_TRUE(map.useMap()); });
    testing::internal::CaptureStderr();
    frame();
    (void)testing::internal::GetCapturedStderr();
    EXPECT_FALSE(map.hidden);
    EXPECT_EQ(map.imageId, static_cast<int>(after->getGroundNormalImage()));
    const PointXZ high = after->getMaxXZ();
    EXPECT_EQ(map.maxX, static_cast<int32_t>(high.x));
    EXPECT_EQ(map.maxZ, static_cast<int32_t>(high.z));
    // Entering the new world answered nothing again.
    EXPECT_TRUE(ui.tradeDialog.hidden);
    EXPECT_EQ(idsAtServer("AesJoinGuildResponseMsg").size(), 1u);
    EXPECT_EQ(idsAtServer("AesTradeRequestMsg").size(), 1u);
}

}  // namespace
