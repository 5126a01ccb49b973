// The help and death dialogs without GL: the help pages of the generated
// content (named in mixed case) in byte order of their names, turning pages
// by button and wheel, the died and revived texts, and the requests of the
// "Recall" and "Revive" buttons.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/config_mgr.h"
#include "net/msg/activity_msgs.h"
#include "support/common/temp_dir.h"
#include "ui_fixture.h"

namespace {

// Reads the whole file as raw bytes, so the expected pages match the files exactly.
std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

class HelpDeathFixture : public InWorldUiTest {
protected:
    // It is set ahead of InWorldUiTest::SetUp, so the value is in place before anything the base
    // set-up creates.
    void SetUp() override {
        // The help folder is read from the first help dialog of the run on.
        ConfigMgr::getInstance()->setValue(ConfigKey::CONTENT_DIR, EQ_CONTENT_DIR, false);
        InWorldUiTest::SetUp();
    }

public:
    HelpDialog& help() { return screen().helpDialog; }
    DeathDialog& death() { return screen().deathDialog; }

    // Resend records of one request type and their retries.
    std::vector<uint64_t> retriesOf(uint8_t type) {
        std::vector<uint64_t> found;
        // The resend list is walked under its own lock.
        const std::lock_guard<OrderedMutex> lock(game->resendMutex);
        for (const ResendRecord& record : game->resendList) {
            BinaryData packed = record.packed;
            if (packed.getType() == type) {
                found.push_back(record.retriesLeft);
            }
        }
        return found;
    }
};

class HelpDialogTest : public HelpDeathFixture {};
class DeathDialogTest : public HelpDeathFixture {};

TEST_F(HelpDialogTest, pagesFollowTheByteOrderOfTheirFileNames) {
    const std::string folder = std::string(EQ_CONTENT_DIR) + "help/";
    // Byte order puts uppercase before lowercase: "C" (0x43) sorts before "a" (0x61), so C.txt is
    // page one.
    EXPECT_EQ(help().helpPages,
              (std::vector<std::string>{fileText(folder + "C.txt"), fileText(folder + "a.txt"),
                                        fileText(folder + "b.txt")}));
    EXPECT_EQ(help().pageCounter.getText(), "1/3");
    EXPECT_EQ(help().pageText.getText(), fileText(folder + "C.txt"));
}

TEST_F(HelpDialogTest, buttonsTurnPagesAndStopAtBothEnds) {
    std::vector<std::string> counters;
    for (int i = 0; i < 3; ++i) {
        click(help(), help().nextButton);
        counters.push_back(help().pageCounter.getText());
    }
    EXPECT_EQ(help().pageText.getText(), help().helpPages[2]);
    for (int i = 0; i < 3; ++i) {
        click(help(), help().previousButton);
        counters.push_back(help().pageCounter.getText());
    }
    // From page 1, three Next clicks give 2/3, then 3/3, then 3/3 again because the last page
    // holds. Three Previous clicks then walk back down and hold at 1/3.
    EXPECT_EQ(counters, (std::vector<std::string>{"2/3", "3/3", "3/3", "2/3", "1/3", "1/3"}));
    EXPECT_EQ(help().pageText.getText(), help().helpPages[0]);
}

// A start page, the wheel notches of one event, the page expected afterwards, and whether the
// event is reported as used.
struct WheelCase {
    const char* name;
    uint64_t fromPage;
    int notches;
    uint64_t toPage;
    bool used;
};

class HelpDialogWheel : public HelpDialogTest, public ::testing::WithParamInterface<WheelCase> {};

// However many notches an event carries, the page moves by at most one. At either end the page
// holds but the event still counts as used. An event with zero notches is not used.
TEST_P(HelpDialogWheel, turnsAtMostOnePagePerEvent) {
    const WheelCase& c = GetParam();
    help().helpPage = c.fromPage;
    help().refresh();
    MouseState mouse;
    EXPECT_EQ(help().mouseWheel(mouse, c.notches), c.used);
    EXPECT_EQ(help().helpPage, c.toPage);
    EXPECT_EQ(help().pageCounter.getText(), std::to_string(c.toPage + 1) + "/3");
}

INSTANTIATE_TEST_SUITE_P(HelpDialog, HelpDialogWheel,
                         ::testing::Values(WheelCase{"threeUp", 0, 3, 1, true},
                                           WheelCase{"fiveDown", 2, -5, 1, true},
                                           WheelCase{"pastTheLast", 2, 1, 2, true},
                                           WheelCase{"beforeTheFirst", 0, -1, 0, true},
                                           WheelCase{"noSteps", 1, 0, 1, false}),
                         caseName<WheelCase>);

// The counter is brought up to date only by refresh, so the test calls it before checking.
TEST_F(HelpDialogTest, showFirstPageGoesBackToPageOne) {
    click(help(), help().nextButton);
    click(help(), help().nextButton);
    help().showFirstPage();
    help().refresh();
    EXPECT_EQ(help().pageCounter.getText(), "1/3");
}

// With no pages, buttons and wheel leave the page at 0 and both texts empty.
TEST_F(HelpDialogTest, withoutPagesNothingIsShownOrTurned) {
    help().helpPages.clear();
    help().helpPage = 0;
    help().pageText.setText("");
    help().pageCounter.setText("");
    click(help(), help().nextButton);
    click(help(), help().previousButton);
    MouseState mouse;
    help().mouseWheel(mouse, 1);
    EXPECT_EQ(help().helpPage, 0u);
    EXPECT_EQ(help().pageText.getText(), "");
    EXPECT_EQ(help().pageCounter.getText(), "");
}

TEST_F(HelpDialogTest, aFolderReadsAsOnePagePerEntryInByteOrder) {
    const TempDir dir;
    writeText(dir.file("b.txt"), "second b");
    writeText(dir.file("a.txt"), "first a\n\twith a tab");
    writeText(dir.file("C.txt"), "capital C");
    writeText(dir.file("empty"), "");
    std::filesystem::create_directory(dir.file("Sub"));
    // Every entry becomes a page, including the directory Sub and the empty file, both as "". In
    // byte order the entries run C.txt, Sub, a.txt, b.txt, empty.
    EXPECT_EQ(readHelpPages(dir.path() + "/"),
              (std::vector<std::string>{"capital C", "", "first a\n\twith a tab", "second b", ""}));
    // A folder that does not exist yields no pages.
    EXPECT_TRUE(readHelpPages(dir.file("missing") + "/").empty());
}

TEST_F(DeathDialogTest, deathShowsDiedThenRevivedThenDiedAgain) {
    death().hide();
    death().show(false);
    EXPECT_EQ(death().message.getText(), "You have died!");
    EXPECT_TRUE(death().reviveButton.hidden);
    EXPECT_FALSE(death().recallButton.hidden);

    // Being revived changes the text and shows both buttons.
    screen().onRevived();
    EXPECT_EQ(death().message.getText(),
              "You have been revived!\nYou can choose to revive in place or recall");
    EXPECT_FALSE(death().reviveButton.hidden);
    EXPECT_FALSE(death().recallButton.hidden);

    death().show(false);
    EXPECT_EQ(death().message.getText(), "You have died!");
    EXPECT_TRUE(death().reviveButton.hidden);
    // The texts leave the dialog's own visibility alone.
    EXPECT_TRUE(death().hidden);
}

TEST_F(DeathDialogTest, everyReviveClickSendsAReliableRequest) {
    // show() makes the dialog visible, and show(true) sets up the revived state with both buttons.
    death().show();
    death().show(true);
    for (int i = 0; i < 3; ++i) {
        click(death(), death().reviveButton);
    }
    const std::vector<AesReviveMsg> sent = sentOf<AesReviveMsg>();
    ASSERT_EQ(sent.size(), 3u);
    for (const AesReviveMsg& revive : sent) {
        EXPECT_TRUE(revive.accept);
    }
    // Each click leaves its own resend record, each with 5 retries left.
    EXPECT_EQ(retriesOf(TYPE_AES_REVIVE), (std::vector<uint64_t>{5, 5, 5}));
    EXPECT_FALSE(death().hidden);
}

// Recall is sent once, directly. It leaves no resend record and keeps the dialog open.
TEST_F(DeathDialogTest, recallSendsOnceWithoutARecord) {
    death().show();
    click(death(), death().recallButton);
    const std::vector<BinaryData> got = arrived();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].getType(), TYPE_AES_RECALL_FROM_DEATH);
    EXPECT_TRUE(retriesOf(TYPE_AES_RECALL_FROM_DEATH).empty());
    EXPECT_FALSE(death().hidden);
}

}  // namespace
