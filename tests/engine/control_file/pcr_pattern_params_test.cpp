// The instrumental lines of a pattern: slots, keywords, the detector bank of
// TOF data, and the lines written back as the reader reads them.
#include "engine/control_file/pcr_pattern_params.h"

#include <cmath>

#include "engine/model/engine_tables.h"
#include "engine/model/run_globals.h"
#include "library/runtime/text_units.h"
#include "tests/engine/control_file/pcr_test_support.h"

namespace t = lkrn_engine_tables;
namespace rt = lkrn_runtime;
using lkrn_test::Head_Read_To_End;
using lkrn_test::Pcr_Test;

namespace {

const char *Pattern_Flags =
    "   0   0   1   0   1   0   4   0   0   0   0   0   0   0   0   0   0\n";

// A TOF (uni 1) or constant-wavelength pattern with the given instrumental lines.
std::string pattern_file(int uni, int npr, const std::string &vary_fix, const std::string &lines) {
    // With uni 1 or 2 the line has three numbers, otherwise ten. The VARY and FIX lines have to
    // come directly after it, and the 12 further down is the number of refined parameters that the
    // detector-bank test expects.
    const std::string wave =
        uni == 1 || uni == 2 ? " 30.0 2.5 0\n" : "1.54 1.54 0.5 40 8 0 0 0 0 0\n";
    return "title\n" +
           rt::write_fmt("(19i4)", {0, npr, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, uni, 0, 0, 0}) +
           "\n" + Pattern_Flags + wave + vary_fix + " 15 0.1 1 1 1 1 1000 0.5 20000\n   12\n" +
           lines + " 0 0 0 0 0 0\n 0 0 0 0 0 0\n"; // polynomial background
}

std::string written_pattern(int p) {
    rt::open_text_unit(40);
    lkrn_pcr_pattern_params::Write_Pcr_Pattern_Params(40, p);
    auto text = rt::unit_text(40).value_or("");
    rt::close_unit(40);
    return text;
}

// Slots are counted from 1, and both helpers look at pattern 1.
float pattern_value(int s) {
    return t::Pattern_Globals.value(1, s);
}
float pattern_code(int s) {
    return t::Pattern_Globals.code(1, s);
}

} // namespace

TEST_F(Pcr_Test, DetectorBankOfTimeOfFlightData) {
    EXPECT_EQ(read(pattern_file(1, 9, "", " 0 0 7000 0 -3 0 145.0 0 0\n")), 100);
    EXPECT_EQ(last_message(), Head_Read_To_End);
    EXPECT_EQ(lkrn_run_globals::Refined_Parameter_Count, 12);
    // The bank angle of 145 degrees is turned into 2 sin(72.5) = 1.907434 in slot 9. The angle
    // itself is kept in Bank_Two_Theta, from which the line can be written back as 145.000.
    EXPECT_NEAR(pattern_value(9), 1.907434f, 2e-6f);
    EXPECT_EQ(t::Bank_Two_Theta[0], 145.0f);
    EXPECT_EQ(t::Dtt1_Effective[0], 7000.0f);
    EXPECT_EQ(written_pattern(1),
              "!\n!    Zero    Code      Dtt1    Code      Dtt2    Code   2ThetaBank  -> "
              "Patt# 1\n"
              "     0.000    0.00  7000.000    0.00    -3.000    0.00   145.000   0\n");
    // The writers after the control file still take 2 sin(theta) from the slot.
    EXPECT_NEAR(pattern_value(9), 1.907434f, 2e-6f);
    rt::close_unit(1);
    // A value of 1.9 is taken as 2 sin(theta) already and stays in the slot. The angle is derived
    // the other way round, 2 asin(0.95), about 143.6 degrees.
    EXPECT_EQ(read(pattern_file(1, 9, "", " 0 0 7000 0 -3 0 1.9 0 0\n")), 100);
    EXPECT_EQ(pattern_value(9), 1.9f);
    EXPECT_NEAR(t::Bank_Two_Theta[0], 2.0 * std::asin(0.95) * 180.0 / 3.14159265358979, 1e-4);
}

TEST_F(Pcr_Test, PatternKeywords) {
    // "dtt1t" holds "dtt1": slot 2 is marked with slot 5; FIX "zero" wins.
    EXPECT_EQ(read(pattern_file(1, 10, "VARY dtt1t zero\nFIX zero\n",
                                " 0 31 7000 0 -3 0 145.0 0 0\n 1 2 3 4 5\n 0 0 0 0 0\n")),
              100);
    EXPECT_EQ(last_message(), Head_Read_To_End);
    // The line gives this slot the code 31 and VARY names it too, yet FIX brings it to 0.
    EXPECT_EQ(pattern_code(1), 0.0f);
    EXPECT_EQ(pattern_code(2), 1.0f);
    EXPECT_EQ(pattern_code(5), 1.0f);
    // The match works one way: "zero" does not hold "zerot", so slot 4 stays unmarked.
    EXPECT_EQ(pattern_code(4), 0.0f);
    // The five extra values fill slots 4 to 8 in order, so the last one, 5, is in slot 8.
    EXPECT_EQ(pattern_value(8), 5.0f);
    rt::close_unit(1);
    // The 1 at the end of the first line announces the microabsorption line, whose values go to
    // slots 10, 11 and 12.
    EXPECT_EQ(read(pattern_file(0, 7, "VARY zero P0\nFIX Microabs\n",
                                " 0 31 0 0 0 0 1.54 0 1\n 0.1 0 0.2 0 0.3 0\n")),
              100);
    EXPECT_EQ(pattern_code(1), 31.0f); // a codeword that is set stays
    // VARY P0 asks for this slot, but FIX Microabs covers the whole group and wins.
    EXPECT_EQ(pattern_code(10), 0.0f);
    EXPECT_EQ(pattern_value(12), 0.3f);
    EXPECT_EQ(
        written_pattern(1),
        "!\n!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE ->Patt# 1\n"
        "  0.00000   31.0  0.00000    0.0  0.00000    0.0 1.540000    0.00   1\n"
        "!\n! Microabsorption coefficients for Pattern#  1\n"
        "!   P0    Cod_P0    Cp   Cod_Cp     Tau  Cod_Tau\n"
        "  0.1000    0.00  0.2000    0.00  0.3000    0.00\n");
}

TEST_F(Pcr_Test, EnergyDataWithCrossoverTermsWriteWhatIsRead) {
    // The five values differ from each other and from zero, so a swapped or dropped column would
    // show in the written line.
    EXPECT_EQ(read(pattern_file(2, 10, "", " 0 0 0 0 0 0 145.0 0 0\n 1 2 3 4 5\n 0 0 0 0 0\n")),
              100);
    EXPECT_EQ(last_message(), Head_Read_To_End);
    const std::string text = written_pattern(1);
    // Just this block is searched for, and the full text is printed when it is not found.
    EXPECT_NE(text.find("!   Zerot/Code    Dtt1t/Code    Dtt2t/Code    x-cross/Code   Width/Code\n"
                        "        1.0000        2.0000        3.0000        4.0000        5.0000\n"),
              std::string::npos)
        << text;
}
