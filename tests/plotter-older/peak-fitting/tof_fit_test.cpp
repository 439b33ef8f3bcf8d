// The time-of-flight fit run from its job files: the LaB6 (211) POWGEN peak against scipy's
// least squares, the refined job file and the profile file read back, the refusals of the
// job-file reader, the profile file's layout and the report's peak line.
#include <cmath>
#include <sstream>

#include "plotter-older/data-files/cvl_file.h"
#include "plotter-older/peak-fitting/tof_diffraction.h"
#include "plotter-older/result-files/cvl_prf_cif.h"
#include "tests/plotter-older/peak-fitting/peak_fitting_test.h"

namespace {

using lkrn_test_support::file_lines;
using lkrn_test_support::Peak_Fit;
using lkrn_test_support::peak_fit_refs;
namespace cp = curvista_params;
namespace tofd = tof_diffraction;
namespace fit = curvista_fit;
namespace fs = std::filesystem;

struct Tof_Job {
    std::string title = "LaB6 (211) POWGEN";
    std::string head = "37900 38800 2 1 30 10 1 0 0 50 0 0.0";
    std::string dtt1 = "22591.86  <= d to TOF";
    std::string globals[6] = {"0.05 0", "0.05 0", "0 0", "0 0", "1600 0", "0 0"};
    std::vector<std::string> background = {"37900 17 1", "38800 17 1"};
    std::vector<std::string> peaks = {"38340 25000 0 0 0 0  1 1 0 1 1 0"};
    std::string text() const {
        std::string t = "! a time-of-flight job\n" + title + "\n" + head + "\n" + dtt1 + "\n";
        for (const auto &g : globals)
            t += g + "\n";
        for (const auto &b : background)
            t += b + "\n";
        for (const auto &p : peaks)
            t += p + "\n";
        return t;
    }
};

std::vector<double> numbers(const std::string &line) {
    std::istringstream s(line);
    std::vector<double> v;
    for (double d; s >> d;)
        v.push_back(d);
    return v;
}

class Tof_Fit : public Peak_Fit {
protected:
    std::string data;
    void SetUp() override {
        Peak_Fit::SetUp();
        data = (root / "pg3_lab6_211.xye").string();
        fs::copy_file(std::string(LATKERN_TEST_DATA) + "/curvista/peak_fitting/pg3_lab6_211.xye",
                      data);
        auto &v = tofd::tof_param_vector;
        std::fill(v.value.begin(), v.value.end(), 0.0f);
        std::fill(v.sigma.begin(), v.sigma.end(), 0.0f);
        std::fill(v.code.begin(), v.code.end(), std::int16_t(0));
        v.n_par = 0;
        tofd::tof_fit_conditions = {};
        tofd::tof_fit_conditions.corr_limit_pct = 50;
        tofd::nbac_tof = 2;
        tofd::dtt1 = 1.0f;
        fit::lsq_window = 0;
        fit::short_file_name.clear();
    }
    int run_pik(const std::string &pik, bool asks_data = true) {
        stub.file_answers.push_back(pik);
        if (asks_data)
            stub.file_answers.push_back(data);
        fit::fit_from_pik_file = true;
        int fail = 0;
        fit::tof_profile_fitting_start(fail);
        fit::fit_from_pik_file = false;
        return fail;
    }
    bool box_shown(const std::string &text) const {
        for (const auto &b : stub.boxes)
            if (b.text == text)
                return true;
        return false;
    }
    // The Chi2 of the agreement line of the report window.
    double report_chi2() const {
        const auto &l = stub.window_lines.at(fit::fit_window);
        for (std::size_t i = 0; i + 1 < l.size(); ++i)
            if (l[i] == "!     Rp(%)    Rwp(%)     Rexp(%)       Chi2 ")
                return numbers(l[i + 1]).at(3);
        return -1;
    }
};

TEST_F(Tof_Fit, PowgenLab6PeakAgreesWithScipyLeastSquares) {
    const auto refs = peak_fit_refs("tof_fit.txt");
    EXPECT_EQ(run_pik(write("lab6.pik", Tof_Job().text())), 0);
    ASSERT_TRUE(cp::dialog_ok);
    EXPECT_TRUE(tofd::tof_fit_conditions.converged);
    const auto &f = refs.at("fit");
    EXPECT_NEAR(tofd::param(9), f[2][1], 0.2);             // position, us
    EXPECT_NEAR(tofd::param(10), f[3][1], 0.01 * f[3][1]); // intensity
    EXPECT_NEAR(tofd::param(7), f[0][1], 0.02 * f[0][1]);  // backgrounds
    EXPECT_NEAR(tofd::param(8), f[1][1], 0.02 * f[1][1]);
    EXPECT_EQ(tofd::tof_fit_conditions.n_free, 6);
    EXPECT_NEAR(report_chi2(), refs.at("chi2")[0][1], 0.01 * refs.at("chi2")[0][1]);
    for (const char *ext : {"_PF.OUT", "_PF.REF", "_PF.new", "_TOF.prf"})
        EXPECT_TRUE(fs::exists(root / ("pg3_lab6_211" + std::string(ext)))) << ext;
    EXPECT_EQ(fit::nb_data_excluded_regions, 1);

    // The listing names the program and the report gives the peak at d = T / dtt1.
    const auto out = file_lines(root / "pg3_lab6_211_PF.OUT");
    EXPECT_NE(std::find(out.begin(), out.end(), "                  --- PROGRAM: Fliqtor ---"),
              out.end());
    const auto ref = file_lines(root / "pg3_lab6_211_PF.REF");
    ASSERT_EQ(ref.size(), 5u); // empty, title, header, peak, sigmas
    EXPECT_EQ(ref[1], " => TITLE: pg3_lab6_211.xye");
    const auto peak = numbers(ref[3]);
    ASSERT_EQ(peak.size(), 14u);
    EXPECT_NEAR(peak[1], f[2][1] / 22591.86, 1e-4);
    EXPECT_NEAR(peak[3], 1600.0, 1e-3);
    EXPECT_NEAR(peak[4], std::sqrt(8 * std::log(2.0) * 1600.0), 1e-3);
}

TEST_F(Tof_Fit, RefinedJobFileAndProfileFileReadBack) {
    ASSERT_EQ(run_pik(write("lab6.pik", Tof_Job().text())), 0);
    std::vector<float> values;
    std::vector<int> codes;
    for (int i = 1; i <= tofd::tof_param_vector.n_par; ++i) {
        values.push_back(tofd::param(i));
        codes.push_back(tofd::code(i));
    }
    const float t_init = tofd::tof_init, t_fin = tofd::tof_fin;
    const auto fresh = file_lines(root / "pg3_lab6_211_PF.new");
    ASSERT_GE(fresh.size(), 3u);
    EXPECT_EQ(fresh[0], "TITLE: pg3_lab6_211.xye");
    const auto head = numbers(fresh[2]);
    ASSERT_EQ(head.size(), 12u);
    EXPECT_EQ(head[5], 10); // Inst of the free-format file read
    EXPECT_EQ(head[6], 1);  // Jobt
    EXPECT_EQ(head[10], 0); // Constr

    // The profile file: the fitted points through the format-101 reader.
    const int n = int(peak_fit_refs("tof_fit.txt").at("n")[0][1]);
    std::vector<float> xs, ys;
    for (int i = 1; i <= cp::nombre_de_points(1); ++i)
        if (cp::X(i, 1) >= t_init && cp::X(i, 1) <= t_fin) {
            xs.push_back(cp::X(i, 1));
            ys.push_back(cp::Y(i, 1));
        }
    ASSERT_EQ(int(xs.size()), n);
    cp::data_file_name = (root / "pg3_lab6_211_TOF.prf").string();
    cp::current_format = 101;
    cp::NPAT = 0;
    curvista_result_files::lecture_rietveld_file();
    ASSERT_EQ(cp::success_flag, 1);
    ASSERT_EQ(cp::nombre_de_points(1), n);
    for (int i = 1; i <= n; ++i) {
        EXPECT_NEAR(cp::X(i, 1), xs[std::size_t(i - 1)], 1e-3) << i;
        EXPECT_NEAR(cp::Y(i, 1), ys[std::size_t(i - 1)], 1e-3) << i;
    }

    // The .new, chosen as it is, is fitted from its lower-cased .pik copy with every value
    // and code it holds; the listing shows them as the start.
    cp::NPAT = 0;
    ASSERT_EQ(run_pik((root / "pg3_lab6_211_PF.new").string()), 0);
    EXPECT_TRUE(fs::exists(root / "pg3_lab6_211_pf.pik"));
    EXPECT_EQ(fit::fit_input_file, (root / "pg3_lab6_211_pf.pik").string());
    const auto out = file_lines(root / "pg3_lab6_211_PF.OUT");
    std::vector<double> start;
    for (std::size_t i = 0; i + 2 < out.size(); ++i)
        if (out[i].find("    Position       Intensity") == 0)
            start = numbers(out[i + 2]);
    ASSERT_EQ(start.size(), 12u);
    for (int m = 0; m < 6; ++m) {
        EXPECT_NEAR(start[std::size_t(m)], values[std::size_t(8 + m)],
                    1e-4 * std::max(1.0f, std::abs(values[std::size_t(8 + m)])))
            << m;
        EXPECT_EQ(start[std::size_t(6 + m)], codes[std::size_t(8 + m)]) << m;
    }
    for (int i = 1; i <= 8; ++i)
        EXPECT_EQ(tofd::code(i), codes[std::size_t(i - 1)]) << i;
}

TEST_F(Tof_Fit, JobFileRefusals) {
    const struct {
        const char *name;
        std::function<void(Tof_Job &)> edit;
        const char *box;
    } cases[] = {
        {"61 background points", [](Tof_Job &j) { j.head = "37900 38800 61 1 30 10 1 0 0 50 0 0"; },
         " ! WARNING: too many background parameters !"},
        {"unknown Inst", [](Tof_Job &j) { j.head = "37900 38800 2 1 30 7 1 0 0 50 0 0"; },
         "!  Format non compatible with Curvista ! "},
        {"dtt1 missing", [](Tof_Job &j) { j.dtt1 = "d to TOF"; }, " ! Wrong PIK file format !"},
        {"global line", [](Tof_Job &j) { j.globals[3] = "sig-1"; }, " ! Wrong PIK file format !"},
        {"background line", [](Tof_Job &j) { j.background[1] = "38800"; },
         " ! Wrong PIK file format !"},
        {"peak line", [](Tof_Job &j) { j.peaks[0] = "38340 25000 0 0"; },
         " ! Wrong PIK file format !"},
        {"file ends", [](Tof_Job &j) { j.peaks.clear(); }, " ! Wrong PIK file format !"},
    };
    for (const auto &c : cases) {
        Tof_Job job;
        c.edit(job);
        stub.boxes.clear();
        fs::remove(root / "pg3_lab6_211_PF.OUT");
        run_pik(write("bad.pik", job.text()), std::string(c.name) != "unknown Inst");
        EXPECT_TRUE(box_shown(c.box)) << c.name;
        EXPECT_FALSE(cp::dialog_ok) << c.name;
        EXPECT_FALSE(fs::exists(root / "pg3_lab6_211_PF.OUT")) << c.name;
        EXPECT_FALSE(lkrn_runtime::unit_opened(11)) << c.name;
    }
    // 60 points are taken: the background points spread over the range widen it.
    Tof_Job many;
    many.head = "38000 38700 60 1 30 10 1 0 0 50 0 0";
    many.background.clear();
    for (int j = 0; j < 60; ++j)
        many.background.push_back(std::to_string(37900 + 900 * j / 59) + " 17 0");
    many.background.front() = "37900 17 1";
    many.background.back() = "38800 17 1";
    stub.boxes.clear();
    stub.box_answers = {curvista_seam::IDNO}; // should it ask to go on
    EXPECT_EQ(run_pik(write("many.pik", many.text())), 0);
    EXPECT_TRUE(cp::dialog_ok);
    EXPECT_EQ(tofd::nbac_tof, 60);
    EXPECT_LE(tofd::tof_init, 37910.0f);
    EXPECT_GE(tofd::tof_fin, 38790.0f);

    // A range holding no point is refused before the least squares.
    Tof_Job empty;
    empty.head = "37902 37903 2 1 30 10 1 0 0 50 0 0";
    empty.background = {"37902 17 1", "37903 17 1"};
    stub.boxes.clear();
    run_pik(write("empty.pik", empty.text()));
    EXPECT_TRUE(box_shown(" => No data point in the fitted range"));
}

TEST_F(Tof_Fit, ProfileFileCountsAndPeakColumns) {
    tofd::tof_base_name = (root / "run").string();
    fit::short_file_name = "run.dat";
    tofd::nbac_tof = 2;
    tofd::bac_pos_tof[0] = 1000.0f;
    tofd::bac_pos_tof[1] = 1002.0f;
    tofd::npeak_tof = 5;
    tofd::tof_param_vector.n_par = 6 + 2 + 30;
    tofd::param(7) = 10.0f;
    tofd::param(8) = 12.0f;
    for (int k = 0; k < 5; ++k)
        tofd::param(9 + 6 * k) = 1000.5f + 0.25f * float(k);
    const std::vector<float> t = {1000.0f, 1001.0f, 1002.0f};
    const std::vector<float> calc = {40.0f, 50.0f, 60.0f};
    // ymax 99.9: F8.4 counts; 100: F8.3.
    const struct {
        float ymax;
        const char *count;
    } cases[] = {{99.9f, " 99.9000"}, {100.0f, " 100.000"}};
    for (const auto &c : cases) {
        const std::vector<float> obs = {50.0f, c.ymax, 60.0f};
        fit::tof_output_files(3, t, obs, calc);
        const auto l = file_lines(root / "run_TOF.prf");
        ASSERT_EQ(l.size(), 7u);
        EXPECT_EQ(l[0], "TITLE: run.dat");
        EXPECT_EQ(l[2], "    5    0    0");
        EXPECT_EQ(l[3], " T.O.F.\tYobs\tYcal\tYobs-Ycal\tBackg\tBragg\tPosr\t(hkl)\tK");
        // Three points, each with a peak column; peaks 4 and 5 are left out.
        for (int i = 4; i <= 6; ++i) {
            std::vector<std::string> cols;
            std::istringstream s(l[std::size_t(i)]);
            for (std::string col; std::getline(s, col, '\t');)
                cols.push_back(col);
            ASSERT_EQ(cols.size(), 9u) << c.ymax;
            EXPECT_EQ(cols[7], "(  0  0  0)");
            if (i == 5) {
                EXPECT_EQ(cols[1], c.count) << c.ymax;
                // The background line at T.
                EXPECT_DOUBLE_EQ(std::stod(cols[4]), 11.0);
            }
        }
    }
}

TEST_F(Tof_Fit, ReportGivesDFromTheCoefficient) {
    // T 10000 with dtt1 5000: d 2.0 and the variance 16 Sig-2 + 4 Sig-1 + Sig-0 + its shift.
    tofd::dtt1 = 5000.0f;
    tofd::nbac_tof = 2;
    tofd::npeak_tof = 1;
    tofd::tof_param_vector.n_par = 6 + 2 + 6;
    const float g[6] = {0.05f, 0.03f, 2.0f, 50.0f, 20.0f, 0.2f};
    for (int i = 1; i <= 6; ++i)
        tofd::param(i) = g[i - 1];
    tofd::param(9) = 10000.0f;
    tofd::param(10) = 5000.0f;
    tofd::param(11) = 5.0f;
    fit::fit_data_file_name = (root / "run.dat").string();
    fit::short_file_name = "run.dat";
    lkrn_runtime::open_unit_replacing(fit::Unit_Ref, (root / "run_PF.REF").string());
    const std::vector<float> y = {10.0f, 20.0f};
    fit::tof_zlt_output_window(1.0f, 2, y, y, std::vector<float>{0.1f, 0.05f});
    lkrn_runtime::close_unit(fit::Unit_Ref);
    const auto ref = file_lines(root / "run_PF.REF");
    ASSERT_EQ(ref.size(), 5u);
    const auto v = numbers(ref[3]);
    ASSERT_EQ(v.size(), 14u);
    EXPECT_DOUBLE_EQ(v[1], 2.0);
    EXPECT_NEAR(v[3], 16 * 2.0 + 4 * 50.0 + 20.0 + 5.0, 1e-4);
    EXPECT_NEAR(v[4], std::sqrt(8 * std::log(2.0) * 257.0), 1e-4);
    EXPECT_NEAR(v[7], 0.2, 1e-6);
    // The window shows the same rows; yobs = ycalc gives Rp = Rwp = 0.
    const auto &w = stub.window_lines.at(fit::fit_window);
    EXPECT_NE(std::find(w.begin(), w.end(), ref[3]), w.end());
    EXPECT_EQ(stub.window_titles.at(fit::fit_window), "Time of flight data profile refinement:");
    EXPECT_EQ(w.back(), "    . run_PF.ref:  refined profile parameters (positions, intensities, "
                        "H ... )");
}

// The model takes a peak's Gaussian width from the magnitude of its variance, so a variance
// below zero (a constant, a d-law or the peak's own shift, or one the fit drives through
// zero from a poor start) still fits a peak of that width: the report's widths are that
// peak's, sqrt(8 ln 2 |V|), never NaN, and no root search fails on them.
TEST_F(Tof_Fit, VarianceBelowZeroReportsThePeaksWidth) {
    const auto refs = peak_fit_refs("tof_fit.txt");
    const double d = refs.at("fit")[2][1] / 22591.86;
    struct Case {
        const char *what;
        const char *sig1, *sig0, *shift;
        bool same_as_scipy;
    } cases[] = {
        {"Sig-0 -1600", "0 0", "-1600 0", "0", true},
        {"d-law", nullptr, "1600 0", "0", true},
        {"peak shift", "0 0", "0 0", "-1600", true},
        {"Sig-0 refined from 10", "0 0", "10 1", "0", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(root / "pg3_lab6_211_PF.REF");
        stub.boxes.clear();
        // "Continue ?" answered No: the unconverged fit still reports.
        for (int i = 0; i < 5; ++i)
            stub.box_answers.push_back(curvista_seam::IDNO);
        Tof_Job job;
        job.globals[0] = job.globals[1] = "0.05 1";
        // -3200 at the peak's d, so that V = -1600 there.
        std::ostringstream law;
        law.precision(9);
        law << -3200.0 / (d * d) << " 0";
        job.globals[3] = c.sig1 ? c.sig1 : law.str();
        job.globals[4] = c.sig0;
        job.peaks = {"38340 25000 " + std::string(c.shift) + " 0 0 0  1 1 0 0 0 0"};
        cp::NPAT = 0;
        ASSERT_EQ(run_pik(write("lab6.pik", job.text())), 0);
        if (c.same_as_scipy) {
            // |V| = 1600 at the peak: the model of scipy's reference, whose fit this is.
            EXPECT_TRUE(tofd::tof_fit_conditions.converged);
            EXPECT_NEAR(tofd::param(9), refs.at("fit")[2][1], 0.2);
            EXPECT_NEAR(tofd::param(10), refs.at("fit")[3][1], 0.01 * refs.at("fit")[3][1]);
        }
        const auto ref = file_lines(root / "pg3_lab6_211_PF.REF");
        ASSERT_EQ(ref.size(), 5u);
        EXPECT_EQ(ref[3].find("NaN"), std::string::npos) << ref[3];
        const auto v = numbers(ref[3]);
        EXPECT_EQ(v.size(), 14u) << ref[3];
        if (v.size() != 14u)
            continue;
        const double var = v[3], h = std::sqrt(8 * std::log(2.0) * std::fabs(var));
        EXPECT_LT(var, 0.0);
        if (c.same_as_scipy)
            EXPECT_NEAR(var, -1600.0, 2.0);
        EXPECT_NEAR(v[4], h, 2e-4 * h);                                          // FWHM
        EXPECT_NEAR(v[8], h * h, 4e-4 * h * h);                                  // HG**2 (eta 0)
        EXPECT_NEAR(v[9], h, 2e-4 * h);                                          // HG
        EXPECT_NEAR(v[10], 0.0, 1e-4);                                           // HL
        EXPECT_NEAR(v[11], 0.5 * std::sqrt(M_PI / std::log(2.0)) * h, 2e-4 * h); // beta*G
        EXPECT_NEAR(v[13], 0.5 * M_PI * h / std::sqrt(M_PI * std::log(2.0)), 2e-4 * h);
        EXPECT_FALSE(box_shown(" Wrong values to apply T.C.H. formulae !!"));
    }
}

// A job whose range holds no point of the data gives no result: the plotter does not load the
// profile file the fit before left, as if it were this one's.
TEST_F(Tof_Fit, JobWithoutPointsShowsNoEarlierResult) {
    int reads = 0;
    lkrn_test_support::fit_window_stand_ins();
    fit::fit_hooks().lecture_rietveld_file = [&reads] { ++reads; };
    auto menu_fit = [&](const Tof_Job &job) {
        stub.file_answers = {write("job.pik", job.text()), data};
        fit::fit_from_pik_file = true;
        fit::tof_zolta_procedure();
        fit::fit_from_pik_file = false;
    };
    menu_fit(Tof_Job());
    ASSERT_EQ(reads, 1);
    ASSERT_TRUE(fs::exists(root / "pg3_lab6_211_TOF.prf"));
    Tof_Job empty;
    empty.head = "50000 51000 2 1 30 10 1 0 0 50 0 0.0";
    empty.background = {"50000 17 1", "51000 17 1"};
    empty.peaks = {"50500 25000 0 0 0 0  1 1 0 1 1 0"};
    menu_fit(empty);
    EXPECT_EQ(reads, 1);
    EXPECT_TRUE(box_shown(" => No data point in the fitted range"));
}

// With two patterns on screen the fit works on the one selected, not on the last one: the
// LaB6 (211) peak of pattern 1 gives scipy's fit while pattern 2 holds a flat line.
TEST_F(Tof_Fit, SeveralPatternsFitTheSelectedOne) {
    const auto refs = peak_fit_refs("tof_fit.txt");
    int n = 0;
    for (const auto &l : file_lines(data)) {
        const auto v = numbers(l);
        if (v.size() < 3 || l[0] == '#')
            continue;
        ++n;
        for (int k = 1; k <= 2; ++k)
            cp::X(n, k) = float(v[0]);
        cp::Y(n, 1) = float(v[1]);
        cp::sigY(n, 1) = float(v[2]);
        cp::Y(n, 2) = 17.0f;
    }
    cp::nombre_de_points(1) = cp::nombre_de_points(2) = n;
    cp::NPAT = 2;
    cp::selected_pattern = 1;
    cp::raw_sigma(1) = true;
    cp::raw_sigma(2) = false;
    EXPECT_EQ(run_pik(write("lab6.pik", Tof_Job().text())), 0);
    EXPECT_TRUE(tofd::tof_fit_conditions.converged);
    const auto &f = refs.at("fit");
    EXPECT_NEAR(tofd::param(9), f[2][1], 0.2);
    EXPECT_NEAR(tofd::param(10), f[3][1], 0.01 * f[3][1]);
}

} // namespace
