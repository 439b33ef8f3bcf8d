// The phase sections of the writer and the size, strain and shift lines on
// both sides: round trips of one file per model family, the exact layouts of
// the lines that carry a rule, and the reading failures.
#include <sstream>

#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "tests/engine/control_file/write_pcr_support.h"
#include "tests/support/fortran_reads.h"

namespace t = lkrn_engine_tables;
using lkrn_test::Write_Pcr_Test;

namespace {

std::string phase_example() {
    return lkrn_test::test_data("setup/neutron.pcr");
}

// Replaces the first match only, so from must be long enough to hit the right line. The fatal
// assertion needs a function that returns void, hence the text passed by reference. When from is
// not found, the assertion ends this helper alone: the caller goes on with the text unchanged and
// the test is already marked as failed.
void replace_in_phase(std::string &text, const std::string &from, const std::string &to) {
    const auto k = text.find(from);
    ASSERT_NE(k, std::string::npos) << from;
    text.replace(k, from.size(), to);
}

// Compares whole lines, trailing blanks included, so an expected line must carry the exact blanks
// the writer leaves at its end.
bool phase_has_line(const std::string &text, const std::string &line) {
    std::istringstream in(text);
    std::string l;
    while (std::getline(in, l))
        if (l == line)
            return true;
    return false;
}

// The lines from the one that equals first on, n of them.
std::string phase_lines_from(const std::string &text, const std::string &first, int n) {
    // The newline on each side makes this a match of a whole line and not of a part of one. It
    // also means that the very first line of the text cannot be found. k is the newline before the
    // line, so the line itself begins at k + 1.
    const auto k = text.find("\n" + first + "\n");
    if (k == std::string::npos)
        return "(no line \"" + first + "\")";
    std::size_t end = k + 1;
    for (int i = 0; i < n && end != std::string::npos; ++i)
        end = text.find('\n', end) + 1;
    return text.substr(k + 1, end - k - 1);
}

// The PbSO4 file with other phase flags, More line, Strain-Model and
// Size-Model, and the sample lines that follow the Pref/Asy lines.
struct Variant {
    // str is the sixth field of the phase line and more the last one. With all members at their
    // defaults variant() puts back the text it replaces, so a test sets only what it is about.
    int str = 0, more = 0;
    // Goes into the file only when more is not 0, since the flag tells the reader whether to
    // expect the line.
    std::string more_line; // "Jvi Jdi Hel Sol Mom Ter N_Domains"
    int strain_model = 0, size_model = 0;
    std::string sample_lines;
};

std::string variant(const Variant &v) {
    std::string text = phase_example();
    std::ostringstream flags;
    flags << "   5   0   0   0   0   " << v.str << "   0       1213.0400   0   " << v.more << "\n";
    if (v.more != 0)
        flags << v.more_line << "\n";
    replace_in_phase(text, "   5   0   0   0   0   0   0       1213.0400   0   0\n", flags.str());
    replace_in_phase(text,
                     "   1.0000      0.00000   0.00000   0.00000   0.00000   0.00000       0\n",
                     "   1.0000      0.00000   0.00000   0.00000   0.00000   0.00000       " +
                         std::to_string(v.strain_model) + "\n");
    // The start of the following codeword line is part of the search text, because the end of the
    // size line alone could match elsewhere. A new size model must therefore leave that second
    // line as it is.
    replace_in_phase(text, "   0.000000    0\n     61.000",
                     "   0.000000    " + std::to_string(v.size_model) + "\n     61.000");
    // The reader takes these lines by position, not by name. They have to stand right before the
    // 2Th1/TOF1 comment and in the order in which the chosen models ask for them.
    replace_in_phase(text, "!  2Th1/TOF1", v.sample_lines + "!  2Th1/TOF1");
    return text;
}

// Value and codeword of the Lorentzian strain line. The tests with a Strain-Model other than 0 put
// it last in their sample lines, and with Strain-Model 0 there is no such line.
const char *Lorentzian = "  0.02 0.0\n";

} // namespace

TEST_F(Write_Pcr_Test, SelectiveSizeConditions) {
    Variant v;
    // Size-Model -3 asks for three condition lines. Each holds three integers for the reflection
    // condition, n1 to n5, the size and its codeword, so the first line gives size 0.01 with
    // codeword 41, and the size lands in slot 51.
    v.size_model = -3;
    v.sample_lines = "  1  1  0   0 0 0 0 0  0.01  41\n"
                     "  0  0  1   1 0 0 2 0  0.02  0\n"
                     "  0  0  0   0 0 1 2 1  0.03  51\n";
    const std::string w = round_trip(variant(v));
    EXPECT_EQ(t::Phase_Param_Table.value(1, 51, 1), 0.01f);
    EXPECT_EQ(t::Phase_Param_Table.code(1, 51, 1), 41.0f);
    EXPECT_EQ(t::Size_Null_Conditions[0], 1);
    EXPECT_EQ(phase_lines_from(w, "! Selective Size-Broadening:", 5),
              "! Selective Size-Broadening:\n"
              "! hkl cond.      (n1.h + n2.k + n3.l=n n4 +/- n5)   Size-par      Code\n"
              "  1  1  0       0.00   0.00   0.00   0.00   0.00     0.01000    41.000\n"
              "  0  0  1       1.00   0.00   0.00   2.00   0.00     0.02000     0.000\n"
              "  0  0  0       0.00   0.00   1.00   2.00   1.00     0.03000    51.000\n");
    // LorSiz shares slot 51 with the first condition: written as 0.
    EXPECT_TRUE(
        phase_has_line(w, "   0.196300  -0.421600   0.361300   0.000000   0.000000   0.000000   "
                          "0.000000   -3"))
        << w;
}

TEST_F(Write_Pcr_Test, PlateletAxialStrainAndLorentzianStrain) {
    Variant v;
    v.size_model = 1;
    v.strain_model = 7;
    // Three bare lines told apart by their order alone: the platelet vector that Size-Model 1 asks
    // for, the axial vector of Strain-Model 7, then the Lorentzian pair. Exchanging the first two
    // would read without an error and swap the vectors.
    v.sample_lines = "  0.0 0.0 1.0\n  1.0 0.0 0.0\n" + std::string(Lorentzian);
    const std::string w = round_trip(variant(v));
    EXPECT_TRUE(
        phase_has_line(w, "  0.0000  0.0000  1.0000             Platelet-Needle vector (Size)"));
    EXPECT_TRUE(
        phase_has_line(w, "  1.0000  0.0000  0.0000             Axial vector for microstrains"));
    EXPECT_EQ(phase_lines_from(w, "!  Lorentzian strain coeff.+ code ", 2),
              "!  Lorentzian strain coeff.+ code \n       0.02000       0.00000\n");
}

TEST_F(Write_Pcr_Test, FiveAdditionalStrainParameters) {
    Variant v;
    v.strain_model = 9;
    // A Strain-Model above 8 reads five values and then five codewords. The single codeword 281
    // stands in the middle, so a shift by one place on either side would show in the written line.
    v.sample_lines = " 0.1 0.2 0.3 0.4 0.5\n 0 0 281 0 0\n" + std::string(Lorentzian);
    const std::string w = round_trip(variant(v));
    EXPECT_EQ(phase_lines_from(w, "! 5 additional strain parameters (IstrainModel>8)", 3),
              "! 5 additional strain parameters (IstrainModel>8)\n"
              "       0.10000       0.20000       0.30000       0.40000       0.50000\n"
              "          0.00          0.00        281.00          0.00          0.00\n");
}

TEST_F(Write_Pcr_Test, ShklStrainWithHarmonicSize) {
    Variant v;
    v.str = 1;
    v.strain_model = 2;
    v.size_model = 17;
    // Size-Model 17 brings the K pair, which comes first. Str 1 with Strain-Model 2 then brings
    // nine S values, split into a pair of five and a pair of four, each a line of values followed
    // by a line of codewords.
    v.sample_lines = " 0.1 0.2 0.3 0.4 0.5\n 0 0 0 0 0\n" // K00 .. K81
                     " 1 2 3 4 5\n 291 0 0 0 301.5\n"     // S_400 .. S_202
                     " 6 7 8 9\n 0 0 0 311\n" +           // S_022 .. S_103
                     std::string(Lorentzian);
    const std::string w = round_trip(variant(v));
    EXPECT_EQ(phase_lines_from(w, "!   K00        K41         K61        K62         K81 ", 3),
              "!   K00        K41         K61        K62         K81 \n"
              "   0.100000   0.200000   0.300000   0.400000   0.500000\n"
              "       0.00       0.00       0.00       0.00       0.00\n");
    // The codewords of S_400 .. S_202 carry six decimals.
    EXPECT_EQ(
        phase_lines_from(w, "!   S_400         S_040         S_004         S_220         S_202", 3),
        "!   S_400         S_040         S_004         S_220         S_202\n"
        "      1.000000      2.000000      3.000000      4.000000      5.000000\n"
        "    291.000000      0.000000      0.000000      0.000000    301.500000\n");
    // Size-Model 17: LorSiz (slot 51, here K00) is written as 0.
    EXPECT_TRUE(
        phase_has_line(w, "   0.196300  -0.421600   0.361300   0.000000   0.000000   0.000000   "
                          "0.000000   17"))
        << w;
    // Str 1 with a Strain-Model: Str1-Str3 are written as 0.
    EXPECT_TRUE(
        phase_has_line(w, "  1.0000       0.00000   0.00000   0.00000   0.00000   0.00000       2"))
        << w;
}

TEST_F(Write_Pcr_Test, HarmonicStrainReadsTwoPairs) {
    Variant v;
    v.str = 4;
    v.strain_model = 1;
    // Two pairs (Y00 .. Y22+, Y22-), then the Lorentzian strain line.
    v.sample_lines = " 1 2 3 4 5\n 0 0 0 0 0\n 6\n 0\n" + std::string(Lorentzian);
    const std::string w = round_trip(variant(v));
    // The 6 in slot 23 shows that the second pair, with its single coefficient, was read as such.
    // The 0.02 in slot 33 shows that the Lorentzian line after it was not taken for a part of it.
    EXPECT_EQ(t::Phase_Param_Table.value(1, 23, 1), 6.0f);
    EXPECT_EQ(t::Phase_Param_Table.value(1, 33, 1), 0.02f);
    EXPECT_NE(w.find("!     Y22-                                                         (Strain)\n"
                     "      6.000000\n          0.00\n"),
              std::string::npos)
        << w;
}

TEST_F(Write_Pcr_Test, GeneralisedSizeReadTwice) {
    Variant v;
    v.str = -1;
    v.strain_model = 3;
    v.size_model = 30;
    v.sample_lines = " 1 1 1 0 0 0\n 0 0 0 0 0 0\n" // step 3
                     " 2 2 2 0 0 0\n 0 0 0 0 0 0\n" // step 4: this pair remains
                     " 0.1 0.2 0.3 0.4 0.5 0.6\n 0 0 0 0 0 0\n" +
                     std::string(Lorentzian);
    const std::string w = round_trip(variant(v));
    // Both size pairs go to the same slots: the 1 of the first is overwritten by the 2 of the
    // second, and only the second can be written back.
    EXPECT_EQ(t::Phase_Param_Table.value(1, 51, 1), 2.0f);
    // The two titles differ only in the blank at the end, so together they show that the writer
    // gives the size block twice. The reader takes two pairs for this choice of flags, and with a
    // single one it would take the strain pair for the second.
    EXPECT_TRUE(phase_has_line(w, "! Generalised size parameters (quadratic form): "));
    EXPECT_TRUE(phase_has_line(w, "! Generalised size parameters (quadratic form):"));
    EXPECT_TRUE(
        phase_has_line(w, "   2.0000       2.0000       2.0000       0.0000       0.0000       "
                          "0.0000    "))
        << w;
}

TEST_F(Write_Pcr_Test, GeneralStrainAndAdditionalStrain) {
    Variant v;
    v.str = 1; // Strain-Model 0: twelve general parameters, no Lorentzian line
    v.sample_lines = " 1 2 3 4 5 6\n 0 0 0 0 0 0\n 7 8 9 10 11 12\n 0 0 0 0 0 0\n";
    std::string w = round_trip(variant(v));
    // The twelve values come as two pairs of six, so a 12 in slot 32 means that both pairs were
    // read and in the right order.
    EXPECT_EQ(t::Phase_Param_Table.value(1, 32, 1), 12.0f);
    EXPECT_EQ(w.find("Lorentzian"), std::string::npos);
    v.str = 3;
    // Str 3 reads one more pair of six ahead of the twelve general parameters, hence the new lines
    // go in front of the old ones. The first value of that pair, 0.5, lands in slot 51.
    v.sample_lines = " 0.5 0 0 0 0 0\n 0 0 0 0 0 0\n" + v.sample_lines;
    w = round_trip(variant(v));
    EXPECT_TRUE(phase_has_line(w, "! 12 Additional strain parameters:"));
    EXPECT_EQ(t::Phase_Param_Table.value(1, 51, 1), 0.5f);
}

TEST_F(Write_Pcr_Test, GeneralisedSizeOfStrTwoClearsStr123) {
    Variant v;
    v.str = 2;
    v.size_model = 1; // no platelet line for Str 2 on either side
    v.sample_lines = " 1 1 1 0 0 0\n 0 0 0 0 0 0\n";
    std::string text = variant(v);
    // This search text is found only because variant() with strain model 0 leaves the scale line
    // as it is in the example file. The new text gives the last three fields the values 0.1, 0.2
    // and 0.3, two of them with codewords.
    replace_in_phase(text,
                     "   1.0000      0.00000   0.00000   0.00000   0.00000   0.00000       0\n"
                     "    51.00000     0.000     0.000     0.000     0.000     0.000\n",
                     "   1.0000      0.00000   0.00000   0.10000   0.20000   0.30000       0\n"
                     "    51.00000     0.000     0.000    81.000    91.000     0.000\n");
    ASSERT_EQ(read(text), 0) << last_message();
    const std::string w = write_back();
    EXPECT_EQ(w.find("Platelet"), std::string::npos);
    // The three strain values and the codewords 81 and 91 are written as 0, while the scale 1.0
    // and its codeword 51 are kept. The second read below shows that the size pair still reaches
    // slot 51 with its 1.0.
    EXPECT_NE(w.find("  1.0000       0.00000   0.00000   0.00000   0.00000   0.00000       0\n"
                     "    51.00000     0.000     0.000     0.000     0.000     0.000\n"),
              std::string::npos)
        << w;
    ASSERT_EQ(read(w), 0) << last_message();
    EXPECT_EQ(t::Phase_Param_Table.value(1, 51, 1), 1.0f);
}

TEST_F(Write_Pcr_Test, SizeModelWithoutLinesIsRejected) {
    Variant v;
    // 25 lies in the gap between the range -22..22 and the single value 30. The reader stops at
    // the model number itself, so the text needs no sample lines for it.
    v.size_model = 25;
    EXPECT_EQ(read(variant(v)), 100);
    EXPECT_EQ(messages(),
              std::vector<std::string>{" => Phase#  1 pattern#  1: no size model is defined for "
                                       "Size-Model = 25 (use -22..22 or 30)"});
}

TEST_F(Write_Pcr_Test, ShiftModels) {
    struct Case {
        int mods;
        std::string lines, written;
    };
    // The fourth number of the shift line decides what follows. 113 reads a pair of one term and a
    // pair of two, -1 an axis, -2 two condition lines, -102 pairs of four, five and four terms,
    // and 2 nothing more.
    const Case cases[] = {
        {113, " 0.5\n 0\n 0.1 0.2\n 0 331\n",
         "!   D2_200     (Laue: m3)\n     0.50000\n        0.00\n!   D4_400      D4_220    \n"
         "     0.10000     0.20000\n        0.00      331.00\n"},
        {-1, " 1 0 0\n",
         "  1.0000  0.0000  0.0000             Shift-cos(1) or Shift-sin(-1) axis\n"},
        {-2, " 1 0 0 2 0 0.01 41\n 0 0 1 2 1 0.02 0\n",
         "! Shift integers (n1.h + n2.k + n3.l = n4.n + n5)   Shift-par    Code \n"
         "                   1      0      0      2      0     0.01000    41.000\n"
         "                   0      0      1      2      1     0.02000     0.000\n"},
        {-102, " 1 2 3 4\n 0 0 0 0\n 1 2 3 4 5\n 0 0 0 0 0\n 6 7 8 9\n 0 0 0 0\n",
         "!   D2_200      D2_020      D2_002      D2_110   (Laue:2/m||c)\n"},
        {2, "",
         "!   Shift1    Shift2    Shift3    ModS\n   0.10000   0.00000   0.00000       2\n"
         "      0.00      0.00      0.00\n"},
    };
    for (const auto &c : cases) {
        Variant v;
        v.more = 1;
        // The fourth field, Sol, is 1; without it the reader would not look for the shift lines.
        v.more_line = "   0   0   0   1   0   0      0";
        v.sample_lines = " 0.1 0 0 " + std::to_string(c.mods) + "\n 0 0 0\n" + c.lines;
        const std::string w = round_trip(variant(v));
        EXPECT_EQ(t::Ishif[0], c.mods);
        EXPECT_NE(w.find(c.written), std::string::npos) << c.mods << "\n" << w;
    }
}

TEST_F(Write_Pcr_Test, ShiftModelsReadTheirLines) {
    Variant v;
    v.more = 1;
    v.more_line = "   0   0   0   1   0   0      0";
    v.sample_lines = " 0.1 0 0 113\n 0 0 0\n 0.5\n 0\n 0.1 0.2\n 0 331\n";
    ASSERT_EQ(read(variant(v)), 0) << last_message();
    // The lone 0.5 of the first pair goes to slot 64, and the second term of the next pair, 0.2
    // with codeword 331, to slot 71.
    EXPECT_EQ(t::Phase_Param_Table.value(1, 64, 1), 0.5f);
    EXPECT_EQ(t::Phase_Param_Table.value(1, 71, 1), 0.2f);
    EXPECT_EQ(t::Phase_Param_Table.code(1, 71, 1), 331.0f);
    // As -2 asks for two condition lines, -11 asks for eleven. The number is refused before any
    // condition is read, which is why the text gives none and the message is still the only one.
    v.sample_lines = " 0.1 0 0 -11\n 0 0 0\n";
    EXPECT_EQ(read(variant(v)), 100);
    EXPECT_EQ(messages(), std::vector<std::string>{" Too many shift conditions! "});
}

TEST_F(Write_Pcr_Test, ShiftBlockOnlyForSolOne) {
    Variant v;
    v.more = 1;
    v.more_line = "   0   0   0   2   0   0      0"; // Sol 2: no shift lines on either side
    const std::string w = round_trip(variant(v));
    EXPECT_EQ(w.find("Shift1"), std::string::npos);
}

TEST_F(Write_Pcr_Test, PhaseHeaderRules) {
    ASSERT_EQ(read(phase_example()), 0) << last_message();
    auto &h = t::Phase_Header[0];
    struct Case {
        int nvk;
        char mark;
        int written;
    };
    // With mark Y the field is written as minus half of Nvk in whole numbers: 4 gives -2 and 3
    // gives -1. With mark N the 3 is written as it stands.
    for (const Case c : {Case{4, 'Y', -2}, Case{3, 'Y', -1}, Case{3, 'N', 3}}) {
        h.Nvk = c.nvk;
        h.Nvk_Mark = c.mark;
        const std::string w = write_back();
        std::ostringstream line;
        // The field is four columns wide, so the minus sign takes the place of one blank.
        line << "   5   0   0   0   0   0   0       1213.0400" << (c.written < 0 ? "  " : "   ")
             << c.written << "   0";
        EXPECT_TRUE(phase_has_line(w, line.str())) << c.nvk << c.mark << "\n" << w;
        // Reads the example again so that the next turn starts from a fresh phase and not from the
        // values just set.
        ASSERT_EQ(read(phase_example()), 0);
    }
    // A profile-matching phase gets Irf 2 in every contributing pattern.
    h.Jbt = 2;
    t::Phase_Pattern[0][0].Irf = 0;
    const std::string w = write_back();
    EXPECT_TRUE(phase_has_line(w, "   2   7    1      0      0")) << w;
    // The rule changes the model and not only the text: Irf was set to 0 above and holds 2 after
    // the write.
    EXPECT_EQ(t::Phase_Pattern[0][0].Irf, 2);
}

TEST_F(Write_Pcr_Test, HallSymbolWrittenWhole) {
    std::string text = phase_example();
    // The label after the symbol is replaced along with it, and the written line is compared
    // whole, so a label added by the writer would make the test fail.
    replace_in_phase(text, "P n m a                  <--Space group symbol", "HALL -P 2ac 2n");
    const std::string w = round_trip(text);
    EXPECT_TRUE(phase_has_line(w, "HALL -P 2ac 2n")) << w;
    EXPECT_EQ(t::Phase_Symmetry[0].Spg_Kind, 1);
}

TEST_F(Write_Pcr_Test, TwinDomainsWrittenBack) {
    std::string text = phase_example();
    // The command block takes the place of the comment line after the phase name. The second
    // domain is the last one: its codeword 31.0 is read but written as 0.00, while the first keeps
    // 21.00.
    replace_in_phase(text, "PbSO4\n!\n",
                     "PbSO4\nCOMMANDS\nMAGDOM  x,y,z : 0.6 21.0 TWIN\nMAGDOM  -x,y,-z : 0.4 31.0 "
                     "TWIN\nEND COMMANDS\n");
    const std::string w = round_trip(text);
    EXPECT_NE(w.find("COMMANDS\nMAGDOM  x,y,z :   0.60000   21.00    TWIN\n"
                     "MAGDOM  -x,y,-z :   0.40000    0.00    TWIN\nEND COMMANDS\n"),
              std::string::npos)
        << w;
    EXPECT_TRUE(t::Magnetic_Domain_Set[0].Twin);
}

// A MAGDOM line is a record of values like the others: a codeword of four figures and a sign
// or of five stands apart from the population before it, a multiplier keeps the digits that
// read it back, and each line reads back, by the reader and by gfortran, to the populations and
// codewords held. Before, -1001.00 ran into the population (0.25000-1001.00 does not read) and
// 310.333333 came back as 310.33. The last domain's codeword is written 0.
TEST_F(Write_Pcr_Test, MagdomValuesOfAnyWidthReadBack) {
    struct Case {
        const char *what, *lines;
        int values; // after the colon: 2 a domain, 4 with chirality
    };
    const Case cases[] = {
        {"wide codewords",
         "MAGDOM u,v,w : 0.25 -1001.0\nMAGDOM -u,-v,-w : 0.5 10001.0\n"
         "MAGDOM u,-v,w : 0.25 0.0\n",
         2},
        {"a third", "MAGDOM u,v,w : 0.33333 310.333333\nMAGDOM -u,-v,-w : 0.66667 0.0\n", 2},
        {"chirality and twin",
         "MAGDOM u,v,w,0.5 : 0.25 0.6 -1001.0 21.125 TWIN\n"
         "MAGDOM -u,-v,-w : 0.75 0.4 0.0 0.0 TWIN\n",
         4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = phase_example();
        replace_in_phase(text, "PbSO4\n!\n",
                         std::string("PbSO4\nCOMMANDS\n") + c.lines + "END COMMANDS\n");
        ASSERT_EQ(read(text), 0) << last_message();
        // A copy on purpose: round_trip fills the global table again, and these values must
        // outlast that. The reference back, taken afterwards, sees the new contents.
        auto held = t::Magnetic_Domain_Set[0];
        // Applies the writer's rule for the last domain to the expected values, so that the
        // comparison below holds for every domain.
        held.Pop_Code[static_cast<std::size_t>(held.Num_Domains - 1)] = {0.0f, 0.0f};
        const std::string w = round_trip(text);
        const auto &back = t::Magnetic_Domain_Set[0];
        ASSERT_EQ(back.Num_Domains, held.Num_Domains);
        std::vector<std::string> after_colon;
        std::vector<std::vector<float>> want;
        std::istringstream in(w);
        for (std::string l; std::getline(in, l);)
            if (l.starts_with("MAGDOM"))
                after_colon.push_back(l.substr(l.find(':') + 1));
        ASSERT_EQ(after_colon.size(), static_cast<std::size_t>(held.Num_Domains)) << w;
        for (int d = 0; d < held.Num_Domains; ++d) {
            const auto &p = held.Pop[static_cast<std::size_t>(d)];
            const auto &k = held.Pop_Code[static_cast<std::size_t>(d)];
            EXPECT_EQ(back.Pop_Code[static_cast<std::size_t>(d)], k) << d << "\n" << w;
            // The order follows the line: the populations first, then their codewords. The first
            // half of want[d] is therefore compared to within a tolerance and the second half
            // exactly.
            want.push_back(c.values == 4 ? std::vector<float>{p[0], p[1], k[0], k[1]}
                                         : std::vector<float>{p[0], k[0]});
        }
        // Without gfortran only the second check is left out. The codewords have already been
        // compared with the reader's own result.
        if (!lkrn_test::fortran_reads_available())
            continue;
        const auto read =
            lkrn_test::fortran_reads(after_colon, std::vector<int>(after_colon.size(), c.values));
        ASSERT_EQ(read.size(), after_colon.size());
        for (std::size_t d = 0; d < read.size(); ++d) {
            SCOPED_TRACE(after_colon[d]);
            EXPECT_EQ(read[d].iostat, 0);
            // The populations to the five decimals of their field, the codewords exactly.
            for (std::size_t v = 0; v < want[d].size(); ++v)
                EXPECT_NEAR(read[d].values[v], want[d][v], v < want[d].size() / 2 ? 5e-6 : 0.0)
                    << v;
        }
    }
}

TEST_F(Write_Pcr_Test, CellTransformationKeepsAThird) {
    Variant v;
    v.more = 1;
    // The second field is 2, which makes the reader expect the three matrix lines that are put in
    // before the profile block.
    v.more_line = "   0   2   0   0   0   0      0";
    std::string text = variant(v);
    // Each line holds one row of the matrix and, as its fourth number, the origin shift. Six
    // decimals are what keeps 0.333333 and 0.666667 unchanged; with four the third would come back
    // as 0.3333.
    replace_in_phase(text, "!-------> Profile",
                     " 0.333333 0.666667 0 0.5\n 0 1 0 0\n 0 0 1 0.25\n!-------> Profile");
    const std::string w = round_trip(text);
    EXPECT_EQ(phase_lines_from(w, "! Multiple Cell Transformation (origin in old cell)", 5),
              "! Multiple Cell Transformation (origin in old cell)\n"
              "! IT convention : (a',b',c') = (a, b, c) . M \n"
              "  0.333333  0.666667  0.000000    0.500000\n"
              "  0.000000  1.000000  0.000000    0.000000\n"
              "  0.000000  0.000000  1.000000    0.250000\n");
}

namespace {

// The PbSO4 file with its phase as integrated intensities (Irf 4) in the
// pattern: the scale block and what follows it instead of the profile block.
std::string integrated(const std::string &more_line, const std::string &scale_block) {
    std::string text = phase_example();
    // With an empty more_line the flag at the end of the phase line stays 0. Otherwise flag and
    // line go in together, because the reader expects the one after the other.
    if (!more_line.empty())
        replace_in_phase(text, "   5   0   0   0   0   0   0       1213.0400   0   0\n",
                         "   5   0   0   0   0   0   0       1213.0400   0   1\n" + more_line +
                             "\n");
    replace_in_phase(text, "   0   7    1      0      0\n", "   4   7    1      0      0\n");
    // Both positions are taken after the replacements above, since those change the length of the
    // text before them. The 2Th1/TOF1 comment itself is kept, as to points at its start.
    const auto from = text.find("!-------> Profile");
    const auto to = text.find("!  2Th1/TOF1");
    text.replace(from, to - from,
                 scale_block + " 0.01 0 0 0 0 0 0 1\n 31 0 0 0 0 0 0\n"
                               " 8.48 5.398 6.958 90 90 90\n 91 101 111 0 0 0\n"
                               " 0.1 0.2 0.3 0.4 0.5\n 0 0 0 0 0\n");
    return text;
}

} // namespace

TEST_F(Write_Pcr_Test, IntegratedScaleFactors) {
    // 24 scale factors: Sc22-Sc24 share slots 36-38 with the x-Lambda/2 values
    // 2-4, which are kept apart.
    const std::string w = round_trip(integrated("", " 1.0 0.5 0.25 2 3 4 24\n 11 21 0 0 0 0\n"
                                                    " 5 6 7 8 9 10\n 0 0 0 0 0 0\n"
                                                    " 11 12 13 14 15 16\n 0 0 0 0 0 0\n"
                                                    " 17 18 19 20 21 22\n 0 0 0 0 0 41\n"));
    // From Sc4 on each factor is its number less 2, so Sc24 is 22 and sits in slot 38. The fourth
    // x-Lambda/2 value, 0.4, belongs to the same slot and is found in the separate table instead,
    // where values 2 to 4 stand at 0 to 2.
    EXPECT_EQ(t::Phase_Param_Table.value(1, 38, 1), 22.0f);
    EXPECT_EQ(t::XLambda_Values[0][0][2], 0.4f);
    // The factors are written with four significant digits and so with a varying number of
    // decimals: 0.5000, 4.000 and, in the last group, 17.00.
    EXPECT_EQ(
        phase_lines_from(w,
                         "!   Sc1        Sc2         Sc3         Sc4         Sc5         Sc6   "
                         "Num_ScaleFact",
                         3),
        "!   Sc1        Sc2         Sc3         Sc4         Sc5         Sc6   Num_ScaleFact\n"
        "   1.000      0.5000      0.2500       2.000       3.000       4.000        24\n"
        "       11.00       21.00        0.00        0.00        0.00        0.00\n");
    EXPECT_EQ(phase_lines_from(
                  w, "!   Sc19       Sc20        Sc21        Sc22        Sc23        Sc24  ", 3),
              "!   Sc19       Sc20        Sc21        Sc22        Sc23        Sc24  \n"
              "   17.00       18.00       19.00       20.00       21.00       22.00    \n"
              "        0.00        0.00        0.00        0.00        0.00       41.00\n");
    EXPECT_EQ(phase_lines_from(w, "! x-Lambda/2  +          Not yet used parameters", 3),
              "! x-Lambda/2  +          Not yet used parameters\n"
              "     0.10000     0.20000     0.30000     0.40000     0.50000\n"
              "        0.00        0.00        0.00        0.00        0.00\n");
}

TEST_F(Write_Pcr_Test, IntegratedSevenScaleFactors) {
    // Factors come in groups of six. A count of 7 needs a second group, which is read and written
    // in full, 5 to 10, although only its first value is counted; a third group must not appear.
    const std::string w = round_trip(
        integrated("", " 1.0 0.5 0.25 2 3 4 7\n 11 21 0 0 0 0\n 5 6 7 8 9 10\n 0 0 0 0 0 0\n"));
    EXPECT_NE(w.find("       3.000       4.000         7\n"), std::string::npos) << w;
    EXPECT_NE(w.find("!   Sc7        Sc8         Sc9         Sc10        Sc11        Sc12  \n"
                     "   5.000       6.000       7.000       8.000       9.000       10.00    \n"),
              std::string::npos)
        << w;
    EXPECT_EQ(w.find("!   Sc13"), std::string::npos);
}

TEST_F(Write_Pcr_Test, TwoDomains) {
    const std::string w =
        round_trip(integrated("   0   0   0   0   0   0      2", " 1.0 0.3 0.7\n 11 21\n"));
    EXPECT_EQ(phase_lines_from(w, "!  Scale Factor + Domain Fractions ", 4),
              "!  Scale Factor + Domain Fractions \n"
              "!    Scale           Dom1        Dom2\n"
              "    1.000        0.300000    0.700000\n"
              "        11.00       21.00\n");
}

TEST_F(Write_Pcr_Test, SevenDomains) {
    const std::string w =
        round_trip(integrated("   0   0   0   0   0   0      7",
                              " 1.0 0.1 0.1 0.1 0.1 0.1\n 11 21 31 41 51 61\n 0.1 0.4\n 71\n"));
    EXPECT_EQ(phase_lines_from(w, "!  Scale Factor + Domain Fractions ", 7),
              "!  Scale Factor + Domain Fractions \n"
              "!    Scale           Dom1        Dom2        Dom3        Dom4        Dom5\n"
              "    1.000        0.100000    0.100000    0.100000    0.100000    0.100000\n"
              "        11.00       21.00       31.00       41.00       51.00       61.00\n"
              "!       Dom 6       Dom 7\n"
              "     0.100000    0.400000\n"
              "        71.00\n");
}

TEST_F(Write_Pcr_Test, ListedOperators) {
    struct Case {
        int isy;
        std::string lines, written;
    };
    // Both cases list the same four operators, once as symbols and once as numbers:
    // -x+1/2,-y,z+1/2 is the line -1 0 0 0.5, 0 -1 0 0.0, 0 0 1 0.5. The sign of the fifth field
    // of the phase line picks the form, and the writer must use the one that was read.
    const Case cases[] = {
        {-1, "SYMM x,y,z\nSYMM -x+1/2,-y,z+1/2\nSYMM -x,y+1/2,-z\nSYMM x+1/2,-y+1/2,-z+1/2\n",
         "!Nsym Cen Laue MagMat\n   4   2   3   0\n!\nSYMM x,y,z\nSYMM -x+1/2,-y,z+1/2\n"},
        {1,
         "  1  0  0  0.0   0  1  0  0.0   0  0  1  0.0\n"
         " -1  0  0  0.5   0 -1  0  0.0   0  0  1  0.5\n"
         " -1  0  0  0.0   0  1  0  0.5   0  0 -1  0.0\n"
         "  1  0  0  0.5   0 -1  0  0.5   0  0 -1  0.5\n",
         "!S11 S12 S13     T1        S21 S22 S23     T2    S31 S32 S33       T3\n"
         "   1   0   0    0.000000   0   1   0    0.000000   0   0   1    0.000000\n"
         "  -1   0   0    0.500000   0  -1   0    0.000000   0   0   1    0.500000\n"},
    };
    for (const auto &c : cases) {
        std::string text = phase_example();
        replace_in_phase(text, "   5   0   0   0   0   0   0       1213.0400   0   0\n",
                         "   5   0   0   0   " + std::to_string(c.isy) +
                             "   0   0       1213.0400   0   0\n");
        replace_in_phase(text, "P n m a                  <--Space group symbol\n",
                         "P n m a                  <--Space group symbol\n"
                         "!Nsym Cen Laue MagMat\n   4   2   3   0\n" +
                             c.lines);
        const std::string w = round_trip(text);
        EXPECT_NE(w.find(c.written), std::string::npos) << c.isy << "\n" << w;
        EXPECT_EQ(t::Phase_Symmetry[0].NumOps, 4);
    }
}

TEST_F(Write_Pcr_Test, MagneticSymbolLines) {
    struct Case {
        int jbt;
        std::string symbol_lines, written;
    };
    // The value 10 makes the reader take a line of time reversal signs after the symbol and sets
    // Mag_Flag to 1. With 1 there is no such line, the flag stays 0, and the writer extends the
    // label of the symbol.
    const Case cases[] = {
        {1, "P n m a                  <--Space group symbol\n",
         "!\nP n m a                  <--Space group symbol for hkl generation\n"},
        {10, "P n m a              Magnetic symmetry below\n  1 -1  1 -1  1\n",
         "P n m a              Magnetic symmetry below\n"
         "! Time Reversal Operations on Crystal Space Group\n  1 -1  1 -1  1\n"},
    };
    for (const auto &c : cases) {
        std::string text = phase_example();
        // A phase of that kind without atoms.
        replace_in_phase(text, "   5   0   0   0   0   0   0       1213.0400   0   0\n",
                         "   0   0   0  " + std::to_string(c.jbt) +
                             "   0   0   0       1213.0400   0   0\n");
        // The cut runs from the symbol line up to the profile block and takes the atom lines with
        // it. It has to go with the 0 that replaces the 5 at the start of the phase line above.
        const auto from = text.find("P n m a                  <--Space group symbol\n");
        const auto to = text.find("!-------> Profile");
        text.replace(from, to - from, c.symbol_lines);
        const std::string w = round_trip(text);
        EXPECT_NE(w.find(c.written), std::string::npos) << c.jbt << "\n" << w;
        EXPECT_EQ(t::Phase_Symmetry[0].Mag_Flag, c.jbt == 10 ? 1 : 0);
    }
}

TEST_F(Write_Pcr_Test, BondValenceLines) {
    Variant v;
    v.more = 1;
    // The second field is 3, which asks for the distance and bond-valence lines before the space
    // group symbol.
    v.more_line = "   0   3   0   0   0   0      0";
    std::string text = variant(v);
    // The counts 2 and 1 match the names that follow, two cations on one line and one anion on the
    // next. The comment line before the symbol is repeated so that the rest of the file keeps its
    // form.
    replace_in_phase(text, "!\nP n m a                  <--Space group symbol\n",
                     "!\n   3.2000    120.0000        BVS\n   2   1   5.00\nPB+2 S+6\nO-2\n"
                     "!\nP n m a                  <--Space group symbol\n");
    const std::string w = round_trip(text);
    EXPECT_EQ(phase_lines_from(w, "! Max_dst(dist) (angles)  Bond-Valence Calc.", 6),
              "! Max_dst(dist) (angles)  Bond-Valence Calc.\n"
              "      3.2000    120.0000        BVS\n"
              "!  N_cations   N_anions     Tolerance(%) / Name or cations/ and Anions\n"
              "       2           1                5.00\n"
              "PB+2 S+6\n"
              "O-2\n");
}

TEST_F(Write_Pcr_Test, MarchDollaseAxes) {
    Variant v;
    // The first line gives two axes and 20 steps, and one line for each axis must follow:
    // direction, MD-r with its codeword, fraction with its codeword.
    v.sample_lines = "     2    20\n"
                     "  1.00  0.00  0.00      0.9000  341.000      0.6000  351.000\n"
                     "  0.00  0.00  1.00      1.1000    0.000      0.4000    0.000\n";
    std::string text = variant(v);
    // The sixth field of the pattern line goes from 0 to 3. It selects this preferred-orientation
    // model, and without it the reader would not expect the axis lines.
    replace_in_phase(text, "   1   7   0   0   0   0   0   0   0   0   0   0   0   0  !-> Patt#: 1",
                     "   1   7   0   0   0   3   0   0   0   0   0   0   0   0  !-> Patt#: 1");
    const std::string w = round_trip(text);
    EXPECT_EQ(
        phase_lines_from(w,
                         "!  March-Dollase-Wright multi-axial model for preferred orientation "
                         "(naxes, N_Int_steps)",
                         5),
        "!  March-Dollase-Wright multi-axial model for preferred orientation (naxes, "
        "N_Int_steps)\n"
        "     2    20\n"
        "!    Pref-hkl           MD-r   Code(MD-r)    Fraction  Code(Fract.)\n"
        "  1.00  0.00  0.00      0.9000  341.000      0.6000  351.000\n"
        "  0.00  0.00  1.00      1.1000    0.000      0.4000    0.000\n");
}
