// The single-peak fit reached from curvista's menu: "Fit with CWL .PIK/.NEW" runs the jobs of
// the chosen file on the chosen data file and hands its result file to the format-100 reader.
#include "plotter-older/app/dispatcher.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "plotter-older/app/curvista_app.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/defaults.h"
#include "plotter-older/data-files/cvl_file.h"
#include "plotter-older/operations/resolution.h"
#include "plotter-older/peak-fitting/cw_diffraction_pv.h"
#include "plotter-older/peak-fitting/cwl_fit.h"
#include "plotter-older/peak-fitting/tof_diffraction.h"
#include "tests/functional/process.h"
#include "tests/support/gui_kit_test.h"

namespace {

namespace cp = curvista_params;
namespace app = curvista_app;
namespace kit = lkrn_gui_kit;
namespace fs = std::filesystem;

class Fitting_Menu : public lkrn_test_support::Kit_Test {
protected:
    std::string folder;
    // An automatic fit with an anode makes its pair the plotter's wavelengths and the fit
    // job's: a later test in this process would fit a copper pattern with them.
    float wave[4] = {};
    float lambda1 = 0, lambda2 = 0, ratio_lambda = 0, ratio = 0;
    int jobt = 0;
    std::int16_t ratio_code = 0;

    void SetUp() override {
        Kit_Test::SetUp();
        std::copy(std::begin(cp::wave), std::end(cp::wave), std::begin(wave));
        namespace cwpv = cw_diffraction_pv;
        lambda1 = cwpv::lambda1;
        lambda2 = cwpv::lambda2;
        ratio_lambda = cwpv::ratio_lambda;
        jobt = cwpv::jobt;
        ratio = cwpv::param(1);
        ratio_code = cwpv::code(1);
        cp::Max_Patterns = 6;
        cp::Max_Points = 6100;
        cp::allocate_arrays();
        cp::allocate_tmp_arrays();
        curvista_defaults::init_param();
        cp::command_line_mode = true;
        app::install_kit_seam();
        folder = scratch("fit");
        fs::create_directories(folder);
    }
    void TearDown() override {
        std::copy(std::begin(wave), std::end(wave), std::begin(cp::wave));
        namespace cwpv = cw_diffraction_pv;
        cwpv::lambda1 = lambda1;
        cwpv::lambda2 = lambda2;
        cwpv::ratio_lambda = ratio_lambda;
        cwpv::jobt = jobt;
        cwpv::param(1) = ratio;
        cwpv::code(1) = ratio_code;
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
    // The result file is read back as the plot.
    EXPECT_TRUE(fs::exists(folder + "/lab6_100_PF.ZLT"));
    EXPECT_EQ(cp::data_file_name, folder + "/lab6_100_PF.ZLT");
    EXPECT_EQ(cp::current_format, 100);
    ASSERT_GE(cp::NPAT, 4);
    EXPECT_EQ(cp::nombre_de_points(1), cp::nombre_de_points(2));
    EXPECT_GT(cp::nombre_de_points(1), 10);
}

// A .PIK job that asks for the resolution table, with a peak whose mixing (1.2) is no Voigt
// profile: the table holds only the peaks with widths, its count says so, and the plotter's
// own reader of tabulated resolution files takes every point with the widths of the .REF row.
TEST_F(Fitting_Menu, PikFileResolutionTableReadsBackWithoutItsNonVoigtPeak) {
    const std::string data = folder + "/lab6_100.xye";
    fs::copy_file(std::string(LATKERN_TEST_DATA) + "/curvista/peak_fitting/lab6_100.xye", data);
    for (const char *ext : {"_PF.IRF", "_PF.REF"})
        fs::remove(folder + "/lab6_100" + ext);
    const std::string pik = folder + "/two.pik";
    std::ofstream(pik) << "LaB6 (100) peak\n20.9 21.7 2 2 30 0 10 2 0 0 50 0 0.0 1\n"
                          "1.540598 1.540598\n0 0\n0 0\n0 0\n0 0\n0 0\n0 0\n0 0\n0.5 0\n0 0\n"
                          "20.9 1879 1\n21.7 1567 1\n21.26 2500 0.06 0.0 1 1 1 0\n"
                          "21.32 1200 0.06 0.7 1 1 1 0\n";
    choose_file(pik);
    choose_file(data);
    for (int i = 0; i < 8; ++i)
        answer(1);
    int a = 0, b = 0, c = 0, id = 614;
    EXPECT_EQ(app::rw_control(id, a, b, c), 1);
    std::vector<std::string> irf, ref;
    for (auto [name, lines] : {std::pair{"_PF.IRF", &irf}, std::pair{"_PF.REF", &ref}}) {
        std::ifstream in(folder + "/lab6_100" + name);
        for (std::string l; std::getline(in, l);)
            lines->push_back(l);
    }
    ASSERT_EQ(irf.size(), 4u);
    EXPECT_EQ(irf[1], "       1      ! <<== include number of points in the following list");
    EXPECT_EQ(irf[3].rfind("!", 0), 0u) << irf[3];
    // The Voigt peak's .REF row: x, sx, I, sI, H, sH, eta, seta, HG^2, HG, HL, ...
    std::vector<double> row;
    {
        std::istringstream s(ref.at(ref.size() - 2));
        for (double v; s >> v;)
            row.push_back(v);
    }
    ASSERT_GE(row.size(), 11u);

    cp::irf_kind = 8;
    cp::irf_file_name = folder + "/lab6_100_PF.IRF";
    cp::irf_loaded = false;
    curvista_operations::read_irf_file("");
    ASSERT_TRUE(cp::irf_loaded);
    ASSERT_EQ(curvista_operations::nb_ireso_points, 1);
    EXPECT_NEAR(cp::X_IRESO_4(1), row[0], 1e-6);
    EXPECT_NEAR(cp::HG_IRESO_4(1), row[9], 1e-6);
    EXPECT_NEAR(cp::HL_IRESO_4(1), row[10], 1e-6);

    // kstr takes the table as the resolution of an X-ray pattern (Res 8): its listing of the
    // points it read holds the one point, with the fitted widths.
    const fs::path run = folder + "/kstr";
    fs::create_directories(run);
    const fs::path example = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples" / "pbso4x";
    for (const auto &e : fs::directory_iterator(example))
        fs::copy_file(e.path(), run / e.path().filename(), fs::copy_options::overwrite_existing);
    fs::copy_file(folder + "/lab6_100_PF.IRF", run / "lab6_100_PF.IRF",
                  fs::copy_options::overwrite_existing);
    std::string pcr = lkrn_test::read_file(run / "pbso4x.pcr");
    for (auto [from, to] :
         {std::pair<std::string, std::string>{"   0   0   0   0   0   0   0   0  !-> Patt#: 1",
                                              "   0   0   8   0   0   0   0   0  !-> Patt#: 1"},
          {"PBSO4.XRA\n!\n", "PBSO4.XRA\n!\n!  Resolution file\nlab6_100_PF.IRF\n"}}) {
        const auto at = pcr.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        pcr.replace(at, from.size(), to);
    }
    lkrn_test::write_file(run / "pbso4x.pcr", pcr);
    const auto kstr = lkrn_test::run_process(KSTR_PATH, {"pbso4x"}, run);
    ASSERT_EQ(kstr.status, 0) << kstr.out;
    std::ifstream out(run / "pbso4x.out");
    std::vector<std::vector<double>> read;
    bool in_table = false;
    for (std::string l; std::getline(out, l);) {
        if (l.find("2-Theta/Energy    Gaussian-HW   Lorentzian-HW") != std::string::npos) {
            in_table = true;
            continue;
        }
        if (!in_table)
            continue;
        std::istringstream s(l);
        std::vector<double> v;
        for (double x; s >> x;)
            v.push_back(x);
        if (v.empty() && !read.empty())
            break;
        if (!v.empty())
            read.push_back(v);
    }
    ASSERT_EQ(read.size(), 1u);
    ASSERT_GE(read[0].size(), 3u);
    EXPECT_NEAR(read[0][0], row[0], 1e-4);
    EXPECT_NEAR(read[0][1], row[9], 1e-6);
    EXPECT_NEAR(read[0][2], row[10], 1e-6);
}

// Each automatic entry fits with its anode's K-alpha pair (the settings' values: copper's
// K-alpha1 the fit's own 1.540598), the first with the single wavelength held.
TEST_F(Fitting_Menu, AutomaticFitEntriesPassTheirAnode) {
    cp::data_file_name = folder + "/lab6_100.xye";
    fs::copy_file(std::string(LATKERN_TEST_DATA) + "/curvista/peak_fitting/lab6_100.xye",
                  cp::data_file_name);
    cp::current_format = 1;
    cp::sigma_arrays = false; // one column, whatever an earlier read left
    cp::sigY.allocate(cp::Max_Points, 1, 0.0f);
    cp::sigma.allocate(cp::Max_Patterns, false);
    cp::raw_sigma.allocate(cp::Max_Patterns, false);
    curvista_data_files::lecture_fichier();
    ASSERT_TRUE(cp::success_flag);
    const float held = cp::wave[0];
    struct Case {
        int id;
        float ka1, ka2;
        int jobt; // 2 one wavelength, 1 the doublet
    } const cases[] = {{616, held, 0, 2},
                       {617, 1.540598f, 1.54439f, 1},
                       {618, 0.70926f, 0.71354f, 1},
                       {619, 1.78892f, 1.79285f, 1},
                       {620, 1.93608f, 1.94002f, 1}};
    for (const Case &c : cases) {
        cp::selected_pattern = 1;
        cp::x_min_user = 21.0f;
        cp::x_max_user = 21.6f;
        cw_diffraction_pv::jobt = 0;
        int a = 0, b = 0, d = 0, command = c.id;
        EXPECT_EQ(app::rw_control(command, a, b, d), 1);
        EXPECT_EQ(cw_diffraction_pv::jobt, c.jobt) << c.id;
        EXPECT_FLOAT_EQ(cw_diffraction_pv::lambda1, c.ka1) << c.id;
        if (c.jobt == 1) {
            EXPECT_FLOAT_EQ(cw_diffraction_pv::lambda2, c.ka2) << c.id;
        }
    }
}

// The copper doublet entry on a peak at 2theta 173.5, whose K-alpha2 would lie beyond 180: the
// fit converges on the K-alpha1 line alone, at the peak's place.
TEST_F(Fitting_Menu, CopperDoubletFitPastTheLastKalpha2Angle) {
    cp::data_file_name = folder + "/back.xye";
    {
        std::ofstream out(cp::data_file_name);
        out << "# one Gaussian line at 173.5, FWHM 0.3, on 100 counts\n";
        for (int i = 0; i <= 250; ++i) {
            const double x = 171.0 + 0.02 * i, u = (x - 173.5) / 0.3;
            const double y = 100.0 + 2000.0 * std::exp(-4.0 * std::log(2.0) * u * u);
            out << x << " " << y << " " << std::sqrt(y) << "\n";
        }
    }
    cp::current_format = 1;
    cp::sigma_arrays = false;
    cp::sigY.allocate(cp::Max_Points, 1, 0.0f);
    cp::sigma.allocate(cp::Max_Patterns, false);
    cp::raw_sigma.allocate(cp::Max_Patterns, false);
    curvista_data_files::lecture_fichier();
    ASSERT_TRUE(cp::success_flag);
    cp::selected_pattern = 1;
    cp::x_min_user = 172.0f;
    cp::x_max_user = 175.0f;
    for (int i = 0; i < 8; ++i)
        answer(1);
    int a = 0, b = 0, d = 0, command = 617;
    EXPECT_EQ(app::rw_control(command, a, b, d), 1);
    EXPECT_EQ(cw_diffraction_pv::jobt, 1);
    EXPECT_TRUE(cw_diffraction_pv::cwl_fit_conditions.converged);
    EXPECT_NEAR(cw_diffraction_pv::param(12), 173.5, 0.01);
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
    // The profile file is read back as the plot: observed, calculated and difference curves.
    EXPECT_TRUE(fs::exists(folder + "/pg3_lab6_211_TOF.prf"));
    EXPECT_EQ(cp::data_file_name, folder + "/pg3_lab6_211_TOF.prf");
    EXPECT_EQ(cp::current_format, 101);
    EXPECT_EQ(cp::prf_file_short_name, "pg3_lab6_211_TOF.prf");
    ASSERT_GE(cp::NPAT, 3);
    EXPECT_GT(cp::nombre_de_points(1), 10);
}

// A job whose Gaussian variance is below zero at the peak (a Sig-1 law of -3200/d^2 over
// Sig-0 1600): the model fits the peak of variance |V|, the 1600 of scipy's fit, and the
// result file gives that peak's widths, no NaN and no failed root search.
TEST_F(Fitting_Menu, TofPikFileWithAVarianceBelowZeroReportsThePeaksWidth) {
    const std::string data = folder + "/pg3_lab6_211.xye";
    fs::copy_file(std::string(LATKERN_TEST_DATA) + "/curvista/peak_fitting/pg3_lab6_211.xye", data);
    const std::string pik = folder + "/lab6_tof.pik";
    const double d = 38335.66 / 22591.86;
    std::ofstream(pik) << "LaB6 (211) POWGEN\n37900 38800 2 1 30 10 1 0 0 50 0 0.0\n"
                          "22591.86\n0.05 1\n0.05 1\n0 0\n"
                       << -3200.0 / (d * d)
                       << " 0\n1600 0\n0 0\n37900 17 1\n38800 17 1\n"
                          "38340 25000 0 0 0 0 1 1 0 0 0 0\n";
    choose_file(pik);
    choose_file(data);
    for (int i = 0; i < 8; ++i)
        answer(1);
    int a = 0, b = 0, c = 0, id = 615;
    EXPECT_EQ(app::rw_control(id, a, b, c), 1);
    EXPECT_TRUE(tof_diffraction::tof_fit_conditions.converged);
    EXPECT_NEAR(tof_diffraction::param(9), 38335.66, 0.2);
    for (const auto &q : asked())
        EXPECT_NE(q.text, " Wrong values to apply T.C.H. formulae !!");
    std::ifstream in(folder + "/pg3_lab6_211_PF.REF");
    std::vector<std::string> ref;
    for (std::string l; std::getline(in, l);)
        ref.push_back(l);
    ASSERT_EQ(ref.size(), 5u);
    std::istringstream row(ref[3]);
    std::vector<double> v;
    for (double x; row >> x;)
        v.push_back(x);
    ASSERT_EQ(v.size(), 14u) << ref[3];
    const double h = std::sqrt(8 * std::log(2.0) * 1600.0);
    EXPECT_NEAR(v[3], -1600.0, 2.0); // the variance as refined
    EXPECT_NEAR(v[4], h, 0.05);      // FWHM
    EXPECT_NEAR(v[9], h, 0.05);      // HG, eta 0
    EXPECT_NEAR(v[10], 0.0, 1e-4);   // HL
}

} // namespace
