// Incoming chat, the two timed message areas and the chat history window on
// the real interface without GL: eviction and expiry of the timed lists,
// muting, the channel switches, the own whisper's echo, control bytes in
// received names and texts, the history's capacity, the window's fit of
// lines and its size buttons, and the hand-over's notices reaching the
// list on the main thread.
#include <string>
#include <thread>
#include <vector>

#include "core/config_mgr.h"
#include "gameui/ui_fixture.h"
#include "gfx/text_gfx.h"
#include "net/msg/connection_msgs.h"
#include "scene/map_table.h"
#include "world/npc.h"

namespace {

// Each channel's lines start with its own colour prefix, built by colorCode from an RGBA
// quadruple; the tests compare whole strings, so a colour changed in the interface must also
// change here.
const std::string kGlobalColour = colorCode(109, 12, 12, 255);
const std::string kTownColour = colorCode(32, 27, 205, 255);
const std::string kGuildColour = colorCode(190, 244, 162, 255);
const std::string kPartyColour = colorCode(219, 216, 163, 255);
const std::string kWhisperColour = colorCode(150, 150, 170, 255);
const std::string kLocalColour = colorCode(255, 250, 240, 255);

class ChatDisplay : public UiTest {
public:
    // A listed player whose over-head text the tests read.
    Entity* bob() {
        // Created once per test, on first call, so a player is listed only when a test asks for
        // one. Later calls return the same Entity, which lets a test read its chatText after a
        // line has arrived.
        if (bob_ == nullptr) {
            bob_ = listed(playerNamed("Bob", 12.5, 10.5));
        }
        return bob_;
    }

    // Keeps the list's order. The timed lists hold the newest message at the front, so the vector
    // reads newest first.
    std::vector<std::string> texts(const std::deque<TimedMessage>& list) {
        std::vector<std::string> found;
        for (const TimedMessage& m : list) {
            found.push_back(m.text);
        }
        return found;
    }

    // Copies the history into a vector, so a test can compare it with EXPECT_EQ against a vector
    // literal.
    std::vector<std::string> history() {
        const auto& lines = screen().chatDialog.history;
        return {lines.begin(), lines.end()};
    }

private:
    Entity* bob_ = nullptr;
};

// Thirteen messages against the default capacity of 12 drop m1. The list keeps m13 at the front,
// but the area's text runs oldest first, from m2 to m13, with each line ending in a line break.
TEST_F(ChatDisplay, theThirteenthSystemMessageEvictsTheOldest) {
    GameUiScreen& ui = screen();
    std::string shown;
    for (int i = 1; i <= 13; ++i) {
        ui.addSystemMessage("m" + std::to_string(i));
        if (i >= 2) {
            shown += "m" + std::to_string(i) + "\n";
        }
    }
    ASSERT_EQ(12U, ui.systemMessages.size());
    EXPECT_EQ("m13", ui.systemMessages.front().text);
    EXPECT_EQ("m2", ui.systemMessages.back().text);
    EXPECT_EQ(shown, ui.systemMessageArea.getText());
}

// All three messages share one timestamp. At 9.9 s none has expired. From 10.0 s on, each call
// removes only the oldest one, so the list empties over three calls and the area's text follows it
// down to empty.
TEST_F(ChatDisplay, messagesOfOneFrameExpireOnConsecutiveFramesOldestFirst) {
    GameUiScreen& ui = screen();
    for (const char* text : {"a", "b", "c"}) {
        ui.addSystemMessage(text);
    }
    advance(9.9);
    ui.expireSystemMessages(ui.now());
    EXPECT_EQ(3U, ui.systemMessages.size());
    advance(0.1);
    const std::vector<std::string> left[] = {{"c", "b"}, {"c"}, {}};
    for (const auto& expected : left) {
        ui.expireSystemMessages(ui.now());
        EXPECT_EQ(expected, texts(ui.systemMessages));
    }
    EXPECT_EQ("", ui.systemMessageArea.getText());
}

// Loud lines use their own 30 s timeout rather than the 10 s system one: the line is still there
// at 29.9 s and gone at 30.0 s.
TEST_F(ChatDisplay, loudLinesExpireAfterTheirOwnTimeout) {
    GameUiScreen& ui = screen();
    ui.addGuildChatLine("Bob", "x");
    advance(29.9);
    ui.expireLoudMessages(ui.now());
    EXPECT_EQ(1U, ui.loudMessages.size());
    advance(0.1);
    ui.expireLoudMessages(ui.now());
    EXPECT_TRUE(ui.loudMessages.empty());
}

// Puts the keys back to their defaults however the test ends.
struct DefaultsAfterwards {
    std::vector<ConfigKey> keys;
    // The restore runs in a destructor, so an ASSERT that returns early still leaves the shared
    // ConfigMgr singleton at its defaults for the tests that follow.
    ~DefaultsAfterwards() {
        ConfigMgr& config = *ConfigMgr::getInstance();
        for (ConfigKey setting : keys) {
            config.setValue(setting, config.getDefault(setting), false);
        }
    }
};

// setValue accepts the negative, NaN and huge texts, yet the interface falls back to the defaults
// of 10 s, 12 messages, 30 s, 6 messages and 500 lines.
TEST_F(ChatDisplay, outOfRangeSettingsTakeTheirDefaults) {
    const DefaultsAfterwards restore{{ConfigKey::SYSTEM_MSG_TIMEOUT, ConfigKey::MAX_SYSTEM_MSGS,
                                      ConfigKey::LOUD_MSG_TIMEOUT, ConfigKey::MAX_LOUD_MSGS,
                                      ConfigKey::MAX_MSG_HISTORY}};
    ConfigMgr& config = *ConfigMgr::getInstance();
    ASSERT_TRUE(config.setValue(ConfigKey::SYSTEM_MSG_TIMEOUT, "-1", false));
    ASSERT_TRUE(config.setValue(ConfigKey::MAX_SYSTEM_MSGS, "-3", false));
    ASSERT_TRUE(config.setValue(ConfigKey::LOUD_MSG_TIMEOUT, "nan", false));
    ASSERT_TRUE(config.setValue(ConfigKey::MAX_LOUD_MSGS, "1e30", false));
    ASSERT_TRUE(config.setValue(ConfigKey::MAX_MSG_HISTORY, "-1", false));
    // One line goes into each list before the checks, so each field is read only after its list
    // has been used with the bad settings.
    GameUiScreen& ui = screen();
    ui.addSystemMessage("x");
    ui.addLoudMessage("y");
    ui.chatDialog.addLine("z");
    EXPECT_EQ(10.0, ui.systemMessageTimeout);
    EXPECT_EQ(12U, ui.systemMessageCapacity);
    EXPECT_EQ(30.0, ui.loudMessageTimeout);
    EXPECT_EQ(6U, ui.loudMessageCapacity);
    EXPECT_EQ(500U, ui.chatDialog.historyCapacity());
}

// One row per channel. The add member-function pointer is called with the sender and the text, and
// loud says whether the line also reaches the loud message area.
struct ChannelCase {
    const char* name;
    void (GameUiScreen::*add)(const std::string&, const std::string&);
    std::string colour;
    bool loud;
    // Dropped while shouts are off.
    bool shout;
};

// Whispers are tested apart, because addWhisperLine takes three strings and does not fit the
// two-string member pointer.
const ChannelCase kChannels[] = {
    {"global", &GameUiScreen::addGlobalChatLine, kGlobalColour, true, true},
    {"town", &GameUiScreen::addTownChatLine, kTownColour, true, true},
    {"guild", &GameUiScreen::addGuildChatLine, kGuildColour, true, false},
    {"party", &GameUiScreen::addPartyChatLine, kPartyColour, true, false},
    {"local", &GameUiScreen::addLocalChatLine, kLocalColour, false, false},
};

class ChatDisplayChannels : public ChatDisplay,
                            public ::testing::WithParamInterface<ChannelCase> {};

// On every channel the history gets colour, sender, ": " and text, only loud channels copy that
// line to the loud area, and the over-head text leaves out the sender's name.
TEST_P(ChatDisplayChannels, aLineGoesToHistoryLoudAreaAndOverTheHead) {
    const ChannelCase& c = GetParam();
    (screen().*c.add)(bob()->getName(), "hi");
    const std::string line = c.colour + "Bob: hi";
    EXPECT_EQ(std::vector<std::string>{line}, history());
    EXPECT_EQ(c.loud ? std::vector<std::string>{line} : std::vector<std::string>{},
              texts(screen().loudMessages));
    EXPECT_EQ(c.colour + "hi", bob()->chatText);
}

TEST_P(ChatDisplayChannels, shoutsOffDropsOnlyGlobalAndTown) {
    const ChannelCase& c = GetParam();
    screen().systemDialog.shoutsEnabled = false;
    (screen().*c.add)(bob()->getName(), "hi");
    EXPECT_EQ(c.shout ? 0U : 1U, history().size());
    EXPECT_EQ(c.shout, bob()->chatText.empty());
}

// Al comes first in the list, so the match must find Bob as its second entry.
TEST_P(ChatDisplayChannels, aMutedSenderAppearsNowhere) {
    const ChannelCase& c = GetParam();
    screen().muteList = {"Al", "Bob"};
    (screen().*c.add)(bob()->getName(), "hi");
    EXPECT_TRUE(history().empty());
    EXPECT_TRUE(screen().loudMessages.empty());
    EXPECT_EQ("", bob()->chatText);
}

INSTANTIATE_TEST_SUITE_P(ChatDisplay, ChatDisplayChannels, ::testing::ValuesIn(kChannels),
                         caseName<ChannelCase>);

// In the expected history, Ann's whisper to Bob shows the receiver in parentheses and its
// over-head text lands on game->player. Bob's reply shows only his name and lands over Bob.
TEST_F(ChatDisplay, theOwnWhisperIsEchoedWithItsReceiver) {
    GameUiScreen& ui = screen();
    ui.addWhisperLine("Ann", "Bob", "psst");
    ui.addWhisperLine(bob()->getName(), "Ann", "back");
    const std::vector<std::string> expected = {kWhisperColour + "Ann(Bob): psst",
                                               kWhisperColour + "Bob: back"};
    EXPECT_EQ(expected, history());
    EXPECT_EQ(expected.size(), ui.loudMessages.size());
    EXPECT_EQ(kWhisperColour + "psst", game->player.chatText);
    EXPECT_EQ(kWhisperColour + "back", bob()->chatText);

    // With whispers off, an incoming whisper is dropped and the history stays as it was.
    ui.systemDialog.whispersEnabled = false;
    ui.addWhisperLine("Bob", "Ann", "dropped");
    EXPECT_EQ(expected, history());
}

// bob() is called first so that a listed player exists which the line must not land on. Zed is
// listed by nobody, yet the line still reaches the history and the loud area.
TEST_F(ChatDisplay, aSenderNobodyListsStillReachesHistoryAndLoudArea) {
    GameUiScreen& ui = screen();
    bob();
    ui.addGlobalChatLine("Zed", "far");
    EXPECT_EQ(1U, history().size());
    EXPECT_EQ(1U, ui.loudMessages.size());
    EXPECT_EQ("", bob()->chatText);
    EXPECT_EQ("", game->player.chatText);
}

TEST_F(ChatDisplay, controlBytesNeverReachTheHistory) {
    GameUiScreen& ui = screen();
    // A forged colour code, a line break with a fake notice, a byte 0.
    const std::string text = std::string("a\x01\xff\x00\x00\xffz\nYou died", 16);
    const std::string sender = std::string("B\x01o\x1f", 4) + "b";
    // The sender with control bytes is muted by the plain name "Bob", so muting compares the name
    // after those bytes are removed.
    ui.muteList = {"Bob"};
    ui.addGuildChatLine(sender, "muted whatever its bytes");
    EXPECT_TRUE(history().empty());
    ui.muteList.clear();
    ui.addGuildChatLine(sender, text);
    // The receiver's line break is removed as well, so "B\no" shows as "Bo".
    ui.addWhisperLine("Ann", std::string("B\no", 3), "x");
    ASSERT_EQ(2U, history().size());
    EXPECT_EQ(kGuildColour + "Bob: a\xff\xffzYou died", history()[0]);
    EXPECT_EQ(kWhisperColour + "Ann(Bo): x", history()[1]);
    for (const std::string& line : history()) {
        // The check starts past the colour prefix, which is not received text; every later byte
        // must be 32 or above.
        for (size_t i = kGuildColour.size(); i < line.size(); ++i) {
            EXPECT_GE(static_cast<unsigned char>(line[i]), 32U) << i;
        }
    }
}

TEST_F(ChatDisplay, theFiveHundredAndFirstLineRemovesTheFirst) {
    ChatDialog& chat = screen().chatDialog;
    for (int i = 0; i < 501; ++i) {
        chat.addLine("line " + std::to_string(i));
    }
    ASSERT_EQ(500U, chat.history.size());
    EXPECT_EQ("line 1", chat.history.front());
    EXPECT_EQ("line 500", chat.history.back());
}

// Lines first..last of the history, each followed by a line break.
std::string linesOf(int first, int last) {
    std::string text;
    for (int i = first; i <= last; ++i) {
        text += "line " + std::to_string(i) + "\n";
    }
    return text;
}

TEST_F(ChatDisplay, theWindowHandsEightLinesToTheTextAtTheInitialSize) {
    ChatDialog& chat = screen().chatDialog;
    chat.show();
    chat.refresh();
    EXPECT_EQ("", chat.historyText.getText());
    EXPECT_DOUBLE_EQ(0.1, chat.scrollBar.thumbSize);

    for (int i = 0; i < 20; ++i) {
        chat.addLine("line " + std::to_string(i));
    }
    chat.refresh();
    // 0.23 / 0.032 fits 7: the newest line and the seven before it.
    EXPECT_EQ(linesOf(12, 19), chat.historyText.getText());
    EXPECT_DOUBLE_EQ(3.0 / 20.0, chat.scrollBar.thumbSize);

    chat.scrollBar.setPosition(0.5);
    chat.refresh();
    EXPECT_EQ(linesOf(2, 9), chat.historyText.getText());

    chat.scrollBar.setPosition(1.0);
    chat.refresh();
    EXPECT_EQ(linesOf(0, 7), chat.historyText.getText());

    chat.hide();
    chat.addLine("line 20");
    chat.refresh();
    EXPECT_EQ(linesOf(0, 7), chat.historyText.getText());
}

// Eight presses of plus end at 0.06, which the check shows is the upper limit. The minus presses
// start again from 0.032: three of them reach 0.02, and a fourth leaves 0.02 unchanged.
TEST_F(ChatDisplay, sizeButtonsStopAtTheirLimits) {
    ChatDialog& chat = screen().chatDialog;
    chat.show();
    for (int i = 0; i < 20; ++i) {
        chat.addLine("line " + std::to_string(i));
    }
    for (int i = 0; i < 8; ++i) {
        chat.onChildClicked(&chat.plusButton);
    }
    EXPECT_DOUBLE_EQ(0.06, chat.historyTextSize());
    // 0.23 / 0.06 fits 3: the view follows at once.
    EXPECT_EQ(linesOf(16, 19), chat.historyText.getText());
    // The size is set straight on the text, not through a button, so the minus presses start from
    // 0.032.
    chat.historyText.setTextSize(0.032);
    for (int i = 0; i < 3; ++i) {
        chat.onChildClicked(&chat.minusButton);
    }
    EXPECT_NEAR(0.02, chat.historyTextSize(), 1e-12);
    chat.onChildClicked(&chat.minusButton);
    EXPECT_NEAR(0.02, chat.historyTextSize(), 1e-12);
}

TEST_F(ChatDisplay, theHelpIconOpensUnderAnIdlePointer) {
    ChatDialog& chat = screen().chatDialog;
    chat.show();
    // The icon's object id matches the window's picked id, so the pointer counts as over the icon.
    // With no button down the icon shows image 354 and text that begins with the help line; with
    // the left button down it shows image 492 and no text.
    chat.helpIcon.setObjId(77);
    window.pickedObjId = 77;
    MouseState mouse;
    chat.mouseMove(mouse);
    EXPECT_EQ(354, chat.helpIcon.imageId);
    EXPECT_EQ(0, chat.helpIcon.getText().rfind("ENTER (default) to start chatting\n", 0));
    mouse.leftDown = true;
    chat.mouseMove(mouse);
    EXPECT_EQ(492, chat.helpIcon.imageId);
    EXPECT_EQ("", chat.helpIcon.getText());
}

// The receive thread's hand-over leaves its notice in the session's inbox;
// the list changes only when the frame step drains it on the main thread.
TEST_F(ChatDisplay, theHandoversNoticeReachesTheListOnTheMainThread) {
    loadTerrainPack(std::string(EQ_CONTENT_DIR) + "pack5.zla");
    ASSERT_TRUE(terrainPackError.empty());
    // The player's party id of 5 is what brings the second notice, about leaving the party, in the
    // expected list.
    game->player.partyId = 5;
    // The hand-over runs on another thread, and the join ends that thread before the checks. The
    // list being still empty afterwards shows that the notice waits in the inbox.
    std::thread([this] {
        game->handover(AesHandoverMsg("127.0.0.1", 40123, 28, "Welcome", "ready", 77, 1.0f),
                       "Ann");
    }).join();
    EXPECT_TRUE(screen().systemMessages.empty());
    // The interface's thread is this test's thread, so the drain below runs where the list is
    // allowed to change.
    EXPECT_EQ(std::this_thread::get_id(), screen().uiThread);
    {
        const std::lock_guard<OrderedMutex> lock(game->gameStateMutex);
        // The inbox is drained under gameStateMutex, as the frame step would drain it; only then
        // do the two notices appear, in the order they were sent.
        game->inbox.drain();
    }
    const std::vector<std::string> expected = {"Welcome",
                                               "You left the party due to leaving the map"};
    EXPECT_EQ(expected, texts(screen().systemMessages));
    releaseMaps();
}

}  // namespace
