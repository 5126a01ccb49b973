// The handlers of the own player's equipment, stats, experience, bag and
// timers, of other players' visible equipment, and of the warehouse and
// trade panels. The server decides every change; the client applies it to
// its copy of the player, tells the player and plays a sound. None of them
// sends anything.
#include <array>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <string>

#include "audio/sound.h"
#include "net/msg/activity_msgs.h"
#include "net/msg/equipment_msgs.h"
#include "net/msg/item_msgs.h"
#include "session/game_screen.h"
#include "world/armor.h"
#include "world/player.h"
#include "world/quest.h"
#include "world/weapon.h"

namespace {

constexpr int32_t kBrokeSound = 287;
constexpr int32_t kEquipSound = 288;
constexpr int32_t kSpecialEquipSound = 322;
constexpr int32_t kTownNeededSound = 292;
constexpr int32_t kLevelUpSound = 293;
constexpr int32_t kLevelDownSound = 294;
constexpr int32_t kNewQuestSound = 388;
// Beyond this level experience stops counting until the player joins a town.
constexpr uint16_t kTownlessLevelCap = 20;
// An own-player update that moves the player less than this keeps it where
// the client has it: the record only knows the tile.
constexpr double kOwnerSnapDistance = 1.0;

// The id that stands for nothing worn, per equipment slot (chest, hauberk,
// legs, feet, helmet, shield, cape); the weapon slot's is the bare hand.
constexpr std::array<int32_t, 7> kEmptyArmorIds = {1, 1000, 2000, 5000, 3000, 4000, 6000};
constexpr int32_t kBareHand = 1;
constexpr uint32_t kWeaponSlot = 8;

// Sounds of using an item: the first rule with a text found in the item's
// name (case-sensitive) chooses; none found gives kOtherUseSound.
struct UseSoundRule {
    std::array<const char*, 8> texts;
    int32_t sound;
};
constexpr UseSoundRule kUseSoundRules[] = {
    {{"otion"}, 296},
    {{"Scroll", "Manual", "Mnl"}, 298},
    {{"Meat", "Ham", "Baguette", "Fish", "Carp", "Bream", "Salmon", "Mullet"}, 297},
    {{"Orb of Light"}, 331},
};
constexpr int32_t kOtherUseSound = 295;

void playOnce(int32_t soundIndex) {
    Sound(soundIndex, true).play(false, 1.0f);
}

int32_t useSoundFor(const std::string& itemName) {
    for (const UseSoundRule& rule : kUseSoundRules) {
        for (const char* text : rule.texts) {
            if (text != nullptr && itemName.find(text) != std::string::npos) {
                return rule.sound;
            }
        }
    }
    return kOtherUseSound;
}

// The name of the piece worn before a wear update, and whether the update
// broke it.
struct WornPiece {
    std::string name;
    bool broke = false;
};

}  // namespace

void GameScreen::handleMessage(AesWhInventoryMsg& msg) {
    ui->setWarehouseInventory(msg);
}

// The setters keep the stat budget, so the order decides which stat gives
// way when it is tight.
void GameScreen::handleMessage(AesRestatMsg& msg) {
    player.setStrength(msg.strength);
    player.setVitality(msg.vitality);
    player.setDexterity(msg.dexterity);
    player.setIntelligence(msg.intelligence);
    player.setMagic(msg.magic);
    player.setCharisma(msg.charisma);
}

void GameScreen::handleMessage(AesEquipEndMsg& msg) {
    const auto& e = msg.pieceEndurance;
    // The names are taken first: a broken piece comes off, and then the
    // slot shows nothing worn.
    std::array<WornPiece, 8> pieces = {{
        {player.getChest().getName()},
        {player.getHauberk().getName()},
        {player.getLegs().getName()},
        {player.getFeet().getName()},
        {player.getHelmet().getName()},
        {player.getShield().getName()},
        {player.getCape().getName()},
        {player.getWeapon().getName()},
    }};
    pieces[0].broke = player.wearChest(e[0]);
    pieces[1].broke = player.wearHauberk(e[1]);
    pieces[2].broke = player.wearLegs(e[2]);
    pieces[3].broke = player.wearFeet(e[3]);
    pieces[4].broke = player.wearHelmet(e[4]);
    pieces[5].broke = player.wearShield(e[5]);
    pieces[6].broke = player.wearCape(e[6]);
    pieces[7].broke = player.wearWeapon(e[7]);
    bool anyBroke = false;
    for (const WornPiece& piece : pieces) {
        if (piece.broke) {
            ui->addSystemMessage(piece.name + " broke!");
            anyBroke = true;
        }
    }
    const WornPiece& weapon = pieces[kWeaponSlot - 1];
    if (weapon.broke && weapon.name.find("Dagger") != std::string::npos) {
        ui->addSystemMessage("Find a blacksmith to repair it");
    }
    if (anyBroke) {
        playOnce(kBrokeSound);
    }
}

// Another player's bag becomes exactly its worn pieces, in slot order, each
// worn from there.
void GameScreen::handleMessage(AesEquipChangeMsg& msg) {
    if (isOwnName(msg.name)) {
        return;
    }
    Player* other = nullptr;
    for (const auto& entity : entities) {
        if (entity->isNamed(msg.name)) {
            other = dynamic_cast<Player*>(entity.get());
            break;
        }
    }
    if (other == nullptr) {
        return;
    }
    other->clearBag();
    uint64_t bagIndex = 0;
    const auto wearOrTakeOff = [&](const Item& piece, bool empty, uint32_t slot) {
        if (empty) {
            other->unequip(slot);
            return;
        }
        other->addToBag(piece);
        other->equipChecked(bagIndex);
        ++bagIndex;
    };
    for (uint32_t i = 0; i < kEmptyArmorIds.size(); ++i) {
        const Armor& piece = msg.armor[i];
        wearOrTakeOff(piece, piece.getArmorId() == kEmptyArmorIds[i], i + 1);
    }
    wearOrTakeOff(msg.weapon, msg.weapon.getWeaponId() == kBareHand, kWeaponSlot);
}

void GameScreen::handleMessage(AesEquipMsg& msg) {
    const Item* noted = player.getBagItem(msg.bagSlot);
    const bool special = noted != nullptr && noted->hasSpecialSkill();
    if (!player.equipIfAllowed(msg.bagSlot)) {
        std::cerr << "error equiping network item" << std::endl;
    } else if (special) {
        playOnce(kSpecialEquipSound);
    }
    playOnce(kEquipSound);
}

void GameScreen::handleMessage(AesUnequipMsg& msg) {
    player.unequip(msg.equipSlot);
    playOnce(kEquipSound);
}

void GameScreen::handleMessage(AesOwnerUpdateMsg& msg) {
    if (!msg.player) {
        return;
    }
    const Vec3d p0 = player.position;
    const uint16_t l0 = player.effectiveLevel();
    const uint32_t h0 = player.getHp();
    const uint64_t e0 = player.experience;

    player.copyState(*msg.player);

    // The record carries the tile and no height, so the distance is taken
    // across the ground: at any terrain height a move within the own tile
    // keeps the position the client has.
    const Vec3d& p1 = player.position;
    if (std::hypot(p1.x - p0.x, p1.z - p0.z) < kOwnerSnapDistance) {
        player.setPosition(p0);
    } else {
        player.setTerrain(terrain);
    }

    const uint16_t l1 = player.effectiveLevel();
    if (l1 > l0) {
        ui->addSystemMessage("Experience increased by " + std::to_string(player.experience - e0));
        ui->addSystemMessage("Level increased to " + std::to_string(l1) + "!");
        // The stat-point notice is re-armed: the interface shows its level-up
        // button again, which pulses while stat points are free.
        ui->showLevelUpButton();
        playOnce(kLevelUpSound);
        updateSteamStats();
        uint64_t opened = 0;
        for (const auto& [id, quest] : ui->quests()) {
            if (quest->lvlMin == l1) {
                ++opened;
            }
        }
        if (opened > 0) {
            playOnce(kNewQuestSound);
            ui->showMessageBox(opened == 1 ? "New quest now available" : "New quests now available");
        }
    } else if (l1 < l0) {
        ui->addSystemMessage("Level decreased to " + std::to_string(l1) + "!");
        playOnce(kLevelDownSound);
    }

    if (h0 != 0 && player.getHp() == 0) {
        player.die(static_cast<int32_t>(h0));
    }
}

void GameScreen::handleMessage(AesTradeStatusMsg& msg) {
    ui->setTradeStatus(msg);
}

void GameScreen::handleMessage(AesExpMsg& msg) {
    if (msg.experience == 0 && player.effectiveLevel() >= kTownlessLevelCap && player.town == 0) {
        ui->showMessageBox(
            "Unable to increase level beyond 20 until you have joined a town via City Hall");
        playOnce(kTownNeededSound);
        return;
    }
    ui->addSystemMessage("Experience increased by " + std::to_string(msg.experience));
    player.addExperience(msg.experience);
}

void GameScreen::handleMessage(AesConsumeResponseMsg& msg) {
    if (!msg.used) {
        ui->addSystemMessage(msg.reason);
        return;
    }
    player.removeFromBagChecked(msg.bagSlot, 1);
    ui->addSystemMessage("Used " + msg.itemName);
    playOnce(useSoundFor(msg.itemName));
}

void GameScreen::handleMessage(AesPgpMsg& msg) {
    player.setUnlimitedSpTime(msg.seconds);
}

void GameScreen::handleMessage(AesCritChangeMsg& msg) {
    player.criticalAttacks = msg.criticalAttacks;
}
