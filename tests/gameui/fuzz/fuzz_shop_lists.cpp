// The shop dialog's lists from the server, from their bytes to its panels.
//
// Input: one byte naming the message type (the seeds of fuzz_messages have
// this form), then the payload: a shop list, a warehouse inventory, a spell
// list, a guild member list, a join request or the champion's cape offer;
// any other type is skipped. A payload that unpacks is applied to the shop
// dialog of one interface kept for the whole run, in the panel it feeds,
// as the message pump applies it; the list is then scrolled to its end and
// every row clicked. Properties: a shop lists at most two items an entry;
// warehouse rows keep ascending positions inside the message; at most 12
// rows show; a clicked shop row is the item chosen for purchase.
#include <cstdint>
#include <string>

#include "gameui/fuzz/headless_interface.h"
#include "net/msg/connection_msgs.h"
#include "net/msg/equipment_msgs.h"
#include "net/msg/guild_msgs.h"
#include "net/msg/shop_msgs.h"
#include "net/msg_type.h"
#include "support/fuzz/fuzz_check.h"

namespace {

// The shop dialog of the interface kept for the whole run, in its place.
ShopDialog& shopDialog() {
    GameUiScreen& ui = headlessInterface();
    ui.shopDialog.setRect(0.325f, 0.15f, 0.675f, 0.905f);
    return ui.shopDialog;
}

template <typename M>
bool unpacked(uint32_t type, const uint8_t* data, size_t size, M& msg) {
    BinaryData record(type, size, data);
    return msg.unpack(record);
}

uint64_t shownRows(const ShopDialog& shop) {
    uint64_t shown = 0;
    for (const auto& row : shop.rowButtons) {
        shown += row->hidden ? 0 : 1;
    }
    return shown;
}

// Scrolls to the end and clicks every row, coming back to the panel after
// each click that left it.
void clickEveryRow(ShopDialog& shop) {
    const ShopPanel listed = shop.panel;
    shop.listSlider.setPosition(0.0);
    shop.update();
    FUZZ_CHECK(shownRows(shop) <= ShopDialog::kRows);
    for (auto& row : shop.rowButtons) {
        if (row->hidden) {
            continue;
        }
        shop.onChildClicked(row.get());
        if (listed == ShopPanel::Shop) {
            FUZZ_CHECK(shop.panel == ShopPanel::Amount && shop.selectedItem != nullptr);
            shop.update();
            shop.onChildClicked(&shop.cancelButton);
        }
        shop.panel = listed;
        shop.showPanel();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    ShopDialog& shop = shopDialog();
    const uint32_t type = data[0];
    ++data;
    --size;
    switch (type) {
        case TYPE_AES_SHOP_LIST: {
            AesShopListMsg list;
            if (!unpacked(type, data, size, list)) {
                return 0;
            }
            shop.openShopPanel();
            shop.setShopList(list);
            FUZZ_CHECK(shop.shopItems.size() <= 2 * list.entries.size());
            clickEveryRow(shop);
            break;
        }
        case TYPE_AES_WH_INVENTORY: {
            AesWhInventoryMsg inventory;
            if (!unpacked(type, data, size, inventory)) {
                return 0;
            }
            shop.openShopPanelKind3();
            shop.setWarehouseInventory(inventory);
            int64_t last = -1;
            for (const WarehouseRow& row : shop.warehouseItems) {
                FUZZ_CHECK(row.position > last && row.position < inventory.items.size());
                FUZZ_CHECK(row.item != nullptr);
                last = row.position;
            }
            clickEveryRow(shop);
            break;
        }
        case TYPE_AES_SPELL_LIST: {
            AesSpellListMsg list;
            if (!unpacked(type, data, size, list)) {
                return 0;
            }
            shop.openShopPanelKind4();
            shop.setSpellList(list);
            for (uint64_t circle = 0; circle < ShopDialog::kCircles; ++circle) {
                shop.onChildClicked(shop.pageButtons[circle].get());
                clickEveryRow(shop);
            }
            break;
        }
        case TYPE_AES_GUILD_MEMBERS: {
            AesGuildMembersMsg members;
            if (!unpacked(type, data, size, members)) {
                return 0;
            }
            shop.openGuildPanel();
            shop.panel = ShopPanel::GuildMembers;
            shop.setGuildMembers(members);
            clickEveryRow(shop);
            break;
        }
        case TYPE_AES_JOIN_GUILD_REQUEST: {
            AesJoinGuildRequestMsg request;
            if (!unpacked(type, data, size, request)) {
                return 0;
            }
            shop.showGuildJoinRequest(request);
            FUZZ_CHECK(shop.panel == ShopPanel::GuildJoinRequest && !shop.hidden);
            shop.hide();
            FUZZ_CHECK(shop.panel == ShopPanel::GuildMenu);
            break;
        }
        case TYPE_AES_HERO_CAPE: {
            AesHeroCapeMsg cape;
            if (!unpacked(type, data, size, cape)) {
                return 0;
            }
            shop.openTownPanel(static_cast<uint8_t>(cape.damageBonus));
            shop.setHeroCape(cape);
            FUZZ_CHECK(shop.capePrice == cape.requiredKills);
            clickEveryRow(shop);
            break;
        }
        default:
            break;
    }
    return 0;
}
