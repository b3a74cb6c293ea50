#pragma once
// A fresh directory for one test's files, removed with everything in it afterwards unless the
// test asks to keep it (a failed run's files, for a look afterwards).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

namespace server::test {

class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tonk-server-XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        if (!path_.empty() && !kept_) std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string file(const std::string& name) const { return path_ + "/" + name; }
    const std::string& path() const { return path_; }
    // The directory outlives this object, with everything in it.
    void keep() { kept_ = true; }
    // A failed test's directory is kept, and its path printed, for a look afterwards.
    void keepIfFailed() {
        if (!::testing::Test::HasFailure()) return;
        keep();
        std::cout << "the failed run's files are kept in " << path_ << std::endl;
    }

private:
    std::string path_;
    bool kept_ = false;
};

}  // namespace server::test
