// A temporary AppDir for the administration page tests, with the application
// state pointing at it; removed with everything in it.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "server/app_state.h"

class TAdminDirTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "qv-admin-XXXXXX").string();
        // mkdtemp fills in the XXXXXX in place and returns null on failure; the fatal assertion
        // ends SetUp, so no test body runs with State pointing at a missing folder.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        Dir_ = pattern;
        // The trailing slash lets code under test form file paths by plain concatenation, as the
        // tests themselves do with AppDir plus a file name.
        State.AppDir = Dir_.string() + "/";
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code overload reports a failed removal there instead of throwing out of
        // TearDown.
        std::filesystem::remove_all(Dir_, ec);
    }
    void Write(const std::string& name, const std::string& bytes) const {
        std::ofstream out(Dir_ / name, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(Dir_ / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(Dir_ / name); }

    TAppState State;

  private:
    std::filesystem::path Dir_;
};
