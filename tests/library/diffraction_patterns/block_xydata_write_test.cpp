// The block and XYDATA writers: their header lines by scattering variable, the range, the
// excluded points and the failure to open.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "library/diffraction_patterns/diffraction_patterns.h"
#include "patterns_test_util.h"

namespace {

namespace lp = lkrn_patterns;

std::vector<std::string> lines_of(const std::string &path) {
    std::ifstream in(path);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

lp::Diffraction_Pattern five(const std::string &var) {
    lp::Diffraction_Pattern p;
    lp::Allocate_Diffraction_Pattern(p, 5);
    for (int i = 0; i < 5; ++i) {
        p.x[i] = 10.0f + i;
        p.y[i] = 100.0f * (i + 1);
        p.sigma[i] = 4.0f * (i + 1); // variances
    }
    p.x_min = 10;
    p.x_max = 14;
    p.step = 1;
    p.y_max = 500;
    p.title = "five";
    p.experiment_kind = "xray";
    p.scattering_variable = var;
    p.instrument_label = "lab";
    p.conversion = {1.5406f, 1.5444f, 0.5f, 0, 0};
    p.monitor = 1000;
    return p;
}

TEST(WriteXydataPatternFile, FileLineByVariableAndExcludedPointsLowerN) {
    struct Case {
        std::string var, file_tail;
    };
    const Case cases[] = {
        {"2theta", "   Wavelengths:   1.54060  1.54440  0.50000"},
        {"TOF", "   TOF Dtt1, Dtt2:   1.54060  1.54440"},
        {"d-space", ""},
    };
    const std::string path = pat_test::write_temp("w.xys", "");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.var);
        lp::Write_Xydata_Pattern_File(path, five(c.var));
        ASSERT_FALSE(lp::ERR_Patterns) << lp::ERR_Patterns_Mess;
        const auto l = lines_of(path);
        ASSERT_EQ(l.size(), 9u + 5u);
        EXPECT_EQ(l[0], "XYDATA");
        EXPECT_EQ(l[1], "TITLE five");
        EXPECT_EQ(l[2], "COND: xray-" + c.var + "-lab");
        EXPECT_EQ(l[3], "FILE: " + path + c.file_tail);
        EXPECT_EQ(l[6], "! MONITOR & N POINTS      1000.00       5");
        EXPECT_EQ(l[9], "      10.00000     100.00000       2.00000");
    }
    // Two excluded points inside [11, 14] and one outside it.
    const bool excluded[] = {true, false, true, true, false};
    lp::Write_Xydata_Pattern_File(path, five("2theta"), excluded, 10.5f, 14.0f);
    const auto l = lines_of(path);
    EXPECT_EQ(l[6], "! MONITOR & N POINTS      1000.00       2");
    EXPECT_EQ(l[8], "! Excluded points (absent in the file):     1     3     4");
    ASSERT_EQ(l.size(), 10u + 2u);
    EXPECT_EQ(l[10].substr(0, 14), "      11.00000");
    EXPECT_EQ(l[11].substr(0, 14), "      14.00000");
}

TEST(WriteBlockPatternFile, HeaderBlocksRangeAndErrors) {
    const std::string path = pat_test::write_temp("w.blk", "");
    auto p = five("2theta");
    lp::Write_Block_Pattern_File(path, p, {}, std::nullopt, std::nullopt, true);
    ASSERT_FALSE(lp::ERR_Patterns) << lp::ERR_Patterns_Mess;
    auto l = lines_of(path);
    ASSERT_EQ(l.size(), 7u);
    EXPECT_EQ(l[1], "xray 2theta, Wavelength (angstroms):    1.54060");
    EXPECT_EQ(l[3], "     5      0.000     0.000    1               0.0            1000.0");
    EXPECT_EQ(l[4], "    10.00000     1.00000    14.00000");
    EXPECT_EQ(l[6], "          2.00          2.83          3.46          4.00          4.47");
    // x_from above every x falls back to point 1; an excluded point takes its neighbours' mean.
    const bool excluded[] = {false, true, false, false, false};
    lp::Write_Block_Pattern_File(path, p, excluded, 99.0f);
    l = lines_of(path);
    EXPECT_EQ(l[3].substr(0, 6), "     5");
    EXPECT_FLOAT_EQ(p.y[1], 200.0f);
    // Counts beyond the format: the warning line and the error, the file complete.
    p.y_max = 2.0e9f;
    lp::Write_Block_Pattern_File(path, p);
    EXPECT_TRUE(lp::ERR_Patterns);
    EXPECT_EQ(lp::ERR_Patterns_Mess,
              " Too high counts ... format error in the file: " + path + " at writing!");
    EXPECT_EQ(lines_of(path)[3].rfind("!  Warning! Maximum number of counts", 0), 0u);
    // A folder that does not exist.
    lp::Write_Xydata_Pattern_File("/no/such/dir/x.xys", p);
    EXPECT_EQ(lp::ERR_Patterns_Mess, " Error opening the file: /no/such/dir/x.xys for writing!");
}

// Rule: every number of the two layouts stands apart from the one before it, so that their
// free-field readers (the partner-laboratory reader for the block file, the x-y-sigma reader for
// the XYDATA file) read the written pattern back. A time of flight of a hundred thousand
// microseconds filled the block's twelve columns, ten million counts the XYDATA file's
// fourteen and a time-of-flight step of ten the INTER line's eight, with no blank before them.
// The step is written with the decimals it needs to be read back as itself: six put the last
// point of a 0.0131303-degree scan 0.0025 degrees low.
TEST(WriteBlockAndXydata, RealPatternsReadBackByTheirReaders) {
    struct Case {
        const char *file, *mode;
    };
    const Case cases[] = {
        {"PG3_22048.gsa", "ISIS"}, // x to 103816 us, counts x 1000 to 1.2e7
        {"PBSO4.CWN", "GSAS"},
        {"LaMnO3_50k.gsas", "GSAS"},
        {"NIST660CBI.gsas", "GSAS"}, // a step of 0.0131303 degrees over 8378 points
        {"", "TOF"},                 // constant step of 12.5 us, 2e10 counts
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode + std::string(" ") + c.file);
        lp::Diffraction_Pattern p;
        if (std::string(c.mode) == "ISIS") {
            std::vector<lp::Diffraction_Pattern> banks(7);
            int count = 7;
            lp::Read_Multi_Patterns(pat_test::data(c.file), banks, count, c.mode);
            p = banks[0];
        } else if (std::string(c.mode) == "GSAS") {
            lp::Read_Pattern(pat_test::data(c.file), p, c.mode);
        } else {
            lp::Allocate_Diffraction_Pattern(p, 40);
            for (int i = 0; i < 40; ++i) {
                p.x[i] = 99800.0f + 12.5f * static_cast<float>(i);
                p.y[i] = i == 7 ? 2.0e10f : 1000.0f * static_cast<float>(i + 1);
                p.sigma[i] = p.y[i];
            }
            p.constant_step = true;
            p.step = 12.5f;
            p.scattering_variable = "TOF";
        }
        ASSERT_FALSE(lp::ERR_Patterns) << lp::ERR_Patterns_Mess;
        const int n = p.npts;

        const std::string xys = pat_test::write_temp(std::string("back_") + c.mode + ".xys", "");
        lp::Write_Xydata_Pattern_File(xys, p);
        ASSERT_FALSE(lp::ERR_Patterns) << lp::ERR_Patterns_Mess;
        lp::Diffraction_Pattern x;
        lp::Read_Pattern(xys, x, "XYSIGMA");
        ASSERT_FALSE(lp::ERR_Patterns) << lp::ERR_Patterns_Mess;
        ASSERT_EQ(x.npts, n);
        EXPECT_EQ(x.constant_step, p.constant_step);
        for (int i = 0; i < n; ++i) {
            // Five decimals written.
            ASSERT_NEAR(x.x[i], p.x[i], 5e-6 + 1e-7 * std::fabs(p.x[i])) << i;
            ASSERT_NEAR(x.y[i], p.y[i], 5e-6 + 1e-7 * std::fabs(p.y[i])) << i;
            ASSERT_NEAR(x.sigma[i], p.sigma[i], 1e-6 * p.sigma[i] + 1e-4) << i;
        }

        auto q = p;
        const std::string blk = pat_test::write_temp(std::string("back_") + c.mode + ".blk", "");
        lp::Write_Block_Pattern_File(blk, q, {}, std::nullopt, std::nullopt, true);
        lp::Diffraction_Pattern b;
        lp::Read_Pattern(blk, b, "H63");
        ASSERT_FALSE(lp::ERR_Patterns) << lp::ERR_Patterns_Mess;
        ASSERT_EQ(b.npts, n);
        EXPECT_NEAR(b.x_min, p.x[0], 5e-6 * std::fabs(p.x[0]));
        EXPECT_NEAR(b.x_max, p.x[n - 1], 5e-6 * std::fabs(p.x[n - 1]));
        EXPECT_NEAR(b.step, p.step, 5e-6);
        for (int i = 0; i < n; ++i) {
            // The reader rebuilds a constant step's abscissae from the first and the step.
            if (p.constant_step) {
                ASSERT_NEAR(b.x[i], p.x[i], 2e-5 + 1e-7 * std::fabs(p.x[i])) << i;
            }
            ASSERT_NEAR(b.y[i], p.y[i], 0.005 + 1e-7 * std::fabs(p.y[i])) << i;
            const float s = std::sqrt(p.sigma[i]);
            ASSERT_NEAR(std::sqrt(b.sigma[i]), s, 0.005 + 1e-7 * s) << i;
        }

        // The free format: whole counts, and the abscissae from the first, the step and the
        // last.
        if (!p.constant_step)
            continue;
        q = p;
        const std::string dat = pat_test::write_temp(std::string("back_") + c.mode + ".dat", "");
        lp::Write_Pattern_Free(dat, q);
        lp::Diffraction_Pattern f;
        lp::Read_Pattern(dat, f);
        ASSERT_FALSE(lp::ERR_Patterns) << lp::ERR_Patterns_Mess;
        ASSERT_EQ(f.npts, n);
        for (int i = 0; i < n; ++i) {
            ASSERT_NEAR(f.x[i], p.x[i], 2e-5 + 1e-7 * std::fabs(p.x[i])) << i;
            ASSERT_EQ(f.y[i], std::round(p.y[i])) << i;
        }
    }
}

} // namespace
