#include <algorithm>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "library/diffraction_patterns/diffraction_patterns.h"
#include "library/runtime/format.h"
#include "patterns_test_util.h"

namespace {

namespace lp = lkrn_patterns;
namespace rt = lkrn_runtime;
using pat_test::write_temp;

// n lines "x y [s]" from x0 in steps that alternate between step*0.8 and step*1.2.
std::string xy_lines(int n, double x0, double step, bool with_sigma, bool uneven = true) {
    std::string s;
    double x = x0;
    for (int i = 0; i < n; ++i) {
        s += rt::write_fmt("(f12.5,f10.2)", rt::OutList{x, 100.0 + i});
        if (with_sigma)
            s += rt::write_fmt("(f8.3)", rt::OutList{2.0});
        s += "\n";
        x += uneven ? step * (i % 2 ? 1.2 : 0.8) : step;
    }
    return s;
}

const std::string block = "XYDATA\nTITLE  Quartz\nScattering variable: 2theta\n"
                          "Legend_X 2theta(deg)\nLegend_Y counts\n";

TEST(ReadPatternXYSigma, HeadersStepsAndResampling) {
    {
        SCOPED_TRACE("XYDATA block, two columns");
        lp::Diffraction_Pattern p;
        std::string header;
        lp::Read_Pattern(
            write_temp("xy1.xy", block + "TEMP 295.5\n" + xy_lines(100, 10, 0.1, false)), p,
            "XYSIGMA", &header);
        ASSERT_FALSE(lp::ERR_Patterns) << lp::ERR_Patterns_Mess;
        EXPECT_EQ(p.npts, 100);
        EXPECT_EQ(p.title, "Quartz");
        EXPECT_EQ(p.legend_x, "2theta(deg)");
        EXPECT_EQ(p.legend_y, "counts");
        EXPECT_FLOAT_EQ(p.sample_temperature, 295.5f);
        EXPECT_FLOAT_EQ(p.sigma[7], 107.0f); // |y| without standard deviations
        EXPECT_FALSE(p.constant_step);
        EXPECT_NEAR(p.step, (p.x[99] - p.x[0]) / 99, 1e-5);
        EXPECT_EQ(header.substr(0, 14), std::string("TITLE  Quartz\0", 14));
    }
    {
        SCOPED_TRACE("INTER code 1 step 0.02");
        // 10 to 20 in uneven steps averaging 0.02 over 501 lines.
        lp::Diffraction_Pattern p;
        const std::string inter = "XYDATA\nINTER 1.0 1.0 1 0.02\nt\nt\nt\nt\n";
        lp::Read_Pattern(write_temp("xy2.xy", inter + xy_lines(501, 10, 0.02, true)), p, "XYSIGMA");
        ASSERT_FALSE(lp::ERR_Patterns) << lp::ERR_Patterns_Mess;
        EXPECT_EQ(p.npts, 501);
        EXPECT_FLOAT_EQ(p.step, 0.02f);
        EXPECT_FLOAT_EQ(p.x[0], 10.0f);
        EXPECT_NEAR(p.x_max, 20.0f, 1e-3);
        EXPECT_TRUE(p.constant_step);
        EXPECT_NEAR(p.sigma[250], 4.0f, 1e-3);
    }
    // Counts on a line, 10 + 20 (x - 10), with the angle 10.5 measured twice, written up or
    // down the scan: the resampled profile keeps the line on both sides of the repeat (every
    // value was NaN) and runs up the angles (a scan written downwards gave -8 points, read
    // without an error). A scan in no order is refused, naming its file.
    for (const int order : {1, -1, 0}) {
        SCOPED_TRACE(::testing::Message() << "INTER code 1 step 0.2, order " << order);
        std::vector<double> xs;
        for (int i = 0; i <= 20; ++i) {
            xs.push_back(10.0 + 0.1 * i);
            if (i == 5)
                xs.push_back(10.5);
        }
        if (order < 0)
            std::reverse(xs.begin(), xs.end());
        if (order == 0)
            std::swap(xs[3], xs[9]);
        std::string lines = "XYDATA\nINTER 1.0 1.0 1 0.2\nt\nt\nt\nt\n";
        for (const double x : xs)
            lines +=
                rt::write_fmt("(f12.5,f10.2,f8.3)", rt::OutList{x, 10.0 + 20 * (x - 10), 1.0}) +
                "\n";
        lp::Diffraction_Pattern p;
        const std::string file = write_temp("xy4.xy", lines);
        lp::Read_Pattern(file, p, "XYSIGMA");
        if (order == 0) {
            EXPECT_TRUE(lp::ERR_Patterns);
            EXPECT_NE(lp::ERR_Patterns_Mess.find("xy4.xy are in no order"), std::string::npos)
                << lp::ERR_Patterns_Mess;
            continue;
        }
        ASSERT_FALSE(lp::ERR_Patterns) << lp::ERR_Patterns_Mess;
        ASSERT_EQ(p.npts, 11);
        EXPECT_NEAR(p.x_min, 10.0, 1e-4);
        EXPECT_NEAR(p.x_max, 12.0, 1e-4);
        for (int k = 0; k < p.npts; ++k) {
            EXPECT_NEAR(p.x[k], 10.0 + 0.2 * k, 1e-4);
            EXPECT_NEAR(p.y[k], 10.0 + 20 * (p.x[k] - 10), 1e-3) << k;
            EXPECT_NEAR(p.sigma[k], 1.0, 1e-4) << k;
        }
    }
    {
        SCOPED_TRACE("INTER code 1, step 0: no division by zero, the mean step");
        lp::Diffraction_Pattern p;
        lp::Read_Pattern(write_temp("xy3.xy", "XYDATA\nINTER -1 0 1 0\nt\nt\nt\nt\n" +
                                                  xy_lines(30, 10, 0.1, true, false)),
                         p, "XYSIGMA");
        ASSERT_FALSE(lp::ERR_Patterns);
        EXPECT_EQ(p.npts, 30);
        EXPECT_NEAR(p.step, 0.1f, 1e-5);
        EXPECT_FLOAT_EQ(p.y[0], 100.0f); // factors not above 0 become 1
    }
    {
        SCOPED_TRACE("terminator from the 11th point on; free header");
        lp::Diffraction_Pattern p;
        std::string header;
        const std::string text = "my title\nsome words here\n" + xy_lines(4, 10, 0.1, true) +
                                 "0 0 0\n" + xy_lines(8, 11, 0.1, true) + "0 0 0\n" +
                                 xy_lines(5, 20, 0.1, true);
        lp::Read_Pattern(write_temp("xy4.xy", text), p, "XYSIGMA", &header);
        ASSERT_FALSE(lp::ERR_Patterns);
        EXPECT_EQ(p.npts, 13);
        EXPECT_FLOAT_EQ(p.x[4], 0.0f); // the 5th point is an ordinary point
        EXPECT_EQ(p.title, "my title");
        EXPECT_EQ(header, std::string("some words here\0", 16));
    }
    {
        SCOPED_TRACE("one point");
        lp::Diffraction_Pattern p;
        lp::Read_Pattern(write_temp("xy5.xy", "t\n10 5 1\n"), p, "XYSIGMA");
        ASSERT_FALSE(lp::ERR_Patterns);
        EXPECT_EQ(p.npts, 1);
        EXPECT_EQ(p.step, 0.0f);
    }
}

TEST(ReadPatternXYSigma, PairDistributionAndErrors) {
    const std::string gr = "# comment\ntitle= Ni PDF\n#L r(A) G(r) dr dG\n" + [] {
        std::string s;
        for (int i = 1; i <= 12; ++i)
            s += rt::write_fmt("(f6.2,f8.3,f6.2,f6.3)", rt::OutList{0.1 * i, 1.0 * i, 0.0, 0.5}) +
                 "\n";
        return s;
    }();
    for (const char *name : {"pdf.gr", "pdf.grx"}) {
        lp::Diffraction_Pattern p;
        p.instrument_label = "kept";
        lp::Read_Pattern(write_temp(name, gr), p, "XYSIGMA");
        ASSERT_FALSE(lp::ERR_Patterns) << lp::ERR_Patterns_Mess;
        EXPECT_EQ(p.title, "Ni PDF");
        EXPECT_EQ(p.legend_x, "Distance R(Angstroms)");
        EXPECT_EQ(p.legend_y, "G(R)x1000");
        EXPECT_EQ(p.scattering_variable, "Distance");
        EXPECT_EQ(p.instrument_label, "kept");
        EXPECT_EQ(p.npts, 12);
        EXPECT_FLOAT_EQ(p.sigma[0], 0.25f);
    }
    lp::Diffraction_Pattern q;
    lp::Read_Pattern(write_temp("PDF.GR", "t\n" + xy_lines(12, 1, 0.1, true)), q, "XYSIGMA");
    EXPECT_EQ(q.instrument_label, " 10  - XYSIGMA");

    struct Case {
        const char *name, *text, *message;
    };
    const Case cases[] = {
        {"e1.xy", "", " Error in Intensity/Profile file, Number of points negative or zero!"},
        {"e2.xy", "title\nwords only\n", " Error reading a profile DATA file of XYSigma format"},
        {"e3.xy", "XYDATA\nINTER a b c d\nt\nt\nt\n1 2 3\n", " Error reading"},
        {"e4.xy", "XYDATA\nt\nt\n", " Error reading a profile DATA file of XYSigma format"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        lp::Diffraction_Pattern p;
        lp::Read_Pattern(write_temp(c.name, c.text), p, "XYSIGMA");
        EXPECT_TRUE(lp::ERR_Patterns);
        EXPECT_EQ(lp::ERR_Patterns_Mess, c.message);
    }
}

// A data line that does not read names the file and the line beside the message: values parted
// by commas, a "nan", a word, a point of no finite value; a heading or none.
TEST(ReadPatternXYSigma, BadDataLinesNameTheFileAndLine) {
    const std::string sigma = " Error reading X,Y, Sigma Ycalc in profile DATA file";
    const std::string instr = " Error in Intensity file, check your instr parameter!";
    struct Case {
        const char *name, *text;
        int line;
        std::string message;
    };
    const Case cases[] = {
        {"c1.xy", "title\n10.0 100 10\n10.1,110,10\n10.2 120 11\n", 3, sigma},
        {"c2.xy", "10.0 100 10\n10.1 110 10\n10.2 nan 11\n", 3, sigma},
        {"c3.xy", "title\n10.0 100 10\n10.1 110 10\n10.2 120 11\n10.3 abc 11\n", 5, sigma},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = write_temp(c.name, c.text);
        lp::Diffraction_Pattern p;
        lp::Read_Pattern(path, p, "XYSIGMA");
        EXPECT_TRUE(lp::ERR_Patterns);
        EXPECT_EQ(lp::ERR_Patterns_Mess,
                  c.message + " in " + path + ", line " + std::to_string(c.line));
    }
}

// Lines of blanks and tabs among the points of the PbSO4 neutron scan (2918 points) hold none:
// read as points, one among the first ten gave a point of zeros at x = 0, one after them ended
// the scan there without a word.
TEST(ReadPatternXYSigma, LinesOfBlanksAndTabsHoldNoPoint) {
    std::ifstream in(pat_test::data("PBSO4_CWN.xye"));
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    ASSERT_EQ(lines.size(), 2919u);
    lp::Diffraction_Pattern plain;
    lp::Read_Pattern(pat_test::data("PBSO4_CWN.xye"), plain, "XYSIGMA");
    ASSERT_FALSE(lp::ERR_Patterns) << lp::ERR_Patterns_Mess;
    ASSERT_EQ(plain.npts, 2918);
    for (const std::size_t after : {3u, 40u, 2000u}) {
        std::string text;
        for (std::size_t i = 0; i < lines.size(); ++i)
            text += lines[i] + (i == after ? "\n \t \n" : "\n");
        SCOPED_TRACE(after);
        lp::Diffraction_Pattern p;
        lp::Read_Pattern(write_temp("tabs.xye", text), p, "XYSIGMA");
        ASSERT_FALSE(lp::ERR_Patterns) << lp::ERR_Patterns_Mess;
        ASSERT_EQ(p.npts, plain.npts);
        for (int i = 0; i < p.npts; ++i) {
            ASSERT_EQ(p.x[i], plain.x[i]) << i;
            ASSERT_EQ(p.y[i], plain.y[i]) << i;
            ASSERT_EQ(p.sigma[i], plain.sigma[i]) << i;
        }
    }
}

// STD records of ten (I2,F6.0) pairs.
std::string std_records(int n, int counters) {
    std::string s;
    for (int i = 0; i < n; ++i) {
        s += rt::write_fmt("(i2,f6.0)", rt::OutList{counters, static_cast<float>(100 + i % 50)});
        if (i % 10 == 9 || i == n - 1)
            s += "\n";
    }
    return s;
}

TEST(ReadPatternGsas, TypesBinTypesAndErrors) {
    {
        SCOPED_TRACE("STD 3000 points");
        lp::Diffraction_Pattern p;
        lp::Read_Pattern(write_temp("g1.gsa", "title\nBANK 1 3000 300 CONST 1000 5 0 0 STD\n" +
                                                  std_records(3000, 2)),
                         p, "GSAS");
        ASSERT_FALSE(lp::ERR_Patterns) << lp::ERR_Patterns_Mess;
        EXPECT_EQ(p.npts, 3000);
        EXPECT_FLOAT_EQ(p.x_min, 10.0f);
        EXPECT_NEAR(p.x_max, 159.95f, 1e-3);
        EXPECT_NEAR(p.x[2999], 159.95f, 1e-3);
        EXPECT_FLOAT_EQ(p.sigma[1], 101.0f / 2);
    }
    {
        SCOPED_TRACE("blank counter field and a short block");
        lp::Diffraction_Pattern p;
        lp::Read_Pattern(write_temp("g2.gsa", "title\nBANK 1 30 3 CONST 1000 5 0 0 STD\n"
                                              "     120   1 100\n"),
                         p, "GSAS");
        ASSERT_FALSE(lp::ERR_Patterns);
        EXPECT_EQ(p.npts, 2); // the points read, not the count announced
        EXPECT_FLOAT_EQ(p.sigma[0], 120.0f);
        EXPECT_FLOAT_EQ(p.x_max, 10.05f);
    }
    {
        SCOPED_TRACE("ALT RALF 4 points");
        lp::Diffraction_Pattern p;
        const std::string alt = "title\nBANK 1 4 1 RALF 32000 320 0 0 ALT\n" +
                                rt::write_fmt("(4(f8.0,f7.0,f5.0))",
                                              rt::OutList{32000.f, 10.f, 1.f, 32320.f, 20.f, 2.f,
                                                          32960.f, 30.f, 3.f, 33280.f, 40.f, 4.f});
        lp::Read_Pattern(write_temp("g3.gsa", alt + "\n"), p, "GSAS");
        ASSERT_FALSE(lp::ERR_Patterns) << lp::ERR_Patterns_Mess;
        EXPECT_EQ(p.npts, 3);
        EXPECT_FALSE(p.constant_step);
        EXPECT_FLOAT_EQ(p.y[0], 1000.0f * 10 / 10); // bin width 320/32
        EXPECT_FLOAT_EQ(p.y[1], 1000.0f * 20 / 20);
        EXPECT_FLOAT_EQ(p.sigma[1], 100.0f * 100.0f);
        EXPECT_FLOAT_EQ(p.x_max, 1030.0f);
        EXPECT_FLOAT_EQ(p.x_min, 1000.0f);
    }
    // ALT counts and standard deviations are F7.4 and F5.4 fields: written without a decimal
    // point they carry four implied decimals, with one they read as written.
    struct Alt_Case {
        const char *name, *bank, *records;
        float x[3], y[3], sigma[3];
    };
    const Alt_Case alt_cases[] = {
        {"CONST",
         "BANK 1 3 1 CONST 1000 2 0 0 ALT\n",
         "   32000  12345 0111   32064  100.5  3.2   32128    250   16\n",
         {1000.0f, 1002.0f, 1004.0f},
         {1.2345f, 100.5f, 0.025f},
         {0.0111f * 0.0111f, 3.2f * 3.2f, 0.0016f * 0.0016f}},
        {"RALF",
         "BANK 1 4 1 RALF 32000 64 0 0 ALT\n",
         "   32000  20000 1000   32064   40.0  4.0   32192  60000 0600   32384      1    1\n",
         {1000.0f, 1002.0f, 1006.0f},
         {1000.0f * 2.0f / 2, 1000.0f * 40 / 4, 1000.0f * 6.0f / 6},
         {50.0f * 50.0f, 1000.0f * 1000.0f, 10.0f * 10.0f}},
    };
    for (const auto &c : alt_cases) {
        SCOPED_TRACE(std::string("ALT implied decimals, ") + c.name);
        lp::Diffraction_Pattern p;
        lp::Read_Pattern(write_temp("galt.gsa", std::string("title\n") + c.bank + c.records), p,
                         "GSAS");
        ASSERT_FALSE(lp::ERR_Patterns) << lp::ERR_Patterns_Mess;
        ASSERT_EQ(p.npts, 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_FLOAT_EQ(p.x[i], c.x[i]) << i;
            EXPECT_NEAR(p.y[i], c.y[i], 1e-5 * c.y[i]) << i;
            EXPECT_NEAR(p.sigma[i], c.sigma[i], 1e-5 * c.sigma[i]) << i;
        }
    }
    {
        SCOPED_TRACE("ESD pairs, time of flight");
        lp::Diffraction_Pattern p;
        lp::Read_Pattern(write_temp("g4.gsa", "title\nBANK 1 2 1 CONST 5000 2 0 0 ESD\n"
                                              "    100.      3.    200.     4.\n"),
                         p, "GSASTOF");
        ASSERT_FALSE(lp::ERR_Patterns) << lp::ERR_Patterns_Mess;
        EXPECT_FLOAT_EQ(p.x[1], 5002.0f);
        EXPECT_FLOAT_EQ(p.sigma[1], 16.0f);
    }
    {
        SCOPED_TRACE("a heading of eight lines that are no comments");
        lp::Diffraction_Pattern p;
        lp::Read_Pattern(write_temp("g5.gsa", "title\n1\n2\n3\n4\n5\n6\n7\n8\n"
                                              "BANK 1 2 1 CONST 1000 5 0 0 ESD\n"
                                              "    100.      3.    200.     4.\n"),
                         p, "GSAS");
        ASSERT_FALSE(lp::ERR_Patterns) << lp::ERR_Patterns_Mess;
        EXPECT_EQ(p.title, "title");
        ASSERT_EQ(p.npts, 2);
        EXPECT_FLOAT_EQ(p.y[1], 200.0f);
    }
    {
        SCOPED_TRACE("blank records after the last");
        lp::Diffraction_Pattern p;
        lp::Read_Pattern(write_temp("g6.gsa", "title\nBANK 1 30 3 CONST 1000 5 0 0 ESD\n"
                                              "    100.      3.    200.     4.\n\n   \n"
                                              "BANK 2 2 1 CONST 1000 5 0 0 ESD\n"),
                         p, "GSAS");
        ASSERT_FALSE(lp::ERR_Patterns) << lp::ERR_Patterns_Mess;
        EXPECT_EQ(p.npts, 2);
    }
    struct Case {
        const char *name, *text, *message;
    };
    const Case cases[] = {
        {"e1.gsa", "t\n1\n2\n3\n4\n5\n6\n7\n8\n",
         " => Error in the input GSAS-file: BANK not found!"},
        {"e2.gsa", "t\n", " => Error in the input GSAS-file: BANK not found!"},
        {"e3.gsa", "t\nBANK 1 0 0 CONST 1000 5 0 0 STD\n",
         " Error in Intensity file, check your instr parameter!"},
        {"e4.gsa", "t\nBANK 1 2 1 RALF 1000 5 0 0 ESD\n",
         " => Only BINTYP=CONST is allowed for ESD data"},
        {"e5.gsa", "t\nBANK 1 2 1 SLOG 1000 5 0 0 ALT\n",
         " =>  Only BINTYP=RALF or CONST is allowed for ALT data"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        lp::Diffraction_Pattern p;
        lp::Read_Pattern(write_temp(c.name, c.text), p, "GSAS");
        EXPECT_TRUE(lp::ERR_Patterns);
        EXPECT_EQ(lp::ERR_Patterns_Mess, c.message);
    }
    // A bank whose data type or binning the reader does not take is refused at its BANK line,
    // also a bank chosen past others.
    struct Refused {
        const char *name, *mode;
        std::string text, why;
        int line;
    };
    const Refused refused[] = {
        {"r1.gsa", "GSAS", "t\nBANK 1 2 1 RALF 1000 5 0 0 STD\n",
         " => Only BINTYP=CONST is allowed for STD data", 2},
        {"r2.gsa", "GSAS", "t\nBANK 1 2 1 CONST 1000 5 0 0 FXY\n",
         " Error in Intensity file, data TYPE FXY of BANK 1 cannot be read (only STD, ESD and ALT)",
         2},
        {"r3.gsa", "GSASTOF3",
         "t\nBANK 1 2 1 CONST 1000 5 0 0 STD\n     100     121\n"
         "BANK 3 2 1 CONST 1000 5 0 0 XYZ\n",
         " Error in Intensity file, data TYPE XYZ of BANK 3 cannot be read (only STD, ESD and ALT)",
         4},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.name);
        lp::Diffraction_Pattern p;
        const std::string path = write_temp(c.name, c.text);
        lp::Read_Pattern(path, p, c.mode);
        EXPECT_TRUE(lp::ERR_Patterns);
        EXPECT_EQ(lp::ERR_Patterns_Mess,
                  c.why + " in " + path + ", line " + std::to_string(c.line));
    }
    // A record emptied or cut inside the bank, with data after it: the points after it are not
    // given up without a word.
    for (const auto &[name, text] : std::vector<std::pair<std::string, std::string>>{
             {"b1.gsa", "t\nBANK 1 20 2 CONST 1000 5 0 0 STD\n\n" + std_records(10, 1)},
             {"b2.gsa", "t\nBANK 1 20 2 CONST 1000 5 0 0 STD\n" + std_records(10, 1).substr(0, 50) +
                            "\n" + std_records(10, 1)},
             {"b3.gsa", "t\nBANK 1 4 2 CONST 1000 5 0 0 ESD\n    100.      3.\n"
                        "    300.      5.    400.     6.\n"}}) {
        SCOPED_TRACE(name);
        lp::Diffraction_Pattern p;
        const auto path = write_temp(name, text);
        lp::Read_Pattern(path, p, "GSAS");
        EXPECT_TRUE(lp::ERR_Patterns);
        EXPECT_EQ(lp::ERR_Patterns_Mess,
                  " Error in Intensity file, a record ends before its values in " + path +
                      ", line 3");
    }
    lp::Diffraction_Pattern p;
    const auto bad = write_temp("e8.gsa", "t\nBANK 1 x 1 CONST 1000 5 0 0 STD\n");
    lp::Read_Pattern(bad, p, "GSAS");
    EXPECT_TRUE(lp::ERR_Patterns);
    EXPECT_EQ(lp::ERR_Patterns_Mess,
              " Error in Intensity file, unreadable BANK line in " + bad + ", line 2");
}

} // namespace

namespace {

// The PSI file of the collection (three heading lines, 3200 counts and their deviations, ten a
// line, three lines of notes) with the deviation of point `point` given a minus sign.
std::string dmc_with_negative_deviation(int point, int &line) {
    std::ifstream in(pat_test::data("PSI_DMC.dat"));
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    const std::size_t count_lines = (lines.size() - 6) / 2;
    const std::size_t at = 3 + count_lines + static_cast<std::size_t>(point - 1) / 10;
    std::string &l = lines[at];
    const std::size_t field = static_cast<std::size_t>(point - 1) % 10 * 8;
    const std::size_t digit = l.find_first_not_of(' ', field);
    l[digit - 1] = '-';
    line = static_cast<int>(at) + 1;
    std::string text;
    for (const auto &s : lines)
        text += s + "\n";
    return text;
}

} // namespace

// A standard deviation below zero is damage, not a weight: squared it passed for a good one,
// or a small one was raised to 1 without a word. Every reader that takes deviations from the
// file refuses the first, naming its point, the file and its line where the reader keeps one
// (free-format blocks run across lines: the file alone).
TEST(ReadPatternSigmas, ANegativeDeviationIsRefusedAtItsLine) {
    int dmc_line = 0;
    const std::string dmc = dmc_with_negative_deviation(25, dmc_line);
    struct Case {
        const char *name, *mode;
        std::string text, why;
        int line;
    };
    const Case cases[] = {
        {"n1.xy", "XYSIGMA", "title\n10.0 100 10\n10.1 110 -1.2e1\n10.2 120 11\n",
         " Error in Intensity file, the standard deviation -12.0000 is negative at point 2", 3},
        {"n2.xy", "XYSIGMA", "10.0\t100\t10\r\n10.1\t110\t10\r\n10.2\t120\t-11\r\n",
         " Error in Intensity file, the standard deviation -11.0000 is negative at point 3", 3},
        {"n3.dat", "DMC", dmc,
         " Error in Intensity file, the standard deviation -85.7000 is negative at point 25",
         dmc_line},
        {"n4.nls", "NLS",
         "! title\n10 1 21\n" + std::string(80, ' ').replace(0, 8, "     10.") + "\n" +
             "     10.      2.      3.      4.      5.      6.      7.      8.      9.     10.\n" +
             "     10.      1.\n" + "      1.     -2.\n",
         " Error in Intensity file, the standard deviation -2.00000 is negative at point 12", 6},
        {"n5.h63", "H63", "t\nt\nt\n3 300 290 1 0 0\n10 1 12\n5 7 9\n2 -1.5 3\n",
         " Error in Intensity file, the standard deviation -1.50000 is negative at point 2", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = write_temp(c.name, c.text);
        lp::Diffraction_Pattern p;
        lp::Read_Pattern(path, p, c.mode);
        EXPECT_TRUE(lp::ERR_Patterns);
        EXPECT_EQ(lp::ERR_Patterns_Mess,
                  c.why + " in " + path + (c.line > 0 ? ", line " + std::to_string(c.line) : ""));
    }
    // The multi-bank time-of-flight file, bank 2.
    const std::string path =
        write_temp("n6.isis", "t\nBANK 1\n1000 5 1\n1010 6 1\nBANK 2\n2000 5 1\n2010 6 -0.5\n");
    std::vector<lp::Diffraction_Pattern> pats(3);
    int count = 3;
    lp::Read_Multi_Patterns(path, pats, count, "ISIS");
    EXPECT_TRUE(lp::ERR_Patterns);
    // The message keeps its text and the file's line; a long folder is shortened in front.
    const std::string why = " Error reading an ISIS profile DATA file, the standard deviation "
                            "-0.500000 is negative at point 2 in ";
    EXPECT_EQ(lp::ERR_Patterns_Mess.substr(0, why.size()), why);
    EXPECT_TRUE(lp::ERR_Patterns_Mess.ends_with("n6.isis, line 7")) << lp::ERR_Patterns_Mess;
    // The PSI file as it is, and zero deviations, still read.
    lp::Diffraction_Pattern p;
    lp::Read_Pattern(pat_test::data("PSI_DMC.dat"), p, "DMC");
    ASSERT_FALSE(lp::ERR_Patterns) << lp::ERR_Patterns_Mess;
    EXPECT_EQ(p.npts, 3200);
    lp::Read_Pattern(write_temp("z.xy", "10.0 100 0\n10.1 110 0\n10.2 120 0\n"), p, "XYSIGMA");
    ASSERT_FALSE(lp::ERR_Patterns) << lp::ERR_Patterns_Mess;
    EXPECT_EQ(p.npts, 3);
}

// A bank that holds no point, its BANK line before the file's end, blank records or the next
// bank, is no pattern: it was read as one of no point, its last x before its first, and said
// nothing. Refused at its BANK line for every data type; banks with points still read.
TEST(ReadPatternGsas, ABankOfNoPointIsRefusedAtItsBankLine) {
    const std::string alt_one = rt::write_fmt("(f8.0,f7.0,f5.0)", rt::OutList{32000.f, 10.f, 1.f});
    struct Case {
        const char *name, *mode;
        std::string text;
        int line;
        const char *holds;
        int bank = 1;
    };
    const Case cases[] = {
        {"z1.gsa", "GSAS", "t\nBANK 1 20 2 CONST 1000 5 0 0 STD\n", 2, "no point"},
        {"z2.gsa", "GSAS", "t\nBANK 1 20 2 CONST 1000 5 0 0 ESD\n\n  \n", 2, "no point"},
        {"z3.gsa", "GSAS",
         "t\nc\nBANK 1 20 2 CONST 1000 5 0 0 ESD\nBANK 2 2 1 CONST 1000 5 0 0 ESD\n"
         "    100.      3.    200.     4.\n",
         3, "no point"},
        {"z4.gsa", "GSAS", "t\nBANK 1 3 1 CONST 1000 2 0 0 ALT\n", 2, "no point"},
        {"z5.gsa", "GSASTOF", "t\nBANK 1 4 1 RALF 32000 64 0 0 ALT\n" + alt_one + "\n", 2,
         "fewer than two points"},
        {"z6.gsa", "GSASTOF2",
         "t\nBANK 1 2 1 CONST 5000 2 0 0 ESD\n    100.      3.    200.     4.\n"
         "BANK 2 2 1 CONST 5000 2 0 0 ESD\n",
         4, "no point", 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = write_temp(c.name, c.text);
        lp::Diffraction_Pattern p;
        lp::Read_Pattern(path, p, c.mode);
        EXPECT_TRUE(lp::ERR_Patterns);
        EXPECT_EQ(lp::ERR_Patterns_Mess, " Error in Intensity file, BANK " +
                                             std::to_string(c.bank) + " holds " + c.holds + " in " +
                                             path + ", line " + std::to_string(c.line));
    }
    // The bank after an empty one, chosen, reads its points.
    lp::Diffraction_Pattern p;
    lp::Read_Pattern(write_temp("z7.gsa", "t\nBANK 1 20 2 CONST 5000 2 0 0 ESD\n"
                                          "BANK 2 2 1 CONST 5000 2 0 0 ESD\n"
                                          "    100.      3.    200.     4.\n"),
                     p, "GSASTOF2");
    ASSERT_FALSE(lp::ERR_Patterns) << lp::ERR_Patterns_Mess;
    ASSERT_EQ(p.npts, 2);
    EXPECT_FLOAT_EQ(p.y[1], 200.0f);
}

// RALF counts become counts per unit of time over each channel's width, the gap to the next
// time of flight: two channels at one time, or a time out of order, gave infinite or negative
// intensities reported as read. Refused at the line of the later channel, in GSAS ALT banks and
// in the multi-bank time-of-flight file; channels that rise still read.
TEST(ReadPatternSigmas, RalfChannelsMustRiseInTime) {
    const auto alt = [](float t3) {
        return "t\nBANK 1 6 2 RALF 32000 64 0 0 ALT\n" +
               rt::write_fmt("(4(f8.0,f7.0,f5.0))",
                             rt::OutList{32000.f, 10.f, 1.f, 32064.f, 20.f, 2.f, 32128.f, 30.f, 3.f,
                                         32192.f, 40.f, 4.f}) +
               "\n" +
               rt::write_fmt("(2(f8.0,f7.0,f5.0))",
                             rt::OutList{t3, 50.f, 5.f, 32320.f, 60.f, 6.f}) +
               "\n";
    };
    struct Case {
        const char *name;
        std::string text;
        int point, line;
    };
    const Case cases[] = {
        {"ralf_same.gsa", alt(32192.f), 5, 4},
        {"ralf_back.gsa", alt(32100.f), 5, 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = write_temp(c.name, c.text);
        lp::Diffraction_Pattern p;
        lp::Read_Pattern(path, p, "GSASTOF");
        EXPECT_TRUE(lp::ERR_Patterns);
        EXPECT_EQ(lp::ERR_Patterns_Mess, " Error in Intensity file, the time of flight of point " +
                                             std::to_string(c.point) +
                                             " is not above that of point " +
                                             std::to_string(c.point - 1) + " in " + path +
                                             ", line " + std::to_string(c.line));
    }
    lp::Diffraction_Pattern p;
    lp::Read_Pattern(write_temp("ralf_up.gsa", alt(32256.f)), p, "GSASTOF");
    ASSERT_FALSE(lp::ERR_Patterns) << lp::ERR_Patterns_Mess;
    ASSERT_EQ(p.npts, 5);
    EXPECT_FLOAT_EQ(p.y[3], 1000.0f * 40 / 2); // 32192/32 to 32256/32
    for (int i = 0; i < p.npts; ++i)
        EXPECT_TRUE(std::isfinite(p.y[i]) && p.y[i] > 0) << i;

    const std::string isis = write_temp(
        "ralf.isis", "t\nBANK 1 4 4 RALF\n1000 5 1\n1010 6 1\n# c\n1010 7 1\n1030 8 1\n");
    std::vector<lp::Diffraction_Pattern> pats(2);
    int count = 2;
    lp::Read_Multi_Patterns(isis, pats, count, "ISIS");
    EXPECT_TRUE(lp::ERR_Patterns);
    EXPECT_TRUE(lp::ERR_Patterns_Mess.starts_with(
        " Error reading an ISIS profile DATA file, the time of flight of point 3 is not above "
        "that of point 2 in "))
        << lp::ERR_Patterns_Mess;
    EXPECT_TRUE(lp::ERR_Patterns_Mess.ends_with("ralf.isis, line 6")) << lp::ERR_Patterns_Mess;
}
