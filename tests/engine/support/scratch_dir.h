// A fresh working directory for one test: the run files are named relative to it.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

namespace lkrn_test {

// Moves the process into an emptied directory named after the running test, then on destruction
// restores the former one and deletes it with its contents. Objects in one test must not overlap
// in life, as they share one path and the second would wipe the first's files.
class Scratch_Dir {
public:
    Scratch_Dir() : old_(std::filesystem::current_path()) {
        const auto *info = testing::UnitTest::GetInstance()->current_test_info();
        std::string name = info ? std::string(info->test_suite_name()) + "." + info->name()
                                : std::string("scratch");
        // Parameterized names hold slashes, as in Runs/Suite.Test/Case, which would nest
        // directories.
        for (char &c : name)
            if (c == '/')
                c = '_';
        // The pid keeps two checkouts running the same test at once apart.
        path_ = std::filesystem::path(testing::TempDir()) /
                ("lkrn_" + name + "." + std::to_string(::getpid()));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
        std::filesystem::current_path(path_);
    }
    ~Scratch_Dir() {
        std::filesystem::current_path(old_);
        // With an error code, a failed removal does not throw out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    Scratch_Dir(const Scratch_Dir &) = delete;
    Scratch_Dir &operator=(const Scratch_Dir &) = delete;
    const std::filesystem::path &path() const { return path_; }

private:
    std::filesystem::path old_;
    std::filesystem::path path_;
};

inline void write_file(const std::filesystem::path &p, const std::string &text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
}

// A file that cannot be opened reads as an empty string, like an empty one.
inline std::string read_file(const std::filesystem::path &p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

} // namespace lkrn_test
