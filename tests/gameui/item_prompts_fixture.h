#pragma once

// The interface in the world with a stocked bag, and the requests that
// reached the stand-in server: the reliable ones from their resend records,
// the ones sent once as they arrived.

#include <cstdint>
#include <memory>
#include <vector>

#include "gameui/ui_fixture.h"
#include "world/gold.h"
#include "world/item.h"
#include "world/item_record.h"
#include "world/player.h"
#include "world/weapon.h"

// The stocked bag.
inline constexpr uint8_t kDagger = 0;       // a Dagger at half endurance
inline constexpr uint8_t kPotions = 1;      // 20 Small Red Potions
inline constexpr uint8_t kGold = 2;         // 1000 gold
inline constexpr uint8_t kRedPotion = 3;    // one Red Potion
inline constexpr uint8_t kEmptySlot = 10;

class ItemPromptsFixture : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        game->inWorld = true;
        Player& own = game->player;
        Weapon dagger(2);
        dagger.setEndurance(static_cast<uint16_t>(dagger.getMaxEndurance() / 2));
        ASSERT_TRUE(own.addToBag(dagger));
        std::unique_ptr<Item> potions = createItem(3);
        potions->setCount(20);
        ASSERT_TRUE(own.addToBag(*potions));
        ASSERT_TRUE(own.addToBag(Gold(1000)));
        ASSERT_TRUE(own.addToBag(*createItem(4)));
        ASSERT_EQ(own.getBagItem(kDagger)->getName(), "Dagger");
        ASSERT_EQ(own.getBagItem(kPotions)->getCount(), 20u);
        ASSERT_EQ(own.getBagGold(), 1000u);
        ASSERT_EQ(own.getBagItem(kRedPotion)->getName(), "Red Potion");
        // The request gates start at time 0 of their clocks: let both run.
        advance(1.0);
        game->worldClock.tick();
    }

public:
    // The requests of one class sent once (without a resend record) that
    // reached the server since the last call.
    template <typename M>
    std::vector<M> heard() {
        std::vector<M> found;
        for (BinaryData& record : arrived()) {
            M msg;
            record.rewind();
            if (record.getType() == M::kType && msg.unpack(record)) {
                found.push_back(msg);
            }
        }
        return found;
    }

    // The count of the item an item request carries.
    static uint64_t countIn(const BinaryData& record) {
        BinaryData copy = record;
        copy.rewind();
        bool ok = false;
        const std::unique_ptr<Item> item = readItem(copy, ok);
        return item != nullptr && ok ? item->getCount() : 0;
    }
};
