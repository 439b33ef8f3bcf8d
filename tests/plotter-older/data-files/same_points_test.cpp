// One pattern file, every reader of its format: the library's (the plotter's too), kstr's and
// the older plotter's give the same steps, counts, sigmas and wavelength, each checked against
// the points written out by hand.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "library/diffraction_patterns/diffraction_patterns.h"
#include "library/runtime/format.h"
#include "tests/engine/data_files/powder_test_support.h"
#include "tests/plotter-older/data-files/data_files_test.h"

namespace {

namespace cp = curvista_params;
namespace lp = lkrn_patterns;
using lkrn_test_support::Data_Files;

struct Read_Points {
    std::string failure;
    std::vector<float> x, y, sigma;
    float wavelength = 0;
};

// kstr's reader, run in a scratch folder of its own.
class Engine_Reader : public lkrn_test::Powder_Test {
public:
    Read_Points points(const std::string &name, const std::string &text, int instr) {
        SetUp();
        lkrn_test::write_file(name, text);
        const std::size_t dot = name.rfind('.');
        pattern(1, instr, name.substr(0, dot), name.substr(dot));
        lkrn_engine_tables::Job[0] = 0;
        Read_Points r;
        r.failure = read(1);
        for (int i = 1; r.failure.empty() && i <= NPTS(); ++i) {
            r.x.push_back(X(i));
            r.y.push_back(Y(i));
            r.sigma.push_back(std::sqrt(VAR(i)));
        }
        TearDown();
        return r;
    }

private:
    void TestBody() override {}
};

class Same_Points : public Data_Files {
protected:
    void SetUp() override {
        Data_Files::SetUp();
        cp::data_cps = false;
        cp::data_cps_given = true;
    }
    void TearDown() override {
        cp::data_cps_given = false;
        Data_Files::TearDown();
    }

    Read_Points library(const std::string &name, const std::string &text, const char *mode) {
        lp::Diffraction_Pattern p;
        lp::Read_Pattern(file(name, text), p, mode, nullptr, true);
        Read_Points r;
        if (lp::ERR_Patterns)
            r.failure = lp::ERR_Patterns_Mess;
        for (int i = 0; !lp::ERR_Patterns && i < p.npts; ++i) {
            r.x.push_back(p.x[static_cast<std::size_t>(i)]);
            r.y.push_back(p.y[static_cast<std::size_t>(i)]);
            r.sigma.push_back(p.sigma[static_cast<std::size_t>(i)]);
        }
        r.wavelength = p.conversion[0];
        return r;
    }

    Read_Points older_plotter(const std::string &name, const std::string &text, int format,
                              int points = 200) {
        store(15, points, false);
        stub.boxes.clear();
        Read_Points r;
        if (!read(file(name, text), format))
            r.failure = last_box().empty() ? "not read" : last_box();
        for (int i = 1; r.failure.empty() && i <= cp::nombre_de_points(1); ++i) {
            r.x.push_back(cp::X(i, 1));
            r.y.push_back(cp::Y(i, 1));
            r.sigma.push_back(cp::sigY(i, 1));
        }
        r.wavelength = cp::longueur_d_onde(1);
        return r;
    }
};

struct Expected {
    std::vector<float> x, y, sigma;
    std::optional<float> wavelength;
};

void expect_points(const Read_Points &r, const Expected &e, const char *reader) {
    SCOPED_TRACE(reader);
    ASSERT_EQ(r.failure, "");
    ASSERT_EQ(r.y.size(), e.y.size());
    for (std::size_t i = 0; i < e.y.size(); ++i) {
        EXPECT_NEAR(r.x[i], e.x[i], 1e-5f * std::fabs(e.x[i])) << "point " << i + 1;
        EXPECT_EQ(r.y[i], e.y[i]) << "point " << i + 1;
        EXPECT_NEAR(r.sigma[i], e.sigma[i], 1e-6f * e.sigma[i]) << "point " << i + 1;
    }
    if (e.wavelength)
        EXPECT_FLOAT_EQ(r.wavelength, *e.wavelength);
}

// UXD counts: steps from _START and _STEPSIZE, counts as written, sigma the root of a count.
// The older plotter read a header real with a decimal comma as its digits before the comma
// (a start of 10 for 10,5, a wavelength of 1). Zero counts are left out: the library keeps
// their variance of 0, the others take 1. kstr takes the first value of a line of two without
// angle column, as its layout rules want; it ended its counts at a blank line.
TEST_F(Same_Points, UxdScansGiveTheSamePointsInEveryReader) {
    struct Case {
        const char *what;
        std::string text;
        Expected points;
        bool kstr = true;
    };
    const Expected four{
        {10.0f, 10.02f, 10.04f, 10.06f}, {100, 121, 144, 81}, {10, 11, 12, 9}, 1.5406f};
    const Expected four_at_10_5{
        {10.5f, 10.52f, 10.54f, 10.56f}, {100, 121, 144, 81}, {10, 11, 12, 9}, 1.5406f};
    const std::string head = "_START=10.0\n_STEPSIZE=0.02\n_STEPCOUNT=4\n_WL1=1.5406\n";
    const Case cases[] = {
        {"plain", head + "_COUNTS\n 100 121 144 81\n", four},
        {"comments and blank lines",
         "; (Data for Range number 1)\n\n" + head + ";comment\n_COUNTS\n 100 121\n\n 144 81\n",
         four},
        {"comments",
         "; (Data for Range number 1)\n" + head + ";comment\n_COUNTS\n 100 121\n 144 81\n", four},
        {"CRLF line ends",
         "_START=10.0\r\n_STEPSIZE=0.02\r\n_WL1=1.5406\r\n_COUNTS\r\n"
         " 100 121\r\n 144 81\r\n",
         four},
        {"tabs", "_START=10.0\n_STEPSIZE=0.02\n_WL1=1.5406\n_COUNTS\n100\t121\n144\t81\n", four,
         false},
        {"tabs, four a line", head + "_COUNTS\n100\t121\t144\t81\n", four},
        {"angle column, tabs",
         head + "_2THETACOUNTS\n10.00\t100\n10.02\t121\n10.04\t144\n10.06\t81\n", four},
        {"angle column, ;", head + "_2THETACOUNTS\n10.00;100\n10.02;121\n10.04;144\n10.06;81\n",
         four},
        {"angle column, blanks",
         head + "_2THETACOUNTS\n  10.00  100\n  10.02  121\n  10.04  144\n  10.06  81\n", four},
        // A separator after a line's last count (as spreadsheets export rows) opened a field
        // of nothing: the library refused the scan, kstr and the older plotter ended it there.
        {"angle column, ; after the count",
         head + "_2THETACOUNTS\n10.00;100;\n10.02;121;\n10.04;144;\n10.06;81;\n", four},
        {"angle column, , after the count",
         head + "_2THETACOUNTS\n10.00,100,\n10.02,121,\n10.04,144,\n10.06,81,\n", four},
        {"angle column, tab and blank after the count",
         head + "_2THETACOUNTS\n10.00\t100\t \n10.02\t121\t \n10.04\t144\t \n10.06\t81\t \n", four},
        {"; after the last count of a line", head + "_COUNTS\n100;121;144;\n81;\n", four},
        {", after the last count of a line", head + "_COUNTS\n100,121,144,\n81,\n", four},
        {"blanks around =",
         "_START = 10.0\n_STEPSIZE = 0.02\n_WL1 = 1.5406\n_COUNTS\n 100 121 144 81\n", four},
        {"counts keyword with =", head + "_COUNTS=4\n4\n 100 121 144 81\n", four},
        {"a word after the counts", head + "_COUNTS\n 100 121 144 81\nEND\n", four},
        {"a second range after the first",
         head + "_COUNTS\n 100 121 144 81\n; (Data for Range number 2)\n_START=30\n_COUNTS\n 5\n",
         four},
        // The older plotter took its start from _START alone: the scan began at 0 degrees.
        {"_2THETA for the start",
         "_2THETA=10.0\n_STEPSIZE=0.02\n_WL1=1.5406\n_COUNTS\n 100 121 144 81\n", four},
        {"_2THETA for the start, decimal comma",
         "_2THETA=10,5\n_STEPSIZE=0,02\n_WL1=1,5406\n_2THETACOUNTS\n10.50 100\n10.52 121\n"
         "10.54 144\n10.56 81\n",
         four_at_10_5},
        {"decimal commas in the header",
         "_START=10,5\n_STEPSIZE=0,02\n_STEPCOUNT=4\n_WL1=1,5406\n_COUNTS\n 100 121 144 81\n",
         four_at_10_5},
        {"decimal commas, angle column",
         "_START=10,5\n_STEPSIZE=0,02\n_WL1=1,5406\n_2THETACOUNTS\n10.50\t100\n10.52\t121\n"
         "10.54\t144\n10.56\t81\n",
         four_at_10_5},
    };
    Engine_Reader engine;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        expect_points(library("a.uxd", c.text, "SOCABIM"), c.points, "library");
        Expected no_wavelength = c.points;
        no_wavelength.wavelength.reset();
        if (c.kstr)
            expect_points(engine.points("scan.uxd", c.text, 9), no_wavelength, "kstr");
        expect_points(older_plotter("a.uxd", c.text, 9), c.points, "older plotter");
    }
}

// The PANalytical exports: steps from the file, counts as written, sigma the root of a count.
TEST_F(Same_Points, PanalyticalScansGiveTheSamePointsInEveryReader) {
    const Expected four{
        {10.0f, 10.02f, 10.04f, 10.06f}, {100, 121, 144, 81}, {10, 11, 12, 9}, std::nullopt};
    const Expected three{{10.0f, 10.02f, 10.04f}, {100, 121, 144}, {10, 11, 12}, std::nullopt};
    struct Case {
        const char *what, *name;
        std::string text;
        Expected points;
    };
    const std::string wave = "<usedWavelength intended=\"K-Alpha 1\">\n"
                             "<kAlpha1 unit=\"Angstrom\">1.5406</kAlpha1>\n"
                             "<kAlpha2 unit=\"Angstrom\">1.5444</kAlpha2>\n"
                             "<kBeta unit=\"Angstrom\">1.3922</kBeta>\n"
                             "<ratioKAlpha2KAlpha1>0.5</ratioKAlpha2KAlpha1>\n"
                             "</usedWavelength>\n";
    const auto xrdml = [&](const std::string &counts, const std::string &eol) {
        std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xrdMeasurements>\n"
                           "<xrdMeasurement measurementType=\"Scan\">\n" +
                           wave +
                           "<scan><dataPoints>\n<positions axis=\"2Theta\" unit=\"deg\">\n"
                           "  <startPosition>10.00</startPosition>\n"
                           "  <endPosition>10.06</endPosition>\n</positions>\n"
                           "<commonCountingTime unit=\"seconds\">1.00</commonCountingTime>\n"
                           "<intensities unit=\"counts\">" +
                           counts +
                           "</intensities>\n</dataPoints></scan>\n</xrdMeasurement>\n"
                           "</xrdMeasurements>\n";
        std::string out;
        for (char c : text)
            out += c == '\n' ? eol : std::string(1, c);
        return out;
    };
    const std::string csv_head = "[Measurement conditions:]\nTitle 1,Quartz\n"
                                 "K-Alpha1 wavelength,1.5406\nK-Alpha2 wavelength,1.5444\n"
                                 "Ratio K-Alpha2/K-Alpha1,0.5\nData angle range,10.0000,10.0600\n"
                                 "Scan step size,0.02\nNo. of points,4\n[Scan points]\n"
                                 "Angle,Intensity\n";
    const std::string udf_head = "SampleIdent,Quartz ,/\nTitle1,Quartz ,/\n"
                                 "LabdaAlpha1,          1.54060,/\n"
                                 "LabdaAlpha2,          1.54439,/\nRatioAlpha21,0.50000,/\n"
                                 "DataAngleRange,10.0000,10.0600,/\nScanStepSize,0.0200,/\n"
                                 "ScanType,CONTINUOUS,/\nRawScan\n";
    const auto udf_range = [&](const std::string &range) {
        return std::regex_replace(udf_head, std::regex("10.0000,10.0600"), range);
    };
    const std::string eight = "     100,     121,     144,      81,      64,      49,      36,"
                              "      25/";
    const Expected eight_points{{10.0f, 10.02f, 10.04f, 10.06f, 10.08f, 10.1f, 10.12f, 10.14f},
                                {100, 121, 144, 81, 64, 49, 36, 25},
                                {10, 11, 12, 9, 8, 7, 6, 5},
                                std::nullopt};
    const std::string jcp_head = "## TITLE= Quartz\n## JCAMP-DX= 4.24\n"
                                 "##$WAVELENGTH ALPHA1= 1.5406\n##$WAVELENGTH ALPHA2= 1.5444\n"
                                 "##$INTENSITY RATIO ALPHA2/ALPHA1= 0.5\n## FIRSTX= 10.000\n"
                                 "## LASTX= 10.060\n## DELTAX= 0.02\n## NPOINTS= 4\n"
                                 "## XYDATA= X++<Y..Y>\n";
    const Case cases[] = {
        {"XRDML", "a.xrdml", xrdml("100 121 144 81", "\n"), four},
        {"XRDML, tabs and CRLF", "a.xrdml", xrdml("100\t121 144\t81", "\r\n"), four},
        {"CSV", "a.csv", csv_head + "10.00,100\n10.02,121\n10.04,144\n10.06,81\n", four},
        {"CSV, CRLF", "a.csv",
         std::regex_replace(csv_head + "10.00,100\n10.02,121\n10.04,144\n10.06,81\n",
                            std::regex("\n"), "\r\n"),
         four},
        {"CSV, blanks", "a.csv", csv_head + "10.00 100\n10.02 121\n10.04 144\n10.06 81\n", four},
        {"CSV, blanks after commas", "a.csv",
         csv_head + "10.00, 100\n10.02, 121\n10.04, 144\n10.06, 81\n", four},
        {"CSV, three columns", "a.csv",
         csv_head + "10.00,100,1\n10.02,121,1\n10.04,144,1\n10.06,81,1\n", four},
        // The older plotter made a point (0, 0) of each line a CSV scan lacks.
        {"CSV cut short", "a.csv", csv_head + "10.00,100\n10.02,121\n10.04,144\n", three},
        {"CSV, a word after the points", "a.csv",
         csv_head + "10.00,100\n10.02,121\n10.04,144\nend of scan\n", three},
        {"CSV, a line after the points", "a.csv",
         csv_head + "10.00,100\n10.02,121\n10.04,144\n10.06,81\n10.08,99\n", four},
        // A line of blanks ended the points silently in every reader: no point and no end.
        {"CSV, a blank line among the points", "a.csv",
         csv_head + "10.00,100\n10.02,121\n\n10.04,144\n10.06,81\n", four},
        {"CSV, blank lines before the last point and at the end", "a.csv",
         csv_head + "10.00,100\n10.02,121\n10.04,144\n\n\n10.06,81\n\n\n", four},
        {"CSV, a line of blanks and tabs", "a.csv",
         csv_head + "10.00,100\n \t \n10.02,121\n10.04,144\n10.06,81\n", four},
        {"CSV, empty rows of commas", "a.csv",
         csv_head + "10.00,100\n,\n10.02,121\n , \n10.04,144\n10.06,81\n,,\n", four},
        {"CSV, blank lines among the points, CRLF", "a.csv",
         std::regex_replace(csv_head + "10.00,100\n\n10.02,121\n \n10.04,144\n10.06,81\n",
                            std::regex("\n"), "\r\n"),
         four},
        {"CSV cut short after a blank line", "a.csv",
         csv_head + "10.00,100\n\n10.02,121\n10.04,144\n\n", three},
        {"UDF", "a.udf", udf_head + "     100,     121,     144,      81/\n", four},
        // A range whose end is not on the grid of steps: the counts up to the block's closing
        // "/" are the points. Rounded up or down, the count of the range lost the last point
        // (the library, kstr) or made one of no counts past it (the older plotter).
        {"UDF, range ending short of the last point", "a.udf",
         udf_range("10.0000,10.0540") + "     100,     121,     144,      81/\n", four},
        {"UDF, range ending past the last point", "a.udf",
         udf_range("10.0000,10.0750") + "     100,     121,     144,      81/\n", four},
        {"UDF, range ending short of the last point, a full last line", "a.udf",
         udf_range("10.0000,10.1340") + eight + "\n", eight_points},
        {"UDF, range ending past the last point, a full last line", "a.udf",
         udf_range("10.0000,10.1540") + eight + "\n", eight_points},
        {"UDF, CRLF", "a.udf",
         std::regex_replace(udf_head + "     100,     121,     144,      81/\n", std::regex("\n"),
                            "\r\n"),
         four},
        {"JCP, CRLF", "a.jcp",
         std::regex_replace(jcp_head +
                                "    10000     100.000    121.000    144.000     81.000\n## END=\n",
                            std::regex("\n"), "\r\n"),
         four},
        {"JCP", "a.jcp",
         jcp_head + "    10000     100.000    121.000    144.000     81.000\n## END=\n", four},
    };
    Engine_Reader engine;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        expect_points(library(c.name, c.text, "PANALYTICAL"), c.points, "library");
        expect_points(engine.points(c.name, c.text, 13), c.points, "kstr");
        expect_points(older_plotter(c.name, c.text, 13), c.points, "older plotter");
    }
}

// One format, its name in each reader: the library's mode, kstr's instrument code and the older
// plotter's format number.
struct Format {
    const char *what, *file, *mode;
    int instr, curvista;
};

// Neutron and laboratory step scans: steps from the header, counts and sigmas from the file (or
// the root of the counts, or the normalised deviation of a variable counting time).
TEST_F(Same_Points, StepScansGiveTheSamePointsInEveryReader) {
    struct Case {
        Format format;
        std::string text;
        Expected points;
    };
    // Twenty points from 10 by 0.1 degrees, counts (10 + i)^2, sigmas (10 + i)/2.
    Expected twenty;
    std::string counts, sigmas;
    for (int i = 1; i <= 20; ++i) {
        twenty.x.push_back(10.0f + 0.1f * static_cast<float>(i - 1));
        twenty.y.push_back(static_cast<float>((10 + i) * (10 + i)));
        twenty.sigma.push_back(0.5f * static_cast<float>(10 + i));
        counts += lkrn_runtime::write_fmt("(F8.0)", {twenty.y.back()});
        sigmas += lkrn_runtime::write_fmt("(F8.1)", {twenty.sigma.back()});
        if (i % 10 == 0) {
            counts += "\n";
            sigmas += "\n";
        }
    }
    const Format dmc{"DMC", "a.dat", "DMC", 8, 8};
    const Format variable{"variable time", "a.dat", "TIMEVARIABLE", 11, 10};
    // Times 1, 2, 4, 2, 1 s: a mean of 2 s, counts made 2/t times theirs, sigmas 2/t sqrt(C).
    const std::string times = "    1.       100    2.       400    4.       900"
                              "    2.       144    1.       256\n";
    const Expected normalised{{10.0f, 10.1f, 10.2f, 10.3f, 10.4f},
                              {200, 400, 450, 144, 512},
                              {20, 20, 15, 12, 32},
                              std::nullopt};
    const Format free{"free step scan", "a.dat", "DEFAULT", 0, 2};
    const Format counters{"counters", "a.dat", "R5KOLD", 1, 3};
    // Twelve points from 10 by 0.1 degrees, counts (10 + i)^2.
    const Expected twelve{std::vector<float>(twenty.x.begin(), twenty.x.begin() + 12),
                          std::vector<float>(twenty.y.begin(), twenty.y.begin() + 12),
                          {11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22},
                          std::nullopt};
    const std::string twelve_counts = " 121 144 169 196 225 256\n 289 324 361 400 441 484\n";
    // Counts shared among 4, 1, 1, 1 and 4 counters: a variance of counts/counters.
    const Expected five_counters{{10.0f, 10.1f, 10.2f, 10.3f, 10.4f},
                                 {100, 121, 144, 81, 64},
                                 {5, 11, 12, 9, 4},
                                 std::nullopt};
    const Case cases[] = {
        {free, "Free step scan\n  10.0  0.1  11.1\n" + twelve_counts, twelve},
        {free,
         "Free step scan\r\n  10.0\t0.1\t11.1\r\n" +
             std::regex_replace(twelve_counts, std::regex("\n"), "\r\n"),
         twelve},
        {free,
         "Free step scan\n  10.0  0.1  11.1\n" +
             std::regex_replace(twelve_counts, std::regex(" "), "\t"),
         twelve},
        {counters, "  10.0  0.1  10.4\n 4   100 1   121 1   144 1    81 4    64\n", five_counters},
        {dmc,
         "DMC test scan\nlambda=  2.4500, T= 1.5\n  10.000   0.100  11.900\n" + counts + sigmas,
         twenty},
        {dmc,
         "DMC test scan\r\nlambda=  2.4500, T= 1.5\r\n  10.000\t0.100\t11.900\r\n" +
             std::regex_replace(counts + sigmas, std::regex("\n"), "\r\n"),
         twenty},
        {variable, "Variable time\nline 2\nline 3\nline 4\n  10.0  0.1  10.4\n" + times,
         normalised},
        {variable,
         "Variable time\r\nline 2\r\nline 3\r\nline 4\r\n  10.0\t0.1\t10.4\r\n" +
             std::regex_replace(times, std::regex("\n"), "\r\n"),
         normalised},
    };
    Engine_Reader engine;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.format.what) + ": " + c.text);
        if (c.format.mode)
            expect_points(library(c.format.file, c.text, c.format.mode), c.points, "library");
        expect_points(engine.points(c.format.file, c.text, c.format.instr), c.points, "kstr");
        expect_points(older_plotter(c.format.file, c.text, c.format.curvista), c.points,
                      "older plotter");
    }
}

// Points of x, y and sigma, one a line, and GSAS banks of constant step. A blank line ends the
// older plotter's points, as its free format wants.
TEST_F(Same_Points, PointFilesGiveTheSamePointsInEveryReader) {
    struct Case {
        Format format;
        std::string text;
        Expected points;
    };
    const Format xye{"x y sigma", "a.xye", "XYSIGMA", 10, 1};
    const Format gsas{"GSAS", "a.gsas", "GSAS", 12, 11};
    const Expected four{
        {10.0f, 10.02f, 10.04f, 10.06f}, {100, 121, 144, 81}, {5, 5.5f, 6, 4.5f}, std::nullopt};
    const Expected four_roots{
        {10.0f, 10.02f, 10.04f, 10.06f}, {100, 121, 144, 81}, {10, 11, 12, 9}, std::nullopt};
    const Expected three{{10.0f, 10.02f, 10.04f}, {100, 121, 144}, {5, 5.5f, 6}, std::nullopt};
    const Expected three_roots{
        {10.0f, 10.02f, 10.04f}, {100, 121, 144}, {10, 11, 12}, std::nullopt};
    const std::string points = "10.00 100 5\n10.02 121 5.5\n10.04 144 6\n10.06 81 4.5\n";
    const Case cases[] = {
        {xye, points, four},
        {xye, "# a comment\n" + points, four},
        {xye, std::regex_replace(points, std::regex(" "), "\t"), four},
        {xye, std::regex_replace(points, std::regex("\n"), "\r\n"), four},
        {xye, "! a comment\n" + points, four},
        {xye, points + "\n", four},
        {xye, "10.00 100\n10.02 121\n10.04 144\n10.06 81\n", four_roots},
        {xye,
         "  10.00   100   5  \n  10.02   121   5.5  \n  10.04   144   6  \n  10.06   81   4.5  \n",
         four},
        {gsas,
         "GSAS test scan\nBANK 1 4 1 CONST 1000.00 2.00 0 0 ESD\n"
         "    100.      5.    121.     5.5    144.      6.     81.     4.5\n",
         four},
        {gsas,
         "GSAS test scan\nInstrument parameter file: x.prm\n# a comment\nBANK 1 4 1 CONST 1000 2 0 "
         "0 ESD\n"
         "    100.      5.    121.     5.5    144.      6.     81.     4.5\n",
         four},
        {gsas,
         "GSAS test scan\nBANK 1 4 1 CONST 1000 2 0 0 ESD\n"
         "    100.      5.    121.     5.5    144.      6.     81.     4.5\n",
         four},
        {gsas,
         "GSAS test scan\nBANK 1 4 1 CONST 1000 2 0 0 STD\n     100     121     144      81\n",
         four_roots},
        {gsas,
         "GSAS test scan\r\nBANK 1 4 1 CONST 1000 2 0 0 STD\r\n     100     121     144      "
         "81\r\n",
         four_roots},
        // A bank cut short keeps the points it holds: the older plotter read the blank fields
        // of its last record as points of no counts.
        {gsas, "GSAS test scan\nBANK 1 4 1 CONST 1000 2 0 0 STD\n     100     121     144\n",
         three_roots},
        {gsas,
         "GSAS test scan\nBANK 1 4 1 CONST 1000 2 0 0 ESD\n"
         "    100.      5.    121.     5.5    144.      6.\n",
         three},
        {gsas,
         "GSAS test scan\nBANK 1 14 1 CONST 1000 2 0 0 STD\n"
         "     100     121     144     100     121     144     100     121     144     100\n"
         "     121     144\n",
         {{10.0f, 10.02f, 10.04f, 10.06f, 10.08f, 10.1f, 10.12f, 10.14f, 10.16f, 10.18f, 10.2f,
           10.22f},
          {100, 121, 144, 100, 121, 144, 100, 121, 144, 100, 121, 144},
          {10, 11, 12, 10, 11, 12, 10, 11, 12, 10, 11, 12},
          std::nullopt}},
    };
    Engine_Reader engine;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.format.what) + ": " + c.text);
        expect_points(library(c.format.file, c.text, c.format.mode), c.points, "library");
        expect_points(engine.points(c.format.file, c.text, c.format.instr), c.points, "kstr");
        expect_points(older_plotter(c.format.file, c.text, c.format.curvista), c.points,
                      "older plotter");
    }
}

} // namespace
namespace {

// A file whose data give no point, or fewer than its header fixes, is refused by every reader:
// the library and the older plotter took a UXD scan whose first count line does not read for a
// scan of no points, read well.
TEST_F(Same_Points, ScansWithoutPointsAreRefusedByEveryReader) {
    struct Case {
        Format format;
        std::string text;
    };
    const Format uxd{"UXD", "a.uxd", "SOCABIM", 9, 9};
    const Format udf{"UDF", "a.udf", "PANALYTICAL", 13, 13};
    const std::string udf_head = "SampleIdent,Quartz ,/\nLabdaAlpha1,          1.54060,/\n"
                                 "DataAngleRange,10.0000,10.0600,/\nScanStepSize,0.0200,/\n"
                                 "RawScan\n";
    const std::string head = "_START=10.0\n_STEPSIZE=0.02\n_WL1=1.5406\n";
    const Case cases[] = {
        {uxd, head + "_COUNTS\n 100 121 X 81\n"},
        {uxd, head + "_COUNTS\nno counts\n 100 121 144 81\n"},
        // A UDF scan of fewer counts than its range: the older plotter took those it lacks for
        // zeros.
        {udf, udf_head + "     100,     121,     144,/\n"},
        {udf, udf_head},
        {uxd, head + "_2THETACOUNTS\n10.00\tx\n10.02\t121\n"},
        // A damaged line among the counts: the scan ended at it, the counts after it lost
        // without a word.
        {uxd, head + "_COUNTS\n 100 121\n 1x4 81\n 55 66\n"},
        {uxd, head + "_COUNTS\n 100 121\n counts lost\n\n 55 66\n"},
        {uxd, head + "_2THETACOUNTS\n10.00 100\n10.02 1x1\n10.04 144\n"},
        {uxd, head + "_2THETACOUNTS\n10.00\t100\n10.02\t1x1\n10.04\t144\n"},
        {uxd, head + "_2THETACOUNTS\n10.00;100\n10.02;1x1\n \n10.04;144\n"},
        {uxd, head + "_COUNTS\n100;121;144\n81;6x;49\n36;25;16\n"},
    };
    Engine_Reader engine;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.format.what) + ": " + c.text);
        const Read_Points lib = library(c.format.file, c.text, c.format.mode);
        EXPECT_NE(lib.failure, "") << lib.y.size() << " points";
        const Read_Points run = engine.points(c.format.file, c.text, c.format.instr);
        EXPECT_NE(run.failure, "") << run.y.size() << " points";
        const Read_Points old = older_plotter(c.format.file, c.text, c.format.curvista);
        EXPECT_NE(old.failure, "") << old.y.size() << " points";
    }
}

} // namespace
namespace {

// The PbSO4 X-ray round robin as laboratory programs and instruments export it: every reader of
// each export gives its points, those of GSAS-II's conversion of the GSAS file (6000 points from
// 10 by 0.025 degrees; the exports hold the 6001st, at 160). The older plotter began the UXD
// exports that give their start as _2THETA at 0 degrees.
TEST_F(Same_Points, ThePbso4ExportsGiveTheRoundRobinPointsInEveryReader) {
    std::vector<float> x, y, sigma;
    {
        std::ifstream in(std::string(LATKERN_TEST_DATA) + "/diffraction_patterns/PBSO4_XRA.xye");
        float a = 0, b = 0, c = 0;
        for (std::string line; std::getline(in, line);)
            if (line[0] != '#' && std::sscanf(line.c_str(), "%f %f %f", &a, &b, &c) == 3) {
                x.push_back(a);
                y.push_back(b);
                sigma.push_back(c);
            }
    }
    ASSERT_EQ(x.size(), 6000u);
    struct Export {
        Format format;
        std::size_t points;
    };
    const Export exports[] = {
        {{"UXD counts", "pbso4_counts.uxd", "SOCABIM", 9, 9}, 6001},
        {{"UXD angle column, blanks", "pbso4_2thetacounts_blank.uxd", "SOCABIM", 9, 9}, 6001},
        {{"UXD angle column, ;", "pbso4_2thetacounts_semi.uxd", "SOCABIM", 9, 9}, 6001},
        {{"UXD angle column, tabs", "pbso4_2thetacounts_tab.uxd", "SOCABIM", 9, 9}, 6001},
        {{"CSV", "pbso4.csv", "PANALYTICAL", 13, 13}, 6001},
        {{"UDF", "pbso4.udf", "PANALYTICAL", 13, 13}, 6001},
        {{"JCP", "pbso4.jcp", "PANALYTICAL", 13, 13}, 6001},
        // The library wants the four wavelength lines of the K-alpha doublet this file lacks.
        {{"XRDML", "pbso4_one_scan.xrdml", nullptr, 13, 13}, 6001},
        {{"two-axis layout", "pbso4_layout3.dat", "R5M", 3, 4}, 6001},
        // The line before the end marker is not used: it holds the 6001st count.
        {{"marker layout", "pbso4_layout6.dat", "R5K", 6, 7}, 6000},
    };
    Engine_Reader engine;
    for (const auto &[f, points] : exports) {
        SCOPED_TRACE(f.what);
        std::ifstream in(std::string(LATKERN_TEST_DATA) + "/data_files/instrument/" + f.file,
                         std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        std::vector<Read_Points> read;
        if (f.mode)
            read.push_back(library(f.file, text, f.mode));
        read.push_back(engine.points(f.file, text, f.instr));
        read.push_back(older_plotter(f.file, text, f.curvista, 7000));
        for (const Read_Points &r : read) {
            SCOPED_TRACE(&r == &read.back()              ? "older plotter"
                         : &r == &read.front() && f.mode ? "library"
                                                         : "kstr");
            ASSERT_EQ(r.failure, "");
            ASSERT_EQ(r.y.size(), points);
            for (std::size_t i = 0; i < std::min(points, x.size()); ++i) {
                ASSERT_NEAR(r.x[i], x[i], 1e-4f) << i;
                ASSERT_EQ(r.y[i], y[i]) << i;
                ASSERT_NEAR(r.sigma[i], sigma[i], 1e-4f) << i;
            }
            if (points > x.size())
                EXPECT_NEAR(r.x[6000], 160.0f, 1e-4f);
        }
    }
}

} // namespace
namespace {

// A JCP data line short of the points its place in the count asks, or with a blank field among
// them, is refused at its line by every reader: each read the blank fields of the fixed layout
// as points of no counts (or at an angle of 0). A last line short of fields past the count is a
// line as the exports write it (the PbSO4 export ends on one value).
TEST_F(Same_Points, JcpLinesShortOfTheirPointsAreRefusedAtTheirLine) {
    const std::string head = "## TITLE= Quartz\n##$WAVELENGTH ALPHA1= 1.5406\n## FIRSTX= 10.000\n"
                             "## LASTX= 10.220\n## DELTAX= 0.02\n## NPOINTS= 12\n"
                             "## XYDATA= X++<Y..Y>\n";
    const std::string first = "    10000     100.000    121.000    144.000     81.000     64.000\n";
    const std::string second =
        "    10100     100.000    121.000    144.000     81.000     64.000\n";
    struct Case {
        const char *what;
        std::string data;
        int line, point; // point 0: the line does not read at all
    };
    const Case cases[] = {
        {"last line short of a point", first + second + "    10200     100.000\n", 10, 12},
        {"last line without counts", first + second + "    10200\n", 10, 11},
        {"middle line short",
         first + "    10100     100.000    121.000\n    10200     100.000    121.000\n", 9, 8},
        {"blank field in a line",
         first + "    10100     100.000               144.000     81.000     64.000\n" +
             "    10200     100.000    121.000\n",
         9, 7},
        {"blank angle",
         first + "              100.000    121.000    144.000     81.000     64.000\n" +
             "    10200     100.000    121.000\n",
         9, 6},
        {"data cut before the end", first + second, 10, 0},
    };
    Engine_Reader engine;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = head + c.data + "## END=\n";
        const std::string line = std::to_string(c.line);
        const std::string point = "no value for point " + std::to_string(c.point);
        // The library's message is cut at its 150 characters, before the line in this folder.
        const Read_Points lib = library("a.jcp", text, "PANALYTICAL");
        EXPECT_NE(lib.failure, "");
        const Read_Points run = engine.points("scan.jcp", text, 13);
        EXPECT_NE(run.failure.find("scan.jcp at line " + line), std::string::npos) << run.failure;
        const Read_Points old = older_plotter("a.jcp", text, 13);
        EXPECT_NE(old.failure.find(" at line " + line), std::string::npos) << old.failure;
        if (c.point > 0) {
            EXPECT_NE(lib.failure.find(point), std::string::npos) << lib.failure;
            EXPECT_NE(run.failure.find(point), std::string::npos) << run.failure;
            EXPECT_NE(old.failure.find("No value for point " + std::to_string(c.point)),
                      std::string::npos)
                << old.failure;
        }
    }
}

} // namespace
namespace {

// FXYE banks (x, y, sigma a line, x in hundredths of a degree), read by kstr and the older
// plotter: a bank cut short keeps the points it holds in both, before the end of the file, the
// next bank or that bank's "#" heading. The older plotter refused the bank a point short.
TEST_F(Same_Points, FxyeBanksGiveTheSamePointsInKstrAndTheOlderPlotter) {
    const std::string bank = "GSAS test scan\nBANK 1 4 4 CONST 1000 2 0 0 FXYE\n";
    const std::string points = " 1000 100 5\n 1002 121 5.5\n 1004 144 6\n";
    const std::string next = "BANK 2 2 2 CONST 2000 2 0 0 FXYE\n 2000 64 4\n 2002 49 3.5\n";
    const Expected four{
        {10.0f, 10.02f, 10.04f, 10.06f}, {100, 121, 144, 81}, {5, 5.5f, 6, 4.5f}, std::nullopt};
    const Expected three{{10.0f, 10.02f, 10.04f}, {100, 121, 144}, {5, 5.5f, 6}, std::nullopt};
    struct Case {
        const char *what;
        std::string text;
        Expected points;
        int banks = 1;
    };
    const Case cases[] = {
        {"whole bank", bank + points + " 1006 81 4.5\n", four},
        {"cut short", bank + points, three},
        {"cut short before the next bank", bank + points + next, three, 2},
        {"cut short before the next bank's heading",
         bank + points + "# Data for spectrum :2\n" + next, three, 2},
    };
    Engine_Reader engine;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        expect_points(engine.points("a.gsas", c.text, 12), c.points, "kstr");
        Read_Points old = older_plotter("a.gsas", c.text, 11);
        // The older plotter's one sigma column holds the last bank's sigmas; the next bank
        // is read whole after the first.
        if (c.banks > 1) {
            old.sigma.resize(c.points.sigma.size());
            for (std::size_t i = 0; i < old.sigma.size(); ++i)
                old.sigma[i] = c.points.sigma[i];
            EXPECT_EQ(cp::NPAT, 2);
            EXPECT_EQ(cp::nombre_de_points(2), 2);
            EXPECT_FLOAT_EQ(cp::sigY(2, 1), 3.5f);
        }
        expect_points(old, c.points, "older plotter");
    }
}

} // namespace
