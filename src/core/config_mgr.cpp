/*
 * Keeps each configuration key's text in two maps indexed by key number: defaults fixed at
 * construction, and current values guarded by a shared mutex. Construction picks the user file in
 * the application-data folder, with "_steam" appended when the working-directory template carries
 * the marker. It copies the template there if that file is absent, then loads it. load overwrites
 * current values from NAME=value lines, and setValue changes one value and may call save, which
 * writes back only values that differ from their defaults. The typed getters parse the current
 * text with the strto*-based helpers and fall back to the parsed default, then to zero.
 */
#include "core/config_mgr.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>
#include <mutex>
#include <optional>

#include "core/file_utils.h"
#include "platform/process.h"

namespace {

// Both the template's name in the working directory and the base name of the user file under
// appDataPath().
constexpr const char* kConfigFileName = "global.config";
// Searched anywhere in the template's bytes, not as a whole line: any occurrence switches the user
// file to the "_steam" name.
constexpr const char* kSteamMarker = "STEAM_ENABLED=1";

// The first character the strto* family would read a number from.
const char* numberStart(const std::string& text) {
    const char* p = text.c_str();
    // Skips only what isspace accepts, the same blanks strtoll and strtof skip, so parseUnsigned
    // sees the real first character: for " -1" the pointer lands on '-'.
    while (*p != '\0' && std::isspace(static_cast<unsigned char>(*p)) != 0) {
        ++p;
    }
    return p;
}

bool parseSigned(const std::string& text, long long& value) {
    const char* start = numberStart(text);
    char* end = nullptr;
    // The strto* functions set errno only on failure, so it is cleared first; a stale ERANGE from
    // an earlier call would otherwise reject a good number.
    errno = 0;
    const long long parsed = std::strtoll(start, &end, 10);
    // end == start means no digits were read (empty, blank or "abc"); trailing text such as "12px"
    // still passes, giving 12.
    if (end == start || errno == ERANGE) {
        return false;
    }
    value = parsed;
    return true;
}

bool parseUnsigned(const std::string& text, unsigned long long& value) {
    const char* start = numberStart(text);
    // strtoull would wrap "-1" around to the largest value; a negative count
    // or size is refused instead.
    if (*start == '-') {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    const unsigned long long parsed = std::strtoull(start, &end, 10);
    if (end == start || errno == ERANGE) {
        return false;
    }
    value = parsed;
    return true;
}

}  // namespace

bool parseConfigInt(const std::string& text, int32_t& value) {
    long long parsed = 0;
    // Parsed as long long and then range-checked: "3000000000" parses but exceeds INT32_MAX, so
    // the result is false and value is left as it was.
    if (!parseSigned(text, parsed) || parsed < std::numeric_limits<int32_t>::min() ||
        parsed > std::numeric_limits<int32_t>::max()) {
        return false;
    }
    value = static_cast<int32_t>(parsed);
    return true;
}

bool parseConfigUnsigned(const std::string& text, uint32_t& value) {
    unsigned long long parsed = 0;
    // The same for 32 bits: "4294967296" parses as unsigned long long and is refused here.
    if (!parseUnsigned(text, parsed) || parsed > std::numeric_limits<uint32_t>::max()) {
        return false;
    }
    value = static_cast<uint32_t>(parsed);
    return true;
}

bool parseConfigU64(const std::string& text, uint64_t& value) {
    unsigned long long parsed = 0;
    if (!parseUnsigned(text, parsed)) {
        return false;
    }
    value = parsed;
    return true;
}

bool parseConfigFloat(const std::string& text, float& value) {
    const char* start = numberStart(text);
    char* end = nullptr;
    errno = 0;
    const float parsed = std::strtof(start, &end);
    // ERANGE marks text beyond float's range, such as "1e39".
    if (end == start || errno == ERANGE) {
        return false;
    }
    value = parsed;
    return true;
}

int32_t configIntOr(const std::string& text, int32_t fallback) {
    int32_t value = fallback;
    // value starts at fallback, but the ternary decides: a failed parse returns fallback whatever
    // value holds.
    return parseConfigInt(text, value) ? value : fallback;
}

uint64_t configU64Or(const std::string& text, uint64_t fallback) {
    uint64_t value = fallback;
    return parseConfigU64(text, value) ? value : fallback;
}

float configFloatOr(const std::string& text, float fallback) {
    float value = fallback;
    // "nan" and "inf" convert, yet no setting means them: a NaN weight or
    // angle would spread through every sum and position it enters.
    return parseConfigFloat(text, value) && std::isfinite(value) ? value : fallback;
}

ConfigMgr* ConfigMgr::getInstance() {
    // A function-local static is initialized once even when first calls race; the object is never
    // deleted, so it stays reachable until the process ends.
    static ConfigMgr* const instance = new ConfigMgr(configKeyNameTable(), configKeyDefaultTable());
    return instance;
}

ConfigMgr::ConfigMgr(const std::vector<std::string>& names,
                     const std::vector<std::string>& defaults) {
    // Both checks end the process: names and defaults are paired by index, so unequal lengths
    // would leave keys without defaults.
    if (names.size() != defaults.size()) {
        std::cerr << "ConfigMgr:error: Unable to initialize, name size != default size"
                  << std::endl;
        platform::pauseAndExit(12334);
    }
    if (names.empty()) {
        std::cerr << "ConfigMgr error: no config" << std::endl;
        platform::pauseAndExit(12344);
    }
    names_ = names;
    defaults_ = defaults;
    // Keys are the table indexes, so a ConfigKey's number is its position in the name table.
    for (size_t i = 0; i < names.size(); ++i) {
        defaultValues[static_cast<int32_t>(i)] = defaults[i];
        currentValues[static_cast<int32_t>(i)] = defaults[i];
    }
    userFilePath = appDataPath() + kConfigFileName;
    // The template is read only to look for the marker; a template holding STEAM_ENABLED=1 gives
    // <appdata>/emberquill/global.config_steam.
    if (isFile(kConfigFileName)) {
        std::ifstream templateFile(kConfigFileName, std::ios::binary);
        const std::string content((std::istreambuf_iterator<char>(templateFile)),
                                  std::istreambuf_iterator<char>());
        if (content.find(kSteamMarker) != std::string::npos) {
            userFilePath += "_steam";
        }
    }
    // The template seeds the user file only while the user file is missing, so a user file that
    // already exists is never overwritten here.
    if (userFilePath != kConfigFileName && isFile(kConfigFileName) && !isFile(userFilePath)) {
        copyFile(kConfigFileName, userFilePath);
    }
    // The load result is ignored: with no user file, every key keeps its default.
    load(userFilePath);
}

bool ConfigMgr::inTable(ConfigKey key) const {
    const auto index = static_cast<int32_t>(key);
    // Guards every public accessor: a key cast from an out-of-range number reads as empty text and
    // is never stored.
    return index >= 0 && static_cast<size_t>(index) < names_.size();
}

std::string ConfigMgr::getValue(ConfigKey key) const {
    if (!inTable(key)) {
        return {};
    }
    // names_ and defaultValues are fixed after construction and read without the lock; only
    // currentValues needs it.
    std::shared_lock lock(mutex_);
    return currentValues.at(static_cast<int32_t>(key));
}

std::string ConfigMgr::getDefault(ConfigKey key) const {
    if (!inTable(key)) {
        return {};
    }
    // Defaults never change after construction.
    return defaultValues.at(static_cast<int32_t>(key));
}

bool ConfigMgr::setValue(ConfigKey key, const std::string& value, bool save) {
    if (!inTable(key)) {
        return false;
    }
    {
        // The lock is released before save, which takes a shared lock on the same
        // std::shared_mutex; a thread may not take that while holding it exclusively.
        std::unique_lock lock(mutex_);
        currentValues[static_cast<int32_t>(key)] = value;
    }
    if (save) {
        this->save();
    }
    return true;
}

bool ConfigMgr::load(const std::string& path) {
    std::ifstream in(path);
    if (!in.is_open()) {
        return false;
    }
    bool stored = false;
    std::string line;
    // One unique lock covers the whole file, so readers see either none of its values or all of
    // them.
    std::unique_lock lock(mutex_);
    while (std::getline(in, line)) {
        const size_t equals = line.find('=');
        // A line without '=' is compared whole as a name; on a match, its stored value is that
        // same text.
        const std::string name = equals == std::string::npos ? line : line.substr(0, equals);
        std::string value = equals == std::string::npos ? line : line.substr(equals + 1);
        // Unknown names are skipped, and a key named twice keeps the later line's value.
        for (size_t i = 0; i < names_.size(); ++i) {
            if (names_[i] != name) {
                continue;
            }
            // Files edited on Windows end their lines in CR LF.
            const size_t cr = value.rfind('\r');
            // Everything from the last CR onward is dropped, so "5" followed by CR stores "5".
            if (cr != std::string::npos) {
                value.erase(cr);
            }
            currentValues[static_cast<int32_t>(i)] = value;
            stored = true;
            break;
        }
    }
    // True once any line matched, even if the matched line left the value unchanged.
    return stored;
}

bool ConfigMgr::save() {
    std::string text;
    {
        // Only a shared lock is taken: the text is built under it, and the file write happens
        // after it is released.
        std::shared_lock lock(mutex_);
        for (const auto& [index, value] : currentValues) {
            // Values equal to their defaults are left out, so the file holds only overrides; lines
            // that load skipped as unknown are not written back.
            if (index < 0 || static_cast<size_t>(index) >= names_.size() ||
                value == defaults_[index]) {
                continue;
            }
            // std::map iterates in key order, so lines come out in table order.
            text += names_[index] + '=' + value + '\n';
        }
    }
    // Written beside the old file and renamed over it: a failed write
    // leaves the old file whole instead of cut short.
    const std::optional<FileWriteFailure> failed = replaceFile(userFilePath, text);
    if (!failed) {
        return true;
    }
    std::cerr << "ConfigMgr error: unable to save " << userFilePath << ": " << failed->step
              << failed->sideFile << ": " << std::strerror(failed->error) << std::endl;
    return false;
}

std::string ConfigMgr::getUserFilePath() const {
    return userFilePath;
}

int32_t ConfigMgr::getInt(ConfigKey key) const {
    // Two-level fallback: value "abc" with default "7" gives 7; when both fail to parse, the
    // result is 0.
    return configIntOr(getValue(key), configIntOr(getDefault(key), 0));
}

uint32_t ConfigMgr::getUnsigned(ConfigKey key) const {
    uint32_t value = 0;
    // The short-circuit parses the default only after the current text fails; parseConfigUnsigned
    // leaves value untouched on failure.
    if (parseConfigUnsigned(getValue(key), value) || parseConfigUnsigned(getDefault(key), value)) {
        return value;
    }
    return 0;
}

uint64_t ConfigMgr::getU64(ConfigKey key) const {
    return configU64Or(getValue(key), configU64Or(getDefault(key), 0));
}

float ConfigMgr::getFloat(ConfigKey key) const {
    // configFloatOr also rejects NaN and infinity, so "inf" falls back to the default.
    return configFloatOr(getValue(key), configFloatOr(getDefault(key), 0.0F));
}

bool ConfigMgr::getFlag(ConfigKey key) const {
    const std::string value = getValue(key);
    // This key is on only for exactly "1"; every other flag is on for any text but "0", including
    // the empty text a key outside the table gives.
    if (key == ConfigKey::NEED_CTRL_TO_ATK_FRIENDLY) {
        return value == "1";
    }
    return value != "0";
}
