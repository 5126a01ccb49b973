// The six guild panels of the shop dialog: the registrar's menu, the new
// guild's name, the member list, the two confirmations and the join request.

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include "core/utilities.h"
#include "gameui/shop_dialog.h"
#include "session/game_screen.h"
#include "world/player.h"

namespace {

// Item id handed to Item both for the price shown on the ticket row and for the one-ticket
// purchase.
constexpr int32_t kAdmissionTicket = 168;
// Used in this file only to build the name panel's prompt text.
constexpr uint64_t kGuildFounding = 75000;
// Like the founding cost, it appears only in the prompt.
constexpr int kGuildCharisma = 19;

// The menu's rows: create, ticket, withdraw, remove a member, disband.
constexpr uint64_t kCreateRow = 0;
// Rows sit on even indices of rowButtons, so this panel never sets the odd buttons between them;
// the click handler compares rowOf's result with these same numbers.
constexpr uint64_t kTicketRow = 2;
constexpr uint64_t kWithdrawRow = 4;
constexpr uint64_t kRemoveRow = 6;
constexpr uint64_t kDisbandRow = 8;

// Whether a menu row is open to the player; the ticket always is.
bool menuRowAvailable(uint64_t row, const Player& player) {
    // Membership is read from a non-empty guild name, and the master flag only counts inside a
    // guild. Example: a master gets false for create and withdraw and true for remove and disband;
    // a player with no guild gets only create and the ticket.
    const bool inGuild = !player.getGuildName().empty();
    const bool master = inGuild && player.isGuildMaster;
    switch (row) {
        case kCreateRow:
            return !inGuild;
        case kWithdrawRow:
            return inGuild && !master;
        case kRemoveRow:
        case kDisbandRow:
            return master;
        default:
            return true;
    }
}

}  // namespace

void ShopDialog::buildGuildMenuPanel() {
    // A negative ticket price is clamped to 0 before the unsigned cast, so it shows as 0 rather
    // than a huge number.
    const std::string ticketPrice = groupedNumberText(
        static_cast<uint64_t>(std::max<int32_t>(Item(kAdmissionTicket).getPrice(), 0)));
    const std::pair<uint64_t, std::string> entries[] = {
        {kCreateRow, "Create a guild"},
        {kTicketRow, "Purchase guild admission ticket (" + ticketPrice + " gold)"},
        {kWithdrawRow, "Withdraw from guild"},
        {kRemoveRow, "Remove a guild member"},
        {kDisbandRow, "Disband guild"},
    };
    for (const auto& [row, caption] : entries) {
        ButtonGfx& button = *rowButtons[row];
        button.setText(caption);
        // Unavailable rows are still shown, only in black; clickGuildMenu applies the same
        // menuRowAvailable test, so clicking them only rebuilds.
        if (menuRowAvailable(row, player())) {
            colourRow(row);
        } else {
            button.text->setColor(0.0, 0.0, 0.0, 1.0);
        }
        button.show();
    }
}

void ShopDialog::buildGuildNamePanel() {
    char charisma[16];
    std::snprintf(charisma, sizeof charisma, "%d", kGuildCharisma);
    promptText.setText("Creating a guild requires " + groupedNumberText(kGuildFounding) +
                       " gold and you must have at least " + charisma + " charisma\n" +
                       "Enter the desired guild name below");
    actionButton.setText("Create");
    for (LabelGfx* widget : std::initializer_list<LabelGfx*>{&actionButton, &cancelButton,
                                                             &amountEntry, &promptText}) {
        widget->show();
    }
}

void ShopDialog::buildGuildMembersPanel() {
    const uint64_t n = guildMembers.size();
    // Stored so clickGuildMembers maps a clicked row to the same entry this build drew.
    firstMember = listWindowFirst(n);
    for (uint64_t i = 0; i < kRows; ++i) {
        ButtonGfx& row = *rowButtons[i];
        const uint64_t entry = firstMember + i;
        // Rows past the list's end or holding an empty name are hidden; the click handler skips
        // the same cases.
        if (entry >= n || guildMembers[entry].empty()) {
            row.hide();
            continue;
        }
        row.setText(guildMembers[entry]);
        colourRow(i);
        row.show();
    }
    char count[32];
    std::snprintf(count, sizeof count, "%llu", static_cast<unsigned long long>(n));
    // The count includes empty names, which get no row. Example: 3 entries give "3 members", 1
    // gives "1 member".
    promptText.setText(player().getGuildName() + " has " + count + " member" + (n >= 2 ? "s" : "") +
                       "\nClick on a member's name to remove them from the guild");
    listSlider.show();
    promptText.show();
    cancelButton.show();
}

void ShopDialog::buildGuildDisbandPanel() {
    promptText.setText(
        "Are you sure you want to disband your guild?\n"
        "This action will remove all members from the guild and"
        "cannot be undone");
    actionButton.setText("Disband");
    for (LabelGfx* widget :
         std::initializer_list<LabelGfx*>{&actionButton, &cancelButton, &promptText}) {
        widget->show();
    }
}

void ShopDialog::buildGuildWithdrawPanel() {
    promptText.setText("Are you sure you want to withdraw from your guild?");
    actionButton.setText("Withdraw");
    for (LabelGfx* widget :
         std::initializer_list<LabelGfx*>{&actionButton, &cancelButton, &promptText}) {
        widget->show();
    }
}

void ShopDialog::buildGuildJoinRequestPanel() {
    // joinRequester is also the name the accept and decline requests send.
    promptText.setText(joinRequester + " requested to join your guild, do you accept?");
    actionButton.setText("Accept");
    cancelButton.setText("Decline");
    for (LabelGfx* widget :
         std::initializer_list<LabelGfx*>{&promptText, &actionButton, &cancelButton}) {
        widget->show();
    }
}

void ShopDialog::clickGuildMenu(LabelGfx* child) {
    // Clicks on non-row widgets or unavailable rows fall through to the rebuild at the end with
    // the panel unchanged; the ticket purchase also stays on the menu.
    const uint64_t row = rowOf(child);
    if (row < kRows && menuRowAvailable(row, player())) {
        switch (row) {
            case kCreateRow:
                // Cleared so an earlier amount or name does not appear as the new guild's name.
                amountEntry.setText("");
                panel = ShopPanel::GuildName;
                break;
            case kTicketRow:
                gameScreen->purchaseItem(Item(kAdmissionTicket), 1);
                break;
            case kWithdrawRow:
                panel = ShopPanel::GuildWithdraw;
                break;
            case kRemoveRow:
                // Emptied so the members panel, built right after, shows no names from an earlier
                // request.
                guildMembers.clear();
                gameScreen->requestGuildMembers();
                // Kept until the next opening.
                setChildRect(&promptText, 0.10f, 0.10f, 0.90f, 0.20f);
                panel = ShopPanel::GuildMembers;
                break;
            case kDisbandRow:
                panel = ShopPanel::GuildDisband;
                break;
            default:
                break;
        }
    }
    // Always rebuilds, for whichever panel is now set.
    showPanel();
}

void ShopDialog::clickGuildName(LabelGfx* child) {
    if (child == &actionButton) {
        // The server checks the gold, the charisma and the name.
        gameScreen->createGuild(amountEntry.getEnteredText());
        // The panel returns to the menu whatever the outcome.
        panel = ShopPanel::GuildMenu;
    } else if (child == &cancelButton) {
        panel = ShopPanel::GuildMenu;
    }
    showPanel();
}

void ShopDialog::clickGuildMembers(LabelGfx* child) {
    const uint64_t row = rowOf(child);
    if (row < kRows) {
        const uint64_t entry = firstMember + row;
        if (entry < guildMembers.size() && !guildMembers[entry].empty()) {
            // The name comes from the window stored by the last build; a click on a hidden row
            // changes nothing but the rebuild.
            gameScreen->kickGuildMember(guildMembers[entry]);
            panel = ShopPanel::GuildMenu;
        }
    } else if (child == &cancelButton) {
        panel = ShopPanel::GuildMenu;
    }
    showPanel();
}

void ShopDialog::clickGuildConfirm(LabelGfx* child) {
    if (child == &actionButton) {
        // The disband and withdraw panels share this handler; the panel still set at click time
        // picks the request.
        if (panel == ShopPanel::GuildDisband) {
            gameScreen->disbandGuild();
        } else {
            gameScreen->leaveGuild();
        }
        panel = ShopPanel::GuildMenu;
    } else if (child == &cancelButton) {
        panel = ShopPanel::GuildMenu;
    }
    showPanel();
}

void ShopDialog::clickGuildJoinRequest(LabelGfx* child) {
    if (child == &actionButton || child == &cancelButton) {
        if (child == &actionButton) {
            gameScreen->acceptGuildJoin(joinRequester);
        } else {
            gameScreen->declineGuildJoin(joinRequester);
        }
        // Left before hiding, so the hiding declines nothing more.
        panel = ShopPanel::GuildMenu;
        hide();
    }
    // Also reached after hide(), with the panel already back at the menu.
    showPanel();
}
