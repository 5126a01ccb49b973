// The bag dialog on a headless interface in the world: icons placed from the
// player's bag, drags that stack and stagger, multi-equip, targets, the
// ".bagcfg" reader and file, and where a bag item dropped outside goes.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "core/config_mgr.h"
#include "core/file_utils.h"
#include "gameui/bag_character_fixture.h"
#include "gameui/bag_dialog.h"
#include "gameui/bytes_read.h"
#include "net/msg/equipment_msgs.h"
#include "platform/window/virtual_keys.h"
#include "support/common/no_new_handles.h"
#include "world/armor.h"
#include "world/item.h"
#include "world/item_info.h"
#include "world/npc.h"
#include "world/player.h"
#include "world/weapon.h"

namespace {

// Object ids the test gives the bag's icon widgets and the character dialog
// (GL would).
constexpr int kFirstIconId = 5100;
// Icon ids run from 5100 to 5149 for the 50 slots, so this id for the character dialog can never
// be taken for an icon.
constexpr int kCharacterId = 5300;

// The default grid place of a slot.
BagIconPosition gridPlace(uint64_t slot, uint8_t order) {
    // Ten columns span x from 0.25 to 0.38 in nine equal steps, and rows step by a quarter of
    // 0.19, so slots 0 to 49 fill five rows from 0.59 to 0.78. For slot 23, column 3 gives x =
    // 0.25 + 3 × 0.13 / 9 ≈ 0.2933, and row 2 gives y = 0.59 + 2 × 0.0475 = 0.685; the sums are
    // done in double and then cast to float.
    const double minX = 0.25, minY = 0.59, maxX = 0.38, maxY = 0.78;
    return {static_cast<float>(minX + static_cast<double>(slot % 10) * (maxX - minX) / 9.0),
            static_cast<float>(minY + static_cast<double>(slot / 10) * (maxY - minY) * 0.25),
            order};
}

// A ".bagcfg" image of a layout with one record changed by the case.
std::string bagFile(const BagLayout& layout) {
    // The file cases start from this encoding and then patch its bytes, so each bad file differs
    // from a well-formed one only where the case says.
    return writeBagConfig(layout);
}

// Each slot sits on its grid place with an order equal to its index, so the orders run 0..49 in
// slot order.
BagLayout gridLayout() {
    BagLayout layout{};
    for (uint64_t i = 0; i < 50; ++i) {
        layout[i] = gridPlace(i, static_cast<uint8_t>(i));
    }
    return layout;
}

// Each order must be below 50 and may appear only once; for a layout of 50 entries, that leaves
// exactly the orders 0..49.
bool isPermutation(const BagLayout& layout) {
    std::array<bool, 50> seen{};
    for (const BagIconPosition& p : layout) {
        if (p.order >= 50 || seen[p.order]) {
            return false;
        }
        seen[p.order] = true;
    }
    return true;
}

}  // namespace

class BagDialogTest : public BagCharacterTest {
protected:
    // Each icon widget gets its id and the character dialog gets its own, so pointAt can name what
    // lies under the cursor; the bag is then shown for every test.
    void SetUp() override {
        BagCharacterTest::SetUp();
        // GoogleTest still runs the rest of a derived SetUp after a fatal failure in the base
        // SetUp, so this returns before the screen is touched.
        if (HasFatalFailure()) {
            return;
        }
        BagDialog& b = bag();
        for (uint64_t k = 0; k < 50; ++k) {
            b.icons[k]->setObjId(kFirstIconId + static_cast<int>(k));
        }
        screen().characterDialog.setObjId(kCharacterId);
        b.show();
    }

public:
    BagDialog& bag() { return screen().bagDialog; }
    // Icon widgets are numbered by draw order, not by slot, so a slot's id follows its current
    // order. After a slot moves to the front, its id becomes 5149.
    int iconIdOf(uint64_t slot) { return kFirstIconId + bag().positions[slot].order; }
    void put(const Item& item) { ASSERT_TRUE(game->player.addToBag(item)); }

    // A press on the slot's icon at (x, y) and a release over the bag at
    // (x + dx, y + dy) with the keys held.
    void dragWithin(uint64_t slot, int dx, int dy, bool shift, bool ctrl, bool alt) {
        // The press lands on the slot's icon at (700, 300) and starts the drag.
        pointAt(iconIdOf(slot));
        MouseState press = mouseAt(700, 300, true);
        ASSERT_TRUE(bag().mouseDown(press));
        // The modifiers are held only between press and release, so only the release sees them;
        // clearing them afterwards means later steps run with no keys held.
        window.keys[vk::Shift] = shift;
        window.keys[vk::Control] = ctrl;
        window.keys[vk::Menu] = alt;
        // The release is over the bag itself, so the drop moves icons inside the bag rather than
        // taking a drop route outside it.
        pointAt(kBagId);
        MouseState release = mouseAt(700 + dx, 300 + dy, false);
        bag().mouseUp(release);
        window.keys = KeyState{};
    }

    // The slot's centre moved by window pixels, as dialog fractions.
    BagIconPosition movedBy(const BagIconPosition& from, double dx, double dy, double k,
                            bool stagger) {
        const BagDialog& b = bag();
        const double w = camera.viewportWidth;
        const double h = camera.viewportHeight;
        // The pixel offset is divided by the dialog's width in pixels to give a dialog fraction.
        // With a dialog 500 pixels wide, dx = 30 adds 0.06. The k-th moved slot is also offset by
        // k × 0.015 when staggered.
        const double x = from.x + dx / ((b.x1 - b.x0) * w) + (stagger ? k * 0.015 : 0.0);
        // Window y grows downward while dialog y grows upward, so dy is subtracted. The stagger is
        // added before clamping, so slots pushed past the top all end at 1.0 in y.
        const double y = from.y - dy / ((b.y1 - b.y0) * h) + (stagger ? k * 0.030 : 0.0);
        return {static_cast<float>(std::clamp(x, 0.0, 1.0)),
                static_cast<float>(std::clamp(y, 0.0, 1.0)), 0};
    }
};

TEST_F(BagDialogTest, placesANewItemAtItsGridPlaceInFrontAndKeepsItThere) {
    put(*createItem(3));
    bag().update();
    // The first copy after world entry places nothing: the file's places stay.
    EXPECT_EQ(bag().positions[0], gridPlace(0, 0));
    // Slot 1 is given an off-grid place and order first, which shows that filling a slot puts it
    // back on its grid place and in front, whatever it held before.
    bag().positions[1] = {0.9f, 0.1f, 1};
    put(*createItem(4));
    bag().update();
    EXPECT_EQ(bag().positions[1], gridPlace(1, 49));
    EXPECT_EQ(bag().positions[0].order, 0);
    // Once a slot holds an item, later updates leave its place alone, so a hand-moved icon stays
    // put.
    bag().positions[1].x = 0.5f;
    bag().update();
    EXPECT_FLOAT_EQ(bag().positions[1].x, 0.5f);
    EXPECT_FALSE(bag().iconOf(1).hidden);
    EXPECT_TRUE(bag().iconOf(2).hidden);
}

TEST_F(BagDialogTest, hidesEquippedItemsAndTintsThePendingUse) {
    put(Armor(4001));
    std::unique_ptr<Item> potions = createItem(3);
    potions->setCount(20);
    put(*potions);
    // Bag slot 0 is listed as worn, and slot 1 is marked as the use awaiting a reply; the first is
    // hidden and the second is drawn at half alpha.
    game->player.equipment[0] = 0;
    game->consumeSlot = 1;
    bag().update();
    EXPECT_TRUE(bag().iconOf(0).hidden);
    EXPECT_FALSE(bag().iconOf(1).hidden);
    EXPECT_FLOAT_EQ(bag().iconOf(1).color.a, 0.5f);
    // The count follows three line breaks, which puts it below the icon's other text.
    EXPECT_EQ(bag().iconOf(1).getText(), "\n\n\n20");
}

struct CountCase {
    const char* name;
    int items;
    std::string text;
    std::array<float, 4> tint;
};

void PrintTo(const CountCase& c, std::ostream* out) {
    *out << c.name;
}

class BagDialogCount : public BagDialogTest, public ::testing::WithParamInterface<CountCase> {};

// The cases pin the fill thresholds: 44 items keep the grey tint, 45 turn it to (0.5, 0.25, 0),
// and a full bag of 50 turns it red with alpha 0.3.
TEST_P(BagDialogCount, tintsTheSlotCountByFill) {
    const CountCase& c = GetParam();
    for (int i = 0; i < c.items; ++i) {
        // Items are written straight into the slots without addToBag, so only how many slots are
        // filled matters here.
        game->player.bag[static_cast<size_t>(i)] = createItem(3);
    }
    bag().update();
    EXPECT_EQ(bag().countLabel.getText(), c.text);
    const ColorRgba& tint = bag().countLabel.color;
    EXPECT_EQ((std::array<float, 4>{tint.r, tint.g, tint.b, tint.a}), c.tint);
}

// caseName and PrintTo both use the case's name, so failures and test names show "fortyFive"
// rather than a byte dump.
INSTANTIATE_TEST_SUITE_P(
    BagDialog, BagDialogCount,
    ::testing::Values(CountCase{"twelve", 12, "12/50", {0.5f, 0.5f, 0.5f, 0.5f}},
                      CountCase{"fortyFour", 44, "44/50", {0.5f, 0.5f, 0.5f, 0.5f}},
                      CountCase{"fortyFive", 45, "45/50", {0.5f, 0.25f, 0.0f, 0.5f}},
                      CountCase{"full", 50, "50/50", {0.8f, 0.0f, 0.0f, 0.3f}}),
    caseName<CountCase>);

struct DragCase {
    const char* name;
    bool shift, ctrl, alt;
    int dx, dy;
    // Slots moved, in set order; the dragged one is slot 1.
    std::vector<uint64_t> moved;
    bool stagger;
};

void PrintTo(const DragCase& c, std::ostream* out) {
    *out << c.name;
}

class BagDialogDrag : public BagDialogTest, public ::testing::WithParamInterface<DragCase> {};

// Three armour pieces of one kind are in slots 0, 1 and 3, with a potion in slot 2.
TEST_P(BagDialogDrag, movesTheDraggedItemOrItsKind) {
    const DragCase& c = GetParam();
    // Three pieces of one kind in slots 0, 1 and 3, a potion between them.
    put(Armor(4001));
    put(Armor(4001));
    put(*createItem(3));
    put(Armor(4001));
    bag().update();
    const BagLayout before = bag().positions;
    dragWithin(1, c.dx, c.dy, c.shift, c.ctrl, c.alt);
    const BagLayout& after = bag().positions;
    // A drop only reorders slots: the orders must still form a permutation.
    EXPECT_TRUE(isPermutation(after));
    // A release always ends the drag, whatever keys were held.
    EXPECT_EQ(bag().draggedSlot, -1);
    for (uint64_t slot = 0; slot < 4; ++slot) {
        const auto at = std::find(c.moved.begin(), c.moved.end(), slot);
        if (at == c.moved.end()) {
            EXPECT_FLOAT_EQ(after[slot].x, before[slot].x) << slot;
            EXPECT_FLOAT_EQ(after[slot].y, before[slot].y) << slot;
            continue;
        }
        // A slot's position in the moved list is its stagger step. With ctrlStaggers, slots 0, 1
        // and 3 land at steps 0, 1 and 2 from the dragged slot's new place, so the dragged slot
        // itself is offset once.
        const auto k = static_cast<double>(at - c.moved.begin());
        // Every moved slot is measured from slot 1's starting place, because the kind is carried
        // to where the dragged icon was released.
        const BagIconPosition want = movedBy(before[1], c.dx, c.dy, k, c.stagger);
        EXPECT_NEAR(after[slot].x, want.x, 1e-5) << slot;
        EXPECT_NEAR(after[slot].y, want.y, 1e-5) << slot;
    }
    // The highest moved slot ends on top.
    EXPECT_EQ(after[c.moved.back()].order, 49);
}

INSTANTIATE_TEST_SUITE_P(
    BagDialog, BagDialogDrag,
    ::testing::Values(DragCase{"alone", false, false, false, 30, -20, {1}, false},
                      DragCase{"shiftStacks", true, false, false, 30, -20, {0, 1, 3}, false},
                      DragCase{"ctrlStaggers", false, true, false, 30, -20, {0, 1, 3}, true},
                      DragCase{"ctrlAltMovesOne", false, true, true, 30, -20, {1}, false},
                      DragCase{"clampsAtTheEdges", false, false, false, 2000, -2000, {1}, false},
                      DragCase{"clampsStaggerAtTheTop", false, true, false, 0, -2000, {0, 1, 3},
                               true}),
    caseName<DragCase>);

// The fixed seed keeps the 2000 calls the same on every run. Slots 50 to 52 lie outside the bag;
// they get no order check, but the layout must stay a permutation after them too.
TEST_F(BagDialogTest, moveToFrontKeepsAPermutation) {
    std::mt19937 random(7);
    std::uniform_int_distribution<uint64_t> slot(0, 52);
    for (int i = 0; i < 2000; ++i) {
        const uint64_t s = slot(random);
        bag().moveToFront(s);
        if (s < 50) {
            ASSERT_EQ(bag().positions[s].order, 49);
        }
        ASSERT_TRUE(isPermutation(bag().positions));
    }
}

// Clearing the dialog's copy of slot 0 leaves an icon with no item behind it, so the press logs an
// error instead of starting a drag.
TEST_F(BagDialogTest, pressOnAnIconWithoutItsCopyEndsTheDrag) {
    put(*createItem(3));
    bag().update();
    bag().copies[0].reset();
    pointAt(iconIdOf(0));
    MouseState press = mouseAt(700, 300, true);
    ::testing::internal::CaptureStderr();
    bag().mouseDown(press);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), " error clicking item 0\n");
    EXPECT_EQ(bag().draggedSlot, -1);
    MouseState release = mouseAt(700, 300, false);
    bag().mouseUp(release);
    // With no drag under way, the release must not ask for anything to be equipped.
    EXPECT_TRUE(sentOf<AesRequestEquipMsg>().empty());
}

TEST_F(BagDialogTest, multiEquipStopsAtTheLimit) {
    // Read once per process: this program's only multi-equip test sets it.
    ASSERT_TRUE(ConfigMgr::getInstance()->setValue(ConfigKey::MULTI_EQUIP_LIMIT, "2", false));
    for (int i = 0; i < 3; ++i) {
        put(Weapon(2));
    }
    bag().update();
    window.keys[vk::Menu] = true;
    pointAt(iconIdOf(2));
    MouseState m = mouseAt(700, 300, false);
    // An alt double-click on slot 2 starts multi-equip and sends the first request, for slot 2.
    bag().doubleClick(m);
    window.keys = KeyState{};
    EXPECT_TRUE(bag().multiEquip);
    // The equip reply has not come: the same icon is still under the cursor.
    bag().update();
    EXPECT_EQ(sentOf<AesRequestEquipMsg>().size(), 1u);
    // Each update after time has passed equips the icon now under the cursor. Slot 0 is the second
    // and last request the limit of 2 allows, so slot 1 is refused and multi-equip ends.
    advance(1.0);
    pointAt(iconIdOf(0));
    bag().update();
    advance(1.0);
    pointAt(iconIdOf(1));
    bag().update();
    std::vector<uint8_t> slots;
    for (const AesRequestEquipMsg& msg : sentOf<AesRequestEquipMsg>()) {
        slots.push_back(msg.bagSlot);
    }
    EXPECT_EQ(slots, (std::vector<uint8_t>{2, 0}));
    EXPECT_FALSE(bag().multiEquip);
    // The last equipped slot is left selected as an item, not as a spell.
    EXPECT_EQ(screen().selectedBagSlot, 0);
    EXPECT_FALSE(screen().selectionIsSpell);
}

TEST_F(BagDialogTest, aDyeWaitsForTheNextIconAndAClickElsewhereCancels) {
    put(*createItem(125));
    put(Armor(4001));
    bag().update();
    pointAt(iconIdOf(0));
    MouseState m = mouseAt(700, 300, false);
    // Double-clicking item 125 doesn't use it: it is held, waiting for a target slot.
    bag().doubleClick(m);
    EXPECT_EQ(bag().itemTargetSlot, 0);
    EXPECT_TRUE(screen().isHoldingItem());
    pointAt(kCharacterId);
    MouseState press = mouseAt(700, 300, true);
    // A press on the character dialog is not on a bag icon, so the held item is dropped and
    // nothing is consumed.
    bag().mouseDown(press);
    EXPECT_FALSE(bag().isHoldingItem());
    EXPECT_EQ(game->consumeSlot, kNoBagSlot);

    pointAt(iconIdOf(0));
    bag().doubleClick(m);
    pointAt(iconIdOf(1));
    // A press on slot 1's icon completes the use: slot 0 is consumed with slot 1 as its argument.
    bag().mouseDown(press);
    EXPECT_FALSE(bag().isHoldingItem());
    EXPECT_EQ(game->consumeSlot, 0u);
    EXPECT_EQ(game->consumeArgument, 1);
}

TEST_F(BagDialogTest, dropOnTheCharacterDialogEquipsArmourOnly) {
    put(Armor(4001));
    put(*createItem(3));
    bag().update();
    // The potion in slot 1 is dropped first, so any request it wrongly sent would be the first one
    // sent, ahead of the armour's.
    for (uint64_t slot : {1u, 0u}) {
        pointAt(iconIdOf(slot));
        MouseState press = mouseAt(700, 300, true);
        bag().mouseDown(press);
        pointAt(kCharacterId);
        MouseState release = mouseAt(200, 300, false);
        bag().mouseUp(release);
    }
    const std::vector<AesRequestEquipMsg> sent = sentOf<AesRequestEquipMsg>();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].bagSlot, 0);
}

struct FileCase {
    const char* name;
    std::string bytes;
    bool applied;
    std::string error;
};

// Slots 0 and 49 swap orders so that slot 0 is on top, and slot 3 moves to x = 0.75; the loaded
// layout must show both.
std::vector<FileCase> fileCases() {
    BagLayout moved = gridLayout();
    std::swap(moved[0].order, moved[49].order);
    moved[3].x = 0.75f;
    const std::string good = bagFile(moved);

    std::string order60 = good;
    // Records are 9 bytes per slot with the order in byte 8, so this writes order 60 into slot 4.
    order60[4 * 9 + 8] = 60;
    std::string duplicate = good;
    // Slot 7 gets order 3, which slot 3 already holds.
    duplicate[7 * 9 + 8] = 3;
    std::string notANumber = good;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The NaN overwrites the first float of slot 9's record.
    std::memcpy(notANumber.data() + 9 * 9, &nan, 4);
    BagLayout outside = moved;
    // Both values lie outside [0, 1]; the case expects the file to be accepted with them clamped,
    // not refused.
    outside[5].y = 1.02f;
    outside[6].x = -0.5f;
    return {
        {"good", good, true, ""},
        {"size449", good.substr(0, 449), false, "unexpected size 449 of "},
        {"order60", order60, false, "invalid blockIdx 60\n"},
        {"duplicateOrders", duplicate, false, "duplicate blockIdx 3\n"},
        {"notANumber", notANumber, false, "invalid position of slot 9 in "},
        {"clampsOutside", bagFile(outside), true, ""},
    };
}

void PrintTo(const FileCase& c, std::ostream* out) {
    *out << c.name;
}

class BagDialogFiles : public BagDialogTest, public ::testing::WithParamInterface<FileCase> {};

// Slot 10's x is a marker: a refused file must leave it in place, and an accepted one must bring
// slot 10 back to the file's grid x.
TEST_P(BagDialogFiles, appliesOnlyASoundLayout) {
    const FileCase& c = GetParam();
    const std::string path = *screen().characterFilePath(".bagcfg");
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(c.bytes.data(), static_cast<std::streamsize>(c.bytes.size()));
    }
    bag().positions[10].x = 0.123f;
    const BagLayout before = bag().positions;
    // Loading must clear copied in every case, whether the file is applied or refused.
    bag().copied = true;
    ::testing::internal::CaptureStderr();
    bag().loadBagConfig();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(bag().copied);
    // Only a prefix is compared, because several messages end with the file's path.
    EXPECT_EQ(err.substr(0, c.error.size()), c.error);
    if (!c.applied) {
        // A refused file changes nothing, not even the slots its bad record doesn't touch.
        EXPECT_EQ(bag().positions, before);
        return;
    }
    EXPECT_TRUE(isPermutation(bag().positions));
    EXPECT_EQ(bag().positions[0].order, 49);
    EXPECT_FLOAT_EQ(bag().positions[3].x, 0.75f);
    EXPECT_FLOAT_EQ(bag().positions[10].x, gridPlace(10, 10).x);
    for (const BagIconPosition& p : bag().positions) {
        EXPECT_TRUE(p.x >= 0.0f && p.x <= 1.0f && p.y >= 0.0f && p.y <= 1.0f);
    }
    if (std::string(c.name) == "clampsOutside") {
        EXPECT_FLOAT_EQ(bag().positions[5].y, 1.0f);
        EXPECT_FLOAT_EQ(bag().positions[6].x, 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(BagDialogFiles, BagDialogFiles, ::testing::ValuesIn(fileCases()),
                         caseName<FileCase>);

// The file name follows the character's name, so the same layout is read back only under the name
// that saved it.
TEST_F(BagDialogTest, savesWhatItLoadsPerCharacter) {
    bag().positions[2] = {0.5f, 0.25f, 2};
    bag().saveBagConfig();
    const std::string annPath = *screen().characterFilePath(".bagcfg");
    ASSERT_TRUE(isFile(annPath));
    const BagLayout saved = bag().positions;

    game->player.name = "Bo";
    bag().positions[2].x = 0.9f;
    // That name has no file, so loading leaves the positions as they are.
    bag().loadBagConfig();
    // Bo has no file: the positions in force stay.
    EXPECT_FLOAT_EQ(bag().positions[2].x, 0.9f);

    game->player.name = kOwnName;
    bag().loadBagConfig();
    EXPECT_EQ(bag().positions, saved);
}

TEST_F(BagDialogTest, anUnsafeNameReadsAndWritesNoFile) {
    // A name with a path separator and ".." must lead to no file being read or written.
    game->player.name = "../x";
    ::testing::internal::CaptureStderr();
    bag().saveBagConfig();
    bag().loadBagConfig();
    (void)::testing::internal::GetCapturedStderr();
    // Neither the plain joined path nor this altered name may exist afterwards.
    EXPECT_FALSE(isFile(appDataPath() + "../x.bagcfg"));
    EXPECT_FALSE(isFile(appDataPath() + "...._x.bagcfg"));
}

// The ".bagcfg" as a whole: never cut short by a failed save, never read
// far past its 450 bytes.
class BagDialogFilesWhole : public BagDialogTest {
public:
    // The whole file is read in binary, so tests can compare every byte.
    static std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

TEST_F(BagDialogFilesWhole, aFailedSaveKeepsTheOldFileWholeAndSaysSo) {
    const std::string path = *screen().characterFilePath(".bagcfg");
    const std::string file = "." + kOwnName + ".bagcfg";
    const std::string old = bagFile(gridLayout());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << old;
    bag().positions[2] = {0.5f, 0.25f, 2};
    // The new layout goes to a side file first, which cannot be made.
    ::testing::internal::CaptureStderr();
    {
        // While no new handles can be opened, the side file cannot be created and the save fails.
        const NoNewHandles used;
        bag().saveBagConfig();
    }
    // The error line must name the side file, "." + name + ".bagcfg", and report EMFILE.
    const std::vector<std::string> errors = errorLines(::testing::internal::GetCapturedStderr());
    // The failed save must leave the old file unchanged.
    EXPECT_EQ(read(path), old);
    ASSERT_EQ(errors.size(), 1U);
    EXPECT_TRUE(isCreateFailureLine(errors[0], file, EMFILE)) << errors[0];

    // Once handles can be opened again, the same call writes the current layout in full.
    bag().saveBagConfig();
    EXPECT_EQ(read(path), bagFile(bag().positions));
}

TEST_F(BagDialogFilesWhole, aLargeFileIsRefusedWithoutBeingReadWhole) {
    const std::string path = *screen().characterFilePath(".bagcfg");
    std::string large = bagFile(gridLayout());
    // The file is grown to 4 × 1024 × 1024 = 4194304 bytes, far above the 450 bytes of 50
    // nine-byte records.
    large.resize(4 * 1024 * 1024, '\0');
    std::ofstream(path, std::ios::binary | std::ios::trunc) << large;
    bag().positions[2].x = 0.123f;
    const BagLayout before = bag().positions;

    const uint64_t readBefore = bytesReadSoFar();
    // The counter must already be counting, so that a small difference below is a real
    // measurement.
    ASSERT_GT(readBefore, 0u);
    ::testing::internal::CaptureStderr();
    bag().loadBagConfig();
    const std::vector<std::string> errors = errorLines(::testing::internal::GetCapturedStderr());
    // The size is refused after reading less than 64 KiB, and the positions in force stay.
    EXPECT_LT(bytesReadSoFar() - readBefore, 64u * 1024u);
    EXPECT_EQ(bag().positions, before);
    EXPECT_EQ(errors, std::vector<std::string>{"unexpected size 4194304 of " + path});
}

namespace {

// Ids of what may lie under the cursor at a drop outside the bag.
constexpr int kOtherPlayerId = 6000;
constexpr int kNpcId = 6001;
constexpr int kTradeId = 6002;
constexpr int kShopId = 6003;
constexpr int kHudId = 6004;

// Each route is checked by what is left open: the give-or-trade dialog, the drop prompt, or the
// shop's sell list. Nothing means none of them is open.
enum class Route { GiveOrTrade, Prompt, SellList, Nothing };

struct RouteCase {
    const char* name;
    // Under the cursor: one of the ids above, or -1 for open ground.
    int under;
    NpcType npcType;
    bool battleMode;
    ShopPanel shopPanel;
    Route route;
};

void PrintTo(const RouteCase& c, std::ostream* out) {
    *out << c.name;
}

// NPC types 52, 54 and 56 prompt for an amount outside battle mode and do nothing in it; type 10
// never does anything. The shop and sell panels list the item for sale, while the warehouse panel
// prompts.
const RouteCase kRouteCases[] = {
    {"anotherPlayer", kOtherPlayerId, 0, false, ShopPanel::Shop, Route::GiveOrTrade},
    {"tradeDialog", kTradeId, 0, false, ShopPanel::Shop, Route::Prompt},
    {"shopkeeper52", kNpcId, 52, false, ShopPanel::Shop, Route::Prompt},
    {"shopkeeper52InBattle", kNpcId, 52, true, ShopPanel::Shop, Route::Nothing},
    {"shopkeeper54", kNpcId, 54, false, ShopPanel::Shop, Route::Prompt},
    {"shopkeeper54InBattle", kNpcId, 54, true, ShopPanel::Shop, Route::Nothing},
    {"warehouseKeeper56", kNpcId, 56, false, ShopPanel::Shop, Route::Prompt},
    {"warehouseKeeper56InBattle", kNpcId, 56, true, ShopPanel::Shop, Route::Nothing},
    {"otherNpc", kNpcId, 10, false, ShopPanel::Shop, Route::Nothing},
    {"warehousePanel", kShopId, 0, false, ShopPanel::Warehouse, Route::Prompt},
    {"sellList", kShopId, 0, false, ShopPanel::Sell, Route::SellList},
    {"shopPanel", kShopId, 0, false, ShopPanel::Shop, Route::SellList},
    {"openGround", -1, 0, false, ShopPanel::Shop, Route::Prompt},
    {"theInterfaceElsewhere", kHudId, 0, false, ShopPanel::Shop, Route::Nothing},
};

}  // namespace

class BagDialogDropRoutes : public BagDialogTest,
                            public ::testing::WithParamInterface<RouteCase> {};

TEST_P(BagDialogDropRoutes, sendsTheItemWhereItWasReleased) {
    const RouteCase& c = GetParam();
    // A stack, so that deposit and trade add ask for an amount.
    std::unique_ptr<Item> potions = createItem(3);
    potions->setCount(20);
    put(*potions);
    GameUiScreen& ui = screen();
    // Both dialogs are hidden first, so whichever is visible afterwards was opened by this drop.
    ui.dropDialog.hide();
    ui.giveOrTradeDialog.hide();
    ui.tradeDialog.setObjId(kTradeId);
    ui.shopDialog.setObjId(kShopId);
    ui.shopDialog.panel = c.shopPanel;
    game->player.battleMode = c.battleMode;
    // The other player is listed in every case, but the drop reaches that player only when the
    // cursor is on its id.
    auto other = playerNamed("Bo", 40.0, 40.0);
    other->model.setObjectId(kOtherPlayerId);
    listed(std::move(other));
    // An NPC is listed only for cases that name a type; type 0 means no NPC.
    if (c.npcType != 0) {
        std::unique_ptr<Entity> npc(createNpc(c.npcType));
        npc->position = Vec3d(45.0, kGround, 45.0);
        npc->pickId = kNpcId;
        listed(std::move(npc));
    }
    pointAt(c.under);
    ui.dropBagItem(0);

    EXPECT_EQ(!ui.giveOrTradeDialog.hidden, c.route == Route::GiveOrTrade);
    EXPECT_EQ(!ui.dropDialog.hidden, c.route == Route::Prompt);
    if (c.route == Route::Prompt) {
        EXPECT_EQ(ui.dropDialog.bagSlot, 0u);
    }
    // A listing counts only if the panel is now the sell panel, so the shop-panel case must switch
    // panels as well as list slot 0.
    const bool listedForSale = ui.shopDialog.panel == ShopPanel::Sell &&
                               ui.shopDialog.sellSlots.size() == 1 &&
                               ui.shopDialog.sellSlots[0].bagSlot == 0;
    EXPECT_EQ(listedForSale, c.route == Route::SellList);
}

INSTANTIATE_TEST_SUITE_P(BagDialog, BagDialogDropRoutes, ::testing::ValuesIn(kRouteCases),
                         caseName<RouteCase>);

TEST_F(BagDialogTest, aReleaseOutsideTheBagGoesToTheDropRoutes) {
    put(*createItem(3));
    bag().update();
    screen().dropDialog.hide();
    pointAt(iconIdOf(0));
    MouseState press = mouseAt(700, 300, true);
    bag().mouseDown(press);
    // The dragged icon is hidden while it follows the cursor.
    EXPECT_TRUE(bag().iconOf(0).hidden);
    // Open ground under the cursor sends the release to the drop routes, which prompt for an
    // amount.
    pointAt(-1);
    MouseState release = mouseAt(300, 200, false);
    bag().mouseUp(release);
    EXPECT_EQ(bag().draggedSlot, -1);
    bag().update();
    // After the drop, the slot's icon is drawn again even though the prompt is still open.
    EXPECT_FALSE(bag().iconOf(0).hidden);
    EXPECT_FALSE(screen().dropDialog.hidden);
    EXPECT_EQ(screen().dropDialog.bagSlot, 0u);
}

TEST_F(BagDialogTest, showingAndHidingPlayTheBagSoundAndShowingEndsADrag) {
    put(*createItem(3));
    bag().update();
    pointAt(iconIdOf(0));
    MouseState press = mouseAt(700, 300, true);
    bag().mouseDown(press);
    ASSERT_EQ(bag().draggedSlot, 0);
    const size_t before = soundsPlayed().size();
    // Hiding and then showing the bag play sound 5 once each, and showing ends the drag started
    // above.
    bag().hide();
    bag().show();
    EXPECT_EQ(soundsPlayed(before), (std::vector<int32_t>{5, 5}));
    EXPECT_EQ(bag().draggedSlot, -1);
    EXPECT_FALSE(bag().iconOf(0).hidden);
}

TEST_F(BagDialogTest, aFishingRodWaitsForAPointOnOpenGround) {
    put(*createItem(kFishingRodItemId));
    bag().update();
    pointAt(iconIdOf(0));
    MouseState m = mouseAt(700, 300, false);
    // The rod is held, waiting for a ground point, rather than used at once.
    bag().doubleClick(m);
    EXPECT_EQ(bag().pointTargetSlot, 0);
    EXPECT_TRUE(screen().isHoldingItem());
    // A press on a bag icon is no point on the ground: the rod is put away.
    MouseState press = mouseAt(700, 300, true);
    // The cursor is still on slot 0's icon, so this press is no ground point: the rod is put away
    // and nothing is requested.
    bag().mouseDown(press);
    EXPECT_FALSE(bag().isHoldingItem());
    EXPECT_FALSE(game->fishingRequested);

    bag().doubleClick(m);
    // Open ground under the cursor turns the press into a fishing request at the terrain point
    // under the cursor.
    pointAt(-1);
    bag().mouseDown(press);
    EXPECT_FALSE(bag().isHoldingItem());
    EXPECT_TRUE(game->fishingRequested);
    EXPECT_EQ(game->fishingPoint, game->terrainPointUnderCursor());
}

TEST_F(BagDialogTest, theWeightLabelTurnsBrownAtNinetyPercentAndRedAtTheLimit) {
    // A limit of 5 x STR + 5 x level = 100, and steel bars of 10 each.
    game->player.strength = 19;
    game->player.level = 1;
    ASSERT_EQ(game->player.weightLimit(), 100);
    ASSERT_DOUBLE_EQ(createItem(107)->getWeight(), 10.0);
    struct Step {
        size_t bars;
        std::string text;
        std::array<float, 4> tint;
    };
    for (const Step& step : {Step{8, "80/100", {0.5f, 0.5f, 0.5f, 0.5f}},
                             Step{9, "90/100", {0.5f, 0.25f, 0.0f, 0.5f}},
                             Step{10, "100/100", {0.8f, 0.0f, 0.0f, 0.3f}}}) {
        // The bag is emptied before each step, so the weight is exactly 10 per bar.
        game->player.clearBag();
        for (size_t i = 0; i < step.bars; ++i) {
            game->player.bag[i] = createItem(107);
        }
        bag().update();
        // 80 stays grey, 90 is the first brown at ninety percent, and 100 turns red at the limit.
        EXPECT_EQ(bag().weightLabel.getText(), step.text);
        const ColorRgba& tint = bag().weightLabel.color;
        EXPECT_EQ((std::array<float, 4>{tint.r, tint.g, tint.b, tint.a}), step.tint) << step.bars;
    }
}
