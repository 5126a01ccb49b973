// The spell shop and town official panels of the shop dialog.

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/utilities.h"
#include "gameui/shop_dialog.h"
#include "gfx/text_gfx.h"
#include "scene/spell/spell.h"
#include "session/game_screen.h"
#include "world/player.h"

namespace {

// The price column's mark of a spell that is not for sale.
constexpr int64_t kNotForSale = -1;
// Shown in place of the exact price -1; any other negative price shows as 0.
constexpr uint64_t kNotForSaleShown = 999999;

std::string decimal(long long value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%lld", value);
    return buffer;
}

}  // namespace

// spellCircle counts from 0 and getCircle from 1, so page 0 lists circle-1 spells, in spellIds
// order. Build and click both call this, so a row index picks the same spell while spellIds is
// unchanged.
std::vector<uint16_t> ShopDialog::circleSpells() const {
    std::vector<uint16_t> found;
    for (const uint16_t id : spellIds) {
        if (static_cast<uint64_t>(Spell(id).getCircle()) == spellCircle + 1) {
            found.push_back(id);
        }
    }
    return found;
}

void ShopDialog::buildSpellShopPanel() {
    const std::vector<uint16_t> spells = circleSpells();
    // Each shown spell appends one line to both columns, so the values line up with the rows;
    // spells past kRows get neither a row nor a line.
    std::string intel = colorCode(120, 40, 180, 255) + "Intel";
    std::string price = colorCode(210, 150, 45, 255) + "Price";
    for (uint64_t i = 0; i < kRows; ++i) {
        ButtonGfx& row = *rowButtons[i];
        if (i >= spells.size()) {
            row.hide();
            continue;
        }
        const Spell spell(spells[i]);
        row.setText(spell.getName());
        intel += "\n" + decimal(spell.getMinInt());
        const int64_t cost = spell.getPrice();
        price += "\n" + groupedNumberText(cost == kNotForSale
                                              ? kNotForSaleShown
                                              : static_cast<uint64_t>(std::max<int64_t>(cost, 0)));
        // Known spells are black; the others turn a lighter purple while hovered.
        if (player().knowsSpell(spells[i])) {
            row.text->setColor(0.0, 0.0, 0.0, 1.0);
        } else if (hoveredRow == i) {
            row.text->setColor(0.44, 0.18, 0.66, 1.0);
        } else {
            row.text->setColor(0.22, 0.09, 0.33, 1.0);
        }
        row.show();
    }
    // The current circle's page button is drawn lighter than the rest.
    for (uint64_t i = 0; i < kCircles; ++i) {
        ButtonGfx& circle = *pageButtons[i];
        if (i == spellCircle) {
            circle.text->setColor(0.52, 0.29, 0.1, 1.0);
        } else {
            circle.text->setColor(0.22, 0.09, 0.0, 1.0);
        }
        circle.show();
    }
    intelColumn.setText(intel);
    priceColumn.setText(price);
    intelColumn.show();
    priceColumn.show();
}

void ShopDialog::buildTownPanel() {
    ButtonGfx& citizenship = *rowButtons[5];
    citizenship.setText("Request " + Entity::townName(static_cast<Town>(town)) + " citizenship");
    // Black when the player already belongs to a town; the row stays clickable either way.
    if (player().town != 0) {
        citizenship.text->setColor(0.0, 0.0, 0.0, 1.0);
    } else {
        colourRow(5);
    }
    citizenship.show();

    ButtonGfx& cape = *rowButtons[6];
    cape.setText("Trade " + decimal(capePrice) + " EKs for Champion's Cape");
    // Black when the cape costs more than the player's enemy kills: a price of 50 is black against
    // 49 kills and coloured against 50.
    if (capePrice > player().enemyKills) {
        cape.text->setColor(0.0, 0.0, 0.0, 1.0);
    } else {
        colourRow(6);
    }
    cape.show();
}

void ShopDialog::clickSpellShop(LabelGfx* child) {
    const uint64_t circle = circleOf(child);
    // A page button only switches circle and rebuilds; the row test below is not reached.
    if (circle < kCircles) {
        spellCircle = circle;
        showPanel();
        return;
    }
    const uint64_t row = rowOf(child);
    const std::vector<uint16_t> spells = circleSpells();
    if (row < spells.size()) {
        // The panel follows the server's answer through the known spell
        // count, which the frame step watches.
        gameScreen->requestSpell(spells[row]);
    }
}

void ShopDialog::clickTown(LabelGfx* child) {
    if (rowOf(child) >= kRows) {
        return;
    }
    // Black marks an offer as unavailable without blocking it: the game
    // screen and the server decide.
    const std::string caption = child->getText();
    // Offers are recognised by their caption text, the town's name or the cape's name, rather than
    // by row index.
    if (caption.find(Entity::townName(static_cast<Town>(town))) != std::string::npos) {
        gameScreen->requestCitizenship(static_cast<Town>(town));
    }
    if (caption.find("Champion's Cape") != std::string::npos) {
        gameScreen->purchaseHeroGear();
    }
}
