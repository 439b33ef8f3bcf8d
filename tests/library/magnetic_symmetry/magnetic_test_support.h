// Helpers shared by the magnetic-symmetry tests.
#pragma once

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library/runtime/units.h"

namespace magnetic_test {

constexpr int Unit = 43;

// Runs write with Unit open on a file of its own and returns the lines written.
template <class F> std::vector<std::string> capture(F write) {
    // Suite and test name: tests of two suites may share a name and run at once.
    const auto *info = testing::UnitTest::GetInstance()->current_test_info();
    const std::string path =
        testing::TempDir() + "magnetic_" + info->test_suite_name() + "." + info->name() + ".txt";
    namespace rt = lkrn_runtime;
    EXPECT_EQ(rt::open_unit(Unit, path, {rt::Status::Replace, rt::Action::Write}), 0);
    write();
    rt::close_unit(Unit);
    std::ifstream in(path);
    std::vector<std::string> v;
    std::string l;
    while (std::getline(in, l))
        v.push_back(l);
    return v;
}

} // namespace magnetic_test
