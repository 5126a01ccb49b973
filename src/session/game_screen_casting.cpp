// The handlers of the casting, damage and status-effect queues: creatures
// charging and casting spells, failed casts, hits and deaths, and effects
// starting or ending. The own player's timing after a failed cast or a hit
// is settled here too.
#include <cmath>
#include <iostream>
#include <memory>
#include <sstream>

#include "audio/sound.h"
#include "net/msg/combat_msgs.h"
#include "net/msg/msg_fields.h"
#include "scene/spell/spell.h"
#include "scene/spell_effect_factory.h"
#include "scene/terrain.h"
#include "session/game_screen.h"
#include "world/entity.h"
#include "world/npc.h"
#include "world/player.h"

namespace {

constexpr EffectId kInvisibility = 15;
// Charging, like attacking, shows an invisible caster.
constexpr EffectId kEndInvisibility = 16;
constexpr EffectId kIllusion = 19;
constexpr int32_t kChargeSound = 193;
constexpr int32_t kCastFailedSound = 286;
// The speed of the failed-cast and damage animations.
constexpr float kShowSpeed = 1.0f;
// A hit delays the own player's next action by this much, once until that
// action is carried out.
constexpr double kHitDelay = 0.05;
// A knock-back slides the creature onto its new tile this quickly.
constexpr double kKnockBackSeconds = 0.05;
// Entities nearer than this to a new corpse lie on its tile.
constexpr double kSameTile = 0.8;
// Other creatures' HP is only known as alive (this) or dead (0).
constexpr uint32_t kAliveHp = 1;
// A failed cast names a player only, so the who-is carries no id.
constexpr uint32_t kNoEntityId = 0xFFFFFFFF;
// Who-is retries of an unknown sender, per handler.
constexpr uint64_t kChargeWhoIsRetries = 3;
constexpr uint64_t kCastWhoIsRetries = 2;
constexpr uint64_t kCastFailedWhoIsRetries = 1;
constexpr uint64_t kDamageWhoIsRetries = 1;
constexpr uint64_t kEffectWhoIsRetries = 1;

// The eight break flags of a hit in equipment-slot order (slot 1 chest to 8
// weapon), with the wear call that sets the worn item's endurance.
struct SlotBreak {
    bool DamageReport::*flag;
    bool (Player::*wear)(uint16_t);
};
constexpr SlotBreak kSlotBreaks[] = {
    {&DamageReport::chestHit, &Player::wearChest},
    {&DamageReport::hauberkHit, &Player::wearHauberk},
    {&DamageReport::legsHit, &Player::wearLegs},
    {&DamageReport::feetHit, &Player::wearFeet},
    {&DamageReport::helmetHit, &Player::wearHelmet},
    {&DamageReport::shieldHit, &Player::wearShield},
    {&DamageReport::capeHit, &Player::wearCape},
    {&DamageReport::weaponHit, &Player::wearWeapon},
};

// The last listed entity answering to the name or the id, or null.
Entity* lastMatch(const std::vector<Entity*>& matches) {
    return matches.empty() ? nullptr : matches.back();
}

}  // namespace

void GameScreen::handleMessage(AesCastChargeMsg& msg) {
    if (isOwnName(msg.name)) {
        player.setPreparedSpell(msg.spellId);
        player.applyEffect(kEndInvisibility, 0.0);
        return;
    }
    Entity* caster = findEntity(msg.name, msg.entityId);
    if (caster != nullptr) {
        auto* asPlayer = dynamic_cast<Player*>(caster);
        if (msg.player && asPlayer != nullptr) {
            *asPlayer = *msg.player;
            entitiesNeedPrepare = true;
        } else if (msg.npc && dynamic_cast<Npc*>(caster) != nullptr) {
            for (auto& slot : entities) {
                if (slot.get() == caster) {
                    retireEntity(std::move(slot), false);
                    slot.reset(msg.npc->clone());
                    caster = slot.get();
                    break;
                }
            }
            entitiesNeedPrepare = true;
        }
        caster->applyEffect(kEndInvisibility, 0.0);
    } else {
        const Entity* record = msg.player ? static_cast<const Entity*>(msg.player.get())
                                          : static_cast<const Entity*>(msg.npc.get());
        if (record == nullptr) {
            askWhoIs(msg.name, msg.entityId, kChargeWhoIsRetries);
            return;
        }
        caster = addEntity(record);
        if (caster == nullptr) {
            return;
        }
    }
    caster->playCharge(msg.spellId, msg.chargeTime, terrain);
    if (!caster->isAdminInvisible()) {
        playSoundAt(kChargeSound, caster->position);
    }
}

void GameScreen::handleMessage(AesCastMsg& msg) {
    // Whoever cast it, the spell is seen and heard; an unknown caster is
    // asked for afterwards.
    const Spell spell(static_cast<int32_t>(msg.spellId));
    spellEffectFactory(spell, terrain, camera, &worldClock, msg.groundSeconds, msg.from, msg.to);
    spell.playCastSound();
    Entity* caster =
        isOwnName(msg.name) ? &player : lastMatch(findEntities(msg.name, msg.entityId));
    if (caster == nullptr) {
        askWhoIs(msg.name, msg.entityId, kCastWhoIsRetries);
        return;
    }
    caster->playCast(2.0 * caster->getCastDelay());
    caster->setFacing(msg.facing);
}

void GameScreen::handleMessage(AesCastFailedMsg& msg) {
    if (isOwnName(msg.name)) {
        const double delay = player.getCastFailDelay();
        const double now = actionClock.getSeconds();
        // A second failure before the first delay ran out waits on top of it.
        if (now + delay > nextActionTime) {
            nextActionTime = now + delay;
        } else {
            nextActionTime += delay;
        }
        hitDelayApplied = false;
        player.showCastFailed(kShowSpeed);
        Sound(kCastFailedSound, true).play(false, 1.0f);
        return;
    }
    for (const auto& entity : entities) {
        if (entity->isNamed(msg.name)) {
            entity->showCastFailed(kShowSpeed);
            return;
        }
    }
    askWhoIs(msg.name, kNoEntityId, kCastFailedWhoIsRetries);
}

void GameScreen::handleMessage(AesDmgMsg& msg) {
    Entity* hit = nullptr;
    if (isOwnName(msg.name)) {
        hit = &player;
        player.setPretendingCorpse(false);
        if (!hitDelayApplied) {
            hitDelayApplied = true;
            nextActionTime += kHitDelay;
        }
        for (const SlotBreak& slotBreak : kSlotBreaks) {
            if (msg.*slotBreak.flag) {
                (void)(player.*slotBreak.wear)(0);
            }
        }
    } else {
        hit = findEntity(msg.name, msg.entityId);
        if (hit == nullptr) {
            askWhoIs(msg.name, msg.entityId, kDamageWhoIsRetries);
            return;
        }
    }
    if (msg.spellInterrupted) {
        hit->clearPreparedSpell();
    }
    if (msg.knockedBack) {
        const Vec3d target = hit->getTargetPosition();
        if (std::floor(target.x) != msg.knockBackX || std::floor(target.z) != msg.knockBackZ) {
            hit->moveTo(Vec3d(msg.knockBackX + 0.5, hit->position.y, msg.knockBackZ + 0.5), terrain,
                        kKnockBackSeconds);
        }
    }
    hit->setFacing(msg.facing);
    if (auto* asPlayer = dynamic_cast<Player*>(hit)) {
        for (uint32_t slot = 1; slot <= std::size(kSlotBreaks); ++slot) {
            if (msg.*kSlotBreaks[slot - 1].flag) {
                asPlayer->unequip(slot);
            }
        }
    }
    const auto damage = static_cast<int32_t>(msg.amount);
    if (msg.fatal && hit != &player) {
        hit->die(damage);
        hit->playDeathSound(player.position);
        // The new corpse replaces the older ones on its tile.
        dropEntitiesIf([&](const Entity& other) {
            return &other != hit && other.distanceToEntity(*hit) < kSameTile && other.isDead();
        });
        return;
    }
    if (hit != &player) {
        hit->setHp(kAliveHp);
    }
    if (!hit->isMiningRock()) {
        hit->showDamage(damage, kShowSpeed);
    }
    if (!hit->isAdminInvisible()) {
        hit->playHurtSound(player.position);
    }
}

void GameScreen::handleMessage(AesEffectChangeMsg& msg) {
    if (isOwnName(msg.name)) {
        if (msg.effect == kIllusion) {
            const Player* look = &player;
            for (const auto& entity : entities) {
                if (entity->isNamed(msg.text)) {
                    if (const auto* asPlayer = dynamic_cast<const Player*>(entity.get())) {
                        look = asPlayer;
                    } else {
                        std::ostringstream line;
                        line << "error with ill: ";
                        printEscaped(line, msg.text);
                        std::cerr << line.str() << std::endl;
                    }
                    break;
                }
            }
            illusionAppearance = *look;
        }
        player.applyEffect(msg.effect, msg.seconds);
        return;
    }
    Entity* changed = findEntity(msg.name, msg.entityId);
    if (changed == nullptr) {
        askWhoIs(msg.name, msg.entityId, kEffectWhoIsRetries);
        return;
    }
    // Only the own town's invisible creatures are drawn (faintly); another
    // town's leave the view until the server sends them again.
    if (msg.effect == kInvisibility && changed->town != player.town) {
        dropEntitiesIf([&](const Entity& entity) { return &entity == changed; });
        return;
    }
    changed->applyEffect(msg.effect, msg.seconds);
}
