#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ui/button_gfx.h"
#include "ui/dialog_gfx.h"
#include "ui/slider_end_gfx.h"
#include "ui/text_block_gfx.h"
#include "ui/text_entry_box_gfx.h"
#include "world/item.h"
#include "world/item_icon.h"

class AesGuildMembersMsg;
class AesHeroCapeMsg;
class AesJoinGuildRequestMsg;
class AesShopListMsg;
class AesSpellListMsg;
class AesWhInventoryMsg;
class GameScreen;
class GameUiScreen;
class Player;
struct MouseState;

// The panels of the shop dialog, the value of its `panel`. The enumerator
// Town may share its name with the town byte's type, which is harmless in a
// scoped enumeration.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
enum class ShopPanel : uint8_t {
    Shop = 0,
    Amount = 1,
    Sell = 2,
    Warehouse = 3,
    SpellShop = 4,
    Town = 5,
    GuildMenu = 6,
    GuildName = 7,
    GuildMembers = 8,
    GuildDisband = 9,
    GuildWithdraw = 10,
    GuildJoinRequest = 11,
};
#pragma GCC diagnostic pop

// A bag slot chosen for sale with a copy of what it held then: a slot whose
// item changed since (used, grown, moved, dropped) leaves the list unsold.
struct SellSlot {
    uint8_t bagSlot = 50;
    std::unique_ptr<Item> copy;
};

// A warehouse entry shown in the list with its position in the inventory
// message: a withdrawal names that position, so an unreadable record before
// it cannot shift the request onto another entry.
struct WarehouseRow {
    uint8_t position = 0;
    std::unique_ptr<Item> item;
};

// The largest purchase count: the request carries it in 16 bits.
inline constexpr uint64_t kMaxPurchaseCount = 65535;

// ceil(amount x unit) as a whole number of gold; 0 for a result that is not
// a number or not above 0, the largest value beyond 64 bits.
[[nodiscard]] uint64_t purchaseCost(uint64_t amount, double unit);

// The window a shopkeeper-like NPC opens: one dialog whose fixed widgets are
// rearranged into twelve panels (buying, the amount of a purchase, selling,
// the warehouse, the spell shop, the town official and six guild panels).
// The interface screen forwards NPC clicks, server lists, frames and typed
// keys to it. Main thread only.
class ShopDialog : public DialogGfx {
public:
    static constexpr uint64_t kRows = 12;
    static constexpr uint64_t kCircles = 10;
    // hoveredRow and firstMember when no row is meant.
    static constexpr uint64_t kNoRow = 12;
    static constexpr uint64_t kMaxSellSlots = 10;
    static constexpr uint16_t kDefaultCapePrice = 9999;

    ShopDialog(GameScreen* gameScreen, GameUiScreen* ui, Camera* camera, GlWindow* window);
    ~ShopDialog() override;
    void initialize() override;
    void draw() override;
    // Declines a join request shown in panel GuildJoinRequest (once: the
    // panel is left), then hides.
    void hide() override;
    void keyDown(uint64_t key, KeyState& keys) override;
    void charTyped(char c, KeyState& keys) override;
    bool mouseMove(MouseState& mouse) override;
    bool mouseWheel(MouseState& mouse, int notches) override;
    void onChildClicked(LabelGfx* child) override;

    // Empties the lists, restores the moved widgets and hides everything.
    void reset();
    // The frame step while shown: follows the slider, the known spells and
    // the repair total.
    void update();
    void openShopPanel();
    void openShopPanelKind2();
    void openShopPanelKind3();
    void openShopPanelKind4();
    void openTownPanel(uint8_t townByte);
    void openGuildPanel();
    void setShopList(const AesShopListMsg& list);
    void setWarehouseInventory(const AesWhInventoryMsg& inventory);
    void setSpellList(const AesSpellListMsg& list);
    void setGuildMembers(const AesGuildMembersMsg& members);
    void showGuildJoinRequest(const AesJoinGuildRequestMsg& request);
    void setHeroCape(const AesHeroCapeMsg& cape);
    void setCapePrice(uint16_t price);
    // A bag item dropped onto the dialog outside the warehouse.
    void addSellSlot(uint8_t bagSlot);
    // Hides every row, circle button and panel widget, then builds `panel`.
    void showPanel();

    // The panel takes typed characters and keys.
    [[nodiscard]] bool takesTyping() const {
        return !hidden && (panel == ShopPanel::Amount || panel == ShopPanel::GuildName);
    }
    // The spells of the shown circle, ascending.
    [[nodiscard]] std::vector<uint16_t> circleSpells() const;

    // --- Members, in declaration order ---
    GameScreen* gameScreen;
    GameUiScreen* ui;
    std::array<std::unique_ptr<ButtonGfx>, kRows> rowButtons;
    std::array<std::unique_ptr<ButtonGfx>, kCircles> pageButtons;
    SliderEndGfx listSlider;
    // 1 minus the slider position the list panel was last built with.
    double listPosition = 0.0;
    uint16_t knownSpellCount = 0;
    std::vector<std::unique_ptr<Item>> shopItems;
    std::vector<WarehouseRow> warehouseItems;
    std::vector<SellSlot> sellSlots;
    std::set<uint16_t> spellIds;
    ShopPanel panel = ShopPanel::Shop;
    bool repairOffered = false;
    // Shown circle minus one, 0..9.
    uint64_t spellCircle = 0;
    uint64_t hoveredRow = kNoRow;
    uint64_t firstMember = kNoRow;
    Item2dGfx itemIcons;
    ButtonGfx plusButton;
    ButtonGfx minusButton;
    TextEntryBoxGfx amountEntry;
    TextBlockGfx detailText;
    TextBlockGfx totalText;
    TextBlockGfx infoText;
    TextBlockGfx intelColumn;
    TextBlockGfx priceColumn;
    TextBlockGfx promptText;
    ButtonGfx buyButton;
    ButtonGfx repairButton;
    ButtonGfx actionButton;
    ButtonGfx cancelButton;
    std::unique_ptr<Item> selectedItem;
    double listTop = 0.83;
    double listBottom = 0.25;
    double rowHeight = (0.83 - 0.25) / 12.0;
    int town = 0;
    std::string joinRequester;
    std::vector<std::string> guildMembers;
    uint16_t capePrice = kDefaultCapePrice;

private:
    // The normal dialog text colour.
    static void setBrownText(LabelGfx& widget);
    [[nodiscard]] Player& player() const;
    // The widgets the panels share, in child order (after them the rows and
    // the circle buttons).
    [[nodiscard]] std::array<LabelGfx*, 14> panelWidgets();
    // Every row, circle button and panel widget.
    void hideWidgets();
    // The first entry of a list window over n entries; sets the wheel step.
    uint64_t listWindowFirst(uint64_t n);
    [[nodiscard]] uint64_t listFirstForClick(uint64_t n) const;
    void colourRow(uint64_t row);
    void placeRowsDefault();
    void placeRowsForSpells();
    // The entry box read as a 32-bit signed number; false when it is none.
    [[nodiscard]] bool readAmount(int32_t& amount) const;

    void buildShopPanel();
    void buildAmountPanel();
    void buildSellPanel();
    void buildWarehousePanel();
    void buildSpellShopPanel();
    void buildTownPanel();
    void buildGuildMenuPanel();
    void buildGuildNamePanel();
    void buildGuildMembersPanel();
    void buildGuildDisbandPanel();
    void buildGuildWithdrawPanel();
    void buildGuildJoinRequestPanel();
    void placeAmountIcon();

    void clickShop(LabelGfx* child);
    void clickAmount(LabelGfx* child);
    void clickSell(LabelGfx* child);
    void clickWarehouse(LabelGfx* child);
    void clickSpellShop(LabelGfx* child);
    void clickTown(LabelGfx* child);
    void clickGuildMenu(LabelGfx* child);
    void clickGuildName(LabelGfx* child);
    void clickGuildMembers(LabelGfx* child);
    void clickGuildConfirm(LabelGfx* child);
    void clickGuildJoinRequest(LabelGfx* child);
    void purchase();
    void sellListed();
    // Takes every slot whose item changed since it was listed off the sell
    // list; true when one went.
    bool dropChangedSellSlots();
    // Declines a join request the shown dialog asks (once: the panel is
    // left for GuildMenu).
    void declineShownJoinRequest();
    // The row index of a child, or kRows when it is none.
    [[nodiscard]] uint64_t rowOf(const LabelGfx* child) const;
    [[nodiscard]] uint64_t circleOf(const LabelGfx* child) const;
};
