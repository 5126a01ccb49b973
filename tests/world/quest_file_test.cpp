/*
 * Checks Quest::loadFile against a definition of 21 lines in fixed order: an id, a title, a
 * description, then key=value lines, with any text after // dropped. A valid file sets every field
 * and prints nothing. A bad line prints an error naming the file and line, and once the whole file
 * is read, each field left unset prints a second error naming the file alone. Most bad lines
 * therefore yield two messages, and the load fails. The fixture writes each case to a fresh file
 * in a temporary directory and captures standard error around the load. The last tests cover the
 * path constructor and compare every quest in the content kit with the binary record beside it.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "item_fields.h"
#include "support/common/temp_dir.h"
#include "world/armor.h"
#include "world/gold.h"
#include "world/quest.h"
#include "world/weapon.h"

namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

// A definition every line of which is accepted, comments included.
const std::vector<std::string> kValidLines = {
    "7 // rats",
    "Rats in the Cellar",
    "The innkeeper's cellar is full of rats.",
    "isDaily=0",
    "isKillRequirement",
    "TownNeutral=1",
    "Town1=0",
    "Town2=1",
    "requirementType=3",
    "requirementAmt=12",
    "lvlMin=1",
    "lvlMax=20",
    "fixedExpReward=150",
    "lvlMultExpReward=0.05 // of the way to the next level",
    "maxExpReward=900",
    "contributionReward=2",
    "goldReward=75",
    "itemOption1=NULL",
    "itemOption2=4 0 4 0 0 0 0 0 // four red potions",
    "itemOption3=NULL // none",
    "itemOption4=NULL",
};

// What a file leaves in a quest, what it printed and whether it was accepted.
struct Loaded {
    bool ok = false;
    std::string errors;
};

class QuestFile : public ::testing::Test {
protected:
    // Writes the lines, each ended by lineEnd, to a fresh file.
    std::string write(const std::vector<std::string>& lines, const std::string& lineEnd = "\n") {
        // The counter gives every write its own file name, so earlier files in a test stay
        // untouched. Binary mode keeps a "\r\n" ending byte for byte.
        const std::string path = dir_.file("quest" + std::to_string(++files_) + ".txt");
        std::ofstream out(path, std::ios::binary);
        for (const std::string& line : lines) {
            // Every line, the last included, gets the ending, so an appended empty line becomes a
            // second ending in a row.
            out << line << lineEnd;
        }
        return path;
    }

    static Loaded load(Quest& quest, const std::string& path) {
        // Capture starts before loadFile, so every message it prints lands in errors.
        CaptureStderr();
        Loaded loaded;
        loaded.ok = quest.loadFile(path);
        loaded.errors = GetCapturedStderr();
        return loaded;
    }

    // The text with every "{f}" replaced by the file name.
    static std::string withFile(std::string text, const std::string& path) {
        // Searching again from just past the inserted path stops a path that itself contains "{f}"
        // from being replaced again and again.
        for (size_t at = text.find("{f}"); at != std::string::npos; at = text.find("{f}", at)) {
            text.replace(at, 3, path);
            at += path.size();
        }
        return text;
    }

    TempDir dir_;
    int files_ = 0;
};

TEST_F(QuestFile, readsEveryFieldOfAValidDefinition) {
    Quest q;
    const Loaded loaded = load(q, write(kValidLines));
    EXPECT_TRUE(loaded.ok);
    EXPECT_EQ(loaded.errors, "");
    EXPECT_EQ(q.id, 7u);
    EXPECT_EQ(q.title, "Rats in the Cellar");
    EXPECT_EQ(q.description, "The innkeeper's cellar is full of rats.");
    EXPECT_FALSE(q.isDaily);
    EXPECT_TRUE(q.isKillRequirement);
    EXPECT_FALSE(q.isItemRequirement);
    EXPECT_TRUE(q.TownNeutral);
    EXPECT_FALSE(q.Town1);
    EXPECT_TRUE(q.Town2);
    EXPECT_EQ(q.requirementType, 3);
    EXPECT_EQ(q.requirementAmt, 12);
    EXPECT_EQ(q.lvlMin, 1);
    EXPECT_EQ(q.lvlMax, 20);
    EXPECT_EQ(q.fixedExpReward, 150u);
    EXPECT_EQ(q.lvlMultExpReward, 0.05f);
    EXPECT_EQ(q.maxExpReward, 900u);
    EXPECT_EQ(q.contributionReward, 2);
    EXPECT_EQ(q.goldReward, 75u);
    EXPECT_EQ(q.itemOption1, nullptr);
    ASSERT_NE(q.itemOption2, nullptr);
    EXPECT_EQ(q.itemOption2->getItemId(), 4);
    EXPECT_EQ(q.itemOption2->getCount(), 4u);
    EXPECT_EQ(q.itemOption3, nullptr);
    EXPECT_EQ(q.itemOption4, nullptr);
}

// One line of the valid definition replaced (line 22: one line added), and
// what the reader must print ("{f}" is the file name) and keep.
struct LineCase {
    // line counts from 1, and 22 is one past the 21 valid lines, so the text is appended. check
    // runs on the loaded quest and does nothing by default.
    const char* name;
    size_t line;
    std::string text;
    bool ok;
    std::string errors;
    std::function<void(const Quest&)> check = [](const Quest&) {};
};

// The first message carries the file, a space, the line and the message. The second carries the
// file and the missing text only, as printed after the whole file is read. For the second line
// with ": bad title" this gives "error {f} 2: bad title\nerror {f}: missing title\n".
std::string rejected(size_t line, const std::string& message, const std::string& missing) {
    return "error {f} " + std::to_string(line) + message + "\nerror {f}" + missing + "\n";
}

// Null when the option is absent or holds another kind of item, so callers ASSERT_NE before use.
const Armor* armorOf(const std::unique_ptr<Item>& item) {
    return dynamic_cast<const Armor*>(item.get());
}

const Weapon* weaponOf(const std::unique_ptr<Item>& item) {
    return dynamic_cast<const Weapon*>(item.get());
}

// Ids read like signed 32-bit numbers: 2147483648 fails, while "  -1 rats" skips the blanks,
// ignores the trailing text and stores -1 wrapped to 0xFFFFFFFF. isDaily reads 0 and 01 as false,
// and 1, a letter or an empty value as true. TownNeutral accepts only 0 and 1. Narrow fields keep
// the low bits: requirementAmt 70000 - 65536 = 4464 and contributionReward 300 - 256 = 44.
// goldReward takes the whole unsigned 64-bit range but no minus sign. lvlMultExpReward fails
// beyond the float range, at 1e39.
const std::vector<LineCase> kLineCases = {
    {"emptyId", 1, "", false, rejected(1, ": bad quest id", ": missing quest id")},
    {"idNotANumber", 1, "x7", false,
     rejected(1, ": failed to convert quest id", ": missing quest id")},
    {"idOutOfRange", 1, "2147483648", false,
     rejected(1, ": failed to convert quest id", ": missing quest id")},
    {"idWithBlanksAndTrailingText", 1, "  -1 rats", true, "",
     [](const Quest& q) { EXPECT_EQ(q.id, 0xFFFFFFFFu); }},
    {"emptyTitle", 2, "", false, rejected(2, ": bad title", ": missing title")},
    {"emptyDescription", 3, "// only a comment", false,
     rejected(3, ": bad description", ": missing description")},
    {"dailyMisspelt", 4, "daily=1", false, rejected(4, ": bad daily def", ": missing daily")},
    {"dailyZero", 4, "isDaily=0", true, "", [](const Quest& q) { EXPECT_FALSE(q.isDaily); }},
    {"dailyOne", 4, "isDaily=1", true, "", [](const Quest& q) { EXPECT_TRUE(q.isDaily); }},
    {"dailyLetter", 4, "isDaily=n", true, "", [](const Quest& q) { EXPECT_TRUE(q.isDaily); }},
    {"dailyNothing", 4, "isDaily=", true, "", [](const Quest& q) { EXPECT_TRUE(q.isDaily); }},
    {"dailyZeroOne", 4, "isDaily=01", true, "", [](const Quest& q) { EXPECT_FALSE(q.isDaily); }},
    {"requirementUnknown", 5, "isKill", false,
     rejected(5, ": bad kill/item req", ": missing kill/item req")},
    {"itemRequirement", 5, "isItemRequirement", true, "",
     [](const Quest& q) {
         // The isItemRequirement line stands where isKillRequirement was, so only the item flag is
         // set.
         EXPECT_TRUE(q.isItemRequirement);
         EXPECT_FALSE(q.isKillRequirement);
     }},
    {"neutralTwo", 6, "TownNeutral=2", false,
     rejected(6, ": bad TownNeutral req", ": missing TnNeutral req")},
    {"town1Empty", 7, "Town1=", false, rejected(7, ": bad Town1 req", ": missing Town1 req")},
    {"town2LowerCase", 8, "town2=1", false, rejected(8, ": bad Town2 req", ": missing Town2 req")},
    {"requirementTypeKey", 9, "reqType=1", false,
     rejected(9, ": bad req type", ": missing req type")},
    {"requirementTypeNotANumber", 9, "requirementType=abc", false,
     rejected(9, ": bad req type conversion", ": missing req type")},
    {"requirementAmountKeepsSixteenBits", 10, "requirementAmt=70000", true, "",
     [](const Quest& q) { EXPECT_EQ(q.requirementAmt, 4464); }},
    {"requirementAmountNotANumber", 10, "requirementAmt=x", false,
     rejected(10, ": bad req amt conversion", ": missing req amt")},
    {"levelMinEmpty", 11, "lvlMin=", false,
     rejected(11, ": bad lvl min conversion", ": missing lvl min")},
    {"levelMaxWithoutEquals", 12, "lvlMax 5", false,
     rejected(12, ": bad lvl max", ": missing lvl max")},
    {"fixedExperienceOutOfRange", 13, "fixedExpReward=2147483648", false,
     rejected(13, ": bad fixed exp conversion", ": missing fixed exp")},
    {"experienceShareKey", 14, "lvlMult=0.5", false,
     rejected(14, ": bad lvl mult exp", ": missing mult exp")},
    {"experienceShareBeyondAFloat", 14, "lvlMultExpReward=1e39", false,
     rejected(14, ": bad lvl mult exp conversion", ": missing mult exp")},
    {"maxExperienceEmpty", 15, "maxExpReward=", false,
     rejected(15, ": bad max exp conversion", ": missing max exp")},
    {"contributionKeepsEightBits", 16, "contributionReward=300", true, "",
     [](const Quest& q) { EXPECT_EQ(q.contributionReward, 44); }},
    {"contributionKey", 16, "contribution=3", false,
     rejected(16, ": bad contribution", ": missing contribution")},
    {"goldNegative", 17, "goldReward=-1", false,
     rejected(17, ": bad gold conversion", ": missing gold")},
    {"goldFullSixtyFourBits", 17, "goldReward=18446744073709551615", true, "",
     [](const Quest& q) { EXPECT_EQ(q.goldReward, std::numeric_limits<uint64_t>::max()); }},
    {"goldOption", 18, "itemOption1=5 0 164 0 0 0 0 0", true, "",
     [](const Quest& q) {
         // Option lines must carry their own key, so itemOption2 in the first option's place is
         // rejected, and they must hold exactly eight tokens. A kind 0 option for item 164 comes
         // back as Gold, with the first token, 5, as its amount.
         const auto* gold = dynamic_cast<const Gold*>(q.itemOption1.get());
         ASSERT_NE(gold, nullptr);
         EXPECT_EQ(gold->getAmount(), 5u);
     }},
    {"tokensSeparatedByTabsAndRuns", 18, "itemOption1=5\t0  27 0 0 0 0 0", true, "",
     [](const Quest& q) {
         // Tabs and runs of spaces both separate tokens. The first token becomes the count and the
         // third the item id.
         ASSERT_NE(q.itemOption1, nullptr);
         EXPECT_EQ(q.itemOption1->getItemId(), 27);
         EXPECT_EQ(q.itemOption1->getCount(), 5u);
     }},
    {"optionOfAnotherLine", 18, "itemOption2=NULL", false,
     rejected(18, ": bad item option 1", ": missing item option1")},
    {"sevenTokens", 18, "itemOption1=1 0 5 0 0 0 0", false,
     rejected(18, ": bad item option 1 num tokens", ": missing item option1")},
    {"nineTokens", 18, "itemOption1=1 0 5 0 0 0 0 0 0", false,
     rejected(18, ": bad item option 1 num tokens", ": missing item option1")},
    {"tokenNotANumber", 18, "itemOption1=1 0 x 0 0 0 0 0", false,
     rejected(18, ": bad item option 1 parsing", ": missing item option1")},
    {"invalidWeapon", 18, "itemOption1=1 2 1 0 0 0 0 0", false,
     rejected(18, ": invalid/none weapon", ": missing item option1")},
    {"unknownKind", 18, "itemOption1=1 3 5 0 0 0 0 0", false,
     "error {f}: missing item option1\n"},
    {"itemOutsideTheTable", 18, "itemOption1=1 0 0 0 0 0 0 0", false,
     "error creating new item 0\nerror {f}: missing item option1\n"},
    {"armourIdZero", 19, "itemOption2=1 1 0 0 0 0 0 0", false,
     rejected(19, ": invalid/none armor", ": missing item option2")},
    {"armourEmptyId", 19, "itemOption2=1 1 1000 0 0 0 0 0", false,
     rejected(19, ": invalid/none armor", ": missing item option2")},
    {"armourHugeAndNaNValues", 20, "itemOption3=1 1 10 1 1e30 3 nan 1", true, "",
     [](const Quest& q) {
         // The fourth token is the prefix kind and the fifth its level; the seventh is read as the
         // stat level. Here 1e30 as the level, beside prefix kind 1, expects 13, while the same
         // value beside other kinds below expects 255. NaN as the stat level expects 1.
         const Armor* armor = armorOf(q.itemOption3);
         ASSERT_NE(armor, nullptr);
         EXPECT_EQ(armor->getArmorId(), 10);
         EXPECT_EQ(armor->getPrefixLevel(), 13);
         EXPECT_EQ(armor->getStatLevel(), 1);
         EXPECT_FALSE(armor->isMaleVersion());
     }},
    {"armourInfiniteValues", 20, "itemOption3=1 1 10 5 inf 9 -inf 0", true, "",
     [](const Quest& q) {
         // Prefix kind 5 with an infinite level expects 255, and -inf as the stat level expects 1.
         const Armor* armor = armorOf(q.itemOption3);
         ASSERT_NE(armor, nullptr);
         EXPECT_EQ(armor->getPrefixKind(), 5);
         EXPECT_EQ(armor->getPrefixLevel(), 255);
         EXPECT_EQ(armor->getStatLevel(), 1);
         EXPECT_TRUE(armor->isMaleVersion());
     }},
    {"weaponHugeAndNaNValues", 21, "itemOption4=1 2 1004 10 1e30 2 nan 0", true, "",
     [](const Quest& q) {
         const Weapon* weapon = weaponOf(q.itemOption4);
         ASSERT_NE(weapon, nullptr);
         EXPECT_EQ(weapon->getWeaponId(), 1004);
         // 1e30 beside prefix kind 10 is held at 255, and NaN as the stat level gives 1.
         EXPECT_EQ(weapon->getPrefixLevel(), 255);
         EXPECT_EQ(weapon->getStatLevel(), 1);
     }},
    {"weaponInfiniteValues", 21, "itemOption4=1 2 1004 4 -inf 1 inf 0", true, "",
     [](const Quest& q) {
         const Weapon* weapon = weaponOf(q.itemOption4);
         ASSERT_NE(weapon, nullptr);
         // -inf as the prefix level gives 1, and +inf beside a 1 in the sixth token expects 13,
         // like the armour case with kind 1.
         EXPECT_EQ(weapon->getPrefixLevel(), 1);
         EXPECT_EQ(weapon->getStatLevel(), 13);
     }},
    {"valueBeyondAFloat", 21, "itemOption4=1 2 2 0 1e39 0 0 0", false,
     rejected(21, ": bad item option 4 parsing", ": missing item option4")},
    {"extraLine", 22, "goldReward=1", true, "error {f}: extra lines at end of file\n",
     [](const Quest& q) { EXPECT_EQ(q.goldReward, 75u); }},
    {"emptyExtraLine", 22, "", true, "error {f}: extra lines at end of file\n"},
};

class QuestFileLine : public QuestFile, public ::testing::WithParamInterface<LineCase> {};

// Each case changes one line of the valid file, or appends one, and compares the whole stderr
// text. Some cases print one message only: an unknown kind 3 gives just the missing message, and
// item 0 prints a creation error without the file name. An appended line, even an empty one, is
// reported, but the load still succeeds and the extra text is not read, so goldReward keeps 75.
TEST_P(QuestFileLine, reportsTheLineWhereItStandsAndAgainAtTheEnd) {
    const LineCase& c = GetParam();
    std::vector<std::string> lines = kValidLines;
    if (c.line <= lines.size()) {
        lines[c.line - 1] = c.text;
    } else {
        lines.push_back(c.text);
    }
    const std::string path = write(lines);
    Quest q;
    const Loaded loaded = load(q, path);
    EXPECT_EQ(loaded.ok, c.ok);
    EXPECT_EQ(loaded.errors, withFile(c.errors, path));
    c.check(q);
}

INSTANTIATE_TEST_SUITE_P(World, QuestFileLine, ::testing::ValuesIn(kLineCases), caseName);

TEST_F(QuestFile, rejectedLinesLeaveTheirFieldsAndAreListedInLineOrder) {
    std::vector<std::string> lines = kValidLines;
    // Index 10 is the lvlMin line and index 1 the title. resize(19) keeps everything up to
    // itemOption2, dropping the last two option lines.
    lines[10] = "lvlMin=";
    lines[1] = "";
    lines.resize(19);  // options 3 and 4 missing
    const std::string path = write(lines);
    Quest q;
    // Values set before the load show that a rejected line leaves its field as it was. The
    // per-line errors come first in line order, then the missing ones in field order.
    q.title = "old title";
    q.lvlMin = 9;
    q.itemOption3 = std::make_unique<Gold>(3);
    const Loaded loaded = load(q, path);
    EXPECT_FALSE(loaded.ok);
    EXPECT_EQ(loaded.errors, withFile("error {f} 2: bad title\n"
                                      "error {f} 11: bad lvl min conversion\n"
                                      "error {f}: missing title\n"
                                      "error {f}: missing lvl min\n"
                                      "error {f}: missing item option3\n"
                                      "error {f}: missing item option4\n",
                                      path));
    EXPECT_EQ(q.title, "old title");
    EXPECT_EQ(q.lvlMin, 9);
    // A line that is read correctly still replaces its field during the same load.
    EXPECT_EQ(q.description, kValidLines[2]);
    EXPECT_EQ(q.itemOption3, nullptr);  // dropped before reading
}

TEST_F(QuestFile, dropsTheCarriageReturnOfEachLine) {
    Quest unix;
    Quest windows;
    EXPECT_TRUE(load(unix, write(kValidLines)).ok);
    const Loaded loaded = load(windows, write(kValidLines, "\r\n"));
    EXPECT_TRUE(loaded.ok);
    EXPECT_EQ(loaded.errors, "");
    // The "\r\n" file must load to a quest equal to the "\n" one, and the title check confirms no
    // carriage return was kept.
    EXPECT_TRUE(windows.equals(unix));
    EXPECT_EQ(windows.title, "Rats in the Cellar");
}

TEST_F(QuestFile, aMissingFileIsReportedOnce) {
    // A path that does not exist and a directory both fail with a single "error finding" message
    // and no field errors.
    for (const std::string& path : {dir_.file("absent.txt"), dir_.path()}) {
        bool ok = true;
        CaptureStderr();
        // ok starts true, so the constructor is seen to set it false.
        const Quest q(path, ok);
        EXPECT_EQ(GetCapturedStderr(), "error finding " + path + "\n");
        EXPECT_FALSE(ok);
    }
}

TEST_F(QuestFile, theFileConstructorStoresTheResult) {
    // ok starts false, so a stored true shows the constructor wrote it.
    bool ok = false;
    const Quest q(write(kValidLines), ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(q.id, 7u);
}

// The quest kit: every definition file reads back equal to the record the
// generator wrote beside it.
TEST(QuestKit, everyDefinitionFileEqualsItsRecord) {
    // The kit folder is EQ_CONTENT_DIR followed by quests/. quests.list holds one quest name per
    // line, without extension.
    const std::string folder = std::string(EQ_CONTENT_DIR) + "quests/";
    std::ifstream list(folder + "quests.list");
    ASSERT_TRUE(list) << "the quest kit is missing; build the pack_quests target";
    std::string name;
    int count = 0;
    while (std::getline(list, name)) {
        SCOPED_TRACE(name);
        ++count;
        bool fileOk = false;
        CaptureStderr();
        const Quest fromFile(folder + name + ".txt", fileOk);
        // Every kit file must load with no output at all.
        EXPECT_EQ(GetCapturedStderr(), "");
        EXPECT_TRUE(fileOk);

        // The record must be a quest record and parse on its own. It must equal the quest read
        // from the file and match that quest byte for byte when toBinary writes it back.
        BinaryData record(folder + name + ".rec");
        EXPECT_EQ(record.getType(), kQuestRecord);
        bool recordOk = false;
        const Quest fromRecord(record, recordOk);
        EXPECT_TRUE(recordOk);
        EXPECT_TRUE(fromFile.equals(fromRecord));
        EXPECT_EQ(fromFile.toBinary(), record);
    }
    // At least five names must be checked, so an empty or cut-short list fails rather than passing
    // with nothing compared.
    EXPECT_GE(count, 5);
}

}  // namespace
