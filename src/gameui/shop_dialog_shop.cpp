// The four shop panels of the shop dialog: the buy list, the amount of a
// purchase, the sell list and the warehouse.

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "core/utilities.h"
#include "gameui/game_ui_screen.h"
#include "gameui/shop_dialog.h"
#include "gfx/camera.h"
#include "session/game_screen.h"
#include "world/armor.h"
#include "world/player.h"
#include "world/weapon.h"

namespace {

// Formats one long long with a caller-supplied format; 32 bytes hold any 64-bit decimal with its
// sign.
std::string formatted(const char* format, long long value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

std::string unsignedText(uint64_t value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%llu", static_cast<unsigned long long>(value));
    return buffer;
}

// A 32-bit price as the lists show it; the item classes never give a
// negative one, which would show as 0.
std::string priceText(int64_t price) {
    // Example: -5 gives "0"; without the clamp the cast would wrap to a 20-digit number.
    return groupedNumberText(static_cast<uint64_t>(std::max<int64_t>(price, 0)));
}

}  // namespace

// Accepts only one to ten ASCII digits with a value up to INT32_MAX; a sign, spaces or empty text
// fail, and on failure amount is left as it was. Ten digits stay below 2^64, so the accumulation
// cannot overflow. Examples: "007" gives 7, "2147483648" fails.
bool ShopDialog::readAmount(int32_t& amount) const {
    const std::string& entered = amountEntry.editText;
    if (entered.empty() || entered.size() > 10) {
        return false;
    }
    uint64_t value = 0;
    for (const char c : entered) {
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    if (value > static_cast<uint64_t>(INT32_MAX)) {
        return false;
    }
    amount = static_cast<int32_t>(value);
    return true;
}

void ShopDialog::buildShopPanel() {
    const uint64_t n = shopItems.size();
    // The slice start comes from listWindowFirst, while clickShop maps rows with listFirstForClick
    // on the same size.
    const uint64_t first = listWindowFirst(n);
    for (uint64_t i = 0; i < kRows; ++i) {
        ButtonGfx& row = *rowButtons[i];
        if (first + i >= n) {
            row.hide();
            continue;
        }
        const Item& item = *shopItems[first + i];
        row.setText(item.getName() + " (" + priceText(item.getPrice()) + ")");
        colourRow(i);
        row.show();
    }
    // The repair total and button appear only when repair is offered; clickShop checks the same
    // flag.
    if (repairOffered) {
        totalText.setText("Repair all:\n" + groupedNumberText(player().getRepairTotal()) + " gold");
        totalText.show();
        repairButton.show();
    }
    // Here the action button opens the sell list (see clickShop).
    actionButton.setText("Sell Items");
    actionButton.show();
    listSlider.show();
}

void ShopDialog::buildAmountPanel() {
    // Cleared on each rebuild; placeAmountIcon adds the single icon back only when an item is
    // selected.
    itemIcons.clear();
    std::string detail;
    int32_t entered = 1;
    // A failed parse falls back to 1; an entered 0 parses and is raised to 1 below.
    if (!readAmount(entered)) {
        entered = 1;
    }
    if (selectedItem != nullptr) {
        // 64 bits from here on: a rich player's bag gold divided by a small
        // price, and the cost of a large amount, go beyond 32 bits.
        uint64_t amount = static_cast<uint64_t>(std::max(entered, 1));
        double unit = selectedItem->getPricePerUnit();
        // The negated test also catches NaN; the tiny substitute keeps the division finite.
        if (!(unit > 0.0)) {
            unit = 0.0001;
        }
        // Example: 1,000,000 bag gold at 0.5 per unit gives 2,000,000 affordable units.
        const double affordable = static_cast<double>(player().getBagGold()) / unit;
        const uint64_t byGold =
            affordable >= 18446744073709551616.0 ? UINT64_MAX : static_cast<uint64_t>(affordable);
        // The request carries the count in 16 bits.
        const uint64_t limit =
            std::min({player().carryableCount(*selectedItem), byGold, kMaxPurchaseCount});
        // The entry is rewritten with the clamped count, so the field and the shown cost agree.
        // Example: 500 entered, gold for 120 and carry room for 300 give 120. A limit of 0 writes
        // 0.
        if (amount > limit) {
            amount = limit;
            amountEntry.setText(formatted("%lld", static_cast<long long>(amount)));
        }
        detail = selectedItem->getDescription() + "\nQuantity: " + groupedNumberText(amount) +
                 "  Cost: " + groupedNumberText(purchaseCost(amount, unit));
        if (const auto* armor = dynamic_cast<const Armor*>(selectedItem.get())) {
            const int32_t id = armor->getArmorId();
            detail += "\nDefense: ";
            // Armor ids 4000 to 4010 show absorption times 100, truncated (0.256 gives 25); all
            // others show the defense value.
            if (id >= 4000 && id <= 4010) {
                detail += formatted("%lld", static_cast<long long>(armor->getAbsorption() * 100.0));
            } else {
                detail += unsignedText(static_cast<uint32_t>(armor->getDefense()));
            }
        }
        if (const auto* weapon = dynamic_cast<const Weapon*>(selectedItem.get())) {
            const double b = weapon->getDamageBonus();
            const auto damage = [](double value) {
                return formatted("%lld", static_cast<long long>(value));
            };
            const double sCount = weapon->getSmallDiceCount();
            const double lCount = weapon->getLargeDiceCount();
            // Each range runs from dice count times HP_SCALE plus bonus to sides times HP_SCALE
            // times count plus bonus, truncated. Example with HP_SCALE 1: 2 dice of 6 sides and
            // bonus 3 give 5-15.
            detail += "\nDamage small: " + damage(sCount * HP_SCALE + b) + "-" +
                      damage(weapon->getSmallDiceSides() * HP_SCALE * sCount + b) +
                      " large: " + damage(lCount * HP_SCALE + b) + "-" +
                      damage(weapon->getLargeDiceSides() * HP_SCALE * lCount + b);
        }
        placeAmountIcon();
    }
    detailText.setText(detail);
    for (LabelGfx* widget : std::initializer_list<LabelGfx*>{
             &plusButton, &minusButton, &amountEntry, &detailText, &buyButton, &cancelButton}) {
        widget->show();
    }
}

void ShopDialog::placeAmountIcon() {
    // The icon lies on the plane one unit beyond the near plane, where the
    // kit draws screen-anchored things; a point at window fractions (fx,
    // fy) is the same fractions of that rectangle.
    const Camera::ViewRect view = camera->viewRectBeyondNear();
    // The dialog's own fractions become window fractions through its corners: with x0 0.2 and x1
    // 0.6, fx is about 0.3996.
    const double fx = x0 + 0.499115 * (x1 - x0);
    const double fy = y0 + 0.806667 * (y1 - y0);
    const Vec3d rightEdge = view.bottomRight - view.bottomLeft;
    const Vec3d upEdge = view.topLeft - view.bottomLeft;
    const Vec3d centre = view.bottomLeft + rightEdge * fx + upEdge * fy;
    // A half side of 0.065 along each unit edge direction keeps the icon square whatever the
    // window's aspect; three corners are passed: bottom-left, bottom-right, top-right.
    const Vec3d right = rightEdge.normalized() * 0.065;
    const Vec3d up = upEdge.normalized() * 0.065;
    itemIcons.addIcon(*selectedItem, centre - right - up, centre + right - up, centre + right + up);
}

void ShopDialog::buildSellPanel() {
    // Stale entries go first so the rows and the total match the bag as it is now.
    dropChangedSellSlots();
    uint64_t total = 0;
    if (sellSlots.empty()) {
        ButtonGfx& row = *rowButtons[0];
        row.setText("Drag & drop items to sell");
        setBrownText(row);
        row.show();
    }
    // Only the first kRows entries get rows; the list does not scroll, so a row index is also the
    // sellSlots index that clickSell erases.
    for (uint64_t i = 0; i < sellSlots.size() && i < kRows; ++i) {
        ButtonGfx& row = *rowButtons[i];
        const Item& item = *player().getBagItem(sellSlots[i].bagSlot);
        row.setText(unsignedText(item.getCount()) + " " + item.getName() + " (" +
                    priceText(item.getSellPrice()) + ")");
        // Adds each shown item's sell price, a negative one counting as 0.
        total += static_cast<uint64_t>(std::max<int32_t>(item.getSellPrice(), 0));
        colourRow(i);
        row.show();
    }
    totalText.setText("Total sale:\n" + groupedNumberText(total) + " gold");
    actionButton.setText("Sell Items");
    for (LabelGfx* widget :
         std::initializer_list<LabelGfx*>{&totalText, &actionButton, &cancelButton}) {
        widget->show();
    }
}

void ShopDialog::buildWarehousePanel() {
    const uint64_t n = warehouseItems.size();
    // An empty warehouse keeps this hint in row 0; the loop below is skipped entirely, so nothing
    // hides it.
    if (n == 0) {
        ButtonGfx& row = *rowButtons[0];
        row.setText("Drag & drop items to deposit");
        setBrownText(row);
        row.show();
    }
    const uint64_t first = listWindowFirst(n);
    for (uint64_t i = 0; i < kRows && n > 0; ++i) {
        ButtonGfx& row = *rowButtons[i];
        if (first + i >= n) {
            row.hide();
            continue;
        }
        const Item& item = *warehouseItems[first + i].item;
        const uint64_t count = item.getCount();
        // A count of 1 shows the bare name; a count of 250 puts "250 " before it.
        row.setText((count != 1 ? groupedNumberText(count) + " " : std::string()) + item.getName());
        colourRow(i);
        row.show();
    }
    listSlider.show();
    infoText.show();
}

void ShopDialog::clickShop(LabelGfx* child) {
    const uint64_t row = rowOf(child);
    if (row < kRows) {
        const uint64_t entry = listFirstForClick(shopItems.size()) + row;
        if (entry >= shopItems.size()) {
            // A row past the list's end returns without a rebuild.
            return;
        }
        // A clone, so the amount panel keeps its own item whatever happens to shopItems later.
        selectedItem = shopItems[entry]->clone();
        amountEntry.setText("1");
        panel = ShopPanel::Amount;
        showPanel();
    } else if (child == &actionButton) {
        // Each visit to the sell panel starts with an empty list.
        sellSlots.clear();
        panel = ShopPanel::Sell;
        showPanel();
    } else if (child == &repairButton && repairOffered) {
        gameScreen->repairAll();
        showPanel();
    }
}

void ShopDialog::clickAmount(LabelGfx* child) {
    int32_t amount = 0;
    const bool isNumber = readAmount(amount);
    if (child == &buyButton) {
        purchase();
    } else if (child == &cancelButton) {
        panel = ShopPanel::Shop;
        showPanel();
    } else if (child == &plusButton) {
        // Plus on a non-number gives 1 and is computed in 64 bits; from 2147483647 it writes
        // 2147483648, which readAmount then rejects. Minus stops at 0: "7" gives 6, "0" and "abc"
        // give 0.
        amountEntry.setText(formatted("%lld", isNumber ? int64_t{amount} + 1 : 1));
        showPanel();
    } else if (child == &minusButton) {
        amountEntry.setText(formatted("%lld", isNumber ? std::max<int64_t>(amount - 1, 0) : 0));
        showPanel();
    }
}

void ShopDialog::purchase() {
    int32_t entered = 0;
    // Checked again here because the entry can be edited after the last rebuild clamped it.
    if (selectedItem == nullptr || !readAmount(entered) || entered < 1) {
        return;
    }
    // Capped at kMaxPurchaseCount before the 16-bit cast below.
    const uint64_t amount = std::min<uint64_t>(static_cast<uint64_t>(entered), kMaxPurchaseCount);
    // A purchase the player cannot pay for or carry is dropped silently, leaving the amount panel
    // open.
    if (purchaseCost(amount, selectedItem->getPricePerUnit()) > player().getBagGold() ||
        amount > player().carryableCount(*selectedItem)) {
        return;
    }
    gameScreen->purchaseItem(*selectedItem, static_cast<uint16_t>(amount));
    panel = ShopPanel::Shop;
    showPanel();
}

void ShopDialog::clickSell(LabelGfx* child) {
    const uint64_t row = rowOf(child);
    if (child == &actionButton) {
        sellListed();
        sellSlots.clear();
        panel = ShopPanel::Shop;
        showPanel();
    } else if (child == &cancelButton) {
        sellSlots.clear();
        panel = ShopPanel::Shop;
        showPanel();
    } else if (row < sellSlots.size()) {
        // Removing a row drops it from the sale without touching the bag.
        sellSlots.erase(sellSlots.begin() + static_cast<std::ptrdiff_t>(row));
        showPanel();
    }
}

void ShopDialog::sellListed() {
    // Exactly what the list showed is sold; an item changed within this
    // frame leaves it too.
    dropChangedSellSlots();
    if (sellSlots.empty()) {
        ui->addSystemMessage("Nothing to sell");
        return;
    }
    // Bag slot numbers, in list order, are all the sell request carries.
    std::vector<uint8_t> slots;
    for (const SellSlot& slot : sellSlots) {
        slots.push_back(slot.bagSlot);
    }
    gameScreen->sellItems(slots);
}

bool ShopDialog::dropChangedSellSlots() {
    // An entry is dropped when its bag slot is empty or no longer holds an item equal to the copy
    // kept with it; returns whether any went.
    return std::erase_if(sellSlots, [this](const SellSlot& slot) {
               const Item* now = player().getBagItem(slot.bagSlot);
               return now == nullptr || !now->equals(slot.copy.get());
           }) > 0;
}

void ShopDialog::clickWarehouse(LabelGfx* child) {
    const uint64_t row = rowOf(child);
    if (row >= kRows) {
        return;
    }
    const uint64_t entry = listFirstForClick(warehouseItems.size()) + row;
    if (entry >= warehouseItems.size()) {
        return;
    }
    const WarehouseRow& chosen = warehouseItems[entry];
    // The row's full count is requested together with its warehouse position.
    gameScreen->withdrawItem(chosen.position, chosen.item->getCount());
}
