// Reference atoms, re-orientation and the Z-matrix geometry of one atom.
#include "library/molecules/molecules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "molecules_test_util.h"

using namespace lkrn_molecules;
using molecules_test::distance;
using molecules_test::fixture_rows;
using molecules_test::molecule_of;
using molecules_test::num;

namespace {

// Checks how a molecule is put into a standard frame and how a single Z-matrix atom is placed and
// measured. Fix_Reference brings three chosen atoms to the front, and Fix_Orient_Cartesian then
// turns the molecule so that those three define origin, x axis and xy plane. Zmatrix_Atom_Position
// and Zmatrix_Atom_Coords are tested as inverses of each other on bare points, without a molecule
// or the error flag. Labels and bond numbers that differ from atom to atom show where each atom
// has gone.
Molecule_Type lettered(int n) {
    Molecule_Type m = molecule_of('C', std::vector<Vec3>(static_cast<std::size_t>(n)));
    for (int i = 0; i < n; ++i) {
        m.Atom_Label[static_cast<std::size_t>(i)] = std::string(1, static_cast<char>('A' + i));
        m.Atom_Bond_List[static_cast<std::size_t>(i)][0] = 100 + i;
    }
    return m;
}

std::string order(const Molecule_Type &m) {
    std::string s;
    for (const auto &l : m.Atom_Label)
        s += l;
    return s;
}

TEST(FixReference, MovesTheThreeAtomsToTheFront) {
    init_err_molec();
    Molecule_Type m = lettered(5), out;
    // The three numbers are the origin atom, the x axis atom and the plane atom, counted from 1.
    // Atoms 4, 2 and 5 come first in that order, and the others follow in their old order, hence
    // D, B, E, A, C.
    Fix_Reference(m, &out, 4, 2, 5);
    EXPECT_FALSE(ERR_Molec);
    EXPECT_EQ(order(out), "DBEAC");
    EXPECT_EQ(out.Atom_Bond_List[0][0], 103); // bond data travels with its atom
    EXPECT_EQ(order(m), "ABCDE");

    Molecule_Type four = lettered(4);
    // A null output means that the molecule itself is reordered.
    Fix_Reference(four, nullptr, 3, 1, 2);
    EXPECT_EQ(order(four), "CABD");
}

TEST(FixReference, RenumbersTheConnectivityOnlyWhenKnown) {
    for (bool known : {true, false}) {
        Molecule_Type m = lettered(4), out;
        m.Atom_Connect = {Ints3{0, 0, 0}, Ints3{1, 0, 0}, Ints3{2, 1, 0}, Ints3{3, 2, 1}};
        m.Connect_Defined = known;
        Fix_Reference(m, &out, 3, 2, 4);
        ASSERT_FALSE(ERR_Molec);
        EXPECT_EQ(order(out), "CBDA");
        // The new order C, B, D, A turns old numbers 3, 2, 4, 1 into 1, 2, 3, 4. The row of D, 3,
        // 2, 1, therefore becomes 1, 2, 4, and a 0 stays 0 because it names no atom. When the
        // connectivity is not known, the rows still move with their atoms but the numbers in them
        // are kept.
        const std::vector<Ints3> expect =
            known ? std::vector<Ints3>{{2, 4, 0}, {4, 0, 0}, {1, 2, 4}, {0, 0, 0}}
                  : std::vector<Ints3>{{2, 1, 0}, {1, 0, 0}, {3, 2, 1}, {0, 0, 0}};
        EXPECT_EQ(out.Atom_Connect, expect) << known;
    }
}

TEST(FixReference, Refusals) {
    struct Case {
        int n, o, x, p;
        bool with_out;
        const char *mess;
    };
    // The second row breaks both rules on equal atoms and expects the origin and X axis message,
    // so that check has to come first. The last two rows try a number just past each end of the
    // valid range 1 to 4.
    const Case cases[] = {
        {4, 2, 2, 3, true, "The atom defining origin and X axis is the same"},
        {4, 3, 3, 3, false, "The atom defining origin and X axis is the same"},
        {4, 1, 2, 1, true,
         "The atom defining the Plane XY is equal to the origin or that define the X axis"},
        {4, 1, 2, 2, false,
         "The atom defining the Plane XY is equal to the origin or that define the X axis"},
        {0, 1, 2, 3, true, "Error in Fix_Reference: The optional variable was not dimensioned!"},
        {4, 5, 2, 3, true, "Error in Fix_Reference: an atom number names no atom of the molecule"},
        {4, 1, 0, 3, false, "Error in Fix_Reference: an atom number names no atom of the molecule"},
    };
    for (const auto &c : cases) {
        Molecule_Type m = lettered(c.n), out = lettered(2);
        m.N_Atoms = c.n;
        const Molecule_Type before = m;
        ERR_Molec = true; // cleared on entry
        Fix_Reference(m, c.with_out ? &out : nullptr, c.o, c.x, c.p);
        EXPECT_TRUE(ERR_Molec);
        EXPECT_EQ(ERR_Molec_Mess, c.mess);
        // This also covers the calls without an output, where a refusal must come before any atom
        // has been moved.
        EXPECT_EQ(order(m), order(before));
        if (c.with_out) {
            EXPECT_EQ(out.N_Atoms, 0);
            EXPECT_TRUE(out.Atom_Label.empty());
        }
    }
    // no atoms and no output: nothing to do, no error
    Molecule_Type none;
    // The flag is still true from the last refusal, so this call must clear it as well as do
    // nothing.
    Fix_Reference(none);
    EXPECT_FALSE(ERR_Molec);
}

// The generator is passed by reference, so successive calls give different atoms. The braces fix
// the order in which x, y and z are drawn.
std::vector<Vec3> random_atoms(std::mt19937 &g, int n) {
    std::uniform_real_distribution<float> u(-4.0f, 4.0f);
    std::vector<Vec3> v;
    for (int i = 0; i < n; ++i)
        v.push_back(Vec3{u(g), u(g), u(g)});
    return v;
}

TEST(FixOrientCartesian, StandardFrameKeepsDistances) {
    std::mt19937 g(7);
    for (int trial = 0; trial < 20; ++trial) {
        const auto atoms = random_atoms(g, 6);
        Molecule_Type m = molecule_of('C', atoms), out;
        Mat3 axes;
        ERR_Molec = true;
        // The three empty options leave the choice of reference atoms to the function, which takes
        // atoms 1, 2 and 3, as the checks below rely on.
        Fix_Orient_Cartesian(m, &out, std::nullopt, std::nullopt, std::nullopt, &axes);
        ASSERT_FALSE(ERR_Molec); // cleared by the reference step
        const auto &q = out.Atom_Coord;
        EXPECT_EQ(q[0], (Vec3{0, 0, 0}));
        EXPECT_NEAR(q[1][0], distance(atoms[0], atoms[1]), 1e-5);
        EXPECT_NEAR(q[1][1], 0.0f, 1e-5);
        EXPECT_NEAR(q[1][2], 0.0f, 1e-5);
        EXPECT_LT(std::fabs(q[2][2]), 1e-6);
        EXPECT_GT(q[2][1], 0.0f);
        for (std::size_t i = 0; i < 6; ++i)
            for (std::size_t j = i + 1; j < 6; ++j)
                EXPECT_NEAR(distance(q[i], q[j]), distance(atoms[i], atoms[j]), 1e-5);
        // Distances alone would also be kept by a reflection; a determinant of 1 and not -1 shows
        // that the axes form a right-handed rotation.
        float det = axes(0, 0) * (axes(1, 1) * axes(2, 2) - axes(1, 2) * axes(2, 1)) -
                    axes(0, 1) * (axes(1, 0) * axes(2, 2) - axes(1, 2) * axes(2, 0)) +
                    axes(0, 2) * (axes(1, 0) * axes(2, 1) - axes(1, 1) * axes(2, 0));
        EXPECT_NEAR(det, 1.0f, 1e-5);
        for (std::size_t i = 0; i < 6; ++i)
            for (std::size_t k = 0; k < 3; ++k) {
                // The columns of axes are the new axis directions in the old frame, so the first
                // atom plus axes times the new position must give back the old position.
                const float p = atoms[0][k] + axes(k, 0) * q[i][0] + axes(k, 1) * q[i][1] +
                                axes(k, 2) * q[i][2];
                EXPECT_NEAR(p, atoms[i][k], 2e-5);
            }
        EXPECT_EQ(m.Atom_Coord, atoms); // input untouched

        // a mirrored input keeps atoms 1-3 and flips z of the others
        auto mirrored = atoms;
        for (auto &a : mirrored)
            a[2] = -a[2];
        // Atoms 1 to 3 keep their mutual distances and so land in the same places. A rotation
        // cannot undo a mirror, so the change of hand is left in the z of atoms 4 to 6.
        Molecule_Type mm = molecule_of('C', mirrored);
        Fix_Orient_Cartesian(mm);
        for (std::size_t i = 0; i < 6; ++i) {
            EXPECT_NEAR(mm.Atom_Coord[i][0], q[i][0], 1e-5);
            EXPECT_NEAR(mm.Atom_Coord[i][1], q[i][1], 1e-5);
            EXPECT_NEAR(mm.Atom_Coord[i][2], i < 3 ? q[i][2] : -q[i][2], 1e-5);
        }
    }
}

TEST(FixOrientCartesian, SmallAndDegenerateMolecules) {
    Molecule_Type one = molecule_of('C', {Vec3{1, 2, 3}});
    Fix_Orient_Cartesian(one);
    EXPECT_FALSE(ERR_Molec);
    EXPECT_EQ(one.Atom_Coord[0], (Vec3{0, 0, 0}));

    // The second atom lies 0, 3, 4 from the first, a length of 5, and so ends at x = 5. The type
    // letter is passed through as it was, 'F' included.
    Molecule_Type two = molecule_of('F', {Vec3{1, 2, 3}, Vec3{1, 5, 7}});
    Fix_Orient_Cartesian(two);
    EXPECT_FALSE(ERR_Molec);
    EXPECT_NEAR(two.Atom_Coord[1][0], 5.0f, 1e-6);
    EXPECT_NEAR(two.Atom_Coord[1][1], 0.0f, 1e-6);
    EXPECT_NEAR(two.Atom_Coord[1][2], 0.0f, 1e-6);
    EXPECT_EQ(two.Coordinates_Type, 'F');

    // Atoms 1 and 2 coincide, then atoms 1 to 3 are collinear, then atom 3 lies on atom 1. In the
    // second set the fourth atom is off the line, but it is not taken as a replacement reference.
    const std::vector<std::vector<Vec3>> bad = {
        {Vec3{1, 1, 1}, Vec3{1, 1, 1}, Vec3{0, 2, 0}},
        {Vec3{0, 0, 0}, Vec3{1, 1, 1}, Vec3{2, 2, 2}, Vec3{0, 1, 0}},
        {Vec3{0, 0, 0}, Vec3{1, 0, 0}, Vec3{0, 0, 0}}};
    for (const auto &atoms : bad) {
        Molecule_Type m = molecule_of('C', atoms), out = lettered(3);
        Fix_Orient_Cartesian(m, &out);
        EXPECT_TRUE(ERR_Molec);
        EXPECT_EQ(ERR_Molec_Mess,
                  "Error in Fix_Orient_Cartesian: the reference atoms are coincident or collinear");
        EXPECT_EQ(m.Atom_Coord, atoms);
        EXPECT_EQ(out.N_Atoms, 0);
        EXPECT_TRUE(out.Atom_Coord.empty());
    }
    Molecule_Type m = lettered(3);
    Fix_Orient_Cartesian(m, &m);
    EXPECT_TRUE(ERR_Molec);
    EXPECT_EQ(m.N_Atoms, 3);
}

TEST(ZmatrixAtom, PositionAndCoordsAreInverse) {
    // Distance is measured from p1, the angle at p1 towards p2, and the torsion about the line
    // p1-p2 starting from the side of p3. Entry 1, 90, 0 therefore points along y, as p3 does from
    // p2, and a torsion of 90 points along positive z.
    const Vec3 p1{0, 0, 0}, p2{1, 0, 0}, p3{1, 1, 0};
    struct Case {
        Vec3 entry, pos;
    };
    const Case cases[] = {
        {{1, 90, 0}, {0, 1, 0}}, {{1, 90, 90}, {0, 0, 1}}, {{1, 90, -90}, {0, 0, -1}}};
    for (const auto &c : cases) {
        Vec3 pos;
        Zmatrix_Atom_Position(c.entry, pos, p1, p2, p3);
        for (std::size_t k = 0; k < 3; ++k)
            EXPECT_NEAR(pos[k], c.pos[k], 1e-6) << c.entry[2];
        Vec3 back;
        Zmatrix_Atom_Coords(back, pos, p1, p2, p3);
        for (std::size_t k = 0; k < 3; ++k)
            EXPECT_NEAR(back[k], c.entry[k], 1e-4);
    }
    // a torsion of -180 is reported as 180
    Vec3 pos, back;
    Zmatrix_Atom_Position(Vec3{1.2f, 100.0f, -180.0f}, pos, p1, p2, p3);
    Zmatrix_Atom_Coords(back, pos, p1, p2, p3);
    EXPECT_EQ(back[2], 180.0f);
}

TEST(ZmatrixAtom, TorsionIsTheMirrorOfGemmi) {
    // A row holds four points, x, y, z each, and then the expected torsion. The first point is the
    // atom to be measured, and the other three are its references.
    for (const auto &r : fixture_rows("dihedral.txt")) {
        Vec3 p[4];
        for (std::size_t i = 0; i < 12; ++i)
            p[i / 3][i % 3] = num(r[i]);
        Vec3 entry;
        Zmatrix_Atom_Coords(entry, p[0], p[1], p[2], p[3]);
        float expect = num(r[12]);
        // The function reports a half turn as 180, so a fixture value of about -180 has to be
        // moved to the same end, or equal torsions would differ by 360.
        if (std::fabs(expect + 180.0f) <= 0.001f)
            expect = 180.0f;
        EXPECT_NEAR(entry[2], expect, 2e-3);
        Vec3 placed;
        Zmatrix_Atom_Position(entry, placed, p[1], p[2], p[3]);
        for (std::size_t k = 0; k < 3; ++k)
            EXPECT_NEAR(placed[k], p[0][k], 1e-4);
    }
}

TEST(ZmatrixAtom, DegenerateReferencesGiveFiniteValues) {
    const Vec3 o{0, 0, 0};
    // The references coincide in part, lie on one line, or are all the same point.
    // Zmatrix_to_Cartesian refuses such atoms, but these two functions have no error to report and
    // must still give finite, repeatable numbers.
    const Vec3 refs[][3] = {{o, o, Vec3{1, 0, 0}}, {o, Vec3{1, 0, 0}, Vec3{2, 0, 0}}, {o, o, o}};
    for (const auto &r : refs) {
        Vec3 pos, again, entry;
        Zmatrix_Atom_Position(Vec3{1.5f, 109.0f, 60.0f}, pos, r[0], r[1], r[2]);
        Zmatrix_Atom_Position(Vec3{1.5f, 109.0f, 60.0f}, again, r[0], r[1], r[2]);
        EXPECT_EQ(pos, again);
        for (float v : pos)
            EXPECT_TRUE(std::isfinite(v));
        // The direction is arbitrary when the references fix no plane, but the distance from the
        // first reference must still be the 1.5 that was asked for.
        EXPECT_NEAR(distance(pos, r[0]), 1.5f, 1e-5);
        // The atom is put on its own first reference, so the distance is zero and neither angle is
        // defined; a plain division by that length would give NaN.
        Zmatrix_Atom_Coords(entry, r[0], r[0], r[1], r[2]);
        for (float v : entry)
            EXPECT_TRUE(std::isfinite(v));
    }
}

} // namespace
