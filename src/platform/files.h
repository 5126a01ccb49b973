#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Access and modification times of a file, in 100-nanosecond units since the
// Unix epoch, so that differences are counted in the same units the client's
// file-time rules are written in.
struct FileTimes {
    uint64_t accessTime = 0;
    uint64_t writeTime = 0;
};

// Reads the times of an existing path; false when it cannot be examined.
[[nodiscard]] bool readFileTimes(const std::string& path, FileTimes& times);

// Sets access and modification times of an existing path; false on failure.
// Creation time has no settable counterpart on Linux and is not carried.
[[nodiscard]] bool writeFileTimes(const std::string& path, const FileTimes& times);

// Creates one folder (not its parents) with mode 0700; false when it fails.
[[nodiscard]] bool makeDirectory(const std::string& path);

// The per-user data folder under which the client keeps its own folder:
// $XDG_DATA_HOME when it is set to an absolute path, else $HOME/.local/share.
// No trailing '/'. False when neither gives an absolute path.
[[nodiscard]] bool userDataRoot(std::string& root);

// A file made by createUniqueFile, open for writing until close; closed when
// it goes. Every operation gives 0 or the errno value of the call that failed.
class NewFile {
public:
    NewFile() = default;
    ~NewFile();
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    // The name it was created under; after a failed creation, the last name
    // tried.
    [[nodiscard]] const std::string& path() const { return path_; }
    // Writes every byte at the current end, going on after short writes and
    // interrupted calls.
    [[nodiscard]] int writeAll(std::string_view bytes);
    // Sets the permission bits (owner, group and others: mode & 0777).
    [[nodiscard]] int setMode(uint32_t mode);
    // Returns once the bytes and size written so far are on the disk.
    [[nodiscard]] int sync();
    // Closes it; EBADF when it is not open.
    [[nodiscard]] int close();

private:
    friend int createUniqueFile(const std::string& prefix, uint32_t mode, NewFile& file);
    int handle_ = -1;
    std::string path_;
};

// Creates a file named prefix followed by six random letters and digits that
// did not exist, and opens it for writing. An entry already at the name
// drawn, a symbolic link included, is never opened, followed or reused:
// another name is drawn, up to 100 times. The file starts with the
// permission bits mode & 0600 (less under a umask), so while it is written
// no one may read it whom its final mode would not let. A file that is open
// is closed first. 0 or the errno value.
[[nodiscard]] int createUniqueFile(const std::string& prefix, uint32_t mode, NewFile& file);

// The permission bits (mode & 0777) of the regular file at path, a symbolic
// link followed; nothing when there is no such file.
[[nodiscard]] std::optional<uint32_t> regularFileMode(const std::string& path);

// Renames a file onto another name in the same file system, replacing what
// was there in one step. 0 or the errno value.
[[nodiscard]] int renameFile(const std::string& from, const std::string& to);

// Returns once the entries of the folder that holds path (the folder part
// before its last '/', else the working folder) are on the disk, such as a
// rename into it. 0 or the errno value.
[[nodiscard]] int syncFolderOf(const std::string& path);

// What NewFile::sync, renameFile and syncFolderOf have done, told to a
// watcher as each succeeds, on the thread that did it, with the path it was
// given. Lets a test see the order in which a file's bytes and its name
// reach the disk, which nothing else shows.
enum class DiskStep { FileSynced, Renamed, FolderSynced };
using DiskStepWatcher = void (*)(DiskStep step, const std::string& path);
// Sets the watcher; nullptr (the default) tells no one.
void watchDiskSteps(DiskStepWatcher watcher);

}  // namespace platform
