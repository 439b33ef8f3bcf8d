// The structure-factor listing and the 3D-viewer file.

#include <filesystem>
#include <fstream>
#include <sstream>

#include "library/refcodes/refcodes.h"
#include "tests/library/structure_factors/sf_test_util.h"

namespace {

using namespace sf_test;

// Checks the text that the library writes for a reflection listing and for a KST file, character
// by character. The listing tests fill a reflection list by hand, capture the output in a
// Text_Unit and compare it with literal rows under this header. The KST tests go through a fixture
// that fills the library's global structure and refinable parameters, write into a temporary
// directory and read the file back. Because the comparisons are exact, a change of column width,
// blank or line break in the writer has to be matched here.
const std::string Header = "   H   K   L   Mult    SinTh/Lda       dspc          |Fc|         Phase"
                           "          F-Real        F-Imag       |Fc|^2      Num";

TEST(Output, ListingOfReflections) {
    lkrn_reflections_utilities::Reflection_List_Type refs;
    lkrn_reflections_utilities::Reflection_Type r;
    r.H = {1, -2, 3};
    r.Mult = 4;
    // The dspc column is 1/(2S), so 0.25 prints as 2.00000; the second row sets S to 0 and expects
    // a field of asterisks instead.
    r.S = 0.25f;
    r.Fc = 12.5f;
    r.Phase = 330.0f;
    r.F_Real = 10.825f;
    r.F_Imag = -6.25f;
    refs.Ref = {r, r};
    refs.Ref[1].S = 0.0f;  // no finite d-spacing
    // The real and imaginary parts stay at 10.825 and -6.25, so a last column of 4.000 can come
    // only from Fc squared, not from the parts.
    refs.Ref[1].Fc = 2.0f; // the last column follows Fc
    refs.NRef = 2;
    ASSERT_EQ(Header.size(), 123u);
    const std::string rows =
        "   1  -2   3    4       0.25000       2.00000      12.50000     330.00000      10.82500"
        "      -6.25000       156.250       1\n"
        "   1  -2   3    4       0.00000**************       2.00000     330.00000      10.82500"
        "      -6.25000         4.000       2\n";
    // With no mode argument the title is the X-ray one and comes first in the text; when a mode is
    // passed, two line breaks precede the title.
    const std::string x = "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(X-RAYS)\n    " +
                          std::string(49, '=') + "\n\n" + Header + "\n\n";
    {
        Text_Unit u;
        sfac::Write_Structure_Factors(u.unit, refs);
        EXPECT_EQ(u.text(), x + rows);
    }
    // The mode is recognised in all upper or all lower case in these cases, while the mixed "Nuc"
    // falls through to the X-ray title.
    const struct {
        const char *mode;
        std::string title;
    } cases[] = {
        {"NUC",
         "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(NEUTRONS)\n    " + std::string(51, '=')},
        {"neu",
         "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(NEUTRONS)\n    " + std::string(51, '=')},
        {"ele",
         "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(ELECTRONS)\n    " + std::string(52, '=')},
        {"Nuc",
         "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(X-RAYS)\n    " + std::string(49, '=')},
    };
    for (const auto &c : cases) {
        Text_Unit u;
        sfac::Write_Structure_Factors(u.unit, refs, c.mode);
        EXPECT_EQ(u.text(), "\n\n" + c.title + "\n\n" + Header + "\n\n" + rows) << c.mode;
    }
    Text_Unit u;
    // An empty list still prints its title and column header, with no rows after them.
    sfac::Write_Structure_Factors(u.unit, {}, "XRA");
    EXPECT_EQ(u.text(), "\n\n" + x);
}

// A supercell's amplitudes pass what a column holds: F^2 fills F14.3 from 10^9 and overflows it
// from 10^10, a negative part fills F14.5 from -10^6. Each number keeps a blank before it, its
// decimals giving way to digits and past one decimal to an exponent (the fields as gfortran
// writes them); a number that fits is written as before.
TEST(Output, ListingKeepsLargeAmplitudesApart) {
    struct Case {
        float fc, a, b;
        const char *fields; // |Fc|, Phase, F-Real, F-Imag, |Fc|^2
    };
    // In the last column, 40960^2 has ten integer digits and keeps two decimals, 131072^2 has
    // eleven and keeps one, and 1048576^2 has thirteen and goes to an exponent. 31616^2 has nine
    // and still fits with three decimals. Fc is set independently of the two parts, so the rows
    // need not be physically consistent.
    const Case cases[] = {
        {40960.0f, -1048576.0f, -16777216.0f,
         "   40960.00000       0.00000 -1048576.0000 -16777216.000 1677721600.00"},
        {131072.0f, 131072.0f, 0.0f,
         "  131072.00000       0.00000  131072.00000       0.00000 17179869184.0"},
        {1048576.0f, 1048576.0f, 0.0f,
         " 1048576.00000       0.00000 1048576.00000       0.00000  1.099512E+12"},
        {31616.0f, -999999.0f, 5.5f,
         "   31616.00000       0.00000 -999999.00000       5.50000 999571456.000"},
    };
    for (const Case &c : cases) {
        lkrn_reflections_utilities::Reflection_Type r;
        r.H = {16, 0, 0};
        r.Mult = 2;
        r.S = 0.25f;
        r.Fc = c.fc;
        r.F_Real = c.a;
        r.F_Imag = c.b;
        lkrn_reflections_utilities::Reflection_List_Type refs;
        refs.Ref = {r};
        refs.NRef = 1;
        Text_Unit u;
        sfac::Write_Structure_Factors(u.unit, refs);
        const std::string row =
            "  16   0   0    2       0.25000       2.00000" + std::string(c.fields) + "       1\n";
        const std::string text = u.text();
        // Only the tail of the listing is compared, which leaves title and header out. The min
        // keeps the start position from wrapping below zero when the text is shorter than the row;
        // the comparison then simply fails.
        EXPECT_EQ(text.substr(text.size() - std::min(text.size(), row.size())), row) << c.fc;
    }
}

// Returns the whole file as one string; a file that cannot be opened gives an empty string, so a
// missing output shows up as a failed comparison.
std::string read_file(const std::filesystem::path &p) {
    std::ifstream f(p);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Write_KST takes its structure from the globals KST_Structure and Refinable_Vector, so SetUp
// refills both for each test. TearDown removes only the directory and leaves the globals as the
// test left them.
class Kst : public ::testing::Test {
protected:
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "lkrn_kst_test";
    void SetUp() override {
        std::filesystem::create_directories(dir);
        auto &K = sfac::KST_Structure;
        K.SpG = group("P n m a");
        lkrn_crystal_metrics::Cell_Type c;
        c.cell = {8.48f, 5.398f, 6.958f};
        c.ang = {90.0f, 90.0f, 90.0f};
        K.Cell = c;
        K.Atoms = {};
        auto pb = atom("Pb", "Pb", "PB", {0.1882f, 0.25f, 0.167f}, 0.5f, 1.0f);
        pb.Info = "heavy";
        // The codes are 1-based parameter numbers and 0 means not refined. Pb therefore takes x
        // from value[0] and z from value[1]: the file shows 0.20000 and 0.17500 instead of 0.1882
        // and 0.167, while y stays 0.25.
        pb.X_Code = {1, 0, 2};
        pb.X_Multiplier = {1.0f, 0, 1.0f};
        K.Atoms.Atom = {pb, atom("O1", "O", "O", {-0.095f, 0.25f, 0.6f}, 0.5f, 1.0f)};
        K.Atoms.Natoms = 2;
        auto &v = lkrn_refcodes::Refinable_Vector;
        // The vector has to be allocated before its values are set; it has room for four, but
        // param_count declares two in use.
        lkrn_refcodes::Allocate_Refinable_Vector(4);
        v.param_count = 2;
        v.value[0] = 0.2f;
        v.value[1] = 0.175f;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
};

TEST_F(Kst, LinesOfTheFile) {
    const std::string file = (dir / "best.kst").string();
    std::ofstream(file) << "old content that must go\n";
    // The argument holds the file name up to the first blank, then commands separated by
    // semicolons. The first command keeps its leading blanks, and the 35 letters of the second are
    // cut to 30. The old content of the file must be replaced, not extended.
    sfac::Write_KST(file + "  CONN Pb O 0 3;" + std::string(35, 'x'));
    const std::string head =
        "TITLE  KST-file generated with Write_KST\n"
        "SPACEG P n m a\n"
        "CELL      8.48000     5.39800     6.95800  90.000  90.000  90.000\n"
        "BOX   -0.20  1.20   -0.20  1.20    -0.20  1.20 \n"
        "Atom Pb                  PB       0.20000     0.25000     0.17500    heavy" +
        std::string(35, ' ') +
        "\n"
        "Atom O1                  O       -0.09500     0.25000     0.60000    None" +
        std::string(36, ' ') + "\n";
    EXPECT_EQ(read_file(file), head + "  CONN Pb O 0 3\n" + std::string(30, 'x') + "\n!\n");
    sfac::Write_KST(file);
    EXPECT_EQ(read_file(file), head + "\n!\n");
    std::string many = file + " ";
    // Twelve commands are passed and ten are written; c11 and c12 are dropped without any sign in
    // the file.
    for (int i = 1; i <= 12; ++i)
        many += "c" + std::to_string(i) + (i < 12 ? ";" : "");
    sfac::Write_KST(many);
    EXPECT_EQ(read_file(file), head + " c1\nc2\nc3\nc4\nc5\nc6\nc7\nc8\nc9\nc10\n!\n");
    sfac::KST_Structure.Atoms = {};
    // A semicolon directly after the name also ends it, and without atoms the Atom lines vanish
    // while the title, group, cell and box lines remain.
    sfac::Write_KST(file + ";");
    EXPECT_EQ(read_file(file), head.substr(0, head.find("Atom Pb")) + "\n\n!\n");
    // A file that cannot be opened: nothing is written, nothing fails.
    sfac::Write_KST((dir / "no" / "such.kst").string());
    EXPECT_FALSE(std::filesystem::exists(dir / "no"));
}

} // namespace
