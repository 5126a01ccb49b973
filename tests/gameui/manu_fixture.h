#pragma once

// The crafting and upgrade dialogs' fixture: the headless interface in the
// world, the clock past the action step's first pacing times, and helpers
// that stock the bag and pick a list row as the picking pass would.

#include <gtest/gtest.h>

#include <cstdint>

#include "gameui/ui_fixture.h"
#include "ui/item_list_gfx.h"
#include "world/item.h"
#include "world/player.h"

// Object ids the tests give the dialogs and list rows (GL would).
inline constexpr int kManuId = 6000;
inline constexpr int kAlchemyId = 6001;
inline constexpr int kUpgradeId = 6002;
inline constexpr int kFirstRowId = 6100;

class CraftingDialogTest : public InWorldUiTest {
protected:
    void SetUp() override {
        InWorldUiTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // Every pacing time of the action step starts at 0.
        advance(1.0);
        screen().manuDialog.setObjId(kManuId);
        screen().alchemyDialog.setObjId(kAlchemyId);
        screen().upgradeDialog.setObjId(kUpgradeId);
    }

public:

    // n units of the item, one at a time so that single-unit items take a
    // slot each; the slot the first of them went to.
    uint8_t stock(int32_t itemId, int n) {
        const Item unit(itemId);
        for (int i = 0; i < n; ++i) {
            EXPECT_TRUE(game->player.addToBag(unit));
        }
        return game->player.findInBag(unit);
    }

    // A click on a list's row for that entry: the list scrolled to show it,
    // the pointer on its row widget.
    void clickRow(DialogGfx& dialog, ItemListGfx& list, uint64_t entry) {
        const uint64_t spare = list.rowCount() - list.visibleRows;
        list.setPosition(entry >= spare ? 0.0
                                        : 1.0 - (static_cast<double>(entry) + 0.5) /
                                                    static_cast<double>(spare));
        uint64_t first = 0;
        int64_t last = -1;
        list.rowWindow(first, last);
        ASSERT_GE(entry, first);
        ButtonGfx& row = *list.rowWidgets[entry - first];
        for (uint64_t i = 0; i < list.visibleRows; ++i) {
            list.rowWidgets[i]->setObjId(kFirstRowId + static_cast<int>(i));
        }
        pointAt(row.getObjId());
        dialog.onChildClicked(&row);
        pointAt(ShaderMgr::kMaxObjId + 1);
    }
};
