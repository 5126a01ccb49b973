// The handlers of the answers to administrator commands, party invitations,
// lists and vitals, quest lists, progress and answers, server popups, the
// two capes' holders and item upgrades.
#include <algorithm>
#include <memory>
#include <string>

#include "audio/sound.h"
#include "session/game_screen.h"
#include "world/player.h"
#include "world/quest.h"

namespace {

constexpr int32_t kQuestAcceptedSound = 290;
constexpr int32_t kQuestAbandonedSound = 285;
constexpr int32_t kQuestReadySound = 388;
constexpr int32_t kQuestCompletedSound = 389;
constexpr int32_t kUpgradedSound = 396;
constexpr int32_t kUpgradeFailedSound = 397;
constexpr int32_t kDegradedSound = 398;

// A fresh Sound is built for each call and exists only for this statement, so the handlers keep no
// sound objects between messages.
void playOnce(int32_t soundIndex) {
    Sound(soundIndex, true).play(false, 1.0f);
}

}  // namespace

// The three administrator answers only pass the server's result text to the system messages;
// nothing in the world or the party changes.
void GameScreen::handleMessage(AesAdminKickMsg& msg) {
    ui->addSystemMessage(msg.resultText);
}

void GameScreen::handleMessage(AesAdminBanMsg& msg) {
    ui->addSystemMessage(msg.resultText);
}

void GameScreen::handleMessage(AesAdminNameChangeMsg& msg) {
    ui->addSystemMessage(msg.resultText);
}

void GameScreen::handleMessage(AesPartyMsg& msg) {
    ui->showPartyInvite(msg);
}

void GameScreen::handleMessage(AesPartyListMsg& msg) {
    // The own party id follows each list; the interface gets the message, and so does the kept
    // copy that later vitals updates are matched against.
    player.partyId = msg.partyId;
    ui->setPartyList(msg);
    ui->addSystemMessage(msg.text);
    // The kept list is rewritten whole, so a member who left takes its bars
    // with it.
    if (partyList) {
        *partyList = msg;
    } else {
        partyList = std::make_unique<AesPartyListMsg>(msg);
    }
}

void GameScreen::handleMessage(AesPartyVitalMsg& msg) {
    // Vitals that arrive before any list are dropped, as are those for a name the kept list lacks;
    // the first member with that name takes all three levels.
    if (!partyList) {
        return;
    }
    auto& members = partyList->members;
    const auto member = std::find_if(members.begin(), members.end(), [&](const PartyMember& m) {
        return m.memberName == msg.memberName;
    });
    if (member != members.end()) {
        member->hpLevel = msg.hpLevel;
        member->mpLevel = msg.mpLevel;
        member->spLevel = msg.spLevel;
    }
}

void GameScreen::handleMessage(AesQuestListMsg& msg) {
    ui->unpackQuests(msg);
}

void GameScreen::handleMessage(AesQuestsUpdateMsg& msg) {
    // Only a true result from updateQuests plays the ready sound and posts the notice; a false one
    // changes nothing visible here.
    if (player.updateQuests(msg.questState())) {
        playOnce(kQuestReadySound);
        ui->addSystemMessage("Quest requirements met!");
    }
}

void GameScreen::handleMessage(AesQuestRequestMsg& msg) {
    const GameUiPort::QuestMap& quests = ui->quests();
    const auto found = quests.find(msg.questId);
    // An id missing from the interface's quest map, or mapped to null, gets a notice with the
    // number and no sound.
    if (found == quests.end() || !found->second) {
        ui->addSystemMessage("Quest status for unknown quest " + std::to_string(msg.questId));
        return;
    }
    const std::string& title = found->second->title;
    // One step is confirmed, the first flag set in this order.
    if (msg.accept) {
        ui->addSystemMessage("Accepted quest: " + title);
        playOnce(kQuestAcceptedSound);
    } else if (msg.abandon) {
        ui->addSystemMessage("Abandoned quest: " + title);
        playOnce(kQuestAbandonedSound);
    } else if (msg.takeRewards) {
        ui->addSystemMessage("Completed quest: " + title);
        playOnce(kQuestCompletedSound);
    }
}

void GameScreen::handleMessage(AesPopupMsg& msg) {
    // A popup the server repeats is shown once, until another comes between.
    if (msg.text == lastPopup) {
        return;
    }
    // The text is stored before it is shown, so an identical popup right after is skipped even if
    // this box is still open.
    lastPopup = msg.text;
    ui->showMessageBox(msg.text);
}

void GameScreen::handleMessage(AesPvpCapeMsg& msg) {
    ui->setPvpCapeHolder(msg);
}

void GameScreen::handleMessage(AesHeroCapeMsg& msg) {
    ui->setHeroCape(msg);
}

void GameScreen::handleMessage(AesUpgradeResponseMsg& msg) {
    if (msg.upgraded) {
        playOnce(kUpgradedSound);
    } else {
        // A failed upgrade's sound follows its text: "Item will degrade" contains "degrade"
        // (case-sensitive) and plays kDegradedSound, while any other text plays
        // kUpgradeFailedSound.
        playOnce(msg.text.find("degrade") != std::string::npos ? kDegradedSound
                                                               : kUpgradeFailedSound);
    }
    // An empty text still plays its sound but adds no system line.
    if (!msg.text.empty()) {
        ui->addSystemMessage(msg.text);
    }
}
