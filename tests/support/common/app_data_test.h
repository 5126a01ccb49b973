#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/common/temp_dir.h"

// A test whose application-data folder is private: XDG_DATA_HOME points at a
// fresh temporary folder, so "<it>/emberquill/" is created inside it, and
// the working directory is a second fresh folder.
class AppDataTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The folder XDG_DATA_HOME points at.
    [[nodiscard]] const std::string& dataHome() const { return home_->path(); }
    // The application-data folder the client will use, ending in '/'.
    [[nodiscard]] std::string appData() const { return home_->path() + "/emberquill/"; }
    // The working directory during the test.
    [[nodiscard]] const std::string& workDir() const { return work_->path(); }

private:
    std::unique_ptr<TempDir> home_;
    std::unique_ptr<TempDir> work_;
    std::unique_ptr<ScopedEnv> env_;
    std::unique_ptr<ScopedWorkingDir> cwd_;
};
