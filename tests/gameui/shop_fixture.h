#pragma once

// The shop dialog on the headless interface: the own player in the world,
// the dialog reached through the interface screen, clicks delivered as the
// dialog's base class delivers them, and the shop family's request gate
// opened by moving the manual clock.

#include <cmath>
#include <string>
#include <vector>

#include "core/utilities.h"
#include "gameui/ui_fixture.h"
#include "net/msg/guild_msgs.h"
#include "net/msg/shop_msgs.h"
#include "world/gold.h"

class ShopTest : public InWorldUiTest {
public:
    ShopDialog& shop() { return screen().shopDialog; }
    Player& me() { return game->player; }
    ButtonGfx& row(size_t i) { return *shop().rowButtons.at(i); }
    void click(LabelGfx& widget) { shop().onChildClicked(&widget); }
    void clickRow(size_t i) { click(row(i)); }

    // Past the longest hold of the shop family's gate.
    void openGate() { advance(1.0); }

    void giveGold(uint64_t amount) { ASSERT_TRUE(me().addToBag(Gold(amount))); }

    // The texts of the shown rows, top first.
    std::vector<std::string> shownRows() {
        std::vector<std::string> texts;
        for (auto& button : shop().rowButtons) {
            if (!button->hidden) {
                texts.push_back(button->getText());
            }
        }
        return texts;
    }

    // A shop of n ordinary items, all of one id, opened and listed.
    void openShopOf(const std::vector<ShopEntry>& entries) {
        shop().openShopPanelKind2();
        shop().setShopList(AesShopListMsg(entries));
        openGate();
    }

    void typeAmount(const std::string& text) {
        KeyState keys;
        shop().amountEntry.setText("");
        for (const char c : text) {
            shop().charTyped(c, keys);
        }
    }
};

// Whether the text colour of a widget is the one given.
inline bool textColourIs(const LabelGfx& widget, double r, double g, double b) {
    const ColorRgba& c = widget.text->color;
    auto near = [](float x, double y) { return std::abs(static_cast<double>(x) - y) < 1e-6; };
    return near(c.r, r) && near(c.g, g) && near(c.b, b);
}
