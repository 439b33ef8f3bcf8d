// The reader entry: title, header comments, layout, weights, the line
// numbering of messages and the failures of the head of the file.
#include "engine/control_file/read_pcr.h"

#include <filesystem>

#include "engine/model/engine_tables.h"
#include "engine/model/run_dimensions.h"
#include "tests/engine/control_file/pcr_test_support.h"

namespace t = lkrn_engine_tables;
using lkrn_test::Head_Read_To_End;
using lkrn_test::Names_Not_Read;
using lkrn_test::Pcr_Test;

namespace {

const std::string Single_Job =
    "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut\n"
    "   0   7   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   1   0\n" +
    lkrn_test::Single_Flags;

// One line for the run and one for each of the two patterns. No data-file names follow, so a read
// that gets through these lines stops with Names_Not_Read.
const std::string Two_Pattern_Jobs = "   1   0   0   0   0   0   0\n"
                                     "   0   7   0   0   0   0   0\n"
                                     "   0   7   0   0   0   0   0\n";

int npatt() {
    return lkrn_run_dimensions::Run_Dimensions.NPATT;
}

} // namespace

TEST_F(Pcr_Test, PrintPcrInTheTitleWritesTheDebugListing) {
    EXPECT_EQ(read("PbSO4 Print_PCR\n! first remark\n   ! indented remark\n" + Single_Job), 100);
    EXPECT_EQ(last_message(), Head_Read_To_End);
    EXPECT_TRUE(lkrn_pcr_lines::Print_Pcr_Flag);
    // The listing has to be closed before it is read back, so that its text is complete on disk.
    lkrn_pcr_lines::Close_Debug_Listing();
    const std::string listing = lkrn_test::read_file("debug_PCR.lst");
    // The 64 characters are 16, 15 and 21 for the title and the two remarks, newlines included,
    // and 12 for the start of the job header.
    EXPECT_EQ(listing.substr(0, 64), "PbSO4 Print_PCR\n! first remark\n   ! indented remark\n"
                                     "!Job Npr Nph");
    EXPECT_NE(listing.find("   0   7   1   0"), std::string::npos);
}

TEST_F(Pcr_Test, NoListingWithoutTheWord) {
    // A blank in place of the underscore is not the keyword, whereas the mixed case of Print_PCR
    // in the test before is accepted.
    EXPECT_EQ(read("PbSO4 print pcr\n" + Single_Job), 100);
    EXPECT_FALSE(lkrn_pcr_lines::Print_Pcr_Flag);
    EXPECT_EQ(lkrn_pcr_lines::Debug_Unit, 0);
    EXPECT_FALSE(std::filesystem::exists("debug_PCR.lst"));
}

TEST_F(Pcr_Test, InitialChi2FromTheHeaderComment) {
    struct Case {
        std::string header;
        float chi2;
    };
    // The number after the equals sign is taken, also from an indented remark. Without a readable
    // number, or with another remark, the value stays at 1.0E8.
    const Case cases[] = {
        {"! Current global Chi2 (Bragg contrib.) = 123.45\n", 123.45f},
        {"   ! Current global Chi2 (Bragg contrib.) =      7.5\n", 7.5f},
        {"! Current global Chi2 (Bragg contrib.) = none\n", 1.0E8f},
        {"! another remark\n", 1.0E8f},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(read("title\n" + c.header + Single_Job), 100) << c.header;
        EXPECT_EQ(t::Initial_Chi2, c.chi2) << c.header;
        lkrn_runtime::close_unit(1);
    }
}

TEST_F(Pcr_Test, PatternWeightsAreNormalisedOverTheRefinedPatterns) {
    struct Case {
        std::string flags;
        float w1, w2;
    };
    // The divisor is the sum over the patterns whose flag is 1. With both flags set it is 2 + 1 =
    // 3, giving 2/3 and 1/3. With flags 1 0 it is 2, and the unrefined pattern is divided by it
    // too: 1 / 2 = 0.5.
    const Case cases[] = {{"1 1", 2.0f / 3.0f, 1.0f / 3.0f}, {"1 0", 1.0f, 0.5f}};
    for (const auto &c : cases) {
        // Columns 6-15 give the count, the flags begin in column 15.
        EXPECT_EQ(read("title\nNPATT   2     " + c.flags + "\nW_PAT 2.0 1.0\n" + Two_Pattern_Jobs),
                  100);
        EXPECT_EQ(messages().front(), Names_Not_Read);
        EXPECT_FALSE(t::Single_Pattern_Layout);
        EXPECT_EQ(npatt(), 2);
        EXPECT_FLOAT_EQ(t::W_PAT[0], c.w1) << c.flags;
        EXPECT_FLOAT_EQ(t::W_PAT[1], c.w2) << c.flags;
        lkrn_runtime::close_unit(1);
    }
}

TEST_F(Pcr_Test, PatternCountLineDefaults) {
    // Only the count: both flags 1; an unreadable weight line: weights 1.0.
    EXPECT_EQ(read("title\nnpatt     2\nW_PAT x y\n" + Two_Pattern_Jobs), 100);
    EXPECT_EQ(npatt(), 2);
    EXPECT_EQ(t::Pattern_Flag[0], 1);
    EXPECT_EQ(t::Pattern_Flag[1], 1);
    // Two default weights of 1.0, both refined, are divided by their sum 2.
    EXPECT_FLOAT_EQ(t::W_PAT[0], 0.5f);
    EXPECT_FLOAT_EQ(t::W_PAT[1], 0.5f);
}

TEST_F(Pcr_Test, OnlyNpattAndLowerCaseOpenTheMultiPatternLayout) {
    EXPECT_GT(read("title\nNpatt 2\n"), 0);
    // Npatt in mixed case does not open the layout, so the count stays 1.
    EXPECT_TRUE(t::Single_Pattern_Layout);
    EXPECT_EQ(npatt(), 1);
    // The given-back line is read as the job line: its first field is a word.
    EXPECT_EQ(last_message(), " => Please check your input file at line:      2 !");
}

TEST_F(Pcr_Test, SinglePatternHeadIsReadToItsEnd) {
    // Code 100 is the expected end of a good head: the text stops before the first phase, so the
    // reader fails at the phase name only after all the values checked below have been stored.
    EXPECT_EQ(read("title\n" + Single_Job), 100);
    EXPECT_EQ(last_message(), Head_Read_To_End);
    EXPECT_EQ(t::Title, "title");
    EXPECT_TRUE(t::Single_Pattern_Layout);
    EXPECT_FLOAT_EQ(t::W_PAT[0], 1.0f);
    EXPECT_EQ(t::Npr[0], 7);
    EXPECT_EQ(t::Nph, 1);
    EXPECT_TRUE(t::Opt);
    EXPECT_EQ(t::Cycle_Run_Flag, 1);
    EXPECT_GT(lkrn_work_arrays::Allocated_Bytes, 0);
}

TEST_F(Pcr_Test, FailuresOfTheHead) {
    struct Case {
        std::string text;
        int code;
        std::vector<std::string> lines;
    };
    const std::string at2 = " => Please check your input file at line:      2 !";
    const std::string at3 = " => Please check your input file at line:      3 !";
    // A fault in the NPATT line quotes that line, 2, while a text that ends too early quotes the
    // line that should have come next, 3. The two faults found after both lines are read, no
    // refined pattern and a zero sum, quote no line. In the last case the sum is 0 although the
    // second weight is 1, because only the first pattern is refined. An empty text has its own
    // code, -2.
    const Case cases[] = {
        {"", -2, {"  Error reading the *.PCR at the first line"}},
        {"title\n! remark\n", 100, {" => End of file in the header of the control file", at3}},
        {"title\nNPATT 0\nW_PAT 1\n", 100, {" => Number of patterns NPATT = 0 outside 1..80", at2}},
        {"title\nNPATT 81\nW_PAT 1\n",
         100,
         {" => Number of patterns NPATT = 81 outside 1..80", at2}},
        {"title\nNPATT two\nW_PAT 1\n",
         100,
         {" => Unreadable number of patterns in the NPATT line", at2}},
        {"title\nNPATT 2\n",
         100,
         {" => End of file or unreadable line where the W_PAT line is expected", at3}},
        {"title\nNPATT    2    0 0\nW_PAT 1 1\n",
         100,
         {" => No pattern is refined: every pattern flag is 0"}},
        {"title\nNPATT    2    1 0\nW_PAT 0 1\n",
         100,
         {" => The weights (W_PAT) of the refined patterns sum to zero"}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(read(c.text), c.code) << c.text;
        EXPECT_EQ(messages(), c.lines) << c.text;
        lkrn_runtime::close_unit(1);
    }
}

TEST_F(Pcr_Test, BadJobLineQuotesItsLineInTheFile) {
    EXPECT_EQ(read("title\n! remark\n   0   7   1.0\n"), 3);
    EXPECT_EQ(messages().front(), " FindFMT: integer field found real !");
    EXPECT_EQ(last_message(), " => Please check your input file at line:      3 !");
}
