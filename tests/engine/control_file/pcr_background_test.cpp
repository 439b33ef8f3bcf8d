// Background lines of a pattern group: the models by Nba, the optional sets,
// the additional profiles and the "back_" keywords; written back line for line.
#include "engine/control_file/pcr_background.h"

#include "engine/model/engine_tables.h"
#include "library/runtime/text_units.h"
#include "tests/engine/control_file/pcr_test_support.h"

namespace t = lkrn_engine_tables;
namespace rt = lkrn_runtime;
using lkrn_test::Head_Read_To_End;
using lkrn_test::Pcr_Test;

namespace {

const char *Background_Flags =
    "   0   0   1   0   1   0   4   0   0   0   0   0   0   0   0   0   0\n";
const char *Set = " 1 2 3 4 5 6\n 0 0 0 0 0 0\n";

std::string background_file(int nba, int more, const std::string &vary_fix,
                            const std::string &lines) {
    return "title\n" +
           rt::write_fmt("(19i4)", {0, 7, 1, nba, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}) +
           "\n" + Background_Flags + "1.54 1.54 0.5 40 8 0 0 0 0 0\n" + vary_fix +
           " 15 0.1 1 1 1 1 10 0.02 120\n   12\n" +
           rt::write_fmt("(a,i2)", {" 0 0 0 0 0 0 1.54 0 ", more}) + "\n" + lines;
}

std::string written_background() {
    rt::open_text_unit(40);
    lkrn_pcr_background::Write_Pcr_Background(40, 1);
    auto text = rt::unit_text(40).value_or("");
    rt::close_unit(40);
    return text;
}

float background_value(int s) {
    return t::Pattern_Globals.value(1, s);
}
float background_code(int s) {
    return t::Pattern_Globals.code(1, s);
}

} // namespace

TEST_F(Pcr_Test, BackgroundModels) {
    struct Case {
        int nba;
        std::string lines;
        float v20, v26, v32;
    };
    const Case cases[] = {
        {0, Set, 0, 0, 0},
        {-1, std::string(Set) + Set + " 0 0 0 0 0 0\n 0 0 0 0 0 0\n", 0, 1, 1},
        {-3, std::string(Set) + Set, 1, 0, 0},
        {-4, std::string(Set) + Set + "! no third set\n", 1, 0, 0},
        {-4, std::string(Set) + Set + Set, 1, 1, 0},
        {-5, std::string(Set) + Set + "! none\n! none\n", 1, 0, 0},
        {-5, std::string(Set) + Set + Set + Set, 1, 1, 1},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(read(background_file(c.nba, 0, "", c.lines)), 100) << c.nba << c.lines;
        EXPECT_EQ(last_message(), Head_Read_To_End) << c.nba << c.lines;
        EXPECT_EQ(background_value(14), 1.0f);
        EXPECT_EQ(background_value(20), c.v20) << c.nba;
        EXPECT_EQ(background_value(26), c.v26) << c.nba;
        EXPECT_EQ(background_value(32), c.v32) << c.nba;
        rt::close_unit(1);
    }
    // In place of the third or fourth set, a line of more than six values is the next
    // pattern's instrument line (Zero Code Dtt1 Code Dtt2 Code 2ThetaBank MORE, or the nine of
    // constant wavelength): the set is absent and the line left to its reader, whether a
    // comment stands for the third set or not. Six values after the comment are the fourth set.
    const struct {
        std::string after; // after the two sets
        float v26, v32;
    } optional_sets[] = {
        {"! Zero Code Dtt1\n 1.2 0 22591.86 51 0 0 90 0\n 40 0 0 0 0 0\n", 0, 0},
        {" 1.2 0 22591.86 51 0 0 90 0\n 40 0 0 0 0 0\n", 0, 0},
        {"! Zero Code SyCos\n 0.05 0 0 0 0 0 1.5406 0 0\n 40 0 0 0 0 0\n", 0, 0},
        {std::string(Set) + " 1.2 0 22591.86 51 0 0 90 0\n 40 0 0 0 0 0\n", 1, 0},
        {"! none\n 7 7 7 7 7 7\n 0 0 0 0 0 0\n", 0, 7},
    };
    for (const auto &c : optional_sets) {
        read(background_file(-5, 0, "", std::string(Set) + Set + c.after));
        EXPECT_EQ(background_value(20), 1.0f) << c.after;
        EXPECT_EQ(background_value(26), c.v26) << c.after;
        EXPECT_EQ(background_value(32), c.v32) << c.after;
        EXPECT_EQ(background_value(34), c.v32) << c.after;
        rt::close_unit(1);
    }
    EXPECT_EQ(read(background_file(1, 0, "", " 0 2 3 4\n 0 0 0 0\n")), 100);
    EXPECT_EQ(background_value(14), 1.0f);
    EXPECT_EQ(written_background(), "!   Background Tranf_coefficients/codes for Pattern#  1\n"
                                    "       1.00000       2.00000       3.00000       4.00000\n"
                                    "       0.00000       0.00000       0.00000       0.00000\n");
    rt::close_unit(1);
    EXPECT_EQ(read(background_file(-2, 0, "", " 12.5\n")), 100);
    EXPECT_EQ(t::Fourier_Window[0], 12.5f);
}

TEST_F(Pcr_Test, BackKeywords) {
    EXPECT_EQ(read(background_file(-3, 0, "VARY back_6\nFIX back_3\n",
                                   " 1 2 3 4 5 6\n 0 0 0 0 0 21\n 1 2 3 4 5 6\n 0 0 0 0 0 0\n")),
              100);
    EXPECT_EQ(last_message(), Head_Read_To_End);
    for (int s : {14, 15, 16, 20})
        EXPECT_EQ(background_code(s), 0.0f) << s;
    for (int s : {17, 18})
        EXPECT_EQ(background_code(s), 1.0f) << s;
    EXPECT_EQ(background_code(19), 21.0f);
    rt::close_unit(1);
    EXPECT_EQ(read(background_file(0, 0, "VARY back_25\n", Set)), 100);
    EXPECT_EQ(messages(),
              (std::vector<std::string>{
                  " => Pattern#  1: the number after back_ is above 24 background coefficients"}));
}

TEST_F(Pcr_Test, AdditionalBackgroundProfiles) {
    std::string counts = " 11";
    EXPECT_EQ(read(background_file(0, 2, "", counts + " 1 2 3 4 5 6 7 8 9 10\n")), 100);
    EXPECT_EQ(messages(), (std::vector<std::string>{
                              " Too many profiles contributing to background of pattern#   1"}));
    rt::close_unit(1);
    // The legend line holds "codes", not "Codes": it is given back as a comment.
    EXPECT_EQ(read(background_file(
                  0, 2, "VARY add_back\n",
                  "  2 0.5 0.7\n 0 31\n! Codes of files\n  bk1 bk2\n" +
                      std::string("!   Background coefficients/codes  for Pattern#  1\n") + Set)),
              100);
    EXPECT_EQ(last_message(), Head_Read_To_End);
    EXPECT_EQ(t::Background_Profile_Count[0], 2);
    EXPECT_EQ(background_value(292), 0.7f);
    EXPECT_EQ(background_code(291), 1.0f);
    EXPECT_EQ(background_code(292), 31.0f);
    EXPECT_EQ(t::Background_Profile_Codes[0][1], "bk2");
    EXPECT_EQ(background_value(14), 1.0f);
    EXPECT_EQ(written_background().substr(0, 224),
              "!\n! Number and coefficients of profiles contributing to background of Pattern#  1\n"
              "   2      0.5000      0.7000\n"
              "          1.0000     31.0000\n"
              "! Codes of files containing additional background profiles\n"
              "    bk1  bk2  \n"
              "!   Backgr");
    rt::close_unit(1);
    // A count of 0 has no codes line, in both directions.
    EXPECT_EQ(read(background_file(0, 2, "", "  0\n" + std::string(Set))), 100);
    EXPECT_EQ(last_message(), Head_Read_To_End);
    EXPECT_EQ(background_value(14), 1.0f);
    EXPECT_EQ(written_background().substr(0, 88),
              "!\n! Number and coefficients of profiles contributing to background of Pattern#  1\n"
              "   0\n!");
}

TEST_F(Pcr_Test, PolynomialWrittenBack) {
    EXPECT_EQ(read(background_file(-1, 0, "", std::string(Set) + Set + Set + Set)), 100);
    EXPECT_EQ(written_background(),
              "!   Background coefficients/codes  for Pattern#  1  (Debye-like + Polynomial of "
              "6th degree)\n"
              "       1.000       2.000       3.000       4.000       5.000       6.000\n"
              "        0.00        0.00        0.00        0.00        0.00        0.00\n"
              "!  Additional background coefficients/codes for Pattern#  1\n"
              "       1.000       2.000       3.000       4.000       5.000       6.000\n"
              "        0.00        0.00        0.00        0.00        0.00        0.00\n"
              "       1.000       2.000       3.000       4.000       5.000       6.000\n"
              "        0.00        0.00        0.00        0.00        0.00        0.00\n");
}
