#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "core/config_mgr.h"
#include "scene/scene_test_support.h"
#include "support/common/manual_clock.h"
#include "world/armor.h"
#include "world/player.h"
#include "world/weapon.h"

// Player rule tests without GL: the generated model pack in the model table
// (a player rebuilds its model on every equipment change), a manual clock
// for every timer and MAX_LEVEL at its default for the whole test.
class PlayerRulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        installModelPack();
        savedMaxLevel = ConfigMgr::getInstance()->getValue(ConfigKey::MAX_LEVEL);
        ConfigMgr::getInstance()->setValue(ConfigKey::MAX_LEVEL, "1000", false);
    }
    void TearDown() override {
        ConfigMgr::getInstance()->setValue(ConfigKey::MAX_LEVEL, savedMaxLevel, false);
    }

    void advance(double seconds) { clock.advance(static_cast<uint64_t>(seconds * 1000.0 + 0.5)); }

    // Puts a clone of the item into a bag slot directly, as the server's bag
    // records would.
    static void put(Player& p, uint64_t slot, const Item& item) { p.bag[slot] = item.clone(); }

    // An armour piece of the id in its men's or women's version.
    static Armor armor(int32_t id, bool female = false) {
        Armor a(id);
        a.setFemaleVersion(female);
        return a;
    }

    // A player strong, skilled and seasoned enough to wear anything.
    static void makeStrong(Player& p) {
        p.level = 200;
        p.strength = p.dexterity = p.vitality = p.intelligence = p.magic = p.charisma = 200;
    }

    // What the call prints on standard error.
    static std::string stderrOf(const std::function<void()>& call) {
        testing::internal::CaptureStderr();
        call();
        return testing::internal::GetCapturedStderr();
    }

    ManualClock clock;
    std::string savedMaxLevel;
};
