// The integrated-intensity pattern block: the files and ranges, the spectrum
// histogram read from its file (and refused when empty or beyond MaxPOINT),
// the control-file histogram, the absorption and detector-efficiency models.
#include <fstream>
#include <string>
#include <vector>

#include "engine/model/integrated_intensity_tables.h"
#include "engine/model/restraint_tables.h"
#include "engine/model/results_state.h"
#include "engine/setup/integrated_pattern_report.h"
#include "setup_test_support.h"

namespace {

namespace t = lkrn_engine_tables;
namespace rs = lkrn_results_state;
namespace it = lkrn_integrated_tables;
using lkrn_run_setup::Integrated_Pattern_Report;

// Fixture with two intensity files and every model selector at 0, the constant choice. Each test
// changes only the selectors it is about, so the first eight listing lines (indices 0 to 7) stay
// the same and the spectrum text starts at index 8.
class Integrated_Report : public lkrn_test::Setup_Test {
protected:
    void SetUp() override {
        // The 150 is the number of rows of BK and the limit quoted in the refusal message below.
        prepare(150, 1);
        it::Reset_Integrated_Tables();
        t::Laue_Sets[0] = 2;
        // The blanks after the first name are deliberate: the listing must show the name without
        // them.
        t::Intensity_File_Names[0] = {"set1.int  ", "set2.int"};
        t::Thmin[0] = 0.05f;
        t::Thmax[0] = 0.8f;
        t::SinTL_Step[0] = 0.002f;
        rs::Inc_Spect[0] = 0;
        rs::Abs_Model[0] = 0;
        rs::Det_Eff[0] = 0;
    }
};

TEST_F(Integrated_Report, FilesRangeAndConstantModels) {
    Integrated_Pattern_Report(1);
    const std::vector<std::string> expect{
        "",
        " => Number of Integrated intensity files to be read:    2",
        "      -> File #   1:set1.int",
        "      -> File #   2:set2.int",
        "",
        " => Calculated intensities to be generated in the sinTheta/Lambda range:   0.05000  "
        "0.80000 reciprocal angstroms",
        " => The width for indexing is Delta(sinTheta/Lambda):   0.00200 reciprocal angstroms",
        "",
        " => Incident spectrum assumed to be constant and equal to 1.0 for all wavelegths",
        "",
        " => No absorption correction (Transmission factor A=1)",
        "",
        " => No Efficiency correction (just use 1/cos(Nu))"};
    // The whole listing is compared, so the blank separator lines and the order of spectrum,
    // absorption and efficiency count too.
    EXPECT_EQ(out(), expect);
}

TEST_F(Integrated_Report, SpectrumHistogramFromFile) {
    {
        // The inner scope closes the stream, which puts the text on disk before the report opens
        // the file.
        std::ofstream f("flux.dat");
        f << "TITLE flux of the beam\nXY two columns\n! a comment\n";
        // Point i has wavelength 0.5 + 0.01 i and flux 10 i, hence a range of 0.51 to 1.50 and a
        // flux that identifies its row.
        for (int i = 1; i <= 100; ++i) {
            f << "   " << 0.5 + 0.01 * i << " " << 10 * i << "\n";
            if (i == 50)
                f << "  not a number\n"; // skipped, not counted
        }
    }
    t::Flux_Histogram_File[0] = "flux.dat";
    rs::Inc_Spect[0] = 2;
    rs::Abs_Model[0] = 3; // writes nothing
    rs::Det_Eff[0] = 5;   // writes nothing
    Integrated_Pattern_Report(1);
    EXPECT_EQ(it::Hist_Points[0], 100);
    EXPECT_FLOAT_EQ(t::Lambda_min[0], 0.51f);
    EXPECT_FLOAT_EQ(t::Lambda_max[0], 1.5f);
    // The normalisation wavelength is the middle of the range: (0.51 + 1.50) / 2 = 1.005.
    EXPECT_FLOAT_EQ(t::Lambda_norm[0], 1.005f);
    // Row 51 holds the first point after the unreadable line, 10 * 51 = 510; had that line taken a
    // row, the flux of point 50 or a gap would show up here.
    EXPECT_EQ(BK(51), 510.0f);
    const auto l = out();
    // Eight common lines and three for the histogram; the absorption and efficiency selectors set
    // above add none.
    ASSERT_EQ(l.size(), 11u);
    EXPECT_EQ(l[8], " => Modelling of incident spectrum with FIXED Histogram");
    EXPECT_EQ(l[9], "    The histogram is stored in file: flux.dat");
    EXPECT_EQ(l[10], "    It contains   100 points between Lambda_min =   0.51000 and lambda_max ="
                     "   1.50000 angstroms");

    // Refused: no point, and more points than the rows of BK (150 here).
    std::ofstream("empty.dat") << "TIT nothing\n! only comments\n";
    t::Flux_Histogram_File[0] = "empty.dat";
    // The lambda captures nothing, so the file name travels through the global table; stop_of
    // hands back the text of the stop.
    EXPECT_EQ(stop_of([] { Integrated_Pattern_Report(1); }),
              " => The histogram file empty.dat holds no point");
    {
        std::ofstream f("long.dat");
        // 151 points are one more than BK can hold, the smallest count that has to be refused.
        for (int i = 1; i <= 151; ++i)
            f << i << " 1\n";
    }
    t::Flux_Histogram_File[0] = "long.dat";
    EXPECT_EQ(stop_of([] { Integrated_Pattern_Report(1); }),
              " => Histogram file long.dat holds more than 150 points (MaxPOINT)");
}

TEST_F(Integrated_Report, TableSpectrumChebychevAndEfficiency) {
    rs::Inc_Spect[0] = 5;
    // Five table points: wavelengths 0.4 to 2.0 come from the background positions, fluxes 100 to
    // 500 and codes 11 to 55 from the global slots 41 to 45.
    for (int i = 1; i <= 5; ++i) {
        t::Background_Position[0][static_cast<std::size_t>(i - 1)] = 0.4f * i;
        t::Pattern_Globals.value(1, 40 + i) = 100.0f * i;
        t::Pattern_Globals.code(1, 40 + i) = 11.0f * i;
    }
    rs::Det_Eff[0] = 1;
    t::Job[0] = 1;
    Integrated_Pattern_Report(1);
    auto l = out();
    EXPECT_EQ(l.at(8), "=> Histogram coefficients for interpolating the incident spectrum ");
    EXPECT_EQ(l.at(9), "    Wavelength       Flux             Code ");
    EXPECT_EQ(l.at(10), "        0.40000      100.00000          11.00");
    // The table takes one line per point from index 10, so index 14 is the fifth: 0.4 * 5 = 2.0,
    // 100 * 5 = 500 and 11 * 5 = 55.
    EXPECT_EQ(l.at(14), "        2.00000      500.00000          55.00");
    EXPECT_FLOAT_EQ(t::Lambda_min[0], 0.4f);
    EXPECT_FLOAT_EQ(t::Lambda_max[0], 2.0f);
    // Here the range comes from the table's first and last wavelengths, and its middle is (0.4 +
    // 2.0) / 2 = 1.2.
    EXPECT_FLOAT_EQ(t::Lambda_norm[0], 1.2f);
    EXPECT_FALSE(has(l, " -> The First coefficient is the synchrotron polarisation: rho "));
    EXPECT_EQ(l.back(), "        0.00        0.00        0.00        0.00        0.00        0.00");

    // The exponential of Chebychev polynomials keeps the range of the file.
    open_listing();
    // Det_Eff is still 1 from the first half; only the spectrum model, the range and the job
    // change.
    rs::Inc_Spect[0] = 1;
    t::Lambda_min[0] = 0.3f;
    t::Lambda_max[0] = 3.0f;
    // The middle of 0.3 and 3.0 would be 1.65, so a printed 1.00000 shows that the given value is
    // used and not recomputed.
    t::Lambda_norm[0] = 1.0f;
    t::Job[0] = 2;
    Integrated_Pattern_Report(1);
    l = out();
    EXPECT_EQ(l.at(10), "             0.30000             3.00000             1.00000");
    EXPECT_EQ(l.at(11), " -> Chebychev coefficients and refinement codes:  ");
    // Six fields of twelve characters make a full line of 72.
    EXPECT_EQ(l.at(12).size(), 72u);
    EXPECT_TRUE(has(l, " -> The First coefficient is the synchrotron polarisation: rho "));
    EXPECT_FLOAT_EQ(t::Lambda_min[0], 0.3f);
}

} // namespace
