/*
 * Shows the player's party from the server's party list. The constructor lays out a title, a
 * member list, a party number and a withdraw button, then hides itself. setList fills these from a
 * list message, and clearList passes it a default-constructed message. Clicking the withdraw
 * button only asks the game screen to leave; the shown content waits for the next list.
 */
#include "gameui/party_dialog.h"

#include <string>

#include "net/msg/party_quest_msgs.h"
#include "session/game_screen.h"

namespace {

constexpr int kBackgroundImage = 295;
constexpr int kLabelImage = 319;
constexpr int kButtonImage = 354;

// Names CTRL+P whatever the invite key is bound to.
const std::string kHelpText =
    std::string("Hover mouse over a player & press ") +
    "CTRL+P to invite them into a party. Alternatively, " +
    "type '/party <player_name>'. The player you invite " +
    "must be in peace mode. To kick a party member, type " + "'/partykick <player_name>'.";

}  // namespace

PartyDialog::PartyDialog(GameScreen* gameScreen, Camera* camera_, GlWindow* window_)
    : DialogGfx(camera_, window_, kBackgroundImage),
      game(gameScreen),
      title(camera_, window_, kLabelImage),
      memberList(camera_, window_, kLabelImage),
      partyNumber(camera_, window_, kLabelImage),
      withdrawButton(camera_, window_, kButtonImage) {
    addChild(&title);
    addChild(&memberList);
    addChild(&partyNumber);
    addChild(&withdrawButton);
    setChildRect(&title, 0.107f, 0.922f, 0.914f, 0.991f);
    setChildRect(&memberList, 0.107f, 0.193f, 0.914f, 0.897f);
    setChildRect(&partyNumber, 0.107f, 0.052f, 0.6f, 0.083f);
    setChildRect(&withdrawButton, 0.69f, 0.052f, 0.914f, 0.114f);
    // The title, list and number share a transparent fill with dark red text; the button keeps its
    // own colours.
    for (LabelGfx* label : {static_cast<LabelGfx*>(&title), static_cast<LabelGfx*>(&memberList),
                           &partyNumber}) {
        label->setColor(0, 0, 0, 0);
        label->text->setColor(0.3, 0, 0, 1);
    }
    title.setText("Party");
    title.setHAlign(1);
    title.setVAlign(1);
    memberList.setHAlign(1);
    memberList.setVAlign(0);
    memberList.setTextSize(0.045);
    partyNumber.setHAlign(2);
    partyNumber.setVAlign(2);
    withdrawButton.setText("Withdraw");
    withdrawButton.setColor(0.6, 0, 0, 1);
    withdrawButton.text->setColor(0.8, 0.1, 0.1, 1);
    hide();
}

PartyDialog::~PartyDialog() = default;

void PartyDialog::onChildClicked(LabelGfx* child) {
    if (child == &withdrawButton) {
        game->withdrawFromParty();
    }
}

void PartyDialog::setList(const AesPartyListMsg& list) {
    // Id 0 means no party: the number and the button hide, and the list shows how to form one.
    if (list.partyId == 0) {
        partyNumber.hide();
        withdrawButton.hide();
        memberList.setText(kHelpText);
        return;
    }
    partyNumber.setText("Party ID: " + std::to_string(list.partyId));
    partyNumber.show();
    withdrawButton.show();
    std::string names;
    for (size_t i = 0; i < list.members.size(); ++i) {
        // Names are joined by line breaks with none before the first: members A and B give "A\nB".
        // An empty member list leaves the list blank.
        names += (i == 0 ? "" : "\n") + list.members[i].memberName;
    }
    memberList.setText(names);
}

void PartyDialog::clearList() {
    setList(AesPartyListMsg());
}
