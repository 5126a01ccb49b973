#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The program's few ways of touching the file system. Paths join with '/';
// none of these throws, failures are false, zero or an unchanged list.

// The path exists and is not a directory. One trailing '/' or '\' is ignored.
[[nodiscard]] bool isFile(const std::string& path);
// The path exists and is a directory. One trailing '/' or '\' is ignored.
[[nodiscard]] bool isDirectory(const std::string& path);
// Creates every missing folder along the path (split at '/' only); true when
// the path is a directory at the end. Folders are created with mode 0700.
bool createDirectories(const std::string& path);
// Copies source to a new target; false when the target exists. A source that
// cannot be opened gives false and leaves no target.
bool copyFile(const std::string& source, const std::string& target);
// Removes a file or an empty directory.
bool removePath(const std::string& path);
// A was last written more than 20 units of 100 ns after B (both files).
[[nodiscard]] bool isNewerThan(const std::string& a, const std::string& b);
// Copies the access and modification times of source onto target.
bool copyModifiedTime(const std::string& source, const std::string& target);
// The application-data folder "<user data folder>/emberquill/", created when
// missing. With no user data folder the process ends (exit 525).
[[nodiscard]] std::string appDataPath();
// (size in bytes, checksum) of a file; (0, 0) for an empty or missing file.
[[nodiscard]] std::pair<uint64_t, uint64_t> fileSizeAndChecksum(const std::string& path);
// Appends the names of the folder's entries except "." and "..", unsorted;
// an empty folder name lists the current folder.
void listDirectory(std::string folder, std::vector<std::string>& names);

// Why replaceFile left the old file as it was: the step that failed
// ("cannot create ", "cannot write " or "cannot replace it with "), the side
// file it was writing (for "cannot create ", the last name it tried) and the
// errno value.
struct FileWriteFailure {
    const char* step = "";
    std::string sideFile;
    int error = 0;
};
// Replaces the file at path by bytes without ever leaving it cut short: the
// bytes go to a new side file in the same folder, named path + ".saving."
// and six random letters and digits and made with O_EXCL, so no entry
// already there (a symbolic link included) is ever followed or reused and
// two calls on one path never share one. It is written in full, given the
// old file's permission bits (0600 when there was no old file; until then
// it is never readable by more), synced to the disk and only then renamed
// over path; the folder is synced after the rename. A full disk, a quota or
// a kill during the write leaves the old file whole; a failed call removes
// the side file it created (a kill leaves it). Nothing is printed.
[[nodiscard]] std::optional<FileWriteFailure> replaceFile(const std::string& path,
                                                          std::string_view bytes);
// replaceFile for the program's small files of its own; a failure prints one
// line, "error writing file ", the file's base name, the step with the side
// file's base name and the reason, and gives false.
bool saveFile(const std::string& path, std::string_view bytes);
// The rest of an open file when it holds at most maxSize bytes. Never reads
// more than one byte past the bound: a larger file prints
// "unexpected size N of PATH" and gives nothing.
[[nodiscard]] std::optional<std::string> readUpTo(std::istream& in, const std::string& path,
                                                  size_t maxSize);
