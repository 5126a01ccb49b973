/*
 * Tests writeUpdaterBatch, which replaces a batch file with commands that change to the program's
 * drive and folder, wait, and start the updater, or reports a program path it cannot split into
 * those parts. It also tests runningProgramPath. Each table case first fills the file with longer
 * text. The expected contents then show that nothing of the old file survives, whether the result
 * is a new script or an empty file. Stderr is captured around each call and compared whole.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "frontend/updater_batch.h"
#include "support/common/temp_dir.h"

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file as raw bytes. If the file cannot be opened, the stream fails at once
    // and the result is an empty string.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct BatchCase {
    const char* name;
    const char* programPath;
    UpdaterBatchResult result;
    // Empty for the BadProgramPath cases: the file is truncated even when no script is written.
    const char* contents;  // after the call; the earlier contents are always gone
    // The exact stderr text, with its newline, or empty when the call prints nothing.
    const char* errorLine;
};

// The folder is the text before the last backslash, so a program at a drive root gives cd "E:". A
// path with no drive letter, such as one with forward slashes or a share path, is rejected.
const BatchCase kBatchCases[] = {
    {"driveFolder", "D:\\Games\\X\\emberquill.exe", UpdaterBatchResult::Written,
     "@echo off\r\nD:\r\ncd \"D:\\Games\\X\"\r\necho Starting emberquill updater\r\n"
     "timeout 2 > nul\r\nemberquill_updater.exe\r\n",
     ""},
    {"folderWithBlanks", "C:\\Program Files\\Emberquill\\emberquill.exe",
     UpdaterBatchResult::Written,
     "@echo off\r\nC:\r\ncd \"C:\\Program Files\\Emberquill\"\r\necho Starting emberquill "
     "updater\r\ntimeout 2 > nul\r\nemberquill_updater.exe\r\n",
     ""},
    {"driveRoot", "E:\\emberquill.exe", UpdaterBatchResult::Written,
     "@echo off\r\nE:\r\ncd \"E:\"\r\necho Starting emberquill updater\r\ntimeout 2 > nul\r\n"
     "emberquill_updater.exe\r\n",
     ""},
    {"slashPath", "/opt/emberquill/bin/emberquill", UpdaterBatchResult::BadProgramPath, "",
     "error constructing pwd\n"},
    {"backslashWithoutDrive", "\\\\server\\share\\emberquill.exe",
     UpdaterBatchResult::BadProgramPath, "", "error constructing pwd\n"},
};

class UpdaterBatch : public ::testing::TestWithParam<BatchCase> {};

}  // namespace

TEST_P(UpdaterBatch, replacesTheBatchWithTheHandOffOrReportsTheBadPath) {
    const BatchCase& c = GetParam();
    TempDir dir;
    const std::string batch = dir.file("tmpupdate.bat");
    std::ofstream(batch) << "an earlier, longer hand-off that must not survive\n";
    ::testing::internal::CaptureStderr();
    const UpdaterBatchResult result = writeUpdaterBatch(batch, c.programPath);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.errorLine);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(readFile(batch), c.contents);
}

INSTANTIATE_TEST_SUITE_P(Frontend, UpdaterBatch, ::testing::ValuesIn(kBatchCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(UpdaterBatchFile, reportsAFolderThatCannotBeWritten) {
    TempDir dir;
    // The "missing" subfolder is never created, so opening the file fails. The message expected
    // for this begins with a space.
    const std::string batch = dir.file("missing/tmpupdate.bat");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(writeUpdaterBatch(batch, "D:\\X\\e.exe"), UpdaterBatchResult::OpenFailed);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), " error opening " + batch + "\n");
}

TEST(UpdaterBatchFile, findsTheRunningProgram) {
    const std::string path = runningProgramPath();
    ASSERT_FALSE(path.empty());
    // The path names this test binary itself.
    EXPECT_NE(path.find("frontend_tests"), std::string::npos) << path;
}
