// The fixture of the data-file tests: a small store with its sigma arrays, the seam stubbed,
// files written into a folder of the test's own.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "library/runtime/units.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/defaults.h"
#include "plotter-older/data-files/cvl_file.h"
#include "tests/support/curvista_seam_stub.h"

namespace lkrn_test_support {

namespace cp = curvista_params;
namespace df = curvista_data_files;
namespace fs = std::filesystem;

// A derived or aliased suite writes a small file with file(), loads it with read(), then looks at
// the global store and at the boxes the stub caught. The store is shared by the whole process, so
// it is rebuilt before each test and freed after it.
class Data_Files : public ::testing::Test {
protected:
    fs::path root;
    lkrn_test_support::Curvista_Seam_Stub stub;

    void SetUp() override {
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Suite, test name and process number together keep tests that run at the same time out of
        // each other's folders.
        root = fs::path(::testing::TempDir()) /
               ("curvista_df_" + std::string(info->test_suite_name()) + "_" + info->name() + "_" +
                std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
        stub.install();
        store(15, 200, false);
        // A reader's fixed legends (.xyy) outlive its test otherwise.
        curvista_data_files::legends_fixed = false;
    }
    void TearDown() override {
        // A reader that failed may have left its unit open; it is closed before the folder is
        // removed.
        lkrn_runtime::close_unit(1);
        cp::deallocate_arrays();
        cp::sigma_arrays = false;
        // The stub is a member and dies with the fixture, so its functions are taken out of the
        // seam first.
        curvista_seam::install({});
        fs::remove_all(root);
    }
    // Rebuilds the store; a test may call it again to start over or to get other sizes. The sizes
    // must be set before the allocations, and the settings below come after init_param so that the
    // defaults do not overwrite them.
    void store(int patterns, int points, bool sigma_arrays) {
        cp::Max_Patterns = patterns;
        cp::Max_Points = points;
        cp::Max_Refl = 10;
        cp::allocate_arrays();
        cp::allocate_tmp_arrays();
        curvista_defaults::init_param();
        cp::sigma_arrays = sigma_arrays;
        // Without sigma arrays there is still one column, so sigmas can be read for pattern 1
        // alone.
        cp::sigY.allocate(points, sigma_arrays ? patterns : 1, 0.0f);
        cp::sigma.allocate(patterns, false);
        cp::raw_sigma.allocate(patterns, false);
        cp::NPAT = cp::nb_data_files = cp::selected_pattern = 0;
        cp::buffer_file_mode = false;
        cp::command_line_mode = true;
        cp::working_directory.clear();
        df::is_multi_column_file = df::replace_last_pattern = df::is_instrm14_file = false;
        df::scan_start = 0.0f;
        df::mean_detector_count = 1.0f;
        // These flags are globals that name the kind of file, so one left over could steer the
        // next reading.
        for (bool *f : {&cp::udf_file, &cp::csv_file, &cp::jcp_file, &cp::xrdml_file, &cp::txt_file,
                        &cp::asc_file, &cp::uxd_file, &cp::dql_file})
            *f = false;
    }
    std::string file(const std::string &name, const std::string &text) const {
        const fs::path p = root / name;
        // Binary mode keeps the line ends exactly as the test wrote them.
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }
    // The format number is given by the test and not derived from the extension. The result is
    // success_flag, which is 1 for a good reading.
    int read(const std::string &path, int format) {
        cp::data_file_name = path;
        cp::current_format = format;
        df::lecture_fichier();
        return cp::success_flag;
    }
    std::string last_box() const { return stub.boxes.empty() ? "" : stub.boxes.back().text; }
};

} // namespace lkrn_test_support
