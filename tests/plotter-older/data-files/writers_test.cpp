// The pattern writers: each file read back by its reader, the INSTRM=0 resampling against
// scipy's clamped spline, and the fixed layouts line by line.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "library/diffraction_patterns/diffraction_patterns.h"
#include "tests/plotter-older/data-files/data_files_test.h"
#include "tests/support/count_scales.h"

namespace {

namespace cp = curvista_params;
namespace df = curvista_data_files;
namespace fs = std::filesystem;
using lkrn_test_support::Data_Files;

std::string writer_input(const char *name) {
    return std::string(LATKERN_TEST_DATA) + "/diffraction_patterns/" + name;
}

// A file that can't be opened gives an empty vector rather than an error, so the tests assert the
// number of lines before they index into the result.
std::vector<std::string> written_lines(const fs::path &p) {
    std::ifstream in(p);
    std::vector<std::string> r;
    for (std::string l; std::getline(in, l);)
        r.push_back(l);
    return r;
}

// The fixture runs each test with the test's root as the current directory, so a writer that is
// given only a bare name still leaves its file where the assertions look for it.
class Writers : public Data_Files {
protected:
    fs::path here;
    void SetUp() override {
        // The base set-up has to run first: root belongs to the base class and is used as the new
        // current directory just below.
        Data_Files::SetUp();
        here = fs::current_path();
        fs::current_path(root);
        // These are globals of the writers and outlive a single test. Without the reset, a name
        // proposed in one test could show up as the proposal in the next.
        df::proposed_xyy_name.clear();
        df::proposed_xyn_name.clear();
        df::mean_detector_count = 1.0f;
    }
    void TearDown() override {
        // The old directory comes back before the base tears down, so that the base's clean-up
        // doesn't run while the process still sits inside root.
        fs::current_path(here);
        Data_Files::TearDown();
    }
    // Pattern k of n points x = x0 + i step, y = y(i), with or without sigmas.
    void pattern(int k, int n, float x0, float step, auto y, bool with_sigma,
                 const std::string &name) {
        // The count only grows here: filling slot 3 makes NPAT at least 3, and filling slot 1
        // afterwards doesn't lower it. Tests that need a filled slot to lie beyond the pattern
        // count set NPAT back by hand after their last call.
        cp::NPAT = std::max(cp::NPAT, k);
        cp::nb_data_files = cp::NPAT;
        cp::nombre_de_points(k) = n;
        for (int i = 1; i <= n; ++i) {
            // Each x is computed from the start rather than by adding the step repeatedly, so
            // rounding doesn't build up along the pattern. Points are numbered from 1, so point 1
            // lies exactly at x0.
            cp::X(i, k) = x0 + static_cast<float>(i - 1) * step;
            cp::Y(i, k) = y(i);
            // Without per-pattern sigma arrays there is a single column, and a later pattern
            // overwrites the sigmas of an earlier one. The value is half the point number, so
            // point 3 gets 1.5. It is stored even if with_sigma is false; only the flag below
            // tells the writers whether to use it.
            cp::sigY(i, cp::sigma_arrays ? k : 1) = 0.5f * static_cast<float>(i);
        }
        cp::sigma(k) = with_sigma;
        // The full path goes into both name fields. The names expected later, such as a-b.xy and
        // first.xyy, are derived from it by the writers.
        cp::data_file(k).full_name = cp::data_file(k).name = (root / name).string();
        cp::data_file(k).format_number = 1;
    }
};

TEST_F(Writers, XyFileReadsBackAndKeepsItsRange) {
    store(15, 7000, false);
    ASSERT_TRUE(read(writer_input("PBSO4_XRA.xye"), 1)) << last_box();
    const int n = cp::nombre_de_points(1);
    // The pattern is copied out because the later read goes into the same slot 1 and would
    // otherwise be compared with itself.
    std::vector<float> x(static_cast<std::size_t>(n)), y(x.size()), s(x.size());
    for (int i = 1; i <= n; ++i) {
        x[static_cast<std::size_t>(i - 1)] = cp::X(i, 1);
        y[static_cast<std::size_t>(i - 1)] = cp::Y(i, 1);
        s[static_cast<std::size_t>(i - 1)] = cp::sigY(i, 1);
    }
    // The whole range as the dialog proposes it.
    stub.dialog_answers.push_back({true, {}, 0});
    // Empty names select the dialog path, whereas \"CMD\" as first argument, used in later tests,
    // saves without a dialog. The last argument is the factor applied to the data, reported in the
    // header as 1.0000.
    df::save_as_xy_file("", "", 1.0f);
    ASSERT_EQ(stub.dialogs.size(), 1u);
    EXPECT_EQ(stub.dialogs[0].title, "Save data as XY file in a selected X range:");
    EXPECT_EQ(last_box(), " The PBSO4_XRA_xye.XY has been created: it contains  6000 points");
    const auto text = written_lines(root / "PBSO4_XRA_xye.XY");
    ASSERT_GT(text.size(), 8u);
    EXPECT_EQ(text[1], "! Initial format:   1");
    EXPECT_EQ(text[2].substr(0, 12), "! WAVE (A): ");
    EXPECT_EQ(text[3], "! REM : data have been multiplied by     1.0000");
    EXPECT_EQ(text[6], "!     X         Y        sig_Y");
    EXPECT_EQ(text[7], "!" + std::string(80, '-'));
    EXPECT_EQ(text[8].size(), 41u);

    store(15, 7000, false);
    ASSERT_TRUE(read((root / "PBSO4_XRA_xye.XY").string(), 1)) << last_box();
    ASSERT_EQ(cp::nombre_de_points(1), n);
    for (int i = 1; i <= n; ++i) {
        const auto k = static_cast<std::size_t>(i - 1);
        ASSERT_NEAR(cp::X(i, 1), x[k], 5e-5) << i;
        // The tolerance is half a unit in the sixth figure: 5e-6 absolute up to a value of 1, and
        // relative above it, so a count of 2000 may differ by 0.01.
        ASSERT_NEAR(cp::Y(i, 1), y[k], 5e-6 * std::max(1.0f, y[k])) << i;
        ASSERT_NEAR(cp::sigY(i, 1), s[k], 1e-5 * std::max(1.0f, s[k])) << i;
    }

    // Both limits on points: both written; no header, no sigma.
    const float lo = cp::X(10, 1), hi = cp::X(20, 1);
    stub.dialog_answers.push_back({true, {std::to_string(lo), std::to_string(hi)}, 0});
    df::xy_header = true;
    df::xy_sigma = true;
    std::string lo_text, hi_text;
    {
        std::ostringstream a, b;
        // Nine significant digits are enough for a float to survive the trip through text
        // unchanged. The six decimals of std::to_string don't guarantee that, and a limit that
        // moved by one bit could drop the end point.
        a.precision(9);
        b.precision(9);
        a << lo;
        b << hi;
        lo_text = a.str();
        hi_text = b.str();
    }
    // This replaces the fields of the answer queued above, before the save consumes it.
    stub.dialog_answers.back().fields = {lo_text, hi_text};
    df::save_as_xy_file("", "", 1.0f);
    EXPECT_EQ(last_box(), " The PBSO4_XRA_xye_XY.XY has been created: it contains    11 points");

    // A refused range writes nothing.
    stub.dialog_answers.push_back({true, {hi_text, lo_text}, 0});
    // The same two limits in reverse order. The save must stop at the message, so the last box is
    // the refusal and not a report of a created file.
    df::save_as_xy_file("", "", 1.0f);
    EXPECT_EQ(last_box(), "!! 2theta_min > 2theta_max !!");
}

TEST_F(Writers, DifferenceNameAndLayout) {
    // The difference in slot 3 with the sigmas the subtraction gives it, sqrt(s1^2 + s2^2).
    store(15, 200, true);
    pattern(
        1, 5, 10.0f, 1.0f, [](int i) { return 10.0f * i; }, true, "a.dat");
    pattern(
        2, 5, 10.0f, 1.0f, [](int i) { return 1.0f * i; }, true, "b.dat");
    pattern(
        3, 5, 10.0f, 1.0f, [](int i) { return 9.0f * i; }, true, "a.dat");
    // The hypotenuse is written by hand into slot 3, because pattern() has just filled that slot
    // with its plain 0.5 i. Point 2 has sigma 1 in both sources and so gets sqrt(2).
    for (int i = 1; i <= 5; ++i)
        cp::sigY(i, 3) = std::hypot(cp::sigY(i, 1), cp::sigY(i, 2));
    // The difference now lies one slot beyond the pattern count while being the selected pattern,
    // which is the state the \"SUBSTRACT\" save is tested in.
    cp::NPAT = 2;
    cp::selected_pattern = 3;
    // The limits are the first and last x, so all five points are written: six header lines and
    // five points give the 11 lines expected below.
    cp::x_limit_min = 10.0f;
    cp::x_limit_max = 14.0f;
    cp::data_tof = true;
    df::save_as_xy_file("CMD", "SUBSTRACT", 2.0f);
    cp::data_tof = false;
    EXPECT_TRUE(stub.boxes.empty()) << last_box();
    // The name joins the stems of the first two patterns, a.dat and b.dat, not the name held by
    // slot 3, which is again a.dat.
    const auto text = written_lines(root / "a-b.xy");
    ASSERT_EQ(text.size(), 11u);
    EXPECT_EQ(text[2], "! File_1 - file_2 data");
    EXPECT_EQ(text[3], "! REM : data (and sigmas) have been multiplied by     2.0000");
    EXPECT_EQ(text[4], "!     X         Y        sig_Y");
    // (1x,F15.5,2F18.8): y times 2, sqrt(s1^2 + s2^2) times 2.
    char want[128];
    std::snprintf(want, sizeof want, " %15.5f%18.8f%18.8f", 11.0, 36.0,
                  static_cast<double>(2.0f * std::sqrt(2.0f)));
    EXPECT_EQ(text[7], want);

    // An ordinary save of the second of two TOF patterns writes its own sigmas, not those of
    // the two combined.
    cp::selected_pattern = 2;
    cp::current_file_name = (root / "b.dat").string();
    cp::data_tof = true;
    df::save_as_xy_file("CMD", "", 1.0f);
    cp::data_tof = false;
    const auto own = written_lines(root / "b_dat.XY");
    ASSERT_EQ(own.size(), 13u);
    // The second point of pattern 2 has y = 2 and sigma 0.5 * 2 = 1. Combining it with pattern 1
    // would give 1.41421356 instead, so the two cases can't be confused.
    std::snprintf(want, sizeof want, " %15.5f%18.8f%18.8f", 11.0, 2.0, 1.0);
    EXPECT_EQ(own[9], want);

    struct Case {
        float v;
        const char *f;
    };
    // The format doesn't follow the size in one direction: 1.0E8 drops its decimals with F10.0,
    // but 2.0E9 goes back to F18.8, the format of values up to 1.
    for (const Case &c : {Case{0.5f, "F18.8"}, Case{2.0E9f, "F18.8"}, Case{1.0E8f, "F10.0"},
                          Case{250.0f, "F16.6"}, Case{1.0f, "F18.8"}}) {
        std::string f;
        df::get_yformat(c.v, f);
        EXPECT_EQ(f, c.f) << c.v;
    }
}

TEST_F(Writers, Instrm0CountsAgainstScipyAndTheirLines) {
    // Command mode: 111 points give the step (X(111) - X(1))/100 and 101 counts.
    const fs::path input = root / "wave.xy";
    fs::copy_file(std::string(LATKERN_TEST_DATA) + "/curvista/instrm0_111.xy", input);
    ASSERT_TRUE(read(input.string(), 1)) << last_box();
    cp::current_file_name = input.string();
    cp::title_text = "synthetic";
    df::save_as_instrm_0_file("CMD");
    EXPECT_TRUE(stub.boxes.empty()) << last_box();
    const auto text = written_lines(root / "wave_INSTRM0.dat");
    ASSERT_GT(text.size(), 8u);
    EXPECT_EQ(text[0], "! INSTRM_0 file created by Curvista:");
    EXPECT_EQ(df::file_npts, 101);
    // A hundred intervals over the whole range need 101 counts, both ends included, although the
    // input has 111 points. The counts therefore fall between the measured points and have to come
    // from the spline.
    EXPECT_FLOAT_EQ(df::x_range_step, (cp::X(111, 1) - cp::X(1, 1)) / 100.0f);
    std::size_t grid = 0;
    // The grid line is found as the first line that is neither empty nor a comment, so this part
    // doesn't depend on how many header lines there are.
    while (grid < text.size() && (text[grid].empty() || text[grid][0] == '!'))
        ++grid;
    ASSERT_LT(grid, text.size());
    EXPECT_NE(text[grid].find("synthetic"), std::string::npos);
    std::vector<int> counts;
    for (std::size_t l = grid + 1; l < text.size(); ++l) {
        // A full line holds ten counts of eight columns. 101 counts fill ten lines and leave one
        // count, which is why only the last line may be shorter and must be 8 characters long.
        EXPECT_TRUE(text[l].size() == 80 || l + 1 == text.size()) << l;
        for (std::size_t c = 0; c + 8 <= text[l].size(); c += 8)
            counts.push_back(std::stoi(text[l].substr(c, 8)));
    }
    ASSERT_EQ(counts.size(), 101u);
    EXPECT_EQ(text.back().size(), 8u);
    std::ifstream ref(std::string(LATKERN_TEST_DATA) + "/curvista/instrm0_111_counts.txt");
    int want = 0;
    double value = 0;
    for (std::size_t k = 0; k < counts.size(); ++k) {
        ASSERT_TRUE(ref >> want >> value);
        // Where scipy's value lies at a rounding edge, single precision may round the other way.
        const double edge = std::fabs(value + 0.5 - std::round(value + 0.5));
        if (edge > 0.01)
            EXPECT_EQ(counts[k], want) << k << " " << value;
        else
            EXPECT_NEAR(counts[k], want, 1) << k;
    }

    // The dialog: 25 and 20 counts, and the rounding of negative values.
    struct Case {
        int n;
        float y;
        std::vector<std::size_t> widths;
        int first;
    };
    // 25 counts end in a half-filled line, and 20 fill two lines with no empty line after them.
    // Halves round upwards: -1000.5 gives -1000 and -1000.6 gives -1001. Rounding halves away from
    // zero would turn the first into -1001.
    for (const Case &c : {Case{25, 100.0f, {80, 80, 40}, 100}, Case{20, 100.0f, {80, 80}, 100},
                          Case{10, -1000.5f, {80}, -1000}, Case{10, -1000.6f, {80}, -1001}}) {
        SCOPED_TRACE(c.n);
        store(15, 200, false);
        pattern(
            1, c.n, 5.0f, 0.5f, [&](int) { return c.y; }, true, "flat.dat");
        cp::selected_pattern = 1;
        stub.dialog_answers.push_back({true, {}, 0});
        df::save_as_instrm_0_file("");
        // The count is right-aligned in five columns, so a two-digit number needs three blanks
        // before it.
        EXPECT_EQ(last_box(), " The flat_INSTRM0.dat has been created: it contains " +
                                  std::string(c.n < 100 ? "   " : "  ") + std::to_string(c.n) +
                                  " points");
        const auto t = written_lines(root / "flat_INSTRM0.dat");
        // Six header lines and the grid line.
        ASSERT_EQ(t.size(), 7 + c.widths.size());
        EXPECT_EQ(t[5], "! ");
        for (std::size_t l = 0; l < c.widths.size(); ++l)
            EXPECT_EQ(t[7 + l].size(), c.widths[l]) << l;
        EXPECT_EQ(std::stoi(t[7].substr(0, 8)), c.first);
    }
    // Counts of ten million and more, which fill and overflow eight columns: the refinement
    // reads the grid by blanks and must find every count.
    for (const float y : {1.0e7f, 1.5e8f, -2.5e7f}) {
        SCOPED_TRACE(y);
        store(15, 200, false);
        pattern(
            1, 25, 5.0f, 0.5f, [&](int) { return y; }, true, "flat.dat");
        cp::selected_pattern = 1;
        stub.dialog_answers.push_back({true, {}, 0});
        df::save_as_instrm_0_file("");
        const auto t = written_lines(root / "flat_INSTRM0.dat");
        ASSERT_EQ(t.size(), 10u);
        std::vector<long> read;
        for (std::size_t l = 7; l < t.size(); ++l) {
            std::istringstream in(t[l]);
            for (long v; in >> v;)
                read.push_back(v);
            // Reading stops either at the end of the line or at something that isn't a number.
            // Only the first sets eof, so a line with asterisks in it fails here.
            EXPECT_TRUE(in.eof()) << t[l];
        }
        EXPECT_EQ(read, std::vector<long>(25, std::lround(y)));
    }
    // Checkcell layout: four empty lines, then the grid.
    stub.dialog_answers.push_back({true, {}, 0});
    // The radio choice is set on the answer already queued, and picks the Checkcell layout for the
    // next save.
    stub.dialog_answers.back().radio = 2;
    store(15, 200, false);
    pattern(
        1, 10, 5.0f, 0.5f, [](int) { return 1.0f; }, true, "flat.dat");
    cp::selected_pattern = 1;
    // Each save above recorded a dialog. Clearing them lets the size check below count this one
    // alone.
    stub.dialogs.clear();
    cp::raw_sigma(1) = true;
    df::save_as_instrm_0_file("");
    ASSERT_EQ(stub.dialogs.size(), 1u);
    EXPECT_EQ(stub.dialogs[0].title, "Create INSTRM_0 file:");
    // The warning comes before the message that reports the created file, so it is the last box
    // but one. It is expected here with raw_sigma set for the pattern.
    EXPECT_EQ(stub.boxes[stub.boxes.size() - 2].text,
              " !! Warning: Sigmas will not be rigourously right !!");
    const auto checkcell = written_lines(root / "flat_INSTRM0.dat");
    ASSERT_EQ(checkcell.size(), 6u);
    EXPECT_EQ(checkcell[3], "");
    std::string ones;
    for (int k = 0; k < 10; ++k)
        ones += "       1";
    EXPECT_EQ(checkcell[5], ones);
}

// The XY, INSTRM=0 and single-scan files give back a pattern's counts whatever their size:
// the PbSO4 X-ray counts as measured, normalised to their peak (1E-2..1) and to a monitor of
// sixty million counts (1E-6..1E-4), summed to 1E10, and turned below zero as a difference is,
// wholly or in part. The XY and scan files keep six figures of the largest value (the XY
// sigmas of the largest sigma), the INSTRM=0 counts those that counts of thousands have, as
// the engine's count files do. Five decimals left normalised counts a figure or none, whole
// counts made them all 0 or 1, counts past 2^31 were cut to it, and sums of 1E9 and more
// filled the scan files' fields with asterisks.
TEST_F(Writers, CountsOfAnySizeReadBack) {
    std::vector<float> y0, s0;
    test_support::read_y_sigma(writer_input("PBSO4_XRA.xye"), y0, s0);
    ASSERT_EQ(y0.size(), 6000u);
    const double peak = *std::max_element(y0.begin(), y0.end());
    const int n = 6000;
    for (const test_support::Count_Scale &c : test_support::count_scales(peak)) {
        SCOPED_TRACE(c.name);
        std::vector<float> y(y0.size()), s(y0.size());
        float largest_y = 0.0f, largest_s = 0.0f;
        for (std::size_t i = 0; i < y.size(); ++i) {
            // The scaling is done in double and narrowed once at the end, so a large factor or an
            // offset adds no more than one float rounding.
            y[i] = static_cast<float>(y0[i] * c.factor + c.offset);
            // The offset shifts the counts but not their spread, and a negative factor must not
            // make a sigma negative, so only the size of the factor is applied.
            s[i] = static_cast<float>(s0[i] * std::fabs(c.factor));
            largest_y = std::max(largest_y, std::fabs(y[i]));
            largest_s = std::max(largest_s, s[i]);
        }
        // The first term is the precision of the file, a fraction of the largest value rather than
        // of each one, since a column has one fixed number of decimals. The second allows for
        // float rounding. With a largest value of 1000 and 5.1e-6, a point may be off by about
        // 0.005.
        const auto near = [](float got, float want, float largest, float figures) {
            return std::fabs(got - want) <= figures * largest + 1e-6f * std::fabs(want);
        };
        // On a step of 1/32 degree, which a float holds exactly and the dialog's fields show
        // whole: the INSTRM=0 spline then meets every point.
        const auto load = [&] {
            store(15, 7000, false);
            pattern(
                1, n, 10.0f, 0.03125f, [&](int i) { return y[static_cast<std::size_t>(i - 1)]; },
                true, std::string(c.name) + ".dat");
            // This has to follow pattern(), which fills the sigmas with its own 0.5 i.
            for (int i = 1; i <= n; ++i)
                cp::sigY(i, 1) = s[static_cast<std::size_t>(i - 1)];
            cp::selected_pattern = 1;
        };

        load();
        df::xy_sigma = true;
        stub.dialog_answers.push_back({true, {}, 0});
        df::save_as_xy_file("", "", 1.0f);
        const fs::path xy = root / (std::string(c.name) + "_dat.XY");
        store(15, 7000, false);
        ASSERT_TRUE(read(xy.string(), 1)) << last_box();
        ASSERT_EQ(cp::nombre_de_points(1), n);
        // The sigmas as the columns hold them: the reader gives a sigma below 1E-5 one count.
        std::vector<double> sigmas;
        for (const std::string &l : written_lines(xy)) {
            std::istringstream row(l);
            double a = 0, b = 0, e = 0;
            // Header lines are skipped, and a row counts only if it yields three numbers. A
            // missing or unreadable sigma therefore shows up as a wrong total below.
            if (l[0] != '!' && row >> a >> b >> e)
                sigmas.push_back(e);
        }
        ASSERT_EQ(sigmas.size(), static_cast<std::size_t>(n));
        for (int i = 1; i <= n; ++i) {
            const auto k = static_cast<std::size_t>(i - 1);
            ASSERT_TRUE(near(cp::Y(i, 1), y[k], largest_y, 5.1e-6f)) << i << " " << cp::Y(i, 1);
            ASSERT_TRUE(near(static_cast<float>(sigmas[k]), s[k], largest_s, 5.1e-6f))
                << i << " " << sigmas[k];
        }

        load();
        stub.dialog_answers.push_back({true, {}, 0});
        df::save_as_instrm_0_file("");
        lkrn_patterns::Diffraction_Pattern back;
        // This file is read by the library's own pattern reader, whose points are numbered from 0,
        // unlike the slots filled by read().
        lkrn_patterns::Read_Pattern((root / (std::string(c.name) + "_INSTRM0.dat")).string(), back);
        ASSERT_FALSE(lkrn_patterns::ERR_Patterns) << lkrn_patterns::ERR_Patterns_Mess;
        ASSERT_EQ(back.npts, n);
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE(near(back.y[i], y[static_cast<std::size_t>(i)], largest_y, 5.1e-4f))
                << i << " " << back.y[i];

        load();
        cp::current_file_name = (root / (std::string(c.name) + ".uxd")).string();
        df::save_as_single_scans();
        store(15, 7000, false);
        // With a single pattern the scan number has one digit, _s1. With twelve patterns it has
        // two, as in _s02.
        ASSERT_TRUE(read((root / (std::string(c.name) + "_s1.dat")).string(), 1)) << last_box();
        ASSERT_EQ(cp::nombre_de_points(1), n);
        for (int i = 1; i <= n; ++i) {
            const float want = y[static_cast<std::size_t>(i - 1)];
            ASSERT_TRUE(near(cp::Y(i, 1), want, largest_y, 5.1e-6f)) << i << " " << cp::Y(i, 1);
            // The sigmas loaded above don't come back from a scan file. The reader gives the
            // square root of the count's size, so a count of 144 has sigma 12, and a negative
            // count still gets a real sigma.
            ASSERT_TRUE(
                near(cp::sigY(i, 1), std::sqrt(std::fabs(want)), std::sqrt(largest_y), 5.1e-6f))
                << i << " " << cp::sigY(i, 1);
        }
    }
}

// The multicolumn, sup, peak and background files keep six figures of a column's largest
// value, whatever its size: counts normalised to a monitor (below 1E-3), as measured, and
// sums to 1E10, above and below zero. Five decimals left normalised counts a figure or none,
// and 1E9 and more filled their fields with asterisks.
TEST_F(Writers, PointListsOfAnySizeKeepTheirFigures) {
    // The values span four orders of magnitude, so the smallest one shows that the tolerance
    // belongs to the column's largest value and not to each number.
    const float base[] = {1.234567f, 23.45678f, 345.6789f, 0.04567891f};
    // The numbers of a line after its first skip characters.
    const auto numbers = [](const std::string &l, std::size_t skip) {
        std::vector<double> v;
        std::istringstream in(l.substr(std::min(skip, l.size())));
        for (double a; in >> a;)
            v.push_back(a);
        return v;
    };
    for (const float factor : {1.0e-6f, 1.0f, 3.0e7f, -3.0e7f}) {
        SCOPED_TRACE(factor);
        const float largest = 345.6789f * std::fabs(factor), largest_s = 2.0f * largest;
        const auto near = [](double got, float want, float top) {
            return std::fabs(got - want) <= 5.1e-6 * top + 1e-6 * std::fabs(want);
        };
        const auto y = [&](int i) { return base[i - 1] * factor; };
        // Twice the size of y, so that sigma and y columns that were swapped or repeated would be
        // noticed.
        const auto s = [&](int i) { return 2.0f * std::fabs(base[i - 1] * factor); };
        store(15, 200, true);
        pattern(1, 4, 10.0f, 1.0f, y, true, "scaled.dat");
        for (int i = 1; i <= 4; ++i)
            cp::sigY(i, 1) = s(i);
        cp::selected_pattern = 1;
        cp::x_min_user = 1.0f;
        cp::x_max_user = 0.0f; // no window: every point

        df::proposed_xyy_name.clear();
        stub.dialog_answers.push_back({true, {}, 0});
        // The answer has no extension; the writer adds .XYY, as the name read back below shows.
        stub.file_answers.push_back((root / "scaled").string());
        df::save_as_xyy_file();
        cp::data_file_name = (root / "scaled.XYY").string();
        df::lecture_fichier_xyy();
        ASSERT_TRUE(cp::success_flag) << last_box();
        ASSERT_EQ(cp::nombre_de_points(1), 4);
        for (int i = 1; i <= 4; ++i) {
            EXPECT_TRUE(near(cp::Y(i, 1), y(i), largest)) << i << " " << cp::Y(i, 1);
            EXPECT_TRUE(near(cp::sigY(i, 1), s(i), largest_s)) << i << " " << cp::sigY(i, 1);
        }

        // Reading the XYY file has replaced the patterns, so the slot, its sigmas and the window
        // are set up again for the next writer.
        store(15, 200, true);
        pattern(1, 4, 10.0f, 1.0f, y, true, "scaled.dat");
        for (int i = 1; i <= 4; ++i)
            cp::sigY(i, 1) = s(i);
        cp::selected_pattern = 1;
        cp::x_min_user = 1.0f;
        cp::x_max_user = 0.0f;
        df::proposed_xyn_name.clear();
        stub.dialog_answers.push_back({true, {}, 0});
        stub.file_answers.push_back((root / "scaled").string());
        df::save_as_multi_file();
        const auto xyn = written_lines(root / "scaled.XYN");
        ASSERT_GE(xyn.size(), 4u);
        for (int i = 1; i <= 4; ++i) {
            // The four points are taken from the end of the file, so the number of title lines
            // doesn't matter.
            const auto v = numbers(xyn[xyn.size() - 4 + static_cast<std::size_t>(i - 1)], 0);
            ASSERT_EQ(v.size(), 3u) << xyn[xyn.size() - 4 + static_cast<std::size_t>(i - 1)];
            EXPECT_TRUE(near(v[1], y(i), largest)) << v[1];
            EXPECT_TRUE(near(v[2], s(i), largest_s)) << v[2];
        }

        stub.file_answers.push_back((root / "sup").string());
        df::save_as_sup_file(1);
        const auto sup = written_lines(root / "sup.XY");
        ASSERT_EQ(sup.size(), 10u);
        for (int i = 1; i <= 4; ++i) {
            const auto v = numbers(sup[5 + static_cast<std::size_t>(i)], 0);
            ASSERT_EQ(v.size(), 3u) << sup[5 + static_cast<std::size_t>(i)];
            EXPECT_TRUE(near(v[1], y(i), largest)) << v[1];
            EXPECT_TRUE(near(v[2], s(i), largest_s)) << v[2];
        }

        // The peaks found, their intensities and backgrounds; the background points picked.
        cp::nombre_de_points(2) = 4;
        cp::position_pic.allocate(10, 0.0f);
        cp::intensite_pic.allocate(10, 0.0f);
        cp::background_pic.allocate(10, 0.0f);
        for (int i = 1; i <= 4; ++i) {
            cp::position_pic(i) = 10.0f + static_cast<float>(i);
            cp::intensite_pic(i) = y(i);
            cp::background_pic(i) = s(i);
            cp::X(i, 2) = 20.0f + static_cast<float>(i);
            cp::Y(i, 2) = y(i);
        }
        // The writer appends to an existing file, so the block of the previous factor would still
        // be there and the count of 7 lines, three of header and four peaks, would fail. The .BGR
        // file below is removed for the same reason.
        fs::remove(root / "found.aps");
        stub.file_answers.push_back((root / "found").string());
        df::save_peak_search_results();
        const auto aps = written_lines(root / "found.aps");
        ASSERT_EQ(aps.size(), 7u);
        for (int i = 1; i <= 4; ++i) {
            const auto v = numbers(aps[2 + static_cast<std::size_t>(i)], 0);
            ASSERT_EQ(v.size(), 3u) << aps[2 + static_cast<std::size_t>(i)];
            EXPECT_TRUE(near(v[1], y(i), largest)) << v[1];
            EXPECT_TRUE(near(v[2], s(i), largest_s)) << v[2];
        }
        cp::nb_extra_patterns = 1;
        cp::background_points_count = 4;
        fs::remove(root / "points.BGR");
        stub.file_answers.push_back((root / "points").string());
        // The save hands the written file to this editor hook. An empty one keeps the test from
        // opening anything, and it is unset afterwards so that it doesn't leak into other tests.
        df::edition_fichier = [](std::string_view) {};
        df::save_background_points();
        df::edition_fichier = nullptr;
        const auto bgr = written_lines(root / "points.BGR");
        ASSERT_EQ(bgr.size(), 9u);
        for (int i = 1; i <= 4; ++i) {
            const auto v = numbers(bgr[4 + static_cast<std::size_t>(i)], 0);
            ASSERT_EQ(v.size(), 2u) << bgr[4 + static_cast<std::size_t>(i)];
            EXPECT_TRUE(near(v[1], y(i), largest)) << v[1];
        }
    }
}

TEST_F(Writers, XyyReadsBackAndXynKeepsInsideThePlot) {
    store(15, 200, true);
    // The two patterns differ in length, step and use of sigmas, so mixed-up columns or a shared
    // point count would show when they are read back.
    pattern(
        1, 4, 10.0f, 0.5f, [](int i) { return 100.0f * i; }, true, "first.dat");
    pattern(
        2, 3, 20.0f, 1.0f, [](int i) { return 7.0f * i; }, false, "second.dat");
    cp::x_legend_text = "2Theta";
    cp::selected_pattern = 1;
    stub.dialog_answers.push_back({true, {}, 0});
    stub.file_answers.push_back((root / "both").string());
    df::save_as_xyy_file();
    EXPECT_EQ(last_box(),
              " The multicolumns " + (root / "both.XYY").string() + " file has been created");
    ASSERT_EQ(stub.file_asks.size(), 1u);
    EXPECT_EQ(stub.file_asks[0].proposed, "first.xyy");

    cp::data_file_name = (root / "both.XYY").string();
    df::lecture_fichier_xyy();
    ASSERT_TRUE(cp::success_flag) << last_box();
    ASSERT_EQ(cp::NPAT, 2);
    EXPECT_EQ(cp::data_file(1).legend, "first.dat");
    EXPECT_EQ(cp::data_file(2).legend, "second.dat");
    EXPECT_EQ(cp::x_legend_text, "2Theta");
    ASSERT_EQ(cp::nombre_de_points(1), 4);
    ASSERT_EQ(cp::nombre_de_points(2), 3);
    EXPECT_FLOAT_EQ(cp::X(4, 1), 11.5f);
    EXPECT_FLOAT_EQ(cp::Y(4, 1), 400.0f);
    EXPECT_TRUE(cp::sigma(1));
    EXPECT_FLOAT_EQ(cp::sigY(3, 1), 1.5f);
    EXPECT_FALSE(cp::sigma(2));
    EXPECT_FLOAT_EQ(cp::Y(3, 2), 21.0f);

    // .XYN: the plot limits themselves are outside.
    store(15, 200, false);
    pattern(
        1, 4, 10.0f, 1.0f, [](int i) { return 1.0f * i; }, false, "one.dat");
    pattern(
        2, 2, 10.0f, 1.0f, [](int i) { return 5.0f * i; }, false, "two.dat");
    cp::selected_pattern = 1;
    cp::x_min_user = 10.0f;
    cp::x_max_user = 13.0f;
    stub.dialog_answers.push_back({true, {}, 0});
    stub.file_answers.push_back((root / "cols").string());
    df::save_as_multi_file();
    const auto t = written_lines(root / "cols.XYN");
    ASSERT_EQ(t.size(), 6u);
    EXPECT_EQ(t[0], "! XYN file created by Curvista");
    std::vector<std::string> want_titles = {"X_1", "one.dat", "X_2", "two.dat"};
    std::string titles;
    for (const auto &w : want_titles)
        titles += std::string(16 - w.size(), ' ') + w;
    // The titles are right-aligned in 16 columns, so the first character is a blank, and the
    // comment mark replaces it without touching the title.
    titles[0] = '!';
    EXPECT_EQ(t[1], titles);
    const std::string filler = " 000000000000000";
    // A point on a plot limit keeps its X but loses its Y, so the first row holds just the two X
    // values of 10.
    EXPECT_EQ(t[2], "        10.00000        10.00000");
    EXPECT_EQ(t[3], "        11.00000         2.00000        11.00000        10.00000");
    // Pattern one's last point lies on the upper limit, so its Y is left out. Pattern two ended
    // after two points, and fillers stand for its X and Y.
    EXPECT_EQ(t[5], "        13.00000" + filler + filler);
}

TEST_F(Writers, SingleScansAndTheirList) {
    store(15, 200, false);
    for (int k = 1; k <= 12; ++k)
        pattern(
            k, 3, 10.0f, 1.0f, [k](int i) { return 4.0f * k * i; }, true, "scans.uxd");
    // Only scan 2 has a temperature, and only its line in the list carries one; the other lines
    // are the bare file name.
    cp::temperature(2) = 300.0f;
    cp::current_file_name = (root / "scans.uxd").string();
    df::save_as_single_scans();
    EXPECT_EQ(last_box(), "  12 individual scan files have been created (INSTRM10 format).");
    const auto list = written_lines(root / "scans_scans.buf");
    ASSERT_EQ(list.size(), 12u);
    EXPECT_EQ(list[0], "scans_s01.dat");
    EXPECT_EQ(list[1], "scans_s02.dat      300.00");
    EXPECT_EQ(list[11], "scans_s12.dat");
    const auto scan = written_lines(root / "scans_s02.dat");
    ASSERT_EQ(scan.size(), 14u);
    EXPECT_EQ(scan[2], "! SCAN #:               2");
    EXPECT_EQ(scan[8], "! TEMPERATURE         300.00");
    EXPECT_EQ(scan[9], "! NUMBER OF DATA:         3");
    // Each scan file is an INSTRM=10 file the free-format reader takes.
    store(15, 200, false);
    ASSERT_TRUE(read((root / "scans_s12.dat").string(), 1)) << last_box();
    EXPECT_EQ(cp::nombre_de_points(1), 3);
    // Scan 12, point 3: 4 * 12 * 3 = 144, and its sigma is sqrt(144) = 12.
    EXPECT_FLOAT_EQ(cp::Y(3, 1), 144.0f);
    EXPECT_FLOAT_EQ(cp::sigY(3, 1), 12.0f);
}

TEST_F(Writers, PeakListsStackTheirBlocks) {
    store(15, 200, false);
    pattern(
        1, 5, 10.0f, 1.0f, [](int i) { return 1.0f * i; }, true, "peaks.dat");
    cp::selected_pattern = 1;
    cp::nombre_de_points(2) = 2; // the peak list's slot
    cp::position_pic.allocate(10, 0.0f);
    cp::intensite_pic.allocate(10, 0.0f);
    cp::background_pic.allocate(10, 0.0f);
    cp::position_pic(1) = 12.5f;
    cp::intensite_pic(1) = 1000.0f;
    cp::background_pic(1) = 20.0f;
    // The second peak has a position only. Its intensity and background stay at the 0 given by
    // allocate, and it must still be written.
    cp::position_pic(2) = 30.25f;
    for (int round = 0; round < 2; ++round) {
        stub.file_answers.push_back((root / "found").string());
        df::save_peak_search_results();
    }
    const auto aps = written_lines(root / "found.aps");
    ASSERT_EQ(aps.size(), 10u);
    EXPECT_EQ(aps[0], "! data file: peaks.dat");
    EXPECT_EQ(aps[5], aps[0]);
    EXPECT_EQ(aps[2], "!" + std::string(76, '-'));
    EXPECT_EQ(aps[3], std::string(10, ' ') + "         12.50000       1000.00000         20.00000");
    EXPECT_EQ(stub.file_asks[0].title, "Save results of peak search (*.APS)");

    df::peak_file_prn = true;
    stub.file_answers.push_back((root / "found").string());
    df::save_peak_search_results();
    df::peak_file_prn = false;
    const auto prn = written_lines(root / "found.prn");
    // The .prn form has no header: one line for each of the two peaks.
    ASSERT_EQ(prn.size(), 2u);
    EXPECT_EQ(prn[1], std::string(10, ' ') + "         30.25000          0.00000          0.00000");
}

TEST_F(Writers, BackgroundPointsAskFirst) {
    store(15, 200, false);
    pattern(
        1, 5, 10.0f, 1.0f, [](int i) { return 1.0f * i; }, true, "bg.dat");
    pattern(
        2, 3, 11.0f, 1.0f, [](int i) { return 2.0f * i; }, false, "bg.dat");
    // The second pattern() call raised NPAT to 2. Setting it back to 1 makes slot 2 the extra one
    // that holds the background points.
    cp::NPAT = 1;
    cp::nb_data_files = cp::selected_pattern = 1;
    cp::nb_extra_patterns = 1;
    // No: the points are dropped and nothing is written.
    cp::background_points_count = 3;
    stub.box_answers.push_back(curvista_seam::IDNO);
    df::save_background_points();
    EXPECT_EQ(last_box(), "Save background points ?");
    EXPECT_EQ(cp::background_points_count, 0);
    EXPECT_EQ(cp::nb_extra_patterns, 0);
    EXPECT_TRUE(stub.file_asks.empty());

    // Twice into one file: two blocks; the editor is offered.
    std::vector<std::string> edited;
    df::edition_fichier = [&](std::string_view f) { edited.emplace_back(f); };
    for (int round = 0; round < 2; ++round) {
        // A save resets the extra slot, and a refused one also clears the point count, so both are
        // set again in each round.
        cp::background_points_count = 3;
        cp::nb_extra_patterns = 1;
        stub.file_answers.push_back((root / "points").string());
        df::save_background_points();
    }
    df::edition_fichier = nullptr;
    EXPECT_EQ(edited.size(), 2u);
    const auto bgr = written_lines(root / "points.BGR");
    // Each block has five header lines and three points, and two blocks make 16 lines.
    ASSERT_EQ(bgr.size(), 16u);
    EXPECT_EQ(bgr[1], "! Format:       1");
    EXPECT_EQ(bgr[2], "! Number of background points:      3");
    EXPECT_EQ(bgr[5], "         11.00000          2.00000");
    EXPECT_EQ(bgr[8], bgr[0]);
    EXPECT_EQ(cp::nb_extra_patterns, 0);
}

TEST_F(Writers, SelectedPointsInEachSpace) {
    store(15, 200, false);
    pattern(
        1, 5, 10.0f, 1.0f, [](int i) { return 1.0f * i; }, true, "pic.dat");
    cp::NPAT = 1;
    cp::nb_data_files = cp::selected_pattern = 1;
    cp::nombre_de_points(2) = 3;
    const float picked[] = {20.0f, 35.5f, 120.0f};
    for (int i = 1; i <= 3; ++i) {
        cp::X(i, 2) = picked[i - 1];
        cp::Y(i, 2) = 100.0f * i;
    }
    const auto save = [&](const char *name) {
        // The state is set before every call, so that no save depends on what the one before it
        // left behind.
        cp::selected_points_count = 3;
        cp::nb_extra_patterns = 1;
        stub.file_answers.push_back((root / name).string());
        df::save_selected_points();
        return written_lines(root / (std::string(name) + ".PIC"));
    };
    // No wavelength: k, 2theta, I.
    cp::longueur_d_onde(1) = 0.0f;
    auto pic = save("none");
    ASSERT_EQ(pic.size(), 5u);
    EXPECT_EQ(pic[0], "#     2Theta(deg.)   intensity");
    EXPECT_EQ(pic[3], "   2        35.50000       200.00000");

    // With 1.5406: d, Q and sin(theta)/lambda against numpy; the header's Å is one byte.
    cp::longueur_d_onde(1) = 1.5406f;
    pic = save("wave");
    ASSERT_EQ(pic.size(), 8u);
    EXPECT_EQ(pic[0], "#");
    // \xC5 is the single Latin-1 byte, not the two bytes of UTF-8. The escape ends at the bracket
    // or the minus sign because neither is a hexadecimal digit.
    EXPECT_EQ(pic[3],
              "#     2Theta(deg.)        d(\xC5)       Q(\xC5-1)      sinTh/l    intensity");
    EXPECT_EQ(pic[4], "#" + std::string(80, '-'));
    std::ifstream ref(std::string(LATKERN_TEST_DATA) + "/curvista/pic_refs.txt");
    for (int k = 1; k <= 3; ++k) {
        double t, d, q, stl;
        ASSERT_TRUE(ref >> t >> d >> q >> stl);
        int index = 0;
        double v[5];
        // A result of 6 means that the index and all five numbers were read, so a column that is
        // missing or filled with asterisks fails here.
        ASSERT_EQ(std::sscanf(pic[static_cast<std::size_t>(4 + k)].c_str(),
                              "%d %lf %lf %lf %lf %lf", &index, &v[0], &v[1], &v[2], &v[3], &v[4]),
                  6);
        EXPECT_EQ(index, k);
        EXPECT_NEAR(v[0], t, 1e-5);
        EXPECT_NEAR(v[1], d, 2e-5);
        EXPECT_NEAR(v[2], q, 2e-5);
        EXPECT_NEAR(v[3], stl, 2e-5);
        EXPECT_NEAR(v[4], 100.0 * k, 1e-5);
    }

    // Energy with a known constant: E, d = c/E, Q, sin(theta)/lambda, I.
    cp::data_2theta = false;
    cp::data_energy = true;
    cp::p1(1) = 6.2f;
    pic = save("energy");
    cp::data_energy = false;
    cp::data_2theta = true;
    ASSERT_EQ(pic.size(), 5u);
    EXPECT_EQ(pic[0],
              "#    Energy (KeV)         d(\xC5)       Q(\xC5-1)      sinTh/l    intensity");
    double e, d, q, stl, I;
    int index = 0;
    ASSERT_EQ(std::sscanf(pic[2].c_str(), "%d %lf %lf %lf %lf %lf", &index, &e, &d, &q, &stl, &I),
              6);
    // The first picked x, 20, is now an energy. With the constant 6.2, d = 6.2 / 20 = 0.31, Q = 2
    // pi / d = 20.27 and sin(theta)/lambda = 1 / (2 d) = 1.613.
    EXPECT_NEAR(d, 6.2 / 20.0, 1e-5);
    EXPECT_NEAR(q, 2 * 3.14159265358979 * 20.0 / 6.2, 1e-4);
    EXPECT_NEAR(stl, 20.0 / (2 * 6.2), 1e-5);

    // In d: Q, sin(theta)/lambda and the 2theta of 1.5406 (180 where there is none).
    cp::x_space = 3;
    // The wavelength is still 1.5406. For this d, sin(theta) = 1.5406 / (2 * 4.4359809) = 0.17365,
    // so 2theta is 20. For d = 0.5 the sine would be 1.5406, which no angle has, and 180 is
    // written.
    cp::X(1, 2) = 4.4359809f;
    cp::X(2, 2) = 0.5f;
    pic = save("d");
    cp::x_space = 1;
    EXPECT_EQ(pic[0], "#            d(\xC5)      Q(\xC5-1)      sinTh/l 2Theta(deg.) intensity");
    // The columns now run d, Q, sin(theta)/lambda, 2theta, intensity, so e, which held the energy
    // above, receives the 2theta.
    ASSERT_EQ(std::sscanf(pic[2].c_str(), "%d %lf %lf %lf %lf %lf", &index, &d, &q, &stl, &e, &I),
              6);
    EXPECT_NEAR(e, 20.0, 1e-4);
    ASSERT_EQ(std::sscanf(pic[3].c_str(), "%d %lf %lf %lf %lf %lf", &index, &d, &q, &stl, &e, &I),
              6);
    EXPECT_NEAR(e, 180.0, 1e-6);
}

TEST_F(Writers, SupFileOfTheCurrentPattern) {
    store(15, 200, true);
    pattern(
        1, 3, 10.0f, 1.0f, [](int i) { return 10.0f * i; }, true, "sup.dat");
    cp::computed_curve_title = "Average curve: a \\ b";
    stub.file_answers.push_back((root / "mean").string());
    df::save_as_sup_file(1);
    EXPECT_EQ(last_box(), "The " + (root / "mean.XY").string() + " has been created");
    const auto t = written_lines(root / "mean.XY");
    // Six header lines and three points. The file line in the header shows the name with the
    // extension the writer added to the answer.
    ASSERT_EQ(t.size(), 9u);
    EXPECT_EQ(t[0], "! Average curve: a \\ b");
    EXPECT_EQ(t[4], "! File: mean.XY");
    EXPECT_EQ(t[6], std::string(10, ' ') + "         10.00000         10.00000          0.50000");
}

} // namespace
