// Translationengleiche subgroups, multiplication tables, operator lines and the magnetic
// space-group listing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>

#include "library/runtime/units.h"
#include "library/symmetry/crystallographic_symmetry.h"
#include "library/symmetry/magnetic_space_group_type.h"

namespace sym = lkrn_crystallographic_symmetry;
namespace mag = lkrn_magnetic_symmetry;
namespace rt = lkrn_runtime;

namespace {

// A symbol that fails is recorded without stopping the test, and the group is still returned.
// Building a group also sets the module's lattice state, which ZLattice below relies on.
sym::Space_Group_Type listed_group(const std::string &s) {
    sym::Space_Group_Type g;
    sym::Set_SpaceGroup(s, g);
    EXPECT_FALSE(sym::ERR_Symm) << s;
    return g;
}

// Runs f with a unit open on a fresh file and returns the lines written.
template <class F> std::vector<std::string> written_lines(const std::string &tag, F f) {
    // The tag separates the files of one process and the process id those of test programs running
    // at once.
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("latkern_sym_" + tag + std::to_string(::getpid()) + ".txt"))
                                 .string();
    const int u = rt::free_unit(40, 90);
    EXPECT_EQ(rt::open_unit(u, path, {rt::Status::Replace}), 0);
    f(u);
    // The unit is closed before the file is read back, so that everything f wrote has reached the
    // file.
    rt::close_unit(u);
    std::ifstream in(path);
    std::vector<std::string> lines;
    std::string l;
    while (std::getline(in, l))
        lines.push_back(l);
    // The input stream is still open here; POSIX lets an open file be removed.
    std::filesystem::remove(path);
    return lines;
}

TEST(Subgroups, CountsHallSymbolsAndMembership) {
    // The counts include the trivial subgroup and the group itself. For P 1 2/m 1 that is 1 + 3 of
    // order two + 1 = 5, for P m m m 1 + 7 of order two + 7 of order four + 1 = 16.
    struct Case {
        const char *group;
        int count;
    };
    // translationengleiche subgroups reachable with at most two generators
    const Case cases[] = {{"P 1", 1}, {"P -1", 2}, {"P 1 2/m 1", 5}, {"P m m m", 16}};
    for (const Case &c : cases) {
        sym::Space_Group_Type g = listed_group(c.group);
        // The size of this array limits the search, so 64 leaves room above the largest expected
        // count, 16.
        std::vector<sym::Space_Group_Type> subs(64);
        std::vector<std::vector<bool>> member;
        int n = 0;
        sym::get_t_subgroups(g, subs, n, &member);
        EXPECT_EQ(n, c.count) << c.group;
        // The membership table is indexed by operator first and subgroup second. Operator 0 is the
        // identity and belongs to each subgroup; the entries set in column k add up to the order
        // of subgroup k.
        for (int k = 0; k < n; ++k) {
            EXPECT_TRUE(member[0][k]);
            int in = 0;
            for (int m = 0; m < g.Multiplicity; ++m)
                in += member[m][k];
            EXPECT_EQ(in, subs[k].Multiplicity) << c.group << " subgroup " << k + 1;
        }
        EXPECT_EQ(subs[n - 1].Multiplicity <= g.Multiplicity, true);
    }
    // Such subgroups keep the whole lattice: dropping the two-fold axis of C 1 2 1 leaves C 1, not
    // P 1. The membership argument is optional and left out here.
    sym::Space_Group_Type c2 = listed_group("C 1 2 1");
    std::vector<sym::Space_Group_Type> subs(4);
    int n = 0;
    sym::get_t_subgroups(c2, subs, n);
    ASSERT_GE(n, 1);
    EXPECT_EQ(subs[0].Hall_Symbol, " C 1");
    // a full array stops the search
    sym::Space_Group_Type mmm = listed_group("P m m m");
    std::vector<sym::Space_Group_Type> three(3);
    // The table starts with one row, so a size still equal to 1 afterwards shows that a search
    // stopped early leaves it alone.
    std::vector<std::vector<bool>> member{{true}};
    sym::get_t_subgroups(mmm, three, n, &member);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(member.size(), 1u); // not filled
}

TEST(MultiplicationTable, ProductsFoundUpToLatticeTranslations) {
    std::vector<std::vector<int>> t;
    // Entries are operator numbers counted from 1. The inversion applied twice is the identity,
    // hence the 1 at the end of the second row.
    sym::set_spg_mult_table(listed_group("P -1"), t);
    EXPECT_EQ(t, (std::vector<std::vector<int>>{{1, 2}, {2, 1}}));
    sym::Space_Group_Type c = listed_group("C 1 2/c 1");
    sym::set_spg_mult_table(c, t);
    // Without the third argument the table covers one operator per centring translation, 4 here;
    // with it, all 8 of the C cell.
    ASSERT_EQ(t.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        // Operator 1 is the identity, so the first row and the first column repeat the operator
        // numbers in order.
        EXPECT_EQ(t[0][i], i + 1);
        EXPECT_EQ(t[i][0], i + 1);
    }
    sym::set_spg_mult_table(c, t, true);
    ASSERT_EQ(t.size(), 8u);
    for (int i = 0; i < 8; ++i) { // a Latin square: each operator once per row
        std::vector<int> row = t[i];
        std::sort(row.begin(), row.end());
        for (int j = 0; j < 8; ++j)
            EXPECT_EQ(row[j], j + 1);
    }
    // operators that are not closed
    sym::Space_Group_Type bad = listed_group("P 2 2 2");
    // The product of this shifted two-fold with another one has the third one's rotation but a
    // translation of 1/4 along z, which neither the list nor the P lattice holds.
    bad.SymOp[1].Tr = {0, 0, 0.25f};
    // Clears the error state first, so the flag tested below comes from the table call.
    sym::init_err_symm();
    sym::set_spg_mult_table(bad, t);
    EXPECT_TRUE(sym::ERR_Symm);
    EXPECT_EQ(sym::ERR_Symm_Mess,
              " Problems constructing the multiplication Table of the space group: P 2 2 2");
}

TEST(OperatorLines, ElementKovalevTextAndBrace) {
    auto lines = written_lines("sym", [](int u) {
        // Hexa_Mode is a module-wide switch that selects the family in which rotations are named,
        // cubic or hexagonal. It is set before each group of calls and put back to false at the
        // end, since later calls would inherit it.
        sym::Hexa_Mode = false;
        sym::write_sym(u, 1, sym::Rot3::identity(), {0, 0, 0}, 0.0f, true);
        sym::Rot3 r{-1, 0, 0, 0, -1, 0, 0, 0, 1};
        sym::write_sym(u, 2, r, {0, 0, 0.5f}, 0.25f, true);
        sym::Hexa_Mode = true;
        sym::Rot3 h{0, -1, 0, 1, -1, 0, 0, 0, 1};
        sym::write_sym(u, 3, h, {0, 0, 0}, 0.0f, false);
        sym::Hexa_Mode = false;
    });
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "   1 ::   1 ::  h1 :: x,y,z :: { x, y, z|  0   0   0 }");
    EXPECT_EQ(lines[1], "      ( 1): ( Mx, My, Mz) MPhas:       0.0000");
    EXPECT_EQ(lines[2], "   2 ::   2 ( 0, 0, z) ::  h4 :: -x,-y,z+1/2 :: {-x,-y, z|  0   0  1/2}");
    EXPECT_EQ(lines[3].substr(lines[3].size() - 20), " MPhas:       0.2500");
    EXPECT_NE(lines[4].find(" 3+ ( 0, 0, z) ::  h3 :: -y,x-y,z :: {  -y, x-y, z|  0   0   0 }"),
              std::string::npos)
        << lines[4];
    // a rotation outside the family in use is reported, its line still written
    sym::Hexa_Mode = false;
    // A three-fold axis in hexagonal axes, -y,x-y,z, has no entry among the cubic rotations.
    sym::Rot3 h{0, -1, 0, 1, -1, 0, 0, 0, 1};
    lines = written_lines("symerr", [&](int u) {
        sym::write_sym(u, 3, h, {0, 0, 0}, 0.0f, false);
    });
    EXPECT_TRUE(sym::ERR_Symm);
    EXPECT_EQ(sym::ERR_Symm_Mess.rfind(" Try to re-write your S.O. using a rotational part", 0),
              0u);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].substr(0, 4), "   3");
}

TEST(MagneticListing, LabelsTranslationsAndOperators) {
    mag::Magnetic_Space_Group_Type m;
    m.Sh_number = 7;
    m.BNS_number = "3.3";
    m.BNS_symbol = "P2'";
    m.CrystalSys = "Monoclinic";
    m.Lattice_Type = 'C';
    m.Lattice_Symbol = "mC";
    // Num_Lat counts the null translation at index 0, so the listing below reports 2 centring
    // vectors. The anti-translations have no null entry, and their count of 1 is printed as it
    // stands.
    m.Num_Lat = 3;
    m.Latt_trans = {{0, 0, 0}, {0.5f, 0.5f, 0}, {0, 0, 0.5f}};
    m.Num_aLat = 1;
    m.aLatt_trans = {{0.5f, 0, 0}};
    m.Centred = 1;
    m.Centre = "Acentric";
    m.NumOps = 2;
    m.Multip = 2;
    m.SymopSymb = {"x,y,z", "-x,-y,z"};
    m.SymOp = {{sym::Rot3::identity(), {0, 0, 0}}, {{-1, 0, 0, 0, -1, 0, 0, 0, 1}, {0, 0, 0}}};
    m.MSymOp = {{sym::Rot3::identity(), 1.0f}, {{1, 0, 0, 0, 1, 0, 0, 0, -1}, -1.0f}};
    auto lines = written_lines("mag", [&](int u) { sym::Write_Magnetic_Space_Group(m, u); });
    // Compares whole lines, so the padding in front of a label and blanks at its end count too.
    auto has = [&](const std::string &s) {
        return std::find(lines.begin(), lines.end(), s) != lines.end();
    };
    EXPECT_TRUE(has("        Information on Magnetic Space Group: "));
    EXPECT_TRUE(has(" =>              Shubnikov Number:    7"));
    EXPECT_TRUE(has(" =>                    BNS Symbol: P2'"));
    EXPECT_TRUE(has(" =>    Number of centring vectors:   2"));
    EXPECT_TRUE(has(" => Centring vectors:  2"));
    EXPECT_TRUE(has(" => Anti-Centring vectors:  1"));
    EXPECT_TRUE(has(" => List of all Symmetry Operators and Symmetry Symbols"));
    bool latt = false, alatt = false;
    for (const auto &l : lines) {
        // Centring vectors are numbered from 1 because entry 0 is the null one, while
        // anti-centring vectors are numbered from 0. Two vectors share a line, the second starting
        // at column 50.
        latt = latt || (l.rfind(" => Latt( 1): (1/2,1/2,0)", 0) == 0 &&
                        l.substr(50, 25) == " => Latt( 2): (0,0,1/2)  ");
        alatt = alatt || l.rfind(" => aLatt( 0): (1/2,0,0)", 0) == 0;
    }
    EXPECT_TRUE(latt);
    EXPECT_TRUE(alatt);
    // One line joins three sources for operator 2: the text in SymopSymb, the moment matrix in
    // MSymOp as mx,my,-mz, and its phase -1.
    const std::string symm2 = " => SYMM(  2): -x,-y,z mx,my,-mz -1";
    bool found = false;
    for (const auto &l : lines)
        if (l.rfind(symm2, 0) == 0) {
            found = true;
            EXPECT_EQ(l.substr(59, 8), "Symbol: ");
        }
    EXPECT_TRUE(found);
    EXPECT_FALSE(has(" =>                     Centre at: "));
}

} // namespace

namespace {

// Orbits, multiplicities and products of a Z-centred group use that group's centring even
// when another group was built after it.
TEST(ZLattice, OwnCentringNotTheLastGroupBuilt) {
    // The first generator is a pure translation by half of a, which no conventional letter
    // describes, so the lattice becomes Z. Two lattice translations times identity and inversion
    // give 4 operators.
    std::vector<std::string> gens{"x+1/2,y,z", "-x,-y,-z"};
    sym::Space_Group_Type z;
    sym::Set_SpaceGroup(" ", z, &gens, 2, "GEN");
    ASSERT_EQ(z.Lattice_Letter, 'Z');
    ASSERT_EQ(z.Multiplicity, 4);
    listed_group("F m -3 m"); // the module lattice state is now F
    EXPECT_EQ(sym::get_multip_pos({0.1f, 0.2f, 0.3f}, z), 4);
    // The origin lies on an inversion centre, which halves the general multiplicity of 4.
    EXPECT_EQ(sym::get_multip_pos({0, 0, 0}, z), 2);
    int m = 0;
    std::vector<sym::Vec3f> orbit;
    // With the last argument set, points that differ by a centring translation count once, so 4
    // becomes 2.
    sym::get_orbit({0.1f, 0.2f, 0.3f}, z, m, orbit, nullptr, true);
    EXPECT_EQ(m, 2);
    std::vector<std::vector<int>> t;
    sym::init_err_symm();
    sym::set_spg_mult_table(z, t);
    EXPECT_FALSE(sym::ERR_Symm) << sym::ERR_Symm_Mess;
}

// Each Wyckoff position keeps its own letter when the listing is sorted.
TEST(WyckoffListing, SortedPositionsKeepTheirLetters) {
    sym::Space_Group_Type g = listed_group("F m -3 m");
    ASSERT_GT(g.Wyckoff.Orbit_Count, 2);
    auto letters_of = [&](bool sorted) {
        std::map<std::string, std::string> by_letter;
        auto lines = written_lines(sorted ? "wys" : "wyu", [&](int u) {
            sym::write_wyckoff(g.Wyckoff, g.HM_Symbol, u, sorted);
        });
        // Keeps only lines that start a position: a digit in column 6 and a letter in column 14.
        // The text from column 29 on is stored under that letter.
        for (const auto &l : lines)
            if (l.size() > 30 && l[14] != ' ' && l[6] >= '0' && l[6] <= '9')
                by_letter[l.substr(14, 1)] = l.substr(29);
        return by_letter;
    };
    const auto plain = letters_of(false), sorted = letters_of(true);
    // Two positions with the same letter would overwrite each other in the map, so a full count
    // also shows that the letters are distinct.
    EXPECT_EQ(plain.size(), static_cast<std::size_t>(g.Wyckoff.Orbit_Count));
    // Maps compare by letter, so the changed order of the lines does not matter, only which
    // position each letter stands for.
    EXPECT_EQ(sorted, plain);
}

} // namespace
