// The constant-wavelength single-peak fit run on the PbSO4 X-ray pattern against scipy's
// least_squares on the same model, through its start dialog and its files.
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
#include "plotter/fitting/fit_pik_window.h"
#include "plotter/fitting/fit_start_dialogs.h"
#include "plotter/operations/auto_search.h"
#include "plotter/operations/fit_models.h"
#include "plotter/operations/fit_pik.h"
#include "plotter/window/mouse_edit.h"
#include "plotter_test.h"
#include "tests/functional/process.h"
#include "tests/plotter/peak_fit_refs.h"

namespace {

namespace p = lkrn_plotter;
namespace w = lkrn_winteracter;
namespace kit = lkrn_gui_kit;
using lkrn_test_support::load_pbso4;
using lkrn_test_support::Plotter_Test;
using lkrn_test_support::refs;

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
    void answer_start_pik() { answer_start_pik_named("start.pik"); }
    void answer_start_pik_named(const std::string &name) {
        kit::Kit_Answer file;
        file.path = (start / name).string();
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

// The curves file gives back six figures of its largest count, whatever the size of the
// counts fitted: the PbSO4 peak as measured, normalised to a monitor (1E-4) and summed to
// 1E10. Two decimals left the normalised curves a figure or none, and sums past 1E9 were
// asterisks that no reader takes.
TEST_F(Cw_Run, TheCurvesFileKeepsSixFiguresOfItsCounts) {
    start_plotter();
    load_pbso4("PBSO4_XRA.xye");
    const std::vector<float> y0 = p::Profile_List.Profiles[0].y,
                             s0 = p::Profile_List.Profiles[0].sigma;
    for (const float factor : {1.0f, 1.0e-4f, 1.0e6f}) {
        SCOPED_TRACE(factor);
        auto &pr = p::Profile_List.Profiles[0];
        for (std::size_t i = 0; i < y0.size(); ++i) {
            pr.y[i] = y0[i] * factor;
            if (i < s0.size())
                pr.sigma[i] = s0[i] * (pr.sigma_is_variance ? factor * factor : factor);
        }
        p::Profile_List.nperfiles = 1;
        pbso4_model();
        p::Fit_Model.plot_peaks = true;
        for (const int i : {10, 11, 13})
            p::Fit_Vector.value[i - 1] *= factor;
        answer(1); // the result box
        int error = 0;
        p::Cwl_Profile_Fitting("PBSO4_XRA.xye", pr, error);
        ASSERT_EQ(error, 0);
        ASSERT_EQ(p::Profile_List.nperfiles, 2);
        const auto &peak = p::Profile_List.Profiles[1];
        float largest = 0;
        for (int i = 0; i < pr.npts; ++i)
            largest = std::max(
                {largest, std::fabs(pr.y[i]), std::fabs(pr.calculated[i]), std::fabs(peak.y[i])});
        std::istringstream in(read_file("zolta_obscalc.xyy"));
        int i = 0;
        for (std::string line; std::getline(in, line); ++i) {
            std::istringstream row(line);
            double x = 0, obs = 0, calc = 0, one = 0;
            ASSERT_TRUE(row >> x >> obs >> calc >> one) << line;
            ASSERT_LT(i, pr.npts);
            const float tol = 5.1e-6f * largest;
            ASSERT_NEAR(obs, pr.y[i], tol + 1e-6f * std::fabs(pr.y[i])) << line;
            ASSERT_NEAR(calc, pr.calculated[i], tol + 1e-6f * std::fabs(pr.calculated[i])) << line;
            ASSERT_NEAR(one, peak.y[i], tol + 1e-6f * std::fabs(peak.y[i])) << line;
        }
        EXPECT_EQ(i, pr.npts);
    }
}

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

// A copper doublet job on a peak at 2theta 173.5, whose K-alpha2 would lie beyond 180: the fit
// takes the K-alpha1 line alone and ends at the peak's place, its intensity the line's area
// times 1 + ratio.
TEST_F(Cw_Run, DoubletPastTheLastKalpha2AngleFitsItsKalpha1) {
    start_plotter();
    std::ostringstream data;
    data << "# one Gaussian line at 173.5, FWHM 0.3, area 2000 x 0.3 x 1.0645, on 100 counts\n";
    for (int i = 0; i <= 250; ++i) {
        const double x = 171.0 + 0.02 * i, u = (x - 173.5) / 0.3;
        const double y = 100.0 + 2000.0 * std::exp(-4.0 * std::log(2.0) * u * u);
        data << x << " " << y << " " << std::sqrt(y) << "\n";
    }
    write_file(start / "back.xye", data.str());
    kit::Kit_Answer file;
    file.path = (start / "back.xye").string();
    file.paths = {file.path};
    answers.push_back(file);
    command(40014);
    ASSERT_EQ(p::Profile_List.nperfiles, 1);
    write_file(start / "start.pik", "Back-reflection start\n! Ang_init   Ang_fin  Nbac Npeak\n"
                                    "172.0 175.0 2 1 100 0 1 0 0 70 0 0\n1.5405 1.5443\n0.5 0\n"
                                    "0 0\n0 0\n0 0\n0 0\n0.09 0\n0 0\n0.5 1\n0 0\n"
                                    "172.0 100 1\n175.0 100 1\n173.45 800 0 0 1 1 1 0\n");
    answer_start_pik();
    later([] { static_cast<QPushButton *>(w::detail::field_widget(170, 1))->click(); });
    p::Fit_Model.n_cycles = 60;
    command(40224);
    EXPECT_TRUE(p::Fit_Model.fit_done);
    EXPECT_EQ(p::Fit_Model.job, 1);
    EXPECT_NEAR(p::Fit_Vector.value[11], 173.5, 0.005);
    EXPECT_NEAR(p::Fit_Vector.value[12], 2000.0 * 0.3 * 1.0644670 * 1.5, 20.0);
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
// else the search settings' kind of peaks, with a width and a pseudo-Voigt mixing; what it
// starts from guesses (the levels under the peaks, the widths, the mixing) it refines, each
// through one parameter alone; and the fit then reaches the top of every peak with a mixing
// between Gauss and Lorentz.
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
        // Several peaks, where the search's background points include flank points.
        {"PBSO4_XRA.xye", 2, 20, 28, 1.540599f, 1.54439f, 0.5f},
        {"NIST660CBI.xye", 2, 20, 45, 1.540599f, 1.54439f, 0.5f},
        // A neutron peak: one wavelength, which the file does not give.
        {"PBSO4_CWN.xye", 1, 35.5, 38.5, 0, 0, 1},
        // Neutron windows of two and three peaks, their ends on the background: a window that
        // cuts a peak leaves it to the line's end, which no start mends.
        {"PBSO4_CWN.xye", 1, 38, 43.5f, 0, 0, 1},
        {"PBSO4_CWN.xye", 1, 54.1f, 59.2f, 0, 0, 1},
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
        const auto &f = p::Fit_Model;
        EXPECT_EQ(f.global_par[4], 0.5f); // held: the peaks refine their own mixing
        // A line of more than its two ends took the search's levels under the peaks.
        for (int k = 0; k < f.n_bac && f.n_bac > 2; ++k)
            EXPECT_EQ(f.bg_code[static_cast<std::size_t>(k)], 1) << k;
        // The fitted curve reaches each observed top (a noisy point) within 8 %; a window of
        // several peaks within 15 %, a pseudo-Voigt without asymmetry falling short of the
        // top of a low-angle peak by up to a tenth.
        const float within = f.n_peaks > 1 ? 0.15f : 0.08f;
        for (int k = 0; k < f.n_peaks; ++k) {
            const auto &peak = f.peaks[static_cast<std::size_t>(k)];
            SCOPED_TRACE(peak.pos);
            float obs = 0, calc = 0;
            for (int i = 0; i < q.npts; ++i)
                if (q.x[i] > lo && q.x[i] < hi && std::fabs(q.x[i] - peak.pos) < 0.1f) {
                    obs = std::max(obs, q.y[i]);
                    calc = std::max(calc, q.calculated[i]);
                }
            EXPECT_NEAR(calc, obs, within * obs);
            const float eta = f.global_par[4] + peak.shift_eta;
            EXPECT_GE(eta, 0.0f);
            EXPECT_LE(eta, 1.0f);
        }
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

// A resolution table asked for a fit whose second peak mixes as no Voigt profile does (eta
// 1.2): that peak is a comment row, the count is of the points, and kstr (Res 8) reads the one
// point with widths that give back the peak's FWHM and eta by the TCH relations.
TEST_F(Cw_Run, ResolutionTableOfANonVoigtPeakReadsInKstr) {
    start_plotter();
    load_pbso4("PBSO4_XRA.xye");
    const std::filesystem::path irf = start / "PBSO4_XRA_pf.irf";
    std::filesystem::remove(irf);
    write_file(start / "two.pik", "PbSO4 two\n! Ang_init   Ang_fin  Nbac Npeak\n"
                                  "29.0 30.2 2 2 100 0 1 0 0 70 0 0\n1.5405 1.5443\n0.5 0\n"
                                  "0 0\n0 0\n0 0\n0 0\n0.01 0\n0 0\n0.5 0\n0 0\n"
                                  "29.1 51.2 1\n30.2 54.3 1\n29.65 2000 0 0 1 1 0 0\n"
                                  "29.95 100 0 0.7 1 1 0 0\n");
    kit::Kit_Answer file;
    file.path = (start / "two.pik").string();
    answers.push_back(file);
    answer(1); // the result box
    answer(1); // the final Chi2
    later([] {
        static_cast<QRadioButton *>(w::detail::field_widget(170, 1622))->click();
        static_cast<QPushButton *>(w::detail::field_widget(170, 1))->click();
    });
    command(40224);
    ASSERT_TRUE(p::Fit_Model.fit_done);
    std::vector<std::string> lines;
    {
        std::istringstream in(read_file(irf));
        for (std::string l; std::getline(in, l);)
            lines.push_back(l);
    }
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], "       1    <<<< Include number of points in the following list");
    EXPECT_EQ(lines[3].substr(0, 1), "!") << lines[3];
    std::vector<double> row;
    {
        std::istringstream in(lines[2]);
        for (double x; in >> x;)
            row.push_back(x);
    }
    ASSERT_EQ(row.size(), 5u);
    const double h = p::Cwl_Peak_Fwhm(1), eta = p::Cwl_Peak_Eta(1);
    const double hg = row[1], hl = row[2];
    const double h5 = std::pow(hg, 5) + 2.69269 * std::pow(hg, 4) * hl +
                      2.42843 * std::pow(hg, 3) * hl * hl + 4.47163 * hg * hg * std::pow(hl, 3) +
                      0.07842 * hg * std::pow(hl, 4) + std::pow(hl, 5);
    const double q = hl / std::pow(h5, 0.2);
    EXPECT_NEAR(std::pow(h5, 0.2), h, 2e-6);
    EXPECT_NEAR(1.36603 * q - 0.47719 * q * q + 0.11116 * q * q * q, eta, 1e-4);

    const std::filesystem::path run = start / "kstr";
    std::filesystem::create_directories(run);
    for (const auto &e : std::filesystem::directory_iterator(
             std::filesystem::path(LATKERN_TEST_DATA) / ".." / ".." / "examples" / "pbso4x"))
        std::filesystem::copy_file(e.path(), run / e.path().filename(),
                                   std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(irf, run / "table.irf",
                               std::filesystem::copy_options::overwrite_existing);
    std::string pcr = read_file(run / "pbso4x.pcr");
    for (auto [from, to] :
         {std::pair<std::string, std::string>{"   0   0   0   0   0   0   0   0  !-> Patt#: 1",
                                              "   0   0   8   0   0   0   0   0  !-> Patt#: 1"},
          {"PBSO4.XRA\n!\n", "PBSO4.XRA\n!\n!  Resolution file\ntable.irf\n"}}) {
        const auto at = pcr.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        pcr.replace(at, from.size(), to);
    }
    write_file(run / "pbso4x.pcr", pcr);
    const auto kstr = lkrn_test::run_process(KSTR_PATH, {"pbso4x"}, run);
    ASSERT_EQ(kstr.status, 0) << kstr.out;
    std::istringstream out(read_file(run / "pbso4x.out"));
    std::vector<std::vector<double>> read;
    bool in_table = false;
    for (std::string l; std::getline(out, l);) {
        if (l.find("2-Theta/Energy    Gaussian-HW   Lorentzian-HW") != std::string::npos) {
            in_table = true;
            continue;
        }
        std::istringstream s(l);
        std::vector<double> v;
        for (double x; in_table && s >> x;)
            v.push_back(x);
        if (in_table && v.empty() && !read.empty())
            break;
        if (!v.empty())
            read.push_back(v);
    }
    ASSERT_EQ(read.size(), 1u);
    ASSERT_GE(read[0].size(), 3u);
    EXPECT_NEAR(read[0][0], row[0], 1e-4);
    EXPECT_NEAR(read[0][1], hg, 1e-6);
    EXPECT_NEAR(read[0][2], hl, 1e-6);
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

// A range that holds no peak, fitted from a .pik file through dialog 170: a width that the fit
// drives below zero still enters the model by its formulas, so the peak's parameters keep
// moving the curve. The fit goes on to a minimum at least as low as the one scipy's least
// squares reaches from the same start on the same model, and none of its parameters comes out
// with the standard deviation of one that no longer moves the curve (an empty column of the
// normal matrix, scaled to 1 and inverted through its 1.00001 diagonal).
TEST_F(Cw_Run, RangeWithoutAPeakFitsItsMinimumWithDeterminedParameters) {
    const struct {
        const char *name, *data;
        std::string pik;
    } cases[] = {
        {"synthetic", "curvista/flat_background.xye",
         "flat\n! Ang_init   Ang_fin  Nbac Npeak\n29.4 30.6 2 1 100 0 0 0 0 70 0 0\n"
         "1.5406 1.5406\n0 0\n0 0\n0 0\n0 0\n0 0\n0 0\n0 0\n0.5 1\n0 0\n29.4 206 1\n"
         "30.6 194 1\n30.0 100 0.12 0 1 1 1 0\n"},
        {"pbso4", "diffraction_patterns/PBSO4_XRA.xye",
         "flat\n! Ang_init   Ang_fin  Nbac Npeak\n11.0 11.8 2 1 100 0 0 0 0 70 0 0\n"
         "1.5405 1.5443\n0 0\n0 0\n0 0\n0 0\n0 0\n0 0\n0 0\n0.5 1\n0 0\n11.0 150 1\n"
         "11.8 150 1\n11.4 100 0.05 0 1 1 1 0\n"},
        {"pbso4_doublet", "diffraction_patterns/PBSO4_XRA.xye",
         "flat\n! Ang_init   Ang_fin  Nbac Npeak\n11.0 11.8 2 1 100 0 1 0 0 70 0 0\n"
         "1.5405 1.5443\n0.5 0\n0 0\n0 0\n0 0\n0 0\n0 0\n0 0\n0.5 1\n0 0\n11.0 150 1\n"
         "11.8 150 1\n11.4 100 0.05 0 1 1 1 0\n"},
    };
    std::map<std::string, double> want;
    for (const auto &l : lkrn_test_support::reference_lines("flat_fit_refs.txt")) {
        std::istringstream in(l);
        std::string tag, name;
        double chi2 = 0;
        if (in >> tag >> name >> chi2)
            want[name] = chi2;
    }
    const float empty_column = 1.0f / std::sqrt(1.00001f);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(want.count(c.name), 1u);
        reset_records();
        start_plotter();
        lkrn_test_support::choose_data_file(answers, c.data, start);
        command(40014);
        ASSERT_EQ(p::Profile_List.nperfiles, 1);
        write_file(start / "flat.pik", c.pik);
        answer_start_pik_named("flat.pik");
        later([] { static_cast<QPushButton *>(w::detail::field_widget(170, 1))->click(); });
        command(40224);
        ASSERT_TRUE(p::Fit_Model.fit_done);
        const std::string root = std::filesystem::path(c.data).stem().string();
        const std::string listing = read_file(start / (root + "_pf.out"));
        const auto at = listing.find(" => Final   Chi2:");
        ASSERT_NE(at, std::string::npos);
        const double chi2 = std::stod(listing.substr(at + 17, 15));
        EXPECT_LE(chi2, 1.001 * want[c.name]);
        const auto &v = p::Fit_Vector;
        for (int i = 0; i < v.n_par; ++i)
            if (v.code[i] != 0)
                EXPECT_GT(std::fabs(v.sigma[i] - empty_column), 1e-4f * empty_column) << v.name[i];
    }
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

namespace {

// Rule: a fit that the least squares refused (fewer points in the range than free parameters,
// or none) shows why and nothing else: no final list, no calculated curve, no model taken as
// fitted, no .pik file, no convergence question.
struct Refused_Case {
    const char *range, *bg;
    int points;
};

class Cw_Refused : public Cw_Run, public testing::WithParamInterface<Refused_Case> {};

TEST_P(Cw_Refused, ShowsNoResult) {
    const auto &c = GetParam();
    open_pattern_and_write_start_pik();
    write_file(start / "start.pik",
               std::string("PbSO4 start\n! Ang_init   Ang_fin  Nbac Npeak\n") + c.range +
                   " 2 1 100 0 1 0 0 70 0 0\n1.5405 1.5443\n0.5 0\n0 0\n0 0\n0 0\n0 0\n"
                   "0.01 0\n0 0\n0.5 1\n0 0\n" +
                   c.bg + "29.66 2000 0 0 1 1 1 0\n");
    answer_start_pik();
    later([] { static_cast<QPushButton *>(w::detail::field_widget(170, 1))->click(); });
    answer(1);
    command(40224);
    EXPECT_EQ(p::Fit_Observations.n_obs, c.points);
    ASSERT_FALSE(asked().empty());
    EXPECT_EQ(asked().back().text.find("Improper input parameters in LM-optimization"), 0u)
        << asked().back().text;
    for (const auto &a : asked())
        EXPECT_EQ(a.text.find("Convergence not reached"), std::string::npos);
    EXPECT_FALSE(p::Fit_Model.fit_done);
    EXPECT_EQ(p::Fit_Model.peaks[0].intensity, 2000.0f);
    for (const auto &e : std::filesystem::directory_iterator(start)) {
        if (e.path().extension() == ".pik") {
            EXPECT_EQ(e.path().filename(), "start.pik");
        }
    }
    EXPECT_FALSE(p::Profile_List.PrfLoaded);
    EXPECT_EQ(p::Profile_List.ProfilePRFactive, 0);
    EXPECT_EQ(lkrn_test_support::info_window_text().find("  Final parameters"), std::string::npos);
    const std::string listing = read_file(start / "PBSO4_XRA_pf.out");
    EXPECT_NE(listing.find(" => Improper input parameters"), std::string::npos) << listing;
    EXPECT_EQ(listing.find(" => Final   Chi2:"), std::string::npos);
}

// PbSO4 X-ray points every 0.025 degrees: 29.625, 29.65 and 29.675 inside the first range, for
// six free parameters; none inside the second.
INSTANTIATE_TEST_SUITE_P(Ranges, Cw_Refused,
                         testing::Values(Refused_Case{"29.62 29.68", "29.62 70 1\n29.68 60 1\n", 3},
                                         Refused_Case{"29.655 29.67", "29.655 70 1\n29.67 60 1\n",
                                                      0}));

} // namespace
