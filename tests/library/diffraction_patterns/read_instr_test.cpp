// Neutron instrument files: three-line header, PSD, partner laboratory, multidetector, NLS.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "library/diffraction_patterns/diffraction_patterns.h"
#include "patterns_test_util.h"

namespace lp = lkrn_patterns;
using pat_test::data;
using pat_test::write_temp;

namespace {

// The pattern starts out default-made for each read, so nothing carries over between cases.
// ERR_Patterns and its message are shared and are overwritten by the next read, so callers check
// them before calling this again.
lp::Diffraction_Pattern read_instr_pattern(const std::string &path, const char *mode) {
    lp::Diffraction_Pattern p;
    lp::Read_Pattern(path, p, mode);
    return p;
}

// n values in fields of 8 columns, ten a line.
std::string tens(int n, float first, float inc) {
    std::string t;
    for (int i = 0; i < n; ++i) {
        char buf[16];
        // Columns stay aligned only while a value fits in eight characters, up to 999999.9; a
        // longer one would push the fields after it to the right.
        std::snprintf(buf, sizeof buf, "%8.1f", first + inc * static_cast<float>(i));
        t += buf;
        if (i % 10 == 9 || i == n - 1)
            t += "\n";
    }
    return t;
}

// Pairs (counters, intensity) in fields of 2 and w columns, ten a line.
std::string pairs(int n, int counters, float intensity, int w) {
    std::string t;
    for (int i = 0; i < n; ++i) {
        char buf[24];
        // The point is written separately after w - 1 columns, so a field is exactly w wide and
        // carries an explicit decimal point: two counters, 400 and w = 6 give " 2  400.". Without
        // the point, a reader with implied decimals could scale the number.
        std::snprintf(buf, sizeof buf, "%2d%*.0f.", counters, w - 1, intensity);
        t += buf;
        if (i % 10 == 9 || i == n - 1)
            t += "\n";
    }
    return t;
}

} // namespace

TEST(ThreeLine, RealHrptFileAgainstXyconv) {
    // PSI_DMC.dat is HRPT's layout: title, a line of lambda and temperature, then first,
    // step and last, intensities and standard deviations ten a line.
    const auto p = read_instr_pattern(data("PSI_DMC.dat"), "HRPT");
    ASSERT_FALSE(lp::ERR_Patterns) << lp::ERR_Patterns_Mess;
    EXPECT_EQ(p.instrument_label, "  8  - HRPT");
    EXPECT_EQ(p.title, "HRPT, NdNi4MgDx_V_HI,a4=3.0,N18");
    std::ifstream in(data("PSI_DMC.dat.xyconv"));
    float x = 0, y = 0;
    int i = 0;
    // The assertion inside the loop stops a reference longer than the pattern before it indexes
    // past the points; the comparison of i with npts after the loop catches one that is shorter.
    for (; in >> x >> y; ++i) {
        ASSERT_LT(i, p.npts);
        ASSERT_NEAR(p.x[i], x, 0.001) << i;
        ASSERT_EQ(p.y[i], y) << i;
    }
    EXPECT_EQ(i, p.npts);
    EXPECT_EQ(p.npts, 3200);
    // The file gives standard deviations but sigma keeps variances, hence the square, 6642.25.
    EXPECT_FLOAT_EQ(p.sigma[0], 81.5f * 81.5f); // the first standard deviation of the file
}

TEST(ThreeLine, CountsSigmasAndLimits) {
    struct Case {
        const char *name;
        std::string text;
        int npts;
        float var0;
    };
    // The range 3.0 to 4.9 in steps of 0.1 gives 1.9 / 0.1 + 1 = 20 points. Without deviations the
    // variance is the size of the count, 100 for 100 and 3 for -3; with deviations of 2 it is 2
    // squared.
    const Case cases[] = {
        {"twenty", "t\nl2\n3.0 0.1 4.9\n" + tens(20, 100, 1), 20, 100},
        {"sigmas", "t\nl2\n3.0 0.1 4.9\n" + tens(20, 100, 1) + tens(20, 2, 0), 20, 4},
        // Cut short: the points read.
        {"short", "t\nl2\n3.0 0.1 4.9\n" + tens(10, 100, 1), 10, 100},
        {"negative", "t\nl2\n3.0 0.1 4.9\n" + tens(20, -3, 1), 20, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto p = read_instr_pattern(write_temp("dmc.dat", c.text), "DMC");
        ASSERT_FALSE(lp::ERR_Patterns) << lp::ERR_Patterns_Mess;
        EXPECT_EQ(p.npts, c.npts);
        EXPECT_FLOAT_EQ(p.sigma[0], c.var0);
        // The abscissa follows from the index, so the file cut short after ten counts ends at 3.9
        // instead of 4.9.
        EXPECT_FLOAT_EQ(p.x[c.npts - 1], 3.0f + 0.1f * static_cast<float>(c.npts - 1));
    }
    struct Bad {
        std::string text, mess;
    };
    // A range ending at 4.8 has 19 points, one below the smallest count accepted here. Ten of
    // twenty counts are accepted as a short file above, but ten of twenty deviations are an error,
    // as is a count that is no number.
    const Bad bad[] = {
        {"", " Error in Intensity file (first line), check your instr parameter!"},
        {"t\n", " Error in Intensity file (second line), check your instr parameter!"},
        {"t\nl2\n3.0 x\n",
         " Error reading 2theta_min,step,2theta_max (third line), check your instr parameter!"},
        {"t\nl2\n3.0 0.1 4.8\n" + tens(20, 1, 1),
         " Number of points too low! check your instr parameter!"},
        {"t\nl2\n3.0 0.1 4.9\n" + tens(10, 1, 1) + "   x\n",
         " Error in Intensity file (intensities), check your instr parameter!"},
        {"t\nl2\n3.0 0.1 4.9\n" + tens(20, 1, 1) + tens(10, 1, 0),
         " Error in Intensity file (sigmas), check your instr parameter!"},
    };
    for (const auto &b : bad) {
        // The pattern is dropped on purpose, as only the error state of the read matters here.
        read_instr_pattern(write_temp("bad_dmc.dat", b.text), "DMC");
        EXPECT_TRUE(lp::ERR_Patterns);
        EXPECT_EQ(lp::ERR_Patterns_Mess, b.mess);
    }
}

// Lines of blanks among the fixed fields of a three-line-header file hold no values: each was
// read as ten zero counts or deviations, moving the values after it on by ten points, and a
// file of counts that ended in an empty line was refused for its deviations. The points are
// the plain file's, whose counts are xyconv's (and xyconv reads the same from each file).
TEST(ThreeLine, LinesOfBlanksHoldNoValues) {
    std::ifstream in(data("PSI_DMC.dat"));
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    // The line numbers used below depend on this layout: 0 to 2 are the header, 3 to 322 the
    // counts and 323 to 642 the deviations, 3200 values at ten a line each.
    ASSERT_EQ(lines.size(), 646u); // 3 header lines, 320 of counts, 320 of deviations, 3 more
    // Rebuilds the file from its first "last" lines and puts each given text in front of the line
    // with that index. An index equal to "last" would insert nothing, since the loop ends before
    // it; that is why the blank lines after the counts are appended outside.
    const auto with = [&](std::size_t last, std::vector<std::pair<std::size_t, std::string>> ins) {
        std::string t;
        for (std::size_t i = 0; i < last; ++i) {
            for (const auto &[at, text] : ins)
                if (at == i)
                    t += text + "\n";
            t += lines[i] + "\n";
        }
        return t;
    };
    for (const char *mode : {"DMC", "HRPT"}) {
        const auto plain = read_instr_pattern(data("PSI_DMC.dat"), mode);
        ASSERT_FALSE(lp::ERR_Patterns) << lp::ERR_Patterns_Mess;
        const auto counts = read_instr_pattern(write_temp("counts.dat", with(323, {})), mode);
        ASSERT_FALSE(lp::ERR_Patterns) << lp::ERR_Patterns_Mess;
        const struct {
            const char *name;
            std::string text;
            // A reference, so no pattern is copied; it points at plain or counts, which live as
            // long as the table within one pass over the modes.
            const lp::Diffraction_Pattern &want;
        } cases[] = {
            {"among the counts", with(646, {{3, ""}, {100, "   "}, {200, ""}}), plain},
            {"before the deviations", with(646, {{323, " \t "}}), plain},
            {"among the deviations", with(646, {{400, ""}, {642, ""}}), plain},
            {"after the counts", with(323, {}) + "\n\n", counts},
        };
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(mode) + " " + c.name);
            const auto p = read_instr_pattern(write_temp("blank.dat", c.text), mode);
            ASSERT_FALSE(lp::ERR_Patterns) << lp::ERR_Patterns_Mess;
            ASSERT_EQ(p.npts, c.want.npts);
            for (int i = 0; i < p.npts; ++i) {
                // Exact equality is right here: both files hold the same digits, so any difference
                // means that values have moved.
                ASSERT_EQ(p.x[i], c.want.x[i]) << i;
                ASSERT_EQ(p.y[i], c.want.y[i]) << i;
                ASSERT_EQ(p.sigma[i], c.want.sigma[i]) << i;
            }
        }
    }
}

TEST(Psd, LayoutCountersAndClosingLine) {
    // Builds a detector file with n pairs. The start angle is passed as text so that it can be
    // given with or without a decimal point, and the closing line can be left out.
    auto file = [](int n, int counters, bool closing, const char *first) {
        char l4[160];
        // The widths are the layout: 13 columns for the monitor, 10 blank, 8 for the first angle,
        // 45 blank, then four fields of 9, of which the first, second and fourth are step, set
        // temperature and measured temperature. A changed width shifts each field after it.
        std::snprintf(l4, sizeof l4, "%13s%10s%8s%45s%9s%9s%9s%9s\n", "50000.", "", first, "",
                      "0.100", "300.000", "0", "295.5");
        char l5[8];
        std::snprintf(l5, sizeof l5, "%4d\n", n);
        std::string t =
            std::string("l1\nTitle   \nsecond  \n") + l4 + l5 + pairs(n, counters, 1234, 8);
        return closing ? t + "END\n" : t;
    };
    // With zero counters the variance equals the intensity, 1234, so zero is treated like one
    // counter. The title joins the second and third lines with their trailing blanks reduced to
    // one.
    auto p = read_instr_pattern(write_temp("psd.dat", file(1600, 0, true, "10.000")), "R5M");
    ASSERT_FALSE(lp::ERR_Patterns) << lp::ERR_Patterns_Mess;
    EXPECT_EQ(p.npts, 1600);
    EXPECT_EQ(p.title, "Title second");
    EXPECT_EQ(p.monitor, 50000.0f);
    EXPECT_FLOAT_EQ(p.x_min, 10.0f);
    EXPECT_FLOAT_EQ(p.step, 0.1f);
    EXPECT_FLOAT_EQ(p.setpoint_temperature, 300.0f);
    EXPECT_FLOAT_EQ(p.sample_temperature, 295.5f);
    EXPECT_FLOAT_EQ(p.x_max, 10.0f + 1599 * 0.1f);
    EXPECT_EQ(p.sigma[0], 1234.0f);
    p = read_instr_pattern(write_temp("psd2.dat", file(20, 2, true, "10000")), "R92");
    ASSERT_FALSE(lp::ERR_Patterns) << lp::ERR_Patterns_Mess;
    EXPECT_FLOAT_EQ(p.x_min, 10.0f); // three implied decimals
    // Two counters halve the variance: 1234 / 2 = 617.
    EXPECT_EQ(p.sigma[19], 617.0f);

    // All 1600 points are present, yet the file is refused because the line after them is missing.
    read_instr_pattern(write_temp("psd3.dat", file(1600, 1, false, "10.0")), "R5M");
    EXPECT_EQ(lp::ERR_Patterns_Mess, " Error in Intensity file, check your instr parameter!");
    // This message has two blanks after "in", unlike the one for the missing closing line, so the
    // strings must not be made alike.
    read_instr_pattern(write_temp("psd4.dat", "l1\nl2\n"), "R5M");
    EXPECT_EQ(lp::ERR_Patterns_Mess, " Error in  Intensity file, check your instr parameter!");
    read_instr_pattern(write_temp("psd5.dat", file(0, 1, true, "10.0")), "R5M");
    EXPECT_EQ(lp::ERR_Patterns_Mess,
              " Error in Intensity file, Number of points negative or zero!");
    // The first 300 characters hold the 139 of the header, one pair line of 101 and 60 more, which
    // is six pairs. The data therefore stop after 16 of the 30 announced points.
    read_instr_pattern(write_temp("psd6.dat", file(30, 1, true, "10.0").substr(0, 300)), "R5M");
    EXPECT_EQ(lp::ERR_Patterns_Mess, " Error in  Intensity file, check your instr parameter!");
}

TEST(PartnerLab, MonitorFactorsAndComments) {
    // Comment lines may stand before the counts line, also indented. The fourth number of that
    // line says whether standard deviations follow the intensities, so sd has to agree with the
    // header passed in.
    auto file = [](const char *header, bool sd) {
        std::string t =
            "Title H63\nl2\nl3\n! one\n  ! two\n" + std::string(header) + "\n10.0 0.1 59.9\n";
        for (int i = 0; i < 500; ++i)
            t += "100 ";
        t += "\n";
        if (sd)
            for (int i = 0; i < 500; ++i)
                t += "3.0 ";
        return t + "\n";
    };
    struct Case {
        const char *header;
        bool sd;
        float var;
    };
    // The fifth number is the monitor and the sixth the value it is scaled by. In the first case
    // the variance is 100 * 20000 / 10000 = 200. A sixth number of 0.5 leaves the factor at one,
    // so 100 stays. Deviations from the file are squared, 3 * 3 = 9, and not scaled although the
    // monitor numbers are those of the first case.
    const Case cases[] = {{"500 300.0 300.0 0 20000 10000", false, 200},
                          {"500 300.0 300.0 0 20000 0.5", false, 100},
                          {"500 300.0 300.0 1 20000 10000", true, 9}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.header);
        const auto p = read_instr_pattern(write_temp("h63.dat", file(c.header, c.sd)), "H63");
        ASSERT_FALSE(lp::ERR_Patterns) << lp::ERR_Patterns_Mess;
        EXPECT_EQ(p.npts, 500);
        EXPECT_EQ(p.title, "Title H63");
        EXPECT_EQ(p.monitor, 20000.0f);
        EXPECT_FLOAT_EQ(p.sample_temperature, 300.0f);
        EXPECT_FLOAT_EQ(p.sigma[499], c.var);
        EXPECT_FLOAT_EQ(p.x[499], 10.0f + 499 * 0.1f);
        EXPECT_FLOAT_EQ(p.x_max, 59.9f);
    }
    const std::string instr = " Error in Intensity file, check your instr parameter!";
    // The inputs fail one stage after another: too few lines, comments only, a letter in the
    // counts line, two numbers in the range line, three of five intensities, and one of two
    // deviations. The stages share one message.
    for (const std::string &text :
         {std::string("t\nl2\n"), std::string("t\nl2\nl3\n! only comments\n"),
          std::string("t\nl2\nl3\n5 1 1 0 x 1\n"), std::string("t\nl2\nl3\n5 1 1 0 1 1\n1 2\n"),
          std::string("t\nl2\nl3\n5 1 1 0 1 1\n1 2 3\n1 2 3\n"),
          std::string("t\nl2\nl3\n2 1 1 1 1 1\n1 2 3\n1 2\n3\n")}) {
        read_instr_pattern(write_temp("bad_h63.dat", text), "H63");
        EXPECT_TRUE(lp::ERR_Patterns) << text;
        EXPECT_EQ(lp::ERR_Patterns_Mess, instr) << text;
    }
    // A count of zero reads well as a number, so it gets the message about the number of points
    // instead.
    read_instr_pattern(write_temp("zero_h63.dat", "t\nl2\nl3\n0 1 1 0 1 1\n"), "H63");
    EXPECT_EQ(lp::ERR_Patterns_Mess,
              " Error in Intensity file, Number of points negative or zero!");
}

TEST(Multidetector, MarkerFactorAndOldLayout) {
    // The optional last line starts with a pair whose intensity is -1000, the marker that ends the
    // data; nine empty pairs fill the line to its usual ten.
    auto file = [](int lines, bool marker, const char *mon) {
        std::string t = std::string("Title R6K\n") + "                   0.050\n" + "  10.000\n" +
                        mon + "\n" + pairs(10 * lines, 2, 400, 6);
        if (marker)
            t += " 1 -1000" + pairs(9, 1, 0, 6);
        return t;
    };
    auto p = read_instr_pattern(write_temp("r6k.dat", file(160, true, "  200000  100000")), "R6K");
    ASSERT_FALSE(lp::ERR_Patterns) << lp::ERR_Patterns_Mess;
    // Storage is sized before the marker is found, at 360 lines of ten, so x is longer than the
    // pattern and npts is the only valid bound.
    EXPECT_EQ(static_cast<int>(p.x.size()), 3600); // 360 lines allowed
    // The ten points of the line just before the marker are not counted: 160 lines give 1600 - 10
    // = 1590, and the three lines of the next file give 20.
    EXPECT_EQ(p.npts, 1590);
    EXPECT_FLOAT_EQ(p.x_max, 10.0f + 1589 * 0.05f);
    EXPECT_EQ(p.monitor, 200000.0f);
    // The monitor ratio 200000 / 100000 = 2 multiplies the variance and the two counters divide
    // it, so 400 comes out unchanged.
    EXPECT_FLOAT_EQ(p.sigma[0], 400.0f * 2 / 2);
    EXPECT_EQ(p.title, "Title R6K");
    p = read_instr_pattern(write_temp("r6k2.dat", file(3, true, "  200000     0.5")), "7M4");
    ASSERT_FALSE(lp::ERR_Patterns) << lp::ERR_Patterns_Mess;
    EXPECT_EQ(p.npts, 20);
    // The second monitor value of 0.5 is not used as a divisor: the factor stays one and only the
    // counters act, 400 / 2 = 200.
    EXPECT_FLOAT_EQ(p.sigma[0], 200.0f);

    // -999.9 is no marker: the file then ends before its n-th line.
    std::string near = file(3, false, "  200000  100000") + " 1-999.9" + pairs(9, 1, 0, 6);
    read_instr_pattern(write_temp("r6k3.dat", near), "R5K");
    EXPECT_EQ(lp::ERR_Patterns_Mess, " Error in Intensity file, check your instr parameter!");
    std::string zero_step = "t\n                   0.000\n  10.000\n       1       1\n";
    read_instr_pattern(write_temp("r6k4.dat", zero_step), "H64");
    EXPECT_EQ(lp::ERR_Patterns_Mess,
              " Error in Intensity file, Number of points negative or zero!");

    // The old layout has only a range line before the pairs, 150 / 0.05 + 1 = 3001 points, so the
    // title is a fixed text. Zero counters again leave the variance equal to the intensity.
    p = read_instr_pattern(write_temp("old.dat", "10.0 0.05 160.0\n" + pairs(3001, 0, 50, 6)),
                           "OLDR5K");
    ASSERT_FALSE(lp::ERR_Patterns) << lp::ERR_Patterns_Mess;
    EXPECT_EQ(p.npts, 3001);
    EXPECT_EQ(p.title, " No title: data format -> old R5K");
    EXPECT_EQ(p.instrument_label, "  1  - OLDR5K");
    EXPECT_EQ(p.sigma[3000], 50.0f);
    // 3001 points cannot lie in three lines: the message says so after its own text.
    read_instr_pattern(write_temp("old2.dat", "10.0 0.05 160.0\n" + pairs(30, 0, 50, 6)), "R5KOLD");
    // Only the beginning is compared, by asking rfind for a match at position 0, as the rest of
    // the message depends on the file.
    EXPECT_EQ(lp::ERR_Patterns_Mess.rfind(" Error in Intensity file, check your instr parameter! "
                                          "(3001 points announced, more than the file ",
                                          0),
              0u)
        << lp::ERR_Patterns_Mess;
    read_instr_pattern(write_temp("old3.dat", "10.0 x\n"), "R6KOLD");
    EXPECT_EQ(lp::ERR_Patterns_Mess, " Error in Intensity file, check your instr parameter!");
}

// Lines of blanks among the (counters, intensity) pairs of the multidetector and detector files
// hold no values: each was read as ten points of no counts, moving the points after it on. The
// PbSO4 scan in the current multidetector layout, its pair lines under the old layout's header,
// and the same pairs in the detector file's wider fields: each read with blank lines as without.
TEST(Multidetector, LinesOfBlanksHoldNoValues) {
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/data_files/instrument/pbso4_layout6.dat");
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    ASSERT_EQ(lines.size(), 606u); // 4 header lines, 601 of pairs, the marker
    std::string current, old, psd;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        current += lines[i] + "\n";
        // Leaves out the four header lines, the last pair line and the marker. The current layout
        // does not count its last pair line, so with 600 lines kept the three files hold the same
        // 6000 points.
        if (i < 4 || i >= 604)
            continue;
        old += lines[i] + "\n";
        // Each pair is eight characters, two for the counters and six for the intensity. Two
        // blanks between them widen the intensity to eight columns and leave its digits as they
        // are.
        for (std::size_t j = 0; j < 10; ++j) // "(I2,F6.0)" pairs to "(I2,F8.0)" ones
            psd += lines[i].substr(8 * j, 2) + "  " + lines[i].substr(8 * j + 2, 6);
        psd += "\n";
    }
    const struct {
        const char *mode;
        std::string text;
    } files[] = {
        {"R5K", current},
        {"OLDR5K", "10.0 0.025 159.975\n" + old},
        {"R5M", "l1\nPbSO4\nround robin\n       100000" + std::string(10, ' ') + "  10.000" +
                    std::string(45, ' ') + "    0.025\n6000\n" + psd + "END\n"},
    };
    const auto spaced = [](const std::string &t) {
        std::string out;
        int l = 0;
        for (std::size_t at = 0; at < t.size(); ++l) {
            // The text must end in a newline. Without one, find returns npos, npos + 1 wraps to 0
            // and the loop would start again from the beginning.
            const std::size_t end = t.find('\n', at) + 1;
            out += t.substr(at, end - at);
            if (l == 30)
                out += " \t \n";
            else if (l >= 8 && l % 50 == 8)
                out += "\n";
            at = end;
        }
        return out;
    };
    for (const auto &f : files) {
        SCOPED_TRACE(f.mode);
        const auto plain = read_instr_pattern(write_temp("plain.dat", f.text), f.mode);
        ASSERT_FALSE(lp::ERR_Patterns) << lp::ERR_Patterns_Mess;
        // The plain file is checked against the known count first, so two reads that are wrong in
        // the same way cannot agree and pass.
        ASSERT_EQ(plain.npts, 6000);
        const auto p = read_instr_pattern(write_temp("spaced.dat", spaced(f.text)), f.mode);
        ASSERT_FALSE(lp::ERR_Patterns) << lp::ERR_Patterns_Mess;
        ASSERT_EQ(p.npts, plain.npts);
        for (int i = 0; i < p.npts; ++i) {
            ASSERT_EQ(p.y[i], plain.y[i]) << i;
            ASSERT_EQ(p.sigma[i], plain.sigma[i]) << i;
        }
    }
}

TEST(Nls, EveryBlockAndSigmaRule) {
    // The range gives 9.9 / 0.1 + 1 = 100 points, read as ten blocks. A block is a line of ten
    // counts followed by a line of their ten deviations.
    std::string t = "  ! NLS title\n! more\n10.0 0.1 19.9\n";
    // Block b counts up from 100 * (b + 1), so each value tells its block. The first block starts
    // its deviations with a zero field written by hand, eight columns wide like the nine after it.
    for (int b = 0; b < 10; ++b)
        t += tens(10, 100.0f * static_cast<float>(b + 1), 1) +
             (b == 0 ? "     0.0" + tens(9, 2, 0) : tens(10, 3, 0));
    auto p = read_instr_pattern(write_temp("nls.dat", t), "NLS");
    ASSERT_FALSE(lp::ERR_Patterns) << lp::ERR_Patterns_Mess;
    EXPECT_EQ(p.npts, 100);
    EXPECT_EQ(p.title, "! NLS title");
    EXPECT_EQ(p.instrument_label, "  4  - NLS");
    // The tenth block starts at 1000, and its last count is 1000 + 9.
    EXPECT_EQ(p.y[99], 1009.0f); // the last block is read
    EXPECT_EQ(p.sigma[0], 1.0f); // a zero standard deviation counts as 1 at every point
    EXPECT_EQ(p.sigma[1], 4.0f);
    EXPECT_EQ(p.sigma[99], 9.0f);
    // Lines of blanks between and inside its blocks hold no values (they were ten zeros each).
    std::string spaced;
    for (std::size_t at = 0, l = 0; at < t.size(); ++l) {
        const std::size_t end = t.find('\n', at) + 1;
        spaced += t.substr(at, end - at) + (l >= 3 && l % 3 == 0 ? (l % 2 ? "\n" : " \t \n") : "");
        at = end;
    }
    const auto q = read_instr_pattern(write_temp("nls_spaced.dat", spaced), "NLS");
    ASSERT_FALSE(lp::ERR_Patterns) << lp::ERR_Patterns_Mess;
    ASSERT_EQ(q.npts, p.npts);
    for (int i = 0; i < p.npts; ++i) {
        ASSERT_EQ(q.y[i], p.y[i]) << i;
        ASSERT_EQ(q.sigma[i], p.sigma[i]) << i;
    }

    const std::string head = "10.0 0.1 11.4\n"; // 15 points: a last block of five
    struct Case {
        std::string text, mess;
    };
    // The closing digit of the message tells which half of a block failed: 1 for the counts, 2 for
    // the deviations. The first entry shows that a last block of five counts and five deviations
    // is accepted; in the third the range runs backwards.
    const Case cases[] = {
        {head + tens(10, 1, 1) + tens(10, 1, 0) + tens(5, 1, 1) + tens(5, 2, 0), ""},
        {"! only a comment\n", " Error in  Intensity file, check your instr parameter!"},
        {"10.0 0.1 9.0\n", " Error in Intensity file, Number of points negative or zero!"},
        {head + tens(10, 1, 1) + tens(10, 1, 0) + "  x\n",
         " Error in (NLS) Intensity file, check your instr parameter!1"},
        {head + tens(10, 1, 1) + tens(10, 1, 0) + tens(5, 1, 1),
         " Error in (NLS) Intensity file, check your instr parameter!2"},
    };
    for (const auto &c : cases) {
        p = read_instr_pattern(write_temp("bad_nls.dat", c.text), "NLS");
        // The flag and the text are checked together, so a good read must also leave no message
        // behind.
        EXPECT_EQ(lp::ERR_Patterns, !c.mess.empty()) << c.text;
        EXPECT_EQ(lp::ERR_Patterns_Mess, c.mess) << c.text;
    }
}

// A point count from a header is checked against the file's size before the pattern is
// sized by it: "10 0.05 1.3e85" would ask for 2^31 points.
TEST(ReadInstr, HeaderCountsBeyondTheFileAreRefused) {
    struct Case {
        const char *mode, *text;
    };
    // The old layout asks for 99990 / 0.0001 + 1, almost a thousand million points, and DMC for
    // 150 / 0.0001 + 1 = 1500001. H63 states its 50 million directly, so the check cannot rest on
    // the range alone.
    const Case cases[] = {{"NLS", "! t\n10 0.05 1.3e85\n"},
                          {"R5KOLD", "10 0.0001 100000\n"},
                          {"DMC", "title\nline\n10 0.0001 160\n"},
                          {"H63", "t\n2\n3\n50000000 0 0 0 1 1\n"}};
    for (const Case &c : cases) {
        read_instr_pattern(write_temp("header.dat", c.text), c.mode);
        EXPECT_TRUE(lp::ERR_Patterns) << c.mode;
        EXPECT_NE(lp::ERR_Patterns_Mess.find(" points announced, more than the file "),
                  std::string::npos)
            << c.mode << ": " << lp::ERR_Patterns_Mess;
    }
}
