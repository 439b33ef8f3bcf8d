// What a routine writes to a numbered unit, as lines.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "library/runtime/units.h"

namespace lkrn_test_support {

// Runs f(unit) with the unit writing to a scratch file of the running test
// in the temporary folder, named with the process (ctest runs the tests in
// parallel processes), and returns its lines; the file is removed.
template <class F> std::vector<std::string> capture(F &&f) {
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string base = std::string(info->test_suite_name()) + "." + info->name() + "." +
                       std::to_string(::getpid()) + ".out";
    for (char &ch : base)
        if (ch == '/' || ch == '"')
            ch = '_';
    const std::string name = (std::filesystem::path(::testing::TempDir()) / base).string();
    const int u = 77;
    EXPECT_EQ(lkrn_runtime::open_unit(u, name, {.status = lkrn_runtime::Status::Replace}), 0);
    f(u);
    lkrn_runtime::close_unit(u);
    std::ifstream in(name);
    std::vector<std::string> lines;
    std::string l;
    while (std::getline(in, l))
        lines.push_back(l);
    in.close();
    std::error_code ec;
    std::filesystem::remove(name, ec);
    return lines;
}

} // namespace lkrn_test_support
