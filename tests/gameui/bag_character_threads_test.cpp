// The bag and character dialogs on the real receive thread: the stand-in
// game server hands the player over to the map again and again and orders
// equipment changes while the main thread runs frames with both dialogs
// open and a bag icon held. The dialogs follow the player model the pump
// applies; built for ThreadSanitizer too.

#include <chrono>
#include <mutex>
#include <string>
#include <thread>

#include "gameui/ui_peer_fixture.h"
#include "net/msg/world_entry_msgs.h"
#include "world/player.h"

namespace {

constexpr int kRounds = 10;
constexpr int kBagId = 7000;
constexpr int kFirstIconId = 7100;

using BagDialogThreads = UiPeerTest;

TEST_F(BagDialogThreads, handOversAndEquipmentOrdersArriveWhileTheDialogsAreOpenAndAnIconIsHeld) {
    GameUiScreen& ui = screen();
    BagDialog& bag = ui.bagDialog;
    CharacterDialog& sheet = ui.characterDialog;
    bag.setObjId(kBagId);
    for (uint64_t k = 0; k < BagDialog::kSlots; ++k) {
        bag.icons[k]->setObjId(kFirstIconId + static_cast<int>(k));
    }
    bag.show();
    sheet.show();
    ASSERT_TRUE(settleUntil([&] { return bag.copied && !bag.iconOf(0).hidden; }));

    window.pickedObjId = static_cast<uint32_t>(kFirstIconId + bag.positions[0].order);
    MouseState press;
    press.x = 900;
    press.y = 500;
    press.leftDown = true;
    window.mouse = press;
    ASSERT_TRUE(bag.mouseDown(press));
    ASSERT_EQ(bag.draggedSlot, 0);

    const auto orders = [](int round, const Order& ok) {
        ok("send AesEquipMsg bagSlot=7");
        ok("send AesUnequipMsg equipSlot=5");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ok("handover 1 28 " + std::to_string(2 + round) + ".0");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    };
    EXPECT_EQ(directWhileFraming(kRounds, orders), 0);

    // The last hand-over waits for the client's ready message, which the
    // first drawn frame would send; then the world entry comes and one more
    // order puts the shield on.
    EXPECT_TRUE(settleUntil([&] { return !game->inWorld.load() && !bag.copied; }));
    {
        const std::lock_guard<OrderedMutex> lock(game->gameStateMutex);
        AesReadyForInitMsg ready(game->readyForInitText, game->readyForInitNumber);
        game->sendMsg(ready, 5, false);
        game->readyForInitPending = false;
    }
    ASSERT_TRUE(settleUntil([&] { return game->inWorld.load() && bag.copied; }));
    ask("send AesEquipMsg bagSlot=7");
    const Player& own = game->player;
    const auto shield = equipIndex(EquipSlot::Shield);
    EXPECT_TRUE(settleUntil([&] {
        return own.equipment[shield] == 7 && bag.iconOf(7).hidden &&
               bag.countLabel.getText() == std::to_string(own.bagCount()) + "/50" &&
               sheet.preview->equipment[shield] == 7;
    })) << bag.countLabel.getText() << " shield " << int{own.equipment[shield]};
    // The held icon stayed held through every hand-over.
    EXPECT_EQ(bag.draggedSlot, 0);
    EXPECT_TRUE(bag.iconOf(0).hidden);
    EXPECT_EQ(sheet.rows[0]->getText(), std::to_string(own.effectiveLevel()));
}

}  // namespace
