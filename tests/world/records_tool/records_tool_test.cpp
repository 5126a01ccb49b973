// The record kit's one-record mode: a character's owner, visible and
// protected records and an NPC's record written from fields on the command
// line read back with the client's readers and hold those fields; fields it
// does not know, values out of range and fields a record cannot carry are
// refused without writing a file.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "support/common/temp_dir.h"
#include "core/binary_data.h"
#include "core/file_utils.h"
#include "world/npc.h"
#include "world/player.h"

namespace {

// The tool's exit code; its output is kept out of the test's.
int runTool(const std::string& args) {
    const std::string command = std::string(EQ_RECORDS_GEN) + " " + args + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct PlayerCase {
    const char* name;
    const char* type;
    const char* fields;
    uint64_t recordType;
    std::function<void(const Player&)> check;
};

void PrintTo(const PlayerCase& c, std::ostream* out) {
    *out << c.name;
}

// Looks and place every player record carries.
void expectLooksAndPlace(const Player& p) {
    EXPECT_EQ(p.name, "Zed");
    EXPECT_DOUBLE_EQ(p.position.x, 100.5);
    EXPECT_DOUBLE_EQ(p.position.z, -4.5);
    EXPECT_EQ(p.gender, 1);
    EXPECT_EQ(p.skinColour, 7);
    EXPECT_EQ(p.hairStyle, 9);
    EXPECT_EQ(p.hairColour, 4);
    EXPECT_EQ(p.underwearColour, 11);
    EXPECT_EQ(p.town, 2);
}

constexpr const char* kLooks =
    "name=Zed x=100 z=-5 gender=1 skin=7 hairStyle=9 hairColour=4 underwear=11 town=2";

const PlayerCase kPlayerCases[] = {
    {"owner", "51", "level=30", PlayerOwnerRecordType,
     [](const Player& p) {
         expectLooksAndPlace(p);
         EXPECT_EQ(p.level, 30);
         EXPECT_EQ(p.experience, Player::experienceAt(29));
     }},
    {"visible", "15", "", PlayerVisibleRecordType, expectLooksAndPlace},
    {"protected", "118", "", PlayerProtectedRecordType, expectLooksAndPlace},
};

class RecordsToolPlayer : public ::testing::TestWithParam<PlayerCase> {};

TEST_P(RecordsToolPlayer, writesTheGivenCharacter) {
    const PlayerCase& c = GetParam();
    TempDir dir;
    const std::string file = dir.file("zed.rec");
    ASSERT_EQ(runTool(std::string("--record ") + c.type + " " + file + " " + kLooks + " " +
                      c.fields),
              0);
    BinaryData record(file);
    EXPECT_EQ(record.getType(), c.recordType);
    // Without the model pack the character's model rebuild names each
    // model it misses.
    testing::internal::CaptureStderr();
    Player p;
    const bool loaded = p.loadRecord(record);
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(loaded);
    c.check(p);
}

INSTANTIATE_TEST_SUITE_P(World, RecordsToolPlayer, ::testing::ValuesIn(kPlayerCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(RecordsTool, writesTheGivenNpc) {
    TempDir dir;
    const std::string file = dir.file("wolf.rec");
    ASSERT_EQ(runTool("--record 86 " + file +
                      " name=Grey\\ Wolf npcType=12 id=4000000000 x=-7 z=31 town=1 hostile=1"),
              0);
    BinaryData record(file);
    EXPECT_EQ(record.getType(), NpcRecordType);
    const std::unique_ptr<Npc> npc(createNpcFromBinary(record));
    ASSERT_NE(npc, nullptr);
    EXPECT_EQ(npc->name, "Grey Wolf");
    EXPECT_EQ(npc->getType(), 12);
    EXPECT_EQ(npc->npcId, 4000000000u);
    EXPECT_DOUBLE_EQ(npc->position.x, -6.5);
    EXPECT_DOUBLE_EQ(npc->position.z, 31.5);
    EXPECT_EQ(npc->town, 1);
    EXPECT_TRUE(npc->hostile);
}

TEST(RecordsTool, refusesWhatNoRecordCanHoldAndWritesNothing) {
    const std::pair<const char*, const char*> refused[] = {
        {"unknown field", "51 FILE colour=3"},
        {"skin beyond its bits", "51 FILE skin=8"},
        {"tile beyond 16 bits", "15 FILE x=40000"},
        {"not a number", "51 FILE level=ten"},
        {"level zero", "51 FILE level=0"},
        {"level in a visible record", "118 FILE level=5"},
        {"NPC type beyond the table", "86 FILE npcType=79"},
        {"character field on an NPC", "86 FILE gender=1"},
        {"full record", "16 FILE"},
        {"no field form", "51 FILE Zed"},
        {"field twice", "51 FILE x=1 x=2"},
    };
    TempDir dir;
    for (const auto& [why, args] : refused) {
        SCOPED_TRACE(why);
        std::string line = std::string("--record ") + args;
        line.replace(line.find("FILE"), 4, dir.file("r.rec"));
        EXPECT_EQ(runTool(line), 1);
        EXPECT_FALSE(isFile(dir.file("r.rec")));
    }
    EXPECT_EQ(runTool("--record 51"), 2);
}

}  // namespace
