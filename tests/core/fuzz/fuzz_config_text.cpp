// "global.config" on arbitrary text: ConfigMgr::load, the typed readers on
// every key, and save followed by load, which must give every value back
// (values holding a carriage return excepted: reading cuts them at the last
// one each time).
//
// Input: the file's bytes.
#include <cstdint>
#include <string>
#include <vector>

#include "core/config_mgr.h"
#include "support/fuzz/fuzz_files.h"
#include "support/fuzz/fuzz_check.h"

namespace {

void resetToDefaults(ConfigMgr& config) {
    for (int32_t i = 0; i < kConfigKeyCount; ++i) {
        const auto key = static_cast<ConfigKey>(i);
        config.setValue(key, config.getDefault(key), false);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)fuzzfiles::contentDir();
    ConfigMgr& config = *ConfigMgr::getInstance();
    const std::string path = config.getUserFilePath();
    resetToDefaults(config);
    fuzzfiles::writeFile(path, data, size);
    (void)config.load(path);

    std::vector<std::string> loaded;
    for (int32_t i = 0; i < kConfigKeyCount; ++i) {
        const auto key = static_cast<ConfigKey>(i);
        loaded.push_back(config.getValue(key));
        (void)config.getInt(key);
        (void)config.getUnsigned(key);
        (void)config.getU64(key);
        (void)config.getFloat(key);
        (void)config.getFlag(key);
    }

    FUZZ_CHECK(config.save());
    resetToDefaults(config);
    (void)config.load(path);
    for (int32_t i = 0; i < kConfigKeyCount; ++i) {
        const std::string& before = loaded[static_cast<size_t>(i)];
        FUZZ_CHECK(before.find('\r') != std::string::npos ||
                   config.getValue(static_cast<ConfigKey>(i)) == before);
    }
    return 0;
}
