// The job lines and WGHT lines read, the consequences of Cry, and the head of
// the file written back in both layouts.
#include "engine/control_file/pcr_header.h"

#include <algorithm>
#include <array>

#include "engine/model/engine_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "library/runtime/text_units.h"
#include "tests/engine/control_file/pcr_test_support.h"

namespace t = lkrn_engine_tables;
namespace g = lkrn_run_globals;
namespace rt = lkrn_runtime;
using lkrn_test::Pcr_Test;

namespace {

// One job line of the single-pattern layout, 19 integers of four columns each. Iwg is the ninth
// field, Cry the fifteenth and Uni the sixteenth, so a change in the order of the list would
// silently test another flag.
std::string job_line(int uni, int cry, int iwg = 0) {
    return rt::write_fmt("(19i4)",
                         {0, 7, 1, 0, 0, 0, 0, 0, iwg, 0, 0, 0, 0, 0, cry, uni, 0, 0, 0}) +
           "\n";
}

std::string header_flags() {
    return lkrn_test::Single_Flags;
}

// Takes the pattern number counted from 1, while the table counts from 0. The reference points
// into the shared arrays and shows whatever the latest read left there.
const lkrn_work_arrays::Weighting_Type &wght(int p) {
    return lkrn_work_arrays::Reflection_Arrays.WGHT(static_cast<std::size_t>(p - 1));
}

// The text is fetched while unit 40 is still open, and the unit is then free for the next call.
std::string write_header() {
    rt::open_text_unit(40);
    lkrn_pcr_header::Write_Pcr_Header(40);
    auto text = rt::unit_text(40).value_or("");
    rt::close_unit(40);
    return text;
}

} // namespace

TEST_F(Pcr_Test, SingleCrystalDataMakesAnIntegratedIntensityRun) {
    // The data-set block of the pattern then stands where the wavelength line is.
    EXPECT_EQ(read("title\n" + job_line(10, 0) + header_flags()), 3);
    // The job line says Cry 0, so the 1 was derived from Uni 10.
    EXPECT_EQ(t::Cry, 1);
    EXPECT_TRUE(g::Integrated_Intensity_Pattern[0]);
}

TEST_F(Pcr_Test, ShortJobLineReadsMissingFieldsAsZero) {
    // Three of the 19 fields are given: Job 3, Npr 5 and Nph 2. Cry is the fifteenth and is taken
    // as 0.
    EXPECT_EQ(read("title\n   3   5   2\n" + header_flags()), 100);
    EXPECT_EQ(t::Job[0], 3);
    EXPECT_EQ(t::Npr[0], 5);
    EXPECT_EQ(t::Nph, 2);
    EXPECT_EQ(t::Cry, 0);
    EXPECT_TRUE(t::Job_Ilo_Flag[0]);
}

TEST_F(Pcr_Test, WghtLinesOfTheSinglePatternLayout) {
    struct Case {
        std::string lines;
        std::array<float, 6> values;
        bool refine;
    };
    // Of several WGHT lines the last gives the coefficients, but a "refine" once read is not
    // undone by a later "fixed": the second case ends with 7 to 12 and refine still true. A word
    // that is neither a number nor one of the two keywords drops the whole line, which leaves 0.1,
    // four zeros and 1/3.
    const Case cases[] = {
        {"WGHT 1 2 3 4 5 6 refine\n", {1, 2, 3, 4, 5, 6}, true},
        {"! remark\nwght 1 2 3 4 5 6 refine\nWght 7 8 9 10 11 12 fixed\n",
         {7, 8, 9, 10, 11, 12},
         true},
        {"WGHT 1 2 x 4 5 6 refine\n", {0.1f, 0, 0, 0, 0, 1.0f / 3.0f}, false},
        // No word after six coefficients, and SHELX's short forms: what the line gives is
        // kept, the rest as allocated.
        {"WGHT 0.0178 0 0 0 0 0.25\n", {0.0178f, 0, 0, 0, 0, 0.25f}, false},
        {"WGHT 0.0178\n", {0.0178f, 0, 0, 0, 0, 1.0f / 3.0f}, false},
        {"WGHT 0.05 1.2 refine\n", {0.05f, 1.2f, 0, 0, 0, 1.0f / 3.0f}, true},
        {"WGHT 0.05,1.2 fixed\n", {0.05f, 1.2f, 0, 0, 0, 1.0f / 3.0f}, false},
        {"WGHT 0.05 1.2 x\n", {0.1f, 0, 0, 0, 0, 1.0f / 3.0f}, false},
        {"WGHT\n", {0.1f, 0, 0, 0, 0, 1.0f / 3.0f}, false},
    };
    for (const auto &c : cases) {
        // Iwg 3 is what makes the reader look for WGHT lines. Each read starts from the allocated
        // values again, so the refine of one case does not carry over to the next.
        EXPECT_EQ(read("title\n" + job_line(0, 0, 3) + c.lines + header_flags()), 100) << c.lines;
        EXPECT_EQ(wght(1).coefficients, c.values) << c.lines;
        EXPECT_EQ(wght(1).refine, c.refine) << c.lines;
        // The first other line was given back: the flag line is counted once.
        EXPECT_EQ(lkrn_string_utilities::FindFMT_State.line_number,
                  9 + static_cast<int>(std::count(c.lines.begin(), c.lines.end(), '\n')));
        rt::close_unit(1);
    }
}

TEST_F(Pcr_Test, ConsequencesOfCryOnThePatternTables) {
    lkrn_run_dimensions::Run_Dimensions.NPATT = 3;
    t::Cry = 2;
    t::Dum = 3;
    t::Nph = 0;
    // Filled with 4 so that a zero afterwards is the work of the call and not a leftover initial
    // value.
    for (auto *a : {&t::Npr, &t::Nba, &t::Nex, &t::Res, &t::Ste})
        a->fill(4);
    lkrn_pcr_header::Apply_Job_Consequences();
    EXPECT_EQ(lkrn_run_dimensions::Run_Dimensions.NPATT, 1);
    // The last check is at index 79, so the tables are cleared well beyond the single pattern that
    // remains.
    for (auto *a : {&t::Npr, &t::Nba, &t::Nex, &t::Res, &t::Ste})
        EXPECT_EQ((*a)[79], 0);
    EXPECT_EQ(t::Dum, 0);
    EXPECT_EQ(t::Anneal_Pattern_Factor[0], 0.0f); // Dum was cleared first
    EXPECT_EQ(t::Nph, 1);
}

TEST_F(Pcr_Test, MultiPatternHeadWrittenBack) {
    EXPECT_EQ(read(std::string("title\nNPATT   2     1 0\nW_PAT 2.0 1.0\n") +
                   "   1   0   0   0   0   0   0\n   0   5\n   0   7   0   0   0   0   3\n"),
              100);
    // As a float, 123.45 is held slightly below that value, so four digits print as 123.4 and not
    // 123.5.
    g::Global_Chi2 = 123.45f;
    // The fields are set again by hand, so the expected text does not depend on how far the
    // unfinished file was read.
    t::Nph = 1;
    t::Job[0] = 0;
    t::Npr[0] = 5;
    t::Job[1] = 0;
    t::Npr[1] = 7;
    t::Iwg[1] = 3;
    const std::string text = write_header();
    g::Global_Chi2 = 0.0f;
    // The weights 2.0 and 1.0 are written as 1.000 and 0.500, scaled by a common factor. Pattern 2
    // alone has Iwg 3, so there is one WGHT line, and it shows the allocated values because the
    // file gave none.
    EXPECT_EQ(text, "title\n"
                    "! Current global Chi2 (Bragg contrib.) =      123.4    \n"
                    "NPATT      2       1 0 <- Flags for patterns (1:refined, 0: excluded)\n"
                    "W_PAT   1.000 0.500\n"
                    "!Nph Dum Ias Nre Cry Opt Aut\n"
                    "   1   0   0   0   0   0   0\n"
                    "!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int\n"
                    "   0   5   0   0   0   0   0   0   0   0   0   0   0   0  !-> Patt#: 1\n"
                    "   0   7   0   0   0   0   3   0   0   0   0   0   0   0  !-> Patt#: 2\n"
                    "!\n"
                    "WGHT    0.2000   0.0000   0.0000   0.0000   0.0000   0.3333  fixed\n");
}

TEST_F(Pcr_Test, MultiPatternWghtLinesOnePerPattern) {
    // Patterns 1 and 3 have Iwg 3 and pattern 2 has 0, so the second WGHT line belongs to pattern
    // 3. Its third coefficient is no number, so that pattern keeps its allocated values.
    const std::string text = "title\nNPATT 3\nW_PAT 1 1 1\n   0   0   0   0   0   0   0\n" +
                             std::string("   0   7   0   0   0   0   3\n") +
                             "   0   7   0   0   0   0   0\n   0   7   0   0   0   0   3\n" +
                             "WGHT 1 2 3 4 5 6 refine\nWGHT 1 2 x\n";
    EXPECT_EQ(read(text), 100);
    EXPECT_EQ(messages().front(), lkrn_test::Names_Not_Read);
    EXPECT_EQ(wght(1).coefficients, (std::array<float, 6>{1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(wght(1).refine);
    EXPECT_EQ(wght(3).coefficients, (std::array<float, 6>{0.2f, 0, 0, 0, 0, 1.0f / 3.0f}));
    EXPECT_FALSE(wght(3).refine);
    // The text has nine lines and both WGHT lines are consumed, the unreadable one as well.
    EXPECT_EQ(lkrn_string_utilities::FindFMT_State.line_number, 9);
}

TEST_F(Pcr_Test, SinglePatternHeadWrittenBack) {
    // The names are given before the read, so the reader has no question to ask, and they reappear
    // in the "! Files" line.
    g::Run_File_Names[0] = "pbso4";
    g::Run_File_Names[1] = "pbso4";
    g::Data_File_Extension[0] = ".dat";
    EXPECT_EQ(read("title\n" + job_line(0, 0, 3) + "WGHT 1 2 3 4 5 6 refine\n" + header_flags()),
              100);
    // The job line was read with Aut 0. Setting it afterwards shows that the writer takes the last
    // column from the table.
    t::Aut = true;
    EXPECT_EQ(write_header(),
              "title\n"
              "! Files => DAT-file: pbso4.dat,  PCR-file: pbso4\n"
              "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut\n"
              "   0   7   1   0   0   0   0   0   3   0   0   0   0   0   0   0   0   0   1\n"
              "WGHT    1.0000   2.0000   3.0000   4.0000   5.0000   6.0000  refine\n");
    // The plain fixture is used here, so the names have to be cleared by hand or a later test
    // would find its data file already named.
    g::Run_File_Names = {};
    g::Data_File_Extension = {};
}
