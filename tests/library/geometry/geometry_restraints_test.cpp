/*
 * Checks Write_Dist_Angle_Restraints from two sides: the neighbour table it leaves in the global
 * Coordination_Info, and the text it writes to the restraints file, the CIF and the distance list.
 * Structures come from fixture files or are built atom by atom, and a shared runner opens the
 * units, makes the call, closes them and returns the lines. Neighbours and standard deviations are
 * compared with reference tables, the text with exact lines or counts. Coordination_Info belongs
 * to the latest call, so it has to be read before the next one, and the error flag is cleared
 * before each call that checks it.
 */
#include "library/geometry/geometry.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "library/foundation/string_util.h"
#include "library/runtime/units.h"
#include "tests/library/geometry/geometry_test_util.h"
#include "tests/support/text_table.h"

namespace {

using namespace lkrn_geometry;
using geometry_test::Contact;

std::vector<double> restraint_row_numbers(const std::vector<std::string> &row) {
    std::vector<double> v;
    for (const auto &f : row)
        if (!f.empty())
            v.push_back(std::stod(f));
    return v;
}

// Flattens the neighbour table of the latest call into a list of contacts that can be compared
// with a fixture. Central atoms are numbered from 1 here, in line with the numbers stored in
// Neighbour_Atom.
std::vector<Contact> coordination_contacts() {
    std::vector<Contact> v;
    const auto &C = Coordination_Info;
    for (int i = 0; i < C.Atom_Count; ++i)
        for (int n = 0; n < C.Neighbour_Count[i]; ++n) {
            // Each atom owns a block of Max_Neighbours slots, of which only the first
            // Neighbour_Count[i] are in use. With blocks of 10, the third neighbour of the second
            // atom would be in slot 12.
            const std::size_t s = n + std::size_t(C.Max_Neighbours) * i;
            v.push_back({i + 1, C.Neighbour_Atom[s], C.Neighbour_Dist[s]});
        }
    return v;
}

const lkrn_runtime::Open_Options replace_write{.status = lkrn_runtime::Status::Replace,
                                               .action = lkrn_runtime::Action::Write};

TEST(GeometryRestraints, DistanceWithSigmaByHandAndByFiniteDifferences) {
    auto cell = geometry_test::make_cell(Vec3{4, 4, 4}, Vec3{90, 90, 90});
    cell.cell_std = Vec3{0.001f, 0.001f, 0.001f};
    Orth_Derivatives D{};
    // The derivatives belong to one cell, so they have to be computed again whenever the cell
    // changes and before Distance_Fract_Sigma uses them.
    lkrn_crystal_metrics::get_deriv_orth_cell(cell, D, 'A');
    float d = 0, sd = 0;
    const Vec3 s{0.001f, 0.001f, 0.001f};
    Distance_Fract_Sigma(cell, D, Vec3{0, 0, 0}, Vec3{0.25f, 0.25f, 0.25f}, s, s, d, sd);
    EXPECT_NEAR(d, 1.73205f, 1e-5);
    // By hand: each coordinate deviation is 0.001 * 4 A = 0.004 A, and two atoms give a variance
    // of 3.2e-5. Each edge adds (0.25 / 1.73205 * 0.001) squared, 6.25e-8 for all three. The root
    // of 3.20625e-5 is 0.0056624.
    EXPECT_NEAR(sd, 0.0056624f, 1e-7);
    std::string t;
    lkrn_string_utilities::setnum_std(d, sd, t);
    // The deviation 0.00566 is rounded to one digit, 6, in the third decimal, and the distance is
    // cut to the same decimal.
    EXPECT_EQ(t, " 1.732(6)");

    const auto rows = test_support::read_text_table("geometry/dist_sigma.txt", ' ');
    ASSERT_EQ(rows.size(), 30u);
    for (const auto &r : rows) {
        // Column order: cell edges and angles, their deviations from 6, the two positions from 12,
        // the deviations of the positions from 18, then the distance at 24 and its deviation at
        // 25.
        const auto v = restraint_row_numbers(r);
        auto c = geometry_test::make_cell(Vec3{float(v[0]), float(v[1]), float(v[2])},
                                          Vec3{float(v[3]), float(v[4]), float(v[5])});
        c.cell_std = Vec3{float(v[6]), float(v[7]), float(v[8])};
        c.ang_std = Vec3{float(v[9]), float(v[10]), float(v[11])};
        lkrn_crystal_metrics::get_deriv_orth_cell(c, D, 'A');
        auto vec = [&](int k) { return Vec3{float(v[k]), float(v[k + 1]), float(v[k + 2])}; };
        Distance_Fract_Sigma(c, D, vec(12), vec(15), vec(18), vec(21), d, sd);
        EXPECT_NEAR(d, v[24], 1e-5 * v[24]);
        EXPECT_NEAR(sd, v[25], 0.01 * v[25]) << r[0];
    }
}

TEST(GeometryRestraints, NeighboursEqualCctbxAndCarrySigmas) {
    for (const char *name :
         {"neighbours_rutile.txt", "neighbours_pbso4.txt", "neighbours_p-1.txt"}) {
        auto s = geometry_test::read_structure(name);
        // A deviation is given to every coordinate so that the positive sigmas expected below have
        // a source.
        for (auto &a : s.atoms.Atom)
            a.X_Std = Vec3{0.001f, 0.001f, 0.001f};
        init_err_geom();
        Write_Dist_Angle_Restraints(s.dmax, s.dmax, s.cell, s.group, s.atoms);
        EXPECT_FALSE(ERR_Geom);
        geometry_test::expect_same_contacts(coordination_contacts(), s.contacts, name);
        const auto &C = Coordination_Info;
        // The first atom's block starts at slot 0, so n alone is the index here.
        for (int n = 0; n < C.Neighbour_Count[0]; ++n)
            EXPECT_GT(C.Neighbour_Sigma[n], 0.0f);
    }
}

// The lines of the three outputs of one call, copied out before the temporary folder goes out of
// scope.
struct Restraints_Run {
    std::vector<std::string> restr, cif, list;
};

// Makes one call with all three outputs switched on. The caller's side opens and closes units 52
// and 53, whereas unit 51 is only named: the routine opens it itself under its default file name
// and must have closed it on return.
Restraints_Run run(const geometry_test::Structure &s, float dangl,
                   std::optional<float> rdmax = std::nullopt) {
    Restraints_Run r;
    geometry_test::Temp_Folder tmp("restr");
    EXPECT_EQ(lkrn_runtime::open_unit(52, "x.cif", replace_write), 0);
    EXPECT_EQ(lkrn_runtime::open_unit(53, "x.dis", replace_write), 0);
    init_err_geom();
    Write_Dist_Angle_Restraints(s.dmax, dangl, s.cell, s.group, s.atoms, 53, 51, 52, std::nullopt,
                                rdmax);
    lkrn_runtime::close_unit(52);
    lkrn_runtime::close_unit(53);
    EXPECT_FALSE(lkrn_runtime::unit_opened(51));
    // Units 52 and 53 are closed before this point so that buffered lines have reached the files.
    r.restr = geometry_test::read_lines(tmp.path() / "LKRN_Restraints.tpcr");
    r.cif = geometry_test::read_lines(tmp.path() / "x.cif");
    r.list = geometry_test::read_lines(tmp.path() / "x.dis");
    return r;
}

// Returns the lines that follow a heading. The heading must equal a whole line, trailing blanks
// included; if it is absent the test is marked as failed and the result is empty, so callers
// assert the size before they index.
std::vector<std::string> after(const std::vector<std::string> &L, const std::string &start,
                               std::size_t n) {
    auto it = std::find(L.begin(), L.end(), start);
    EXPECT_NE(it, L.end()) << start;
    if (it == L.end())
        return {};
    return {it + 1, std::min(L.end(), it + 1 + n)};
}

TEST(GeometryRestraints, EmptyListGivesHeaderAndClosingSections) {
    // With no atoms, headings, zero totals and the CIF symmetry part must still be written, while
    // the distance list stays empty.
    geometry_test::Structure s;
    s.cell = geometry_test::make_cell(Vec3{5, 5, 5}, Vec3{90, 90, 90});
    s.group = geometry_test::make_group("P 1");
    s.dmax = 3.0f;
    const auto r = run(s, 2.0f);
    // The comparison covers the whole file, so trailing blanks and empty lines count too.
    const std::vector<std::string> expected = {
        " FILE with lines for soft distance and angle constraints (restraints).",
        " It is intended to help editing PCR files with restraints by pasting, ",
        " after correcting the values as wished, to the appropriate lines.  ",
        " Lines with repeated identical distances have been excluded because symmetry ",
        " already force a hard constraint.",
        " Accidental coincidences have also been excluded, check that in list of distances! ",
        "",
        " Warning! ",
        " Symmetry constrained angles have not been eliminated,",
        " this has to be performed by hand!",
        "",
        "",
        "=> Total number of independent distances:     0",
        "   List of possible restraints: ",
        "",
        " At1   At2  ITnum     T1        T2        T3          DIST   SIGMA",
        "",
        "   ========================================= ",
        "   List of possible restraints in LKF format ",
        "   ========================================= ",
        "",
        "",
        "=> Total number of independent distance restraints:     0",
        "",
        "=> Total number of possible angle restraints:     0"};
    EXPECT_EQ(r.restr, expected);
    ASSERT_EQ(r.cif.size(), 15u);
    EXPECT_EQ(r.cif[0], " ");
    EXPECT_EQ(r.cif[1],
              "#=============================================================================#");
    EXPECT_EQ(r.cif[4], "_symmetry_cell_setting                Triclinic");
    EXPECT_EQ(r.cif[5], "_symmetry_space_group_name_H-M       'P 1'");
    EXPECT_EQ(r.cif[6], "_symmetry_space_group_name_Hall      'P 1'");
    EXPECT_EQ(r.cif[8], "loop_");
    EXPECT_EQ(r.cif[10], "'x,y,z'");
    EXPECT_TRUE(r.list.empty());
}

TEST(GeometryRestraints, AngleOfExactly45IsARestraintButNoCifRow) {
    // gamma = 45: B along a and C along b from A, both 1 A away.
    geometry_test::Structure s;
    // AB and AC are 1 A with 45 degrees between them, so BC is 2 sin 22.5 = 0.765 A, also inside
    // the 1.2 A limit. The triangle has two equal sides, which leaves 67.5 degrees at B and at C.
    s.cell = geometry_test::make_cell(Vec3{10, 10, 10}, Vec3{90, 90, 45});
    s.group = geometry_test::make_group("P 1");
    s.dmax = 1.2f;
    geometry_test::add_atom(s.atoms, "A", Vec3{0.4f, 0.4f, 0.5f});
    geometry_test::add_atom(s.atoms, "B", Vec3{0.5f, 0.4f, 0.5f});
    geometry_test::add_atom(s.atoms, "C", Vec3{0.4f, 0.5f, 0.5f});
    const auto r = run(s, 1.2f);
    // The label in this heading is padded to 20 characters, hence one letter and 19 blanks.
    const auto help = after(
        r.restr, "=> Help for possible angle restraints around atom A" + std::string(19, ' '), 4);
    ASSERT_EQ(help.size(), 4u);
    // The middle label is the vertex: A B C is the angle at B, whereas B A C and C A B are both
    // the 45 degrees at A.
    EXPECT_EQ(help[0], "A        B      C      1   1   0.0000  0.0000  0.0000   0.0000  0.0000  "
                       "0.0000  67.50   0.00");
    EXPECT_EQ(help[2], "B      A        C      1   1   0.0000  0.0000  0.0000   0.0000  0.0000  "
                       "0.0000  45.00   0.00");
    EXPECT_EQ(help[3], "C       A       B      1   1   0.0000  0.0000  0.0000   0.0000  0.0000  "
                       "0.0000  45.00   0.00");
    // CIF angle rows only at B and C (67.5 degrees), none with A in the middle.
    const auto rows = after(r.cif, "   _geom_angle_publ_flag", 10);
    // Ten lines are asked for and two expected, so a row for the angle at A would be noticed.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], "  A    B    C    67.50000       1_555    1_555 ?");
    EXPECT_EQ(rows[1].substr(0, 15), "  A    C    B  ");
    // AFIX: the first pair stores its four candidates; later pairs add no repeated key.
    const auto afix = after(r.restr, "=> Total number of possible angle restraints:    12", 20);
    ASSERT_EQ(afix.size(), 12u);
    EXPECT_EQ(afix[0], "AFIX    67.500    0.000  A   B   C");
    EXPECT_EQ(afix[2], "AFIX    45.000    0.000   B  A   C");
}

TEST(GeometryRestraints, DfixSymmetryCodesAndShiftsBeyondTheCode) {
    geometry_test::Structure s;
    s.cell = geometry_test::make_cell(Vec3{5, 6, 7}, Vec3{90, 100, 90});
    s.group = geometry_test::make_group("P 1 21/c 1");
    s.dmax = 1.0f;
    // B's image by -x,y+1/2,-z+1/2 and (-1,1,0) lies next to A.
    geometry_test::add_atom(s.atoms, "A", Vec3{-1.05f, 1.72f, 0.2f});
    geometry_test::add_atom(s.atoms, "B", Vec3{0.1f, 0.2f, 0.3f});
    auto r = run(s, 0.0f);
    const auto dfix =
        after(r.restr, "=> Total number of independent distance restraints:     1", 1);
    ASSERT_EQ(dfix.size(), 1u);
    // Each digit of the code is the cell shift plus 5, so operator 2 with shift (-1,1,0) reads
    // 2.465 here and 2_465 in the CIF.
    EXPECT_EQ(dfix[0].substr(23), "  A  B_2.465");
    const auto bond = after(r.cif, "   _geom_bond_publ_flag", 2);
    ASSERT_EQ(bond.size(), 2u);
    EXPECT_EQ(bond[0].substr(0, 11), "A     B    ");
    EXPECT_EQ(bond[0].substr(23), "   2_465 ?");
    const auto ctl =
        after(r.restr, " At1   At2  ITnum     T1        T2        T3          DIST   SIGMA", 1);
    ASSERT_EQ(ctl.size(), 1u);
    // T1 to T3 hold the complete translation, the operator's (0, 1/2, 1/2) plus the cell shift
    // (-1, 1, 0).
    EXPECT_EQ(ctl[0].substr(0, 50), "  A     B       3  -1.00000   1.50000   0.50000   ");

    // A whole-cell shift of 5 has no digit in the code: such rows are left out and counted.
    geometry_test::Structure t;
    t.cell = geometry_test::make_cell(Vec3{1, 1, 1}, Vec3{90, 90, 90});
    t.group = geometry_test::make_group("P 1");
    t.dmax = 2.1f;
    // Seen from A at 4.6, the images of B within 2.1 A are at 3, 4, 5 and 6. Shifts 3 and 4 give
    // the digits 8 and 9; 5 and 6 would need two digits.
    geometry_test::add_atom(t.atoms, "A", Vec3{4.6f, 0.0f, 0.0f});
    geometry_test::add_atom(t.atoms, "B", Vec3{0.0f, 0.0f, 0.0f});
    r = run(t, 0.0f);
    // A star in a line would be the mark of a number too wide for its field, so neither output may
    // contain one.
    for (const auto &l : r.cif)
        EXPECT_EQ(l.find('*'), std::string::npos) << l;
    for (const auto &l : r.restr)
        EXPECT_EQ(l.find('*'), std::string::npos) << l;
    // What is left out must be announced in a CIF comment line, so that a reader of the file can
    // tell that the bond loop is incomplete.
    EXPECT_NE(std::find_if(r.cif.begin(), r.cif.end(),
                           [](const std::string &l) {
                               return l.rfind("# ", 0) == 0 &&
                                      l.find("bonds left out: lattice shift outside -5..4") !=
                                          std::string::npos;
                           }),
              r.cif.end());
}

TEST(GeometryRestraints, LongListsAreKeptWhole) {
    geometry_test::Structure s;
    s.cell = geometry_test::make_cell(Vec3{10, 11, 12}, Vec3{90, 90, 90});
    s.group = geometry_test::make_group("P 1");
    s.dmax = 12.0f;
    unsigned seed = 12345;
    // A fixed seed and unsigned arithmetic, which wraps by definition, give the same atoms on each
    // run. Coordinates are multiples of 0.0001 from 0 up to 0.9999.
    auto rnd = [&] {
        seed = seed * 1103515245u + 12345u;
        return float((seed >> 8) % 10000) / 10000.0f;
    };
    for (int k = 0; k < 20; ++k)
        geometry_test::add_atom(s.atoms, "X" + std::to_string(k + 1), Vec3{rnd(), rnd(), rnd()});
    const auto r = run(s, 0.0f);
    // Reads the number printed after a heading. A missing heading gives -1, which cannot pass the
    // comparisons below.
    auto total = [&](const std::string &head) {
        for (const auto &l : r.restr)
            if (l.rfind(head, 0) == 0)
                return std::stoi(l.substr(head.size()));
        return -1;
    };
    const int n = total("=> Total number of independent distances: ");
    EXPECT_GT(n, 600);
    EXPECT_EQ(total("=> Total number of independent distance restraints: "), n);
    const long dfix = std::count_if(r.restr.begin(), r.restr.end(),
                                    [](const std::string &l) { return l.rfind("DFIX ", 0) == 0; });
    // The announced total, the count of DFIX lines and the number of independent distances must
    // agree, so a list cut at a fixed length would be caught.
    EXPECT_EQ(dfix, n);
    long neighbours = 0;
    for (int i = 0; i < Coordination_Info.Atom_Count; ++i)
        neighbours += Coordination_Info.Neighbour_Count[i];
    const auto bonds = after(r.cif, "   _geom_bond_publ_flag", 100000);
    // The bond loop lists contacts from both ends, hence it is compared with the sum over all
    // atoms and not with n. With a zero angle limit no angle loop follows, so the loop runs to the
    // end of the file.
    EXPECT_EQ(long(bonds.size()), neighbours);
    EXPECT_GT(neighbours, 1500);
}

TEST(GeometryRestraints, FailuresSetTheErrorPair) {
    auto s = geometry_test::read_structure("neighbours_rutile.txt");
    {
        // This folder lives only in the inner block and is gone before the second one is made.
        geometry_test::Temp_Folder tmp("restr_open");
        init_err_geom();
        Write_Dist_Angle_Restraints(s.dmax, 0.0f, s.cell, s.group, s.atoms, std::nullopt, 51,
                                    std::nullopt, "no_such_folder/r.tpcr");
        EXPECT_TRUE(ERR_Geom);
        EXPECT_EQ(ERR_Geom_Mess, "Error opening the file: no_such_folder/r.tpcr");
        // A failed open must not leave the unit marked as open, or later calls with unit 51 would
        // be affected.
        EXPECT_FALSE(lkrn_runtime::unit_opened(51));
    }
    geometry_test::Temp_Folder tmp("restr_many");
    geometry_test::Structure big;
    // A lattice of 0.5 A has roughly 250 points within 2 A of the atom, which is more than the
    // routine accepts for one atom.
    big.cell = geometry_test::make_cell(Vec3{0.5f, 0.5f, 0.5f}, Vec3{90, 90, 90});
    big.group = geometry_test::make_group("P 1");
    geometry_test::add_atom(big.atoms, "Xx", Vec3{0, 0, 0});
    init_err_geom();
    Write_Dist_Angle_Restraints(2.0f, 0.0f, big.cell, big.group, big.atoms, std::nullopt, 51,
                                std::nullopt, "many.tpcr");
    EXPECT_TRUE(ERR_Geom);
    EXPECT_EQ(ERR_Geom_Mess, " => Too many distances around atom:  Xx");
    EXPECT_FALSE(lkrn_runtime::unit_opened(51));
    const auto L = geometry_test::read_lines(tmp.path() / "many.tpcr");
    ASSERT_FALSE(L.empty());
    // The partial file stays on disk, but its last line says that it is incomplete and repeats the
    // error message.
    EXPECT_EQ(L.back(), "=> Incomplete file: => Too many distances around atom:  Xx");
    // No half-filled neighbours may remain: the count is back to zero for a reader of the global
    // table.
    EXPECT_EQ(Coordination_Info.Neighbour_Count[0], 0);
}

// Each label of the CIF loops names an atom of the list, whatever its length: the loops cut
// labels to four characters, and the angle loop's short labels of four characters to three
// (Si10 read " Si1", O12a " O12", a name no atom has), so a CIF reader lost the atoms. A
// whole label in the last field of an angle row keeps a blank before the angle.
TEST(GeometryRestraints, CifLoopsNameEveryAtomByItsWholeLabel) {
    geometry_test::Structure s;
    s.cell = geometry_test::make_cell(Vec3{5.2f, 5.2f, 5.2f}, Vec3{90, 90, 90});
    s.group = geometry_test::make_group("P 1");
    s.dmax = 1.8f;
    const std::vector<std::string> labels = {"Si10",  "O",       "O12a",    "O3",
                                             "Mn2ab", "O1_long", "O22_long"};
    // Neighbours sit 0.3 * 5.2 = 1.56 A from Si10 along three axes and from Mn2ab along two. The O
    // around one centre are 1.56 * 1.414 = 2.21 A apart, beyond the 1.8 A limit, so only the two
    // metal-like centres have angles.
    const std::vector<Vec3> at = {{0.5f, 0.5f, 0.5f}, {0.8f, 0.5f, 0.5f}, {0.5f, 0.8f, 0.5f},
                                  {0.5f, 0.5f, 0.8f}, {0.1f, 0.1f, 0.1f}, {0.1f, 0.4f, 0.1f},
                                  {0.4f, 0.1f, 0.1f}};
    for (std::size_t k = 0; k < labels.size(); ++k)
        geometry_test::add_atom(s.atoms, labels[k], at[k]);
    const auto r = run(s, 1.8f);
    auto words = [](const std::string &l) {
        std::istringstream in(l);
        std::vector<std::string> w;
        for (std::string x; in >> x;)
            w.push_back(x);
        return w;
    };
    auto known = [&](const std::string &w) {
        return std::find(labels.begin(), labels.end(), w) != labels.end();
    };
    const auto bonds = after(r.cif, "   _geom_bond_publ_flag", 100);
    const auto angles = after(r.cif, "   _geom_angle_publ_flag", 100);
    int nb = 0, na = 0;
    for (const auto &l : bonds) {
        // An empty line ends the bond loop; without this stop the headings of the angle loop would
        // be taken for bonds.
        if (l.empty())
            break;
        const auto w = words(l);
        // The field count guards the spacing: a long label running into the next column would
        // merge two words and leave four.
        ASSERT_EQ(w.size(), 5u) << l;
        EXPECT_TRUE(known(w[0]) && known(w[1])) << l;
        ++nb;
    }
    for (const auto &l : angles) {
        const auto w = words(l);
        // Three labels, the angle, two symmetry codes and the flag make seven words.
        ASSERT_EQ(w.size(), 7u) << l;
        EXPECT_TRUE(known(w[0]) && known(w[1]) && known(w[2])) << l;
        ++na;
    }
    EXPECT_EQ(nb, 10); // Si10 and Mn2ab to their O and back
    EXPECT_EQ(na, 4);  // the right angles at Si10 and at Mn2ab
}

TEST(GeometryRestraints, RutileCifBondLoopHoldsEveryNeighbour) {
    auto s = geometry_test::read_structure("neighbours_rutile.txt");
    const auto r = run(s, 2.5f);
    const auto bonds = after(r.cif, "   _geom_bond_publ_flag", 9);
    // Nine rows are six Ti-O contacts seen from Ti and three seen from O, which the two counts
    // below confirm.
    ASSERT_EQ(bonds.size(), 9u);
    EXPECT_EQ(std::count_if(bonds.begin(), bonds.end(),
                            [](const std::string &l) { return l.rfind("Ti  ", 0) == 0; }),
              6);
    EXPECT_EQ(std::count_if(bonds.begin(), bonds.end(),
                            [](const std::string &l) { return l.rfind("O   ", 0) == 0; }),
              3);
    EXPECT_EQ(r.cif[5], "_symmetry_space_group_name_H-M       'P 42/m n m'");
}

} // namespace

namespace {

// One structure of the fixture with its expected contacts. The first number of a pair is the
// central atom, and both numbers count from 1 in the order of the atom lines.
struct Sigma_Case {
    std::string name;
    geometry_test::Structure s;
    std::vector<std::tuple<int, int, double, double>> pairs; // central source d sd
};

// Reads a fixture made of keyword lines. A structure line opens a new case and each later line
// adds to the latest one, so structure has to come first in the file. Empty lines and those
// starting with # are skipped.
std::vector<Sigma_Case> read_sigma_cases() {
    std::vector<Sigma_Case> cases;
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/geometry/neighbour_sigmas.txt");
    EXPECT_TRUE(in);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream w(line);
        std::string key;
        w >> key;
        if (key == "structure") {
            cases.emplace_back();
            w >> cases.back().name;
            continue;
        }
        auto &c = cases.back();
        if (key == "cell") {
            // Twelve numbers: edges, angles, deviations of the edges, deviations of the angles.
            // The deviations are set after make_cell because that call takes only the first six.
            float v[12];
            for (float &x : v)
                w >> x;
            c.s.cell = geometry_test::make_cell(Vec3{v[0], v[1], v[2]}, Vec3{v[3], v[4], v[5]});
            c.s.cell.cell_std = Vec3{v[6], v[7], v[8]};
            c.s.cell.ang_std = Vec3{v[9], v[10], v[11]};
        } else if (key == "group") {
            std::string g;
            w >> g;
            // Reading with >> stops at a blank, so the file writes underscores in the group
            // symbol: P_1 becomes P 1.
            std::replace(g.begin(), g.end(), '_', ' ');
            c.s.group = geometry_test::make_group(g);
        } else if (key == "dmax") {
            w >> c.s.dmax;
        } else if (key == "atom") {
            std::string lab;
            Vec3 x, sx;
            w >> lab >> x[0] >> x[1] >> x[2] >> sx[0] >> sx[1] >> sx[2];
            geometry_test::add_atom(c.s.atoms, lab, x, sx);
        } else if (key == "pair") {
            int i = 0, j = 0;
            double d = 0, sd = 0;
            w >> i >> j >> d >> sd;
            c.pairs.emplace_back(i, j, d, sd);
        }
    }
    return cases;
}

} // namespace

// The deviation of every distance against numerical propagation from the cell's and the
// coordinates' deviations (scripts/fixtures/make_neighbour_sigma_fixture.py): a three-fold
// axis of quartz and of the cubic NAC mixes an image's axes, so its deviations go with them,
// and an atom's distance to its own image across a mirror or an inversion centre moves both
// ends at once (PbSO4's O3-O3); the centred monoclinic cell adds the term of beta. NAC's sites
// on the three-fold axis (x,x,x) move along it, so equivalent bonds have equal deviations:
// Al1-F1 1.81597(246) three times, where x alone had given (169), (188) and (122).
TEST(GeometryRestraints, DistanceSigmasFollowTheOperatorsAndTheSameAtom) {
    const auto cases = read_sigma_cases();
    ASSERT_EQ(cases.size(), 4u);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        init_err_geom();
        // The angle limit of 0 leaves only distances to compare, and with no units given the
        // result is taken from Coordination_Info.
        Write_Dist_Angle_Restraints(c.s.dmax, 0.0f, c.s.cell, c.s.group, c.s.atoms);
        ASSERT_FALSE(ERR_Geom);
        std::vector<std::tuple<int, int, double, double>> got;
        const auto &C = Coordination_Info;
        for (int i = 0; i < C.Atom_Count; ++i)
            for (int n = 0; n < C.Neighbour_Count[i]; ++n) {
                const std::size_t s = n + std::size_t(C.Max_Neighbours) * i;
                got.emplace_back(i + 1, C.Neighbour_Atom[s], C.Neighbour_Dist[s],
                                 C.Neighbour_Sigma[s]);
            }
        // Equal distances of one pair may differ in deviation: order them by both.
        auto key = [](const auto &p) {
            // Distances are compared in steps of 0.0001 A, so small rounding differences between
            // the table and the fixture do not normally decide the order: 1.81597 becomes 18160.
            // Contacts that tie there are ordered by deviation.
            return std::make_tuple(std::get<0>(p), std::get<1>(p),
                                   std::llround(std::get<2>(p) * 1e4), std::get<3>(p));
        };
        // Both lists are sorted by the same key and can then be compared entry by entry; v is
        // taken by value, so the originals stay as they were.
        auto ordered = [&](auto v) {
            std::sort(v.begin(), v.end(),
                      [&](const auto &a, const auto &b) { return key(a) < key(b); });
            return v;
        };
        const auto want = ordered(c.pairs), have = ordered(got);
        // The sizes must match before the loop, which indexes both lists with one counter.
        ASSERT_EQ(have.size(), want.size());
        for (std::size_t k = 0; k < want.size(); ++k) {
            const auto &[i, j, d, sd] = want[k];
            SCOPED_TRACE(testing::Message() << i << "-" << j << " " << d);
            EXPECT_EQ(std::get<0>(have[k]), i);
            EXPECT_EQ(std::get<1>(have[k]), j);
            EXPECT_NEAR(std::get<2>(have[k]), d, 2e-5 * d);
            // The deviation may be off by one percent; the small constant keeps the test
            // meaningful where the expected deviation is zero or nearly so.
            EXPECT_NEAR(std::get<3>(have[k]), sd, 0.01 * sd + 1e-7);
        }
    }
}
