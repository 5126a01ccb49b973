/*
 * Tests ConfigMgr, which holds one string value per ConfigKey, indexed into a table of names and a
 * table of defaults that must have the same nonzero length. On construction it picks a user file
 * under the app-data directory, seeds it once from a global.config template in the working
 * directory, and reads NAME=value lines from it; setValue can save at once, writing only values
 * that differ from their defaults. Typed getters parse the stored text and fall back to the key's
 * default when it does not convert, and free functions expose the same parsing. A save writes a
 * side file first, so a failed write leaves the old file whole.
 */
#include "core/config_mgr.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/file_size_limit.h"
#include "core/file_utils.h"
#include "support/common/app_data_test.h"

namespace {

// Reads in binary mode so carriage returns reach the comparisons unchanged.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Writes in binary mode and truncates, so each case's text is the whole file, carriage returns
// included.
void writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

struct KeyCase {
    ConfigKey key;
    int index;
    const char* name;
    const char* value;
};

class KeyTable : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyTable, namesAndDefaultsSitAtTheirIndex) {
    const KeyCase& c = GetParam();
    // Each key's enum value is its index into both tables.
    EXPECT_EQ(static_cast<int>(c.key), c.index);
    EXPECT_EQ(configKeyNames.at(c.index), c.name);
    EXPECT_EQ(configKeyDefaults.at(c.index), c.value);
}

INSTANTIATE_TEST_SUITE_P(
    ConfigMgr, KeyTable,
    ::testing::Values(
        KeyCase{ConfigKey::EXTERNAL_MODEL_DIR, 0, "EXTERNAL_MODEL_DIR",
                "../content/models_non_deliverable/external/"},
        KeyCase{ConfigKey::CONTENT_DIR, 5, "CONTENT_DIR", "../content/"},
        KeyCase{ConfigKey::LOGIN_SERVER_IP, 12, "LOGIN_SERVER_IP", "127.0.0.1"},
        KeyCase{ConfigKey::LOGIN_SERVER_INIT_PORT, 13, "LOGIN_SERVER_INIT_PORT", "11015"},
        KeyCase{ConfigKey::CREATE_ACCOUNT_SERVER_IP, 14, "CREATE_ACCOUNT_SERVER_IP", "127.0.0.1"},
        KeyCase{ConfigKey::CLIENT_SOCKET_PRINTS, 28, "CLIENT_SOCKET_PRINTS", "0"},
        KeyCase{ConfigKey::PRINT_ON_DECRYPT_FAILURE, 40, "PRINT_ON_DECRYPT_FAILURE", "0"},
        KeyCase{ConfigKey::GAME_UI_BOTTOM_BAR_TOP_PCT, 60, "GAME_UI_BOTTOM_BAR_TOP_PCT", "0.10"},
        KeyCase{ConfigKey::WINDOWED_WIDTH, 68, "WINDOWED_WIDTH", "800"},
        KeyCase{ConfigKey::WINDOWED_HEIGHT, 69, "WINDOWED_HEIGHT", "450"},
        KeyCase{ConfigKey::SOCKET_SEND_FRAGMENT_SIZE, 72, "SOCKET_SEND_FRAGMENT_SIZE", "65000"},
        KeyCase{ConfigKey::KEY_BIND_HELP, 73, "KEY_BIND_HELP", "112"},
        KeyCase{ConfigKey::KEY_BIND_SYS, 74, "KEY_BIND_SYS", "123"},
        KeyCase{ConfigKey::KEY_BIND_MAP, 79, "KEY_BIND_MAP", "65613"},
        KeyCase{ConfigKey::KEY_BIND_CHAT_ENTRY, 81, "KEY_BIND_CHAT_ENTRY", "13"},
        KeyCase{ConfigKey::KEY_BIND_BATTLE, 83, "KEY_BIND_BATTLE", "9"},
        KeyCase{ConfigKey::KEY_BIND_GREEN_POTION, 86, "KEY_BIND_GREEN_POTION", "35"},
        KeyCase{ConfigKey::KEY_BIND_MOVE_BACK, 87, "KEY_BIND_MOVE_BACK", "87"},
        KeyCase{ConfigKey::KEY_BIND_MOVE_RIGHT, 90, "KEY_BIND_MOVE_RIGHT", "68"},
        KeyCase{ConfigKey::KEY_BIND_CYCLE_GFX, 91, "KEY_BIND_CYCLE_GFX", "65604"},
        KeyCase{ConfigKey::KEY_BIND_SPECIAL, 92, "KEY_BIND_SPECIAL", "33"},
        KeyCase{ConfigKey::KEY_BIND_WHISPER, 93, "KEY_BIND_WHISPER", "65620"},
        KeyCase{ConfigKey::KEY_BIND_PARTY, 94, "KEY_BIND_PARTY", "65616"},
        KeyCase{ConfigKey::KEY_BIND_SHIELD, 95, "KEY_BIND_SHIELD", "65621"},
        KeyCase{ConfigKey::KEY_BIND_QUEST, 96, "KEY_BIND_QUEST", "65617"},
        KeyCase{ConfigKey::KEY_BIND_SAFE_MODE, 97, "KEY_BIND_SAFE_MODE", "36"},
        KeyCase{ConfigKey::KEY_BIND_AUTO_CTRL, 98, "KEY_BIND_AUTO_CTRL", "65601"},
        KeyCase{ConfigKey::NEED_CTRL_TO_ATK_FRIENDLY, 99, "NEED_CTRL_TO_ATK_FRIENDLY", "1"},
        KeyCase{ConfigKey::MAX_LEVEL, 102, "MAX_LEVEL", "1000"},
        KeyCase{ConfigKey::EMPTY_VAL, 103, "EMPTY_VAL", "empty_val"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(ConfigKeyTable, holdsOneHundredAndFourDistinctKeys) {
    ASSERT_EQ(configKeyNames.size(), 104U);
    ASSERT_EQ(configKeyDefaults.size(), 104U);
    // Compares every pair once, so a name repeated at any two indices fails.
    for (size_t i = 0; i < configKeyNames.size(); ++i) {
        for (size_t k = i + 1; k < configKeyNames.size(); ++k) {
            EXPECT_NE(configKeyNames[i], configKeyNames[k]);
        }
    }
}

class ConfigFile : public AppDataTest {
protected:
    // The user file lives in the per-test app-data directory given by AppDataTest.
    [[nodiscard]] std::string userFile() const { return appData() + "global.config"; }
};

TEST_F(ConfigFile, startsFromTheDefaultsWithoutAnyFile) {
    ConfigMgr config(configKeyNames, configKeyDefaults);
    EXPECT_EQ(config.getUserFilePath(), userFile());
    // Construction creates the app-data directory but writes no user file while every value is
    // still its default.
    EXPECT_TRUE(isDirectory(appData()));
    for (int i = 0; i < kConfigKeyCount; ++i) {
        EXPECT_EQ(config.getValue(static_cast<ConfigKey>(i)), configKeyDefaults[i]);
    }
    EXPECT_FALSE(isFile(userFile()));
}

struct LineCase {
    const char* name;
    std::string file;
    ConfigKey key;
    std::string value;
    bool loaded;
};

class ConfigLines : public ConfigFile, public ::testing::WithParamInterface<LineCase> {};

TEST_P(ConfigLines, readsLinesAsWritten) {
    const LineCase& c = GetParam();
    createDirectories(appData());
    // The file is written before ConfigMgr is built, so the constructor's own load sets the value;
    // load is then called again only to check its result.
    writeText(userFile(), c.file);
    ConfigMgr config(configKeyNames, configKeyDefaults);
    EXPECT_EQ(config.getValue(c.key), c.value);
    EXPECT_EQ(config.load(userFile()), c.loaded);
}

// Names match only exactly as written, upper case, with nothing before them or between them and
// '='; the value is everything after the first '=', less anything from the last carriage return
// on, so "a\rb\rc" keeps "a\rb". A line with no '=' sets the key to the line's own text.
INSTANTIATE_TEST_SUITE_P(
    ConfigMgr, ConfigLines,
    ::testing::Values(
        LineCase{"crLfLineEnd", "WINDOWED_WIDTH=1024\r\n", ConfigKey::WINDOWED_WIDTH, "1024", true},
        LineCase{"cutAtTheLastCarriageReturn", "CONTENT_DIR=a\rb\rc\n", ConfigKey::CONTENT_DIR,
                 "a\rb", true},
        LineCase{"valueHoldsEquals", "CONTENT_DIR=a=b\n", ConfigKey::CONTENT_DIR, "a=b", true},
        LineCase{"lowerCaseIgnored", "windowed_width=1024\n", ConfigKey::WINDOWED_WIDTH, "800",
                 false},
        LineCase{"leadingBlankIgnored", " WINDOWED_WIDTH=1024\n", ConfigKey::WINDOWED_WIDTH, "800",
                 false},
        LineCase{"blankBeforeEqualsIgnored", "WINDOWED_WIDTH =1024\n", ConfigKey::WINDOWED_WIDTH,
                 "800", false},
        LineCase{"nameWithoutEquals", "WINDOWED_WIDTH\n", ConfigKey::WINDOWED_WIDTH,
                 "WINDOWED_WIDTH", true},
        LineCase{"emptyValue", "SOUND_ENABLED=\n", ConfigKey::SOUND_ENABLED, "", true},
        LineCase{"laterLineWins", "WINDOWED_WIDTH=1\nWINDOWED_WIDTH=2\n", ConfigKey::WINDOWED_WIDTH,
                 "2", true},
        LineCase{"lastLineWithoutNewline", "MAX_LEVEL=90", ConfigKey::MAX_LEVEL, "90", true},
        LineCase{"unknownNamesOnly", "NOT_A_KEY=1\nALSO_NOT=2\n", ConfigKey::MAX_LEVEL, "1000",
                 false}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(ConfigFile, saveWritesOnlyChangedKeysInKeyOrder) {
    ConfigMgr config(configKeyNames, configKeyDefaults);
    // With false the file stays unwritten; the value waits in memory for the next save.
    EXPECT_TRUE(config.setValue(ConfigKey::WINDOWED_HEIGHT, "600", false));
    EXPECT_FALSE(isFile(userFile()));
    EXPECT_TRUE(config.setValue(ConfigKey::WINDOWED_WIDTH, "1024", true));
    EXPECT_TRUE(config.setValue(ConfigKey::CONTENT_DIR, "/srv/packs/", true));
    // Lines follow key index order, CONTENT_DIR (5) before WINDOWED_WIDTH (68) and WINDOWED_HEIGHT
    // (69), not the order the values were set in.
    EXPECT_EQ(readText(userFile()),
              "CONTENT_DIR=/srv/packs/\nWINDOWED_WIDTH=1024\nWINDOWED_HEIGHT=600\n");
    // Setting a key back to its default "800" removes its line on the next save.
    EXPECT_TRUE(config.setValue(ConfigKey::WINDOWED_WIDTH, "800", true));
    EXPECT_EQ(readText(userFile()), "CONTENT_DIR=/srv/packs/\nWINDOWED_HEIGHT=600\n");

    ConfigMgr reread(configKeyNames, configKeyDefaults);
    EXPECT_EQ(reread.getValue(ConfigKey::CONTENT_DIR), "/srv/packs/");
    EXPECT_EQ(reread.getValue(ConfigKey::WINDOWED_HEIGHT), "600");
    // The reread gets 800 from the defaults, not from the file.
    EXPECT_EQ(reread.getValue(ConfigKey::WINDOWED_WIDTH), "800");
}

TEST_F(ConfigFile, saveFailsWhenTheFileCannotBeOpened) {
    ConfigMgr config(configKeyNames, configKeyDefaults);
    // Puts a directory at the file's path, so the user file cannot be opened for writing.
    createDirectories(userFile());  // a folder where the file should be
    // setValue still returns true although its save fails; only save() reports the failure.
    EXPECT_TRUE(config.setValue(ConfigKey::MAX_LEVEL, "5", true));
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(config.save());
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("ConfigMgr error: unable to save " + userFile() + ": ", 0), 0u) << err;
    // The value stays set in memory after the failed save, and no side file is left behind.
    EXPECT_EQ(config.getValue(ConfigKey::MAX_LEVEL), "5");
    EXPECT_TRUE(isDirectory(userFile()));
    EXPECT_FALSE(isFile(userFile() + ".saving"));
}

// A save that cannot write every byte used to cut the file short in place
// (a 4085-byte file became 4096 bytes ending in "WINDOWE") and report success.
TEST_F(ConfigFile, saveOnAFullDiskKeepsTheOldFileWholeAndSaysWhy) {
    ConfigMgr config(configKeyNames, configKeyDefaults);
    ASSERT_TRUE(config.setValue(ConfigKey::CONTENT_DIR, std::string(4000, 'c'), false));
    ASSERT_TRUE(config.setValue(ConfigKey::WINDOWED_WIDTH, "1024", true));
    const std::string before = readText(userFile());
    // "CONTENT_DIR=" is 12 bytes, plus 4000 letters and a newline make 4013, and
    // "WINDOWED_WIDTH=1024\n" adds 20, giving 4033.
    ASSERT_EQ(before.size(), 4033u);

    // "LOGIN_SERVER_IP=", 200 digits and a newline add 217 bytes, so the next save needs 4250,
    // more than the 4096 the limit allows.
    ASSERT_TRUE(config.setValue(ConfigKey::LOGIN_SERVER_IP, std::string(200, '9'), false));
    std::string err;
    bool saved = true;
    {
        // The limit lasts only for this block, so the later save runs without it.
        const FileSizeLimit fullAt(4096);
        ::testing::internal::CaptureStderr();
        saved = config.save();
        err = ::testing::internal::GetCapturedStderr();
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(readText(userFile()), before);
    EXPECT_FALSE(isFile(userFile() + ".saving"));
    // The side file has a name of its own: "<file>.saving." and six letters
    // or digits.
    const std::string head = "ConfigMgr error: unable to save " + userFile() + ": cannot write ";
    // Going past the size limit makes the write fail with EFBIG, whose message ends the error
    // line.
    const std::string tail = std::string(": ") + std::strerror(EFBIG) + "\n";
    // ".saving." is 8 characters and six more follow, so the side file's name is 14 characters
    // longer than the user file's.
    const size_t sideFileSize = userFile().size() + 14;
    ASSERT_EQ(err.size(), head.size() + sideFileSize + tail.size()) << err;
    EXPECT_EQ(err.substr(0, head.size()), head);
    EXPECT_TRUE(err.ends_with(tail)) << err;
    const std::string sideFile = err.substr(head.size(), sideFileSize);
    EXPECT_TRUE(sideFile.starts_with(userFile() + ".saving.")) << err;
    // The side file that failed is removed too, not only the plain ".saving" name.
    EXPECT_FALSE(isFile(sideFile));

    // With room again the same values are saved whole.
    EXPECT_TRUE(config.save());
    ConfigMgr reread(configKeyNames, configKeyDefaults);
    EXPECT_EQ(reread.getValue(ConfigKey::LOGIN_SERVER_IP), std::string(200, '9'));
    EXPECT_EQ(reread.getValue(ConfigKey::WINDOWED_WIDTH), "1024");
}

TEST_F(ConfigFile, keysOutsideTheTableAreRefused) {
    ConfigMgr config(configKeyNames, configKeyDefaults);
    // 104 is one past the last key, -1 and 200 lie outside on either side; none may be set, and
    // both getters return an empty string.
    for (const int index : {104, -1, 200}) {
        const auto key = static_cast<ConfigKey>(index);
        EXPECT_FALSE(config.setValue(key, "x", true)) << index;
        EXPECT_EQ(config.getValue(key), "") << index;
        EXPECT_EQ(config.getDefault(key), "") << index;
    }
    EXPECT_FALSE(isFile(userFile()));
}

TEST_F(ConfigFile, templateSeedsTheUserFileOnce) {
    // The relative path puts the template in the working directory, apart from the user file in
    // app data.
    writeText("global.config", "MAX_LEVEL=50\n");
    {
        ConfigMgr config(configKeyNames, configKeyDefaults);
        EXPECT_EQ(config.getUserFilePath(), userFile());
        EXPECT_EQ(config.getValue(ConfigKey::MAX_LEVEL), "50");
    }
    EXPECT_EQ(readText(userFile()), "MAX_LEVEL=50\n");
    // The user file exists by now, so the changed template is not copied again and 50 stays.
    writeText("global.config", "MAX_LEVEL=70\n");
    ConfigMgr config(configKeyNames, configKeyDefaults);
    EXPECT_EQ(config.getValue(ConfigKey::MAX_LEVEL), "50");
}

struct SteamCase {
    const char* name;
    std::string templateText;
    bool steam;
};

class SteamFileName : public ConfigFile, public ::testing::WithParamInterface<SteamCase> {};

TEST_P(SteamFileName, followsTheTemplate) {
    const SteamCase& c = GetParam();
    writeText("global.config", c.templateText);
    ConfigMgr config(configKeyNames, configKeyDefaults);
    // Any template containing "STEAM_ENABLED=1", even inside "XSTEAM_ENABLED=10", adds the
    // "_steam" suffix; the match is case-sensitive, and the template is copied whole either way.
    const std::string expected = userFile() + (c.steam ? "_steam" : "");
    EXPECT_EQ(config.getUserFilePath(), expected);
    EXPECT_TRUE(isFile(expected));
    EXPECT_EQ(readText(expected), c.templateText);
}

INSTANTIATE_TEST_SUITE_P(ConfigMgr, SteamFileName,
                         ::testing::Values(SteamCase{"enabled", "STEAM_ENABLED=1\n", true},
                                           SteamCase{"anyOccurrence", "XSTEAM_ENABLED=10\n", true},
                                           SteamCase{"disabled", "STEAM_ENABLED=0\n", false},
                                           SteamCase{"lowerCase", "steam_enabled=1\n", false}),
                         [](const auto& p) { return std::string(p.param.name); });

struct NumberCase {
    const char* name;
    ConfigKey key;
    std::string value;
    int32_t asInt;
    uint32_t asUnsigned;
    float asFloat;
};

class TypedValues : public ConfigFile, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(TypedValues, convertOrFallBackToTheDefault) {
    const NumberCase& c = GetParam();
    ConfigMgr config(configKeyNames, configKeyDefaults);
    // The value is only stored, not saved; each getter parses it on every call.
    ASSERT_TRUE(config.setValue(c.key, c.value, false));
    EXPECT_EQ(config.getInt(c.key), c.asInt);
    EXPECT_EQ(config.getUnsigned(c.key), c.asUnsigned);
    EXPECT_EQ(config.getU64(c.key), c.asUnsigned);
    EXPECT_FLOAT_EQ(config.getFloat(c.key), c.asFloat);
}

// Leading blanks and trailing text are accepted (" 640px" gives 640); "-1" is no unsigned, so the
// unsigned getters give the default 4096; "99999999999999999999" overflows both integer types yet
// reads as a float; and the SOUND_VOLUME default reads as 0.5 as a float but 0 as an integer,
// since integer parsing stops at the point.
INSTANTIATE_TEST_SUITE_P(
    ConfigMgr, TypedValues,
    ::testing::Values(
        NumberCase{"plain", ConfigKey::WINDOWED_WIDTH, "1024", 1024, 1024, 1024.0F},
        NumberCase{"letters", ConfigKey::WINDOWED_WIDTH, "wide", 800, 800, 800.0F},
        NumberCase{"empty", ConfigKey::WINDOWED_HEIGHT, "", 450, 450, 450.0F},
        NumberCase{"trailingText", ConfigKey::WINDOWED_WIDTH, " 640px", 640, 640, 640.0F},
        NumberCase{"negative", ConfigKey::SHADOW_MAP_WIDTH, "-1", -1, 4096, -1.0F},
        NumberCase{"beyondInt", ConfigKey::MAX_LEVEL, "99999999999999999999", 1000, 1000, 1e20F},
        NumberCase{"decimal", ConfigKey::SOUND_VOLUME, "0.25", 0, 0, 0.25F},
        NumberCase{"decimalDefault", ConfigKey::SOUND_VOLUME, "loud", 0, 0, 0.5F}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(ConfigFile, flagsAreOnUnlessZeroAndCtrlAttackOnlyForOne) {
    ConfigMgr config(configKeyNames, configKeyDefaults);
    const struct {
        ConfigKey key;
        const char* value;
        bool on;
    } cases[] = {
        {ConfigKey::SOUND_ENABLED, "0", false},
        {ConfigKey::SOUND_ENABLED, "", true},
        {ConfigKey::SOUND_ENABLED, "no", true},
        {ConfigKey::SOUND_ENABLED, "1", true},
        {ConfigKey::NEED_CTRL_TO_ATK_FRIENDLY, "1", true},
        {ConfigKey::NEED_CTRL_TO_ATK_FRIENDLY, "2", false},
        {ConfigKey::NEED_CTRL_TO_ATK_FRIENDLY, "", false},
        {ConfigKey::NEED_CTRL_TO_ATK_FRIENDLY, "0", false},
    };
    // SOUND_ENABLED is off only for exactly "0", so empty text and "no" count as on;
    // NEED_CTRL_TO_ATK_FRIENDLY is on only for "1".
    for (const auto& c : cases) {
        ASSERT_TRUE(config.setValue(c.key, c.value, false));
        EXPECT_EQ(config.getFlag(c.key), c.on)
            << configKeyNames[static_cast<int>(c.key)] << "=" << c.value;
    }
}

TEST_F(ConfigFile, readersOnOtherThreadsSeeWholeValues) {
    ConfigMgr config(configKeyNames, configKeyDefaults);
    const std::string a(200, 'a');
    const std::string b(300, 'b');
    config.setValue(ConfigKey::CONTENT_DIR, a, false);
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::vector<std::thread> readers;
    // Three readers loop until stop; any value other than the whole of a or b counts as torn.
    for (int t = 0; t < 3; ++t) {
        readers.emplace_back([&] {
            while (!stop.load()) {
                const std::string v = config.getValue(ConfigKey::CONTENT_DIR);
                if (v != a && v != b) {
                    ++torn;
                }
            }
        });
    }
    // Odd i writes a and even i writes b, 2000 writes while the readers run; the lengths 200 and
    // 300 differ, so a half-replaced string would show.
    for (int i = 0; i < 2000; ++i) {
        config.setValue(ConfigKey::CONTENT_DIR, (i % 2) != 0 ? a : b, false);
    }
    stop = true;
    for (auto& r : readers) {
        r.join();
    }
    // torn is read only after every reader has joined.
    EXPECT_EQ(torn.load(), 0);
}

TEST_F(ConfigFile, instanceIsCreatedOnceAndKept) {
    // The first call builds the shared instance and later calls return the same pointer.
    ConfigMgr* first = ConfigMgr::getInstance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(ConfigMgr::getInstance(), first);
}

// Linux keeps only the low eight bits of an exit code: 12334 arrives as 46.
TEST(ConfigMgrDeathTest, tablesOfDifferentLengthEndTheProcess) {
    // The threadsafe style starts the child as a fresh run of the test binary, so threads from
    // other tests are not carried into it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::vector<std::string> names = {"A", "B"};
    const std::vector<std::string> defaults = {"1"};
    // Two names against one default, then no names against one, both exit with code 12334; the
    // second matcher checks only part of the message.
    EXPECT_EXIT({ ConfigMgr config(names, defaults); }, ::testing::ExitedWithCode(12334 & 0xFF),
                "ConfigMgr:error: Unable to initialize, name size != default size\n");
    EXPECT_EXIT({ ConfigMgr config({}, {"1"}); }, ::testing::ExitedWithCode(12334 & 0xFF),
                "name size != default size");
}

TEST(ConfigMgrDeathTest, emptyTableEndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Two empty tables are a different failure, with exit code 12344 and a message of their own.
    EXPECT_EXIT({ ConfigMgr config({}, {}); }, ::testing::ExitedWithCode(12344 & 0xFF),
                "ConfigMgr error: no config\n");
}

// Whether each parser must accept the text, and the value it must give when it does.
struct ParseCase {
    const char* text;
    bool intOk;
    int32_t intValue;
    bool u64Ok;
    uint64_t u64Value;
};

TEST(ConfigParse, acceptsWhatTheCLibraryReadsAndNothingElse) {
    // Parsing accepts leading blanks, a plus sign and trailing text, but rejects text with no
    // digits, values out of range for the target type (2147483648 for int32, 2^64 for uint64) and,
    // for the unsigned parser, a minus sign.
    const ParseCase cases[] = {
        {"42", true, 42, true, 42},
        {"  7", true, 7, true, 7},
        {"+5", true, 5, true, 5},
        {"-12", true, -12, false, 0},
        {"12abc", true, 12, true, 12},
        {"abc", false, 0, false, 0},
        {"", false, 0, false, 0},
        {"2147483648", false, 0, true, 2147483648ULL},
        {"18446744073709551616", false, 0, false, 0},
        {"65601", true, 65601, true, 65601},
    };
    for (const ParseCase& c : cases) {
        int32_t i = 0;
        uint64_t u = 0;
        EXPECT_EQ(parseConfigInt(c.text, i), c.intOk) << c.text;
        EXPECT_EQ(parseConfigU64(c.text, u), c.u64Ok) << c.text;
        // Outputs are compared only on success; a failed parse promises no value.
        if (c.intOk) {
            EXPECT_EQ(i, c.intValue) << c.text;
        }
        if (c.u64Ok) {
            EXPECT_EQ(u, c.u64Value) << c.text;
        }
    }
    // The "Or" helpers return the fallback when parsing fails; "." holds no digits, so 2.5 comes
    // back.
    EXPECT_EQ(configIntOr("x", 800), 800);
    EXPECT_FLOAT_EQ(configFloatOr("1e3", 0.0F), 1000.0F);
    EXPECT_FLOAT_EQ(configFloatOr(".", 2.5F), 2.5F);
}

struct FloatCase {
    const char* name;
    const char* text;
    float expected;
};

class ConfigFloat : public ConfigFile, public ::testing::WithParamInterface<FloatCase> {};

// A float setting whose text does not convert, or converts to a NaN or an
// infinity, reads as the key's default ("0.17"); finite numbers read as
// written, negative ones included (range checks belong to the callers).
TEST_P(ConfigFloat, nonFiniteTextReadsAsTheDefault) {
    const FloatCase& c = GetParam();
    ConfigMgr config(configKeyNames, configKeyDefaults);
    // The fallback given to configFloatOr equals the key's default, so the getter and the free
    // function must agree on every case.
    ASSERT_TRUE(config.setValue(ConfigKey::INIT_REL_PCT_SND_LOAD, c.text, false));
    EXPECT_FLOAT_EQ(config.getFloat(ConfigKey::INIT_REL_PCT_SND_LOAD), c.expected);
    EXPECT_FLOAT_EQ(configFloatOr(c.text, 0.17F), c.expected);
}

INSTANTIATE_TEST_SUITE_P(ConfigFloat, ConfigFloat,
                         ::testing::Values(FloatCase{"nan", "nan", 0.17F},
                                           FloatCase{"inf", "inf", 0.17F},
                                           FloatCase{"minusInf", "-inf", 0.17F},
                                           FloatCase{"outOfRange", "1e999", 0.17F},
                                           FloatCase{"letters", "x", 0.17F},
                                           FloatCase{"negative", "-1", -1.0F},
                                           FloatCase{"quarter", "0.25", 0.25F}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
