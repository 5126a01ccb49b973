// The trade status from the server, from its bytes to the trade dialog.
//
// Input: the payload of one trade status record (type 137). A payload that
// unpacks is applied to the trade dialog of one interface kept for the
// whole run, as the message pump applies it; then every row is hovered in
// turn. Properties: a closed trade hides the dialog and keeps no icon; an
// open one shows it with at most as many items a side as records; a row
// shows its item's number first or nothing; at most one icon is placed.
#include <cstdint>
#include <string>

#include "gameui/fuzz/headless_interface.h"
#include "net/msg/item_msgs.h"
#include "net/msg_type.h"
#include "support/fuzz/fuzz_check.h"

namespace {

// The trade dialog of the interface kept for the whole run (a closed trade
// plays a sound).
TradeDialog& tradeDialog() {
    GameUiScreen& ui = headlessInterface();
    ui.tradeDialog.setRect(0.1f, 0.1f, 0.9f, 0.9f);
    return ui.tradeDialog;
}

// Empty, or the row's item number and a colon first.
bool rowTextFits(const std::string& text, int64_t number) {
    const std::string prefix = std::to_string(number) + ":";
    return text.empty() || text.rfind(prefix, 0) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TradeDialog& trade = tradeDialog();
    BinaryData record(TYPE_AES_TRADE_STATUS, size, data);
    AesTradeStatusMsg status;
    if (!status.unpack(record)) {
        return 0;
    }
    trade.applyStatus(status);
    if (status.closed) {
        FUZZ_CHECK(trade.hidden);
        FUZZ_CHECK(trade.iconDrawer.getDrawCount() == 0);
        return 0;
    }
    FUZZ_CHECK(!trade.hidden);
    FUZZ_CHECK(trade.leftItems.size() <= status.leftItems.size());
    FUZZ_CHECK(trade.rightItems.size() <= status.rightItems.size());
    for (int64_t hovered = -1; hovered < 2 * TradeDialog::kRightRowBase; ++hovered) {
        trade.hoveredRow = hovered;
        trade.refresh();
        FUZZ_CHECK(trade.iconDrawer.getDrawCount() <= 1);
        for (size_t i = 0; i < TradeDialog::kRows; ++i) {
            // Scrolled to the top, row i shows item i + 1.
            FUZZ_CHECK(rowTextFits(trade.leftRows[i]->getText(), static_cast<int64_t>(i) + 1));
            FUZZ_CHECK(rowTextFits(trade.rightRows[i]->getText(), static_cast<int64_t>(i) + 1));
        }
    }
    return 0;
}
