#include <cstdlib>

#include "support/common/private_data_home.h"

namespace {

// The configuration the transport reads lives in the application-data folder:
// every net test process gets a private one, made before any test runs and
// removed at exit, so no test touches the user's real folder. HOME points
// there too, for anything that falls back to it.
const bool kPrivateDataHome = [] {
    const std::string& home = usePrivateDataHome();
    if (!home.empty()) {
        setenv("HOME", home.c_str(), 1);
    }
    return true;
}();

}  // namespace
