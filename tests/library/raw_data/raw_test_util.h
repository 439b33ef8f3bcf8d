#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace raw_test {

inline std::string data_path(std::string_view name) {
    return std::string(LATKERN_TEST_DATA) + "/raw_data/" + std::string(name);
}

// A file of the given text in a folder of the test's own.
inline std::string write_temp(std::string_view name, std::string_view text) {
    const auto dir = std::filesystem::temp_directory_path() / "latkern_raw_data_tests";
    std::filesystem::create_directories(dir);
    const auto path = dir / name;
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
}

// The same, the name prefixed with the running test's, so that tests run at once by ctest
// never share a file.
inline std::string write_test_file(std::string_view name, std::string_view text) {
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string prefix =
        info ? std::string(info->test_suite_name()) + "." + info->name() + "." : "";
    return write_temp(prefix + std::string(name), text);
}

inline std::string read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace raw_test
