// The single-peak fit: the peak models against numpy, their derivatives against central
// differences, the resolution widths against scipy's brentq, and the constant-wavelength run
// on the PbSO4 X-ray pattern against scipy's least_squares on the same model.
#include "plotter/fitting/peak_fit_runs.h"

#include <cmath>
#include <map>
#include <sstream>

#include <QPushButton>
#include <QRadioButton>

#include "engine/profiles/shapes/lkrn_powderprofiles_finger.h"
#include "engine/profiles/shapes/tof_profiles.h"
#include "library/runtime/format.h"
#include "pbso4_fixture.h"
#include "peak_fit_fixture.h"
#include "plotter/drawing/plot_engine.h"
#include "plotter/fitting/fit_models.h"
#include "plotter/fitting/fit_pik.h"
#include "plotter/fitting/fit_start_dialogs.h"
#include "plotter/fitting/peak_fit_runs_detail.h"
#include "plotter/operations/auto_search.h"
#include "plotter/window/mouse_edit.h"
#include "plotter_test.h"

namespace {

namespace p = lkrn_plotter;
namespace w = lkrn_winteracter;
namespace kit = lkrn_gui_kit;
using lkrn_test_support::load_pbso4;
using lkrn_test_support::Plotter_Test;
using lkrn_test_support::reference_lines;

// "tag a b ..." lines of peak_fit_refs.txt.
std::vector<std::vector<std::string>> refs(const std::string &tag) {
    std::vector<std::vector<std::string>> out;
    for (const auto &l : reference_lines("peak_fit_refs.txt")) {
        std::istringstream in(l);
        std::vector<std::string> f;
        for (std::string w; in >> w;)
            f.push_back(w);
        if (!f.empty() && f[0] == tag)
            out.push_back(f);
    }
    return out;
}

// One CW peak on a background line from 29.1 to 30.2.
void cw_setup(int job, float U = 0, float V = 0, float Z = 0, float X = 0, float S_L = 0,
              float D_L = 0) {
    auto &f = p::Fit_Model;
    auto &v = p::Fit_Vector;
    f = {};
    v = {};
    f.n_bac = 2;
    f.bg_points[0] = {29.1f, 0};
    f.bg_points[1] = {30.2f, 0};
    f.job = job;
    f.lambda_ratio = 1.5443f / 1.5405f;
    f.use_asym = S_L + D_L >= 1.0e-5f;
    f.asym_single = D_L <= 1.0e-5f;
    const float vals[] = {0.5f, S_L,    D_L,   U,      V,       0.01f,  Z,   0.7f,
                          X,    100.0f, 80.0f, 29.64f, 2800.0f, 0.005f, 0.0f};
    v.n_par = 15;
    for (int i = 0; i < v.n_par; ++i)
        v.value[i] = vals[i];
    if (!lkrn_powderprofiles_finger::Tables_Ready)
        lkrn_powderprofiles_finger::init_prof_val();
    lkrn_powderprofiles_finger::Asymmetry_Slopes = true;
}

float cw_at(float x, lkrn_optimization_lsq::Lsq_Parameter_Vector &v, bool d = false) {
    float y = 0, ignored = 0;
    p::Cwl_Profile_Value(1, 29.0f, ignored, v, false);
    p::Cwl_Profile_Value(2, x, y, v, d);
    return y;
}

TEST(Peak_Models, CwValuesEqualNumpysPseudoVoigt) {
    for (const auto &[tag, job] : {std::pair{"cw0", 0}, std::pair{"cw1", 1}}) {
        cw_setup(job);
        const auto rows = refs(tag);
        ASSERT_EQ(rows.size(), 10u);
        for (const auto &r : rows) {
            const float x = std::stof(r[1]);
            const double want = std::stod(r[2]);
            // The Ka2 position comes from single-precision sines: a few 1e-6 degrees.
            const double tol = job == 0 ? 1e-5 : 5e-5;
            EXPECT_NEAR(cw_at(x, p::Fit_Vector), want, tol * want) << tag << " x " << x;
        }
    }
    // Left of the first background point: the line through the first and last points.
    cw_setup(0);
    p::Fit_Vector.value[12] = 0;
    EXPECT_NEAR(cw_at(28.0f, p::Fit_Vector), 100.0f + (80.0f - 100.0f) * (28.0f - 29.1f) / 1.1f,
                1e-3);
}

// Every slope against a central difference of the value, at a point on the peak's flank.
void check_derivatives(
    const std::function<float(lkrn_optimization_lsq::Lsq_Parameter_Vector &, bool)> &at,
    const std::string &what, std::vector<int> skip = {}) {
    auto v = p::Fit_Vector;
    const float f = at(v, true);
    const auto analytic = v.deriv;
    for (int i = 0; i < v.n_par; ++i) {
        if (std::find(skip.begin(), skip.end(), i + 1) != skip.end())
            continue;
        auto up = p::Fit_Vector, down = p::Fit_Vector;
        // A step that changes the single-precision value by about 0.2 %, at most 1 % of the
        // parameter.
        float h = std::max(1e-3f * std::fabs(up.value[i]), 1e-4f);
        if (analytic[i] != 0) {
            h = 2e-3f * std::fabs(f / analytic[i]);
            if (up.value[i] != 0)
                h = std::min(h, 1e-2f * std::fabs(up.value[i]));
        }
        up.value[i] += h;
        down.value[i] -= h;
        // The step as the single-precision values hold it.
        const double step = static_cast<double>(up.value[i]) - down.value[i];
        const double num = (static_cast<double>(at(up, false)) - at(down, false)) / step;
        const double scale = std::max(std::fabs(num), 1e-3 * (std::fabs(analytic[i]) + 1.0));
        EXPECT_NEAR(analytic[i], num, 5e-3 * scale + 1e-4) << what << " parameter " << i + 1;
    }
}

TEST(Peak_Models, CwDerivativesEqualCentralDifferences) {
    struct Case {
        const char *what;
        int job;
        float U, V, Z, X, S_L, D_L;
    };
    const Case cases[] = {{"single line", 0, 0, 0, 0, 0, 0, 0},
                          {"doublet, Caglioti, Z, X", 1, 0.02f, -0.01f, 0.01f, 0.002f, 0, 0},
                          {"asymmetry, one parameter", 1, 0, 0, 0, 0, 0.03f, 0},
                          {"asymmetry, two parameters", 0, 0, 0, 0, 0, 0.03f, 0.02f}};
    for (const auto &c : cases) {
        cw_setup(c.job, c.U, c.V, c.Z, c.X, c.S_L, c.D_L);
        // Single line: no slope to the ratio; Z = 0: none to Z.
        std::vector<int> skip;
        if (c.job == 0)
            skip.push_back(1);
        if (c.Z == 0)
            skip.push_back(7);
        check_derivatives([](auto &v, bool d) { return cw_at(29.60f, v, d); }, c.what, skip);
    }
    // Z = 0 gives no slope to Z; a negative Caglioti sum no NaN.
    cw_setup(1);
    auto v = p::Fit_Vector;
    cw_at(29.6f, v, true);
    EXPECT_EQ(v.deriv[6], 0.0f);
    v.value[5] = -1.0f;
    EXPECT_TRUE(std::isfinite(cw_at(29.6f, v, true)));
    for (int i = 0; i < v.n_par; ++i)
        EXPECT_TRUE(std::isfinite(v.deriv[i])) << i + 1;
}

void tof_setup(float eta) {
    auto &f = p::Fit_Model;
    auto &v = p::Fit_Vector;
    f = {};
    v = {};
    f.n_bac = 2;
    f.bg_points[0] = {29400.0f, 0};
    f.bg_points[1] = {30000.0f, 0};
    f.d_to_tof = 22591.86f;
    const float vals[] = {0.05f, 0.03f,    0.0f,     4.0f,  500.0f, eta,    10.0f,
                          12.0f, 29697.0f, 50000.0f, 20.0f, 0.001f, 0.002f, 0.0f};
    v.n_par = 14;
    for (int i = 0; i < v.n_par; ++i)
        v.value[i] = vals[i];
}

float tof_at(float x, lkrn_optimization_lsq::Lsq_Parameter_Vector &v, bool d = false) {
    float y = 0, ignored = 0;
    p::Tof_Profile_Value(1, 29000.0f, ignored, v, false);
    p::Tof_Profile_Value(2, x, y, v, d);
    return y;
}

TEST(Peak_Models, TofMatchesExponentialsOnAGaussianAndItsDerivatives) {
    tof_setup(0);
    // alpha a, beta b, sigma^2 from hg: back-to-back exponentials on a Gaussian.
    const double a = 0.051, b = 0.032;
    const double d = 29697.0 / 22591.86;
    const double s2 = 4.0 * d * d + 500.0 + 20.0;
    const double hg = 2.35482 * std::sqrt(s2);
    const double sg2 = hg * hg / (8 * std::log(2.0));
    for (float x : {29650.0f, 29697.0f, 29720.0f, 29800.0f}) {
        const double dt = x - 29697.0;
        const double u = a / 2 * (a * sg2 + 2 * dt), vv = b / 2 * (b * sg2 - 2 * dt);
        const double y = (a * sg2 + dt) / std::sqrt(2 * sg2),
                     z = (b * sg2 - dt) / std::sqrt(2 * sg2);
        const double P =
            a * b / (2 * (a + b)) * (std::exp(u) * std::erfc(y) + std::exp(vv) * std::erfc(z));
        const double want = 10.0 + (12.0 - 10.0) * (x - 29400.0) / 600.0 + 50000.0 * P;
        EXPECT_NEAR(tof_at(x, p::Fit_Vector), want, 1e-4 * want) << x;
    }
    EXPECT_FALSE(tof_profiles::tof_lorentzian_on);
    // With the switch off eta has no slope (a step in it would turn the switch on).
    check_derivatives([](auto &v, bool dd) { return tof_at(29690.0f, v, dd); }, "TOF Gaussian",
                      {6, 14});
    // The width takes |sigma^2|: a fit that steps Sig-0 below zero still has its slopes.
    p::Fit_Vector.value[4] = -600.0f;
    check_derivatives([](auto &v, bool dd) { return tof_at(29690.0f, v, dd); },
                      "TOF negative Sig-0", {6, 14});
    p::Fit_Vector.value[4] = 500.0f;
    tof_setup(0.3f);
    check_derivatives([](auto &v, bool dd) { return tof_at(29690.0f, v, dd); }, "TOF Lorentzian");
    EXPECT_TRUE(tof_profiles::tof_lorentzian_on);
}

TEST(Peak_Models, ResolutionWidthsEqualBrentq) {
    for (const auto &r : refs("hghl")) {
        float hg = 0, hl = 0;
        ASSERT_TRUE(p::detail::Pv_Voigt_Widths(std::stof(r[1]), std::stof(r[2]), hg, hl));
        EXPECT_NEAR(hg, std::stod(r[3]), 2e-6) << r[1];
        EXPECT_NEAR(hl, std::stod(r[4]), 2e-6) << r[1];
    }
    float hg = 0, hl = 0;
    EXPECT_FALSE(p::detail::Pv_Voigt_Widths(0.1f, 1.2f, hg, hl));
}

class Cw_Run : public Plotter_Test {
protected:
    // The PbSO4 X-ray pattern opened through the File menu, and start.pik for its peak near
    // 29.65 degrees.
    void open_pattern_and_write_start_pik() {
        start_plotter();
        lkrn_test_support::choose_data_file(answers, "diffraction_patterns/PBSO4_XRA.xye", start);
        command(40014);
        write_file(start / "start.pik", "PbSO4 start\n! Ang_init   Ang_fin  Nbac Npeak\n"
                                        "29.1 30.2 2 1 100 0 1 0 0 70 0 0\n1.5405 1.5443\n0.5 0\n"
                                        "0 0\n0 0\n0 0\n0 0\n0.01 0\n0 0\n0.5 1\n0 0\n"
                                        "29.1 70 1\n30.2 60 1\n29.65 2000 0 0 1 1 1 0\n");
    }
    // "Load PIK/NEW file" answered with start.pik, and its result box.
    void answer_start_pik() {
        kit::Kit_Answer file;
        file.path = (start / "start.pik").string();
        answers.push_back(file);
        answer(1);
    }
    // The model the start dialog leaves for the PbSO4 peak near 29.65 degrees.
    static void pbso4_model() {
        auto &f = p::Fit_Model;
        auto &v = p::Fit_Vector;
        p::Fit_Conditions = {};
        p::Fit_Conditions.max_cycles = 100;
        f.x_ini = 29.1f;
        f.x_fin = 30.2f;
        f.n_bac = f.n_bg_points = 2;
        f.bg_points[0] = {29.1f, 0};
        f.bg_points[1] = {30.2f, 0};
        f.lambda = {1.5405f, 1.5443f};
        f.lambda_ratio = 1.5443f / 1.5405f;
        f.job = 1;
        f.n_peaks = 1;
        f.peaks[0].in_fit = 1;
        v = {};
        v.n_par = 15;
        const float vals[] = {0.5f, 0,     0,     0,      0,       0.01f, 0, 0.5f,
                              0,    70.0f, 60.0f, 29.65f, 2000.0f, 0,     0};
        const int codes[] = {0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 1, 1, 1, 1, 0};
        for (int i = 0; i < 15; ++i) {
            v.value[i] = vals[i];
            v.code[i] = static_cast<std::int16_t>(codes[i]);
        }
        p::Set_Cwl_Parameter_Names(v, 2, 1);
    }
};

TEST_F(Cw_Run, Pbso4PeakAgreesWithScipyAndWritesItsFiles) {
    start_plotter();
    load_pbso4("PBSO4_XRA.xye");
    pbso4_model();
    p::Fit_Model.write_irf = true;
    p::Fit_Model.plot_peaks = true;
    answer(1); // the result box
    int error = 0;
    p::Cwl_Profile_Fitting("PBSO4_XRA.xye", p::Profile_List.Profiles[0], error);
    EXPECT_EQ(error, 0);
    EXPECT_TRUE(p::Fit_Conditions.converged);
    EXPECT_EQ(p::Fit_Observations.n_obs, 43);

    std::map<std::string, std::pair<double, double>> want;
    double chi2 = 0;
    for (const auto &r : refs("fit"))
        if (r[1] == "chi2")
            chi2 = std::stod(r[2]);
        else if (r[1] != "n")
            want[r[1]] = {std::stod(r[2]), std::stod(r[3])};
    const std::pair<const char *, int> index[] = {{"back1", 10}, {"back2", 11},   {"pos", 12},
                                                  {"inten", 13}, {"shift_w", 14}, {"eta0", 8}};
    const auto &v = p::Fit_Vector;
    for (const auto &[name, i] : index) {
        const auto [value, sigma] = want[name];
        // The run stops at a relative change of 1e-5 in single precision: the shallow
        // directions (background levels, width shift, mixing) agree to a tenth of their
        // standard deviation.
        const double tol = std::max(1e-4 * std::fabs(value), 0.1 * sigma);
        EXPECT_NEAR(v.value[i - 1], value, tol) << name;
        EXPECT_NEAR(v.sigma[i - 1], sigma, 0.01 * sigma) << name;
    }

    // The listing, the calculated profile, the ticks and the .pik file.
    const std::string listing = read_file("PBSO4_XRA_pf.out");
    EXPECT_EQ(
        listing.substr(0, 200).find(" \n \n            ------------------------------------ \n"
                                    "     --- PROGRAM: Zolta (Embedded in Curvista-2006 ---\n"),
        0u)
        << listing.substr(0, 300);
    // The head after the title and the parameter part, laid out by hand from the model.
    const std::string part =
        " => 2Theta range, peaks and cycles read \n"
        " => 2Theta(init)    :    29.100000\n"
        " => 2Theta(fin )    :    30.200001\n" // 30.2 in single precision
        " => Number of peaks :     1\n"
        " => Number of background points :     2\n"
        " => Number of cycles:   100\n"
        " => Wave (A)               :      1.540500      1.544300\n"
        "\n"
        " => Global parameters                 Flag\n"
        " => Kalph2/Kalph1 ratio    :      0.500000  0\n"
        " => Asymmetry parameter S_L:      0.000000  0\n"
        " => Asymmetry parameter D_L:      0.000000  0\n"
        "\n"
        "      Profile Parameters for Pseudo-Voigt\n"
        "        pV(x) = ETA* L(x) + (1-ETA)* G(x)\n"
        "    FWHM = SQRT((U tanT + V) tanT + W) + Z/cosT\n"
        "    ETA  = Eta0 + X * 2T \n"
        "\n"
        " => Parameter  U           :      0.000000  0\n"
        " => Parameter  V           :      0.000000  0\n"
        " => Parameter  W           :      0.010000  0\n"
        " => Parameter  Z           :      0.000000  0\n"
        " => Parameter Eta0         :      0.500000  1\n"
        " => Parameter  X           :      0.000000  0\n"
        "\n"
        " => Background parameters\n"
        "      Scatt. Variable     Background  Flag\n"
        "           29.1000           70.0000   1\n"
        "           30.2000           60.0000   1\n"
        "\n"
        "      Position      Intensity      D-Gamma         D-Eta          Flags\n"
        "\n"
        "     29.650000       2000.00      0.000000      0.000000       1  1  1  0\n"
        "\n"
        " => Total number of refined parameters:    6\n"
        "\n";
    EXPECT_NE(listing.find("------------------------------------ \n\n => TITLE: "),
              std::string::npos);
    EXPECT_NE(listing.find("\n\n" + part), std::string::npos) << listing.substr(0, 2000);
    const auto &pr = p::Profile_List.Profiles[0];
    for (int i = 0, k = 0; i < pr.npts; ++i) {
        if (pr.x[i] > 29.1f && pr.x[i] < 30.2f)
            EXPECT_EQ(pr.calculated[i], p::Fit_Observations.yc[k++]);
        else
            EXPECT_EQ(pr.calculated[i], pr.y[i]);
    }
    // One peak: its own curve is the calculated profile.
    ASSERT_EQ(p::Profile_List.nperfiles, 2);
    const auto &single = p::Profile_List.Profiles[1];
    for (int i = 0; i < pr.npts; ++i)
        EXPECT_NEAR(single.y[i], pr.calculated[i], 1e-3f * std::fabs(pr.calculated[i]) + 0.05f)
            << pr.x[i];
    EXPECT_EQ(p::Profile_List.ProfileInfos[1].file_name, "Peak_number:  1");
    EXPECT_NE(read_file("zolta_obscalc.xyy").find("\n     29.6500    15702.00"), std::string::npos);
    const auto &info = p::Profile_List.ProfileInfos[0];
    ASSERT_EQ(info.nref, 1);
    EXPECT_EQ(info.label[0], "Peak #   1");
    EXPECT_EQ(p::Profile_List.ProfilePRFactive, 1);

    const std::string irf = read_file("PBSO4_XRA_pf.irf");
    EXPECT_EQ(irf.find("! Resolution function (IRESO=8)"), 0u);
    answer(1);
    p::Cwl_Profile_Fitting("PBSO4_XRA.xye", p::Profile_List.Profiles[0], error);
    const std::string irf2 = read_file("PBSO4_XRA_pf.irf");
    EXPECT_EQ(irf2.substr(0, irf.size()), irf);
    EXPECT_EQ(irf2.find("! Resolution", 1), std::string::npos);

    const float pos = v.value[11], inten = v.value[12];
    p::Fit_Model = {};
    bool bad = true;
    p::Read_Pik_File("PBSO4_XRA-0291-0302.pik", bad);
    ASSERT_FALSE(bad);
    EXPECT_NEAR(p::Fit_Model.peaks[0].pos, pos, 1e-5);
    EXPECT_NEAR(p::Fit_Model.peaks[0].intensity, inten, 1e-3);
    EXPECT_NEAR(chi2, 17.43, 0.01);
}

} // namespace

namespace {

TEST_F(Cw_Run, FromPikFileThroughDialog170) {
    open_pattern_and_write_start_pik();
    ASSERT_EQ(p::Profile_List.nperfiles, 1);
    answer_start_pik();
    later([] { static_cast<QPushButton *>(w::detail::field_widget(170, 1))->click(); });
    p::Fit_Model.n_cycles = 60; // the cycles field shows this, not the file's count
    command(40224);
    EXPECT_TRUE(p::Fit_Model.fit_done);
    EXPECT_NEAR(p::Fit_Vector.value[11], 29.6424, 2e-4);
    EXPECT_NE(read_file(start / "PBSO4_XRA_pf.out").find(" => Final   Chi2:"), std::string::npos);
    EXPECT_NE(read_file(start / "PBSO4_XRA-0291-0302.pik"), "<missing>");
    EXPECT_TRUE(p::Profile_List.PrfLoaded);
    const std::string shown = lkrn_test_support::info_window_text();
    for (const char *l :
         {"  Final parameters and Standard Deviations", "  Reflection Parameters:",
          "            2Theta         Intensity        Shift-FWHM         Shift-Eta"})
        EXPECT_NE(shown.find(l), std::string::npos) << l << "\n" << shown;
    // The calculated curve over the peak, in the window.
    flush();
    const auto &o = p::Fit_Observations;
    for (std::size_t k : {std::size_t{5}, std::size_t{20}, std::size_t{35}})
        EXPECT_TRUE(lkrn_test_support::black_near(o.x[k], o.yc[k])) << o.x[k];
}

// Rule: a search's and a fit's files go beside the pattern worked on (profile 1), whatever
// folder a .prf, .pik or a later pattern's dialog made the working one; the pattern dialog
// makes its folder the working one, as the .prf dialog does.
TEST_F(Cw_Run, SearchAndFitFilesGoBesideThePatternWorkedOn) {
    namespace fs = std::filesystem;
    const fs::path runs = home / "runs", b = home / "B", c = home / "C.d", piks = home / "piks";
    for (const fs::path &f : {runs, b, c, piks})
        fs::create_directories(f);
    start_plotter();
    // A refinement's profile file first: its dialog enters its folder.
    write_file(
        runs / "r.prf",
        "r\n" +
            lkrn_runtime::write_fmt("(I3,I7,5F12.5,I5)", {1, 3, 1.54f, 1.54f, 0.f, 0.f, 0.f, 0}) +
            "\n    1     0     0\n 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)\tK\n"
            "     10.0000\t   10.00\t    9.00\t    1.00\t    2.00\n"
            "     11.0000\t   10.00\t    9.00\t    1.00\t    2.00\n"
            "     12.0000\t   10.00\t    9.00\t    1.00\t    2.00\n" +
            lkrn_runtime::write_fmt("(F12.4,'\t        \t        \t        \t        \t',"
                                    "I8,'\t(',3I3,')\t',2I3)",
                                    {11.f, 0, 1, 1, 1, 0, 1}) +
            "\n");
    kit::Kit_Answer prf;
    prf.path = (runs / "r.prf").string();
    answers.push_back(prf);
    command(40016);
    ASSERT_EQ(fs::current_path(), runs);
    command(40019); // Reset

    lkrn_test_support::choose_data_file(answers, "diffraction_patterns/PBSO4_XRA.xye", b);
    command(40014);
    ASSERT_EQ(p::Profile_List.nperfiles, 1);
    EXPECT_EQ(fs::current_path(), b);
    const auto search = [] {
        p::Plot_ReMake();
        p::Plot_State.Xmin = 20;
        p::Plot_State.Xmax = 35;
        later([] { static_cast<QPushButton *>(w::detail::field_widget(148, 1))->click(); });
        command(40092);
    };
    search();
    EXPECT_NE(read_file(b / "peak.aps").find("! peak_position"), std::string::npos);
    for (const fs::path &f : {runs, start})
        EXPECT_FALSE(fs::exists(f / "peak.aps")) << f;

    // The fit from a .pik file of another folder: the .pik dialog enters that folder.
    fs::copy_file(b / "PBSO4_XRA.xye", piks / "unused.xye");
    write_file(piks / "start.pik", "PbSO4 start\n! Ang_init   Ang_fin  Nbac Npeak\n"
                                   "29.1 30.2 2 1 100 0 1 0 0 70 0 0\n1.5405 1.5443\n0.5 0\n"
                                   "0 0\n0 0\n0 0\n0 0\n0.01 0\n0 0\n0.5 1\n0 0\n"
                                   "29.1 70 1\n30.2 60 1\n29.65 2000 0 0 1 1 1 0\n");
    kit::Kit_Answer pik;
    pik.path = (piks / "start.pik").string();
    answers.push_back(pik);
    answer(1);
    later([] {
        static_cast<QRadioButton *>(w::detail::field_widget(170, 1622))->click();
        static_cast<QPushButton *>(w::detail::field_widget(170, 1))->click();
    });
    command(40224);
    ASSERT_TRUE(p::Fit_Model.fit_done);
    EXPECT_EQ(fs::current_path(), piks);
    for (const char *name : {"PBSO4_XRA_pf.out", "PBSO4_XRA_pf.irf", "PBSO4_XRA-0291-0302.pik"}) {
        EXPECT_TRUE(fs::exists(b / name)) << name;
        for (const fs::path &f : {runs, start, piks})
            EXPECT_FALSE(fs::exists(f / name)) << f / name;
    }

    // A second pattern, from a folder with a dot in its name, added to the first: the first
    // stays profile 1, and its search writes beside it again, never beside the second.
    p::Fit_Model = {};
    lkrn_test_support::choose_data_file(answers, "diffraction_patterns/PBSO4_XRA.xye", c);
    command(40014);
    ASSERT_EQ(p::Profile_List.nperfiles, 2);
    EXPECT_EQ(fs::current_path(), c);
    fs::remove(b / "peak.aps");
    search();
    EXPECT_TRUE(fs::exists(b / "peak.aps"));
    EXPECT_FALSE(fs::exists(c / "peak.aps"));

    // The root of the fit's files: the extension of the name, never a folder's dot.
    const std::pair<const char *, const char *> roots[] = {
        {"/r/C.d/PBSO4_XRA.xye", "/r/C.d/PBSO4_XRA"},
        {"/r/C.d/pattern", "/r/C.d/pattern"},
        {"a.b.xy", "a.b"},
        {"/r/.x", "/r/.x"}};
    for (const auto &[name, root] : roots)
        EXPECT_EQ(p::Fit_File_Root(name), root) << name;
}

// Rule: a laboratory peak's fit starts from the file's wavelengths (Ka2 and ratio included),
// else the search settings' kind of peaks, with a width and a pseudo-Voigt mixing; and the
// fit then reaches the top of the peak.
TEST_F(Cw_Run, ALaboratoryPeakStartsFromItsWavelengthsAndAWidth) {
    namespace fs = std::filesystem;
    const struct {
        const char *file;
        int peak_type; // the search settings' (1: single peaks, the dialog's default)
        float lo, hi;  // the fit range, one Cu Ka doublet (0: about the strongest point)
        float lambda1, lambda2, ratio;
    } cases[] = {
        {"BT86_.UXD", 1, 0, 0, 1.540600f, 1.544390f, 0.5f},
        {"PBSO4_XRA.xye", 2, 29.1f, 30.2f, 1.540599f, 1.54439f, 0.5f},
    };
    start_plotter();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        command(40019); // Reset
        p::Fit_Model = {};
        p::Reset_Fit_Model();
        p::Search_Settings = {};
        p::Search_Settings.peak_type = c.peak_type;
        lkrn_test_support::choose_data_file(answers, "diffraction_patterns/" + std::string(c.file),
                                            start);
        command(40014);
        ASSERT_EQ(p::Profile_List.nperfiles, 1);
        const auto &q = p::Profile_List.Profiles[0];
        // The strongest point and a window of 1.2 degrees around it.
        int top = 0;
        for (int i = 0; i < q.npts; ++i)
            if (q.y[i] > q.y[top])
                top = i;
        const bool about = c.lo <= 0;
        const float lo = about ? q.x[top] + (c.lo < 0 ? c.lo : -0.5f) : c.lo;
        const float hi = about ? q.x[top] + (c.hi > 0 ? c.hi : 0.7f) : c.hi;
        p::Plot_ReMake();
        p::Plot_State.Xmin = lo;
        p::Plot_State.Xmax = hi;
        later([] { static_cast<QPushButton *>(w::detail::field_widget(148, 1))->click(); });
        command(40194); // Auto detection
        ASSERT_GT(p::Fit_Model.n_picked, 0);
        float shown[4] = {};
        later([&shown] {
            w::WGridGetCellReal(1614, 1, 1, shown[0]);
            w::WGridGetCellReal(1614, 2, 1, shown[1]);
            w::WGridGetCellReal(1614, 3, 1, shown[2]);
            w::WGridGetCellReal(1615, 9, 1, shown[3]);
            static_cast<QPushButton *>(w::detail::field_widget(170, 1))->click();
        });
        for (int i = 0; i < 4; ++i)
            answer(1); // the run's boxes
        answers.push_back({});
        command(40150); // Start/Repeat Refinement
        EXPECT_FLOAT_EQ(shown[0], c.lambda1);
        EXPECT_FLOAT_EQ(shown[1], c.lambda2);
        EXPECT_FLOAT_EQ(shown[2], c.ratio);
        EXPECT_FLOAT_EQ(shown[3], 0.5f);
        ASSERT_TRUE(p::Fit_Model.fit_done);
        for (int k = 0; k < p::Fit_Model.n_peaks; ++k)
            EXPECT_GT(p::Fit_Model.peaks[static_cast<std::size_t>(k)].shift_width, 0.0f);
        // The fitted curve reaches the observed top (a noisy point) within 8 %.
        float calc = 0;
        for (int i = 0; i < q.npts; ++i)
            if (q.x[i] > lo && q.x[i] < hi)
                calc = std::max(calc, q.calculated[i]);
        EXPECT_NEAR(calc, q.y[top], 0.08f * q.y[top]);
        answers.clear();
    }
}

// The file option of dialog 170 is the radio button chosen: "Create .IRF File" writes the
// resolution file of the fitted peak, "Create .IPC File" keeps its flag alone, "None" neither.
TEST_F(Cw_Run, FileOptionIsTheRadioButtonOfDialog170) {
    open_pattern_and_write_start_pik();
    ASSERT_EQ(p::Profile_List.nperfiles, 1);
    const std::filesystem::path irf = start / "PBSO4_XRA_pf.irf";
    const struct {
        int radio;
        bool irf, ipc;
    } cases[] = {{1622, true, false}, {1623, false, true}, {1621, false, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.radio);
        std::filesystem::remove(irf);
        answer_start_pik();
        later([radio = c.radio] {
            static_cast<QRadioButton *>(w::detail::field_widget(170, radio))->click();
            static_cast<QPushButton *>(w::detail::field_widget(170, 1))->click();
        });
        command(40224);
        ASSERT_TRUE(p::Fit_Model.fit_done);
        EXPECT_EQ(p::Fit_Model.write_irf, c.irf);
        EXPECT_EQ(p::Fit_Model.write_ipc, c.ipc);
        EXPECT_EQ(std::filesystem::exists(irf), c.irf);
    }
}

// Two background points with fixed levels and two peaks (the second one fixed at zero), after
// an earlier search left its own picked peaks: the file's line, levels and flags reach the
// dialog and the fit unchanged.
TEST_F(Cw_Run, PikFileLineOfTwoPointsKeepsItsLevels) {
    start_plotter();
    load_pbso4("PBSO4_XRA.xye");
    auto &f = p::Fit_Model;
    f.n_picked = 4;
    for (int k = 0; k < 4; ++k)
        f.picked[k] = {5.0f + k, 100.0f, 999.0f};
    f.y_ini = f.y_fin = 888.0f;
    f.n_cycles = 60;
    write_file(start / "line.pik", "PbSO4 line\n! Ang_init   Ang_fin  Nbac Npeak\n"
                                   "29.0 30.2 2 2 100 0 1 0 0 70 0 0\n1.5405 1.5443\n0.5 0\n"
                                   "0 0\n0 0\n0 0\n0 0\n0.01 0\n0 0\n0.5 1\n0 0\n"
                                   "29.1 51.2 0\n30.2 54.3 0\n29.65 2000 0 0 1 1 1 0\n"
                                   "30.0 0 0 0 0 0 0 0\n");
    kit::Kit_Answer file;
    file.path = (start / "line.pik").string();
    answers.push_back(file);
    answer(1); // the result box
    std::vector<float> grid;
    later([&grid] {
        for (int row = 1; row <= 2; ++row)
            for (int col = 1; col <= 2; ++col) {
                float v = -1;
                w::WGridGetCellReal(1624, col, row, v);
                grid.push_back(v);
            }
        static_cast<QPushButton *>(w::detail::field_widget(170, 1))->click();
    });
    command(40224);
    ASSERT_TRUE(f.fit_done);
    EXPECT_EQ(f.n_bac, 2);
    // Point 1 moves to the range's lower end with its own level.
    EXPECT_EQ(grid, (std::vector<float>{29.0f, 51.2f, 30.2f, 54.3f}));
    const auto &v = p::Fit_Vector;
    EXPECT_EQ(v.n_par, 2 + 9 + 8);
    EXPECT_EQ(v.value[9], 51.2f);
    EXPECT_EQ(v.value[10], 54.3f);
    EXPECT_NEAR(v.value[11], 29.6424, 5e-4);
    const std::string saved = read_file(start / "PBSO4_XRA-0290-0302.pik");
    EXPECT_NE(saved.find("\n       29.0000       51.2000     0\n"
                         "       30.2000       54.3000     0\n"),
              std::string::npos)
        << saved;
}

TEST_F(Cw_Run, StartRefusalsAndOtherScatteringVariables) {
    std::string message;
    p::Fit_Model = {};
    EXPECT_FALSE(p::detail::Cwl_Start_Model(message));
    EXPECT_EQ(message, "ERROR: The background line is not yet selected!");
    auto &f = p::Fit_Model;
    f.n_bg_points = 2;
    EXPECT_FALSE(p::detail::Cwl_Start_Model(message));
    EXPECT_EQ(message, "ERROR: No peak has been selected!");
    // Six picked peaks over a line: the range ends and the levels under peaks 1, 3 and 5.
    f.x_ini = 10;
    f.y_ini = 1;
    f.x_fin = 20;
    f.y_fin = 2;
    f.n_picked = 6;
    for (int k = 0; k < 6; ++k)
        f.picked[k] = {11.0f + k, 100.0f, 3.0f + k};
    ASSERT_TRUE(p::detail::Cwl_Start_Model(message));
    ASSERT_EQ(f.n_bac, 5);
    const float xs[] = {10, 11, 13, 15, 20}, ys[] = {1, 3, 5, 7, 2};
    for (int j = 0; j < 5; ++j) {
        EXPECT_EQ(f.bg_points[j].x, xs[j]) << j;
        EXPECT_EQ(f.bg_points[j].y, ys[j]) << j;
    }
    // A line read from a .pik file keeps its two points, until a peak is picked on the plot.
    f.n_bg_points = 2;
    f.pik_loaded = true;
    ASSERT_TRUE(p::detail::Cwl_Start_Model(message));
    EXPECT_EQ(f.n_bac, 2);
    EXPECT_EQ(f.bg_points[1].x, 20);
    p::Plot_State.Xmin = 0;
    p::Plot_State.Xmax = 100;
    p::Plot_State.InsertPeak = true;
    p::Edit_Peak_List(19, 100);
    p::Plot_State.InsertPeak = false;
    EXPECT_FALSE(f.pik_loaded);
    f.n_bg_points = 2;
    ASSERT_TRUE(p::detail::Cwl_Start_Model(message));
    EXPECT_EQ(f.n_bac, 5);
    // Three or more points: the picked peaks leave the background alone.
    f.n_bg_points = 3;
    f.bg_points[2] = {18, 9};
    ASSERT_TRUE(p::detail::Cwl_Start_Model(message));
    EXPECT_EQ(f.n_bac, 3);
    EXPECT_EQ(f.x_fin, 18);

    start_plotter();
    add_profile(10, 1, 1);
    p::Profile_List.Profiles[0].scattering_variable = "Energy";
    answer(1);
    command(40150);
    ASSERT_FALSE(asked().empty());
    EXPECT_EQ(asked().back().text, "Fitting procedure is not available for this type of data");
}

} // namespace
