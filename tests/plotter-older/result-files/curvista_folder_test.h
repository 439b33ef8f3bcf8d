// The fixture of the settings tests: a plotter folder of the test's own in the temporary
// folder, the seam stubbed, the store's settings file named there; after the test the store
// is released and the folder removed.
#pragma once

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/defaults.h"
#include "plotter-older/core/seam.h"
#include "tests/support/curvista_seam_stub.h"

namespace lkrn_test_support {

class Curvista_Folder_Test : public ::testing::Test {
protected:
    std::filesystem::path root;
    Curvista_Seam_Stub stub;

    void SetUp() override {
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        root = std::filesystem::path(::testing::TempDir()) /
               ("curvista_" + std::string(info->test_suite_name()) + "_" + info->name());
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        stub.install();
    }
    void TearDown() override {
        curvista_params::deallocate_arrays();
        curvista_seam::install({});
        std::filesystem::remove_all(root);
    }
    void name_the_folder() const {
        curvista_params::curvista_directory = root.string();
        curvista_params::setting_file = (root / "curvista.set").string();
    }
    // A small store with its defaults, the folder named in it.
    void small_store(int patterns, int points) const {
        curvista_params::Max_Patterns = patterns;
        curvista_params::Max_Points = points;
        curvista_params::Max_Refl = 10;
        curvista_params::allocate_arrays();
        curvista_defaults::init_param();
        name_the_folder();
    }
};

} // namespace lkrn_test_support
