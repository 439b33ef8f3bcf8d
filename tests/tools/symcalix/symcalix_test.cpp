// Symcalix's actions and displays against hand values: the symbol, generator, setting and
// cell inputs with their messages, and the columns of every display.
#include <array>
#include <sstream>

#include <gtest/gtest.h>

#include "library/runtime/fixed_text.h"
#include "library/runtime/units.h"
#include "tools/symcalix/symcalix.h"

namespace {

namespace sx = lkrn_symcalix;

// Drives the calculator's actions and displays without a window and compares the results with
// fixed values. Input functions store a group or cell in the one global sx::Symcalix, and the
// display functions then turn that state into its output_text, so a group must be chosen, and its
// setting applied, before its displays are read. Message boxes are diverted into two lists that
// live as long as one test, and the global is emptied before each test. Texts are mostly split
// into lines and checked by column, because the position of a value in its line is part of what is
// tested.
std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> v;
    std::istringstream in(text);
    // getline drops the line break and adds no empty element after a final one, so "a" and "a\n"
    // both give one line and an empty text gives none. Blank lines inside the text are kept and
    // counted.
    for (std::string l; std::getline(in, l);)
        v.push_back(l);
    return v;
}

// Complements lines_of, which cannot tell whether the last line was closed. The emptiness check
// comes first because back() on an empty string is undefined.
bool ends_with_break(const std::string &text) {
    return !text.empty() && text.back() == '\n';
}

class Symcalix_Test : public ::testing::Test {
protected:
    std::vector<std::string> errors, infos;
    void SetUp() override {
        // The state is global, so without this reset a group, cell or generator count would carry
        // over into the next test. Several tests depend on starting with no group at all.
        sx::Symcalix = {};
        // Errors and other boxes are kept apart so that a test can count one kind without the
        // other. Both lists grow through the whole test, which is why later checks expect sizes of
        // 2 or 3.
        sx::Show_Box = [this](sx::Box_Kind k, const std::string &t) {
            (k == sx::Box_Kind::Error ? errors : infos).push_back(t);
        };
    }
    // The function installed in SetUp holds a pointer to this fixture object, which is destroyed
    // after the test, so it must not stay in the global.
    void TearDown() override { sx::Show_Box = nullptr; }
    // Takes the setting by value because Apply_Group_Setting rewrites the text it is given; tests
    // that check the rewritten text call it themselves. A failed ASSERT here leaves only this
    // helper, and the calling test runs on.
    void go(const std::string &symbol, std::string setting = "a,b,c ;  0,0,0") {
        ASSERT_TRUE(sx::Group_From_Symbol(symbol)) << symbol;
        sx::Apply_Group_Setting(setting);
    }
    void generators(const std::string &text) {
        sx::Group_From_Generators(text);
        // The setting is applied only to a group that was built. A blank text also leaves the
        // failure count at 0, so the standard setting is then applied to the group already held.
        if (sx::Symcalix.generator_failure == 0) {
            std::string setting = "a,b,c;0,0,0";
            sx::Apply_Group_Setting(setting);
        }
    }
};

TEST_F(Symcalix_Test, SymbolsThatBuildNothingLeaveTheGroup) {
    // A known group is put in place first, so that the checks at the end can show it survived:
    // number 2, with two operators, the identity and the inversion.
    go("P -1");
    EXPECT_FALSE(sx::Group_From_Symbol("    "));
    // A blank symbol is refused without an error box, while an unknown one must raise exactly one.
    EXPECT_TRUE(errors.empty());
    EXPECT_FALSE(sx::Group_From_Symbol("P 7 7 7"));
    ASSERT_EQ(errors.size(), 1u);
    // Only a non-blank message is required, so the wording may change without breaking this test.
    EXPECT_FALSE(lkrn_text::trim(errors[0]).empty());
    EXPECT_EQ(sx::Symcalix.group.Number, 2);
    EXPECT_EQ(sx::Symcalix.group.Multiplicity, 2);
}

TEST_F(Symcalix_Test, SettingTexts) {
    // A blank field takes the standard setting, written back for the field.
    std::string field = "   ";
    ASSERT_TRUE(sx::Group_From_Symbol("P -1"));
    sx::Apply_Group_Setting(field);
    EXPECT_EQ(field, "a,b,c;0,0,0");
    EXPECT_FALSE(sx::Symcalix.group_changed);
    // A text that does not parse leaves the group in its standard setting.
    field = "a,b,c:0,0,0";
    sx::Apply_Group_Setting(field);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("No appropriate separator"), std::string::npos) << errors[0];
    EXPECT_FALSE(sx::Symcalix.group_changed);
    // Neither does a singular matrix.
    field = "a,b;0,0,0";
    sx::Apply_Group_Setting(field);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[1], "Inversion Matrix Failed on: Setting_Change_NonConv");
    EXPECT_FALSE(sx::Symcalix.group_changed);
    EXPECT_EQ(sx::Symcalix.group.SymopSymb[1], "-x,-y,-z");
    // The whole text is compared: an origin shift written after "0,0,0" is applied, and
    // the centre moves to (0,0,1/4).
    field = "a,b,c; 0,0,0.25";
    sx::Apply_Group_Setting(field);
    EXPECT_TRUE(sx::Symcalix.group_changed);
    // Checks the shift by its fixed point: z = -z+1/2 holds at z = 1/4. Only the translation
    // changes, so the rotation part stays -1.
    EXPECT_EQ(sx::Symcalix.group.SymopSymb[1], "-x,-y,-z+1/2");
    EXPECT_FLOAT_EQ(sx::Symcalix.group.SymOp[1].Tr[2], 0.5f);
    EXPECT_EQ(sx::Symcalix.group.SymOp[1].Rot(2, 2), -1);
}

TEST_F(Symcalix_Test, GeneratorTexts) {
    generators("x,y,z;-x,-y,-z");
    EXPECT_EQ(sx::Symcalix.generator_count, 2);
    EXPECT_EQ(sx::Symcalix.group.Multiplicity, 2);
    EXPECT_EQ(sx::Symcalix.group.Centre_Kind, 2);
    EXPECT_EQ(sx::Symcalix.group.Laue_Class, "-1");
    struct Case {
        std::string text;
        std::vector<std::string> pieces;
    };
    // The rows cover, in turn, blanks before the first piece and a closing ";" that adds no piece,
    // an empty piece between two ";" that is kept and counted, and twelve pieces of which only the
    // first ten are taken.
    const std::vector<Case> cases = {
        {"  -x,y,-z+1/2;x,-y,z;", {"-x,y,-z+1/2", "x,-y,z"}},
        {"x,y,z;;-x,-y,-z", {"x,y,z", "", "-x,-y,-z"}},
        {"x,y,z;x,y,z;x,y,z;x,y,z;x,y,z;x,y,z;x,y,z;x,y,z;x,y,z;-x,-y,-z;-x,y,z;x,-y,z",
         {"x,y,z", "x,y,z", "x,y,z", "x,y,z", "x,y,z", "x,y,z", "x,y,z", "x,y,z", "x,y,z",
          "-x,-y,-z"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        sx::Group_From_Generators(c.text);
        // Checked before the loop, which indexes the stored generators by the expected number of
        // pieces.
        ASSERT_EQ(sx::Symcalix.generator_count, static_cast<int>(c.pieces.size()));
        for (std::size_t i = 0; i < c.pieces.size(); ++i)
            EXPECT_EQ(sx::Symcalix.generators[i], c.pieces[i]);
    }
    // The twelfth generator (a mirror) was never used.
    EXPECT_EQ(sx::Symcalix.group.Multiplicity, 2);
}

TEST_F(Symcalix_Test, GeneratorFailuresAndTheBlankField) {
    // Before any group: the box, then the empty group in another setting and its displays.
    sx::Group_From_Generators("");
    std::string setting = "b,c,a;0,0,0";
    sx::Apply_Group_Setting(setting);
    EXPECT_EQ(sx::Show_Group_Information(sx::Full_List).rows.size(), 6u);
    sx::Show_Symmetry_Operators(sx::Full_List);
    EXPECT_EQ(sx::Symcalix.output_text, "");
    sx::Show_Wyckoff_Positions();
    EXPECT_EQ(sx::Symcalix.output_text, "");
    // The blank text at the start of the test has already raised this box, and the comparison
    // below expects a list of exactly one.
    infos.clear();
    generators("x,y,z;-x,-y,-z");
    sx::Group_From_Generators("   ");
    EXPECT_EQ(infos, std::vector<std::string>{"You need introduce generators separed by \";\" !"});
    // A blank text counts as no failure and leaves the previous group, unlike the malformed "2x"
    // below, which sets the failure but also keeps the group.
    EXPECT_EQ(sx::Symcalix.generator_failure, 0);
    EXPECT_EQ(sx::Symcalix.group.Multiplicity, 2);
    sx::Group_From_Generators("x,y,z;2x,y,z");
    EXPECT_EQ(sx::Symcalix.generator_failure, 1);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(sx::Symcalix.group.Multiplicity, 2);
    // A good text after a bad one must clear the failure. The two twofold axes multiply to
    // x,-y,-z, which with the identity makes four operators.
    generators("-x,-y,z;-x,y,-z");
    EXPECT_EQ(sx::Symcalix.generator_failure, 0);
    EXPECT_EQ(sx::Symcalix.group.Multiplicity, 4);
}

TEST_F(Symcalix_Test, OperatorGridRows) {
    go("P 1");
    const sx::Group_Fields f = sx::Show_Group_Information(sx::Full_List);
    ASSERT_EQ(f.rows.size(), 6u);
    EXPECT_EQ(f.rows[0].label, "  1");
    EXPECT_EQ(f.rows[0].text, lkrn_text::fit("x,y,z", 50));
    EXPECT_TRUE(f.rows[0].editable);
    // The grid has at least six rows. Those beyond the listed operators hold a single blank and
    // are read-only, so nothing can be typed where there is no operator.
    for (std::size_t i = 1; i < 6; ++i) {
        EXPECT_EQ(f.rows[i].label, " ");
        EXPECT_EQ(f.rows[i].text, " ");
        EXPECT_FALSE(f.rows[i].editable);
    }
    go("F m -3 m");
    EXPECT_EQ(sx::Show_Group_Information(sx::Full_List).rows.size(), 192u);
    // With no operators listed the six-row minimum still applies.
    EXPECT_EQ(sx::Show_Group_Information(sx::No_List).rows.size(), 6u);
}

TEST_F(Symcalix_Test, OperatorsListedByOption) {
    struct Case {
        const char *symbol;
        // The counts are tied together: no_centring is reduced, doubled if there is a centre, and
        // full is that times the lattice points per cell. For F m -3 m this is 24 x 2 = 48, then
        // 48 x 4 = 192; P 21 21 21 has no centre and one lattice point, so all three are 4.
        int full, reduced, no_centring;
    };
    // No centring: the reduced set and its products with the centre, when there is one.
    const Case cases[] = {{"P 21/c", 4, 2, 4},
                          {"C 2/c", 8, 2, 4},
                          {"P 21 21 21", 4, 4, 4},
                          {"I 41/a m d", 32, 8, 16},
                          {"F m -3 m", 192, 24, 48}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.symbol);
        go(c.symbol);
        EXPECT_EQ(sx::Listed_Operators(sx::Symcalix.group, sx::Full_List), c.full);
        EXPECT_EQ(sx::Listed_Operators(sx::Symcalix.group, sx::Reduced_Set), c.reduced);
        EXPECT_EQ(sx::Listed_Operators(sx::Symcalix.group, sx::No_Centring), c.no_centring);
        EXPECT_EQ(sx::Listed_Operators(sx::Symcalix.group, sx::No_List), 0);
        sx::Show_Symmetry_Operators(sx::No_Centring);
        // The display must write one line per operator counted by Listed_Operators, so the two
        // have to change together.
        EXPECT_EQ(lines_of(sx::Symcalix.output_text).size(),
                  static_cast<std::size_t>(c.no_centring));
    }
    go("F m -3 m");
    sx::Show_Symmetry_Operators(sx::Full_List);
    EXPECT_EQ(lines_of(sx::Symcalix.output_text).size(), 192u);
    // The operator list ends without a line break, whereas the group information, Wyckoff and cell
    // texts end with one.
    EXPECT_FALSE(ends_with_break(sx::Symcalix.output_text));
}

TEST_F(Symcalix_Test, OperatorLineColumns) {
    go("P -1");
    sx::Show_Symmetry_Operators(sx::Full_List);
    const auto lines = lines_of(sx::Symcalix.output_text);
    ASSERT_EQ(lines.size(), 2u);
    // The symbol begins at column 44, counted from 0: 13 characters of label, 5 of operator and 26
    // blanks. The second line has 8 of operator and 23 blanks.
    EXPECT_EQ(lines[0].substr(0, 44), "SymmOp   1:  x,y,z" + std::string(26, ' '));
    EXPECT_EQ(lines[1].substr(0, 44), "SymmOp   2:  -x,-y,-z" + std::string(23, ' '));
    EXPECT_EQ(lines[0].substr(44), "Symbol: 1");
    EXPECT_EQ(lines[1].substr(44, 11), "Symbol: -1 ");
    EXPECT_NE(lines[1].find("0,0,0"), std::string::npos) << lines[1];
    // The symmetry elements of P 21/c as International Tables give them.
    go("P 21/c");
    sx::Show_Symmetry_Operators(sx::Full_List);
    const auto p21c = lines_of(sx::Symcalix.output_text);
    ASSERT_EQ(p21c.size(), 4u);
    EXPECT_EQ(p21c[1].substr(44), "Symbol: 2 (0,1/2,0) 0,y,1/4");
    EXPECT_EQ(p21c[3].substr(44), "Symbol: c x,1/4,z");
    // An operator text past column 44 is overwritten by its symbol.
    go("I a -3 d");
    sx::Show_Symmetry_Operators(sx::Full_List);
    // If a long operator pushed its symbol to the right, these eight characters would be operator
    // text. A line shorter than 44 characters would make substr throw.
    for (const std::string &l : lines_of(sx::Symcalix.output_text))
        EXPECT_EQ(l.substr(44, 8), "Symbol: ");
}

TEST_F(Symcalix_Test, GroupInformationText) {
    go("C 2/c");
    const sx::Group_Fields f = sx::Show_Group_Information(sx::Full_List);
    EXPECT_EQ(f.number, 15);
    EXPECT_EQ(f.lattice, "C");
    EXPECT_EQ(f.reduced_ops, 2);
    EXPECT_EQ(f.multiplicity, 8);
    const auto lines = lines_of(sx::Symcalix.output_text);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].substr(0, 9), "Setting: ");
    // This line is where the origin choice is written for groups that have two. It stays in place,
    // empty, for the others, so the centring vectors always start on the third line.
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "   Lattice centring vector #   1   (1/2,1/2,0)");
    EXPECT_TRUE(ends_with_break(sx::Symcalix.output_text));
}

// A number and its symbol give one group: the symbol's, for the groups of two origins the
// choice with the centre of symmetry at the origin (International Tables' origin choice 2:
// -x,-y,-z without translation), and the text says which choice it is. A group of one origin
// says nothing of it.
TEST_F(Symcalix_Test, NumberAndSymbolGiveOneOriginChoice) {
    struct Case {
        const char *number, *symbol;
        bool two_origins;
    };
    const Case cases[] = {{"227", "F d -3 m", true},
                          {"48", "P n n n", true},
                          {"70", "F d d d", true},
                          {"224", "P n -3 m", true},
                          {"62", "P n m a", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.number);
        // Copies are kept for both passes, number first and symbol second, since the second
        // overwrites the group and the text.
        std::array<std::string, 2> hall, text;
        for (std::size_t k = 0; k < 2; ++k) {
            ASSERT_TRUE(sx::Group_From_Symbol(k == 0 ? c.number : c.symbol));
            sx::Show_Group_Information(sx::Full_List);
            hall[k] = sx::Symcalix.group.Hall_Symbol;
            text[k] = sx::Symcalix.output_text;
            const auto &g = sx::Symcalix.group;
            bool centre_at_origin = false;
            for (int s = 0; s < g.Multiplicity; ++s) {
                const auto &op = g.SymOp[static_cast<std::size_t>(s)];
                // The translation must be exactly zero. An inversion with a translation has its
                // centre away from the origin, and accepting it would let origin choice 1 pass.
                bool minus_one = op.Tr[0] == 0 && op.Tr[1] == 0 && op.Tr[2] == 0;
                for (std::size_t i = 0; i < 3; ++i)
                    for (std::size_t j = 0; j < 3; ++j)
                        minus_one = minus_one && op.Rot(i, j) == (i == j ? -1 : 0);
                centre_at_origin = centre_at_origin || minus_one;
            }
            EXPECT_TRUE(centre_at_origin) << k;
        }
        // The Hall symbol also fixes the origin, so equal symbols mean the same origin choice and
        // not merely the same space group.
        EXPECT_EQ(hall[0], hall[1]);
        const auto lines = lines_of(text[0]);
        ASSERT_GE(lines.size(), 2u);
        if (c.two_origins) {
            EXPECT_EQ(lines[1], "Origin choice: 2");
        } else {
            EXPECT_EQ(lines[1], "");
        }
    }
    // An origin choice asked for by its symbol is kept.
    ASSERT_TRUE(sx::Group_From_Symbol("F d -3 m:1"));
    sx::Show_Group_Information(sx::Full_List);
    EXPECT_EQ(lines_of(sx::Symcalix.output_text)[1], "Origin choice: 1");
}

TEST_F(Symcalix_Test, WyckoffColumns) {
    go("P 1");
    sx::Show_Wyckoff_Positions();
    // P 1 has only its general position, so even the heading is left out.
    EXPECT_EQ(sx::Symcalix.output_text, "");
    go("P n m a");
    sx::Show_Wyckoff_Positions();
    const auto lines = lines_of(sx::Symcalix.output_text);
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0], "Special Wyckoff Positions for P n m a");
    EXPECT_EQ(lines[1], "    Multp    Site           Representative Coordinates (centring "
                        "translations excluded)");
    // Four points: three on the first line, one on the second, from the last orbit (c) on.
    EXPECT_EQ(lines[2], "      4       c              x,1/4,z             x+1/2,1/4,-z+1/2    "
                        "-x,3/4,-z");
    // The 29 blanks stand in for the multiplicity and letter columns, so that the fourth point
    // falls under the first.
    EXPECT_EQ(lines[3], std::string(29, ' ') + "-x+1/2,3/4,z+1/2");
    EXPECT_EQ(lines[4].substr(0, 15), "      4       b");
    EXPECT_EQ(lines[6].substr(0, 15), "      4       a");
    EXPECT_TRUE(ends_with_break(sx::Symcalix.output_text));
    // Another setting lists the positions on its own axes, in the same columns: P m c n's 4c.
    go("P n m a", "b,c,a;0,0,0");
    ASSERT_TRUE(sx::Symcalix.group_changed);
    sx::Show_Wyckoff_Positions();
    EXPECT_EQ(lines_of(sx::Symcalix.output_text)[2],
              "      4       c              1/4,y,z             1/4,-y+1/2,z+1/2    3/4,-y,-z");
}

TEST_F(Symcalix_Test, ReflectionConditions) {
    go("P 21/c");
    sx::Show_Systematic_Extinctions();
    const std::string &t = sx::Symcalix.output_text;
    EXPECT_TRUE(ends_with_break(t));
    // The line breaks at both ends of the sought text make it match a complete line, so extra text
    // before or after the condition fails the test.
    EXPECT_NE(
        t.find("\n     #12: (  h  0  l)     l=2n : (010) glide plane with c/2 translation (c)\n"),
        std::string::npos)
        << t;
    EXPECT_NE(t.find("\n     #44: (0 k 0)      k=2n : screw axis // [010] with  b/2 translation "
                     "(21)\n"),
              std::string::npos)
        << t;
}

TEST_F(Symcalix_Test, WyckoffAndOrbitLinesAreEchoed) {
    go("P 21/c");
    ::testing::internal::CaptureStdout();
    sx::Show_Wyckoff_Positions();
    ASSERT_TRUE(sx::Show_Atom_Orbit("0 0 0"));
    // Lines may still be held in the unit's buffer, and must reach stdout before the captured text
    // is taken.
    lkrn_runtime::flush_unit(6);
    const auto echoed = lines_of(::testing::internal::GetCapturedStdout());
    // Four orbits of one line each, then the two points of the special position 2a.
    ASSERT_EQ(echoed.size(), 10u);
    // Ten lines are a count line and a point line for each of four orbits, 8 in all, plus two atom
    // lines. The atom's points therefore start at index 8, and the heading of the orbit display is
    // not echoed.
    EXPECT_EQ(echoed[0], "  Wyck:   2");
    EXPECT_EQ(echoed[1], "    2       d              1/2,0,1/2           1/2,1/2,0");
    EXPECT_EQ(echoed[8], "  1:   0.000000  0.000000  0.000000");
    EXPECT_EQ(echoed[9], "  2:   0.000000  0.500000  0.500000");
}

TEST_F(Symcalix_Test, OrbitLines) {
    // A marker text, to show that refused coordinates leave the last display as it was.
    sx::Symcalix.output_text = "before";
    EXPECT_FALSE(sx::Show_Atom_Orbit("Enter coordinates in this field"));
    EXPECT_EQ(errors,
              std::vector<std::string>{"The coordinates in (x,y,z)-field are not correct!"});
    EXPECT_EQ(sx::Symcalix.output_text, "before");
    // Before any group, the point stands alone.
    ASSERT_TRUE(sx::Show_Atom_Orbit("0.1 0.2 0.3"));
    // Three heading lines and the one point.
    EXPECT_EQ(lines_of(sx::Symcalix.output_text).size(), 4u);
    go("P -1");
    // Commas are accepted as well as blanks. The typed point is shown as given, 1.25 and all,
    // while its image is brought into the cell: -1.25 + 2 = 0.75.
    ASSERT_TRUE(sx::Show_Atom_Orbit("1.25, 0.2, 0.3"));
    EXPECT_EQ(sx::Symcalix.output_text,
              "  Equivalent positions of the atom provided in Orbit of an Atom\n"
              "  =============================================================\n"
              "\n"
              "  1:   1.250000  0.200000  0.300000\n"
              "  2:   0.750000  0.800000  0.700000\n");
    EXPECT_FALSE(sx::Show_Atom_Orbit("0.1 0.2"));
}

TEST_F(Symcalix_Test, CellInputs) {
    EXPECT_FALSE(sx::Read_Cell("5.1 6.2", "90 90 90"));
    EXPECT_FALSE(sx::Read_Cell("5 5 5", "   "));
    EXPECT_FALSE(sx::Read_Cell("", "90 90 90"));
    EXPECT_FALSE(sx::Read_Cell("5 5 5", "90 90"));
    // Four refusals but two boxes: too few numbers raise one, whereas a blank axes or angles field
    // is refused silently.
    EXPECT_EQ(errors,
              (std::vector<std::string>{"Bad unit cell parameters!", "Bad unit cell angles!"}));
    // A cell that cannot be built leaves the last one.
    ASSERT_TRUE(sx::Read_Cell("5 6 7", "90 90 90"));
    // Three numbers are read, but a zero edge gives no cell. That raises a third box, and the
    // volume checked below is still 5 x 6 x 7 = 210.
    EXPECT_FALSE(sx::Read_Cell("0 5 5", "90 90 90"));
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_FALSE(lkrn_text::trim(errors[2]).empty());
    EXPECT_FLOAT_EQ(sx::Symcalix.cell.CellVol, 210.0f);
}

TEST_F(Symcalix_Test, CellMetricsColumns) {
    ASSERT_TRUE(sx::Read_Cell("10 10 10", "90 90 90"));
    sx::Show_Cell_Metrics();
    const auto lines = lines_of(sx::Symcalix.output_text);
    ASSERT_EQ(lines.size(), 28u);
    EXPECT_TRUE(ends_with_break(sx::Symcalix.output_text));
    EXPECT_EQ(lines[0], " => Direct cell parameters:");
    EXPECT_EQ(lines[1], "         a =      10.0000      b =      10.0000      c =      10.0000");
    EXPECT_EQ(lines[2], "     alpha =       90.000   beta =       90.000  gamma =       90.000");
    EXPECT_EQ(lines[3], "                        Direct Cell Volume =    1000.0000");
    EXPECT_EQ(lines[4], "");
    // Reciprocal lengths are plain 1/a, without a factor of 2 pi: 1/10 = 0.1, and the reciprocal
    // volume is 1/1000.
    EXPECT_EQ(lines[6], "         a*=     0.100000      b*=     0.100000      c*=     0.100000");
    EXPECT_EQ(lines[8], "                    Reciprocal Cell Volume =   0.00100000");
    // Direct and reciprocal metric tensors share a line: a.a = 100 on the left and a*.a* = 0.01 on
    // the right.
    EXPECT_EQ(lines[12], "    100.0000      0.0000      0.0000          0.010000    0.000000    "
                         "0.000000");
    EXPECT_EQ(lines[16], " =>  Cartesian frame: z // c; y is in the bc-plane; x is y ^ z");
    // (Off-diagonal entries of the frames may come out as -0.000000, as the run-time writes a
    // tiny negative.)
    EXPECT_EQ(lines[19].substr(0, 54), "     10.0000      0.0000      0.0000          0.100000");
    EXPECT_EQ(lines[25].substr(0, 12), "    0.100000");
    EXPECT_EQ(lines[25].substr(36), "           10.0000      0.0000      0.0000");
    // Past 10^7 cubic angstroms the volume does not fit its field.
    ASSERT_TRUE(sx::Read_Cell("216 216 216", "90 90 90"));
    sx::Show_Cell_Metrics();
    EXPECT_EQ(lines_of(sx::Symcalix.output_text)[3],
              "                        Direct Cell Volume = ************");
}

TEST_F(Symcalix_Test, CellSetting) {
    ASSERT_TRUE(sx::Read_Cell("5.1 6.2 7.3", "90 103.5 90"));
    std::string field = "b,c,a;0,0,0";
    sx::Apply_Cell_Setting(field);
    EXPECT_TRUE(sx::Symcalix.cell_changed);
    const auto &c = sx::Symcalix.cell;
    // The new axes are the old b, c and a in that order, so 5.1 6.2 7.3 becomes 6.2 7.3 5.1.
    EXPECT_NEAR(c.cell[0], 6.2f, 1e-5);
    EXPECT_NEAR(c.cell[1], 7.3f, 1e-5);
    EXPECT_NEAR(c.cell[2], 5.1f, 1e-5);
    // alpha' is the angle of c and a.
    EXPECT_NEAR(c.ang[0], 103.5f, 1e-4);
    EXPECT_NEAR(c.ang[1], 90.0f, 1e-4);
    EXPECT_NEAR(c.ang[2], 90.0f, 1e-4);
    field = "a,b,c;0,0,0.5";
    sx::Apply_Cell_Setting(field);
    EXPECT_TRUE(sx::Symcalix.cell_changed);
    // The setting is applied to the cell as it now stands, so "a,b,c" keeps a at 6.2 and does not
    // bring back 5.1. An origin shift leaves lengths alone, yet the cell still counts as changed.
    EXPECT_NEAR(sx::Symcalix.cell.cell[0], 6.2f, 1e-5);
    field = "a,b,c:0,0,0";
    sx::Apply_Cell_Setting(field);
    // A text that does not parse clears the flag but does not undo the earlier change of axes, so
    // a remains 6.2.
    EXPECT_FALSE(sx::Symcalix.cell_changed);
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_NEAR(sx::Symcalix.cell.cell[0], 6.2f, 1e-5);
}

} // namespace
