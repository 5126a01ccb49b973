/*
 * Carries the shop dialog's widgets, layout, opening, server data, frame and input handling, plus
 * the purchase cost rule. The constructor builds one fixed set of widgets, adds them as children
 * and places them once. Every opening runs reset, sets `panel` and calls showPanel, which hides
 * every widget and lets that panel's builder show and fill the ones it needs. Server messages
 * replace the dialog's lists and rebuild the panel, update rebuilds it when the slider, the known
 * spells or the repair total change, and clicks go to the handler of the current panel.
 */
#include "gameui/shop_dialog.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>

#include "gameui/dialog_style.h"
#include "gameui/game_ui_screen.h"
#include "gfx/input_listener.h"
#include "net/msg/connection_msgs.h"
#include "net/msg/equipment_msgs.h"
#include "net/msg/guild_msgs.h"
#include "net/msg/shop_msgs.h"
#include "scene/spell/spell.h"
#include "session/game_screen.h"
#include "world/armor.h"
#include "world/item_record.h"
#include "world/player.h"
#include "world/weapon.h"

namespace {

// Image ids for the widget constructors: the dialog background, every button and every text block.
constexpr int kBackgroundImage = 302;
constexpr int kButtonImage = 354;
constexpr int kTextImage = 319;
// Invisible hot areas: just above the kit's drawing threshold, so their
// ids reach the picking buffer.
constexpr double kHotAlpha = 0.007;

// Black background at the given alpha (0 leaves the block unseen and unpickable; kHotAlpha leaves
// it unseen but pickable), brown text, then size and alignment.
void styleText(TextBlockGfx& block, double alpha, double size, int hAlign, int vAlign) {
    block.setColor(0.0, 0.0, 0.0, alpha);
    block.text->setColor(0.22, 0.09, 0.0, 1.0);
    block.setTextSize(size);
    block.setHAlign(hAlign);
    block.setVAlign(vAlign);
}

}  // namespace

// The product is rounded up: 3 at 2.5 gives 7.5, then 8. The negated test also catches NaN, since
// every comparison with NaN is false; an amount of 0 gives 0.
uint64_t purchaseCost(uint64_t amount, double unit) {
    const double cost = std::ceil(static_cast<double>(amount) * unit);
    if (!(cost > 0.0)) {
        return 0;
    }
    // 2^64: the first value a uint64_t cannot hold.
    if (cost >= 18446744073709551616.0) {
        return UINT64_MAX;
    }
    // Here cost lies in (0, 2^64), so the conversion is defined.
    return static_cast<uint64_t>(cost);
}

// Children are added as panel widgets first, then rows, then circle buttons; the header's
// panelWidgets comment depends on this order.
ShopDialog::ShopDialog(GameScreen* gameScreen_, GameUiScreen* ui_, Camera* camera_,
                       GlWindow* window_)
    : DialogGfx(camera_, window_, kBackgroundImage),
      gameScreen(gameScreen_),
      ui(ui_),
      listSlider(camera_, window_, true, 0.05),
      plusButton(camera_, window_, kButtonImage),
      minusButton(camera_, window_, kButtonImage),
      amountEntry(camera_, window_, kButtonImage),
      detailText(camera_, window_, kTextImage),
      totalText(camera_, window_, kTextImage),
      infoText(camera_, window_, kTextImage),
      intelColumn(camera_, window_, kTextImage),
      priceColumn(camera_, window_, kTextImage),
      promptText(camera_, window_, kTextImage),
      buyButton(camera_, window_, kButtonImage),
      repairButton(camera_, window_, kButtonImage),
      actionButton(camera_, window_, kButtonImage),
      cancelButton(camera_, window_, kButtonImage) {
    // The arrays own the rows and circle buttons and addChild gets only raw pointers, so they are
    // created before being added and live exactly as long as the dialog.
    for (auto& row : rowButtons) {
        row = std::make_unique<ButtonGfx>(camera_, window_, kButtonImage);
    }
    for (auto& circle : pageButtons) {
        circle = std::make_unique<ButtonGfx>(camera_, window_, kButtonImage);
    }

    for (LabelGfx* widget : panelWidgets()) {
        addChild(widget);
    }
    for (auto& row : rowButtons) {
        addChild(row.get());
    }
    for (auto& circle : pageButtons) {
        addChild(circle.get());
    }

    // A quarter turn, to fit the tall, narrow rect beside the list, whose y span 0.25 to 0.83
    // matches listBottom to listTop.
    listSlider.image.setRotation(-std::numbers::pi / 2.0);
    setChildRect(&listSlider, 0.94f, 0.25f, 0.97f, 0.83f);
    styleDialogButton(plusButton, "+");
    setChildRect(&plusButton, 0.08f, 0.05f, 0.13f, 0.10f);
    // The entry box serves both the purchase amount and the guild name; openGuildPanel enlarges
    // and tints it, and reset puts back this colour and rect.
    amountEntry.maxLength = 15;
    amountEntry.setColor(0.0, 0.0, 0.0, 0.0);
    amountEntry.text->setColor(0.8, 0.1, 0.1, 1.0);
    amountEntry.setHAlign(1);
    setChildRect(&amountEntry, 0.14f, 0.05f, 0.34f, 0.10f);
    styleDialogButton(minusButton, "-");
    setChildRect(&minusButton, 0.35f, 0.05f, 0.41f, 0.10f);
    // Only the detail block among the text blocks gets kHotAlpha, so it alone can be picked.
    styleText(detailText, kHotAlpha, 0.038, 1, 0);
    setChildRect(&detailText, 0.10f, 0.10f, 0.90f, 0.70f);
    styleText(totalText, 0.0, 0.033, 1, 1);
    setChildRect(&totalText, 0.10f, 0.11f, 0.50f, 0.20f);
    styleText(infoText, 0.0, 0.02, 1, 0);
    setChildRect(&infoText, 0.10f, 0.05f, 0.90f, 0.24f);
    for (TextBlockGfx* column : {&intelColumn, &priceColumn}) {
        styleText(*column, 0.0, 0.037, 1, 0);
        column->text->setColor(0.6, 0.6, 0.6, 1.0);
    }
    setChildRect(&intelColumn, 0.55f, 0.25f, 0.67f, 0.88f);
    setChildRect(&priceColumn, 0.67f, 0.25f, 0.90f, 0.88f);
    styleText(promptText, 0.0, 0.037, 1, 1);
    setChildRect(&promptText, 0.10f, 0.25f, 0.90f, 0.83f);
    styleDialogButton(buyButton, "Buy");
    setChildRect(&buyButton, 0.58f, 0.05f, 0.73f, 0.10f);
    styleDialogButton(repairButton, "Repair");
    setChildRect(&repairButton, 0.225f, 0.05f, 0.375f, 0.10f);
    styleDialogButton(actionButton, "");
    setChildRect(&actionButton, 0.54f, 0.05f, 0.74f, 0.10f);
    styleDialogButton(cancelButton, "Cancel");
    setChildRect(&cancelButton, 0.75f, 0.05f, 0.90f, 0.10f);

    for (auto& row : rowButtons) {
        row->setColor(0.0, 0.0, 0.0, kHotAlpha);
        setBrownText(*row);
    }
    // The default member initialisers for listTop and rowHeight have already run, so the row
    // layout can use them here.
    placeRowsDefault();
    // Circle i spans x 0.10 + 0.08i to 0.18 + 0.08i, so circle X (i 9) ends at 0.90, the right
    // edge of the detail text.
    static const char* const kCircleNames[kCircles] = {"I",  "II",  "III",  "IV", "V",
                                                       "VI", "VII", "VIII", "IX", "X"};
    for (uint64_t i = 0; i < kCircles; ++i) {
        ButtonGfx& circle = *pageButtons[i];
        circle.setColor(0.0, 0.0, 0.0, kHotAlpha);
        setBrownText(circle);
        circle.setHAlign(1);
        circle.setVAlign(1);
        circle.setText(kCircleNames[i]);
        const auto left = static_cast<float>(0.10 + 0.08 * static_cast<double>(i));
        setChildRect(&circle, left, 0.10f, left + 0.08f, 0.13f);
    }
}

ShopDialog::~ShopDialog() = default;

void ShopDialog::setBrownText(LabelGfx& widget) {
    widget.text->setColor(0.22, 0.09, 0.0, 1.0);
}

Player& ShopDialog::player() const {
    return gameScreen->player;
}

// itemIcons is not a child of the dialog, so it is initialised here and drawn in draw by hand.
void ShopDialog::initialize() {
    itemIcons.initialize();
    DialogGfx::initialize();
}

// The icons are drawn over the dialog, and only for the Amount panel while it is shown.
void ShopDialog::draw() {
    DialogGfx::draw();
    if (!hidden && panel == ShopPanel::Amount) {
        itemIcons.draw();
    }
}

void ShopDialog::hide() {
    // Runs before the base hide, because the decline test reads `hidden`.
    declineShownJoinRequest();
    DialogGfx::hide();
}

void ShopDialog::declineShownJoinRequest() {
    // A join request is answered once: leaving the panel here keeps later
    // closings (each opening, each world entry, a map change) from
    // declining it again.
    if (!hidden && panel == ShopPanel::GuildJoinRequest) {
        gameScreen->declineGuildJoin(joinRequester);
        panel = ShopPanel::GuildMenu;
    }
}

// Rows stack downward from listTop, each rowHeight (0.58 / 12, about 0.048) tall: row 0 spans
// 0.782 to 0.83 and row 11 spans 0.25 to 0.298.
void ShopDialog::placeRowsDefault() {
    for (uint64_t i = 0; i < kRows; ++i) {
        const double d = static_cast<double>(i);
        setChildRect(rowButtons[i].get(), 0.1282f,
                     static_cast<float>(listTop - (d + 1) * rowHeight), 0.9041f,
                     static_cast<float>(listTop - d * rowHeight));
        rowButtons[i]->setHAlign(1);
        rowButtons[i]->setVAlign(1);
    }
}

// Rows end at 0.55, leaving room for intelColumn (0.55 to 0.67) and priceColumn (0.67 to 0.90).
void ShopDialog::placeRowsForSpells() {
    for (uint64_t i = 0; i < kRows; ++i) {
        const double d = static_cast<double>(i);
        setChildRect(rowButtons[i].get(), 0.1282f,
                     static_cast<float>(listTop - (d + 1) * rowHeight), 0.55f,
                     static_cast<float>(listTop - d * rowHeight));
        rowButtons[i]->setHAlign(2);
        rowButtons[i]->setVAlign(1);
    }
}

// Undoes every layout change an opening makes: the spell rows, the guild entry box, the prompt
// rect and the cancel text. The slider goes back to 1.0, so the list restarts at its top. The
// final hide declines any join request still shown. sellSlots is left alone, because addSellSlot
// replaces it when it is called from another panel.
void ShopDialog::reset() {
    shopItems.clear();
    warehouseItems.clear();
    placeRowsDefault();
    amountEntry.setColor(0.0, 0.0, 0.0, 0.0);
    setChildRect(&amountEntry, 0.14f, 0.05f, 0.34f, 0.10f);
    setChildRect(&promptText, 0.10f, 0.25f, 0.90f, 0.83f);
    cancelButton.setText("Cancel");
    spellIds.clear();
    guildMembers.clear();
    repairOffered = false;
    spellCircle = 0;
    hoveredRow = kNoRow;
    firstMember = kNoRow;
    listSlider.setPosition(1.0);
    hideWidgets();
    hide();
}

// Fourteen widgets, in the order the constructor adds them as children.
std::array<LabelGfx*, 14> ShopDialog::panelWidgets() {
    return {&listSlider, &detailText,   &plusButton,   &minusButton, &amountEntry,
            &totalText,  &infoText,     &intelColumn,  &priceColumn, &promptText,
            &buyButton,  &repairButton, &actionButton, &cancelButton};
}

void ShopDialog::hideWidgets() {
    for (auto& row : rowButtons) {
        row->hide();
    }
    for (auto& circle : pageButtons) {
        circle->hide();
    }
    for (LabelGfx* widget : panelWidgets()) {
        widget->hide();
    }
}

// Everything is hidden first, so a builder only shows what its panel needs and no widget from the
// previous panel stays on screen.
void ShopDialog::showPanel() {
    hideWidgets();
    switch (panel) {
        case ShopPanel::Shop: buildShopPanel(); break;
        case ShopPanel::Amount: buildAmountPanel(); break;
        case ShopPanel::Sell: buildSellPanel(); break;
        case ShopPanel::Warehouse: buildWarehousePanel(); break;
        case ShopPanel::SpellShop: buildSpellShopPanel(); break;
        case ShopPanel::Town: buildTownPanel(); break;
        case ShopPanel::GuildMenu: buildGuildMenuPanel(); break;
        case ShopPanel::GuildName: buildGuildNamePanel(); break;
        case ShopPanel::GuildMembers: buildGuildMembersPanel(); break;
        case ShopPanel::GuildDisband: buildGuildDisbandPanel(); break;
        case ShopPanel::GuildWithdraw: buildGuildWithdrawPanel(); break;
        case ShopPanel::GuildJoinRequest: buildGuildJoinRequestPanel(); break;
    }
}

// --- Opening ---

void ShopDialog::openShopPanel() {
    // The list is only requested here; setShopList fills the list when the reply arrives and
    // rebuilds the panel.
    gameScreen->requestShopListKind1();
    reset();
    panel = ShopPanel::Shop;
    // Set after reset, which clears it; of the four shop openings, only this one offers repairs.
    repairOffered = true;
    showPanel();
    show();
}

void ShopDialog::openShopPanelKind2() {
    gameScreen->requestShopListKind2();
    reset();
    panel = ShopPanel::Shop;
    showPanel();
    show();
}

void ShopDialog::openShopPanelKind3() {
    gameScreen->requestShopListKind3();
    reset();
    panel = ShopPanel::Warehouse;
    showPanel();
    show();
}

void ShopDialog::openShopPanelKind4() {
    gameScreen->requestShopListKind4();
    reset();
    // Set after reset, because reset puts back the default row layout.
    placeRowsForSpells();
    panel = ShopPanel::SpellShop;
    showPanel();
    show();
}

void ShopDialog::openTownPanel(uint8_t townByte) {
    // reset does not touch `town`, so storing it first is enough.
    town = townByte;
    reset();
    panel = ShopPanel::Town;
    showPanel();
    show();
}

void ShopDialog::openGuildPanel() {
    reset();
    // Turns the entry box into a wide name field with a visible background; the next reset shrinks
    // it again.
    amountEntry.setColor(0.0, 0.0, 0.0, 0.4);
    setChildRect(&amountEntry, 0.14f, 0.15f, 0.84f, 0.20f);
    panel = ShopPanel::GuildMenu;
    showPanel();
    show();
}

// --- Server data ---

void ShopDialog::setShopList(const AesShopListMsg& list) {
    shopItems.clear();
    // Kind 0 is a generic item and is skipped when createItem returns null; kind 1 is armour; kind
    // 2 is a weapon; any other kind is ignored.
    for (const ShopEntry& entry : list.entries) {
        switch (entry.itemKind) {
            case 0:
                if (auto item = createItem(entry.itemId)) {
                    shopItems.push_back(std::move(item));
                }
                break;
            case 1: {
                auto male = std::make_unique<Armor>(entry.itemId);
                // Shields, footwear and capes have one version for both.
                if (!male->isGenderSpecific()) {
                    shopItems.push_back(std::move(male));
                    break;
                }
                // Armours 3, 4, 5 and 2003 come in the female version only,
                // armour 2 in the male version only.
                const uint16_t id = entry.itemId;
                // Worked through: armour 3 adds only the female copy, armour 2 adds only the male
                // one, and any other gender-specific armour, such as 7, adds both.
                if (id != 3 && id != 4 && id != 5 && id != 2003) {
                    shopItems.push_back(std::move(male));
                }
                if (id != 2) {
                    auto female = std::make_unique<Armor>(entry.itemId);
                    female->setFemaleVersion(true);
                    shopItems.push_back(std::move(female));
                }
                break;
            }
            case 2:
                shopItems.push_back(std::make_unique<Weapon>(entry.itemId));
                break;
            default:
                break;
        }
    }
    listSlider.setPosition(1.0);
    showPanel();
}

void ShopDialog::setWarehouseInventory(const AesWhInventoryMsg& inventory) {
    warehouseItems.clear();
    // At most 256 records are read, so every index fits the uint8_t position. An unreadable record
    // is skipped but keeps its index: if record 1 fails, the rows hold positions 0 and 2.
    const uint64_t n = std::min<uint64_t>(inventory.items.size(), 256);
    for (uint64_t i = 0; i < n; ++i) {
        // The record is copied and rewound, so reading starts at its beginning and the message is
        // left untouched.
        BinaryData record = inventory.items[i];
        record.rewind();
        bool ok = false;
        std::unique_ptr<Item> item = readItem(record, ok);
        if (ok && item != nullptr) {
            warehouseItems.push_back(WarehouseRow{static_cast<uint8_t>(i), std::move(item)});
        }
    }
    listSlider.setPosition(1.0);
    showPanel();
}

void ShopDialog::setSpellList(const AesSpellListMsg& list) {
    spellIds.clear();
    // The set sorts the ids and merges duplicates.
    spellIds.insert(list.spellIds.begin(), list.spellIds.end());
    showPanel();
}

void ShopDialog::setGuildMembers(const AesGuildMembersMsg& members) {
    guildMembers = members.memberNames;
    listSlider.setPosition(1.0);
    showPanel();
}

void ShopDialog::showGuildJoinRequest(const AesJoinGuildRequestMsg& request) {
    // If a request is already shown, reset's hide declines it before the new requester replaces
    // it.
    reset();
    joinRequester = request.requesterName;
    panel = ShopPanel::GuildJoinRequest;
    showPanel();
    show();
}

void ShopDialog::setHeroCape(const AesHeroCapeMsg& cape) {
    // The cape's damage values go to the character dialog; the kill count becomes the cape's price
    // here.
    ui->characterDialog.setChampionCapeBonus(cape.damageFactor, cape.damageBonus);
    setCapePrice(cape.requiredKills);
}

void ShopDialog::setCapePrice(uint16_t price) {
    capePrice = price;
    showPanel();
}

void ShopDialog::addSellSlot(uint8_t bagSlot) {
    // The warehouse and the spell shop ignore drops.
    if (panel == ShopPanel::Warehouse || panel == ShopPanel::SpellShop) {
        return;
    }
    // The drop replaces a shown join request by the sell list, as it does
    // every other panel: the request is declined first, never left open.
    declineShownJoinRequest();
    const Item* held = player().getBagItem(bagSlot);
    SellSlot slot{bagSlot, held != nullptr ? held->clone() : nullptr};
    // On the Sell panel a slot is added once, and only while fewer than 10 are listed: with slots
    // 4 and 7 listed, dropping 4 again does nothing. From any other panel the drop starts a new
    // list holding only this slot.
    if (panel == ShopPanel::Sell) {
        const bool listed = std::any_of(sellSlots.begin(), sellSlots.end(),
                                        [&](const SellSlot& s) { return s.bagSlot == bagSlot; });
        if (!listed && sellSlots.size() < kMaxSellSlots) {
            sellSlots.push_back(std::move(slot));
        }
    } else {
        sellSlots.clear();
        sellSlots.push_back(std::move(slot));
    }
    panel = ShopPanel::Sell;
    showPanel();
}

// --- Frame, pointer and keys ---

// One value for the whole program, as the shop panel has always compared
// it: a second dialog would share it.
static uint64_t lastRepairTotal = 0;

void ShopDialog::update() {
    if (hidden) {
        return;
    }
    const auto known = static_cast<uint16_t>(player().knownSpellCount());
    // listPosition holds what the last list build saw, so any slider movement differs from it and
    // triggers a rebuild; so does learning a spell.
    if (1.0 - listSlider.position != listPosition || known != knownSpellCount) {
        knownSpellCount = known;
        showPanel();
    }
    if (panel == ShopPanel::Shop) {
        // The shop panel rebuilds only when the repair total changes, and then remembers the new
        // total.
        const uint64_t total = player().getRepairTotal();
        if (total != lastRepairTotal) {
            buildShopPanel();
            lastRepairTotal = total;
        }
    } else if (panel == ShopPanel::Amount) {
        // Rebuilt every frame, keeping the total in step with the entry box.
        buildAmountPanel();
    } else if (panel == ShopPanel::Sell && dropChangedSellSlots()) {
        showPanel();
    }
}

bool ShopDialog::mouseMove(MouseState& mouse) {
    // Hover is tracked only while the pointer is over the dialog and outside the Amount panel; a
    // pointer over no row leaves hoveredRow at kNoRow.
    const int id = pickedId();
    if (panel != ShopPanel::Amount && isPicked(id)) {
        infoText.setText("");
        hoveredRow = kNoRow;
        for (uint64_t i = 0; i < kRows; ++i) {
            if (rowButtons[i]->isPicked(id)) {
                hoveredRow = i;
            }
        }
        if (panel == ShopPanel::Warehouse && hoveredRow < kRows) {
            // listFirstForClick reads the same window the last build showed without changing
            // listPosition or the wheel step.
            const uint64_t entry = listFirstForClick(warehouseItems.size()) + hoveredRow;
            if (entry < warehouseItems.size()) {
                infoText.setText(warehouseItems[entry].item->getDescription());
            }
        }
        // The rebuild lets colourRow highlight the new hovered row.
        showPanel();
    }
    return DialogGfx::mouseMove(mouse);
}

bool ShopDialog::mouseWheel(MouseState& mouse, int notches) {
    if (panel != ShopPanel::SpellShop) {
        return DialogGfx::mouseWheel(mouse, notches);
    }
    // In the spell shop the wheel moves between circles instead of scrolling, limited to 0..9, and
    // the event counts as handled.
    if (notches > 0 && spellCircle < kCircles - 1) {
        ++spellCircle;
    } else if (notches < 0 && spellCircle > 0) {
        --spellCircle;
    }
    showPanel();
    return true;
}

void ShopDialog::keyDown(uint64_t key, KeyState& keys) {
    if (panel == ShopPanel::Amount) {
        // Only the two typing panels pass keys to the entry box, and each rebuilds itself so the
        // total or name follows the text.
        amountEntry.keyDown(key, keys);
        buildAmountPanel();
    } else if (panel == ShopPanel::GuildName) {
        amountEntry.keyDown(key, keys);
        buildGuildNamePanel();
    }
}

void ShopDialog::charTyped(char c, KeyState& keys) {
    if (panel == ShopPanel::Amount) {
        amountEntry.charTyped(c, keys);
        buildAmountPanel();
    } else if (panel == ShopPanel::GuildName) {
        amountEntry.charTyped(c, keys);
        buildGuildNamePanel();
    }
}

// --- List windows ---

uint64_t ShopDialog::listWindowFirst(uint64_t n) {
    // Records the position used, which update compares against on each frame.
    listPosition = 1.0 - listSlider.position;
    if (n <= kRows) {
        return 0;
    }
    // One notch is just over one entry of the range: for n = 20 the step is 1/8 + 0.001.
    listSlider.wheelStep = 1.0 / static_cast<double>(n - kRows) + 0.001;
    return listFirstForClick(n);
}

uint64_t ShopDialog::listFirstForClick(uint64_t n) const {
    if (n <= kRows) {
        return 0;
    }
    const auto span = static_cast<uint16_t>(n - kRows);
    // Truncated: for n = 20, listPosition 0.5 gives 4 (rows 4 to 15), and 1.0 gives 8, the last
    // full window (rows 8 to 19).
    return static_cast<uint16_t>(static_cast<double>(span) * listPosition);
}

void ShopDialog::colourRow(uint64_t row) {
    if (row == hoveredRow) {
        // The hovered row gets a lighter brown; every other row keeps the normal colour.
        rowButtons[row]->text->setColor(0.52, 0.29, 0.1, 1.0);
    } else {
        setBrownText(*rowButtons[row]);
    }
}

uint64_t ShopDialog::rowOf(const LabelGfx* child) const {
    for (uint64_t i = 0; i < kRows; ++i) {
        if (rowButtons[i].get() == child) {
            return i;
        }
    }
    // kRows (equal to kNoRow) means the child is no row; circleOf likewise returns kCircles.
    return kRows;
}

uint64_t ShopDialog::circleOf(const LabelGfx* child) const {
    for (uint64_t i = 0; i < kCircles; ++i) {
        if (pageButtons[i].get() == child) {
            return i;
        }
    }
    return kCircles;
}

// --- Clicks: the transition table, one handler a panel ---

void ShopDialog::onChildClicked(LabelGfx* child) {
    // The panel's click handler: the transition table's rows of that panel.
    switch (panel) {
        case ShopPanel::Shop: clickShop(child); break;
        case ShopPanel::Amount: clickAmount(child); break;
        case ShopPanel::Sell: clickSell(child); break;
        case ShopPanel::Warehouse: clickWarehouse(child); break;
        case ShopPanel::SpellShop: clickSpellShop(child); break;
        case ShopPanel::Town: clickTown(child); break;
        case ShopPanel::GuildMenu: clickGuildMenu(child); break;
        case ShopPanel::GuildName: clickGuildName(child); break;
        case ShopPanel::GuildMembers: clickGuildMembers(child); break;
        // Disbanding and withdrawing share one confirm handler.
        case ShopPanel::GuildDisband:
        case ShopPanel::GuildWithdraw: clickGuildConfirm(child); break;
        case ShopPanel::GuildJoinRequest: clickGuildJoinRequest(child); break;
    }
}
