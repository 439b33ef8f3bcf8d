// The single-peak fit reached from curvista's menu: "Fit with CWL .PIK/.NEW" runs the jobs of
// the chosen file on the chosen data file and hands its result file to the format-100 reader.
#include "plotter-older/app/dispatcher.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "plotter-older/app/curvista_app.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/defaults.h"
#include "plotter-older/peak-fitting/cw_diffraction_pv.h"
#include "plotter-older/peak-fitting/cwl_fit.h"
#include "plotter-older/peak-fitting/tof_diffraction.h"
#include "tests/support/gui_kit_test.h"

namespace {

namespace cp = curvista_params;
namespace app = curvista_app;
namespace kit = lkrn_gui_kit;
namespace fs = std::filesystem;

class Fitting_Menu : public lkrn_test_support::Kit_Test {
protected:
    std::vector<std::pair<std::string, int>> results_read;
    std::string folder;

    void SetUp() override {
        Kit_Test::SetUp();
        cp::Max_Patterns = 6;
        cp::Max_Points = 6100;
        cp::allocate_arrays();
        cp::allocate_tmp_arrays();
        curvista_defaults::init_param();
        cp::command_line_mode = true;
        app::install_kit_seam();
        app::stand_ins() = {};
        app::stand_ins().lecture_rietveld_file = [this] {
            results_read.emplace_back(cp::data_file_name, cp::current_format);
            cp::success_flag = 1;
        };
        folder = scratch("fit");
        fs::create_directories(folder);
    }
    void TearDown() override {
        app::stand_ins() = {};
        curvista_defaults::init_param();
        cp::deallocate_arrays();
        Kit_Test::TearDown();
    }
    void choose_file(const std::string &path) {
        kit::Kit_Answer a;
        a.path = path;
        answers.push_back(a);
    }
};

TEST_F(Fitting_Menu, PikFileFitsTheLab6PeakAndShowsItsResultFile) {
    const std::string data = folder + "/lab6_100.xye";
    fs::copy_file(std::string(LATKERN_TEST_DATA) + "/curvista/peak_fitting/lab6_100.xye", data);
    const std::string pik = folder + "/lab6.pik";
    std::ofstream(pik) << "LaB6 (100) peak\n20.9 21.7 2 1 30 0 10 1 0 0 50 0 0.0 0\n"
                          "1.540598 1.54439\n0.5 0\n0 0\n0 0\n0 0\n0 0\n0 0\n0 0\n0.5 1\n0 0\n"
                          "20.9 1879 1\n21.7 1567 1\n21.28 2500 0.06 0.0 1 1 1 0\n";
    choose_file(pik);
    choose_file(data);
    for (int i = 0; i < 8; ++i)
        answer(1); // whatever boxes the reset and the run show
    int a = 0, b = 0, c = 0, id = 614;
    EXPECT_EQ(app::rw_control(id, a, b, c), 1);
    EXPECT_FALSE(curvista_fit::fit_from_pik_file);
    EXPECT_TRUE(cw_diffraction_pv::cwl_fit_conditions.converged);
    EXPECT_NEAR(cw_diffraction_pv::param(12), 21.2582, 2e-4);
    ASSERT_EQ(results_read.size(), 1u);
    EXPECT_EQ(results_read[0].first, folder + "/lab6_100_PF.ZLT");
    EXPECT_EQ(results_read[0].second, 100);
    EXPECT_TRUE(fs::exists(folder + "/lab6_100_PF.ZLT"));
}

TEST_F(Fitting_Menu, AutomaticFitEntriesPassTheirAnode) {
    std::vector<std::string> modes;
    app::stand_ins().fit_single_peak_procedure = [&](std::string_view m) { modes.emplace_back(m); };
    for (int id : {616, 617, 618, 619, 620}) {
        int a = 0, b = 0, c = 0, command = id;
        EXPECT_EQ(app::rw_control(command, a, b, c), 1);
    }
    EXPECT_EQ(modes, (std::vector<std::string>{"", "CU", "MO", "CO", "FE"}));
}

TEST_F(Fitting_Menu, TofPikFileFitsThePowgenPeakAndShowsItsProfileFile) {
    const std::string data = folder + "/pg3_lab6_211.xye";
    fs::copy_file(std::string(LATKERN_TEST_DATA) + "/curvista/peak_fitting/pg3_lab6_211.xye", data);
    const std::string pik = folder + "/lab6_tof.pik";
    std::ofstream(pik) << "LaB6 (211) POWGEN\n37900 38800 2 1 30 10 1 0 0 50 0 0.0\n"
                          "22591.86\n0.05 0\n0.05 0\n0 0\n0 0\n1600 0\n0 0\n"
                          "37900 17 1\n38800 17 1\n38340 25000 0 0 0 0 1 1 0 1 1 0\n";
    choose_file(pik);
    choose_file(data);
    for (int i = 0; i < 8; ++i)
        answer(1);
    int a = 0, b = 0, c = 0, id = 615;
    EXPECT_EQ(app::rw_control(id, a, b, c), 1);
    EXPECT_FALSE(curvista_fit::fit_from_pik_file);
    EXPECT_TRUE(tof_diffraction::tof_fit_conditions.converged);
    // scipy's least squares on the same model puts the (211) peak at 38335.66 us.
    EXPECT_NEAR(tof_diffraction::param(9), 38335.66, 0.2);
    ASSERT_EQ(results_read.size(), 1u);
    EXPECT_EQ(results_read[0].first, folder + "/pg3_lab6_211_TOF.prf");
    EXPECT_EQ(results_read[0].second, 101);
    EXPECT_TRUE(fs::exists(folder + "/pg3_lab6_211_TOF.prf"));
}

} // namespace
