#pragma once

#include <string>

// How writing the updater hand-off batch file ended.
enum class UpdaterBatchResult {
    Written,         // the six lines are in the file
    OpenFailed,      // the file could not be opened for writing
    BadProgramPath,  // the program path names no drive folder; the file is left empty
};

// The batch file's name inside the application-data folder.
inline constexpr const char* kUpdaterBatchName = "tmpupdate.bat";

// Replaces the batch file at batchPath with the hand-off that changes to the
// folder of programPath (a drive path with backslashes, "X:\...\client.exe")
// and starts the updater there. The folder is written quoted, so a folder
// with blanks stays one argument. Prints " error opening <path>" or "error
// constructing pwd" on standard error for the two failures.
UpdaterBatchResult writeUpdaterBatch(const std::string& batchPath, const std::string& programPath);

// The full path of the running program; empty when it cannot be read.
[[nodiscard]] std::string runningProgramPath();
