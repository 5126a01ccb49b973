// The handlers of the shopkeepers', spell shop's and town hall's answers,
// the generic refusal, and the guild answers. Lists go to the shop dialog;
// outcomes become system lines with a sound. Guild membership is kept for
// the own player and for the other players in view, whose name labels show
// it. None of them asks the server about a name it does not know.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/sound.h"
#include "net/msg/ack_msgs.h"
#include "net/msg/guild_msgs.h"
#include "net/msg/shop_msgs.h"
#include "scene/spell/spell.h"
#include "session/game_screen.h"
#include "world/entity.h"
#include "world/player.h"

namespace {

constexpr int32_t kPurchaseSound = 299;
constexpr int32_t kRepairSound = 300;
constexpr int32_t kSaleSound = 301;
constexpr int32_t kSpellLearnedSound = 302;
constexpr int32_t kCitizenSound = 303;
constexpr int32_t kGuildFoundedSound = 304;
constexpr int32_t kGuildLostSound = 305;
constexpr int32_t kGuildJoinedSound = 306;
// A town byte from the server counts by its low three bits.
constexpr uint8_t kTownBits = 7;

void playOnce(int32_t soundIndex) {
    Sound(soundIndex, true).play(false, 1.0f);
}

bool contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

// The first listed entity whose name is exactly the text, or null. Unlike
// the entity lookup, no id is consulted.
Entity* firstNamed(const std::vector<std::unique_ptr<Entity>>& entities, const std::string& name) {
    const auto found = std::find_if(entities.begin(), entities.end(),
                                    [&](const auto& entity) { return entity->getName() == name; });
    return found != entities.end() ? found->get() : nullptr;
}

}  // namespace

void GameScreen::handleMessage(AesShopListMsg& msg) {
    ui->setShopList(msg);
}

void GameScreen::handleMessage(AesPurchaseResponseMsg& msg) {
    ui->addSystemMessage(msg.text);
    if (contains(msg.text, "Purchased")) {
        playOnce(kPurchaseSound);
    }
}

void GameScreen::handleMessage(AesRepairResponseMsg& msg) {
    if (msg.repaired) {
        ui->addSystemMessage("Repairs completed");
        playOnce(kRepairSound);
    } else {
        ui->addSystemMessage("Repairs failed");
    }
}

void GameScreen::handleMessage(AesSellResponseMsg& msg) {
    bool sold = false;
    for (const std::string& text : msg.texts) {
        ui->addSystemMessage(text);
        sold = sold || contains(text, "Sold");
    }
    if (sold) {
        playOnce(kSaleSound);
    }
}

void GameScreen::handleMessage(NakMsg& msg) {
    ui->addSystemMessage(msg.text);
}

void GameScreen::handleMessage(AesSpellListMsg& msg) {
    ui->setSpellList(msg);
}

// The spell set itself arrives with the next own-player update.
void GameScreen::handleMessage(AesSpellResponseMsg& msg) {
    ui->addSystemMessage("Learned " + Spell(msg.spellId).getName());
    playOnce(kSpellLearnedSound);
}

void GameScreen::handleMessage(AesCitizenshipResponseMsg& msg) {
    const Town town = msg.town & kTownBits;
    if (isOwnName(msg.playerName)) {
        player.town = town;
        ui->showMessageBox("You have joined " + player.getSideName());
        playOnce(kCitizenSound);
        return;
    }
    if (Entity* other = firstNamed(entities, msg.playerName)) {
        other->town = town;
    }
}

void GameScreen::handleMessage(AesCreateGuildRespMsg& msg) {
    if (!msg.created) {
        ui->addSystemMessage(msg.reason);
        return;
    }
    player.isGuildMaster = true;
    player.guildName = msg.guildName;
    ui->addSystemMessage("You are now the guild master of " + msg.guildName);
    playOnce(kGuildFoundedSound);
}

// An empty name is no guild: a guildless own player would otherwise hear
// that its guild was disbanded.
void GameScreen::handleMessage(AesDisbandGuildMsg& msg) {
    if (msg.guildName.empty()) {
        return;
    }
    if (player.guildName == msg.guildName) {
        player.isGuildMaster = false;
        player.guildName.clear();
        ui->addSystemMessage(msg.guildName + " has been disbanded");
        playOnce(kGuildLostSound);
    }
    for (const auto& entity : entities) {
        if (entity->getGuildName() == msg.guildName) {
            entity->leaveGuild();
        }
    }
}

void GameScreen::handleMessage(AesJoinGuildRequestMsg& msg) {
    ui->showGuildJoinRequest(msg);
}

// Joining leaves the guild-master flag as it was: only founding and
// leaving change it.
void GameScreen::handleMessage(AesJoinGuildResponseMsg& msg) {
    if (!isOwnName(msg.playerName)) {
        if (!msg.accepted) {
            return;
        }
        if (Entity* other = firstNamed(entities, msg.playerName)) {
            other->setGuild(msg.guildName);
        }
        return;
    }
    if (msg.accepted) {
        player.guildName = msg.guildName;
        ui->addSystemMessage("You have joined " + msg.guildName);
        playOnce(kGuildJoinedSound);
    } else if (!msg.reason.empty()) {
        ui->addSystemMessage(msg.reason);
    } else {
        ui->addSystemMessage(msg.guildName + " join request was declined");
        playOnce(kGuildLostSound);
    }
}

void GameScreen::handleMessage(AesKickGuildMemberMsg& msg) {
    if (isOwnName(msg.memberName)) {
        player.isGuildMaster = false;
        player.guildName.clear();
        ui->addSystemMessage("You have been removed from " + msg.guildName);
        playOnce(kGuildLostSound);
        return;
    }
    Entity* member = firstNamed(entities, msg.memberName);
    if (member == nullptr) {
        return;
    }
    member->leaveGuild();
    if (player.isGuildMaster && player.guildName == msg.guildName) {
        ui->addSystemMessage(msg.memberName + " has been removed from " + msg.guildName);
    }
}

void GameScreen::handleMessage(AesGuildMembersMsg& msg) {
    ui->setGuildMembers(msg);
}
