// Item use, manufacture, alchemy and fishing: the interface queues them and
// the frame's action step sends them, paced on the action clock; and the
// three requests the interface sends once (giving an item, the
// administrator's teleport, the recall after death).
#include <cstdint>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "audio/sound.h"
#include "net/msg/activity_msgs.h"
#include "net/msg/admin_msgs.h"
#include "net/msg/item_msgs.h"
#include "net/msg/msg_fields.h"
#include "session/game_screen.h"
#include "world/item.h"
#include "world/item_info.h"
#include "world/player.h"
#include "world/recipe_tables.h"

namespace {

constexpr uint64_t kJobRetries = 2;
// A repetition's start and its finish are this far apart; the next start
// follows its finish after the short pause.
constexpr double kCraftSeconds = 2.0;
constexpr double kCraftPause = 0.3;
// A cast waits the fixed part plus a random part of up to the extra.
constexpr double kFishingWait = 10.0;
constexpr double kFishingExtraWait = 5.0;
constexpr int32_t kManuLoopSound = 307;
constexpr int32_t kAlchemySound = 311;
constexpr int32_t kCastSound = 314;

void stopAndForget(std::optional<Sound>& sound) {
    if (sound && sound->isPlaying()) {
        sound->stop();
    }
    sound.reset();
}

}  // namespace

void GameScreen::useItem(uint64_t bagSlot, const Item& item, const Vec3d& point,
                         uint8_t argument) {
    // The bag tints the queued use's slot: a discarded use frees it too.
    consumeItem.reset();
    consumeSlot = kNoBagSlot;
    if (item.getItemId() == kFishingRodItemId) {
        if (!fishingActive) {
            fishingPoint = point;
            fishingRequested = true;
            player.clearPreparedSpell();
        }
        return;
    }
    consumeItem = item.clone();
    consumeSlot = bagSlot;
    consumePoint = point;
    consumeArgument = argument;
}

void GameScreen::requestManufacture(uint16_t recipe, uint8_t option1, uint8_t option2,
                                    uint64_t count) {
    if (manuStarted || count == 0) {
        return;
    }
    manuRecipe = recipe;
    manuOption1 = option1;
    manuOption2 = option2;
    manuCount = count;
    player.clearPreparedSpell();
}

void GameScreen::requestAlchemy(uint16_t recipe, uint64_t count) {
    if (alchemyStarted || count == 0) {
        return;
    }
    alchemyRecipe = recipe;
    alchemyCount = count;
    player.clearPreparedSpell();
}

void GameScreen::runItemStages(double now) {
    if (now >= nextConsumeTime) {
        if (player.pretendingCorpse) {
            return;
        }
        if (consumeItem && consumeSlot < kBagSize) {
            const Item* held = player.getBagItem(consumeSlot);
            // The bag may have changed since the use was queued: a slot
            // emptied or refilled with something else is not used.
            if (held != nullptr && held->sameKind(consumeItem.get())) {
                AesConsumeRequestMsg request(static_cast<uint8_t>(consumeSlot), *consumeItem,
                                             consumePoint, consumeArgument, now);
                sendMsg(request, kJobRetries, true);
                nextConsumeTime = now + held->getUseDelay();
            }
            consumeItem.reset();
            consumeSlot = kNoBagSlot;
            cancelActivities();
        }
    }
    if (now < nextCraftTime || player.pretendingCorpse) {
        return;
    }
    if (manuRecipe < kManuRecipeCount) {
        if (!manuStarted) {
            AesManuMsg start(true, manuRecipe, manuOption1 != 0, manuOption2, now);
            sendMsg(start, kJobRetries, true);
            nextCraftTime = now + kCraftSeconds;
            stopAndForget(manuSound);
            manuSound.emplace(kManuLoopSound, true);
            manuSound->play(true, 1.0f);
            manuStarted = true;
            return;
        }
        AesManuMsg finish(false, manuRecipe, manuOption1 != 0, manuOption2, now);
        sendMsg(finish, kJobRetries, true);
        --manuCount;
        nextCraftTime = now + kCraftPause;
        if (manuCount == 0) {
            cancelActivities();
        } else {
            manuStarted = false;
        }
        return;
    }
    if (alchemyRecipe < kAlchemyRecipeCount) {
        if (!alchemyStarted) {
            AesAlchemyMsg start(true, alchemyRecipe, now);
            sendMsg(start, kJobRetries, true);
            nextCraftTime = now + kCraftSeconds;
            Sound(kAlchemySound, true).play(false, 1.0f);
            alchemyStarted = true;
            return;
        }
        AesAlchemyMsg finish(false, alchemyRecipe, now);
        sendMsg(finish, kJobRetries, true);
        --alchemyCount;
        nextCraftTime = now + kCraftPause;
        if (alchemyCount == 0) {
            cancelActivities();
        } else {
            alchemyStarted = false;
        }
        return;
    }
    if (!fishingRequested) {
        return;
    }
    if (!fishingActive) {
        if (!sessionRandom) {
            sessionRandom.emplace(true, 0);
        }
        const double extra = sessionRandom->draw() / 4294967295.0 * kFishingExtraWait;
        AesFishingMsg cast(true, fishingPoint, extra, now);
        sendMsg(cast, kJobRetries, true);
        nextCraftTime = now + kFishingWait + extra;
        stopAndForget(fishingSound);
        fishingSound.emplace(kCastSound, true);
        fishingSound->play(false, 1.0f);
        fishingActive = true;
        fishingInterrupted = false;
        fishingStartTime = now;
        return;
    }
    AesFishingMsg haul(false, fishingPoint, 0.0, now);
    sendMsg(haul, kJobRetries, true);
    fishingActive = false;
    fishingInterrupted = false;
    nextCraftTime = now + kCraftPause;
    // One cast per request: this ends the request, and says nothing since
    // the cast is no longer running.
    cancelActivities();
}

void GameScreen::giveItem(const std::string& playerName, uint8_t bagSlot, uint64_t amount) {
    const Item* item = player.getBagItem(bagSlot);
    if (playerName.empty() || item == nullptr) {
        std::ostringstream line;
        line << "error requesting give ";
        printEscaped(line, playerName);
        line << " " << unsigned{bagSlot};
        std::cerr << line.str() << std::endl;
        return;
    }
    if (amount == 0 || item->getCount() < amount) {
        return;
    }
    const std::unique_ptr<Item> given = item->clone();
    given->setCount(amount);
    AesGiveMsg request(playerName, bagSlot, *given);
    sendOnce(request);
}

void GameScreen::requestTeleport(uint32_t x, int32_t y, int32_t z) {
    if (!player.isAdmin) {
        return;
    }
    AesTeleportRequestMsg request(x, y, z);
    sendOnce(request);
}

void GameScreen::recallFromDeath() {
    AesRecallFromDeathMsg request;
    sendOnce(request);
}
