// The time-of-flight single-peak fit on the LaB6 (310) peak of POWGEN against scipy's
// least_squares on the same model, the start dialogs' buttons and resolution files, and the
// TOF start model.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include <QPushButton>
#include <QTableWidget>

#include "engine/profiles/shapes/tof_profiles.h"
#include "pbso4_fixture.h"
#include "peak_fit_fixture.h"
#include "plotter/fitting/fit_start_dialogs.h"
#include "plotter/fitting/peak_fit_runs.h"
#include "plotter/operations/fit_models.h"
#include "plotter/operations/fit_pik.h"
#include "plotter/window/mouse_edit.h"
#include "plotter_test.h"

namespace {

namespace p = lkrn_plotter;
namespace w = lkrn_winteracter;
namespace kit = lkrn_gui_kit;
using lkrn_test_support::black_near;
using lkrn_test_support::info_window_text;
using lkrn_test_support::load_pbso4;
using lkrn_test_support::Plotter_Test;
using lkrn_test_support::reference_lines;

// "tof name value sigma" lines of peak_fit_refs.txt.
std::map<std::string, std::pair<double, double>> tof_refs() {
    std::map<std::string, std::pair<double, double>> out;
    for (const auto &l : reference_lines("peak_fit_refs.txt")) {
        std::istringstream in(l);
        std::string tag, name;
        double value = 0, sigma = 0;
        in >> tag >> name >> value;
        in >> sigma;
        if (tag == "tof")
            out[name] = {value, sigma};
    }
    return out;
}

// Starting model of the (310) peak: alpha 0.05, beta 0.03, Sig-0 900 refined; eta and the
// shifts 0 and fixed.
const std::string Lab6_Pik = "LaB6 (310) start\n"
                             "!    TOF_init       TOF_fin      Nbac Npeak\n"
                             "29400 30000 2 1 100 0 0 0 0 70 0 0\n"
                             "22591.86\n"
                             "0.05 1\n0.03 1\n0 0\n0 0\n900 1\n0 0\n"
                             "29400 20 1\n30000 21 1\n"
                             "29697 50000 0 0 0 0 1 1 0 0 0 0\n";

class Tof_Run : public Plotter_Test {
protected:
    static void load_lab6() {
        auto &l = p::Profile_List;
        auto &pr = l.Profiles[static_cast<std::size_t>(l.nperfiles)];
        lkrn_patterns::Read_Pattern(
            std::string(LATKERN_TEST_DATA) + "/curvista/PG3_17541_LaB6_310.xye", pr, "XYSIGMA");
        ASSERT_FALSE(lkrn_patterns::ERR_Patterns) << lkrn_patterns::ERR_Patterns_Mess;
        p::Resize_Profile_Arrays(pr);
        l.ProfileInfos[static_cast<std::size_t>(l.nperfiles)].file_name = "PG3_17541_LaB6_310.xye";
        l.ProfileInfos[static_cast<std::size_t>(l.nperfiles)].kind = "DATA";
        ++l.nperfiles;
    }

    // Presses push button `button` of `dialog` once its loop waits, after `before`.
    void press_later(int dialog, int button, std::function<void()> before = {}) {
        later([=] {
            if (before)
                before();
            static_cast<QPushButton *>(w::detail::field_widget(dialog, button))->click();
        });
    }
};

// Through the File menu's .pik command and OK in dialog 178, then again through "Start/Repeat
// Refinement": the refined peak, the listing, the final list, the plot and the two .pik files.
TEST_F(Tof_Run, Lab6PeakThroughDialog178AgreesWithScipy) {
    start_plotter();
    lkrn_test_support::choose_data_file(answers, "curvista/PG3_17541_LaB6_310.xye", start);
    command(40014);
    ASSERT_EQ(p::Profile_List.nperfiles, 1);
    ASSERT_EQ(p::Profile_List.Profiles[0].scattering_variable, "TOF");
    ASSERT_EQ(p::Profile_List.ProfileInfos[0].file_name, "PG3_17541_LaB6_310.xye");
    write_file(start / "lab6.pik", Lab6_Pik);
    kit::Kit_Answer file;
    file.path = (start / "lab6.pik").string();
    answers.push_back(file);
    answer(1); // the result box
    p::Fit_Model.n_cycles = 100;
    p::Fit_Model.new_peaks = true; // earlier picks, replaced by the file's peaks
    // Single-peak curves are for constant wavelength only.
    press_later(178, 1, [] { w::WDialogPutCheckBox(1738, 1); });
    command(40224);
    EXPECT_TRUE(p::Fit_Model.plot_peaks);
    EXPECT_EQ(read_file(start / "zolta_obscalc.xyy"), "<missing>");
    ASSERT_TRUE(p::Fit_Model.fit_done);
    EXPECT_TRUE(p::Fit_Conditions.converged);
    EXPECT_EQ(p::Fit_Observations.n_obs, 51);
    EXPECT_FALSE(tof_profiles::tof_lorentzian_on); // eta and its shift 0 and fixed

    const auto want = tof_refs();
    const std::pair<const char *, int> index[] = {{"back1", 7},  {"back2", 8}, {"pos", 9},
                                                  {"inten", 10}, {"alpha", 1}, {"beta", 2},
                                                  {"sig0", 5}};
    const auto &v = p::Fit_Vector;
    for (const auto &[name, i] : index) {
        const auto [value, sigma] = want.at(name);
        EXPECT_NEAR(std::fabs(v.value[i - 1]), value, 1e-3 * std::fabs(value)) << name;
        EXPECT_NEAR(v.sigma[i - 1], sigma, 0.01 * sigma) << name;
    }
    EXPECT_NEAR(v.value[8], 29697.25, 0.01);
    EXPECT_NEAR(v.value[9], 57962, 60);

    const std::string listing = read_file(start / "PG3_17541_LaB6_310_pf.out");
    EXPECT_EQ(listing.find(" \n"
                           "            ------------------------------------ \n"
                           "                  --- PROGRAM: Fliqtor ---\n"),
              0u)
        << listing.substr(0, 300);
    const std::string head = " => TOF range, peaks and cycles read \n"
                             " => TOF(init)       :      29400.000\n"
                             " => TOF(fin )       :      30000.000\n"
                             " => Number of peaks :     1\n"
                             " => Number of background points :     2\n"
                             " => Number of cycles:   100\n"
                             "\n"
                             " => Global parameters          Flag\n"
                             " => Global-Alpha      0.050000  1\n"
                             " => Global-Beta       0.030000  1\n"
                             " => Sig-2             0.000000  0\n"
                             " => Sig-1             0.000000  0\n"
                             " => Sig-0           900.000000  1\n"
                             " => Global-Eta        0.000000  0\n"
                             "\n"
                             " => Background parameters\n"
                             "      Scatt. Variable     Background  Flag\n"
                             "        29400.0000           20.0000   1\n"
                             "        30000.0000           21.0000   1\n"
                             "\n"
                             "    Position       Intensity    Shift-Sigma   Shift-alpha    "
                             "Shift-beta    Shift-Eta       Flags\n"
                             "\n"
                             "  29697.000000      50000.00      0.000000      0.000000      "
                             "0.000000      0.000000      1 1 0 0 0 0\n"
                             "\n"
                             " => Total number of refined parameters:    7\n";
    EXPECT_NE(listing.find(head), std::string::npos) << listing.substr(0, 1600);
    EXPECT_NE(listing.find(" => Final   Chi2:"), std::string::npos);

    const std::string shown = info_window_text();
    for (const char *l : {"  Final parameters and Standard Deviations",
                          "  Scale factor applied to all integrated intensities:   0.1725",
                          "         TOF-Bragg         Intensity       Shift-sigma"})
        EXPECT_NE(shown.find(l), std::string::npos) << l << "\n" << shown;
    // 10000 / 57962 of the intensity, with its deviation scaled alike.
    EXPECT_NE(shown.find("10000("), std::string::npos) << shown;

    // Profile 1 as a refinement profile with its one peak; no single-peak curves.
    const auto &pr = p::Profile_List.Profiles[0];
    for (int i = 0, k = 0; i < pr.npts; ++i) {
        if (pr.x[i] > 29400 && pr.x[i] < 30000)
            EXPECT_EQ(pr.calculated[i], p::Fit_Observations.yc[k++]);
        else
            EXPECT_EQ(pr.calculated[i], pr.y[i]);
    }
    EXPECT_EQ(p::Profile_List.nperfiles, 1);
    EXPECT_EQ(p::Profile_List.ProfileInfos[0].label.at(0), "Peak #   1");
    flush();
    for (float x : {29620.0f, 29697.0f, 29760.0f}) {
        std::size_t k = 0;
        while (k + 1 < p::Fit_Observations.x.size() && p::Fit_Observations.x[k] < x)
            ++k;
        EXPECT_TRUE(black_near(p::Fit_Observations.x[k], p::Fit_Observations.yc[k])) << x;
    }
    const auto top = std::max_element(p::Fit_Observations.yc.begin(), p::Fit_Observations.yc.end());
    const float x_top =
        p::Fit_Observations.x[static_cast<std::size_t>(top - p::Fit_Observations.yc.begin())];
    EXPECT_FALSE(black_near(x_top, 0.5f * *top));

    const std::string saved = read_file(start / "PG3_17541_LaB6_310.pik");
    ASSERT_NE(saved, "<missing>");
    EXPECT_NE(saved.find("  22591.859375  <=  d to T.O.F. coefficient\n"), std::string::npos)
        << saved;

    // A second fit from the refined model writes the next numbered file.
    answer(1);
    press_later(178, 1);
    command(40150);
    EXPECT_NE(read_file(start / "PG3_17541_LaB6_310_01.pik"), "<missing>");
    EXPECT_NEAR(p::Fit_Vector.value[8], 29697.25, 0.01);
}

// The opening steps of the TOF dialog: new picks give the Sig-1 estimate from their widths at
// their d (with the coefficient the field will give the fit), their areas from the height
// above the background line and the width, and reset the shifts of sigma and alpha; alpha and beta
// get their defaults and every background level is refined.
// A background cell that does not read is named by its line and keeps the point's value,
// fixed (it became a point at -999 that the fit then held).
TEST_F(Tof_Run, AnUnreadBackgroundCellKeepsItsPoint) {
    start_plotter();
    lkrn_test_support::choose_data_file(answers, "curvista/PG3_17541_LaB6_310.xye", start);
    command(40014);
    write_file(start / "lab6.pik", Lab6_Pik);
    kit::Kit_Answer file;
    file.path = (start / "lab6.pik").string();
    answers.push_back(file);
    answer(1); // the background line's box
    answer(1); // the result box
    p::Fit_Model.n_cycles = 100;
    p::Fit_Model.new_peaks = true;
    press_later(178, 1, [] { w::WGridPutCellString(1052, 2, 1, "2,0E1"); });
    command(40224);
    ASSERT_GE(asked().size(), 2u);
    EXPECT_EQ(asked()[asked().size() - 2].text,
              " Error in the Background parameters on line:    1!");
    const auto &f = p::Fit_Model;
    EXPECT_EQ(f.bg_points[0].x, 29400.0f);
    EXPECT_EQ(f.bg_points[0].y, 20.0f);
    EXPECT_EQ(f.bg_code[0], 0);
    EXPECT_EQ(p::Fit_Vector.value[6], 20.0f);
}

TEST_F(Tof_Run, StartModelOfFreshPicks) {
    auto &f = p::Fit_Model;
    f.n_bg_points = 2;
    f.x_ini = 29000;
    f.x_fin = 31000;
    f.y_ini = 10; // the background line: 15 under the first peak, 25 under the second
    f.y_fin = 30;
    const struct {
        float d_to_tof; // before the start: the field's value
        double coefficient;
    } cases[] = {{0, 6000}, {22591.86f, 22591.86f}};
    std::string message;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.d_to_tof);
        f.d_to_tof = c.d_to_tof;
        f.n_peaks = 3;
        f.peaks[0].pos = 29500;
        f.peaks[0].shift_width = 10;
        f.peaks[0].intensity = 100;
        f.peaks[1].pos = 30500;
        f.peaks[1].shift_width = 30;
        f.peaks[1].intensity = 200;
        f.peaks[2].pos = 30800; // no width picked: neither in the estimate nor an area
        f.peaks[2].shift_width = 0;
        f.peaks[2].intensity = 300;
        f.peaks[0].codes = {1, 1, 1, 1, 0, 0};
        f.peaks[250].shift_width = 7;
        f.new_peaks = true;
        f.global_par[1] = 0.5f;
        ASSERT_TRUE(p::detail::Tof_Start_Model(message));
        EXPECT_EQ(f.d_to_tof, 5000.0f);
        const auto sig1 = [&c](double pos, double fwhm) {
            const double d = pos / c.coefficient, s = fwhm / 2.35482;
            return s * s / (d * d);
        };
        EXPECT_NEAR(f.global_par[3], (sig1(29500, 10) + sig1(30500, 30)) / 2,
                    1e-5 * f.global_par[3]);
        EXPECT_EQ(f.global_code[3], 1);
        EXPECT_NEAR(f.peaks[0].intensity, (100 - 15) * 10 * 1.064467, 1e-2);
        EXPECT_NEAR(f.peaks[1].intensity, (200 - 25) * 30 * 1.064467, 1e-2);
        EXPECT_EQ(f.peaks[2].intensity, 300.0f);
        EXPECT_EQ(f.peaks[0].shift_width, 0.0f);
        EXPECT_EQ(f.peaks[250].shift_width, 0.0f);
        EXPECT_EQ(f.peaks[0].codes, (std::array<int, 6>{1, 1, 0, 0, 0, 0}));
    }
    EXPECT_FALSE(f.new_peaks);
    EXPECT_EQ(f.global_par[0], 0.7f);
    EXPECT_EQ(f.global_par[1], 0.5f);
    EXPECT_EQ(f.bg_code[299], 1);
    // Not new: Sig-1 and the coefficient stay.
    f.global_par[3] = 3;
    f.d_to_tof = 22000;
    ASSERT_TRUE(p::detail::Tof_Start_Model(message));
    EXPECT_EQ(f.global_par[3], 3.0f);
    EXPECT_EQ(f.d_to_tof, 22000.0f);
    f.n_bg_points = 0;
    EXPECT_FALSE(p::detail::Tof_Start_Model(message));
    EXPECT_EQ(message, "ERROR: The background line is not yet selected!");
}

// Dialog 178: four peaks in a five-row grid, the fixing and nullifying buttons, a resolution
// file's blocks (ALFBT over ALFBE), a coefficient of 5 replaced by 6000 and an unreadable peak
// row left out.
TEST_F(Tof_Run, Dialog178ButtonsAndResolutionFile) {
    start_plotter();
    load_lab6();
    auto &f = p::Fit_Model;
    f.n_bg_points = 2;
    f.x_ini = 29000;
    f.x_fin = 31000;
    f.n_peaks = 4;
    for (int k = 0; k < 4; ++k) {
        f.peaks[k] = {};
        f.peaks[k].pos = 29100.0f + 100.0f * k;
        f.peaks[k].intensity = 1000;
        f.peaks[k].shift_alpha = 0.01f;
        f.peaks[k].shift_eta = 0.2f;
        f.peaks[k].in_fit = 1;
        f.peaks[k].codes = {1, 1, 1, 1, 1, 1};
    }
    write_file(start / "pg3.irf", "POWGEN bank 1\nD2TOF 22591.86\nSIGMA 1.5 2.5 513.7\n"
                                  "ALFBE 0.9 0.8 0.7 0.6\nALFBT 0.1 0.2 0.3 0.4\n");
    kit::Kit_Answer file;
    file.path = (start / "pg3.irf").string();
    answers.push_back(file);
    std::vector<int> checks;
    std::vector<float> globals;
    std::vector<bool> editable;
    float nullified = -1;
    const auto click = [](int button) {
        static_cast<QPushButton *>(w::detail::field_widget(178, button))->click();
    };
    later([&] {
        // The fifth row is out of use.
        auto *grid = static_cast<QTableWidget *>(w::detail::field_widget(178, 1630));
        for (int c = 2; c <= 12; c += 2)
            for (int row : {4, 5}) {
                const QTableWidgetItem *it = grid->item(row - 1, c - 1);
                editable.push_back(it && (it->flags() & Qt::ItemIsEditable));
            }
        click(1050);
        later([&] {
            click(1725);
            click(1726);
            later([&] {
                for (int i = 1; i <= 11; i += 2) {
                    float g = 0;
                    w::WGridGetCellReal(1053, i, 1, g);
                    globals.push_back(g);
                }
                for (int c = 1; c <= 13; c += 2) {
                    int s = 0;
                    w::WGridGetCellCheckBox(1630, c, 2, s);
                    checks.push_back(s);
                }
                w::WGridGetCellReal(1630, 12, 2, nullified);
                // A d to TOF coefficient with a decimal comma keeps the dialog open.
                w::WDialogPutString(1631, "6,0E3");
                w::WGridPutCellString(1630, 2, 3, "x");
                answer(1);
                click(1);
                later([&] {
                    w::WDialogPutReal(1631, 5.0f);
                    // An unreadable profile value keeps the dialog open.
                    w::WGridPutCellString(1053, 1, 1, "?");
                    answer(1);
                    click(1);
                    later([&] {
                        w::WGridPutCellReal(1053, 1, 1, 0.3f);
                        answer(1); // the box for the unreadable peak row
                        click(1);
                    });
                });
            });
        });
    });
    bool error = true;
    p::Tof_Fit_Start_Dialog(error);
    EXPECT_FALSE(error);
    EXPECT_EQ(editable, (std::vector<bool>{true, false, true, false, true, false, true, false, true,
                                           false, true, false}));
    EXPECT_EQ(globals, (std::vector<float>{0.3f, 0.2f, 1.5f, 2.5f, 513.7f, 0.0f}));
    // "Fix All Parameters" clears every flag but in_fit; the shifts are nullified.
    EXPECT_EQ(checks, (std::vector<int>{1, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(nullified, 0.0f);
    EXPECT_EQ(f.d_to_tof, 6000.0f);
    EXPECT_EQ(f.peaks[2].in_fit, 0);
    EXPECT_EQ(f.peaks[1].shift_alpha, 0.0f);
    EXPECT_EQ(f.bg_code[0], 0);
    // Three included peaks, packed in table order.
    const auto &v = p::Fit_Vector;
    EXPECT_EQ(v.n_par, 2 + 6 + 18);
    EXPECT_EQ(v.value[2 + 6 + 12], 29400.0f);
    EXPECT_EQ(v.name[2 + 6 + 12].substr(0, 11), "TOF___Pos_3");
    EXPECT_EQ(asked().back().text, " Error in the Peak parameters on line:    3!");
    ASSERT_GE(asked().size(), 2u);
    EXPECT_EQ(asked()[asked().size() - 2].text, "Profiles values were undefined! Please check it!");
    ASSERT_GE(asked().size(), 3u);
    EXPECT_EQ(asked()[asked().size() - 3].text, "d to TOF Coeff: a number is needed");
}

// Dialog 170's buttons and "Load IRF file": the profile row U V W X Eta0 Z lands in the U, V,
// W, Z, Eta, X columns, the wavelengths and asymmetry beside it; a cancelled file dialog
// blanks the name.
TEST_F(Tof_Run, Dialog170ButtonsAndResolutionFile) {
    start_plotter();
    load_pbso4("PBSO4_XRA.xye");
    auto &f = p::Fit_Model;
    f.n_bg_points = 2;
    f.x_ini = 29.1f;
    f.x_fin = 30.2f;
    f.n_peaks = 2;
    for (int k = 0; k < 2; ++k) {
        f.peaks[k] = {};
        f.peaks[k].pos = 29.4f + 0.3f * k;
        f.peaks[k].intensity = 100;
        f.peaks[k].shift_width = 0.05f;
        f.peaks[k].shift_eta = 0.1f;
        f.peaks[k].in_fit = 1;
        f.peaks[k].codes = {1, 1, 1, 1, 0, 0};
    }
    f.pik_loaded = true;
    write_file(start / "xry.irf", "lab X-ray\nWAVE 1.5406 1.5444 0.48\nASYM 0.02 0.03\n"
                                  "0.1 0.2 0.3 0.4 0.5 0.6\n");
    kit::Kit_Answer cancelled;
    cancelled.cancelled = true;
    answers.push_back(cancelled);
    kit::Kit_Answer file;
    file.path = (start / "xry.irf").string();
    answers.push_back(file);
    std::string after_cancel = "?";
    std::vector<float> cells;
    std::vector<int> checks;
    const auto click = [](int button) {
        static_cast<QPushButton *>(w::detail::field_widget(170, button))->click();
    };
    later([&] {
        w::WDialogPutString(1632, "old.irf");
        click(1050);
        later([&] {
            w::WDialogGetString(1632, after_cancel);
            click(1050);
            later([&] {
                for (int c = 1; c <= 3; ++c) {
                    float g = 0;
                    w::WGridGetCellReal(1614, c, 1, g);
                    cells.push_back(g);
                }
                for (int c = 1; c <= 11; c += 2) {
                    float g = 0;
                    w::WGridGetCellReal(1615, c, 1, g);
                    cells.push_back(g);
                }
                for (int c : {1, 3}) {
                    float g = 0;
                    w::WGridGetCellReal(1619, c, 1, g);
                    cells.push_back(g);
                }
                for (int b : {1719, 1733, 1726, 1728})
                    click(b);
                later([&] {
                    for (int c = 3; c <= 9; c += 2) {
                        int s = 0;
                        w::WGridGetCellCheckBox(1625, c, 1, s);
                        checks.push_back(s);
                    }
                    int s = 1;
                    w::WGridGetCellCheckBox(1624, 3, 2, s);
                    checks.push_back(s);
                    click(2);
                });
            });
        });
    });
    bool error = false;
    p::Cwl_Fit_Start_Dialog(error);
    EXPECT_TRUE(error); // cancelled
    EXPECT_EQ(after_cancel, "");
    EXPECT_EQ(cells, (std::vector<float>{1.5406f, 1.5444f, 0.48f, 0.1f, 0.2f, 0.3f, 0.6f, 0.5f,
                                         0.4f, 0.02f, 0.03f}));
    // Positions fixed, intensity kept, both shift flags off; the background flag off.
    EXPECT_EQ(checks, (std::vector<int>{0, 1, 0, 0, 0}));
    EXPECT_EQ(f.global_par[3], 0.6f); // Z, as the file read it, in the model
    EXPECT_EQ(f.lambda[1], 1.5444f);
}

} // namespace

// Rule: a fit from fresh picks (Auto detection, or the mouse, then Start/Repeat Refinement)
// starts each peak at the width and area picked (Sig-1 from the picks' widths at their d,
// measured at the start for a mouse pick; the area from height and width) and refines none
// of a peak's own shifts; it then converges with Sig-1 above zero, keeps every peak where it
// was picked, and reaches every top. POWGEN's LaB6 and NAC patterns, windows of one, two,
// and eight peaks.
TEST_F(Tof_Run, FreshPicksStartAtTheirWidthsAndAreas) {
    namespace fs = std::filesystem;
    // The fit writes its files beside the pattern: copies in the test's folder.
    const fs::path lab6 = start / "PG3_17541.xye";
    fs::copy_file(fs::path(lkrn_test_paths::examples_dir()) / "lab6tof" / "PG3_17541.xye", lab6);
    // The POWGEN file holds bank 2 only: its x y sigma lines, as an x-y file.
    const fs::path nac = start / "PG3_22048.xye";
    {
        std::ifstream in(std::string(LATKERN_TEST_DATA) + "/diffraction_patterns/PG3_22048.gsa");
        std::string line, body;
        for (bool data = false; std::getline(in, line); data = data || line.rfind("BANK", 0) == 0)
            if (data)
                body += line + "\n";
        write_file(nac, body);
    }
    const struct {
        fs::path file;
        float lo, hi;
        int peaks;
        std::vector<float> clicked; // by the mouse, at the tops near these; else the search
    } cases[] = {
        {lab6, 29300, 30100, 1, {}},      {lab6, 29000, 32000, 2, {}},
        {nac, 49000, 50000, 1, {}},       {nac, 36000, 44000, 8, {}},
        {lab6, 29300, 30100, 1, {29700}}, {lab6, 29000, 32000, 2, {29700, 31300}},
        {nac, 49000, 50000, 1, {49340}},
    };
    start_plotter();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file.filename().string() + " from " + std::to_string(c.lo));
        command(40019); // Reset
        p::Fit_Model = {};
        p::Reset_Fit_Model();
        p::Search_Settings = {};
        kit::Kit_Answer open;
        open.paths = {c.file.string()};
        open.path = open.paths[0];
        answers.push_back(open);
        command(40014);
        ASSERT_EQ(p::Profile_List.nperfiles, 1);
        const auto &q = p::Profile_List.Profiles[0];
        ASSERT_EQ(q.scattering_variable, "TOF");
        p::Plot_ReMake();
        p::Plot_State.Xmin = c.lo;
        p::Plot_State.Xmax = c.hi;
        std::vector<float> picked, widths;
        const auto at = [&q](float x) {
            int i = 0;
            while (i + 1 < q.npts && q.x[i] < x)
                ++i;
            return q.y[i];
        };
        if (c.clicked.empty()) {
            press_later(148, 1);
            command(40194); // Auto detection
            ASSERT_EQ(p::Fit_Model.n_picked, c.peaks);
            for (int k = 0; k < c.peaks; ++k) {
                picked.push_back(p::Fit_Model.picked[static_cast<std::size_t>(k)].position);
                widths.push_back(p::Fit_Model.peaks[static_cast<std::size_t>(k)].shift_width);
            }
        } else {
            // Mouse-edit mode 1: the range, then the peaks (without a width in TOF); mode 3:
            // the background points at the range's ends.
            p::Select_Fit_Range_And_Peaks(c.lo, at(c.lo), false);
            p::Select_Fit_Range_And_Peaks(c.hi, at(c.hi), false);
            for (float near : c.clicked) {
                int top = 0;
                for (int i = 0; i < q.npts; ++i)
                    if (std::fabs(q.x[i] - near) < 60 && q.y[i] > q.y[top])
                        top = i;
                p::Select_Fit_Range_And_Peaks(q.x[top], q.y[top], false);
                picked.push_back(q.x[top]);
                // Its width at half height above the line between the range's ends.
                const float b =
                    at(c.lo) + (at(c.hi) - at(c.lo)) * (q.x[top] - c.lo) / (c.hi - c.lo);
                const float h = 0.5f * (q.y[top] + b);
                int l = top, r = top;
                while (l > 0 && q.y[l] >= h)
                    --l;
                while (r + 1 < q.npts && q.y[r] >= h)
                    ++r;
                const float xl =
                    q.x[l] + (q.x[l + 1] - q.x[l]) * (h - q.y[l]) / (q.y[l + 1] - q.y[l]);
                const float xr =
                    q.x[r - 1] + (q.x[r] - q.x[r - 1]) * (h - q.y[r - 1]) / (q.y[r] - q.y[r - 1]);
                widths.push_back(xr - xl);
            }
            p::Plot_State.InsertBackgroundPoint = true;
            p::Edit_Background_Points(c.lo, at(c.lo));
            p::Edit_Background_Points(c.hi, at(c.hi));
            p::Plot_State.InsertBackgroundPoint = false;
            ASSERT_EQ(p::Fit_Model.n_peaks, c.peaks);
        }
        press_later(178, 1);
        answer(1);      // the result box
        command(40150); // Start/Repeat Refinement
        const auto &f = p::Fit_Model;
        ASSERT_TRUE(f.fit_done);
        EXPECT_TRUE(p::Fit_Conditions.converged);
        EXPECT_LE(p::Fit_Conditions.n_fun_calls, 15);
        EXPECT_GT(f.global_par[3], 0.0f);
        ASSERT_EQ(f.n_peaks, c.peaks);
        const auto &v = p::Fit_Vector;
        for (int k = 0; k < f.n_peaks; ++k) {
            const auto &peak = f.peaks[static_cast<std::size_t>(k)];
            SCOPED_TRACE(peak.pos);
            const int at = f.n_bac + 6 + 6 * k; // the peak's position, from 0
            for (int s = 2; s < 6; ++s)
                EXPECT_EQ(v.code[static_cast<std::size_t>(at + s)], 0) << s;
            // Within a tenth of the width picked, to a deviation of less than a tenth of it.
            EXPECT_NEAR(peak.pos, picked[static_cast<std::size_t>(k)],
                        0.1f * widths[static_cast<std::size_t>(k)]);
            EXPECT_LT(v.sigma[static_cast<std::size_t>(at)],
                      0.1f * widths[static_cast<std::size_t>(k)]);
            // The width over d, within 15 % of the picks' mean.
            float per_d = 0;
            for (int j = 0; j < c.peaks; ++j)
                per_d += widths[static_cast<std::size_t>(j)] /
                         (picked[static_cast<std::size_t>(j)] / f.d_to_tof) /
                         static_cast<float>(c.peaks);
            EXPECT_NEAR(2.35482f * std::sqrt(f.global_par[3]), per_d, 0.15f * per_d);
            float obs = 0, calc = 0;
            for (int i = 0; i < q.npts; ++i)
                if (q.x[i] > c.lo && q.x[i] < c.hi &&
                    std::fabs(q.x[i] - peak.pos) < 0.2f * widths[static_cast<std::size_t>(k)]) {
                    obs = std::max(obs, q.y[i]);
                    calc = std::max(calc, q.calculated[i]);
                }
            EXPECT_NEAR(calc, obs, 0.1f * obs);
        }
        // The areas under the curve: the refined intensities add up to the counts above the
        // refined background over the window (every peak well inside it), within 3 %.
        const auto line = [&f](float x) {
            int j = 0;
            while (j + 2 < f.n_bac && x > f.bg_points[static_cast<std::size_t>(j + 1)].x)
                ++j;
            const auto &a = f.bg_points[static_cast<std::size_t>(j)];
            const auto &b = f.bg_points[static_cast<std::size_t>(j + 1)];
            return a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x);
        };
        double area = 0, intensities = 0;
        const auto &o = p::Fit_Observations;
        for (std::size_t i = 0; i + 1 < static_cast<std::size_t>(o.n_obs); ++i) {
            const float b0 = line(o.x[i]), b1 = line(o.x[i + 1]);
            area += 0.5 * ((o.y[i] - b0) + (o.y[i + 1] - b1)) * (o.x[i + 1] - o.x[i]);
        }
        for (int k = 0; k < f.n_peaks; ++k)
            intensities += f.peaks[static_cast<std::size_t>(k)].intensity;
        EXPECT_NEAR(intensities, area, 0.03 * area);
        answers.clear();
    }
}

namespace {

// Rule: a time-of-flight fit with fewer points in its range (three) than free parameters
// (seven) is refused and shows no result: no final list, no model taken as fitted, no .pik.
TEST_F(Tof_Run, RefusedFitShowsNoResult) {
    start_plotter();
    lkrn_test_support::choose_data_file(answers, "curvista/PG3_17541_LaB6_310.xye", start);
    command(40014);
    std::string pik = Lab6_Pik;
    pik.replace(pik.find("29400 30000"), 11, "29680 29720");
    pik.replace(pik.find("29400 20 1\n30000 21 1"), 21, "29680 20 1\n29720 21 1");
    write_file(start / "lab6.pik", pik);
    kit::Kit_Answer file;
    file.path = (start / "lab6.pik").string();
    answers.push_back(file);
    answer(1);
    press_later(178, 1);
    command(40224);
    EXPECT_EQ(p::Fit_Observations.n_obs, 3);
    ASSERT_FALSE(asked().empty());
    EXPECT_EQ(asked().back().text.find("Improper input parameters in LM-optimization"), 0u)
        << asked().back().text;
    for (const auto &a : asked())
        EXPECT_EQ(a.text.find("Convergence not reached"), std::string::npos);
    EXPECT_FALSE(p::Fit_Model.fit_done);
    EXPECT_FALSE(p::Profile_List.PrfLoaded);
    EXPECT_EQ(info_window_text().find("  Final parameters"), std::string::npos);
    for (const auto &e : std::filesystem::directory_iterator(start)) {
        if (e.path().extension() == ".pik") {
            EXPECT_EQ(e.path().filename(), "lab6.pik");
        }
    }
    const std::string listing = read_file(start / "PG3_17541_LaB6_310_pf.out");
    EXPECT_NE(listing.find(" => Improper input parameters"), std::string::npos) << listing;
}

} // namespace
