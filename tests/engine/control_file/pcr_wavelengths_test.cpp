// The wavelength and time-of-flight lines: the rules applied on reading, the
// VARY "ratio" slot, and the values written back in the form read.
#include "engine/control_file/pcr_wavelengths.h"

#include "engine/model/phase_tables.h"

#include "engine/model/engine_tables.h"
#include "engine/model/resolution_tables.h"
#include "engine/model/run_globals.h"
#include "library/runtime/text_units.h"
#include "tests/engine/control_file/pcr_test_support.h"

namespace t = lkrn_engine_tables;
namespace rt = lkrn_runtime;
using lkrn_test::Head_Read_To_End;
using lkrn_test::Pcr_Test;

namespace {

const char *Wavelength_Flags =
    "   0   0   1   0   1   0   4   0   0   0   0   0   0   0   0   0   0\n";

// Builds a single-pattern file around the given wavelength text. In the job line npr is the second
// of the nineteen integers, ilo the tenth, cry the fifteenth and uni the sixteenth. The wavelength
// text brings its own newline, so an empty one leaves the line out altogether and a longer one can
// add VARY and FIX lines.
std::string wavelength_file(const std::string &wavelength, int uni = 0, int npr = 7, int ilo = 0,
                            int cry = 0) {
    return "title\n" +
           rt::write_fmt("(19i4)",
                         {0, npr, 1, 0, 0, 0, 0, 0, 0, ilo, 0, 0, 0, 0, cry, uni, 0, 0, 0}) +
           "\n" + Wavelength_Flags + wavelength + lkrn_test::Cycle_Line;
}

std::string written_wavelengths() {
    rt::open_text_unit(40);
    lkrn_pcr_wavelengths::Write_Pcr_Wavelengths(40);
    auto text = rt::unit_text(40).value_or("");
    rt::close_unit(40);
    return text;
}

} // namespace

TEST_F(Pcr_Test, WavelengthLineReadAndWrittenBack) {
    EXPECT_EQ(read(wavelength_file("1.5406 1.5444 -0.5 50 8 0 -0.3 0 0 0\n")), 100);
    EXPECT_EQ(last_message(), Head_Read_To_End);
    // The sign of a field is a switch and its size the value: ratio -0.5 is stored as 0.5 with the
    // flag at 1, muR -0.3 as 0.3 with Iabscor 4. The second muR, read as 0, takes the first one's
    // 0.3. The writer has to put both signs back.
    EXPECT_EQ(t::Lambda_Weight[0][1], 0.5f);
    EXPECT_EQ(t::Lambda_Weight[0][0], 1.0f);
    EXPECT_EQ(t::Second_Wavelength_Flag[0], 1);
    EXPECT_EQ(t::MuR[0][0], 0.3f);
    EXPECT_EQ(t::MuR[0][1], 0.3f);
    EXPECT_EQ(t::Iabscor[0], 4);
    const std::string back =
        "! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   "
        "Rpolarz  2nd-muR -> Patt# 1\n"
        " 1.540600 1.544400 -0.50000   50.000  8.0000  0.0000 -0.3000    0.00  "
        "  0.0000  0.3000\n"
        "!\n";
    EXPECT_EQ(written_wavelengths(), back);
    // The model keeps what was read: a second write (the editor's next Save) writes the same.
    EXPECT_EQ(t::Lambda_Weight[0][1], 0.5f);
    EXPECT_EQ(written_wavelengths(), back);
}

TEST_F(Pcr_Test, WavelengthRules) {
    struct Case {
        std::string line;
        int ilo;
        int iabscor, flag;
        float wdt, mur2;
    };
    // First case: Wdt 1.5 is raised to 3.0 and the missing second muR becomes 0.3. Second: Ilo 2
    // turns Iabscor from 2 to 1, and a second muR of 0.1 is kept. Third: a muR of 0.00005 counts
    // as none, so Iabscor and the second muR are 0.
    const Case cases[] = {
        {"1.54 1.54 0.5 40 1.5 0 0.3 0 0 0\n", 0, 2, 0, 3.0f, 0.3f},
        {"1.54 1.54 0.5 40 8 0 0.3 0 0 0.1\n", 2, 1, 0, 8.0f, 0.1f},
        {"1.54 1.54 1.0 40 8 0 0.00005 0 0 0\n", 0, 0, 0, 8.0f, 0.0f},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(read(wavelength_file(c.line, 0, 7, c.ilo)), 100) << c.line;
        EXPECT_EQ(t::Iabscor[0], c.iabscor) << c.line;
        EXPECT_EQ(t::Second_Wavelength_Flag[0], c.flag) << c.line;
        EXPECT_EQ(t::Wdt[0], c.wdt) << c.line;
        EXPECT_EQ(t::MuR[0][1], c.mur2) << c.line;
        // The next turn opens unit 1 again, so it has to be closed here.
        rt::close_unit(1);
    }
}

TEST_F(Pcr_Test, TimeOfFlightLine) {
    struct Case {
        int npr, expected;
    };
    // With Uni 1 the line holds only Bkpos, Wdt and Iabscor. Npr 5 is turned into 9 while 13 and 7
    // stay, and the wavelength and second weight are set to 1.0 though no field gives them.
    for (const Case c : {Case{5, 9}, Case{13, 13}, Case{7, 7}}) {
        EXPECT_EQ(read(wavelength_file("  30.0  2.5  0\n", 1, c.npr)), 100);
        EXPECT_EQ(t::Npr[0], c.expected);
        EXPECT_EQ(t::Lambda[0][0], 1.0f);
        EXPECT_EQ(t::Lambda_Weight[0][1], 1.0f);
        rt::close_unit(1);
    }
    EXPECT_EQ(written_wavelengths(), "!  Bkpos        Wdt    Iabscor for Pattern#  1\n"
                                     "      30.000    2.50     0\n");
}

TEST_F(Pcr_Test, RatioInTheVaryLineIsRefined) {
    EXPECT_EQ(read(wavelength_file(
                  "1.54 1.54 0.5 40 8 0 0 0 0 0\n! keywords\nVARY ratio zero\nFIX zero\n")),
              100);
    EXPECT_EQ(last_message(), Head_Read_To_End);
    // The word ratio links slot 13 to the wavelength line: its value is the 0.5 read there and its
    // code becomes 1.0.
    EXPECT_EQ(t::Pattern_Globals.value(1, 13), 0.5f);
    EXPECT_EQ(t::Pattern_Globals.code(1, 13), 1.0f);
    // Title, job, flags and wavelength make 4 lines, the remark, VARY and FIX bring 7, and the
    // cycle line with its four followers 12.
    EXPECT_EQ(lkrn_string_utilities::FindFMT_State.line_number, 12);
    rt::close_unit(1);
    EXPECT_EQ(read(wavelength_file("1.54 1.54 0.5 40 8 0 0 0 0 0\nVARY Ratio\n")), 100);
    // The word is matched in lower case only, so Ratio leaves the code at 0.
    EXPECT_EQ(t::Pattern_Globals.code(1, 13), 0.0f);
}

TEST_F(Pcr_Test, IntegratedIntensityRunsReadNoWavelength) {
    // Cry 1 with a powder pattern: the next line belongs to the next section.
    EXPECT_NE(read(wavelength_file("", 0, 7, 0, 1)), 0);
    // No pattern group either: the instrumental line is taken for the phase name.
    EXPECT_EQ(lkrn_engine_tables::Phase_Header[0].Name, " 0 0 0 0 0 0 1.54 0 0");
    // The first weight is 1.0 even in slot 79, which a single-pattern file does not use.
    EXPECT_EQ(t::Lambda_Weight[79][0], 1.0f);
    EXPECT_EQ(t::Lambda_Weight[0][1], 0.0f);
    rt::close_unit(1);
    // Single-crystal data sets: their block stands in the place of the
    // wavelength line, so the cycle line is taken for its first line.
    EXPECT_EQ(read(wavelength_file("", 10)), 3);
    EXPECT_EQ(messages().at(0), " FindFMT: integer field found real !");
}

// A resolution file that gives the wavelengths, Cthm and Rpolarz wins over the
// wavelength line; the other values of the line are stored.
TEST_F(Pcr_Test, ResolutionFileValuesAreKept) {
    lkrn_test::write_file("inst.irf", "Instrument\nWAVE 1.2 1.25 0.4\nCTHM 0.7\nRKK 0.9\n"
                                      "0 0 0.01 0 0 0\n");
    auto roles = lkrn_test::capture_roles();
    roles.Open_Run_Files = [](int code, int p, int) {
        EXPECT_EQ(code, 13);
        lkrn_runtime::Open_Options o;
        o.status = lkrn_runtime::Status::Old;
        o.action = lkrn_runtime::Action::Read;
        EXPECT_EQ(lkrn_runtime::open_unit(
                      13, lkrn_run_globals::Irf_File_Name[static_cast<std::size_t>(p - 1)], o),
                  0);
    };
    lkrn_front_end::install_roles(roles);
    const std::string text =
        "title\n" +
        rt::write_fmt("(19i4)", {0, 7, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}) +
        "\ninst.irf\n" + Wavelength_Flags + "1.54 1.54 0.5 40 8 0.8 0 0 0.3 0\n" +
        lkrn_test::Cycle_Line;
    EXPECT_EQ(read(text), 100);
    EXPECT_EQ(last_message(), Head_Read_To_End);
    // Lambda 1.54 gives way to 1.2 and 1.25, the ratio 0.5 to 0.4, Cthm 0.8 to 0.7 and Rpolarz 0.3
    // to 0.9. Bkpos 40 has no rival in the resolution file and comes from the line.
    EXPECT_EQ(t::Lambda[0][0], 1.2f);
    EXPECT_EQ(t::Lambda[0][1], 1.25f);
    EXPECT_EQ(t::Lambda_Weight[0][1], 0.4f);
    EXPECT_EQ(t::Cthm[0], 0.7f);
    EXPECT_EQ(t::Rpolarz[0], 0.9f);
    EXPECT_EQ(t::Bkpos[0], 40.0f);
    EXPECT_EQ(lkrn_resolution_tables::W_inst[0][1], 0.01f);
    EXPECT_EQ(lkrn_resolution_tables::Irf_Title, "Instrument");
    lkrn_test::install_capture_roles();
}
