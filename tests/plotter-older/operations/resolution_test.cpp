// The resolution file reader and the FWHM and resolution curves: hand .irf files, the
// POWGEN instrument values, the refinement engine's own TOF_irf_file.irf, and numpy/scipy
// references of the width laws (resolution_refs.txt).
#include "plotter-older/operations/resolution.h"

#include <unistd.h>

#include "engine/model/engine_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/results/pattern_side_files.h"
#include "library/runtime/format.h"
#include "plotter-older/peak-fitting/cw_diffraction_pv.h"
#include "plotter-older/peak-fitting/cwl_fit.h"
#include "tests/plotter-older/operations/operations_test.h"

namespace {

namespace cp = curvista_params;
namespace op = curvista_operations;
namespace fs = std::filesystem;
namespace rt = lkrn_runtime;
using lkrn_test_support::Operations;

// A file that cannot be opened gives an empty list, not an error.
std::vector<std::string> resolution_lines(const std::string &path) {
    std::ifstream in(path);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

std::map<std::string, std::vector<std::vector<double>>> resolution_refs() {
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/curvista/resolution_refs.txt");
    std::map<std::string, std::vector<std::vector<double>>> out;
    for (std::string line; std::getline(in, line);) {
        std::istringstream s(line);
        std::string key;
        s >> key;
        std::vector<double> v;
        for (double d; s >> d;)
            v.push_back(d);
        // Rows with the same key pile up in file order, so r.at("kind1")[i] is the row of the i-th
        // angle; at() throws if the key is missing.
        out[key].push_back(v);
    }
    return out;
}

// The data lines (2theta, width) of a curve file.
std::vector<std::pair<float, float>> curve(const std::string &file) {
    std::vector<std::pair<float, float>> out;
    for (const auto &l : resolution_lines(file)) {
        // Only headings and blank lines are dropped. A closing line such as "10.00 problem" would
        // come back as the pair (10, 0), so tests that expect one read the raw lines.
        if (l.empty() || l[0] == '!')
            continue;
        std::istringstream s(l);
        float a = 0, b = 0;
        s >> a >> b;
        out.emplace_back(a, b);
    }
    return out;
}

// The operations read and write files by bare names, so every test runs with its own directory as
// the current one. Calls to other modules go through resolution_link, which SetUp fills with the
// real width routine and a file reader that only notes the name.
class Resolution : public Operations {
public:
    std::string here;
    std::vector<std::string> read_back;
    void SetUp() override {
        Operations::SetUp();
        // Saved before the change of directory, for TearDown to go back to.
        here = fs::current_path().string();
        fs::current_path(root);
        op::resolution_link() = {};
        op::resolution_link().lecture_fichier = [this] {
            // Records which curve files the operation hands back for reading, and in what order;
            // the flag reports success as a reader would.
            read_back.push_back(cp::data_file_name);
            cp::success_flag = 1;
        };
        op::resolution_link().calcul_hg_hl = curvista_fit::calcul_hg_hl;
        // calcul_hg_hl takes its mixing from this global, so the curve code has to be able to set
        // it before each angle.
        op::resolution_link().set_current_eta = [](float e) { cw_diffraction_pv::current_eta = e; };
        op::irf_keyword_flag.fill(false);
        op::irf_info_window = 0;
        op::diffractometer_preset = 0;
        // Zero limits count as not yet set, which the preset test relies on.
        op::fwhm_limits[0] = op::fwhm_limits[1] = op::irf_limits[0] = op::irf_limits[1] = 0;
        cp::irf_kind = 0;
        cp::irf_loaded = false;
        cp::multi_bank_data = false;
        cp::bank_number = 0;
        cp::nb_peaks = 0;
        cp::data_2theta = true;
        cp::data_tof = false;
        // Values and codes that a read would not leave behind: a parameter still at 7 or a code
        // still at 1 was not touched.
        for (int i = 1; i <= 20; ++i) {
            op::cw_param(i) = 7.0f;
            op::cw_code(i) = 1;
        }
    }
    void TearDown() override {
        // Must come before the base class removes the directory the test is running in.
        fs::current_path(here);
        // The callbacks capture this object, and in some tests local variables, so they must not
        // outlive the test.
        op::resolution_link() = {};
        cp::data_2theta = true;
        cp::data_tof = false;
        Operations::TearDown();
    }
    std::string write(const std::string &name, const std::string &text) {
        // The temporary stream closes at the end of this statement, so the text is complete on
        // disk before anything reads it.
        std::ofstream(name) << text;
        cp::irf_file_name = name;
        return name;
    }
    // Follows the window number the last read stored, so it shows the listing of the latest window
    // opened.
    std::vector<std::string> info() { return stub.window_lines[op::irf_info_window]; }
    bool info_has(std::string_view line) {
        const auto l = info();
        return std::find(l.begin(), l.end(), line) != l.end();
    }
    // Sets the kind without the dialog and keeps the two data flags opposite, as the dialog does:
    // only 5 is time of flight.
    void kind(int k) {
        cp::irf_kind = k;
        cp::data_tof = k == 5;
        cp::data_2theta = !cp::data_tof;
    }
};

// ---- The kind dialog and the WAVE line ------------------------------------------------------

TEST_F(Resolution, KindDialogSetsKindAndDataKind) {
    // The button number is not the kind: button 6 gives kind 5 and button 7 gives kind 8.
    answer({}, 6);
    op::select_ireso_value();
    ASSERT_EQ(stub.dialogs.size(), 1u);
    EXPECT_EQ(stub.dialogs[0].title, "Select IRESO value:");
    const std::vector<std::string> buttons(op::Ireso_Buttons.begin(), op::Ireso_Buttons.end());
    EXPECT_EQ(
        std::vector<std::string>(stub.dialogs[0].texts.begin(), stub.dialogs[0].texts.begin() + 7),
        buttons);
    EXPECT_EQ(cp::irf_kind, 5);
    EXPECT_TRUE(cp::data_tof && !cp::data_2theta && cp::dialog_ok);
    answer({}, 7);
    op::select_ireso_value();
    EXPECT_EQ(cp::irf_kind, 8);
    EXPECT_TRUE(cp::data_2theta && !cp::data_tof);
    // Cancel does not keep the previous kind 8 but resets it to 0.
    cancel();
    op::select_ireso_value();
    EXPECT_EQ(cp::irf_kind, 0);
    EXPECT_FALSE(cp::dialog_ok);
}

// A single wavelength is repeated as the second with ratio 1. Two different ones get the ratio
// 0.5, two equal ones again 1, and a third value is taken as the ratio itself. Four values are
// refused as a whole: the earlier values stay and the keyword is not flagged.
TEST_F(Resolution, WaveLineTakesOneToThreeValues) {
    struct Case {
        const char *text;
        float w1, w2, ratio;
        bool flag;
    };
    const Case cases[] = {{"1.5406", 1.5406f, 1.5406f, 1.0f, true},
                          {"1.5406 1.5444", 1.5406f, 1.5444f, 0.5f, true},
                          {"1.5406, 1.5406", 1.5406f, 1.5406f, 1.0f, true},
                          {"1.5406 1.5444 0.48", 1.5406f, 1.5444f, 0.48f, true},
                          {"1.1 1.2 0.3 0.4", 9.0f, 9.0f, 9.0f, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // The marker 9 shows in the last case that nothing was written.
        cp::wave[0] = cp::wave[1] = cp::wave[2] = 9.0f;
        op::irf_keyword_flag.fill(false);
        op::read_wave(c.text);
        EXPECT_FLOAT_EQ(cp::wave[0], c.w1);
        EXPECT_FLOAT_EQ(cp::wave[1], c.w2);
        EXPECT_FLOAT_EQ(cp::wave[2], c.ratio);
        EXPECT_EQ(op::irf_keyword_flag[op::Wave], c.flag);
    }
    // Unlike a wrong number of values, text that is not a number is checked through success_flag.
    op::read_wave("1.54 abc");
    EXPECT_EQ(cp::success_flag, 0);
}

// ---- Constant wavelength --------------------------------------------------------------------

TEST_F(Resolution, ParameterLineEndsTheReadAndFixesTheJob) {
    // The first line is a title and the keyword lines may come in any number before the
    // parameters. The line that starts with numbers holds the six parameters and ends the read, so
    // the THRG line after it must not show up in the listing.
    write("d1a.irf", "Instrument D1A\n"
                     "! a comment\n"
                     "  JOBT  0\n"
                     "WAVE 1.5406 1.5444\n"
                     "ASYM 0.021 0.013\n"
                     "0.0146 -0.0293 0.0315 0.05 0.3 0.01\n"
                     "THRG never read\n");
    // Two peaks, so that the reset of a width shift is checked for more than the first one.
    cp::nb_peaks = 2;
    kind(-1);
    op::read_irf_file("yes");
    EXPECT_EQ(cp::success_flag, 1);
    EXPECT_TRUE(cp::irf_loaded);
    EXPECT_FLOAT_EQ(op::cw_param(2), 0.021f);
    EXPECT_FLOAT_EQ(op::cw_param(3), 0.013f);
    EXPECT_FLOAT_EQ(op::cw_param(4), 0.0146f);
    EXPECT_FLOAT_EQ(op::cw_param(6), 0.0315f);
    EXPECT_FLOAT_EQ(op::cw_param(7), 7.0f); // Z is not copied
    EXPECT_FLOAT_EQ(op::cw_param(8), 0.05f);
    EXPECT_FLOAT_EQ(op::cw_param(9), 0.3f);
    EXPECT_FLOAT_EQ(cp::resolution_z, 0.01f);
    // The codes are cleared for all of 1 to 9, including parameter 7, whose value was not copied.
    for (int i = 1; i <= 9; ++i)
        EXPECT_EQ(op::cw_code(i), 0) << i;
    // FWHM shifts of the two peaks on the stand-in's two background points: 14 and 18.
    EXPECT_FLOAT_EQ(op::cw_param(14), 0.0f);
    EXPECT_FLOAT_EQ(op::cw_param(18), 0.0f);
    // The neighbours, value 13 and code 10, must keep their markers: only the shifts and the
    // instrument parameters are changed.
    EXPECT_FLOAT_EQ(op::cw_param(13), 7.0f);
    EXPECT_EQ(op::cw_code(10), 1);
    EXPECT_EQ(stub.window_titles[op::irf_info_window], " Instrumental Resolution Function:  ");
    // The listing has its own order, not that of the file: WAVE comes before JOBT although the
    // file has them the other way round. The third WAVE number is the ratio 0.5 filled in for two
    // different wavelengths.
    const std::vector<std::string> expected = {
        " => Instrumental Resolution read from file: d1a.irf",
        "",
        " WAVE    1.54060   1.54440   0.50000",
        " JOBT   0",
        " ASYM     0.0210    0.0130",
        "",
        " => The resolution function is IRESOL:  -1",
        "    Input resolution parameters:",
        "   H**2 = (UINS tan(q)+VINS)*tan(q)+WINS",
        "   ETA  = XINS +YINS *q +ZINS *q*q",
        "   (HG and HL are calculated for each reflection)",
        "",
        "   U-inst    V-inst     W-inst     X-inst     Y-inst     Z-inst",
        "",
        "    0.01460   -0.02930    0.03150    0.05000    0.30000    0.01000"};
    EXPECT_EQ(info(), expected);

    // Kind 1 leaves Eta0 and X; read with "no" the window stays as it was.
    op::cw_param(8) = op::cw_param(9) = 7.0f;
    kind(1);
    const int window = op::irf_info_window;
    op::read_irf_file("no");
    EXPECT_FLOAT_EQ(op::cw_param(8), 7.0f);
    EXPECT_EQ(op::irf_info_window, window);
    EXPECT_EQ(info(), expected);
}

TEST_F(Resolution, UnreadableFilesAreReported) {
    struct Case {
        const char *what, *text;
        int kind;
        const char *box; // the message before the file name
    };
    // A blank line is not skipped as a comment is, so it breaks the parameter read. After a WAVE
    // line the count must follow at once. The short table announces three rows but has two, the
    // second without its last value.
    const Case cases[] = {
        {"blank line before the parameters", "title\n\n0.01 0.02 0.03 0 0 0\n", 1,
         "Problem reading "},
        {"missing file", nullptr, 1, "Problem reading "},
        {"comment between WAVE and count", "title\nWAVE 1.54\n! n\n2\n20 0.1 0.1\n30 0.1 0.1\n", 4,
         "Problem reading number of points in "},
        {"more rows than the table", "title\n101\n", 4, "Problem reading number of points in "},
        {"short table", "title\n3\n20 0.1 0.1\n30 0.1\n", 8, "Problem reading values of HG,HL in "},
        {"no count", "title\n! only comments\n", 4, "Problem reading "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared per case, because each failure must give exactly one message.
        stub.boxes.clear();
        cp::irf_loaded = false;
        // The missing file is only named, not written, so that the open itself fails.
        if (c.text)
            write("bad.irf", c.text);
        else
            cp::irf_file_name = "missing.irf";
        kind(c.kind);
        op::read_irf_file("yes");
        EXPECT_EQ(cp::success_flag, 0);
        EXPECT_FALSE(cp::irf_loaded);
        ASSERT_EQ(stub.boxes.size(), 1u);
        EXPECT_EQ(stub.boxes[0].text, std::string(c.box) + cp::irf_file_name + " file ");
        EXPECT_EQ(stub.boxes[0].title, "Curvista message:");
        // A failed read must not leave an empty file behind under the name it tried to open.
        EXPECT_FALSE(fs::exists("missing.irf"));
    }
}

TEST_F(Resolution, TableFileWithItsWaveLine) {
    // The count 5 announces the rows, each giving 2theta, Gaussian width and Lorentzian width.
    // Here the comment comes before the WAVE line, where it is allowed.
    write("table.irf", "Tabulated resolution\n# comment\nWAVE 1.5406 1.5444\n5\n20 0.05 0.01\n"
                       "40 0.055 0.015\n60 0.065 0.022\n80 0.08 0.03\n100 0.1 0.041\n");
    kind(4);
    op::read_irf_file("yes");
    ASSERT_EQ(cp::success_flag, 1);
    EXPECT_EQ(op::nb_ireso_points, 5);
    EXPECT_FLOAT_EQ(cp::wave[2], 0.5f);
    EXPECT_FLOAT_EQ(cp::HL_IRESO_4(5), 0.041f);
    EXPECT_EQ(op::cw_code(1), 1); // the codes are not touched
    EXPECT_TRUE(info_has("     20.0000      0.050000       0.010000"));
    EXPECT_TRUE(info_has("    2-Theta    Gaussian-HW   Lorentzian-HW"));
}

// The table as the control-file editor writes it, headings before the count and between it and
// the points, reads to the values the engine reads.
TEST_F(Resolution, TableFileWithTheEditorsHeadings) {
    // Comment lines stand before the count, after it and between the rows, and none may use up a
    // row: the second row must still read 0.2345 and the third 120.25.
    write("edited.irf", "Widths ireso    4\n!   Points\n   3\n"
                        "!     2-Theta     Gaussian-HW   Lorentzian-HW\n"
                        "        10.0000       0.123400       0.010000\n"
                        "# a note\n        60.5000       0.234500       0.020000\n"
                        "       120.2500       0.345600       0.030000\n");
    kind(4);
    op::read_irf_file("no");
    ASSERT_EQ(cp::success_flag, 1);
    EXPECT_EQ(op::nb_ireso_points, 3);
    EXPECT_FLOAT_EQ(cp::X_IRESO_4(1), 10.0f);
    EXPECT_FLOAT_EQ(cp::HG_IRESO_4(2), 0.2345f);
    EXPECT_FLOAT_EQ(cp::HL_IRESO_4(3), 0.03f);
    EXPECT_FLOAT_EQ(cp::X_IRESO_4(3), 120.25f);
}

// ---- Time of flight ---------------------------------------------------------------------------

TEST_F(Resolution, PowgenValuesAndBanks) {
    // D2TOF and SIGMA of POWGEN_1066.instprm (GSAS-II tutorial data).
    write("powgen.irf", "POWGEN 1.066 frame\nTOFRG 10000.0 5.0 100000.0\nD2TOF 22600.2479\n"
                        "TWOTH 90.0\nSIGMA 281.385521 -167.421848 56.031901\n"
                        "GAMMA 0.0 1.5 0.0\nALFBE 0.1325 0.1116 0.0 0.0027\nEND\n");
    kind(5);
    op::read_irf_file("yes");
    ASSERT_EQ(cp::success_flag, 1);
    // The value passes through single precision: the float nearest to 22600.2479 is
    // 22600.248046875, printed as 22600.24805. The keyword lines checked below repeat the text of
    // the file, so they show 22600.2479.
    EXPECT_TRUE(info_has("   22600.24805"));
    EXPECT_TRUE(info_has("     281.38553    -167.42184      56.03190"));
    EXPECT_TRUE(info_has(" D2TOT  22600.2479"));
    EXPECT_TRUE(info_has(" TOFRG  10000.0 5.0 100000.0"));
    EXPECT_FLOAT_EQ(op::irf_alpha_beta[3], 0.0027f);

    // Bank 3 of a file of two banks.
    write("two.irf", "two banks\nSIGMA 1 2 3\nEND\nSIGMA 4 5 6\nEND\n");
    // With several banks, each block ends at an END line and the bank number picks the block.
    // Asking for the third of two must fail with a message of its own and leave irf_loaded false.
    cp::multi_bank_data = true;
    cp::bank_number = 3;
    stub.boxes.clear();
    cp::irf_loaded = false;
    op::read_irf_file("yes");
    EXPECT_EQ(cp::success_flag, 0);
    EXPECT_FALSE(cp::irf_loaded);
    ASSERT_EQ(stub.boxes.size(), 1u);
    EXPECT_EQ(stub.boxes[0].text, "! NO IRF defined for the BANK #3 in the two.irf IRF file !");
    // Bank 2 keeps the values of its own block.
    cp::bank_number = 2;
    op::read_irf_file("no");
    EXPECT_EQ(cp::success_flag, 1);
    // 4 and not 1: the block of the first bank was read past without leaving its values.
    EXPECT_FLOAT_EQ(op::irf_sigma[0], 4.0f);
}

TEST_F(Resolution, EngineTofFileStopsAtItsFirstEnd) {
    namespace t = lkrn_engine_tables;
    namespace psf = lkrn_pattern_side_files;
    // The file is produced by the engine's own writer, to check that the reader accepts what the
    // engine really writes. The tables count patterns from 0, the writer's calls from 1.
    lkrn_run_dimensions::Run_Dimensions.NPATT = 2;
    t::Res.fill(0);
    t::Uni.fill(0);
    t::Uni[0] = t::Uni[1] = 1;
    t::Thmin[0] = 1000.0f;
    t::Step[0] = 2.0f;
    t::Thmax[0] = 9000.0f;
    t::Dtt1_Effective[0] = 7000.0f;
    t::Thmin[1] = 2000.0f;
    t::Step[1] = 3.0f;
    t::Thmax[1] = 8000.0f;
    // The banks' angles as the run holds them (slot 9 keeps 2 sin(theta)).
    t::Bank_Two_Theta[0] = 150.0f;
    t::Bank_Two_Theta[1] = 90.0f;
    // The writer needs this order: open, then header, rows and end for each bank, then close.
    // Without the close the file might not be complete when it is read.
    psf::Open_Tof_Resolution_Table();
    for (int p : {1, 2}) {
        psf::Write_Tof_Bank_Header(p);
        psf::Tof_Resolution_Row(p, 1.0f, 10.0f, 2.0f, 0.5f, 0.04f, 0.0f);
        psf::End_Tof_Bank(p);
    }
    psf::Close_Tof_Resolution_Table();
    ASSERT_TRUE(fs::exists("TOF_irf_file.irf"));
    cp::irf_file_name = "TOF_irf_file.irf";
    kind(5);
    // SetUp left multi_bank_data off, so the first END stops the read, and the range and angle
    // found are those of the first pattern, not 2000 to 8000 and 90.
    op::read_irf_file("yes");
    ASSERT_EQ(cp::success_flag, 1);
    // The expected text is built with the engine's formatter, so it follows the column widths of
    // the writer.
    EXPECT_TRUE(info_has(" TOFRG " + rt::write_fmt("(3f14.5)", {1000.0f, 2.0f, 9000.0f})));
    EXPECT_TRUE(info_has(" TWOTH " + rt::write_fmt("(f12.3)", {150.0f})));
    // A file with a D2TOF line, like the POWGEN one above, lists a D2TOT line; this one must list
    // none.
    for (const auto &l : info())
        EXPECT_EQ(l.find("D2TOT"), std::string::npos) << l;
}

// ---- Curves -----------------------------------------------------------------------------------

TEST_F(Resolution, CagliotiCurveLimitsAndValues) {
    struct Case {
        float min, max;
        float w;
        std::size_t lines;
        const char *range;
    };
    // The curve has one line per whole degree between the truncated limits: 10 to 150 gives 141
    // lines, and 10.7 to 12.9 gives 10, 11 and 12. The heading still shows the limits as given.
    const Case cases[] = {{10.0f, 150.0f, 0.01f, 141, "!   10.0   1.0 150.0"},
                          {10.7f, 12.9f, 0.01f, 3, "!   10.7   1.0  12.9"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.range);
        read_back.clear();
        // The limits are passed in and out: the dialog must be offered 10 and 150, and what it
        // writes back is used.
        op::resolution_link().caglioti_dialog = [&](float &lo, float &hi) {
            EXPECT_FLOAT_EQ(lo, 10.0f);
            EXPECT_FLOAT_EQ(hi, 150.0f);
            lo = c.min;
            hi = c.max;
            return true;
        };
        // With the other terms at zero the squared width is W at every angle, so W = 0.01 gives
        // 0.1 throughout.
        op::cw_param(4) = op::cw_param(5) = op::cw_param(7) = 0.0f;
        op::cw_param(6) = c.w;
        op::fwhm_calculation();
        const auto lines = resolution_lines("caglioti.xy");
        // The three extra lines are the headings.
        ASSERT_EQ(lines.size(), c.lines + 3);
        EXPECT_EQ(lines[2], c.range);
        EXPECT_EQ(lines[3], "  10.00   0.1000");
        EXPECT_EQ(curve("caglioti.xy").back().first, c.lines == 3 ? 12.0f : 150.0f);
        EXPECT_EQ(read_back, std::vector<std::string>{"caglioti.xy"});
        EXPECT_TRUE(cp::fwhm_curve_shown);
    }
    // A negative square ends the curve with "problem".
    op::cw_param(6) = -0.01f;
    stub.boxes.clear();
    op::fwhm_calculation();
    const auto lines = resolution_lines("caglioti.xy");
    // The first angle already fails, so the word stands in place of the width at 10 and no further
    // angle follows.
    EXPECT_EQ(lines.back(), "  10.00 problem");
    EXPECT_EQ(stub.boxes[0].text, "! Square of FWHM negative: check your U,V,W,Z parameters !");
}

TEST_F(Resolution, DiffractometerPresetAsksLimitsNeverSet) {
    // With a preset chosen, the dialog should open only while the limits are still zero, as SetUp
    // leaves them. The callback counts its calls and keeps the limits it is offered.
    op::diffractometer_preset = 3;
    int asked = 0;
    op::resolution_link().caglioti_dialog = [&](float &, float &) {
        ++asked;
        return true;
    };
    op::cw_param(4) = op::cw_param(5) = op::cw_param(7) = 0.0f;
    op::cw_param(6) = 0.01f;
    op::fwhm_calculation();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(curve("caglioti.xy").size(), 141u);
    op::fwhm_calculation(); // limits known: the preset keeps them
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(curve("caglioti.xy").size(), 141u);
}

// Compares the Gaussian, Lorentzian and total widths with numpy twice: through the curve files
// and, for the first two, straight from the width routine.
TEST_F(Resolution, KindOneCurvesEqualNumpy) {
    const auto r = resolution_refs();
    cp::resolution_u = 0.01f;
    cp::resolution_v = -0.005f;
    cp::resolution_w = 0.003f;
    cp::resolution_x = 0.02f;
    cp::resolution_y = 0.01f;
    cp::resolution_z = 0.001f;
    cp::irf_kind = 1;
    op::irf_calculation();
    const auto hg = curve("IRF_HG.xy"), hl = curve("IRF_HL.xy"), h = curve("IRF_Hpv.xy");
    // No limits dialog is linked here, yet the curves run over the default 10 to 150.
    ASSERT_EQ(hg.size(), 141u);
    ASSERT_EQ(h.size(), 141u);
    const auto &k1 = r.at("kind1");
    for (std::size_t i = 0; i < 141; ++i) {
        EXPECT_EQ(hg[i].first, static_cast<float>(k1[i][0]));
        // The files carry four decimals, so half a unit of the last place, 5e-5, and a little more
        // is allowed; the direct call below has no such rounding and must agree to 1e-6.
        EXPECT_NEAR(hg[i].second, k1[i][1], 5.1e-5);
        EXPECT_NEAR(hl[i].second, k1[i][2], 5.1e-5);
        EXPECT_NEAR(h[i].second, k1[i][3], 5.1e-5);
        float g = 0, l = 0;
        op::resolution_link().calcul_hg_hl(static_cast<float>(k1[i][0]), g, l);
        EXPECT_NEAR(g, k1[i][1], 1e-6);
        EXPECT_NEAR(l, k1[i][2], 1e-6);
    }
    const auto head = resolution_lines("IRF_HG.xy");
    EXPECT_EQ(head[0], "!  GAUSSIAN PART OF THE VOIGT PROFILE FONCTION USED FOR THE I.R.F.");
    EXPECT_EQ(head[1], "!  " + std::string(65, '-'));
    EXPECT_EQ(head[5], "!      U =  0.0100;  V = -0.0050;  W =  0.0030");
    EXPECT_EQ(resolution_lines("IRF_HL.xy")[5], "!      X =  0.0200;  Y =  0.0100;  Z =  0.0010");
    EXPECT_EQ(resolution_lines("IRF_Hpv.xy")[5], "!   T.C.H.: H = f(HG; HL)");
    // The order counts: Gaussian, Lorentzian, then the total.
    EXPECT_EQ(read_back, (std::vector<std::string>{"IRF_HG.xy", "IRF_HL.xy", "IRF_Hpv.xy"}));
    EXPECT_TRUE(cp::irf_curve_shown && cp::irf_loaded);
    ASSERT_FALSE(stub.boxes.empty());
    EXPECT_EQ(stub.boxes.back().text, "\"IRF_HG.xy\" (Gaussian part) and \"IRF_HL.xy\" "
                                      "(lorentzian part) files have been created");
}

// For kind -1 the parameters give the total width and the mixing, and the two parts have to be
// worked out from them. Here W = 0.01 gives H = 0.1, and a mixing of 0.5 makes the Lorentzian part
// about 0.042.
TEST_F(Resolution, KindMinusOneSplitsTheWidthByTch) {
    const auto r = resolution_refs();
    const auto &ref = r.at("kindm1")[0];
    cp::irf_kind = -1;
    cp::resolution_u = cp::resolution_v = 0.0f;
    cp::resolution_w = 0.01f;
    // Set by hand because the width routine is called directly; irf_calculation sets it itself for
    // each angle.
    cw_diffraction_pv::current_eta = 0.5f;
    float hg = 0, hl = 0;
    op::resolution_link().calcul_hg_hl(40.0f, hg, hl);
    EXPECT_NEAR(hl, ref[0], 1e-5);
    EXPECT_NEAR(hg, ref[1], 1e-5);
    // The curve takes eta = X + Y 2theta + Z 2theta^2: X 0.5 everywhere.
    cp::resolution_x = 0.5f;
    cp::resolution_y = cp::resolution_z = 0.0f;
    op::irf_calculation();
    const auto g = curve("IRF_HG.xy"), l = curve("IRF_HL.xy");
    ASSERT_EQ(g.size(), 141u);
    // Index 70 is 10 + 70 = 80 degrees, while the direct call used 40. Width and mixing are
    // constant here, so the same reference holds for both.
    EXPECT_NEAR(g[70].second, ref[1], 5.1e-5);
    EXPECT_NEAR(l[70].second, ref[0], 5.1e-5);
    // The TCH sum gives back H, and its ends.
    EXPECT_NEAR(op::tch_total_width(hg, hl), 0.1f, 1e-5);
    // When one part is zero the total must equal the other exactly.
    EXPECT_FLOAT_EQ(op::tch_total_width(1.0f, 0.0f), 1.0f);
    EXPECT_FLOAT_EQ(op::tch_total_width(0.0f, 1.0f), 1.0f);
    float beta = 0;
    curvista_fit::calcul_beta(0.1f, 0.05f, beta);
    EXPECT_NEAR(beta, 0.134220f, 1e-6);
    // With the second width zero the result is the first one unchanged.
    curvista_fit::calcul_beta(0.1f, 0.0f, beta);
    EXPECT_FLOAT_EQ(beta, 0.1f);
    // A mixing outside eta(q) on [0, 1] ends the curve at its first angle.
    cp::resolution_x = 1.5f;
    stub.boxes.clear();
    op::irf_calculation();
    EXPECT_EQ(resolution_lines("IRF_HG.xy").back(), "  10.00 problem");
    // curve() would count a "problem" line as data, so a size of 0 means that only the Gaussian
    // file carries one.
    EXPECT_EQ(curve("IRF_HL.xy").size(), 0u);
}

TEST_F(Resolution, TableIsInterpolatedLikeTheClampedSpline) {
    const auto r = resolution_refs();
    // The rows cover 20 to 100 while the curves run from 10 to 150, so the references also check
    // the angles outside the table.
    write("table.irf", "five rows\n5\n20 0.05 0.01\n40 0.055 0.015\n60 0.065 0.022\n"
                       "80 0.08 0.03\n100 0.1 0.041\n");
    // The menu's road: file dialog, kind dialog, read, curves.
    stub.file_answers.push_back("table.irf");
    answer({}, 5);
    // Accepts the limits as offered, which gives the 141 lines expected below.
    op::resolution_link().irf_ireso_4_dialog = [](float &, float &) { return true; };
    EXPECT_TRUE(op::select_irf_file("calc"));
    ASSERT_EQ(stub.file_asks.size(), 1u);
    EXPECT_EQ(stub.file_asks[0].title, "Select an IRF file:");
    EXPECT_EQ(stub.file_asks[0].filters[0].pattern, "*.IRF");
    EXPECT_EQ(cp::irf_kind, 4);
    const auto hg = curve("IRF_HG.xy"), hl = curve("IRF_HL.xy");
    ASSERT_EQ(hg.size(), 141u);
    for (std::size_t i = 0; i < 141; ++i) {
        EXPECT_NEAR(hg[i].second, r.at("table_hg")[i][1], 5.1e-5) << hg[i].first;
        EXPECT_NEAR(hl[i].second, r.at("table_hl")[i][1], 5.1e-5) << hl[i].first;
    }
    // "fit" reads without curves; a cancelled kind dialog reads nothing.
    fs::remove("IRF_HG.xy");
    stub.file_answers.push_back("table.irf");
    answer({}, 5);
    EXPECT_TRUE(op::select_irf_file("fit"));
    EXPECT_FALSE(fs::exists("IRF_HG.xy"));
    stub.file_answers.push_back("table.irf");
    // The file was already chosen, but cancelling the kind stops the operation, which returns
    // false and leaves the kind at 0.
    cancel();
    EXPECT_FALSE(op::select_irf_file("calc"));
    EXPECT_EQ(cp::irf_kind, 0);
}

} // namespace
