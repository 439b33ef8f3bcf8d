// The report of a constant-wavelength fit: the TCH widths against scipy's brentq, the
// agreement factors, the result rows of the summary files, the intrinsic-profile report with
// the worked example of its size and strain, and the profile simulation against numpy.
#include <cmath>
#include <numbers>
#include <sstream>

#include "library/runtime/units.h"
#include "plotter-older/data-files/cvl_mic.h"
#include "tests/plotter-older/peak-fitting/peak_fitting_test.h"

namespace {

using lkrn_test_support::file_lines;
using lkrn_test_support::Peak_Fit;
using lkrn_test_support::peak_fit_refs;
namespace cp = curvista_params;
namespace cwpv = cw_diffraction_pv;
namespace fit = curvista_fit;
namespace rt = lkrn_runtime;
namespace fs = std::filesystem;

std::vector<double> numbers_of(const std::string &line) {
    std::istringstream s(line);
    std::vector<double> v;
    for (std::string w; s >> w;) {
        try {
            std::size_t used = 0;
            const double d = std::stod(w, &used);
            if (used == w.size())
                v.push_back(d);
        } catch (...) {
        }
    }
    return v;
}

class Report : public Peak_Fit {
protected:
    // Peaks (position, FWHM, eta) on a flat background of 10, one wavelength.
    void job(const std::vector<std::array<float, 3>> &peaks) {
        reset_job();
        cwpv::nbac = 2;
        cwpv::bac_pos[0] = 10.0f;
        cwpv::bac_pos[1] = 120.0f;
        cwpv::jobt = 2;
        cwpv::lambda1 = 1.5406f;
        cwpv::lambda2 = 1.5406f;
        cwpv::param(10) = cwpv::param(11) = 10.0f;
        for (std::size_t j = 0; j < peaks.size(); ++j) {
            const int k = 12 + 4 * int(j);
            cwpv::param(k) = peaks[j][0];
            cwpv::param(k + 1) = 100.0f;
            cwpv::param(k + 2) = peaks[j][1];
            cwpv::param(k + 3) = peaks[j][2];
        }
        cp::nb_peaks = cwpv::npeak = int(peaks.size());
        cwpv::cwl_param_vector.n_par = 11 + 4 * int(peaks.size());
        cwpv::ensure_profile_tables();
        float y = 0;
        cwpv::sum_pv_peaks(1, 50.0f, y, {}, nullptr);
        fit::fit_data_file_name = (root / "rep.dat").string();
        fit::short_file_name = "rep.dat";
        cwpv::file_code = (root / "rep").string();
    }
    void open(int unit, const std::string &ext, bool existed = false) {
        rt::Open_Options o;
        o.action = rt::Action::Write;
        o.position = rt::Position::Append;
        if (unit == fit::Unit_Ipc)
            fit::ipc_file_existed = existed;
        ASSERT_EQ(rt::open_unit(unit, cwpv::file_code + ext, o), 0);
    }
    // The report over two points whose calculated counts equal the observed ones.
    void report(float chi2 = 1.0f) {
        const std::vector<float> y = {100.0f, 300.0f}, w = {0.01f, 1.0f / 300.0f};
        fit::cwl_zlt_output_window(chi2, 2, y, y, w);
        for (int u : {fit::Unit_Ref, fit::Unit_Irf, fit::Unit_Rst, fit::Unit_Ipc})
            if (rt::unit_opened(u))
                rt::close_unit(u);
    }
    const std::vector<std::string> &window() { return stub.window_lines[fit::fit_window]; }
};

TEST_F(Report, TchWidthsAgreeWithBrentq) {
    const auto refs = peak_fit_refs("tch_refs.txt");
    for (const auto &row : refs.at("tch")) {
        const float eta = float(row[0]), h = 0.1f;
        cwpv::tch_h = h;
        cwpv::current_eta = eta;
        const float q = fit::zbrent(fit::feta, 0.0f, 1.0f, 1e-6f);
        EXPECT_EQ(cp::success_flag, 1);
        EXPECT_NEAR(q, row[1], 1e-6) << eta;
        cwpv::tch_hl = q * h;
        const float hg = fit::zbrent(fit::fgau, 0.0f, h, 1e-6f);
        EXPECT_NEAR(hg, eta == 0.0f ? h : row[2], 1e-6) << eta;
    }
    EXPECT_TRUE(stub.boxes.empty());
    // Both ends on one side: one message, the flag down, a value still returned.
    cwpv::current_eta = 1.5f;
    fit::zbrent(fit::feta, 0.0f, 1.0f, 1e-6f);
    EXPECT_EQ(cp::success_flag, 0);
    ASSERT_EQ(stub.boxes.size(), 1u);
    EXPECT_EQ(stub.boxes[0].text, " Wrong values to apply T.C.H. formulae !!");
    EXPECT_EQ(stub.boxes[0].title, "Curvista message: ");
}

TEST_F(Report, AgreementFactorsAndPeakRows) {
    job({{{40.0f, 0.1f, 0.5f}}, {{60.0f, 0.1f, 1.2f}}});
    cwpv::cwl_fit_conditions.n_free = 1;
    fit::create_irf_file = true;
    open(fit::Unit_Ref, "_PF.REF");
    open(fit::Unit_Irf, "_PF.IRF");
    open(fit::Unit_Rst, "_PF.RST");
    report();
    const auto &win = window();
    auto at = std::find(win.begin(), win.end(), "!     Rp(%)    Rwp(%)     Rexp(%)       Chi2 ");
    ASSERT_NE(at, win.end());
    const auto r = numbers_of(*(at + 1));
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0], 0.0);
    EXPECT_EQ(r[1], 0.0);
    EXPECT_NEAR(r[2], 100 * std::sqrt(1.0 / 400.0), 1e-4);

    const auto ref = file_lines(cwpv::file_code + "_PF.REF");
    ASSERT_EQ(ref.size(), 5u); // empty line, title, header, two peaks
    EXPECT_EQ(ref[1], " => TITLE: " + fit::fit_data_file_name);
    // A Voigt peak: fifteen numbers, Beta from the mixing.
    const auto voigt = numbers_of(ref[3]);
    ASSERT_EQ(voigt.size(), 15u);
    const double pi = std::numbers::pi;
    EXPECT_NEAR(voigt[13], 0.5 * pi * 0.1 / (0.5 + 0.5 * std::sqrt(pi * std::log(2.0))), 1e-5);
    // eta 1.2: no Voigt split, Beta = I / Imax.
    EXPECT_EQ(ref[4].substr(12 + 12 + 1 + 24 + 1 + 48, 40),
              std::string(4, ' ') + "******" + "    ******    ******    ******");
    const auto bad = numbers_of(ref[4]);
    EXPECT_NEAR(bad[8], 100.0 / bad[9], 1e-4);
    // In the resolution table the Voigt peak is a point, the other a comment its readers skip.
    const auto irf = file_lines(cwpv::file_code + "_PF.IRF");
    ASSERT_EQ(irf.size(), 2u);
    EXPECT_EQ(numbers_of(irf[0]).size(), 5u);
    EXPECT_EQ(irf[1].substr(0, 1), "!");
    EXPECT_EQ(irf[1].find("    ******    ******"), 14u);
    // The d-spacing of the .RST rows.
    const auto rst = numbers_of(file_lines(cwpv::file_code + "_PF.RST")[0]);
    EXPECT_NEAR(rst[2], 1.5406 / (2 * std::sin(20 * pi / 180)), 1e-5);
    EXPECT_EQ(win.back(), std::string(80, '*'));
    EXPECT_EQ(win[win.size() - 2], "    . rep_PF.IRF:  instrumental resolution file");
}

TEST_F(Report, ResumedFitReplacesItsRowsInTheIrfAndRstFiles) {
    job({{{40.0f, 0.1f, 0.5f}}, {{60.0f, 0.1f, 0.3f}}});
    fit::create_irf_file = fit::previous_irf_file = true;
    for (const char *ext : {"_PF.IRF", "_PF.RST"})
        std::ofstream(cwpv::file_code + ext) << "head\nold 1\nold 2\n";
    fit::fit_done = true;
    open(fit::Unit_Ref, "_PF.REF");
    open(fit::Unit_Irf, "_PF.IRF");
    open(fit::Unit_Rst, "_PF.RST");
    report();
    for (const char *ext : {"_PF.IRF", "_PF.RST"}) {
        const auto lines = file_lines(cwpv::file_code + ext);
        ASSERT_EQ(lines.size(), 3u) << ext;
        EXPECT_EQ(lines[0], "head");
        EXPECT_EQ(numbers_of(lines[1])[0], 40.0) << ext;
    }
    // The window marks the resumed fit.
    const auto &win = window();
    EXPECT_NE(std::find(win.begin(), win.end(), std::string(120, '-')), win.end());
}

TEST_F(Report, IntrinsicSizeAndStrainOfTheWorkedExample) {
    // A Gaussian peak at 60 degrees whose integral breadth is 0.1 degree, on an instrument of
    // no width: the sample breadth is 0.1.
    const float h = 0.1f / (0.5f * std::sqrt(std::numbers::pi_v<float> / std::log(2.0f)));
    job({{{60.0f, h, 0.0f}}, {{70.0f, 0.1f, 1.2f}}, {{60.0f, h, 0.0f}}});
    cp::irf_loaded = true;
    cp::irf_kind = 1;
    cp::create_ipc_file = true;
    cp::resolution_u = cp::resolution_v = cp::resolution_w = 0;
    cp::resolution_x = cp::resolution_y = cp::resolution_z = 0;
    open(fit::Unit_Ref, "_PF.REF");
    open(fit::Unit_Ipc, "_PF.IPC");
    report();
    const auto ipc = file_lines(cwpv::file_code + "_PF.IPC");
    std::vector<std::string> rows;
    for (const auto &l : ipc)
        if (!l.empty() && l[0] == ' ' && l.find(">>") == std::string::npos && l != " ")
            rows.push_back(l);
    ASSERT_EQ(rows.size(), 3u);
    const auto v = numbers_of(rows[0]);
    ASSERT_EQ(v.size(), 19u);
    EXPECT_NEAR(v[1], 0.6491, 1e-4);   // d*
    EXPECT_NEAR(v[14], 0.9811, 1e-4);  // beta*
    EXPECT_NEAR(v[17], 1019.25, 0.02); // app_size
    EXPECT_NEAR(v[18], 7.5575, 2e-4);  // max_strain
    EXPECT_NE(rows[1].find("<<< problem: non Voigtian profile !"), std::string::npos);
    // The problem peak counts in the number that divides the sums.
    std::string mean;
    for (const auto &l : ipc)
        if (l.find(">> Average apparent size") != std::string::npos)
            mean = l;
    ASSERT_FALSE(mean.empty());
    EXPECT_NEAR(numbers_of(mean.substr(mean.find(':') + 1))[0], 2 * v[17] / 3, 0.02);
    // The window shows the same rows as the file.
    for (const auto &r : rows)
        EXPECT_NE(std::find(window().begin(), window().end(), r), window().end()) << r;
    EXPECT_EQ(stub.boxes.back().text, cwpv::file_code + "_PF.IPC FILE has been created");
    // The plotter opens the file (format 204): the rows of the split peaks, beta* against d*;
    // the peak marked as a problem is passed over.
    cp::data_file_name = cwpv::file_code + "_PF.IPC";
    cp::current_format = 204;
    cp::NPAT = cp::nb_data_files = 0;
    curvista_data_files::lecture_mic_file();
    ASSERT_EQ(cp::success_flag, 1) << stub.boxes.back().text;
    ASSERT_EQ(cp::NPAT, 1);
    ASSERT_EQ(cp::nombre_de_points(1), 2);
    for (int i = 1; i <= 2; ++i) {
        EXPECT_NEAR(cp::X(i, 1), v[0], 1e-4);
        EXPECT_NEAR(cp::Y(i, 1), v[14], 1e-4);
    }
    cp::NPAT = cp::nb_data_files = 0;
    cp::x_space = 1; // the microstructure plot's, not the fit's

    // A second report appends its rows without the header.
    const std::size_t before = ipc.size();
    open(fit::Unit_Ref, "_PF.REF");
    open(fit::Unit_Ipc, "_PF.IPC", true);
    report();
    const auto again = file_lines(cwpv::file_code + "_PF.IPC");
    EXPECT_EQ(again.size(), before + 3 + 4);
    int heads = 0;
    for (const auto &l : again)
        heads += l.rfind("! => Data file name: ", 0) == 0;
    EXPECT_EQ(heads, 1);

    // Without a wavelength no size or strain, and the peak stays out of the sums.
    cwpv::lambda1 = 0.0f;
    open(fit::Unit_Ref, "_PF.REF");
    open(fit::Unit_Ipc, "_PF.IPC", true);
    report();
    const auto last = file_lines(cwpv::file_code + "_PF.IPC");
    const std::string &row = last[last.size() - 7 + 0];
    EXPECT_NE(row.find("no wavelength"), std::string::npos) << row;
    EXPECT_EQ(numbers_of(row)[17], 0.0);
}

TEST_F(Report, SimulationAgreesWithNumpy) {
    const auto refs = peak_fit_refs("sim_refs.txt");
    reset_job();
    cwpv::nbac = 2;
    cwpv::bac_pos[0] = 29.0f;
    cwpv::bac_pos[1] = 31.5f;
    cwpv::ain = 29.0f;
    cwpv::afin = 31.5f;
    const float g[9] = {0.5f, 0, 0, 0.01f, -0.005f, 0.003f, 0.002f, 0.3f, 0.005f};
    for (int i = 1; i <= 9; ++i)
        cwpv::param(i) = g[i - 1];
    cwpv::param(10) = 100;
    cwpv::param(11) = 90;
    const float pk[3][4] = {
        {29.8f, 1000, 0.01f, -0.05f}, {30.4f, 500, 0.02f, 0.1f}, {31.0f, 300, 0, 0}};
    for (int j = 0; j < 3; ++j)
        for (int m = 0; m < 4; ++m)
            cwpv::param(12 + 4 * j + m) = pk[j][m];
    cwpv::cwl_param_vector.n_par = 11 + 12;
    fit::cwl_profile_simulation();
    const auto &pts = refs.at("pt");
    const int n = int(refs.at("n")[0][1]);
    ASSERT_EQ(n % 20, 0);
    const auto som = file_lines(root / "profile.som");
    ASSERT_EQ(int(som.size()), n);
    for (int j = 0; j <= 3; ++j) {
        const auto lines =
            j == 0 ? som : file_lines(root / ("profile_" + std::to_string(j) + ".sim"));
        ASSERT_EQ(int(lines.size()), n) << j;
        for (int i = 0; i < n; i += 7) {
            ASSERT_EQ(lines[std::size_t(i)].size(), 30u);
            const auto v = numbers_of(lines[std::size_t(i)]);
            EXPECT_NEAR(v[0], pts[std::size_t(i)][1], 2e-5);
            EXPECT_NEAR(v[1], pts[std::size_t(i)][2 + j], 1e-4 * pts[std::size_t(i)][2 + j] + 1e-5);
        }
    }
    EXPECT_NEAR(numbers_of(som.back())[0], 31.5, 1e-5);

    // One peak: the total alone. A width that is not positive: empty files.
    fs::remove(root / "profile_1.sim");
    cwpv::cwl_param_vector.n_par = 11 + 4;
    fit::cwl_profile_simulation();
    EXPECT_FALSE(fs::exists(root / "profile_1.sim"));
    EXPECT_FALSE(file_lines(root / "profile.som").empty());
    cwpv::param(6) = 0.0f;
    cwpv::param(4) = cwpv::param(5) = cwpv::param(7) = 0.0f;
    cwpv::param(14) = 0.0f;
    fit::cwl_profile_simulation();
    EXPECT_TRUE(fs::exists(root / "profile.som"));
    EXPECT_TRUE(file_lines(root / "profile.som").empty());
}

} // namespace
