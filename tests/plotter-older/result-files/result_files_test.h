// The fixture of the refinement-result tests: a small store, the seam stubbed, files written
// into a folder of the test's own, and one call of the result-file entry.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "library/runtime/units.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/defaults.h"
#include "plotter-older/result-files/cvl_prf_cif.h"
#include "tests/support/curvista_seam_stub.h"
#include "tests/support/test_paths.h"

namespace lkrn_test_support {

class Result_Files : public ::testing::Test {
protected:
    std::filesystem::path root;
    Curvista_Seam_Stub stub;

    void SetUp() override {
        namespace cp = curvista_params;
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        root = std::filesystem::path(::testing::TempDir()) /
               ("curvista_rf_" + std::string(info->test_suite_name()) + "_" + info->name() + "_" +
                std::to_string(::getpid()));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        stub.install();
        store(15, 200, 10);
    }
    void TearDown() override {
        namespace cp = curvista_params;
        lkrn_runtime::close_unit(1);
        cp::deallocate_arrays();
        curvista_result_files::hooks() = {};
        curvista_result_files::prf_browsing = false;
        curvista_result_files::detail::fail_next_growth = false;
        curvista_seam::install({});
        std::filesystem::remove_all(root);
    }
    static void store(int patterns, int points, int reflections) {
        namespace cp = curvista_params;
        cp::Max_Patterns = patterns;
        cp::Max_Points = points;
        cp::Max_Refl = reflections;
        cp::allocate_arrays();
        cp::allocate_tmp_arrays();
        curvista_defaults::init_param();
        cp::sigY.allocate(points, 1, 0.0f);
        cp::sigma.allocate(patterns, true);
        cp::raw_sigma.allocate(patterns, false);
        cp::NPAT = cp::nb_data_files = cp::selected_pattern = 0;
        cp::buffer_file_mode = false;
        cp::command_line_mode = true;
        cp::multi_pattern_profile = false;
        cp::prf_on_screen = cp::plot_intensity_stl = false;
        cp::working_directory.clear();
    }
    std::string file(const std::string &name, const std::string &text) const {
        const std::filesystem::path p = root / name;
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }
    static std::string data(const std::string &relative) {
        return (std::filesystem::path(LATKERN_TEST_DATA) / relative).string();
    }

public:
    static std::string text_of(const std::string &path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

protected:
    static int read(const std::string &path, int format) {
        namespace cp = curvista_params;
        cp::data_file_name = path;
        cp::current_format = format;
        curvista_result_files::lecture_rietveld_file();
        return cp::success_flag;
    }
    std::string last_box() const { return stub.boxes.empty() ? "" : stub.boxes.back().text; }
};

} // namespace lkrn_test_support
