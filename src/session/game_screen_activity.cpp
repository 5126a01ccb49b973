// The handlers of the own player's crafting and fishing outcomes, revival,
// kills and the server's shutdown warning, and of special skills, other
// walkers' footprints and pretending to be a corpse.
#include <algorithm>
#include <memory>
#include <string>

#include "audio/sound.h"
#include "scene/earth_effects.h"
#include "scene/environment.h"
#include "session/game_screen.h"
#include "world/armor.h"
#include "world/item.h"
#include "world/player.h"
#include "world/recipe_tables.h"
#include "world/weapon.h"

namespace {

constexpr int32_t kManuMadeSound = 308;
constexpr int32_t kManuFailedSound = 309;
constexpr int32_t kAlchemyMadeSound = 312;
constexpr int32_t kAlchemyFailedSound = 313;
constexpr int32_t kCatchSound = 315;
constexpr int32_t kNoCatchSound = 316;
constexpr int32_t kRevivedSound = 317;
constexpr int32_t kKillHornSound = 318;
constexpr int32_t kKillLostSound = 319;
// Entities nearer than this to the own player lie on its tile.
constexpr double kSameTile = 0.8;
// The damage number shown when the own player starts pretending.
constexpr int32_t kPretendDamage = 1;
constexpr float kShowSpeed = 1.0f;

// The failure texts that mean the tool is gone: the whole job ends rather
// than failing again on every repetition.
constexpr const char* kNoHammer = "You need a functional manufacturing hammer";
constexpr const char* kNoBowl = "You need a functional alchemy bowl";

void playOnce(int32_t soundIndex) {
    Sound(soundIndex, true).play(false, 1.0f);
}

bool contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

// The product of a manufacturing row, made only to be named; null for a
// kind no row should carry.
std::unique_ptr<Item> manuProduct(const ManuRecipe& recipe, bool male) {
    switch (recipe.productKind) {
        case ProductKind::Item:
            return std::make_unique<Item>(recipe.productId);
        case ProductKind::Armor: {
            auto armour = std::make_unique<Armor>(recipe.productId);
            armour->setFemaleVersion(!male);
            return armour;
        }
        case ProductKind::Weapon:
            return std::make_unique<Weapon>(recipe.productId);
    }
    return nullptr;
}

}  // namespace

void GameScreen::handleMessage(AesManuMsg& msg) {
    if (!msg.created) {
        if (contains(msg.text, kNoHammer)) {
            cancelActivities();
        }
        playOnce(kManuFailedSound);
        ui->addSystemMessage(msg.text);
        return;
    }
    if (msg.recipeId >= kManuRecipeCount) {
        ui->addSystemMessage("error unknown recipe " + std::to_string(msg.recipeId));
        return;
    }
    const std::unique_ptr<Item> product = manuProduct(manuRecipeTable[msg.recipeId], msg.male);
    if (!product) {
        ui->addSystemMessage("error with manu item " + std::to_string(msg.recipeId));
        return;
    }
    ui->addSystemMessage("Successfully created " + product->getName());
    playOnce(kManuMadeSound);
}

void GameScreen::handleMessage(AesAlchemyMsg& msg) {
    if (!msg.created) {
        if (contains(msg.text, kNoBowl)) {
            cancelActivities();
        }
        playOnce(kAlchemyFailedSound);
        ui->addSystemMessage(msg.text);
        return;
    }
    if (msg.recipeId >= kAlchemyRecipeCount) {
        ui->addSystemMessage("error unknown recipe " + std::to_string(msg.recipeId));
        return;
    }
    const Item product(alchemyRecipeTable[msg.recipeId].productItemId);
    ui->addSystemMessage("Successfully created " + product.getName());
    playOnce(kAlchemyMadeSound);
}

void GameScreen::handleMessage(AesFishingMsg& msg) {
    ui->addSystemMessage(msg.text);
    if (contains(msg.text, "caught")) {
        playOnce(kCatchSound);
        return;
    }
    playOnce(kNoCatchSound);
    if (fishingRequested) {
        cancelActivities();
    }
}

// Revivals are told once per frame, in afterQueue, however many came.
void GameScreen::handleMessage(AesReviveMsg& /*msg*/) {}

void GameScreen::afterQueue(std::vector<AesReviveMsg>& /*applied*/) {
    ui->addSystemMessage("You have been revived!");
    ui->onRevived();
    playOnce(kRevivedSound);
}

void GameScreen::handleMessage(AesPlayerKillMsg& msg) {
    ui->addSystemMessage("You killed " + msg.victimName + "!");
    playOnce(msg.killFlag ? kKillHornSound : kKillLostSound);
}

// One notice per frame, with the oldest text, in afterQueue.
void GameScreen::handleMessage(AesPendingShutdownMsg& /*msg*/) {}

void GameScreen::afterQueue(std::vector<AesPendingShutdownMsg>& applied) {
    ui->showShutdownNotice(applied.front().text);
}

void GameScreen::handleMessage(AesSpecialUseMsg& msg) {
    if (isOwnName(msg.playerName)) {
        player.activateSpecialSkill(msg.activeSeconds);
        return;
    }
    // Only the first creature of that name counts, even when it is no player.
    const auto named = std::find_if(entities.begin(), entities.end(), [&](const auto& entity) {
        return entity->getName() == msg.playerName;
    });
    if (named == entities.end()) {
        return;
    }
    if (auto* other = dynamic_cast<Player*>(named->get())) {
        other->activateSpecialSkill(msg.activeSeconds);
    }
}

void GameScreen::handleMessage(AesFootstepMsg& msg) {
    if (environment != nullptr) {
        environment->addEffect(
            new FootstepEffect(&worldClock, terrain, camera, msg.from, msg.to, msg.duration));
    }
}

void GameScreen::handleMessage(AesPretendMsg& msg) {
    if (!player.pretendingCorpse && msg.pretending) {
        player.showDeath(kPretendDamage);
        player.playDeathSound(player.position);
        // Lying down among the dead, the player hides the corpses on its tile.
        dropEntitiesIf([&](const Entity& entity) {
            return player.distanceToEntity(entity) < kSameTile && entity.isDead();
        });
    }
    player.setTilePosition(msg.tileX, msg.tileZ);
    player.setPretendingCorpse(msg.pretending);
    if (msg.failed) {
        player.showCastFailed(kShowSpeed);
        player.playHurtSound(player.position);
    }
}
