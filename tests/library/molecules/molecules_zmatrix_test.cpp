// Z-matrix connectivity and the conversions into Z-matrix coordinates.
#include "library/molecules/molecules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "library/crystal/crystal_metrics.h"
#include "molecules_test_util.h"

using namespace lkrn_molecules;
using lkrn_crystal_metrics::Cell_Type;
using molecules_test::distance;
using molecules_test::fixture_rows;
using molecules_test::molecule_of;
using molecules_test::num;

namespace {

// Only the second angle differs from 90, so x and z mix in the fractional conversion; code that
// took the axes as orthogonal would give other coordinates.
Cell_Type monoclinic_cell() {
    Cell_Type c;
    lkrn_crystal_metrics::set_crystal_cell(Vec3{7.0f, 8.5f, 9.2f}, Vec3{90.0f, 104.0f, 90.0f}, c);
    return c;
}

// Copies the connectivity table. A row holds up to three one-based references, for distance, angle
// and torsion in that order, and 0 marks a reference the atom does not have.
std::vector<Ints3> conn_of(const Molecule_Type &m) {
    return m.Atom_Connect;
}

// Labels carry the one-based input position: {"H", "H", "O"} becomes H1, H2, O3, so a later
// renumbering can be read off the labels. Pass no more symbols than atoms, since the loop indexes
// the atoms by symbol.
Molecule_Type with_symbols(std::vector<Vec3> xyz, std::vector<std::string> symbols) {
    Molecule_Type m = molecule_of('C', xyz);
    for (std::size_t i = 0; i < symbols.size(); ++i) {
        m.Atom_Symbol[i] = symbols[i];
        m.Atom_Label[i] = symbols[i] + std::to_string(i + 1);
    }
    return m;
}

// Water with O-H 0.96 and H-H 1.52.
const Vec3 O_at{0.0f, 0.0f, 0.0f};
const Vec3 H_a{0.96f, 0.0f, 0.0f};
// The angle is in radians: 1.8241 is about 104.5 degrees, and 2 * 0.96 * sin(0.912) gives the H-H
// distance of 1.52.
const Vec3 H_b{0.96f * std::cos(1.8241f), 0.96f * std::sin(1.8241f), 0.0f};

// One molecule with the limit to pass on (nullopt keeps the default) and the state Connectivity
// must leave. The rows of expected follow the new order of the atoms, not the order of xyz.
struct Conn_Case {
    const char *name;
    std::vector<Vec3> xyz;
    std::vector<std::string> symbols;
    std::optional<float> dmax;
    std::vector<Ints3> expected;
    std::vector<std::string> order; // labels after the call
};

TEST(Connectivity, CasesOfTheReferenceRules) {
    // At 1.52 the hydrogens lie well inside the default limit of 3.0. If H,H,O is renumbered, the
    // cause is therefore the hydrogen rule and not the distance.
    ASSERT_NEAR(distance(H_a, H_b), 1.52f, 2e-3f);
    // The same positions under "H" and "h" give different tables: two hydrogens are not linked, so
    // O moves to place 2, while the lower-case pair links at 1.52 and stays. In the last case
    // atoms 1 and 2 are 3.2 apart, over the limit of 2.0, but atom 3 is 1.68 from both; it takes
    // place 2 and the old atom 2 then hangs on it.
    const std::vector<Conn_Case> cases = {
        {"water O,H,H",
         {O_at, H_a, H_b},
         {"O", "H", "H"},
         std::nullopt,
         {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}},
         {"O1", "H2", "H3"}},
        {"water H,O,H",
         {H_a, O_at, H_b},
         {"H", "O", "H"},
         std::nullopt,
         {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}},
         {"H1", "O2", "H3"}},
        {"water H,H,O renumbered",
         {H_a, H_b, O_at},
         {"H", "H", "O"},
         std::nullopt,
         {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}},
         {"H1", "O3", "H2"}},
        {"lower-case h is no hydrogen",
         {H_a, H_b, O_at},
         {"h", "h", "O"},
         std::nullopt,
         {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}},
         {"h1", "h2", "O3"}},
        {"chain 1-2-3-4",
         {{0, 0, 0}, {1.5f, 0, 0}, {1.5f, 1.5f, 0}, {3.0f, 1.5f, 0}},
         {"C", "C", "C", "C"},
         2.0f,
         {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 2, 1}},
         {"C1", "C2", "C3", "C4"}},
        {"star on atom 1",
         {{0, 0, 0}, {1.5f, 0, 0}, {-0.75f, 1.299f, 0}, {-0.75f, -0.75f, 1.06f}},
         {"C", "C", "C", "C"},
         2.0f,
         {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {1, 2, 3}},
         {"C1", "C2", "C3", "C4"}},
        {"three atoms renumbered 1,3,2",
         {{0, 0, 0}, {3.2f, 0, 0}, {1.6f, 0.5f, 0}},
         {"C", "C", "C"},
         2.0f,
         {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}},
         {"C1", "C3", "C2"}},
    };
    for (const auto &c : cases) {
        Molecule_Type m = with_symbols(c.xyz, c.symbols);
        // The error flag is global and stays set until cleared, so each case has to start from a
        // clean one to report its own result.
        init_err_molec();
        Connectivity(m, std::nullopt, c.dmax);
        ASSERT_FALSE(ERR_Molec) << c.name << ": " << ERR_Molec_Mess;
        EXPECT_EQ(conn_of(m), c.expected) << c.name;
        // The table alone could look right with the atoms in the wrong order; the labels show
        // which input atom ended in which place.
        EXPECT_EQ(m.Atom_Label, c.order) << c.name;
    }
}

TEST(Connectivity, RenumberingFailureAndUnbondedAtoms) {
    // On a line in the sequence 1, 5, 4, 2, 3, 1.5 apart.
    std::vector<Vec3> xyz{{0, 0, 0}, {4.5f, 0, 0}, {6.0f, 0, 0}, {3.0f, 0, 0}, {1.5f, 0, 0}};
    // With a limit of 2.0 only neighbours on the line link. Bringing C5 to place 2 sends C2 to
    // place 5, which leaves C3 at 6.0 with its single neighbour, C2 at 4.5, behind it in the list.
    // Place 3 thus has no earlier atom to refer to, and the call fails.
    Molecule_Type m = with_symbols(xyz, {"C", "C", "C", "C", "C"});
    // Marks a row with values Connectivity would not produce here. C3 keeps place 3, so the mark
    // must still be found at the same index afterwards.
    m.Atom_Connect[2] = Ints3{7, 8, 9};
    init_err_molec();
    Connectivity(m, std::nullopt, 2.0f);
    EXPECT_TRUE(ERR_Molec);
    EXPECT_EQ(ERR_Molec_Mess, "Error in Connectivity: Some Index are zeros");
    EXPECT_EQ(m.Atom_Label, (std::vector<std::string>{"C1", "C5", "C3", "C4", "C2"}));
    // Atom_Connect is written for no atom: old values moved with their atoms.
    EXPECT_EQ(m.Atom_Connect[2], (Ints3{7, 8, 9}));

    // An atom with no neighbour at all still keeps its place in the new order.
    Molecule_Type lone = with_symbols({{0, 0, 0}, {9, 9, 9}, {1.5f, 0, 0}}, {"C", "C", "C"});
    init_err_molec();
    Connectivity(lone, std::nullopt, 2.0f);
    EXPECT_EQ(ERR_Molec_Mess, "Error in Connectivity: Some Index are zeros");
    EXPECT_EQ(lone.Atom_Label, (std::vector<std::string>{"C1", "C3", "C2"}));
    // A failed build leaves the molecule whole, if reordered; it does not empty it.
    EXPECT_EQ(lone.N_Atoms, 3);
}

TEST(Connectivity, LimitsKindAndSmallMolecules) {
    // Inclusive limits; each default applies separately.
    auto pair_linked = [](float d, std::optional<float> dmin, std::optional<float> dmax) {
        // With two atoms, the second has nothing but the first to refer to. A pair outside the
        // limits therefore ends in the error, and the flag tells whether the two were linked.
        Molecule_Type m = with_symbols({{0, 0, 0}, {d, 0, 0}}, {"C", "C"});
        init_err_molec();
        Connectivity(m, dmin, dmax);
        return !ERR_Molec;
    };
    EXPECT_TRUE(pair_linked(0.6f, std::nullopt, std::nullopt));
    EXPECT_TRUE(pair_linked(3.0f, std::nullopt, std::nullopt));
    EXPECT_FALSE(pair_linked(0.59f, std::nullopt, std::nullopt));
    EXPECT_FALSE(pair_linked(3.01f, std::nullopt, std::nullopt));
    // Giving dmin alone lowers the bottom to 0.5 but keeps the top at 3.0, so 3.5 is still
    // refused; giving dmax alone does the reverse.
    EXPECT_TRUE(pair_linked(0.5f, 0.5f, std::nullopt));
    EXPECT_FALSE(pair_linked(3.5f, 0.5f, std::nullopt));
    EXPECT_TRUE(pair_linked(3.5f, std::nullopt, 3.5f));
    EXPECT_FALSE(pair_linked(0.5f, std::nullopt, 3.5f));

    // Ties go to the lower number: atom 3 is 1.5 from both 1 and 2.
    Molecule_Type tie = with_symbols({{0, 0, 0}, {2.0f, 0, 0}, {1.0f, 1.118f, 0}}, {"C", "C", "C"});
    // The x offsets are +1 and -1, so the two distances are equal in float as well and the tie is
    // a real one.
    init_err_molec();
    Connectivity(tie);
    EXPECT_EQ(tie.Atom_Connect[2], (Ints3{1, 2, 0}));

    // The kind is compared case-sensitively: a lower-case 'c' is refused just as the other
    // coordinate kinds and the blank are.
    for (char kind : {'c', 'F', 'S', 'Z', ' '}) {
        Molecule_Type m = with_symbols({O_at, H_a}, {"O", "H"});
        m.Coordinates_Type = kind;
        const Molecule_Type before = m;
        init_err_molec();
        Connectivity(m);
        EXPECT_EQ(ERR_Molec_Mess,
                  "Error in Connectivity: the input molecule is not in Cartesian coordinates");
        EXPECT_EQ(m.Atom_Connect, before.Atom_Connect);
    }
    // A single atom needs no reference, so this counts as success; the old row must still be
    // cleared to zeros rather than kept. The empty molecule below is no error either.
    Molecule_Type one = with_symbols({O_at}, {"O"});
    one.Atom_Connect[0] = Ints3{4, 4, 4};
    init_err_molec();
    Connectivity(one);
    EXPECT_FALSE(ERR_Molec);
    EXPECT_EQ(one.Atom_Connect[0], (Ints3{0, 0, 0}));
    Molecule_Type none;
    none.Coordinates_Type = 'C';
    Connectivity(none);
    EXPECT_FALSE(ERR_Molec);
}

// Four atoms, each hung on those before it and no three on a line, so distances, angles and the
// torsion are all defined. Connect_Defined makes the conversion take this table instead of
// building one, which would need distances within the limits.
Molecule_Type chain4() {
    Molecule_Type m =
        molecule_of('C', {{0, 0, 0}, {1.5f, 0, 0}, {2.0f, 1.4f, 0}, {3.5f, 1.4f, 0.8f}});
    m.Atom_Connect = {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 2, 1}};
    m.Connect_Defined = true;
    return m;
}

TEST(CartesianToZmatrix, ValuesAgreeWithGemmi) {
    const auto rows = fixture_rows("cart_zmatrix.txt");
    ASSERT_EQ(rows.size(), 4u);
    Molecule_Type m = chain4();
    Molecule_Type out;
    init_err_molec();
    // With an output pointer the result goes to out and the input keeps its coordinates and kind;
    // without one, as further down, the molecule is converted in place.
    Cartesian_to_Zmatrix(m, &out);
    ASSERT_FALSE(ERR_Molec) << ERR_Molec_Mess;
    EXPECT_EQ(out.Coordinates_Type, 'Z');
    EXPECT_EQ(m.Coordinates_Type, 'C');
    for (std::size_t i = 0; i < 4; ++i) {
        // The columns are distance, angle and torsion, the last two in degrees, which is why their
        // tolerance is a hundred times wider.
        EXPECT_NEAR(out.Atom_Coord[i][0], num(rows[i][0]), 2e-5f) << i;
        EXPECT_NEAR(out.Atom_Coord[i][1], num(rows[i][1]), 2e-3f) << i;
        EXPECT_NEAR(out.Atom_Coord[i][2], num(rows[i][2]), 2e-3f) << i;
    }
    EXPECT_EQ(out.Atom_Connect, m.Atom_Connect);

    // Atom 3 measured from atom 1 when its first reference is 1.
    Molecule_Type r = molecule_of('C', {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    r.Connect_Defined = true;
    // For atom 3 only the first reference is a choice, since the other one must be the remaining
    // atom of the first two. The 9s are thus replaced and the row comes back as {1, 2, 0}.
    r.Atom_Connect[2] = Ints3{1, 9, 9};
    init_err_molec();
    Cartesian_to_Zmatrix(r);
    EXPECT_EQ(r.Atom_Connect[2], (Ints3{1, 2, 0}));
    EXPECT_NEAR(r.Atom_Coord[2][0], 1.0f, 1e-6f);
    EXPECT_NEAR(r.Atom_Coord[2][1], 90.0f, 1e-4f);
    Molecule_Type s = molecule_of('C', {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    s.Connect_Defined = true;
    // Measured from atom 2 instead, the same triangle gives the hypotenuse sqrt(2) and the angle
    // of 45 at atom 2.
    s.Atom_Connect[2] = Ints3{2, 0, 0};
    Cartesian_to_Zmatrix(s);
    EXPECT_EQ(s.Atom_Connect[2], (Ints3{2, 1, 0}));
    EXPECT_NEAR(s.Atom_Coord[2][0], std::sqrt(2.0f), 1e-6f);
    EXPECT_NEAR(s.Atom_Coord[2][1], 45.0f, 1e-4f);
    EXPECT_FALSE(ERR_Molec);

    // Planar torsions: 0, and 180 rather than -180.
    for (const auto &[x4, t] :
         std::vector<std::pair<Vec3, float>>{{{0, 1, 0}, 0.0f}, {{2, 1, 0}, 180.0f}}) {
        // Seen along the bond 2-3, atom 1 lies towards -x. A fourth atom at x = 0 is on the same
        // side, torsion 0; at x = 2 it is on the opposite side, where rounding could tip the sign
        // to -180.
        Molecule_Type p = molecule_of('C', {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, x4});
        p.Connect_Defined = true;
        p.Atom_Connect = {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 2, 1}};
        init_err_molec();
        Cartesian_to_Zmatrix(p);
        EXPECT_NEAR(p.Atom_Coord[3][2], t, 1e-4f);
    }
}

TEST(CartesianToZmatrix, Messages) {
    const std::string head = "Error in Cartesian_to_Zmatrix: ";
    // Starts out filled, so the checks in run prove that a failure empties the output and does not
    // merely leave it alone.
    Molecule_Type out = chain4();
    // Takes the molecule by value: the conversion works on a copy that can be compared with its
    // state before the call, and the caller's molecule can be altered and used again. Returns the
    // message for the comparison.
    auto run = [&](Molecule_Type m, const Cell_Type *cell = nullptr) {
        init_err_molec();
        const Molecule_Type before = m;
        Cartesian_to_Zmatrix(m, &out, cell);
        EXPECT_TRUE(ERR_Molec);
        EXPECT_EQ(out.N_Atoms, 0);
        EXPECT_TRUE(out.Atom_Coord.empty());
        EXPECT_EQ(m.Coordinates_Type, before.Coordinates_Type);
        EXPECT_EQ(m.Atom_Coord, before.Atom_Coord);
        return ERR_Molec_Mess;
    };
    for (char kind : {'c', 'S', 'F', 'Z', ' '}) {
        Molecule_Type m = chain4();
        m.Coordinates_Type = kind;
        EXPECT_EQ(run(m), head + "the input molecule is not in Cartesian coordinates");
    }
    Molecule_Type empty = chain4();
    // Only the count changes, the vectors still hold four atoms: N_Atoms decides whether there is
    // anything to convert, and a negative count is treated like zero.
    empty.N_Atoms = 0;
    EXPECT_EQ(run(empty), head + "Not atoms are defined");
    empty.N_Atoms = -1;
    EXPECT_EQ(run(empty), head + "Not atoms are defined");
    EXPECT_EQ(run(molecule_of('C', {{0, 0, 0}, {1, 0, 0}})),
              head + "You need at least three atoms");
    // No table is given, so one has to be built, and atom 3 is about 15 away from the others,
    // beyond the default limit. The failure of the build is reported under the conversion's own
    // message.
    Molecule_Type far = molecule_of('C', {{0, 0, 0}, {1.5f, 0, 0}, {9, 9, 9}});
    EXPECT_EQ(run(far), head + "the connectivity is wrong");
    EXPECT_FALSE(far.Connect_Defined);

    Molecule_Type placed = chain4();
    // In a crystal, moving atom 1 to the origin changes the centre, which takes a cell. An offset
    // of 0.002 on each axis is refused without one, while 0.001, reached by the second loop, still
    // counts as the origin.
    placed.In_Crystal = true;
    for (auto &x : placed.Atom_Coord)
        for (float &v : x)
            v += 0.002f;
    EXPECT_EQ(run(placed), head + "First atom not at the origin => a cell has to be provided ");
    for (auto &x : placed.Atom_Coord)
        for (float &v : x)
            v -= 0.001f;
    init_err_molec();
    Cartesian_to_Zmatrix(placed);
    EXPECT_FALSE(ERR_Molec) << ERR_Molec_Mess;

    // Atom 5 first has a 0 as its angle reference, then a 6 in a molecule of five. The two faults
    // have separate messages, and both name the atom by its label.
    Molecule_Type bad = molecule_of('C', {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 2, 1}});
    bad.Connect_Defined = true;
    bad.Atom_Connect = {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 2, 1}, {4, 0, 2}};
    EXPECT_EQ(run(bad), head + "the connectivity is wrong for atom: A5");
    bad.Atom_Connect[4] = Ints3{4, 6, 2};
    EXPECT_EQ(run(bad), head + "a reference names no atom of the molecule for atom: A5");

    // Atoms 1 and 2 share a position, so there is no direction from which to measure the angle of
    // atom 3.
    Molecule_Type same = molecule_of('C', {{0, 0, 0}, {0, 0, 0}, {1, 1, 0}});
    same.Connect_Defined = true;
    same.Atom_Connect[2] = Ints3{1, 2, 0};
    EXPECT_EQ(run(same), head + "the first three atoms are coincident");
    // Three atoms on a line span no plane, and in a crystal the new frame is built from the plane
    // of atoms 1 to 3.
    Molecule_Type line = molecule_of('C', {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    line.Connect_Defined = true;
    line.In_Crystal = true;
    EXPECT_EQ(run(line), head + "the first three atoms are collinear");
    Molecule_Type skew = chain4();
    skew.In_Crystal = true;
    skew.Euler_Defined = true;
    // A stretch by 2 along x instead of a rotation. Euler_Defined makes the conversion use the
    // stored matrix, so the bad values are met rather than replaced by a matrix computed from the
    // angles.
    skew.Euler_Matrix(0, 0) = 2.0f;
    skew.Euler_Matrix(1, 1) = 1.0f;
    skew.Euler_Matrix(2, 2) = 1.0f;
    EXPECT_EQ(run(skew), head + "the orientation matrix is not a rotation");

    // A stale flag makes a connectivity build count as failed, yet leaves it built.
    Molecule_Type stale = molecule_of('C', {{0, 0, 0}, {1.5f, 0, 0}, {1.5f, 1.5f, 0}});
    ERR_Molec = true;
    Cartesian_to_Zmatrix(stale);
    EXPECT_EQ(ERR_Molec_Mess, head + "the connectivity is wrong");
    EXPECT_FALSE(stale.Connect_Defined);
    EXPECT_EQ(stale.Atom_Connect[2], (Ints3{2, 1, 0}));
    // The flag outlives the test, and a later one that does not clear it first would see this
    // failure.
    init_err_molec();
}

// A linear group (an alkyne, a nitrile) puts atoms on one line. An atom's torsion atom on the
// line of its other two references fixes no torsion, and the Z-matrix readers refuse it; the
// connectivity takes the next atom off the line instead, so the Z-matrix gives the molecule
// back whole. With no atom off the line before it (the first three atoms on one line), the
// conversion refuses the atom rather than write what cannot be read.
TEST(CartesianToZmatrix, LinearGroupsKeepEveryAtomPlaced) {
    struct Case {
        const char *name;
        std::vector<Vec3> xyz;
        std::vector<std::string> symbols;
        std::string failure; // the atom refused, or empty
    };
    // In butyne the four carbons lie on the x axis. The last hydrogen hangs on C5 and C4, and
    // neither C3 nor C1 can fix its torsion, so H2 has to serve. In acetonitrile H4 has only the
    // three heavy atoms before it, all on the axis, and no such way out.
    const std::vector<Case> cases{
        // H-CH-C#C-CH: the ends' hydrogens about the triple bond.
        {"butyne",
         {{0, 0, 0},
          {-0.36f, 1.03f, 0},
          {1.46f, 0, 0},
          {2.67f, 0, 0},
          {4.13f, 0, 0},
          {4.49f, 0.51f, 0.89f}},
         {"C", "H", "C", "C", "C", "H"},
         ""},
        // A propyne whose C#C-H ends the list, tilted out of the axes.
        {"propyne",
         {{0.1f, 0.2f, -0.1f},
          {-0.45f, 1.1f, 0.2f},
          {1.3f, -0.4f, 0.5f},
          {2.35f, -0.925f, 1.025f},
          {3.3f, -1.4f, 1.5f},
          {-0.6f, -0.55f, -0.5f}},
         {"C", "H", "C", "C", "H", "H"},
         ""},
        // Acetonitrile with C-C#N first: the first hydrogen has only the line before it.
        {"acetonitrile",
         {{0, 0, 0},
          {1.46f, 0, 0},
          {2.62f, 0, 0},
          {-0.36f, 1.03f, 0},
          {-0.36f, -0.51f, 0.89f},
          {-0.36f, -0.51f, -0.89f}},
         {"C", "C", "N", "H", "H", "H"},
         "H4"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Molecule_Type m = with_symbols(c.xyz, c.symbols);
        Molecule_Type z;
        init_err_molec();
        Cartesian_to_Zmatrix(m, &z);
        // For a case meant to fail, the message must name the refused atom and the output must be
        // empty; there is nothing to convert back.
        if (!c.failure.empty()) {
            EXPECT_EQ(ERR_Molec_Mess, "Error in Cartesian_to_Zmatrix: the reference atoms are "
                                      "coincident or collinear for atom: " +
                                          c.failure);
            EXPECT_EQ(z.N_Atoms, 0);
            continue;
        }
        Molecule_Type back;
        // The way back runs only if the way there succeeded, so the message reported below belongs
        // to the first step that failed. Continuing instead of asserting lets the remaining
        // molecules run.
        if (!ERR_Molec)
            Zmatrix_to_Cartesian(z, &back);
        if (ERR_Molec) {
            ADD_FAILURE() << ERR_Molec_Mess;
            continue;
        }
        // The Z-matrix does not keep the position or orientation of the molecule, so pair
        // distances are compared, not coordinates. They are taken from m and not from c.xyz
        // because building the table may have reordered m.
        for (std::size_t i = 0; i < c.xyz.size(); ++i)
            for (std::size_t j = i + 1; j < c.xyz.size(); ++j)
                EXPECT_NEAR(distance(back.Atom_Coord[i], back.Atom_Coord[j]),
                            distance(m.Atom_Coord[i], m.Atom_Coord[j]), 2e-3f)
                    << i + 1 << "-" << j + 1;
    }
    init_err_molec();
}

TEST(CartesianToZmatrix, BuiltConnectivityStaysOnTheInput) {
    // The order H, H, O forces a renumbering, which reaches the input too although the result goes
    // to out: m keeps its Cartesian coordinates but gets the new order and the finished table.
    Molecule_Type m = with_symbols({H_a, H_b, O_at}, {"H", "H", "O"});
    Molecule_Type out;
    init_err_molec();
    Cartesian_to_Zmatrix(m, &out);
    ASSERT_FALSE(ERR_Molec) << ERR_Molec_Mess;
    EXPECT_EQ(m.Coordinates_Type, 'C');
    EXPECT_TRUE(m.Connect_Defined);
    EXPECT_EQ(m.Atom_Symbol, (std::vector<std::string>{"H", "O", "H"}));
    EXPECT_EQ(out.Atom_Symbol, m.Atom_Symbol);
    EXPECT_NEAR(out.Atom_Coord[1][0], 0.96f, 1e-5f);
    // The hydrogen's angle at oxygen comes back in degrees: 1.8241 rad times 57.29578, about
    // 104.51.
    EXPECT_NEAR(out.Atom_Coord[2][1], 1.8241f * 57.29578f, 1e-3f);
}

// With the molecule in a crystal every fractional position survives the new frame.
// The new orientation of a molecule in the crystal is the old one times the frame of atoms 1-3,
// and its angles are in the convention of its rotation letter: rebuilt from them, with the
// stored matrix set aside, the Z-matrix goes back to the same fractional positions. Euler
// molecules used to get polar angles under their Euler letter, and lists and structure files
// that took the angles at their word turned the molecule.
TEST(CartesianToZmatrix, CrystalFrameKeepsFractionalPositions) {
    const Cell_Type cell = monoclinic_cell();
    // Atom 1 is off the origin and the first bond is along no axis, so both the centre and the
    // orientation have to change to keep the atoms in place.
    Molecule_Type m = molecule_of('C', {{0.3f, -0.2f, 0.1f},
                                        {1.7f, 0.1f, -0.3f},
                                        {2.1f, 1.5f, 0.2f},
                                        {3.4f, 1.9f, 1.1f},
                                        {0.1f, -1.1f, 1.2f}});
    m.Atom_Connect = {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 2, 1}, {1, 2, 3}};
    m.Connect_Defined = true;
    m.In_Crystal = true;
    m.Centre = Vec3{0.25f, 0.4f, 0.1f};
    for (const char rotation : {'E', 'P'})
        for (const Vec3 &angles : {Vec3{20.0f, 35.0f, -50.0f}, Vec3{-170.0f, 120.0f, 175.0f},
                                   Vec3{95.0f, 60.0f, 100.0f}}) {
            SCOPED_TRACE(std::string(1, rotation) + " " + std::to_string(angles[0]));
            m.Rotation_Type = rotation;
            m.Orientation = angles;
            Molecule_Type frac;
            init_err_molec();
            // The fractional positions under the old orientation and centre are the yardstick for
            // both ways back below.
            Cartesian_to_Fractional(m, cell, &frac);
            Molecule_Type z;
            Cartesian_to_Zmatrix(m, &z, &cell);
            ASSERT_FALSE(ERR_Molec) << ERR_Molec_Mess;

            Mat3 e{};
            Get_Euler_Matrix(rotation, angles[0], angles[1], angles[2], e);
            // New matrix = E F, F the frame of atoms 1-3.
            const Vec3 x1 = m.Atom_Coord[0];
            // The unit vector from atom 1 to atom 2 is the first column of F. The first column of
            // the new matrix must therefore be E applied to it, which is worked out by hand here
            // so that the check does not lean on the conversion.
            Vec3 ax{m.Atom_Coord[1][0] - x1[0], m.Atom_Coord[1][1] - x1[1],
                    m.Atom_Coord[1][2] - x1[2]};
            const float l = std::sqrt(ax[0] * ax[0] + ax[1] * ax[1] + ax[2] * ax[2]);
            for (float &v : ax)
                v /= l;
            const Vec3 first_axis{e(0, 0) * ax[0] + e(0, 1) * ax[1] + e(0, 2) * ax[2],
                                  e(1, 0) * ax[0] + e(1, 1) * ax[1] + e(1, 2) * ax[2],
                                  e(2, 0) * ax[0] + e(2, 1) * ax[1] + e(2, 2) * ax[2]};
            for (std::size_t k = 0; k < 3; ++k)
                EXPECT_NEAR(z.Euler_Matrix(k, 0), first_axis[k], 1e-5f);
            EXPECT_TRUE(z.Euler_Defined);
            EXPECT_EQ(z.Rotation_Type, rotation);
            Mat3 rebuilt{};
            // Rebuilding the matrix from the angles under the molecule's own letter shows that
            // angles, letter and stored matrix describe the same rotation.
            Get_Euler_Matrix(z.Rotation_Type, z.Orientation[0], z.Orientation[1], z.Orientation[2],
                             rebuilt);
            for (std::size_t i = 0; i < 3; ++i)
                for (std::size_t j = 0; j < 3; ++j)
                    EXPECT_NEAR(rebuilt(i, j), z.Euler_Matrix(i, j), 1e-5f);
            for (float a : z.Orientation) {
                EXPECT_GT(a, -180.0f);
                EXPECT_LE(a, 180.0f);
            }

            // With the flag set the stored matrix is used; without it the matrix has to come from
            // the angles. Both routes must lead to the same fractional positions.
            for (const bool stored : {true, false}) {
                Molecule_Type back = z;
                back.Euler_Defined = stored;
                Zmatrix_to_Fractional(back, cell);
                ASSERT_FALSE(ERR_Molec) << ERR_Molec_Mess;
                for (std::size_t i = 0; i < 5; ++i)
                    for (std::size_t k = 0; k < 3; ++k)
                        EXPECT_NEAR(back.Atom_Coord[i][k], frac.Atom_Coord[i][k], 2e-5f)
                            << stored << " " << i << " " << k;
            }
        }
    // The loops leave the last letter and angles in m, so they are set back to a known orientation
    // for the cases below.
    m.Rotation_Type = 'E';
    m.Orientation = Vec3{20.0f, 35.0f, -50.0f};

    // Not in a crystal: orientation and centre untouched.
    Molecule_Type free = m;
    free.In_Crystal = false;
    Molecule_Type fz;
    Cartesian_to_Zmatrix(free, &fz, &cell);
    EXPECT_EQ(fz.Centre, free.Centre);
    EXPECT_EQ(fz.Orientation, free.Orientation);
    EXPECT_FALSE(fz.Euler_Defined);

    // Identity orientation with atoms already in the frame.
    Molecule_Type id = molecule_of('C', {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    // Atom 1 is at the origin, atom 2 on x and atom 3 on y, so F is the identity and no cell is
    // needed. The angles must come out as zeros.
    id.In_Crystal = true;
    id.Rotation_Type = 'P';
    Cartesian_to_Zmatrix(id);
    ASSERT_FALSE(ERR_Molec) << ERR_Molec_Mess;
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j)
            EXPECT_NEAR(id.Euler_Matrix(i, j), i == j ? 1.0f : 0.0f, 1e-6f);
    EXPECT_NEAR(id.Orientation[0], 0.0f, 1e-5f);
    EXPECT_NEAR(id.Orientation[1], 0.0f, 1e-5f);
    EXPECT_NEAR(id.Orientation[2], 0.0f, 1e-5f);
}

// The random Z-matrices of the Open Babel fixture: back to the same Z-matrix with their
// connectivity, and through a connectivity of our own to the same pair distances.
TEST(CartesianToZmatrix, RoundTripsAgreeWithOpenBabel) {
    // A molecule takes n + 2 rows: a header with n in its second field, n rows of three
    // coordinates and three references, and one row of pair distances.
    const auto rows = fixture_rows("zmatrix.txt");
    std::size_t line = 0, molecules = 0;
    while (line < rows.size()) {
        const int n = std::stoi(rows[line][1]);
        std::vector<Vec3> z;
        std::vector<Ints3> refs;
        for (int i = 0; i < n; ++i) {
            const auto &r = rows[line + 1 + static_cast<std::size_t>(i)];
            z.push_back(Vec3{num(r[0]), num(r[1]), num(r[2])});
            refs.push_back(Ints3{std::stoi(r[3]), std::stoi(r[4]), std::stoi(r[5])});
        }
        const auto &dist = rows[line + 1 + static_cast<std::size_t>(n)];
        Molecule_Type m = molecule_of('Z', z);
        m.Atom_Connect = refs;
        init_err_molec();
        Zmatrix_to_Cartesian(m);
        // Copied while the coordinates are Cartesian, before m is converted back, so both routes
        // start from the same positions.
        Molecule_Type cart = m;
        m.Connect_Defined = true;
        Cartesian_to_Zmatrix(m);
        ASSERT_FALSE(ERR_Molec) << ERR_Molec_Mess;
        for (std::size_t i = 1; i < z.size(); ++i) {
            EXPECT_NEAR(m.Atom_Coord[i][0], z[i][0], 1e-4f);
            EXPECT_NEAR(m.Atom_Coord[i][1], z[i][1], 2e-3f);
            // Torsions are equal modulo 360: 179.999 against -179.999 differs by 359.998, which
            // the minimum turns into 0.002.
            float dt = std::fmod(std::fabs(m.Atom_Coord[i][2] - z[i][2]), 360.0f);
            EXPECT_NEAR(std::min(dt, 360.0f - dt), 0.0f, 5e-3f) << molecules << " " << i;
        }
        // Naming the atoms carbon keeps the hydrogen rule out, and the wide limits of 0.1 to 100
        // let distant atoms link. The build then has no reason to renumber, which matters because
        // the fixture's distances follow the input order.
        for (auto &c : cart.Atom_Symbol)
            c = "C";
        cart.Connect_Defined = false;
        Cartesian_to_Zmatrix(cart, nullptr, nullptr, 0.1f, 100.0f);
        ASSERT_FALSE(ERR_Molec) << ERR_Molec_Mess;
        Zmatrix_to_Cartesian(cart);
        ASSERT_FALSE(ERR_Molec) << ERR_Molec_Mess;
        // Walks the upper triangle row by row, for three atoms 1-2, 1-3, 2-3, in step with the
        // distance row of the fixture.
        std::size_t k = 0;
        for (std::size_t i = 0; i < z.size(); ++i)
            for (std::size_t j = i + 1; j < z.size(); ++j)
                EXPECT_NEAR(distance(cart.Atom_Coord[i], cart.Atom_Coord[j]), num(dist[k++]), 1e-4)
                    << "molecule " << molecules;
        line += 2 + static_cast<std::size_t>(n);
        ++molecules;
    }
    // Without the count, an empty or shortened fixture would pass unnoticed.
    EXPECT_EQ(molecules, 20u);
}

TEST(SphericalToZmatrix, EqualsTheTwoStepsAndReportsThem) {
    Molecule_Type s = molecule_of('S', {{0, 0, 0}, {1.5f, 90, 0}, {1.5f, 90, 100}, {2.2f, 60, 40}});
    Molecule_Type expect = s;
    init_err_molec();
    Spherical_to_Cartesian(expect);
    Cartesian_to_Zmatrix(expect);
    Molecule_Type out;
    Spherical_to_ZMatrix(s, &out);
    ASSERT_FALSE(ERR_Molec) << ERR_Molec_Mess;
    EXPECT_EQ(s.Coordinates_Type, 'S');
    EXPECT_EQ(out.Coordinates_Type, 'Z');
    // Compared exactly, without a tolerance: the combined call must do the same arithmetic as the
    // two steps.
    EXPECT_EQ(out.Atom_Coord, expect.Atom_Coord);
    EXPECT_EQ(out.Atom_Connect, expect.Atom_Connect);
    Spherical_to_ZMatrix(s);
    EXPECT_EQ(s.Atom_Coord, expect.Atom_Coord);

    // Two atoms pass the step to Cartesian but are too few for a Z-matrix, so the second step
    // fails. The input must come back spherical and unchanged, and out, filled by the earlier
    // call, must be emptied.
    Molecule_Type two = molecule_of('S', {{0, 0, 0}, {1.5f, 90, 0}});
    const Molecule_Type before = two;
    Spherical_to_ZMatrix(two, &out);
    EXPECT_EQ(ERR_Molec_Mess, "Error in Spherical_to_Zmatrix: Intermediate procedure fail (II)!");
    EXPECT_EQ(two.Coordinates_Type, 'S');
    EXPECT_EQ(two.Atom_Coord, before.Atom_Coord);
    EXPECT_EQ(out.N_Atoms, 0);
    // A stale flag counts as a failure of the first step.
    Spherical_to_ZMatrix(two);
    // Failures of a step spell the prefix with "Zmatrix", the checks of the input below with
    // "ZMatrix"; the texts are compared letter by letter.
    EXPECT_EQ(ERR_Molec_Mess, "Error in Spherical_to_Zmatrix: Intermediate procedure fail (I)!");
    init_err_molec();
    Molecule_Type c = before;
    c.Coordinates_Type = 's';
    Spherical_to_ZMatrix(c);
    EXPECT_EQ(ERR_Molec_Mess,
              "Error in Spherical_to_ZMatrix: the input molecule is not in Spherical coordinates");
    init_err_molec();
    c.Coordinates_Type = 'S';
    c.N_Atoms = 0;
    Spherical_to_ZMatrix(c);
    EXPECT_EQ(ERR_Molec_Mess, "Error in Spherical_to_ZMatrix: No atoms are defined");
    init_err_molec();
}

} // namespace
