// Listings of a space group and of Wyckoff positions, byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "library/runtime/units.h"
#include "library/symmetry/crystallographic_symmetry.h"

namespace sym = lkrn_crystallographic_symmetry;
namespace rt = lkrn_runtime;

namespace {

// Listings are written to this one unit, connected to a temporary file, then read back as lines
// and compared as text. The file-based checks build a group from its symbol in listing, which
// hands the writer to capture, and expect_file compares the lines with a stored listing. Other
// tests pass hand-altered groups or Wyckoff positions straight to capture and check chosen lines
// and columns. Captures share the unit number and, within a test, the path, so one must finish
// before the next starts.
constexpr int Unit = 41;

std::vector<std::string> read_lines(const std::string &path) {
    std::ifstream in(path);
    std::vector<std::string> v;
    std::string l;
    while (std::getline(in, l))
        v.push_back(l);
    return v;
}

// The unit is closed before the file is read, so everything written is on disk by then. Replace
// lets one test capture repeatedly to the same path, and since the lines are returned by value,
// earlier results survive the overwriting.
template <class F> std::vector<std::string> capture(F write) {
    // one file per test: ctest runs the tests of this file in parallel
    const std::string path = testing::TempDir() + "symmetry_listing_" +
                             testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
    EXPECT_EQ(rt::open_unit(Unit, path, {rt::Status::Replace, rt::Action::Write}), 0);
    write();
    rt::close_unit(Unit);
    return read_lines(path);
}

// With full false the third argument is left out, so the writer's default is tested rather than an
// explicit false.
std::vector<std::string> listing(const std::string &symbol, bool full) {
    sym::Space_Group_Type g;
    sym::Set_SpaceGroup(symbol, g);
    EXPECT_FALSE(sym::ERR_Symm) << sym::ERR_Symm_Mess;
    return capture([&] {
        if (full)
            sym::write_spacegroup(g, Unit, true);
        else
            sym::write_spacegroup(g, Unit);
    });
}

void expect_file(const std::vector<std::string> &got, const std::string &name) {
    const auto want = read_lines(std::string(LATKERN_TEST_DATA) + "/symmetry/" + name);
    // The size check keeps want[i] in range. Its failure leaves only this helper, so the caller
    // still goes on to its next listing.
    ASSERT_EQ(got.size(), want.size()) << name;
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i], want[i]) << name << " line " << i + 1;
}

TEST(SpaceGroupListing, ByteForByte) {
    expect_file(listing("P 21/c", true), "listing_p21c_full.txt");
    expect_file(listing("P 21/c", false), "listing_p21c_short.txt");
    expect_file(listing("F m -3 m", true), "listing_fm-3m_full.txt");
    expect_file(listing("R -3 c", true), "listing_r-3c_hexagonal_full.txt");
    expect_file(listing("R -3 c:R", true), "listing_r-3c_rhombohedral_full.txt");
}

TEST(SpaceGroupListing, Columns) {
    const auto l = listing("F m -3 m", true);
    // rfind(start, 0) can match only at position 0, so this is a prefix test. A missing line gives
    // an empty string, which then fails the comparison.
    auto find = [&](const std::string &start) {
        for (const auto &s : l)
            if (s.rfind(start, 0) == 0)
                return s;
        return std::string();
    };
    EXPECT_EQ(find(" =>   Number of Space group:"), " =>   Number of Space group: 225");
    EXPECT_EQ(find(" =>    General multiplicity:"), " =>    General multiplicity: 192");
    EXPECT_EQ(find(" =>         Asymmetric unit:"),
              " =>         Asymmetric unit:  0.000 <= x <=  0.500");
    EXPECT_EQ(find(" => Centring vectors:"), " => Centring vectors:  3");
    const std::string latt = find(" => Latt( 1)");
    // Two entries of 50 characters share a line, so the second starts at column 50. The length is
    // asserted first because substr throws when its start lies past the end.
    ASSERT_EQ(latt.size(), 100u);
    EXPECT_EQ(latt.substr(50, 13), " => Latt( 2):");
    const std::string symm = find(" => SYMM(  2)");
    EXPECT_EQ(symm.substr(49), "Symbol: 2 x,0,0");

    const auto s = listing("P 1", false);
    EXPECT_EQ(s.back(), " => SYMM(  1): x,y,z");
    for (const auto &line : s)
        EXPECT_NE(line.rfind(" =>               Centre at:", 0), 0u);
    const auto c = listing("P N N N:1", false);
    bool centre = false;
    for (const auto &line : c)
        centre = centre || line == " =>               Centre at: (1/4,1/4,1/4)";
    EXPECT_TRUE(centre);
}

TEST(SpaceGroupListing, UnconventionalCentringAndShortList) {
    sym::Space_Group_Type g;
    sym::Set_SpaceGroup("P 2 2 2", g);
    // The operators stay those of P 2 2 2; only the lattice fields are overwritten. The zero
    // vector counts in the printed 3 but is not listed, so Latt( 1) is (1/2,0,0), the second
    // element.
    g.Lattice_Letter = 'Z';
    g.Num_Centring = 3;
    g.Latt_trans = {{0, 0, 0}, {0.5f, 0, 0}, {0, 0.5f, 0}};
    const auto l = capture([&] { sym::write_spacegroup(g, Unit); });
    const auto at = std::find(l.begin(), l.end(), " => Non-conventional Centring vectors:  3");
    ASSERT_NE(at, l.end());
    EXPECT_EQ(at[1].substr(0, 24), " => Latt( 1): (1/2,0,0) ");
    EXPECT_EQ(at[1].substr(50, 23), " => Latt( 2): (0,1/2,0)");
    // The two non-zero vectors fill one line, and a line of 100 blanks still follows it.
    EXPECT_EQ(at[2], std::string(100, ' '));
    // four reduced operators: two lines of two and an empty line
    ASSERT_GE(l.size(), 3u);
    EXPECT_EQ(l[l.size() - 3].substr(50), " => SYMM(  2): x,-y,-z");
    EXPECT_EQ(l[l.size() - 2].substr(0, 19), " => SYMM(  3): -x,y");
    EXPECT_EQ(l.back(), "");
}

TEST(WyckoffListing, OrderLettersAndColumns) {
    sym::Wyckoff_Type w;
    w.Orbit_Count = 3;
    // Multiplicities become 8, 2 and 4, and the names give position then point: p31 is the first
    // point of position 3.
    const int counts[3] = {4, 1, 2};
    for (int k = 0; k < 3; ++k) {
        w.Orbits[k].Point_Count = counts[k];
        w.Orbits[k].Orbit_Mult = 2 * counts[k];
        for (int p = 0; p < counts[k]; ++p)
            w.Orbits[k].Orbit_Points[p] = "p" + std::to_string(k + 1) + std::to_string(p + 1);
    }
    const auto plain = capture([&] { sym::write_wyckoff(w, "P 1 ", Unit); });
    ASSERT_GE(plain.size(), 4u);
    EXPECT_EQ(plain[0], "");
    EXPECT_EQ(plain[1], " => Special Wyckoff Positions for P 1");
    EXPECT_EQ(plain[2], " ");
    EXPECT_EQ(plain[3], "    Multp     Site        Representative Coordinates (centring "
                        "translations excluded)");
    // Position 3 first with letter c, position 1 last with letter a.
    EXPECT_EQ(plain[4].substr(0, 26), "      4" + std::string(7, ' ') + "c" + std::string(11, ' '));
    EXPECT_EQ(plain[4].size(), 109u);
    EXPECT_EQ(plain[4].substr(29, 3), "p31");
    EXPECT_EQ(plain[4].substr(49, 3), "p32");
    EXPECT_EQ(plain[5], " ");
    // Position 3 is at index 4 and position 1 at index 8, with blank separators between positions.
    // Three points fit on a line, so p14 opens the continuation at index 9.
    EXPECT_EQ(plain[8].substr(4, 3), "  8");
    EXPECT_EQ(plain[8].substr(14, 1), "a");
    EXPECT_EQ(plain[9].substr(0, 29), std::string(29, ' ')); // second line of a position
    EXPECT_EQ(plain[9].substr(29, 3), "p14");

    const auto sorted = capture([&] { sym::write_wyckoff(w, "P 1", Unit, true); });
    // The letter follows the stored index, not the printed place: position 1 moves to the front
    // and stays a.
    EXPECT_EQ(sorted[4].substr(4, 3), "  8"); // 4 points first, with its own letter a
    EXPECT_EQ(sorted[4].substr(14, 1), "a");
    EXPECT_TRUE(capture([&] { sym::write_wyckoff(sym::Wyckoff_Type{}, "P 1", Unit); }).empty());
}

} // namespace
