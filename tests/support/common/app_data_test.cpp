/*
 * SetUp builds the folders first and then points the variable and the working directory at them;
 * TearDown undoes these steps in reverse order, so the old working directory is back before any
 * folder is removed.
 */
#include "support/common/app_data_test.h"

void AppDataTest::SetUp() {
    home_ = std::make_unique<TempDir>();
    work_ = std::make_unique<TempDir>();
    env_ = std::make_unique<ScopedEnv>("XDG_DATA_HOME", home_->path().c_str());
    cwd_ = std::make_unique<ScopedWorkingDir>(work_->path());
}

void AppDataTest::TearDown() {
    cwd_.reset();
    env_.reset();
    work_.reset();
    home_.reset();
}
