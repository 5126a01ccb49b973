// Every binary of these tests keeps its configuration file in a fresh
// folder, so resizes and full-screen toggles never write the user's file.
#include "support/common/private_data_home.h"

namespace {

const bool kAppDataIsolated = (usePrivateDataHome(), true);

}  // namespace
