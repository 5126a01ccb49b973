// Compiled into every test program: its application data (configuration,
// lock file, pack caches) goes to a fresh folder of its own, so tests never
// touch the user's files and parallel test processes never read a cache
// another one is writing.
#include "support/common/private_data_home.h"

namespace {

const bool kAppDataIsolated = (usePrivateDataHome(), true);

}  // namespace
