#pragma once

#include <cstdint>
#include <map>
#include <shared_mutex>
#include <string>
#include <vector>

#include "core/config_key.h"

// The process-wide configuration: the current text of every key, the user's
// overrides read from "global.config" in the application-data folder, and
// the rewrite of that file on request. Values are text; the typed getters
// convert them and fall back to the key's default when the text does not
// convert. Any thread may read; writes come from the main thread.
class ConfigMgr {
public:
    // The single instance, created on first use and never destroyed.
    static ConfigMgr* getInstance();

    // Builds a configuration from a key table: checks the table (fatal exits
    // 12334 and 12344), takes the defaults, seeds the user file from the
    // template "global.config" in the working directory and loads it.
    // getInstance builds it from the built-in key table.
    ConfigMgr(const std::vector<std::string>& names, const std::vector<std::string>& defaults);
    ~ConfigMgr() = default;
    ConfigMgr(const ConfigMgr&) = delete;
    ConfigMgr& operator=(const ConfigMgr&) = delete;

    // Current value (a copy); empty text for a key outside the table.
    [[nodiscard]] std::string getValue(ConfigKey key) const;
    // Built-in default (a copy); empty text for a key outside the table.
    [[nodiscard]] std::string getDefault(ConfigKey key) const;
    // Stores the value and, when save is set, rewrites the user file. False,
    // changing nothing, for a key outside the table.
    bool setValue(ConfigKey key, const std::string& value, bool save);

    // Reads "NAME=value" lines into the current values; true when at least
    // one line named a known key.
    bool load(const std::string& path);
    // Rewrites the user file with every value that differs from its default,
    // through a new file that replaces it once written whole. False, with the
    // old file left as it was and one line on standard error, when any step
    // fails (a full disk, a folder that cannot be written).
    bool save();

    [[nodiscard]] std::string getUserFilePath() const;

    // Typed readers. Text that does not convert gives the converted default
    // (and 0 when even that fails); they never throw.
    [[nodiscard]] int32_t getInt(ConfigKey key) const;
    [[nodiscard]] uint32_t getUnsigned(ConfigKey key) const;
    [[nodiscard]] uint64_t getU64(ConfigKey key) const;
    [[nodiscard]] float getFloat(ConfigKey key) const;
    // A flag is on when its value is anything but "0";
    // NEED_CTRL_TO_ATK_FRIENDLY is on only when it is exactly "1".
    [[nodiscard]] bool getFlag(ConfigKey key) const;

private:
    [[nodiscard]] bool inTable(ConfigKey key) const;

    std::vector<std::string> names_;
    std::vector<std::string> defaults_;
    std::string userFilePath;
    std::map<int32_t, std::string> defaultValues;
    std::map<int32_t, std::string> currentValues;
    mutable std::shared_mutex mutex_;
};

// Conversions of configuration text in the manner of the C library's strto*
// family: leading blanks, an optional sign, the longest number that follows;
// trailing text is ignored. False (and the output untouched) when no number
// starts the text or it does not fit the type. Unsigned parses refuse a sign.
[[nodiscard]] bool parseConfigInt(const std::string& text, int32_t& value);
[[nodiscard]] bool parseConfigUnsigned(const std::string& text, uint32_t& value);
[[nodiscard]] bool parseConfigU64(const std::string& text, uint64_t& value);
[[nodiscard]] bool parseConfigFloat(const std::string& text, float& value);

// The same, with a fallback for text that does not convert; for a float,
// also for text that reads as a NaN or an infinity.
[[nodiscard]] int32_t configIntOr(const std::string& text, int32_t fallback);
[[nodiscard]] uint64_t configU64Or(const std::string& text, uint64_t fallback);
[[nodiscard]] float configFloatOr(const std::string& text, float fallback);
