// The fixture of the single-peak fit tests: a small store, the seam stubbed, a folder of the
// test's own as the working folder (the fit writes next to its data, or there), and the numpy
// and scipy references of scripts/fixtures/make_curvista_peak_fit_fixtures.py.
#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "library/runtime/files.h"
#include "library/runtime/units.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/defaults.h"
#include "plotter-older/peak-fitting/background_removal.h"
#include "plotter-older/peak-fitting/cw_diffraction_pv.h"
#include "plotter-older/peak-fitting/cwl_fit.h"
#include "tests/support/curvista_seam_stub.h"
#include "tests/support/test_paths.h"

namespace lkrn_test_support {

namespace cp = curvista_params;
namespace cwpv = cw_diffraction_pv;
namespace fit = curvista_fit;

// The window's side of the fit and of the background removal (redraws, menus, status bar,
// marks, mouse mode), which these tests do not look at: no resolution file is chosen, the
// diffractometer is the one held, the thresholds stand.
inline void fit_window_stand_ins() {
    fit::Fit_Hooks &h = fit::fit_hooks();
    h = {};
    h.dessin = h.calcul_extrema = h.general_status_bar = h.new_status = h.update_fit_menu =
        h.lecture_rietveld_file = [] {};
    h.status_text = [](std::string_view) {};
    h.select_irf_file = [](std::string_view, int) { return false; };
    h.mark = [](float, float) {};
    h.line = [](float, float, float, float) {};
    h.diffractometer_preset = [] { return true; };
    fit::Background_Hooks &b = fit::background_hooks();
    b = {};
    b.automatic_search = b.start_mouse_selection = b.stop_mouse_selection = b.general_status_bar =
        b.enable_add_points = [] {};
}
namespace fs = std::filesystem;

// Rows "<key> <index> <values...>" of a reference file, by key.
inline std::map<std::string, std::vector<std::vector<double>>>
peak_fit_refs(const std::string &name) {
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/curvista/peak_fitting/" + name);
    std::map<std::string, std::vector<std::vector<double>>> refs;
    for (std::string line; std::getline(in, line);) {
        std::istringstream s(line);
        std::string key;
        s >> key;
        std::vector<double> row;
        for (double v; s >> v;)
            row.push_back(v);
        refs[key].push_back(row);
    }
    return refs;
}

inline std::vector<std::string> file_lines(const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    return lines;
}

class Peak_Fit : public ::testing::Test {
protected:
    fs::path root, previous;
    Curvista_Seam_Stub stub;

    void SetUp() override {
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        root = fs::path(::testing::TempDir()) /
               ("curvista_fit_" + std::string(info->test_suite_name()) + "_" + info->name() + "_" +
                std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
        previous = fs::current_path();
        fs::current_path(root);
        stub.install();
        cp::Max_Patterns = 6;
        cp::Max_Points = 9000;
        cp::Max_Refl = 10;
        cp::allocate_arrays();
        cp::allocate_tmp_arrays();
        curvista_defaults::init_param();
        cp::sigY.allocate(cp::Max_Points, 1, 0.0f);
        cp::sigma.allocate(cp::Max_Patterns, false);
        cp::raw_sigma.allocate(cp::Max_Patterns, false);
        cp::NPAT = cp::nb_data_files = cp::selected_pattern = 0;
        cp::command_line_mode = true;
        cp::write_log = false;
        cp::x_space = 1;
        cp::working_directory = root.string() + "/";
        reset_job();
    }
    void TearDown() override {
        lkrn_runtime::close_all_units();
        cp::deallocate_arrays();
        curvista_seam::install({});
        fs::current_path(previous);
        fs::remove_all(root);
    }
    static void reset_job() {
        auto &v = cwpv::cwl_param_vector;
        std::fill(v.value.begin(), v.value.end(), 0.0f);
        std::fill(v.sigma.begin(), v.sigma.end(), 0.0f);
        std::fill(v.code.begin(), v.code.end(), std::int16_t(0));
        v.n_par = 0;
        cwpv::cwl_fit_conditions = {};
        cwpv::cwl_fit_conditions.corr_limit_pct = 50;
        cwpv::with_asym = cwpv::asym_sum_form = false;
        cwpv::jobt = 1;
        cwpv::nbac = 2;
        // The job head's flags: a fit from the plot sets them, and a later job's file says so.
        cwpv::ain = cwpv::afin = 0.0f;
        cwpv::npeak = 0;
        cwpv::inte = cwpv::cont = 0;
        cwpv::inst = 10;
        fit::fit_from_pik_file = fit::fit_done = fit::create_irf_file = false;
        fit::previous_irf_file = fit::ipc_file_existed = false;
        fit::fit_window = fit::fit_scroll_window = 0;
        fit::nb_data_excluded_regions = 0;
        cp::irf_loaded = false;
        cp::irf_kind = 0;
        cp::create_ipc_file = false;
        cp::irf_file_name.clear();
        cp::nb_peaks = 0;
    }
    std::string write(const std::string &name, const std::string &text) const {
        std::ofstream(root / name, std::ios::binary) << text;
        return (root / name).string();
    }
    // The two-peak doublet of pv_refs.txt on three background points.
    static void pv_job() {
        reset_job();
        cwpv::nbac = 3;
        cwpv::bac_pos[0] = 29.0f;
        cwpv::bac_pos[1] = 30.3f;
        cwpv::bac_pos[2] = 31.5f;
        cwpv::jobt = 1;
        cwpv::ratio_lambda = 1.54439f / 1.540598f;
        const float g[9] = {0.5f, 0, 0, 0.01f, -0.005f, 0.003f, 0.002f, 0.3f, 0.005f};
        for (int i = 1; i <= 9; ++i)
            cwpv::param(i) = g[i - 1];
        cwpv::param(10) = 100;
        cwpv::param(11) = 110;
        cwpv::param(12) = 90;
        const float pk[2][4] = {{30.0f, 1000.0f, 0.01f, -0.05f}, {30.6f, 500.0f, 0.02f, 0.1f}};
        for (int j = 0; j < 2; ++j)
            for (int m = 0; m < 4; ++m)
                cwpv::param(13 + 4 * j + m) = pk[j][m];
        cwpv::cwl_param_vector.n_par = 9 + 3 + 8;
        cp::nb_peaks = 2;
        cwpv::ensure_profile_tables();
    }
    // The model at x with every parameter fixed, as a pass that starts at x.
    static float model_at(float x) {
        float y = 0;
        cwpv::sum_pv_peaks(1, x, y, {}, nullptr);
        return y;
    }
};

} // namespace lkrn_test_support
