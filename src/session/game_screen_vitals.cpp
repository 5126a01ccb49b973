// The handlers of the own player's hunger and vitals, the logout countdown
// and the forced logout, chat lines, the answers to reputation and player
// queries, and skill changes. Almost every one ends in a line of the
// interface's timed system-message area.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>
#include <tuple>

#include "audio/sound.h"
#include "gfx/gl_window.h"
#include "session/game_screen.h"
#include "world/player.h"

namespace {

// Sounds of the logout countdown, of a reputation change and of a skill
// change.
constexpr int32_t kLogoutSound = 281;
constexpr int32_t kRepUpSound = 282;
constexpr int32_t kRepDownSound = 283;
constexpr int32_t kSkillUpSound = 284;
constexpr int32_t kSkillDownSound = 285;
// Skill indexes run from 0 to this.
constexpr uint32_t kLastSkillIndex = 26;

// The hunger warnings, hungriest first: the first threshold reached speaks.
struct HungerWarning {
    uint8_t atLeast;
    const char* text;
};
constexpr HungerWarning kHungerWarnings[] = {
    {95, "You are starving to death!"},
    {90, "You are starving"},
    {80, "You are very hungry"},
    {70, "You are hungry"},
    {68, "You are getting hungry"},
};

void playOnce(int32_t soundIndex) {
    Sound(soundIndex, true).play(false, 1.0f);
}

// Whether the queue held a skill index the table knows: a queue of bad
// indexes alone changed nothing and refreshes nothing.
template <typename M>
bool holdsASkill(const std::vector<M>& applied) {
    return std::any_of(applied.begin(), applied.end(),
                       [](const M& queued) { return queued.skill <= kLastSkillIndex; });
}

// A server skill index outside the table would name "Oops Skill" and touch
// nothing real; it is reported and dropped instead.
bool isSkillIndex(uint32_t index, const char* kind) {
    if (index <= kLastSkillIndex) {
        return true;
    }
    std::cerr << "GS error bad index " << kind << " " << index << std::endl;
    return false;
}

// Whole minutes, rounded up, of a positive wait in seconds. Formatted from
// the double itself: a wait too large for any integer, or infinite, must
// not go through an integer conversion.
std::string minutesOf(float waitSeconds) {
    const double minutes = std::ceil(static_cast<double>(waitSeconds) / 60.0);
    // The largest float wait gives 37 digits.
    char text[64];
    std::snprintf(text, sizeof text, "%.0f", minutes);
    return text;
}

}  // namespace

void GameScreen::handleMessage(AesHungerMsg& msg) {
    player.hunger = msg.hunger;
    for (const HungerWarning& warning : kHungerWarnings) {
        if (msg.hunger >= warning.atLeast) {
            ui->addSystemMessage(warning.text);
            return;
        }
    }
}

void GameScreen::handleMessage(AesVitalsChangeMsg& msg) {
    if (msg.hp != 0 || player.isDead()) {
        player.setHp(msg.hp);
    } else {
        player.die(msg.hpChange);
    }
    player.setMp(msg.mp);
    player.setSp(msg.sp);
    const std::pair<const char*, int16_t> rises[] = {
        {"HP increased by ", msg.hpChange},
        {"MP increased by ", msg.mpChange},
        {"SP increased by ", msg.spChange},
    };
    for (const auto& [text, change] : rises) {
        if (change >= 1) {
            ui->addSystemMessage(text + std::to_string(change));
        }
    }
}

void GameScreen::handleMessage(AesLogoutNoticeMsg& msg) {
    ui->startLogoutCountdown(msg.seconds);
    playOnce(kLogoutSound);
}

// The server ends the session: leaving sends no logout request.
void GameScreen::handleMessage(AesForceLogoutMsg& /*msg*/) {
    lastPopup.clear();
    forcedLogout = true;
    window->pendingScreen = returnScreen;
}

void GameScreen::handleMessage(AesChatMsg& msg) {
    if (msg.globalChannel) {
        ui->addGlobalChatLine(msg.sender, msg.text);
    } else if (msg.townChannel) {
        ui->addTownChatLine(msg.sender, msg.text);
    } else if (msg.guildChannel) {
        ui->addGuildChatLine(msg.sender, msg.text);
    } else if (msg.partyChannel) {
        ui->addPartyChatLine(msg.sender, msg.text);
    } else if (msg.whisper) {
        ui->addWhisperLine(msg.sender, msg.receiver, msg.text);
    } else {
        ui->addLocalChatLine(msg.sender, msg.text);
    }
}

void GameScreen::handleMessage(AesRepResponseMsg& msg) {
    if (msg.accepted != 0) {
        ui->addSystemMessage((repVoteUp ? "Rep+'ed " : "Rep-'ed ") + repVoteName);
    } else if (msg.waitSeconds > 0.0f) {
        ui->addSystemMessage("Cannot send rep for " + minutesOf(msg.waitSeconds) + " minutes");
    } else {
        ui->addSystemMessage("Unable to rep " + repVoteName);
    }
}

void GameScreen::handleMessage(AesRepChangedMsg& msg) {
    const bool rose = msg.increased != 0;
    ui->addSystemMessage(std::string("Reputation has ") + (rose ? "increased!" : "decreased!"));
    playOnce(rose ? kRepUpSound : kRepDownSound);
}

void GameScreen::handleMessage(AesCheckRepResponseMsg& msg) {
    ui->addSystemMessage("Reputation: " + std::to_string(msg.reputation));
}

void GameScreen::handleMessage(AesPlayerConnectedMsg& msg) {
    ui->addSystemMessage(msg.text + " is connected to the server");
}

void GameScreen::handleMessage(AesPfResponseMsg& msg) {
    ui->addSystemMessage(msg.name + " pf: " + msg.pf);
}

void GameScreen::handleMessage(AesSkillChangedMsg& msg) {
    if (isSkillIndex(msg.skill, "skillChanged")) {
        const int32_t current = player.getSkill(msg.skill);
        if (msg.value != current) {
            const bool rose = msg.value > current;
            ui->addSystemMessage("Skill " + Player::skillName(msg.skill) + " has " +
                                 (rose ? "increased!" : "decreased!"));
            playOnce(rose ? kSkillUpSound : kSkillDownSound);
            player.setSkill(msg.skill, msg.value);
            if (rose) {
                updateSteamStats();
            }
        }
    }
}

void GameScreen::afterQueue(std::vector<AesSkillChangedMsg>& applied) {
    // Also when every value repeated.
    if (holdsASkill(applied)) {
        ui->refreshSkills();
    }
}

void GameScreen::handleMessage(AesSkillDownChangedMsg& msg) {
    if (isSkillIndex(msg.skill, "skDownMsg")) {
        player.setSelectedSkill(msg.skill);
    }
}

void GameScreen::afterQueue(std::vector<AesSkillDownChangedMsg>& applied) {
    if (holdsASkill(applied)) {
        ui->refreshSkillDown();
    }
}
