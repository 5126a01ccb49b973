// Every binary of these tests keeps its configuration file in a fresh
// folder, so resizes and full-screen toggles never write the user's file.
#include <cstdlib>
#include <string>

namespace {

const bool kAppDataIsolated = [] {
    char folder[] = "/tmp/eq_gfx_test_XXXXXX";
    if (mkdtemp(folder) != nullptr) {
        setenv("XDG_DATA_HOME", folder, 1);
    }
    return true;
}();

}  // namespace
