/*
 * Wraps std::filesystem and the platform layer into the program's small file operations, each
 * reporting failure through its return value rather than an exception. pathStatus underlies the
 * existence tests. copyFile and replaceFile write new files, the latter through a synced side file
 * renamed over the target, and saveFile adds an error line on top of replaceFile. The rest reads
 * bounded input, compares and copies file times, locates the application-data folder and computes
 * a size with an additive checksum.
 */
#include "core/file_utils.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <new>

#include "platform/files.h"
#include "platform/process.h"

namespace fs = std::filesystem;

namespace {

constexpr uint64_t kTimeSlack = 20;  // 100 ns units: 2 microseconds

// The status of a path with one trailing separator dropped; false when the
// path cannot be examined.
bool pathStatus(const std::string& path, fs::file_status& status) {
    std::string p = path;
    // Only one separator is dropped, and never from a one-character path, so "/" stays the root
    // while "dir/" becomes "dir".
    if (p.size() > 1 && (p.back() == '/' || p.back() == '\\')) {
        p.pop_back();
    }
    if (p.empty()) {
        return false;
    }
    std::error_code ec;
    // The error_code overload reports failure instead of throwing; either a reported error or a
    // not-found status gives false.
    status = fs::status(p, ec);
    return !ec && fs::exists(status);
}

bool exists(const std::string& path) {
    fs::file_status status;
    return pathStatus(path, status);
}

}  // namespace

bool isFile(const std::string& path) {
    fs::file_status status;
    return pathStatus(path, status) && !fs::is_directory(status);
}

bool isDirectory(const std::string& path) {
    fs::file_status status;
    return pathStatus(path, status) && fs::is_directory(status);
}

bool createDirectories(const std::string& path) {
    if (isDirectory(path)) {
        return true;
    }
    bool result = false;
    const size_t length = path.size();
    // Walks the path once, testing each prefix that ends before a '/' and the full path at the
    // last character: for "a/b/c" that is "a", "a/b", then "a/b/c".
    for (size_t n = 0; n < length; ++n) {
        const bool last = (n + 1 == length);
        std::string prefix;
        if (path[n] == '/') {
            prefix = path.substr(0, n);
        } else if (last) {
            prefix = path;
        } else {
            continue;
        }
        // An absolute path starts with an empty prefix: the root, which exists.
        if (prefix.empty() || exists(prefix)) {
            continue;
        }
        // isDirectory is tried again after a failed makeDirectory, so a folder that appeared in
        // between still counts as success.
        if (!isDirectory(prefix) && !platform::makeDirectory(prefix) && !isDirectory(prefix)) {
            return false;
        }
        // Only creating the last prefix sets true; a last prefix that already exists as a file is
        // skipped and leaves false.
        if (last) {
            result = true;
        }
    }
    return result;
}

bool copyFile(const std::string& source, const std::string& target) {
    // An existing target is never overwritten.
    if (isFile(target)) {
        return false;
    }
    std::ifstream in;
    // A directory is never opened, so the is_open check below fails and no target is created.
    if (!isDirectory(source)) {
        in.open(source, std::ios::binary);
    }
    if (!in.is_open()) {
        return false;
    }
    bool written = false;
    {
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        if (!out.is_open()) {
            return false;
        }
        char chunk[65536];
        // read fails on the short last chunk, but gcount still holds its length, so the final
        // partial chunk is written before the loop ends.
        while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
            out.write(chunk, in.gcount());
        }
        out.flush();
        // Reaching end of file sets failbit on in, so only badbit counts as a read error; out is
        // checked after the flush.
        written = !in.bad() && static_cast<bool>(out);
    }
    // The block above has already closed out, so the file is no longer open when it is removed.
    if (!written) {
        // A half-written copy would later pass for a good one.
        std::remove(target.c_str());
        return false;
    }
    return isFile(target);
}

std::optional<FileWriteFailure> replaceFile(const std::string& path, std::string_view bytes) {
    // A file of ours that had no predecessor is the user's alone.
    const uint32_t mode = platform::regularFileMode(path).value_or(0600);
    platform::NewFile side;
    if (const int error = platform::createUniqueFile(path + ".saving.", mode, side); error != 0) {
        return FileWriteFailure{"cannot create ", side.path(), error};
    }
    // The bytes must be on the disk before the name points at them: else a
    // crash soon after the rename can leave an empty file under the name.
    int error = side.writeAll(bytes);
    // Each step runs only if all before it succeeded, and error keeps the first failure.
    if (error == 0) {
        error = side.setMode(mode);
    }
    if (error == 0) {
        error = side.sync();
    }
    // close runs even after a failed write so the descriptor is released; its error counts only
    // when nothing failed earlier.
    const int closed = side.close();
    if (error == 0) {
        error = closed;
    }
    const char* step = "cannot write ";
    if (error == 0) {
        error = platform::renameFile(side.path(), path);
        if (error == 0) {
            // The file is replaced whatever comes of this; a file system
            // that cannot sync its folders only loses the guarantee.
            (void)platform::syncFolderOf(path);
            return std::nullopt;
        }
        // Only a failed rename reaches here with this step; earlier failures keep "cannot write ".
        step = "cannot replace it with ";
    }
    std::error_code ignored;
    // The side file is removed on every failure after creation; the error_code form keeps a
    // removal problem from throwing or replacing the first error.
    fs::remove(side.path(), ignored);
    return FileWriteFailure{step, side.path(), error};
}

bool saveFile(const std::string& path, std::string_view bytes) {
    const std::optional<FileWriteFailure> failed = replaceFile(path, bytes);
    if (!failed) {
        return true;
    }
    // With no '/', find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is kept;
    // "a/b/c.cfg" gives "c.cfg".
    const auto baseName = [](const std::string& p) { return p.substr(p.find_last_of('/') + 1); };
    std::cerr << "error writing file " << baseName(path) << ": " << failed->step
              << baseName(failed->sideFile) << ": " << std::strerror(failed->error) << std::endl;
    return false;
}

std::optional<std::string> readUpTo(std::istream& in, const std::string& path,
                                    size_t maxSize) {
    // One byte beyond maxSize is requested: getting it proves the input is too large without
    // reading the rest.
    std::string bytes(maxSize + 1, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(in.gcount()));
    if (bytes.size() <= maxSize) {
        return bytes;
    }
    // Clears any error state so the seek and tellg can work.
    in.clear();
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // The larger of the end position and the bytes read is printed, so a stream that cannot seek
    // (tellg gives -1) still reports at least maxSize + 1; maxSize 4 with a 10-byte file prints
    // 10.
    std::cerr << "unexpected size "
              << (size > std::streamoff(bytes.size()) ? size : std::streamoff(bytes.size()))
              << " of " << path << std::endl;
    return std::nullopt;
}

bool removePath(const std::string& path) {
    if (isDirectory(path)) {
        std::error_code ec;
        // fs::remove deletes only an empty directory; a non-empty one sets ec and gives false.
        return fs::remove(path, ec) && !ec;
    }
    return std::remove(path.c_str()) == 0;
}

bool isNewerThan(const std::string& a, const std::string& b) {
    if (!isFile(a) || !isFile(b)) {
        return false;
    }
    platform::FileTimes ta;
    platform::FileTimes tb;
    if (!platform::readFileTimes(a, ta) || !platform::readFileTimes(b, tb)) {
        return false;
    }
    // The first comparison ensures the subtraction is taken only when a is later; a difference of
    // 25 counts as newer, 20 does not.
    return ta.writeTime > tb.writeTime && ta.writeTime - tb.writeTime > kTimeSlack;
}

bool copyModifiedTime(const std::string& source, const std::string& target) {
    if (!isFile(source) || !isFile(target)) {
        return false;
    }
    // Only access and modification times travel: Linux has no settable
    // creation time.
    platform::FileTimes times;
    if (!platform::readFileTimes(source, times)) {
        std::cerr << "error copying modified time from " << source << " to " << target << '\n';
        return false;
    }
    if (!platform::writeFileTimes(target, times)) {
        std::cerr << "error in SetFileTime " << source << " " << target << '\n';
        return false;
    }
    return true;
}

std::string appDataPath() {
    std::string root;
    if (!platform::userDataRoot(root)) {
        std::cerr << "error getting app data path" << std::flush;
        platform::pauseAndExit(525);
    }
    // The fixed folder name ends in '/', so callers append a file name directly, as ConfigMgr does
    // with global.config.
    std::string path = root + "/emberquill/";
    if (!isDirectory(path)) {
        createDirectories(path);
    }
    return path;
}

std::pair<uint64_t, uint64_t> fileSizeAndChecksum(const std::string& path) {
    fs::file_status status;
    if (!pathStatus(path, status)) {
        std::cerr << "error calling stat on " << path << '\n';
        return {0, 0};
    }
    std::error_code ec;
    // Only regular files get a size; a directory or device gives 0 and so (0, 0).
    const uint64_t size = fs::is_regular_file(status) ? fs::file_size(path, ec) : 0;
    if (ec || size == 0) {
        return {0, 0};
    }
    uint64_t checksum = 0;
    try {
        std::ifstream in(path, std::ios::binary);
        // The whole file is held in memory; a size too large to allocate throws bad_alloc, which
        // the catch below turns into (size, 0).
        std::vector<unsigned char> bytes(size);
        in.seekg(0);
        in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
        // A short read gives the real size with checksum 0.
        if (!in) {
            std::cerr << "error getting size/cksum of " << path << '\n';
            return {size, 0};
        }
        // Sum of big-endian 32-bit words; a short last group is padded with
        // zero bytes.
        for (uint64_t i = 0; i < size; i += 4) {
            uint32_t term = 0;
            for (uint64_t k = 0; k < 4; ++k) {
                term = (term << 8) | (i + k < size ? bytes[i + k] : 0U);
            }
            checksum += term;
        }
    } catch (const std::bad_alloc&) {
        std::cerr << "error getting size/cksum of " << path << '\n';
        return {size, 0};
    }
    return {size, checksum};
}

void listDirectory(std::string folder, std::vector<std::string>& names) {
    if (folder.empty()) {
        // "." makes an empty folder name list the current directory.
        folder.push_back('.');
    }
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) {
        return;
    }
    // increment with an error_code stops on failure instead of throwing; names found before the
    // failure stay appended.
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) {
            return;
        }
        names.push_back(it->path().filename().string());
    }
}
