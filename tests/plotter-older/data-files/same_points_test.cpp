// One pattern file, every reader of its format: the library's (the plotter's too), kstr's and
// the older plotter's give the same steps, counts, sigmas and wavelength, each checked against
// the points written out by hand.
#include <cmath>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "library/diffraction_patterns/diffraction_patterns.h"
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

    Read_Points older_plotter(const std::string &name, const std::string &text, int format) {
        store(15, 200, false);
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
// their variance of 0, the others take 1. kstr ends its counts at a blank line and takes the
// first value of a line of two without angle column, as its layout rules want.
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
         four, false},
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
        {"a second range after the first",
         head + "_COUNTS\n 100 121 144 81\n; (Data for Range number 2)\n_START=30\n_COUNTS\n 5\n",
         four},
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
    struct Case {
        const char *what, *name;
        std::string text;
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
    const std::string jcp_head = "## TITLE= Quartz\n## JCAMP-DX= 4.24\n"
                                 "##$WAVELENGTH ALPHA1= 1.5406\n##$WAVELENGTH ALPHA2= 1.5444\n"
                                 "##$INTENSITY RATIO ALPHA2/ALPHA1= 0.5\n## FIRSTX= 10.000\n"
                                 "## LASTX= 10.060\n## DELTAX= 0.02\n## NPOINTS= 4\n"
                                 "## XYDATA= X++<Y..Y>\n";
    const Case cases[] = {
        {"XRDML", "a.xrdml", xrdml("100 121 144 81", "\n")},
        {"XRDML, tabs and CRLF", "a.xrdml", xrdml("100\t121 144\t81", "\r\n")},
        {"CSV", "a.csv", csv_head + "10.00,100\n10.02,121\n10.04,144\n10.06,81\n"},
        {"CSV, CRLF", "a.csv",
         std::regex_replace(csv_head + "10.00,100\n10.02,121\n10.04,144\n10.06,81\n",
                            std::regex("\n"), "\r\n")},
        {"UDF", "a.udf", udf_head + "     100,     121,     144,      81/\n"},
        {"JCP", "a.jcp",
         jcp_head + "    10000     100.000    121.000    144.000     81.000\n## END=\n"},
    };
    const Expected four{
        {10.0f, 10.02f, 10.04f, 10.06f}, {100, 121, 144, 81}, {10, 11, 12, 9}, std::nullopt};
    Engine_Reader engine;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        expect_points(library(c.name, c.text, "PANALYTICAL"), four, "library");
        expect_points(engine.points(c.name, c.text, 13), four, "kstr");
        expect_points(older_plotter(c.name, c.text, 13), four, "older plotter");
    }
}

} // namespace
