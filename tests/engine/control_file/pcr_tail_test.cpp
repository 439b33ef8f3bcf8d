// The additional scattering factors of the pattern block, the tail of the file
// with its plot range, and the writer's Aut rule that looks at the phases.
#include "engine/control_file/pcr_header.h"
#include "engine/control_file/pcr_ranges.h"

#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_globals.h"
#include "library/runtime/text_units.h"
#include "tests/engine/control_file/pcr_test_support.h"

namespace t = lkrn_engine_tables;
namespace rt = lkrn_runtime;
using lkrn_test::Head_Read_To_End;
using lkrn_test::Pcr_Test;

namespace {

const char *Tail_Flags = "   0   0   1   0   1   0   0   0   0   0   0   0   0   0   0   0   0\n";
const char *Tail_Wave = "1.54 1.54 0.5 40 8 0 0 0 0 0\n";
const char *Cycle = " 15 0.1 1.0 1.0 1.0 1.0 10.0 0.02 120.0 0 0\n";
// A phase without atoms and its Npr 7 parameter lines.
const char *Phase = "a phase\n   0   0   0 0.0 0.0 1.0   0   0   0   0   0    0.000   0   7   0\n"
                    "P 1\n 1.0 0 0 0 0 0 0\n 0 0 0 0 0 0\n 0.1 0 0 0 0 0 0 0\n 0 0 0 0 0 0 0\n"
                    " 5 5 5 90 90 90\n 0 0 0 0 0 0\n 0 0 0 0 0 0 0 0\n 0 0 0 0 0 0 0 0\n";

std::string tail_file(int nsc, int job, const std::string &factors, const std::string &tail = "") {
    return "title\n" +
           rt::write_fmt("(19i4)", {job, 7, 1, 0, 0, nsc, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}) +
           "\n" + Tail_Flags + Tail_Wave + Cycle + factors + lkrn_test::Parameter_Lines + tail;
}

std::string written_factors() {
    rt::open_text_unit(40);
    lkrn_pcr_ranges::Write_Pcr_Scattering_Factors(40);
    auto text = rt::unit_text(40).value_or("");
    rt::close_unit(40);
    return text;
}

} // namespace

TEST_F(Pcr_Test, TabulatedScatteringFactors) {
    const std::string three = "Fe3 0.0 0.0 0\n 0.0 26.0\n 0.5 20.0\n 1.0 15.0\n -100.0 0\n";
    EXPECT_EQ(read(tail_file(-1, 0, three)), 100);
    EXPECT_EQ(last_message(), Head_Read_To_End);
    const auto &e = t::Form_Factor_Tables[0][0];
    EXPECT_EQ(e.Sf_Name, "fe3"); // kind 0 outside Job 1 and 3 goes on, in lower case
    EXPECT_EQ(e.count, 3);
    EXPECT_EQ(e.f[2], 15.0f);
    EXPECT_EQ(written_factors(), "! Additional scattering factors for Pattern#  1\n"
                                 "fe3     0.00000    0.00000   0\n"
                                 "   0.000     26.00000\n"
                                 "   0.500     20.00000\n"
                                 "   1.000     15.00000\n"
                                 "  -100.0\n");
    rt::close_unit(1);
    // Kind 2 is complete with its first line and is written without pairs.
    EXPECT_EQ(read(tail_file(-1, 0, "Ni 1.03 0.0 2\n")), 100);
    EXPECT_EQ(last_message(), Head_Read_To_End);
    EXPECT_EQ(written_factors(), "! Additional scattering factors for Pattern#  1\n"
                                 "Ni      1.03000    0.00000   2\n");
    rt::close_unit(1);
    // Sixty pairs and the terminator are read; a 61st pair is refused.
    std::string pairs;
    for (int k = 0; k < 60; ++k)
        pairs += " 0.1 1.0\n";
    EXPECT_EQ(read(tail_file(-1, 0, "X 0 0 1\n" + pairs + " -100 0\n")), 100);
    EXPECT_EQ(last_message(), Head_Read_To_End);
    EXPECT_EQ(t::Form_Factor_Tables[0][0].count, 60);
    rt::close_unit(1);
    EXPECT_EQ(read(tail_file(-1, 0, "X 0 0 1\n" + pairs + " 0.1 1.0\n -100 0\n")), 100);
    EXPECT_EQ(messages().at(0),
              " => Pattern#  1: scattering factor entry  1 has more than 60 tabulated pairs");
    rt::close_unit(1);
    EXPECT_EQ(read(tail_file(17, 0, "")), 100);
    EXPECT_EQ(last_message(),
              " => Pattern#  1: Nsc = 17, more than 16 additional scattering factors");
}

TEST_F(Pcr_Test, CoefficientScatteringFactors) {
    // Value pairs (third value 0) come before the nine coefficients; both are written back.
    const std::string entry = "Mn 0 0 1\n 0.1 2.0 0 0 0 0 0 0 0\n 0.2 3.0 0 0 0 0 0 0 0\n"
                              " 1 2 3 4 5 6 7 8 9\n";
    EXPECT_EQ(read(tail_file(1, 0, entry)), 100);
    EXPECT_EQ(last_message(), Head_Read_To_End);
    const auto &e = t::Form_Factor_Tables[0][0];
    EXPECT_EQ(e.value_pairs, 2);
    EXPECT_EQ(e.f[8], 9.0f);
    const std::string text = written_factors();
    EXPECT_EQ(text, "! Additional scattering factors for Pattern#  1\n"
                    "Mn      0.00000    0.00000   1\n"
                    "     0.10000      2.00000      0.00000      0.00000      0.00000      0.00000"
                    "      0.00000      0.00000      0.00000\n"
                    "     0.20000      3.00000      0.00000      0.00000      0.00000      0.00000"
                    "      0.00000      0.00000      0.00000\n"
                    "     1.00000      2.00000      3.00000      4.00000      5.00000      6.00000"
                    "      7.00000      8.00000      9.00000\n");
    rt::close_unit(1);
    // A kind-0 entry of a Job 1 pattern is complete; Job -2 reads and writes its coefficients.
    EXPECT_EQ(read(tail_file(1, 1, "Mn 0 0 0\n")), 100);
    EXPECT_EQ(last_message(), Head_Read_To_End);
    rt::close_unit(1);
    EXPECT_EQ(read(tail_file(1, -2, "Mn 0 0 0\n 1 2 3 4 5 6 7 8 9\n")), 100);
    EXPECT_EQ(last_message(), Head_Read_To_End);
    EXPECT_NE(written_factors().find("     9.00000\n"), std::string::npos);
    rt::close_unit(1);
    std::string many = "Mn 0 0 1\n";
    for (int k = 0; k < 60; ++k)
        many += " 0.1 2.0 0 0 0 0 0 0 0\n";
    EXPECT_EQ(read(tail_file(1, 0, many)), 100);
    EXPECT_EQ(last_message(), " Too many scattering factor entries");
}

TEST_F(Pcr_Test, PlotRangeAtTheEndOfTheFile) {
    struct Case {
        const char *tail;
        int pattern;
        float low, high;
    };
    const std::array<Case, 4> cases{{
        {"", 1, 10.0f, 120.0f},
        {"! x\n!  2Th1/TOF1    2Th2/TOF2  Pattern to plot\n 12.0 110.0 1\n", 1, 12.0f, 110.0f},
        // The read goes on to the next record for its missing items.
        {"Pattern to plot\n 12.5\n 100.0 1\n", 1, 12.5f, 100.0f},
        // A pattern outside the run leaves the default.
        {"Pattern to plot\n 12.0 110.0 5\n", 1, 10.0f, 120.0f},
    }};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tail);
        ASSERT_EQ(read(tail_file(0, 0, "", std::string(Phase) + c.tail)), 0) << last_message();
        EXPECT_EQ(t::Plot_Pattern, c.pattern);
        EXPECT_EQ(t::Plot_Range[0][0], c.low);
        EXPECT_EQ(t::Plot_Range[0][1], c.high);
        // Ls2 of the pattern to plot 0 becomes 4; the debug listing is not open.
        EXPECT_EQ(t::Ls2[0], 4);
        EXPECT_EQ(lkrn_pcr_lines::Debug_Unit, 0);
        rt::close_unit(1);
    }
    EXPECT_EQ(read(tail_file(0, 0, "", std::string(Phase) + "Pattern to plot\n 12.0 x 1\n")), 100);
    EXPECT_EQ(messages().at(0),
              " => Missing or unreadable plot range after the \"Pattern to plot\" line");
    rt::close_unit(1);
    // Cry 0, one pattern: a phase with Irf 4 clears Ls2, then the plot sets it to 4.
    const std::string irf4 =
        "a phase\n   0   0   0 0.0 0.0 1.0   0   4   0   0   0    0.000   "
        "0   7   0\nP 1\n 1.0 0 0 0 0 0\n 0 0 0 0 0 0\n 0 0 0 0 0 0 0 0\n"
        " 0 0 0 0 0 0 0\n 5 5 5 90 90 90\n 0 0 0 0 0 0\n 0 0 0 0 0\n 0 0 0 0 0\n";
    EXPECT_EQ(read(tail_file(0, 0, "", irf4)), 0) << last_message();
    EXPECT_EQ(t::Ls2[0], 4);
}

TEST_F(Pcr_Test, AutIsWrittenZeroForFixedScalePhasesWithoutIntensities) {
    ASSERT_EQ(read(tail_file(0, 0, "", Phase)), 0) << last_message();
    t::Aut = true;
    lkrn_run_globals::Refined_Parameter_Count = 5;
    const auto job_line = [] {
        rt::open_text_unit(40);
        lkrn_pcr_header::Write_Pcr_Header(40);
        const std::string text = rt::unit_text(40).value_or("");
        rt::close_unit(40);
        const auto k = text.find("Opt Aut\n");
        return text.substr(k + 8, 76);
    };
    EXPECT_EQ(job_line().substr(68, 8), "   0   1");
    EXPECT_EQ(lkrn_run_globals::Refined_Parameter_Count, 5);
    t::Phase_Header[0].Jbt = 2;
    EXPECT_EQ(job_line().substr(68, 8), "   0   0");
    EXPECT_EQ(lkrn_run_globals::Refined_Parameter_Count, 0);
}
