// A folder under the system's temporary folder for a benchmark's files,
// removed with everything in it. Throws std::runtime_error when it cannot be made.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

class TBenchDir {
  public:
    TBenchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qv-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        Path_ = pattern;
    }
    TBenchDir(const TBenchDir&) = delete;
    TBenchDir& operator=(const TBenchDir&) = delete;
    ~TBenchDir() {
        std::error_code ec;
        std::filesystem::remove_all(Path_, ec);
    }
    const std::filesystem::path& Path() const { return Path_; }
    std::string Dir() const { return Path_.string() + "/"; }

  private:
    std::filesystem::path Path_;
};
